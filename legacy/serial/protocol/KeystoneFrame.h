#pragma once

#include <QByteArray>
#include <QMetaType>

#include <cstdint>

// One request or reply of the multi-joint command set on the serial worker:
// the CanFdFrame header with a payload.
struct FrameData {
    uint8_t cmd = 0;
    uint8_t childId = 0;
    uint8_t writeFlag = 0;
    QByteArray data;
};
Q_DECLARE_METATYPE(FrameData)

// The serial worker's framing: EE AA 01 01, cmd, childId, writeFlag, payload
// length, payload, CRC-16/XMODEM of everything before it, low byte first.
namespace keystone {

inline constexpr int kHeaderSize = 8;
inline constexpr int kFrameOverhead = 10;
inline constexpr int kMaxPayload = 255;

// The frame of `frame`; a payload past 255 bytes cannot be framed (its length
// byte would wrap) and gives an empty array.
QByteArray encodeFrame(const FrameData& frame);

// Size of the encoded frame written into `out` (capacity at least payload +
// 10), or 0 when the payload is too long. For callers that avoid allocating.
size_t encodeFrame(uint8_t* out, size_t capacity, uint8_t cmd, uint8_t childId, uint8_t writeFlag,
                   const uint8_t* payload, size_t n);

// Takes the next valid frame (address 01 01, correct CRC) off the front of
// `buffer`. Garbage before a magic is discarded; a candidate with a wrong
// address or CRC is a false start and the search goes on one byte after its
// magic, so a real frame behind it is never swallowed. A trailing EE (a frame
// split right after its first byte) stays for the next read. False when no
// whole frame is there yet.
bool takeFrame(QByteArray& buffer, FrameData& out);

} // namespace keystone
