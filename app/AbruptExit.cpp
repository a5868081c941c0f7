#include "AbruptExit.h"

#include "AsyncLogger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::hmi::abruptexit {

namespace {

// How long the UI thread has to take the steps handed to it.
constexpr int kUiTakeMs = 1000;

struct Entry {
    quint64 id = 0;
    QString what;
    StepThread thread = StepThread::Ui;
    Step step;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> steps;
    quint64 lastId = 0;
    bool armed = false;
    void (*startWatchdog)() = nullptr;
    // Set by the exit handler's first run.
    bool exiting = false;
    QDeadlineTimer deadline;
    // The steps were taken by the UI thread, and are done.
    bool taken = false;
    bool done = false;
    std::condition_variable stepsDone;
};

// Never destroyed: the exit handler reads it after every static destructor
// registered before it has run.
Registry& registry()
{
    static auto* r = new Registry;
    return *r;
}

bool onUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The steps of `thread`, as registered when the process began to end.
std::vector<Entry> stepsOf(const Registry& r, StepThread thread)
{
    std::vector<Entry> steps;
    for (const Entry& entry : r.steps) {
        if (entry.thread == thread)
            steps.push_back(entry);
    }
    return steps;
}

// On the UI thread, once: runs the steps bound to it.
void runUiSteps()
{
    Registry& r = registry();
    std::vector<Entry> steps;
    QDeadlineTimer deadline;
    {
        std::lock_guard lock(r.mutex);
        if (r.taken)
            return;
        r.taken = true;
        steps = stepsOf(r, StepThread::Ui);
        deadline = r.deadline;
    }
    for (const Entry& entry : steps)
        entry.step(deadline);
    {
        std::lock_guard lock(r.mutex);
        r.done = true;
    }
    r.stepsDone.notify_all();
}

[[noreturn]] void waitForTheEnd()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

void onExit(int status, void*)
{
    Registry& r = registry();
    std::unique_lock lock(r.mutex);
    if (!r.armed)
        return;
    if (r.exiting) {
        // exit() again, on another thread, while the first call keeps what
        // waits: the UI thread takes the steps here if it has not yet, and
        // neither goes on to the destructors under the first, which ends
        // the process.
        lock.unlock();
        if (onUiThread())
            runUiSteps();
        waitForTheEnd();
    }
    r.exiting = true;
    r.deadline = QDeadlineTimer(kStepsBudgetMs);
    void (*const startWatchdog)() = r.startWatchdog;
    const qsizetype count = qsizetype(r.steps.size());
    const QDeadlineTimer deadline = r.deadline;
    const std::vector<Entry> anyThread = stepsOf(r, StepThread::Any);
    const bool uiSteps = anyThread.size() < r.steps.size();
    lock.unlock();
    if (startWatchdog)
        startWatchdog();
    QElapsedTimer clock;
    clock.start();
    qWarning().noquote() << QStringLiteral("[AbruptExit] the process ends without its quit: %1 step(s) keep what waits")
                                .arg(count);
    if (onUiThread()) {
        // In the order they were added, whatever their thread.
        std::vector<Entry> steps;
        {
            std::lock_guard guard(r.mutex);
            r.taken = true;
            steps = r.steps;
        }
        for (const Entry& entry : steps)
            entry.step(deadline);
    } else {
        for (const Entry& entry : anyThread)
            entry.step(deadline);
    }
    QCoreApplication* const app = QCoreApplication::instance();
    if (!onUiThread() && uiSteps && app) {
        QMetaObject::invokeMethod(app, &runUiSteps, Qt::QueuedConnection);
        lock.lock();
        // A UI thread that is free takes them at once; one that waits for
        // the render thread which called exit() never does.
        const auto remaining = [&r] { return std::chrono::milliseconds(std::max<qint64>(0, r.deadline.remainingTime())); };
        const bool taken = r.stepsDone.wait_for(lock, std::min(remaining(), std::chrono::milliseconds(kUiTakeMs)),
                                                [&r] { return r.taken; });
        if (!taken || !r.stepsDone.wait_for(lock, remaining(), [&r] { return r.done; })) {
            QStringList notDone;
            for (const Entry& entry : stepsOf(r, StepThread::Ui))
                notDone << entry.what;
            lock.unlock();
            qWarning().noquote() << QStringLiteral("[AbruptExit] the UI thread %1; not done: %2")
                                        .arg(taken ? QStringLiteral("did not end its steps within %1 ms").arg(kStepsBudgetMs)
                                                   : QStringLiteral("did not take its steps within %1 ms").arg(kUiTakeMs))
                                        .arg(notDone.join(QStringLiteral("; ")));
        }
    }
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

quint64 addStep(const QString& what, StepThread thread, Step step)
{
    Registry& r = registry();
    bool armed = false;
    quint64 id = 0;
    {
        std::lock_guard lock(r.mutex);
        id = ++r.lastId;
        r.steps.push_back({id, what, thread, std::move(step)});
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
    std::erase_if(r.steps, [id](const Entry& entry) { return entry.id == id; });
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
