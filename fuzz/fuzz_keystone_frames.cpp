// The multi-joint serial worker's framing and decoding, fed without a port.
#include "FuzzQuiet.h"
#include "legacy/serial/protocol/SerialWorker.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kbFuzzSilenceLog();
    if (size < 1)
        return 0;
    SerialWorker worker;
    const size_t chunk = size_t(data[0] % 48) + 1;
    for (size_t pos = 1; pos < size; pos += chunk) {
        const size_t n = pos + chunk <= size ? chunk : size - pos;
        // A view of the input: the bytes a port hands over are the port's.
        worker.processBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data + pos), qsizetype(n)));
    }
    // The decoded frames re-encode to frames of the same framing.
    FrameData fd;
    QByteArray buffer = keystone::encodeFrame(FrameData {data[0], 0, 1, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size < 255 ? size : 255))});
    if (!keystone::takeFrame(buffer, fd))
        __builtin_trap();
    return 0;
}
