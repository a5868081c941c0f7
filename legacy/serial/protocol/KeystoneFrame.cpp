#include "legacy/serial/protocol/KeystoneFrame.h"

#include "legacy/serial/protocol/Crc16.h"

#include <cstring>

namespace keystone {

size_t encodeFrame(uint8_t* out, size_t capacity, uint8_t cmd, uint8_t childId, uint8_t writeFlag,
                   const uint8_t* payload, size_t n)
{
    if (n > size_t(kMaxPayload) || capacity < n + kFrameOverhead || (n > 0 && payload == nullptr))
        return 0;
    out[0] = 0xEE;
    out[1] = 0xAA;
    out[2] = 0x01;
    out[3] = 0x01;
    out[4] = cmd;
    out[5] = childId;
    out[6] = writeFlag;
    out[7] = uint8_t(n);
    if (n > 0)
        std::memcpy(out + kHeaderSize, payload, n);
    const uint16_t crc = crc16Xmodem(out, n + kHeaderSize);
    out[n + 8] = uint8_t(crc & 0xFF);
    out[n + 9] = uint8_t(crc >> 8);
    return n + kFrameOverhead;
}

QByteArray encodeFrame(const FrameData& frame)
{
    const size_t n = size_t(frame.data.size());
    if (n > size_t(kMaxPayload))
        return {};
    QByteArray out(qsizetype(n + kFrameOverhead), Qt::Uninitialized);
    encodeFrame(reinterpret_cast<uint8_t*>(out.data()), size_t(out.size()), frame.cmd, frame.childId,
                frame.writeFlag, reinterpret_cast<const uint8_t*>(frame.data.constData()), n);
    return out;
}

namespace {

// Length of the valid whole frame at `pos`, or 0.
int validFrameAt(const QByteArray& buffer, qsizetype pos)
{
    if (buffer.size() - pos < kFrameOverhead)
        return 0;
    const auto* f = reinterpret_cast<const uint8_t*>(buffer.constData()) + pos;
    if (f[0] != 0xEE || f[1] != 0xAA || f[2] != 0x01 || f[3] != 0x01)
        return 0;
    const int length = f[7];
    if (buffer.size() - pos < length + kFrameOverhead)
        return 0;
    const uint16_t crc = crc16Xmodem(f, size_t(length) + kHeaderSize);
    return crc == uint16_t(f[length + 8] | (f[length + 9] << 8)) ? length + kFrameOverhead : 0;
}

} // namespace

bool takeFrame(QByteArray& buffer, FrameData& out)
{
    for (;;) {
        if (buffer.size() < kFrameOverhead)
            return false;
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.constData());
        qsizetype magic = -1;
        for (qsizetype i = 0; i + 1 < buffer.size(); ++i) {
            if (bytes[i] == 0xEE && bytes[i + 1] == 0xAA) {
                magic = i;
                break;
            }
        }
        if (magic < 0) {
            // Keep a last EE: it may be the first byte of a frame still coming.
            const bool keepLast = bytes[buffer.size() - 1] == 0xEE;
            buffer = keepLast ? QByteArray(1, char(0xEE)) : QByteArray();
            return false;
        }
        if (magic > 0)
            buffer.remove(0, magic);
        if (buffer.size() < kHeaderSize)
            return false;
        const int length = uint8_t(buffer[7]);
        if (buffer.size() < length + kFrameOverhead) {
            // A false start with a large length byte would hold back the
            // frames behind it until enough bytes arrive: give it up as soon
            // as a whole valid frame follows it.
            bool later = false;
            for (qsizetype j = 1; !later && j + kFrameOverhead <= buffer.size(); ++j)
                later = validFrameAt(buffer, j) > 0;
            if (!later)
                return false;
            buffer.remove(0, 1);
            continue;
        }
        if (validFrameAt(buffer, 0) == 0) {
            buffer.remove(0, 1);
            continue;
        }
        const auto* f = reinterpret_cast<const uint8_t*>(buffer.constData());
        out.cmd = f[4];
        out.childId = f[5];
        out.writeFlag = f[6];
        out.data = QByteArray(buffer.constData() + kHeaderSize, length);
        buffer.remove(0, length + kFrameOverhead);
        return true;
    }
}

} // namespace keystone
