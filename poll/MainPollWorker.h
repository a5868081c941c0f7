#pragma once

#include "kaldor/kaldor.h"
#include "poll/LeasedWorker.h"
#include "poll/PollCache.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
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
// Owner's calling order (poll/PollStack.h does the thread's part):
//  1. Create without parent, setCache, move to a new QThread, start it;
//     registerPollMetaTypes(); connect every signal and slot queued.
//  2. Link opened: cache.resetFailureCount(), then resumePolling (queued,
//     ahead of every poll and command for the new hand). Vendor answer
//     received: setLease(the connection's lease), set jointAnglesSupported;
//     then ask for a poll on every tick.
//  3. Stop polling (link closing, firmware update): stop the timer,
//     resetFailureCount, paused = true, tactileMode = 0, take the lease away,
//     then pausePollingAndWaitIdle (queued). A firmware update waits for the
//     worker's answer to release() before it calls the hand itself; the link
//     of a disconnect closes on this thread once the call under way has
//     returned: the UI thread never waits for a call.
//  4. Shutdown: requestStop and take the lease away; a worker inside a call
//     keeps its thread, the cache and the action log until the call has
//     returned.
//
// Every hand-library call of this worker runs on the lease it was given
// (poll/LeasedWorker.h states the rule): none starts on a hand taken away,
// and no lock the owner's thread takes is ever held across a call. The cache
// and the action log are handed over the same way, shared, and taken on this
// thread between two steps: the owner never waits for a step.
class MainPollWorker : public LeasedWorker {
    Q_OBJECT

public:
    explicit MainPollWorker(QObject* parent = nullptr);
    ~MainPollWorker() override;

    // Owner's thread; the rest of a running poll goes into the new cache.
    void setCache(std::shared_ptr<PollCache> cache);
    // Any thread: sets stopRequested and returns its previous value.
    bool requestStop();

    // Owner's thread; both reach the send timer through a queued call.
    void setDebounceIntervalMs(int ms);
    void stopSendTimer();

    void setActionCsvLogEnabled(bool enabled);
    // The row writer of the immediate position requests, shared: a row in the
    // making when the owner clears it still goes to the log it began with,
    // which the owner may stop meanwhile.
    void setActionCsvLog(std::shared_ptr<FileLog> log);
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
    void doPoll() override;
    void pausePollingAndWaitIdle();
    void resumePolling();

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
    struct PollStep;
    // The joint reads of one poll (positions, angles, temperatures, currents,
    // errors); false when the poll ends there.
    bool pollJointReadings(const PollStep& step);
    void pollTactile(const PollStep& step, int mode);
    void failPoll();
    void takeHandovers() override;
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

    Handover<std::shared_ptr<PollCache>> cacheHandover_;
    Handover<std::shared_ptr<FileLog>> logHandover_;
    // Worker's thread only.
    std::shared_ptr<PollCache> cache_;
    std::atomic<bool> busy_{false};

    QTimer* sendTimer_ = nullptr;
    QTimer* stopTimer_ = nullptr;
    PendingSetpointKind pendingKind_ = PendingSetpointKind::None;
    std::vector<uint16_t> pendingPositions_;
    std::vector<int> pendingTorques_;
    std::vector<int> pendingVelocities_;
    std::vector<int16_t> pendingVoltages_;
    std::shared_ptr<FileLog> actionCsvLog_; // worker's thread only
    std::atomic<bool> actionCsvLogEnabled_{false};
    std::atomic<int> actionCsvColumns_{0};
};

} // namespace corvane::hmi
