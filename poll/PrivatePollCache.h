#pragma once

#include "kaldor/kaldor.h"

#include <QMutex>

#include <optional>
#include <vector>

namespace corvane::hmi {

// The engineering poll worker's latest readings. The worker writes, the poll
// manager reads by snapshot; every operation holds the mutex throughout.
class PrivatePollCache {
public:
    struct Snapshot {
        std::vector<int16_t> positions;
        std::vector<int16_t> temperatures;
        std::vector<int16_t> currents;
        std::vector<int16_t> velocities;
        std::vector<int16_t> loads;
        std::vector<int16_t> errorCodes; // one element: the hand's error word
        std::optional<std::vector<corvane::kaldor::TactileSensorData>> tactile;
        int consecutiveFailures = 0;
    };

    Snapshot snapshot() const;

    // A store counts as a successful read and resets the failure count,
    // unless resetFailures is false (stores of a poll whose position read
    // came back empty must not hide a dead device).
    void setPositions(std::vector<int16_t>&& v, bool resetFailures = true);
    void setTemperatures(std::vector<int16_t>&& v, bool resetFailures = true);
    void setCurrents(std::vector<int16_t>&& v, bool resetFailures = true);
    void setVelocities(std::vector<int16_t>&& v, bool resetFailures = true);
    void setLoads(std::vector<int16_t>&& v, bool resetFailures = true);
    void setErrorCodes(std::vector<int16_t>&& v, bool resetFailures = true);
    // Leaves the failure count alone.
    void setTactile(std::vector<corvane::kaldor::TactileSensorData>&& records);
    void incrementFailureCount();

private:
    void store(std::vector<int16_t>& member, std::vector<int16_t>&& v, bool resetFailures);

    mutable QMutex mutex_;
    Snapshot data_;
};

} // namespace corvane::hmi
