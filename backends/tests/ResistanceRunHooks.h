#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace corvane::hmi {

// What a resistance test engine shares with the one running it: the cancel
// flag, the callbacks it reports through, and its clock and sleep.
struct ResistanceRunHooks {
    using Clock = std::chrono::steady_clock;

    const std::atomic_bool* cancelFlag = nullptr;
    std::function<void(const QString&)> onLog;
    std::function<void(int)> onProgress;
    std::function<void()> onFileWritten;
    std::function<void(const QString&)> onError;

    // The clock and the sleep of the run. Unset, the steady clock and a real
    // sleep are used; the backend gives a sleep that a cancel cuts short,
    // tests a clock that only the sleeps move.
    std::function<Clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleepFor;

protected:
    bool cancelled() const;
    Clock::time_point clockNow() const;
    void sleepMs(int ms) const;
    void log(const QString& line) const;
};

} // namespace corvane::hmi
