/*
 * Computes two 16-bit CRCs one bit at a time, keeping no state between calls. One shifts left from
 * 0, the other right from 0xFFFF, so an empty input returns that start value.
 */
#include "serialsim/SimChecks.h"

namespace serialsim {

uint16_t simXmodem(const char* data, qsizetype count)
{
    uint16_t crc = 0;
    for (qsizetype i = 0; i < count; ++i) {
        crc ^= uint16_t(uint8_t(data[i]) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

uint16_t simModbus(const char* data, qsizetype count)
{
    uint16_t crc = 0xFFFF;
    for (qsizetype i = 0; i < count; ++i) {
        crc ^= uint8_t(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

} // namespace serialsim
