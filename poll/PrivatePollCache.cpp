/*
 * Keeps the latest readings in one Snapshot behind a mutex. The setters for the vector readings
 * hand their own member of data_ to store, which swaps the values in and, if asked, clears the
 * failure count under one lock, so no snapshot falls between the two.
 */
#include "poll/PrivatePollCache.h"

#include <QMutexLocker>

namespace corvane::hmi {

// The returned copy is built before the lock is released, so its vectors and the failure count
// belong to the same moment.
PrivatePollCache::Snapshot PrivatePollCache::snapshot() const
{
    QMutexLocker lock(&mutex_);
    return data_;
}

// The member must be one of data_'s own vectors, since mutex_ guards nothing else. Callers pass it
// without locking; QMutex is not recursive, so locking there too would deadlock.
void PrivatePollCache::store(std::vector<int16_t>& member, std::vector<int16_t>&& v, bool resetFailures)
{
    QMutexLocker lock(&mutex_);
    member = std::move(v);
    if (resetFailures)
        data_.consecutiveFailures = 0;
}

void PrivatePollCache::setPositions(std::vector<int16_t>&& v, bool resetFailures)
{
    store(data_.positions, std::move(v), resetFailures);
}

void PrivatePollCache::setTemperatures(std::vector<int16_t>&& v, bool resetFailures)
{
    store(data_.temperatures, std::move(v), resetFailures);
}

void PrivatePollCache::setCurrents(std::vector<int16_t>&& v, bool resetFailures)
{
    store(data_.currents, std::move(v), resetFailures);
}

void PrivatePollCache::setVelocities(std::vector<int16_t>&& v, bool resetFailures)
{
    store(data_.velocities, std::move(v), resetFailures);
}

void PrivatePollCache::setLoads(std::vector<int16_t>&& v, bool resetFailures)
{
    store(data_.loads, std::move(v), resetFailures);
}

void PrivatePollCache::setErrorCodes(std::vector<int16_t>&& v, bool resetFailures)
{
    store(data_.errorCodes, std::move(v), resetFailures);
}

void PrivatePollCache::setTactile(std::vector<corvane::kaldor::TactileSensorData>&& records)
{
    QMutexLocker lock(&mutex_);
    data_.tactile = std::move(records);
}

void PrivatePollCache::incrementFailureCount()
{
    QMutexLocker lock(&mutex_);
    ++data_.consecutiveFailures;
}

} // namespace corvane::hmi
