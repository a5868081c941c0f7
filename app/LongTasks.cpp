#include "app/LongTasks.h"

#include <QThreadPool>

namespace corvane::hmi {

namespace {

// Far more than the loops that can run at once (a handful per window), so a
// loop never waits for another to end.
constexpr int kMaxLongTasks = 256;

struct LongTaskPool : QThreadPool {
    LongTaskPool()
    {
        setObjectName(QStringLiteral("long tasks"));
        setMaxThreadCount(kMaxLongTasks);
    }
};

} // namespace

QThreadPool* longTaskPool()
{
    // Like the global pool, it lives until the process ends and waits for
    // every loop still running when it goes.
    static LongTaskPool pool;
    return &pool;
}

} // namespace corvane::hmi
