#pragma once

#include <cstddef>
#include <cstdint>

// The two 16-bit checks of the serial framings and the firmware transfers.

// CRC-16/XMODEM: polynomial 0x1021, initial 0x0000, no reflection, no final
// XOR. Zero bytes give 0x0000; "123456789" gives 0x31C3.
uint16_t crc16Xmodem(const uint8_t* data, size_t count);
// The same check carried on over `count` more bytes from `crc`, the check of
// the bytes before them: a fixed prefix's check can be worked out once.
uint16_t crc16XmodemFrom(uint16_t crc, const uint8_t* data, size_t count);

// CRC-16/MODBUS: reflected polynomial 0xA001, initial 0xFFFF, no final XOR.
// Zero bytes give 0xFFFF; "123456789" gives 0x4B37.
uint16_t crc16Modbus(const uint8_t* data, size_t count);
