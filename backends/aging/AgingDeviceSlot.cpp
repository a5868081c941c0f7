#include "backends/aging/AgingDeviceSlot.h"

#include "app/FileLog.h"

#include <utility>

namespace corvane::hmi {

AgingDeviceSlot::AgingDeviceSlot() : csvLog(std::make_shared<FileLog>()) {}

AgingDeviceSlot::~AgingDeviceSlot()
{
    link.reset();
    csvLog.reset();
}

void DeviceLog::appendLocked(const QString& line)
{
    for (QStringList* list : {&lines, &unreported}) {
        list->append(line);
        if (list->size() > kMaxLines)
            list->erase(list->begin(), list->begin() + (list->size() - kMaxLines));
    }
    dirty = true;
}

QStringList DeviceLog::takeUnreportedLocked()
{
    return std::exchange(unreported, {});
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
    unreported.clear();
    text.clear();
    dirty = false;
}

} // namespace corvane::hmi
