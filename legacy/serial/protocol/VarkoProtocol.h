#pragma once

#include <cstddef>
#include <cstdint>

namespace varko {

// Frame: EE AA, device id (u16), length (payload + 1), command, payload,
// check (u16), little-endian throughout. A frame is length + 7 bytes.
inline constexpr uint16_t VarkoFrameMagic = 0xAAEE;
inline constexpr uint16_t UnknownDeviceId = 2047;
inline constexpr uint8_t NoCrcTrailer[2] = {0x55, 0x55};

inline constexpr size_t kSendBufferSize = 128;
// Header (6) and check (2) leave 120 payload bytes in the send buffer.
inline constexpr size_t kMaxSendPayload = kSendBufferSize - 8;
// Largest length byte a received frame may carry.
inline constexpr uint8_t kMaxReceiveLength = 64;
inline constexpr size_t kJointCount = 10;
inline constexpr uint16_t kMaxPosition = 4096;

enum Command : uint8_t {
    CmdSetEnable = 1,
    CmdReadEnable = 2,
    Cmd3 = 3,
    Cmd4 = 4,
    CmdSave = 5,
    CmdSetPosition = 6,
    CmdReadPosition = 7,
    CmdSetAllPositions = 8,
    CmdReadPositions = 9,
    CmdReadCurrents = 10,
    CmdReadSpeeds = 11,
    CmdReadTemperatures = 12,
    CmdReadErrorCode = 13,
    Cmd14 = 14,
    CmdPlayAction = 15,
    CmdReadAngles = 16,
    Cmd17 = 17,
    CmdReadTactile1 = 18,
    CmdReadTactile2 = 19,
    CmdReadTactile3 = 20,
    Cmd22 = 22,
    Cmd23 = 23,
    Cmd24 = 24,
    Cmd25 = 25,
    CmdReadLoads = 26,
    Cmd27 = 27,
    Cmd28 = 28,
    Cmd32 = 32,
    Cmd33 = 33,
    Cmd34 = 34,
    Cmd35 = 35,
    Cmd36 = 36,
    Cmd37 = 37,
    Cmd38 = 38,
    Cmd39 = 39,
    CmdSetReportInterval = 40,
    Cmd48 = 48,
    Cmd49 = 49,
    CmdCompoundControl = 50,
    Cmd52 = 52,
    Cmd128 = 128,
    Cmd129 = 129,
    CmdWriteSerialNumber = 193,
    CmdReadSerialNumber = 194,
    CmdReadVersion = 205,
    CmdReadJointParameters = 208,
    CmdOtaPacket = 240,
    CmdOtaRequest = 241,
    CmdOtaStatus = 242,
};

enum class CheckForm { Xmodem, Modbus, NoCrc };

// Builds one frame into `out` (room for `capacity` bytes). Returns the frame
// size (n + 8), or 0 when the payload does not fit the send buffer.
size_t encodeFrame(uint8_t* out, size_t capacity, uint16_t deviceId, uint8_t cmd,
                   const uint8_t* payload, size_t n, CheckForm form);

} // namespace varko
