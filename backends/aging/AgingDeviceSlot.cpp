/*
 * Ends a slot's link before its CSV writer, and keeps the device log's pending lines bounded until
 * they are taken.
 */
#include "backends/aging/AgingDeviceSlot.h"

#include "app/RunLog.h"

#include <utility>

namespace corvane::hmi {

AgingDeviceSlot::AgingDeviceSlot() : csvLog(std::make_unique<RunLog>()) {}

AgingDeviceSlot::~AgingDeviceSlot()
{
    leases.close();
    csvLog.reset();
}

void DeviceLog::appendLocked(const QString& line)
{
    unreported.append(line);
    // At 2001 lines the one oldest goes, so 2000 stay.
    if (unreported.size() > kMaxLines)
        unreported.erase(unreported.begin(), unreported.begin() + (unreported.size() - kMaxLines));
}

QStringList DeviceLog::takeUnreportedLocked()
{
    return std::exchange(unreported, {});
}

void DeviceLog::clearLocked()
{
    unreported.clear();
}

} // namespace corvane::hmi
