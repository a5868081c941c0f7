#include "poll/PollCache.h"

#include <QMutexLocker>

namespace corvane::hmi {

void PollCache::copyTo(PollSnapshot& out) const
{
    QMutexLocker lock(&mutex_);
    out.positions = positions_;
    out.temperatures = temperatures_;
    out.currents = currents_;
    out.errorCodes = errorCodes_;
    out.jointAngles = jointAngles_;
    out.consecutiveFailures = consecutiveFailures_;
    out.tactileDownsampled = tactileDownsampled_;
    out.tactileRaw = tactileRaw_;
    out.tactile3D = tactile3D_;
}

void PollCache::resetFailureCount()
{
    QMutexLocker lock(&mutex_);
    consecutiveFailures_ = 0;
}

void PollCache::incrementFailureCount()
{
    QMutexLocker lock(&mutex_);
    ++consecutiveFailures_;
}

template <typename T>
void PollCache::storeReading(std::vector<T>& member, std::vector<T>&& values)
{
    QMutexLocker lock(&mutex_);
    member = std::move(values);
    consecutiveFailures_ = 0;
}

void PollCache::setPositions(std::vector<int16_t>&& positions)
{
    storeReading(positions_, std::move(positions));
}

void PollCache::setTemperatures(std::vector<int16_t>&& temperatures)
{
    storeReading(temperatures_, std::move(temperatures));
}

void PollCache::setCurrents(std::vector<int16_t>&& currents)
{
    storeReading(currents_, std::move(currents));
}

void PollCache::setErrorCodes(std::vector<corvane::kaldor::JointMotorErrorReport>&& errorCodes)
{
    storeReading(errorCodes_, std::move(errorCodes));
}

void PollCache::setJointAngles(std::vector<double>&& jointAngles)
{
    QMutexLocker lock(&mutex_);
    jointAngles_ = std::move(jointAngles);
}

void PollCache::setTactileDownsampled(TactileMap map)
{
    QMutexLocker lock(&mutex_);
    tactileDownsampled_ = std::move(map);
    tactileRaw_.reset();
}

void PollCache::setTactileRaw(TactileMap map)
{
    QMutexLocker lock(&mutex_);
    tactileRaw_ = std::move(map);
    tactileDownsampled_.reset();
}

void PollCache::setTactile3D(Tactile3DReading&& reading)
{
    QMutexLocker lock(&mutex_);
    tactile3D_ = std::move(reading);
}

} // namespace corvane::hmi
