/*
 * Runs the polling of the engineering window from the UI thread. A timer tick asks the stack for
 * permission and then signals the worker, which reads the hand into the shared cache and answers
 * with cacheUpdated or pollFailed. The queued answer brings control back here, where the snapshot
 * is copied into the per-joint vectors and passed to the main page, or the failure count is
 * compared with the limit. Commands take a separate path through PollStack::command. setup() has
 * to run before leases, polls or commands have any effect; until then those calls find no stack
 * and mostly do nothing.
 */
#include "poll/PollManager.h"

#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "poll/PollMetaTypes.h"
#include "poll/PollStack.h"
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

// Downsampled tactile frames: 16 points per finger, 25 for palm and back.
std::size_t tactileFrameLength(uint8_t id) { return (id == 6 || id == 7) ? 25 : 16; }

// Overwrites only the entries both vectors have and never resizes the target. With 6 joints and 4
// values read, joints 0 to 3 change and 4 and 5 keep their older values; an empty read changes
// nothing.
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
    // The stack's end does not wait for a worker inside a call.
    delete stack_;
    // The null checks in the other methods rely on both pointers being cleared together, since the
    // stack owned the worker.
    stack_ = nullptr;
    pollWorker_ = nullptr;
}

QThread* PollManager::pollThread() const { return stack_ ? stack_->workerThread() : nullptr; }

void PollManager::setBackends(MainPageBackend* mainPage, CalibrationBackend* calibration, DebugBackend* debug)
{
    // Kept as QPointers without ownership: a page object destroyed later reads as null, which is
    // checked before each use.
    mainPageBackend_ = mainPage;
    calibrationBackend_ = calibration;
    debugBackend_ = debug;
}

void PollManager::setJointCount(int n)
{
    // Clamped before the cast, because -1 as size_t would ask for a huge vector. Growing adds
    // zeros and keeps the present values; shrinking drops the last joints.
    const std::size_t count = std::size_t(std::max(0, n));
    jointPositions.resize(count, 0);
    jointTemperatures.resize(count, 0);
    jointCurrents.resize(count, 0);
    jointLoads.resize(count, 0);
}

void PollManager::setup(const HandLink* handLink)
{
    // A second call changes nothing, not even the hand link; running on would connect every signal
    // twice.
    if (stack_)
        return;
    // The worker gets its cache before PollStack starts the thread, so the pointer is never
    // written while a poll reads it. It has no parent, as moveToThread requires.
    pollWorker_ = new PrivateMainPollWorker;
    pollWorker_->setCache(cache_);
    registerPollMetaTypes();
    stack_ = new PollStack(pollWorker_, QStringLiteral("PrivatePollThread"), this);
    stack_->setHandLink(handLink);

    pollTimer_ = new QTimer(this);
    pollTimer_->setSingleShot(false);

    PrivateMainPollWorker* const w = pollWorker_;
    connect(this, &PollManager::requestPoll, w, &PrivateMainPollWorker::doPoll, Qt::QueuedConnection);
    // Each command carries the session it was given in: one given for a hand
    // that has gone is dropped, whatever hand the worker has by then.
    connect(this, &PollManager::requestSetSingleAxisPosition, this, [this, w](int index, ushort pos) {
        stack_->command("requestSetSingleAxisPos", [w, index, pos] { w->requestSetSingleAxisPos(index, pos); });
    });
    // The lambda runs on this thread and moves its vector into the queued command, so the worker
    // shares no buffer with the caller.
    connect(this, &PollManager::requestSetAllAxisPosition, this, [this, w](std::vector<uint16_t> pos) {
        stack_->command("requestSetAllAxisPos", [w, pos = std::move(pos)] { w->requestSetAllAxisPos(pos); });
    });
    connect(this, &PollManager::requestSetPosSpeedTorque, this,
            [this, w](std::vector<uint16_t> pos, std::vector<int16_t> speed, std::vector<uint16_t> torques) {
                stack_->command("requestSetPosSpeedTorque",
                                [w, pos = std::move(pos), speed = std::move(speed), torques = std::move(torques)] {
                                    w->requestSetPosSpeedTorque(pos, speed, torques);
                                });
            });
    connect(this, &PollManager::requestSetControlMode, this, [this, w](std::vector<uchar> modes) {
        stack_->command("requestSetControlMode", [w, modes = std::move(modes)] { w->requestSetControlMode(modes); });
    });
    connect(w, &PrivateMainPollWorker::singleAxisSetCompleted, this, &PollManager::onSingleAxisSetFromWorker,
            Qt::QueuedConnection);
    // Forwarded signal to signal: unlike single-axis feedback, this does not touch jointPositions,
    // which change with the next poll.
    connect(w, &PrivateMainPollWorker::allAxisSetCompleted, this, &PollManager::allAxisSetCompleted,
            Qt::QueuedConnection);
    connect(w, &PrivateMainPollWorker::cacheUpdated, this, &PollManager::onCacheUpdated, Qt::QueuedConnection);
    connect(w, &PrivateMainPollWorker::pollFailed, this, &PollManager::onPollFailed, Qt::QueuedConnection);
    connect(pollTimer_, &QTimer::timeout, this, &PollManager::onPollTick);
}

void PollManager::setLease(HandLease lease)
{
    if (stack_)
        stack_->setLease(std::move(lease));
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
    // Everything is switched off before one page is switched on, so a page change never leaves two
    // pages polling, and a disconnected hand leaves none.
    switchPagePollingOff();
    if (pollWorker_)
        pollWorker_->tactileEnabled.exchange(false);
    if (!connected)
        return;

    switch (pageIndex) {
    case MainPage: {
        const bool tactileCapable = productFacts(productType).engineeringPressure;
        if (pollWorker_)
            pollWorker_->tactileEnabled.exchange(pressureEnabled && tactileCapable);
        if (pollTimer_)
            pollTimer_->start(kPollIntervalMs);
        // The first poll goes out now instead of 150 ms later. beginPoll() marks it as
        // outstanding, so a true result must be followed by requestPoll; otherwise later ticks
        // stay blocked until a new lease clears the mark.
        if (stack_ && stack_->beginPoll())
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

void PollManager::resumePolling(HandLease lease, int pageIndex, bool connected, bool pressureEnabled,
                                ProductType productType)
{
    // The lease goes first: a valid one clears the outstanding mark, which could otherwise
    // suppress the immediate poll that setActivePage asks for.
    setLease(std::move(lease));
    setActivePage(pageIndex, connected, pressureEnabled, productType);
}

void PollManager::pausePolling(std::function<void()> idle)
{
    qDebug() << "[PollManager] pausePolling() called";
    if (pollTimer_) {
        qDebug() << "[PollManager] stopping mainTimer, wasActive=" << pollTimer_->isActive();
        pollTimer_->stop();
    }
    switchPagePollingOff();
    if (pollWorker_) {
        qDebug() << "[PollManager] setting pollWorker hand to null and disabling pressure";
        pollWorker_->tactileEnabled.exchange(false);
    }
    // The continuation may run before this method returns, when there is no stack or the worker is
    // already idle. Timer and pages are stopped before this point, so a continuation that resumes
    // polling is not undone.
    if (stack_)
        stack_->release(std::move(idle));
    else if (idle)
        idle();
    qDebug() << "[PollManager] pausePolling() done";
}

// Also true while a whenIdle() call waits, as both queue a release on the stack.
bool PollManager::pausePending() const { return stack_ && stack_->releasePending(); }

void PollManager::whenIdle(std::function<void()> idle)
{
    if (stack_)
        stack_->release(std::move(idle));
    else if (idle)
        idle();
}

void PollManager::stopPolling()
{
    if (pollTimer_)
        pollTimer_->stop();
    // No continuation is queued here; a caller that must know when the worker has left its call
    // follows up with whenIdle().
    if (stack_)
        stack_->dropLease();
    if (pollWorker_)
        pollWorker_->tactileEnabled.exchange(false);
    switchPagePollingOff();
}

void PollManager::setPressureEnabled(bool enabled)
{
    // Set directly rather than through the worker's queue. The worker loads the flag after the
    // joint reads of a poll, so a change can still affect the poll under way.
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
        // For id 6 with 20 values the result has 25 points, the last five 0; for id 2 with 20
        // values only the first 16 are kept. If an id occurs twice, the later record wins.
        for (std::size_t i = 0; i < n; ++i)
            points.append(i < record.values.size() ? int(record.values[i]) : 0);
        regions[record.sensorId - 1] = std::move(points);
    }
    return regions;
}

bool PollManager::isPollTimerActive() const { return pollTimer_ && pollTimer_->isActive(); }

void PollManager::onPollTick()
{
    // A poll still on its way or running is not asked for again: after a
    // stalled call one poll follows, not one per tick of the stall.
    if (stack_ && stack_->beginPoll())
        emit requestPoll();
}

// Starting an active timer begins its interval anew, so the next tick comes 150 ms after the
// result was handled. The check keeps a late queued result from reviving a timer that a pause has
// stopped.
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
    // The worker reads velocities and loads only on every third poll, so the page is spared an
    // empty list until there is something to show.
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
    // Read when the queued slot runs, so the count may already include later polls. Failures 1 to
    // 4 keep the timer going; from 5 on, each further one emits pollFailed again. The worker
    // reports five empty position reads in a row as one failure.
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
    // The sign is tested before the cast to size_t. An index outside the vector changes no joint,
    // yet the page update and the signal still follow.
    if (index_zero_based >= 0 && std::size_t(index_zero_based) < jointPositions.size())
        jointPositions[std::size_t(index_zero_based)] = int16_t(feedback_pos);
    if (mainPageBackend_)
        mainPageBackend_->updateJointFeedback(jointPositions, jointTemperatures, jointCurrents);
    emit singleAxisSetCompleted(index_zero_based, feedback_pos);
}

} // namespace corvane::hmi
