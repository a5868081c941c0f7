#pragma once

#include "connection/ProductCatalog.h"
#include "poll/PrivatePollCache.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QThread;
class QTimer;

namespace corvane::hmi {

class CalibrationBackend;
class DebugBackend;
class IHandConnection;
class MainPageBackend;
class PrivateMainPollWorker;

// The engineering role's poll stack, on the UI thread: owns the poll worker
// and its thread, the shared cache and the 150 ms poll timer, and decides
// which page polls: the main page through this manager, the calibration and
// debug pages through their own 500 ms timers, any other page not at all.
//
// Threading rule. The manager and its timer run on the UI thread; the worker
// runs on its own thread and is reached only through queued signals, except
// for the hand, which is handed over without waiting. pausePolling() returns
// once no worker call into the hand is running (the resistance test and the
// firmware update then call the hand themselves). stopPolling() never waits:
// a link whose hand the worker may still be calling is closed through
// closeLink(), which leaves it open until the worker has left that call. The
// manager's end does not wait for a worker stuck in a call either: the worker
// and its thread then delete themselves once the call has returned.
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
    void setup();

    void setHand(corvane::kaldor::PrivateKaldor* hand);
    void setActivePage(int pageIndex, bool connected, bool pressureEnabled, ProductType productType);
    void resumePolling(corvane::kaldor::PrivateKaldor* hand, int pageIndex, bool connected, bool pressureEnabled,
                       ProductType productType);
    // Returns once no worker call into the hand is running.
    void pausePolling();
    // Takes the hand away from the worker without waiting for a call into it
    // that is under way: the hand's link closes through closeLink().
    void stopPolling();
    // Closes a link whose hand the worker may still be calling: at once when
    // no call runs, else on the worker's thread as soon as the call has
    // returned. Takes the hand away from the worker first; never waits.
    void closeLink(std::unique_ptr<IHandConnection> link);
    void setPressureEnabled(bool enabled);

    bool isPollTimerActive() const;

    // One list per tactile region id 1 to 7 from downsampled frames: 16
    // points per finger, 25 for palm and back, cut or padded with zeros; a
    // region without a record stays empty, other ids are ignored.
    static std::array<QList<int>, 7> tactileRegions(const std::vector<corvane::kaldor::TactileSensorData>& records);
    PrivateMainPollWorker* pollWorker() const { return pollWorker_; }
    QThread* pollThread() const { return pollThread_; }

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

    PrivateMainPollWorker* pollWorker_ = nullptr;
    QThread* pollThread_ = nullptr;
    // Shared with the worker, which may outlive this manager on a stuck thread.
    std::shared_ptr<PrivatePollCache> cache_;
    QTimer* pollTimer_ = nullptr;
    // Page objects belong to the QML pages.
    QPointer<MainPageBackend> mainPageBackend_;
    QPointer<CalibrationBackend> calibrationBackend_;
    QPointer<DebugBackend> debugBackend_;
};

} // namespace corvane::hmi
