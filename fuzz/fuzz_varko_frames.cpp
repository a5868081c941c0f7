// The serial hand controller's receive path, fed without a port: the input
// is cut into chunks whose sizes come from the input itself.
#include "FuzzQuiet.h"
#include "legacy/serial/protocol/VarkoHandController.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kbFuzzSilenceLog();
    if (size < 2)
        return 0;
    varko::VarkoHandController hand;
    hand.parameterJoint = data[0] % 12; // 0..11: both layouts and none
    const size_t chunk = size_t(data[1] % 32) + 1;
    for (size_t pos = 2; pos < size; pos += chunk) {
        const size_t n = pos + chunk <= size ? chunk : size - pos;
        hand.onBytesReceived(data + pos, n);
    }
    (void)hand.tactileRecord(1);
    (void)hand.positions();
    return 0;
}
