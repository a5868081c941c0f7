/*
 * Builds one outgoing frame in the caller's buffer: header, payload, then a check chosen by form
 * and stored low byte first.
 */
#include "legacy/serial/protocol/VarkoProtocol.h"

#include "legacy/serial/protocol/Crc16.h"

#include <cstring>

namespace varko {

size_t encodeFrame(uint8_t* out, size_t capacity, uint16_t deviceId, uint8_t cmd,
                   const uint8_t* payload, size_t n, CheckForm form)
{
    // Tested before the first write, so a refused call leaves out untouched.
    if (n > kMaxSendPayload || capacity < n + 8 || (n > 0 && payload == nullptr))
        return 0;
    out[0] = 0xEE;
    out[1] = 0xAA;
    out[2] = uint8_t(deviceId & 0xFF);
    out[3] = uint8_t(deviceId >> 8);
    // A 20-byte payload gives 21 here and a frame of 28 bytes.
    out[4] = uint8_t(n + 1);
    out[5] = cmd;
    if (n > 0)
        std::memcpy(out + 6, payload, n);
    uint16_t check = 0;
    switch (form) {
    case CheckForm::Xmodem:
        check = crc16Xmodem(out, n + 6);
        break;
    case CheckForm::Modbus:
        check = crc16Modbus(out, n + 6);
        break;
    case CheckForm::NoCrc:
        check = uint16_t(NoCrcTrailer[0] | (NoCrcTrailer[1] << 8));
        break;
    }
    out[n + 6] = uint8_t(check & 0xFF);
    out[n + 7] = uint8_t(check >> 8);
    return n + 8;
}

} // namespace varko
