/*
 * Makes the vector types known to Qt's meta-type system by name, so that queued connections can
 * copy them into events between threads.
 */
#include "poll/PollMetaTypes.h"

#include "kaldor/kaldor.h"

#include <QMetaType>

#include <cstdint>
#include <vector>

namespace corvane::hmi {

void registerPollMetaTypes()
{
    qRegisterMetaType<std::vector<int16_t>>("std::vector<int16_t>");
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    qRegisterMetaType<std::vector<uint8_t>>("std::vector<uint8_t>");
    // The same type as uint8_t on common platforms, registered again so that this spelling
    // resolves too.
    qRegisterMetaType<std::vector<unsigned char>>("std::vector<unsigned char>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<std::vector<corvane::kaldor::JointMotorErrorReport>>(
        "std::vector<corvane::kaldor::JointMotorErrorReport>");
}

} // namespace corvane::hmi
