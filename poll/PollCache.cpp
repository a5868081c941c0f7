/*
 * Holds the newest reading of each kind in one PollSnapshot, written field by field and copied out
 * whole. Setters replace single fields, so one copy can mix readings from different polls, but it
 * never holds a half-written field.
 */
#include "poll/PollCache.h"

#include <QMutexLocker>

namespace corvane::hmi {

void PollCache::copyTo(PollSnapshot& out) const
{
    QMutexLocker lock(&mutex_);
    out = latest_;
}

void PollCache::resetFailureCount()
{
    QMutexLocker lock(&mutex_);
    latest_.consecutiveFailures = 0;
}

void PollCache::incrementFailureCount()
{
    QMutexLocker lock(&mutex_);
    ++latest_.consecutiveFailures;
}

// The reference to the field is bound before the lock is taken, but the field is touched only
// under it. An empty vector is stored like any other and also clears the count.
template <typename T>
void PollCache::storeReading(std::vector<T>& member, std::vector<T>&& values)
{
    QMutexLocker lock(&mutex_);
    member = std::move(values);
    latest_.consecutiveFailures = 0;
}

void PollCache::setPositions(std::vector<int16_t>&& positions)
{
    storeReading(latest_.positions, std::move(positions));
}

void PollCache::setTemperatures(std::vector<int16_t>&& temperatures)
{
    storeReading(latest_.temperatures, std::move(temperatures));
}

void PollCache::setCurrents(std::vector<int16_t>&& currents)
{
    storeReading(latest_.currents, std::move(currents));
}

void PollCache::setErrorCodes(std::vector<corvane::kaldor::JointMotorErrorReport>&& errorCodes)
{
    storeReading(latest_.errorCodes, std::move(errorCodes));
}

void PollCache::setJointAngles(std::vector<double>&& jointAngles)
{
    QMutexLocker lock(&mutex_);
    latest_.jointAngles = std::move(jointAngles);
}

void PollCache::setTactileDownsampled(TactileMap map)
{
    QMutexLocker lock(&mutex_);
    latest_.tactileDownsampled = std::move(map);
    // Cleared under the same lock as the store above, so no copy sees both maps engaged during a
    // mode change.
    latest_.tactileRaw.reset();
}

void PollCache::setTactileRaw(TactileMap map)
{
    QMutexLocker lock(&mutex_);
    latest_.tactileRaw = std::move(map);
    latest_.tactileDownsampled.reset();
}

void PollCache::setTactile3D(Tactile3DReading&& reading)
{
    QMutexLocker lock(&mutex_);
    latest_.tactile3D = std::move(reading);
}

} // namespace corvane::hmi
