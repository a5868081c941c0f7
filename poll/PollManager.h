#pragma once

#include "connection/HandLease.h"
#include "connection/ProductCatalog.h"
#include "poll/PrivatePollCache.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class QTimer;

namespace corvane::hmi {

class CalibrationBackend;
class DebugBackend;
class MainPageBackend;
class PollStack;
class PrivateMainPollWorker;

// The engineering role's poll stack, on the UI thread: owns the poll worker
// on its thread (a PollStack, poll/PollStack.h), the shared cache and the
// 150 ms poll timer, and decides which page polls: the main page through this
// manager, the calibration and debug pages through their own 500 ms timers,
// any other page not at all.
//
// Threading rule. The manager and its timer run on the UI thread; the worker
// runs on its own thread and is reached only through queued calls. The hand
// reaches the worker as a lease (connection/HandLease.h) and is taken back
// without waiting: pausePolling() runs its continuation once no worker call
// into the hand is running (the resistance test and the firmware update call
// the hand themselves from then on), and nothing here ever waits for a call.
// Commands to the worker carry the session they were given in. The manager's
// end leaves a worker stuck in a call its thread; both go once the call has
// returned, and the link with them.
class PollManager : public QObject {
    Q_OBJECT

public:
    // Page indices of the engineering window's navigation.
    enum Page { MainPage = 0, CalibrationPage = 1, DebugPage = 2, MultiAgingPage = 3 };

    static constexpr int kPollIntervalMs = 150;
    static constexpr int kFailuresToDisconnect = 5;

    explicit PollManager(QObject* parent = nullptr);
    ~PollManager() override;

    void setBackends(MainPageBackend* mainPage, CalibrationBackend* calibration, DebugBackend* debug);
    void setJointCount(int n);
    // The poll stack, its commands given in the sessions of `handLink` (the
    // connection's).
    void setup(const HandLink* handLink = nullptr);

    void setLease(HandLease lease);
    void setActivePage(int pageIndex, bool connected, bool pressureEnabled, ProductType productType);
    void resumePolling(HandLease lease, int pageIndex, bool connected, bool pressureEnabled, ProductType productType);
    // Stops the polls and takes the hand away from the worker without
    // waiting; `idle` runs on this thread once no worker call into the hand
    // is running any more.
    void pausePolling(std::function<void()> idle = {});
    // A pause is still waiting for the worker to leave its call.
    bool pausePending() const;
    // Runs `idle` here once the worker, whose hand is taken away, is out of
    // every call.
    void whenIdle(std::function<void()> idle);
    // Stops the polls and takes the hand away from the worker; a call under
    // way runs to its end, and the link closes after it.
    void stopPolling();
    void setPressureEnabled(bool enabled);

    bool isPollTimerActive() const;

    // One list per tactile region id 1 to 7 from downsampled frames: 16
    // points per finger, 25 for palm and back, cut or padded with zeros; a
    // region without a record stays empty, other ids are ignored.
    static std::array<QList<int>, 7> tactileRegions(const std::vector<corvane::kaldor::TactileSensorData>& records);
    PrivateMainPollWorker* pollWorker() const { return pollWorker_; }
    QThread* pollThread() const;

    // Latest per-joint data, one entry per joint; the owner reads them and
    // writes command feedback into the positions.
    std::vector<int16_t> jointPositions;
    std::vector<int16_t> jointTemperatures;
    std::vector<int16_t> jointCurrents;
    std::vector<int16_t> jointLoads;

signals:
    void requestPoll();
    void requestSetSingleAxisPosition(int index_zero_based, ushort pos);
    void requestSetAllAxisPosition(std::vector<uint16_t> pos);
    void requestSetPosSpeedTorque(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                  std::vector<uint16_t> torques);
    void requestSetControlMode(std::vector<uchar> modes);
    void pollFailed();
    void singleAxisSetCompleted(int index_zero_based, ushort feedback_pos);
    void allAxisSetCompleted(std::vector<uint16_t> feedback_pos);

private slots:
    void onPollTick();
    void onCacheUpdated();
    void onPollFailed();
    void onSingleAxisSetFromWorker(int index_zero_based, ushort feedback_pos);

private:
    void switchPagePollingOff();
    void restartTimerIfRunning();

    PollStack* stack_ = nullptr;
    PrivateMainPollWorker* pollWorker_ = nullptr; // owned by stack_
    // Shared with the worker, which may outlive this manager on a stuck thread.
    std::shared_ptr<PrivatePollCache> cache_;
    QTimer* pollTimer_ = nullptr;
    // Page objects belong to the QML pages.
    QPointer<MainPageBackend> mainPageBackend_;
    QPointer<CalibrationBackend> calibrationBackend_;
    QPointer<DebugBackend> debugBackend_;
};

} // namespace corvane::hmi
