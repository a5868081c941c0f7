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

// kXmodemSlices[k][v]: the check after byte v and k zero bytes, from 0; four
// bytes are then taken per step, their table reads independent of each
// other (the check is linear in its input).
constexpr std::array<std::array<uint16_t, 256>, 4> makeXmodemSlices()
{
    std::array<std::array<uint16_t, 256>, 4> slices {};
    slices[0] = makeXmodemTable();
    for (size_t k = 1; k < 4; ++k)
        for (size_t v = 0; v < 256; ++v) {
            const uint16_t before = slices[k - 1][v];
            slices[k][v] = uint16_t((before << 8) ^ slices[0][before >> 8]);
        }
    return slices;
}

constexpr auto kXmodemSlices = makeXmodemSlices();
constexpr auto kModbusTable = makeModbusTable();

} // namespace

// The tables are read through plain pointers: an unoptimised or
// instrumented build (the fuzz targets) otherwise makes a call of each read.
// Two bytes left are taken in one step too: the check is sixteen bits, so the
// two bytes with it give the next check by two independent reads.
uint16_t crc16XmodemFrom(uint16_t crc, const uint8_t* data, size_t count)
{
    const uint16_t* t0 = kXmodemSlices[0].data();
    const uint16_t* t1 = kXmodemSlices[1].data();
    const uint16_t* t2 = kXmodemSlices[2].data();
    const uint16_t* t3 = kXmodemSlices[3].data();
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint16_t x = uint16_t(crc ^ ((data[i] << 8) | data[i + 1]));
        crc = uint16_t(t3[x >> 8] ^ t2[x & 0xFF] ^ t1[data[i + 2]] ^ t0[data[i + 3]]);
    }
    if (i + 2 <= count) {
        const uint16_t x = uint16_t(crc ^ ((data[i] << 8) | data[i + 1]));
        crc = uint16_t(t1[x >> 8] ^ t0[x & 0xFF]);
        i += 2;
    }
    if (i < count)
        crc = uint16_t((crc << 8) ^ t0[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

uint16_t crc16Xmodem(const uint8_t* data, size_t count) { return crc16XmodemFrom(0x0000, data, count); }

uint16_t crc16Modbus(const uint8_t* data, size_t count)
{
    const uint16_t* table = kModbusTable.data();
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i)
        crc = uint16_t((crc >> 8) ^ table[(crc ^ data[i]) & 0xFF]);
    return crc;
}
