#pragma once

#include "kaldor/kaldor.h"
#include "poll/TactileReaders.h"

#include <QList>
#include <QMap>
#include <QMutex>

#include <optional>
#include <vector>

namespace corvane::hmi {

using TactileMap = QMap<int, QList<int>>;

// A reader's copy of a PollCache, taken with PollCache::copyTo.
struct PollSnapshot {
    std::vector<int16_t> positions;
    std::vector<int16_t> temperatures;
    std::vector<int16_t> currents;
    std::vector<corvane::kaldor::JointMotorErrorReport> errorCodes;
    std::vector<double> jointAngles;
    int consecutiveFailures = 0;
    std::optional<TactileMap> tactileDownsampled;
    std::optional<TactileMap> tactileRaw;
    std::optional<Tactile3DReading> tactile3D;
};

// The latest readings of the user-role poll worker. The worker thread writes,
// the owner's thread copies; every operation holds the one mutex for its
// whole duration and never calls out while holding it.
class PollCache {
public:
    void copyTo(PollSnapshot& out) const;

    void resetFailureCount();
    void incrementFailureCount();

    // A stored reading resets the failure count.
    void setPositions(std::vector<int16_t>&& positions);
    void setTemperatures(std::vector<int16_t>&& temperatures);
    void setCurrents(std::vector<int16_t>&& currents);
    void setErrorCodes(std::vector<corvane::kaldor::JointMotorErrorReport>&& errorCodes);

    // These leave the failure count alone.
    void setJointAngles(std::vector<double>&& jointAngles);
    // At most one of the two one-dimensional maps is engaged at a time.
    void setTactileDownsampled(TactileMap map);
    void setTactileRaw(TactileMap map);
    void setTactile3D(Tactile3DReading&& reading);

private:
    // Stores one reading under the lock; a stored reading ends a failure run.
    template <typename T>
    void storeReading(std::vector<T>& member, std::vector<T>&& values);

    mutable QMutex mutex_;
    PollSnapshot latest_; // guarded by mutex_
};

} // namespace corvane::hmi
