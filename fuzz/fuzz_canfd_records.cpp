// The CAN-FD driver's receive decoder, fed batches of raw receive records:
// extended, standard and error frames with any length field.
#include "FuzzQuiet.h"
#include "legacy/canfd/driver/CanFdControlManager.h"
#include "zlgcan/zlgcan.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// One driver per joint count rule, made once (each starts its receive thread).
CanFdControlManager& managerFor(uint8_t selector)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    static CanFdControlManager managers[] = { CanFdControlManager(0), CanFdControlManager(1), CanFdControlManager(4),
        CanFdControlManager(5), CanFdControlManager(20) };
    return managers[selector % 5];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kbFuzzSilenceLog();
    if (size < 1)
        return 0;
    CanFdControlManager& m = managerFor(data[0]);
    // The rest is a run of 80-byte receive records as the library fills them;
    // a last partial record is zero-filled. Up to 60, so batches over 50 occur.
    const size_t body = size - 1;
    const size_t count = std::min<size_t>((body + sizeof(ZcanFdReceiveRecord) - 1) / sizeof(ZcanFdReceiveRecord), 60);
    std::vector<ZcanFdReceiveRecord> records(count);
    if (count > 0)
        std::memcpy(records.data(), data + 1, std::min(body, count * sizeof(ZcanFdReceiveRecord)));
    m.handleRecords(records.data(), uint32_t(records.size()));
    // Every per-joint list holds the 12 it started with or one per joint.
    for (int cmd : { 3, 4, 16, 17, 18, 19, 32, 33, 34 }) {
        const qsizetype n = m.commandValues(cmd).size();
        if (n != 12 && n != m.jointCount())
            __builtin_trap();
    }
    if (m.jointValues(m.jointCount()).size() != 4)
        __builtin_trap();
    return 0;
}
