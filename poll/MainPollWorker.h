#pragma once

#include "kaldor/kaldor.h"
#include "poll/PollCache.h"

#include <QObject>
#include <QMutex>

#include <atomic>
#include <cstdint>
#include <vector>

class QTimer;

namespace corvane::hmi {

class FileLog;

// Tactile read added to each user-role poll.
enum class TactilePollMode : int {
    None = 0,
    Downsampled = 1, // readTactile1D(hand, false) into tactileDownsampled
    Raw = 2,         // readTactile1D(hand, true) into tactileRaw
    ThreeD = 3,      // readTactileKaldorM2(hand) into tactile3D
};

// Kind of the one pending (coalesced) all-joint set-point.
enum class PendingSetpointKind : int {
    None = 0,
    Positions = 1,
    MixPt = 2,
    MixPvt = 3,
    Velocity = 4,
    Torque = 5,
    Voltage = 6,
};

// The user role's only road to the hand: polls it into a PollCache and sends
// its set-points, all on one thread of its own.
//
// Owner's calling order:
//  1. Create without parent, setCache(&cache), move to a new QThread, start
//     it; registerPollMetaTypes(); connect every signal and slot queued.
//  2. Link opened: cache.resetFailureCount(), then resumePolling (queued,
//     ahead of every poll and command for the new hand). Vendor answer
//     received: setHand(hand), set jointAnglesSupported; then emit the poll
//     request on every tick.
//  3. Stop polling (link closing, firmware update): stop the timer,
//     resetFailureCount, paused = true, tactileMode = 0, setHand(nullptr),
//     then pausePollingAndWaitIdle (queued; blocking queued before a
//     firmware update, which then calls the hand itself). The link closes
//     once detachHandAndWait() found no call running within a short bound,
//     else through closeLinkAfterWorker (poll/LinkPark.h), which leaves it
//     open until the call under way has returned: the UI thread never waits
//     for a slow call.
//  4. Shutdown: requestStop; a worker found inside a call is not waited for
//     (its link is parked as above and its thread quits after the call,
//     keeping the worker and the cache); otherwise queue releaseHand and wait
//     (bounded) for pollHandReleased, close the link, setCache(nullptr) and
//     quit the thread.
//
// Every hand-library call of this worker runs under one lock, held for that
// call (and the store of its answer) only, never across event processing; each
// call site reads the hand pointer only while holding it. detachHandAndWait()
// and setCache() take the same lock, so they wait for at most the call under
// way, and once they return no call into the old hand is running or can
// start, and no poll step can write into a cache that was replaced. This holds
// also for a worker whose thread is stuck in a slow call and gets abandoned by
// its owner.
class MainPollWorker : public QObject {
    Q_OBJECT

public:
    explicit MainPollWorker(QObject* parent = nullptr);
    ~MainPollWorker() override;

    // Owner's thread. Blocks while a library call of the worker runs; the rest
    // of a running poll goes into the new cache.
    void setCache(PollCache* cache);
    // Any thread; an atomic store, does not wait.
    void setHand(corvane::kaldor::Kaldor* hand);
    corvane::kaldor::Kaldor* hand() const { return hand_.load(); }
    // Any thread: sets stopRequested and returns its previous value.
    bool requestStop();

    // Owner's thread (never the worker's): clears the hand pointer and blocks
    // until no hand-library call of this worker is running. After it returns
    // true the old hand object may be destroyed: the worker will not touch it
    // again. timeoutMs < 0 waits without limit (the quit watchdog bounds the
    // shutdown); false when the wait timed out, in which case a call into the
    // old hand may still be running.
    bool detachHandAndWait(int timeoutMs = -1);

    // Owner's thread; both reach the send timer through a queued call.
    void setDebounceIntervalMs(int ms);
    void stopSendTimer();

    void setActionCsvLogEnabled(bool enabled);
    // The row writer of the immediate position requests. Clearing it
    // (nullptr) blocks while a row may be in the making, so the FileLog can
    // be stopped and deleted right after.
    void setActionCsvLog(FileLog* log);
    // Joints per group of the action log's rows, the count its header names;
    // a command with fewer joints is padded with 0, one with more is cut.
    // 0 sizes each row by its command.
    void setActionCsvColumns(int columns) { actionCsvColumns_.store(columns); }

    bool isBusy() const { return busy_.load(); }
    // Worker's thread only.
    bool isSendTimerActive() const;
    PendingSetpointKind pendingKind() const { return pendingKind_; }

    // Written directly by the owner, read by the worker at every step.
    std::atomic<int> tactileMode{int(TactilePollMode::None)};
    std::atomic<bool> jointAnglesSupported{true};
    std::atomic<bool> pollPositionEnabled{true};
    std::atomic<bool> pollCurrentEnabled{true};
    std::atomic<bool> pollTemperatureEnabled{true};
    std::atomic<bool> pollErrorEnabled{true};
    std::atomic<bool> paused{false};
    std::atomic<bool> stopRequested{false};

signals:
    void cacheUpdated();
    void pollFailed();
    void pollHandReleased();
    void positionResult(std::vector<int16_t> pos);
    void temperatureResult(std::vector<int16_t> temp);
    void currentResult(std::vector<int16_t> cur);
    void errorResult(std::vector<corvane::kaldor::JointMotorErrorReport> errs);

    void handGesturePositionsFetched(std::vector<int16_t> positions);
    // singleJointIndex: 0 for one value per joint, else the 1-based joint
    // whose single value the list holds.
    void positionFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> positions);
    void torqueFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> torques);
    void velocityFeedbackImmediate(qlonglong timestampMs, int singleJointIndex, std::vector<int16_t> velocities);

public slots:
    void doPoll();
    void pausePollingAndWaitIdle();
    void resumePolling();
    void releaseHand();

    // Coalesced: only the newest pending set-point is sent, once per interval.
    void requestSetAllPositions(std::vector<uint16_t> positions);
    void requestSetAllMixPt(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void requestSetAllMixPvt(std::vector<uint16_t> positions, std::vector<int> torque_values,
                             std::vector<int> velocity_values);
    void requestSetAllVelocity(std::vector<int16_t> velocities);
    void requestSetAllTorque(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void requestSetAllVoltage(std::vector<int16_t> voltages);

    // Sent at once; the pending set-point is dropped first.
    void requestSetAllPositionsImmediate(std::vector<uint16_t> positions);
    void requestSetAllMixPtImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void requestSetAllMixPvtImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values,
                                      std::vector<int> velocity_values);
    void requestSetAllTorqueImmediate(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void requestSetAllVelocityImmediate(std::vector<int16_t> velocities);
    void requestSetAllVoltageImmediate(std::vector<int16_t> voltages);

    // One joint, numbered from 1, sent at once.
    void requestSetPosition(int index, int pos);
    void requestSetSingleMixPt(int index, int16_t position, int16_t torque);
    void requestSetSingleMixPvt(int index, int16_t position, int16_t velocity, int16_t torque);
    void requestSetSingleVelocity(int index, int16_t velocity);
    void requestSetSingleTorque(int index, int16_t torque);
    void requestSetSingleVoltage(int index, int16_t voltage);

    // Commands: sent at once, also while paused or stopped.
    void requestSetHandGesture(int gestureNum);
    void requestGetHandGesturePositions(int gestureNum);
    void requestStopAllMotion(int jointCount);
    void requestClearAllErrors(int jointCount);
    void requestSetControlMode(std::vector<uchar> modes);
    void requestSetPositionFineTuneMode(bool enable);

private slots:
    void sendPendingControlFrame();

private:
    bool gated() const { return stopRequested.load() || paused.load(); }
    bool runCheck() const { return !gated() && hand_.load() != nullptr; }
    // Runs fn(hand) under the hand lock; false, and nothing run, without a
    // hand. A library exception thrown by fn is logged at `level` as
    // `failure` followed by its message and goes no further.
    template <typename Fn>
    bool withHand(QtMsgType level, const char* failure, Fn&& fn);
    // Opening step of the immediate all-joint requests: false while gated,
    // else the pending set-point is dropped.
    bool beginImmediate();
    void processPendingEvents();
    void dropPendingSetpoint();
    void storePending(PendingSetpointKind kind, std::vector<uint16_t> positions, std::vector<int> torques,
                      std::vector<int> velocities, std::vector<int16_t> voltages);
    void writeActionRow(corvane::kaldor::Kaldor* hand, const std::vector<uint16_t>& positions,
                        const std::vector<int16_t>& feedbackPositions, const std::vector<int>* torques,
                        const std::vector<int16_t>* feedbackVelocities,
                        const std::vector<int16_t>* feedbackCurrents);

    std::atomic<corvane::kaldor::Kaldor*> hand_{nullptr};
    std::atomic<PollCache*> cache_{nullptr};
    std::atomic<bool> busy_{false};

    // Held around each hand-library call, never across event processing, so
    // nothing that runs while it is held can come back to take it again.
    mutable QMutex handMutex_;

    QTimer* sendTimer_ = nullptr;
    QTimer* stopTimer_ = nullptr;
    PendingSetpointKind pendingKind_ = PendingSetpointKind::None;
    std::vector<uint16_t> pendingPositions_;
    std::vector<int> pendingTorques_;
    std::vector<int> pendingVelocities_;
    std::vector<int16_t> pendingVoltages_;
    std::atomic<FileLog*> actionCsvLog_{nullptr};
    std::atomic<bool> actionCsvLogEnabled_{false};
    std::atomic<int> actionCsvColumns_{0};
};

} // namespace corvane::hmi
