#pragma once

// A timer on the UI thread that notes the longest time between two of its
// ticks: a UI thread held up by a wait shows as one long gap, however busy
// the machine is otherwise.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace kbtest {

class UiThreadPulse : public QObject {
public:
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
};

} // namespace kbtest
