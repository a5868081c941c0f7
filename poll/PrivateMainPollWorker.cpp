#include "poll/PrivateMainPollWorker.h"

#include "poll/LibraryFailureLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMutexLocker>

#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {
constexpr int kEmptyReadsPerFailure = 5;
}

PrivateMainPollWorker::PrivateMainPollWorker(QObject* parent)
    : QObject(parent)
{
}

PrivateMainPollWorker::~PrivateMainPollWorker() = default;

void PrivateMainPollWorker::setCache(std::shared_ptr<PrivatePollCache> cache) { cache_ = std::move(cache); }

void PrivateMainPollWorker::setHand(sdk::PrivateKaldor* hand)
{
    QMutexLocker lock(&handMutex_);
    hand_ = hand;
}

void PrivateMainPollWorker::letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PrivateMainPollWorker::doPoll()
{
    QMutexLocker lock(&handMutex_);
    sdk::PrivateKaldor* const hand = hand_;
    if (!hand)
        return;
    const std::shared_ptr<PrivatePollCache> cache = cache_;
    const uint32_t i = pollCounter_++;
    const auto failed = [this, &cache] {
        if (cache)
            cache->incrementFailureCount();
        emit pollFailed();
    };

    try {
        const std::vector<uint16_t> positions = hand->GetAllAxisPos();
        // A poll whose position read came back empty stores what it reads but
        // counts for nothing: a device that only answers empty must still
        // reach the failure limit.
        const bool answered = !positions.empty();
        if (!answered) {
            if (++emptyReadCount_ >= kEmptyReadsPerFailure) {
                emptyReadCount_ = 0;
                failed();
                return;
            }
        } else {
            emptyReadCount_ = 0;
        }
        if (cache)
            cache->setPositions(std::vector<int16_t>(positions.begin(), positions.end()), answered);
        else
            emit positionResult(positions);
        letEventsRun();

        std::vector<int16_t> currents = hand->GetAllAxisCurrent();
        if (cache)
            cache->setCurrents(std::move(currents), answered);
        else
            emit currentResult(currents);
        letEventsRun();

        if (i % 3 == 0) {
            const std::vector<int8_t> rawTemperatures = hand->GetAllAxisTemperature();
            std::vector<int16_t> temperatures(rawTemperatures.begin(), rawTemperatures.end());
            if (cache)
                cache->setTemperatures(std::move(temperatures), answered);
            else
                emit temperatureResult(temperatures);
            letEventsRun();

            std::vector<int16_t> velocities = hand->GetAllAxisVelocity();
            if (cache)
                cache->setVelocities(std::move(velocities), answered);
            else
                emit velocityResult(velocities);
            letEventsRun();

            const std::vector<int16_t> rawLoads = hand->GetAllAxisLoad();
            std::vector<int16_t> loads(rawLoads.begin(), rawLoads.end());
            if (cache)
                cache->setLoads(std::move(loads), answered);
            else
                emit loadResult(loads);
            letEventsRun();

            const uint16_t errorWord = hand->GetErrorCode();
            if (cache)
                cache->setErrorCodes({int16_t(errorWord)}, answered);
            else
                emit errorResult({sdk::JointMotorErrorReport{errorWord}});
            letEventsRun();
        }

        if (cache) {
            if (tactileEnabled.load()) {
                if (auto* m1 = dynamic_cast<sdk::KaldorM1*>(hand)) {
                    try {
                        cache->setTactile(m1->GetAllTactileSensorData());
                    } catch (...) {
                        // the cache keeps the previous tactile data
                    }
                }
            }
            emit cacheUpdated();
        }
    } catch (const std::exception& e) {
        qDebug() << "[PrivatePollWorker] error:" << e.what();
        failed();
    } catch (...) {
        qDebug() << "[PrivatePollWorker] unknown error";
        failed();
    }
}

void PrivateMainPollWorker::requestSetSingleAxisPos(int index_zero_based, ushort position)
{
    QMutexLocker lock(&handMutex_);
    // Joint ids are one byte; a larger index would wrap onto another joint.
    if (!hand_ || index_zero_based < 0 || index_zero_based > 254)
        return;
    logLibraryFailure(QtDebugMsg, "[PrivatePollWorker] requestSetSingleAxisPos:", [&] {
        const uint16_t feedback = hand_->SetSingleAxisPos(uint8_t(index_zero_based + 1), position);
        emit singleAxisSetCompleted(index_zero_based, feedback);
    });
}

void PrivateMainPollWorker::requestSetAllAxisPos(std::vector<uint16_t> positions)
{
    QMutexLocker lock(&handMutex_);
    if (!hand_ || positions.empty())
        return;
    logLibraryFailure(QtDebugMsg, "[PrivatePollWorker] requestSetAllAxisPos:", [&] {
        sdk::SetAllAxisPosResponse response = hand_->SetAllAxisPos(positions);
        if (!response.empty())
            emit allAxisSetCompleted(std::move(response.positions));
    });
}

void PrivateMainPollWorker::requestSetPosSpeedTorque(std::vector<uint16_t> positions, std::vector<int16_t> speeds,
                                                     std::vector<uint16_t> torques)
{
    QMutexLocker lock(&handMutex_);
    if (!hand_ || positions.empty())
        return;
    logLibraryFailure(QtDebugMsg, "[PrivatePollWorker] requestSetPosSpeedTorque:", [&] {
        sdk::SetAllAxisPosResponse response = hand_->SetAllAxisPosSpeedTorque(positions, speeds, torques);
        if (!response.empty())
            emit allAxisSetCompleted(std::move(response.positions));
    });
}

void PrivateMainPollWorker::requestSetControlMode(std::vector<uchar> modes)
{
    QMutexLocker lock(&handMutex_);
    if (!hand_) {
        qWarning() << "[PrivatePollWorker] requestSetControlMode: hand_ is null, skipping";
        return;
    }
    auto* const control = dynamic_cast<sdk::IControlMode*>(hand_);
    if (!control) {
        qWarning() << "[PrivatePollWorker] requestSetControlMode: dynamic_cast to IControlMode failed";
        return;
    }
    logLibraryFailure(QtWarningMsg, "[PrivatePollWorker] requestSetControlMode exception:", [&] {
        control->SetAllJointControlMode(modes);
        qDebug() << "[PrivatePollWorker] requestSetControlMode: set" << modes.size() << "joints to mode"
                 << (modes.empty() ? 0 : int(modes.front()));
    });
}

} // namespace corvane::hmi
