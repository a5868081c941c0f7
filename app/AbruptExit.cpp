#include "AbruptExit.h"

#include "AsyncLogger.h"

#include <QDebug>
#include <QElapsedTimer>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane::hmi::abruptexit {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::pair<quint64, Step>> steps;
    quint64 lastId = 0;
    bool armed = false;
    void (*startWatchdog)() = nullptr;
};

// Never destroyed: the exit handler reads it after every static destructor
// registered before it has run.
Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

std::atomic<bool> g_ran{false};

void onExit(int status, void*)
{
    Registry& r = registry();
    std::vector<Step> steps;
    void (*startWatchdog)() = nullptr;
    {
        std::lock_guard lock(r.mutex);
        if (!r.armed || g_ran.exchange(true))
            return;
        startWatchdog = r.startWatchdog;
        for (const auto& entry : r.steps)
            steps.push_back(entry.second);
    }
    if (startWatchdog)
        startWatchdog();
    QElapsedTimer clock;
    clock.start();
    qWarning().noquote() << QStringLiteral("[AbruptExit] the process ends without its quit: %1 step(s) keep what waits")
                                .arg(steps.size());
    const QDeadlineTimer deadline(kStepsBudgetMs);
    for (const Step& step : steps)
        step(deadline);
    qDebug().noquote() << QStringLiteral("[AbruptExit] steps done in %1 ms").arg(clock.elapsed());
    AsyncLogger::instance()->waitUntilWritten(int(std::max<qint64>(0, kLogWaitMs - clock.elapsed())));
    std::fflush(nullptr);
    ::_exit(status);
}

void registerHandler()
{
    // Refused only when the C library has no room left; the steps then do
    // not run, as before there were any. on_exit() rather than atexit(): the
    // handler ends the process with the status exit() was given.
    if (::on_exit(onExit, nullptr) != 0)
        qWarning().noquote() << "[AbruptExit] no room for an exit handler";
}

} // namespace

quint64 addStep(Step step)
{
    Registry& r = registry();
    bool armed = false;
    quint64 id = 0;
    {
        std::lock_guard lock(r.mutex);
        id = ++r.lastId;
        r.steps.emplace_back(id, std::move(step));
        armed = r.armed;
    }
    if (armed)
        registerHandler();
    return id;
}

void removeStep(quint64 id)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.steps, [id](const auto& entry) { return entry.first == id; });
}

void arm(void (*startWatchdog)())
{
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.armed = true;
        r.startWatchdog = startWatchdog;
    }
    registerHandler();
}

void disarm()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.armed = false;
}

} // namespace corvane::hmi::abruptexit
