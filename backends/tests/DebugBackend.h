#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QTimer;

namespace corvane::kaldor {
class Kaldor;
class PrivateKaldor;
}

namespace corvane::hmi {

class ConnectionBackend;
class CurvedGraphBackend;
class OtaBackend;
class PressureDisplayBackend;
class SeleteWidgetBackend;
class SingleMotorControlBackend;
class TableWidgetsBackend;

// Model of the SDK debug page. While the page is shown with a hand connected,
// the poll manager switches its own 500 ms update on, which reads the motor
// currents through the hand's private interface. It also runs the
// engineering role's firmware update as a thread-pool task, asking the window
// to pause polling before and to resume it after.
class DebugBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList currentValues READ currentValues NOTIFY currentValuesChanged)
    Q_PROPERTY(bool pollingActive READ pollingActive NOTIFY pollingActiveChanged)
    Q_PROPERTY(int axisCount READ axisCount NOTIFY axisCountChanged)

public:
    static constexpr int kUpdateIntervalMs = 500;
    static constexpr int kFirmwareStartDelayMs = 200;

    explicit DebugBackend(QObject* parent = nullptr);
    ~DebugBackend() override;

    QVariantList currentValues() const { return currentValues_; }
    bool pollingActive() const;
    int updateCount() const { return updateCount_; }
    int axisCount() const { return axisCount_; }
    bool isActive() const { return active_; }

    void init(SingleMotorControlBackend* smc, SeleteWidgetBackend* sw, CurvedGraphBackend* cg,
              TableWidgetsBackend* tw, OtaBackend* ota, PressureDisplayBackend* wholeHand,
              PressureDisplayBackend* fingertips, ConnectionBackend* connection);
    void refreshFromConnection();
    void resetOnDisconnect();
    void setAxisCount(int count);
    void setPollingActive(bool active);

    // The firmware update: true from the upgrade callback's start until the
    // library call has returned (or the start was abandoned).
    bool firmwareUpdateRunning() const { return updateScheduled_.load() || updateInLibrary_.load(); }
    // Asks the hand to leave upgrade mode and waits up to timeoutMs for the
    // library call to return; true when no update call runs any more.
    bool endFirmwareUpdate(int timeoutMs);
    void startFirmwareUpdateThread(const QString& path);

signals:
    void currentValuesChanged();
    void pollingActiveChanged();
    void axisCountChanged();
    // Around the engineering firmware update: the window pauses the poll
    // manager on the first and resumes it on the second.
    void pausePollingForOta();
    void resumePollingAfterOta();
    void otaSucceeded();
    void errorOccurred(QString source, QString message);

public slots:
    void UpdateSlot2();
    void postResumePollingAfterOta();

    // Register browser: read back the limits and the write lock of a servo,
    // write one register.
    void recv_switch_clicked(int index);
    void selete_parameters_clicked(int id, int pid, int value);
    // Results of the single-motor tests, written into the test report.
    void sendTestTimeFlagClicked(bool ret, int flag);
    void setTemperatureFlagClicked(bool ret);
    void Aging_test_results_cliecked(bool ret);

private:
    // Reads the hand's serial number and versions into the test report;
    // only a good read marks the report's connection rows as passed.
    void writeReportIdentity();
    // One recorder sample from the private interface while recording.
    void pushCurveSample(corvane::kaldor::PrivateKaldor* hand);

    struct UpdateState {
        std::mutex mutex;
        std::condition_variable ended;
        bool running = false;
    };

    void launchFirmwareUpdateTask(const QString& path);
    void showOtaLog(const QString& text);

    QTimer* timer_update_ = nullptr;
    int updateCount_ = 0;
    int axisCount_ = 10;
    bool active_ = false;
    QVariantList currentValues_;
    QPointer<ConnectionBackend> connection_;
    QPointer<SeleteWidgetBackend> registers_;
    QPointer<CurvedGraphBackend> curves_;
    QPointer<TableWidgetsBackend> report_;
    int currentServoNode_ = 1;
    QPointer<OtaBackend> ota_;
    QPointer<PressureDisplayBackend> wholeHand_;
    QPointer<PressureDisplayBackend> fingertips_;
    std::atomic<bool> updateScheduled_{false};
    std::atomic<bool> updateInLibrary_{false};
    // Shared with the pool task, which may end after this object.
    std::shared_ptr<UpdateState> updateState_ = std::make_shared<UpdateState>();
    corvane::kaldor::Kaldor* updateHand_ = nullptr;
};

} // namespace corvane::hmi
