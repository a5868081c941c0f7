#include "poll/PollManager.h"

#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "connection/IHandConnection.h"
#include "poll/LinkPark.h"
#include "poll/PollMetaTypes.h"
#include "poll/PrivateMainPollWorker.h"

#include <QDebug>
#include <QList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <array>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

namespace {

constexpr int kThreadStopWaitMs = 1500;

// Downsampled tactile frames: 16 points per finger, 25 for palm and back.
std::size_t tactileFrameLength(uint8_t id) { return (id == 6 || id == 7) ? 25 : 16; }

void copyPrefix(std::vector<int16_t>& target, const std::vector<int16_t>& source)
{
    const std::size_t n = std::min(target.size(), source.size());
    std::copy_n(source.begin(), n, target.begin());
}

} // namespace

PollManager::PollManager(QObject* parent)
    : QObject(parent)
    , cache_(std::make_shared<PrivatePollCache>())
{
}

PollManager::~PollManager()
{
    if (pollTimer_)
        pollTimer_->stop();
    bool workerStopped = true;
    if (pollThread_ && pollThread_->isRunning()) {
        // A worker inside a library call is not waited for: its thread ends
        // once the call has returned, after the links parked on it closed.
        const bool idle = !pollWorker_ || pollWorker_->detachHandAndWait(kLinkCloseWaitMs);
        bool ended = false;
        if (idle) {
            pollThread_->quit();
            ended = pollThread_->wait(kThreadStopWaitMs);
            if (!ended)
                qWarning() << "[PollManager] poll thread did not stop in time, detaching it";
        }
        if (!ended) {
            // A running thread must not be destroyed: it keeps the worker and
            // its share of the cache, and both go once it has ended.
            if (pollWorker_)
                connect(pollThread_, &QThread::finished, pollWorker_, &QObject::deleteLater);
            connect(pollThread_, &QThread::finished, pollThread_, &QObject::deleteLater);
            pollThread_->setParent(nullptr);
            if (!idle) {
                qDebug() << "[PollManager] the poll worker is inside a library call; its thread ends after it";
                quitWorkerThreadAfterCall(pollWorker_);
            }
            pollThread_ = nullptr;
            workerStopped = false;
        }
    }
    if (workerStopped)
        delete pollWorker_;
    pollWorker_ = nullptr;
}

void PollManager::setBackends(MainPageBackend* mainPage, CalibrationBackend* calibration, DebugBackend* debug)
{
    mainPageBackend_ = mainPage;
    calibrationBackend_ = calibration;
    debugBackend_ = debug;
}

void PollManager::setJointCount(int n)
{
    const std::size_t count = std::size_t(std::max(0, n));
    jointPositions.resize(count, 0);
    jointTemperatures.resize(count, 0);
    jointCurrents.resize(count, 0);
    jointLoads.resize(count, 0);
}

void PollManager::setup()
{
    if (pollWorker_)
        return;
    pollWorker_ = new PrivateMainPollWorker;
    pollWorker_->setCache(cache_);

    pollThread_ = new QThread(this);
    pollThread_->setObjectName(QStringLiteral("PrivatePollThread"));
    pollWorker_->moveToThread(pollThread_);
    pollThread_->start(QThread::InheritPriority);

    pollTimer_ = new QTimer(this);
    pollTimer_->setSingleShot(false);

    registerPollMetaTypes();

    connect(this, &PollManager::requestPoll, pollWorker_, &PrivateMainPollWorker::doPoll, Qt::QueuedConnection);
    connect(this, &PollManager::requestSetSingleAxisPosition, pollWorker_,
            &PrivateMainPollWorker::requestSetSingleAxisPos, Qt::QueuedConnection);
    connect(this, &PollManager::requestSetAllAxisPosition, pollWorker_,
            &PrivateMainPollWorker::requestSetAllAxisPos, Qt::QueuedConnection);
    connect(this, &PollManager::requestSetPosSpeedTorque, pollWorker_,
            &PrivateMainPollWorker::requestSetPosSpeedTorque, Qt::QueuedConnection);
    connect(this, &PollManager::requestSetControlMode, pollWorker_, &PrivateMainPollWorker::requestSetControlMode,
            Qt::QueuedConnection);
    connect(pollWorker_, &PrivateMainPollWorker::singleAxisSetCompleted, this,
            &PollManager::onSingleAxisSetFromWorker, Qt::QueuedConnection);
    connect(pollWorker_, &PrivateMainPollWorker::allAxisSetCompleted, this, &PollManager::allAxisSetCompleted,
            Qt::QueuedConnection);
    connect(pollWorker_, &PrivateMainPollWorker::cacheUpdated, this, &PollManager::onCacheUpdated,
            Qt::QueuedConnection);
    connect(pollWorker_, &PrivateMainPollWorker::pollFailed, this, &PollManager::onPollFailed,
            Qt::QueuedConnection);
    connect(pollTimer_, &QTimer::timeout, this, &PollManager::onPollTick);
}

void PollManager::setHand(sdk::PrivateKaldor* hand)
{
    if (pollWorker_)
        pollWorker_->setHand(hand);
}

void PollManager::switchPagePollingOff()
{
    if (calibrationBackend_)
        calibrationBackend_->setPollingActive(false);
    if (debugBackend_)
        debugBackend_->setPollingActive(false);
}

void PollManager::setActivePage(int pageIndex, bool connected, bool pressureEnabled, ProductType productType)
{
    if (pollTimer_)
        pollTimer_->stop();
    switchPagePollingOff();
    if (pollWorker_)
        pollWorker_->tactileEnabled.exchange(false);
    if (!connected)
        return;

    switch (pageIndex) {
    case MainPage: {
        // These two products carry no downsampled tactile frames.
        const bool tactileCapable =
            productType != ProductType::KaldorM3 && productType != ProductType::GrapnelG3;
        if (pollWorker_)
            pollWorker_->tactileEnabled.exchange(pressureEnabled && tactileCapable);
        if (pollTimer_)
            pollTimer_->start(kPollIntervalMs);
        emit requestPoll();
        break;
    }
    case CalibrationPage:
        if (calibrationBackend_)
            calibrationBackend_->setPollingActive(true);
        break;
    case DebugPage:
        if (debugBackend_)
            debugBackend_->setPollingActive(true);
        break;
    default:
        break;
    }
}

void PollManager::resumePolling(sdk::PrivateKaldor* hand, int pageIndex, bool connected, bool pressureEnabled,
                                ProductType productType)
{
    if (pollWorker_)
        pollWorker_->setHand(hand);
    setActivePage(pageIndex, connected, pressureEnabled, productType);
}

void PollManager::pausePolling()
{
    qDebug() << "[PollManager] pausePolling() called";
    if (pollTimer_) {
        qDebug() << "[PollManager] stopping mainTimer, wasActive=" << pollTimer_->isActive();
        pollTimer_->stop();
    }
    switchPagePollingOff();
    if (pollWorker_) {
        qDebug() << "[PollManager] setting pollWorker hand to null and disabling pressure";
        pollWorker_->detachHandAndWait();
        pollWorker_->tactileEnabled.exchange(false);
    }
    qDebug() << "[PollManager] pausePolling() done";
}

void PollManager::stopPolling()
{
    if (pollTimer_)
        pollTimer_->stop();
    if (pollWorker_) {
        pollWorker_->setHand(nullptr);
        pollWorker_->tactileEnabled.exchange(false);
    }
    switchPagePollingOff();
}

void PollManager::closeLink(std::unique_ptr<IHandConnection> link)
{
    if (!link)
        return;
    const bool idle = !pollWorker_ || pollWorker_->detachHandAndWait(kLinkCloseWaitMs);
    closeLinkAfterWorker(std::move(link), pollWorker_, idle);
}

void PollManager::setPressureEnabled(bool enabled)
{
    if (pollWorker_)
        pollWorker_->tactileEnabled.exchange(enabled);
}

std::array<QList<int>, 7> PollManager::tactileRegions(const std::vector<sdk::TactileSensorData>& records)
{
    std::array<QList<int>, 7> regions;
    for (const sdk::TactileSensorData& record : records) {
        if (record.sensorId < 1 || record.sensorId > 7)
            continue;
        const std::size_t n = tactileFrameLength(record.sensorId);
        QList<int> points;
        points.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            points.append(i < record.values.size() ? int(record.values[i]) : 0);
        regions[record.sensorId - 1] = std::move(points);
    }
    return regions;
}

bool PollManager::isPollTimerActive() const { return pollTimer_ && pollTimer_->isActive(); }

void PollManager::onPollTick() { emit requestPoll(); }

void PollManager::restartTimerIfRunning()
{
    if (pollTimer_ && pollTimer_->isActive())
        pollTimer_->start(kPollIntervalMs);
}

void PollManager::onCacheUpdated()
{
    if (!mainPageBackend_) {
        qWarning() << "[PollManager] onCacheUpdated: mainPageBackend_ is null, skip";
        return;
    }
    const PrivatePollCache::Snapshot snap = cache_->snapshot();
    copyPrefix(jointPositions, snap.positions);
    copyPrefix(jointTemperatures, snap.temperatures);
    copyPrefix(jointCurrents, snap.currents);
    copyPrefix(jointLoads, snap.loads);

    mainPageBackend_->updateJointFeedback(jointPositions, jointTemperatures, jointCurrents);
    if (!snap.velocities.empty())
        mainPageBackend_->updateJointVelocities(snap.velocities);
    if (!snap.loads.empty())
        mainPageBackend_->updateJointLoads(snap.loads);

    if (snap.tactile) {
        const std::array<QList<int>, 7> regions = tactileRegions(*snap.tactile);
        mainPageBackend_->updateTactileData(regions[0], regions[1], regions[2], regions[3], regions[4],
                                            regions[5], regions[6]);
    }
    restartTimerIfRunning();
}

void PollManager::onPollFailed()
{
    const int failures = cache_->snapshot().consecutiveFailures;
    qDebug() << "[PollManager] onPollFailed: consecutive_update_failures =" << failures;
    if (failures < kFailuresToDisconnect) {
        restartTimerIfRunning();
        return;
    }
    qDebug() << "[PollManager] consecutive failures >= 5, emitting pollFailed to disconnect";
    emit pollFailed();
}

void PollManager::onSingleAxisSetFromWorker(int index_zero_based, ushort feedback_pos)
{
    if (index_zero_based >= 0 && std::size_t(index_zero_based) < jointPositions.size())
        jointPositions[std::size_t(index_zero_based)] = int16_t(feedback_pos);
    if (mainPageBackend_)
        mainPageBackend_->updateJointFeedback(jointPositions, jointTemperatures, jointCurrents);
    emit singleAxisSetCompleted(index_zero_based, feedback_pos);
}

} // namespace corvane::hmi
