#pragma once

// A timer on the UI thread that notes the longest time between two of its
// ticks: a UI thread held up by a wait shows as one long gap.
//
// On a busy machine the kernel alone can hold the thread off for a while, so
// a bound on that gap is judged against a baseline of the same run: the
// longest gap of the same timer over a second of the UI thread doing only
// what it does anyway, measured just before the action under test. The gap
// passes while it stays under the bound plus twice that baseline: on a quiet
// machine that is the bound itself; on a busy one, the machine's own share
// is left out, and a UI thread that waits for a call of several times the
// bound still fails.
//
//     kbtest::UiThreadPulse pulse;
//     pulse.measureBaseline();   // before the action
//     pulse.start();
//     ... the action ...
//     KB_VERIFY_UI_GAP(pulse, kCallMs / 3);

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>

namespace kbtest {

class UiThreadPulse : public QObject {
public:
    static constexpr int kBaselineMs = 1000;

    explicit UiThreadPulse(int intervalMs = 10)
    {
        timer_.setInterval(intervalMs);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        ticks_ = 0;
        timer_.start();
    }

    // Also counts the time since the last tick, so a wait still under way
    // shows too.
    qint64 longestGapMs() const { return std::max(longest_, clock_.elapsed() - last_); }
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
        timer_.stop();
        return baseline_;
    }
    qint64 baselineMs() const { return baseline_; }

    // The bound on the longest gap since start(), judged against the
    // baseline (0 when none was measured).
    bool gapWithin(qint64 boundMs) const { return longestGapMs() < boundMs + 2 * baseline_; }
    QString gapReport(qint64 boundMs) const
    {
        return QStringLiteral("longest UI thread gap %1 ms; bound %2 ms + twice the baseline of %3 ms")
            .arg(longestGapMs())
            .arg(boundMs)
            .arg(baseline_);
    }

private:
    void tick()
    {
        const qint64 now = clock_.elapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
    qint64 baseline_ = 0;
};

} // namespace kbtest

// A UI-thread gap bound judged against the pulse's baseline, with the figures
// in the failure message.
#define KB_VERIFY_UI_GAP(pulse, boundMs) QVERIFY2((pulse).gapWithin(boundMs), qPrintable((pulse).gapReport(boundMs)))
