#pragma once

// A timer on the UI thread that notes the longest time between two of its
// ticks: a UI thread held up by a wait shows as one long gap.
//
// On a busy machine the kernel alone can hold the thread off for a while, so
// a gap is judged twice, and passes if either judgement does:
// - its wall-clock length, against the bound plus twice a baseline of the
//   same run: the longest gap of the same timer over a second of the UI
//   thread doing only what it does anyway, measured just before the action
//   under test. On a quiet machine that is the bound itself.
// - its own length: the wall-clock length less the time the thread stood
//   ready to run while the kernel gave its processor to others (the run-queue
//   delay the kernel keeps for each thread). What is left is the time the
//   thread ran or slept, and a UI thread waiting for a call sleeps: that wait
//   is counted in full however loaded the machine is, and only the machine's
//   own share is left out.
//
//     kbtest::UiThreadPulse pulse;
//     pulse.measureBaseline();   // before the action
//     pulse.start();
//     ... the action ...
//     KB_VERIFY_UI_GAP(pulse, kCallMs / 3);
//
// OwnTimeClock times one action on the thread's own time in the same way.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kbtest {

inline pid_t currentThreadId() { return pid_t(::syscall(SYS_gettid)); }

// The time a thread has stood ready to run without running, in ms (0 where
// the kernel does not tell it).
inline qint64 queuedMs(pid_t tid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(tid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[96] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    unsigned long long ranNs = 0;
    unsigned long long queuedNs = 0;
    if (n <= 0 || std::sscanf(text, "%llu %llu", &ranNs, &queuedNs) != 2)
        return 0;
    return qint64(queuedNs / 1000000);
}

// A stopwatch of the calling thread's own time: the wall-clock time less the
// time the thread stood ready to run while the kernel ran others. Time spent
// running or waiting (for a lock, a call, a disk) is counted in full.
class OwnTimeClock {
public:
    void start()
    {
        tid_ = currentThreadId();
        wall_.start();
        queuedAtStart_ = queuedMs(tid_);
    }
    qint64 wallMs() const { return wall_.elapsed(); }
    qint64 ownMs() const { return wall_.elapsed() - (queuedMs(tid_) - queuedAtStart_); }

private:
    QElapsedTimer wall_;
    qint64 queuedAtStart_ = 0;
    pid_t tid_ = 0;
};

class UiThreadPulse : public QObject {
public:
    static constexpr int kBaselineMs = 1000;

    explicit UiThreadPulse(int intervalMs = 10)
    {
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

    // Call on the thread whose timer it is (the UI thread).
    void start()
    {
        tid_ = currentThreadId();
        clock_.start();
        last_ = 0;
        lastQueuedMs_ = queuedMs(tid_);
        longest_ = 0;
        longestOwn_ = 0;
        ticks_ = 0;
        timer_.start();
    }

    // Also count the time since the last tick, so a wait still under way
    // shows too.
    qint64 longestGapMs() const { return std::max(longest_, clock_.elapsed() - last_); }
    qint64 longestOwnGapMs() const
    {
        return std::max(longestOwn_, clock_.elapsed() - last_ - (queuedMs(tid_) - lastQueuedMs_));
    }
    int ticks() const { return ticks_; }

    // Runs the event loop for `windowMs` and keeps the longest gap seen as
    // the baseline. Call start() afterwards for the measurement itself.
    qint64 measureBaseline(int windowMs = kBaselineMs)
    {
        start();
        QEventLoop loop;
        QTimer::singleShot(windowMs, &loop, &QEventLoop::quit);
        loop.exec();
        baseline_ = longestGapMs();
        baselineOwn_ = longestOwnGapMs();
        timer_.stop();
        return baseline_;
    }
    qint64 baselineMs() const { return baseline_; }

    // The bound on the longest gap since start(), judged against the
    // baselines (0 when none was measured).
    bool gapWithin(qint64 boundMs) const
    {
        return longestGapMs() < boundMs + 2 * baseline_ || longestOwnGapMs() < boundMs + 2 * baselineOwn_;
    }
    QString gapReport(qint64 boundMs) const
    {
        return QStringLiteral("longest UI thread gap %1 ms, %2 ms of it its own; bound %3 ms + twice the "
                              "baseline of %4 ms (%5 ms its own)")
            .arg(longestGapMs())
            .arg(longestOwnGapMs())
            .arg(boundMs)
            .arg(baseline_)
            .arg(baselineOwn_);
    }

private:
    void tick()
    {
        const qint64 now = clock_.elapsed();
        const qint64 queued = queuedMs(tid_);
        longest_ = std::max(longest_, now - last_);
        longestOwn_ = std::max(longestOwn_, now - last_ - (queued - lastQueuedMs_));
        last_ = now;
        lastQueuedMs_ = queued;
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastQueuedMs_ = 0;
    qint64 longest_ = 0;
    qint64 longestOwn_ = 0;
    int ticks_ = 0;
    qint64 baseline_ = 0;
    qint64 baselineOwn_ = 0;
    pid_t tid_ = 0;
};

} // namespace kbtest

// A UI-thread gap bound judged against the pulse's baseline, with the figures
// in the failure message.
#define KB_VERIFY_UI_GAP(pulse, boundMs) QVERIFY2((pulse).gapWithin(boundMs), qPrintable((pulse).gapReport(boundMs)))
