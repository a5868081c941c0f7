// The multi-joint serial worker's framing and decoding, fed without a port.
#include "FuzzQuiet.h"
#include "legacy/serial/protocol/SerialWorker.h"

#include <cstddef>
#include <cstdint>

namespace {

// One worker for every input: building one (its port, timer and their
// connections) cost more than decoding most inputs. Each input leaves it as
// a new worker is, so that none depends on the one before it and what an
// input allocates is given back before the next one (the fuzzer takes an
// input that keeps memory for a leak and runs it again to find out).
SerialWorker* worker = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kbFuzzSilenceLog();
    worker = new SerialWorker;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = size_t(data[0] % 48) + 1;
    for (size_t pos = 1; pos < size; pos += chunk) {
        const size_t n = pos + chunk <= size ? chunk : size - pos;
        // A view of the input: the bytes a port hands over are the port's.
        worker->processBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(data + pos), qsizetype(n)));
    }
    worker->clearReceived();
    // The decoded frames re-encode to frames of the same framing.
    FrameData fd;
    const QByteArray payload = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size < 255 ? size : 255));
    QByteArray buffer = keystone::encodeFrame(FrameData {data[0], 0, 1, payload});
    if (!keystone::takeFrame(buffer, fd))
        __builtin_trap();
    return 0;
}
