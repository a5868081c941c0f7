#include "backends/aging/AgingDeviceSlot.h"

#include "app/FileLog.h"

namespace corvane::hmi {

AgingDeviceSlot::AgingDeviceSlot() : csvLog(std::make_shared<FileLog>()) {}

AgingDeviceSlot::~AgingDeviceSlot()
{
    link.reset();
    csvLog.reset();
}

void DeviceLog::appendLocked(const QString& line)
{
    lines.append(line);
    if (lines.size() > kMaxLines)
        lines.erase(lines.begin(), lines.begin() + (lines.size() - kMaxLines));
    dirty = true;
}

QString DeviceLog::textLocked()
{
    if (dirty) {
        text = lines.join(QLatin1Char('\n'));
        dirty = false;
    }
    return text;
}

void DeviceLog::clearLocked()
{
    lines.clear();
    text.clear();
    dirty = false;
}

} // namespace corvane::hmi
