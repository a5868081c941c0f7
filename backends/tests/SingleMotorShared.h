#pragma once

// State that SingleMotorControlBackend shares with its pool tasks (private to
// the backend's sources).

#include "backends/tests/SingleMotorControlBackend.h"

#include <QMetaObject>

namespace corvane::hmi {

// One task's stop request. Set under Shared::waitMutex, so a wait that has
// just looked at it cannot miss the wake-up that follows.
struct SingleMotorControlBackend::TaskStop {
    std::atomic<bool> requested{false};
};

struct SingleMotorControlBackend::Shared {
    HandReadyFlag handReady;
    std::atomic<int> lastErrorCode{0};

    mutable std::mutex temperaturesMutex;
    std::vector<int8_t> jointTemperatures;

    // Set by tests before any task starts; null means the system clock.
    std::shared_ptr<SingleMotorClock> clock;

    // The backend while it lives. Tasks emit through it and queue calls to it
    // only under the lock, which its destructor takes to clear it; calls
    // already queued are dropped with the object.
    std::mutex ownerMutex;
    SingleMotorControlBackend* owner = nullptr;

    // Every wait of the tasks sleeps on waitCv; a stop request or the
    // backend's end wakes it at once.
    std::mutex waitMutex;
    std::condition_variable waitCv;
    std::atomic<bool> closing{false};

    QDateTime now() const;
    // Waits ms, or less once `stop` (when given) is requested or the backend
    // closes.
    void sleepMs(qint64 ms, const TaskStop* stop = nullptr);
    void requestStop(TaskStop& stop);
    void close();
    bool cancelled(const TaskStop* stop) const { return closing.load() || (stop && stop->requested.load()); }
    std::vector<int8_t> temperatures() const;
    bool anyTemperatureAbove(int limit) const;

    template <typename F> void withOwner(F&& f)
    {
        std::lock_guard lock(ownerMutex);
        if (owner)
            f(owner);
    }

    // Runs f(backend) on the UI thread, unless the backend is gone by then.
    template <typename F> void post(F f)
    {
        std::lock_guard lock(ownerMutex);
        if (!owner)
            return;
        SingleMotorControlBackend* target = owner;
        QMetaObject::invokeMethod(
            target, [target, f = std::move(f)]() { f(target); }, Qt::QueuedConnection);
    }
};

// One aging run: what its task works on, handed over at the start, so that a
// later run cannot change what an ending task reads.
struct SingleMotorControlBackend::AgingRun {
    std::vector<std::vector<uint16_t>> actions;
    std::array<int, 4> taskIntervals{1000, 1000, 1000, 1000};
    int repeatCount = 0;
    bool endless = false;
    // How often the hand had been lost when the run began: a loss during the
    // run ends it even when the hand is back by the task's next look.
    quint64 lossesAtStart = 0;
    TaskStop stop;
    std::atomic<uint32_t> cycleCount{0};
    std::atomic<uint32_t> actionIndex{0};
};

} // namespace corvane::hmi
