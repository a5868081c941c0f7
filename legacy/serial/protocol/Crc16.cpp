#include "legacy/serial/protocol/Crc16.h"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> makeXmodemTable()
{
    std::array<uint16_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
        table[size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<uint16_t, 256> makeModbusTable()
{
    std::array<uint16_t, 256> table {};
    for (int i = 0; i < 256; ++i) {
        uint16_t crc = uint16_t(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
        table[size_t(i)] = crc;
    }
    return table;
}

constexpr auto kXmodemTable = makeXmodemTable();
constexpr auto kModbusTable = makeModbusTable();

} // namespace

uint16_t crc16Xmodem(const uint8_t* data, size_t count)
{
    uint16_t crc = 0x0000;
    for (size_t i = 0; i < count; ++i)
        crc = uint16_t((crc << 8) ^ kXmodemTable[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

uint16_t crc16Modbus(const uint8_t* data, size_t count)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i)
        crc = uint16_t((crc >> 8) ^ kModbusTable[(crc ^ data[i]) & 0xFF]);
    return crc;
}
