#pragma once

// State that SingleMotorControlBackend shares with its tasks (private to the
// backend's sources).

#include "backends/tests/SingleMotorControlBackend.h"

#include <mutex>

namespace corvane::hmi {

struct SingleMotorControlBackend::Shared {
    std::atomic<int> lastErrorCode{0};

    mutable std::mutex temperaturesMutex;
    std::vector<int8_t> jointTemperatures;

    // Set by tests before any task starts; null means the system clock.
    std::shared_ptr<SingleMotorClock> clock;

    QDateTime now() const;
    // Waits ms, or less once the task is stopped (a stop, its hand lost, the
    // backend's end); true while the task may go on.
    bool sleepMs(const TaskContext& context, qint64 ms) const;
    std::vector<int8_t> temperatures() const;
    bool anyTemperatureAbove(int limit) const;
};

// One aging run: what its task works on, handed over at the start, so that a
// later run cannot change what an ending task reads.
struct SingleMotorControlBackend::AgingRun {
    std::vector<std::vector<uint16_t>> actions;
    std::array<int, 4> taskIntervals{1000, 1000, 1000, 1000};
    int repeatCount = 0;
    bool endless = false;
    LongTask task;
    std::atomic<uint32_t> cycleCount{0};
    std::atomic<uint32_t> actionIndex{0};
};

} // namespace corvane::hmi
