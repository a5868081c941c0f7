#pragma once

#include "backends/pressure/PressureDisplayBackend.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace corvane::kaldor {
class Kaldor;
class PrivateKaldor;
}

namespace corvane::hmi {

class ConnectionBackend;
class CurvedGraphBackend;
class HandFirmwareUpdate;
class OtaBackend;
class SeleteWidgetBackend;
class SingleMotorControlBackend;
class TableWidgetsBackend;

// The tactile records handed to the two pressure tabs: every finger list holds
// exactly 16 values, palm and back exactly 25.
using HandTactileFrame = TactileHandData;
using FingertipTactileFrame = TactileFingertipData;

// Model of the SDK debug page. It ties the page's tool tabs to the hand:
// while the page is shown with a hand connected, a 500 ms update reads the
// motors through the hand's private interface and hands the values to the
// single-motor tab, the curve tab and the right-hand panel (and the tactile
// frames to the pressure tabs while one of them is shown); it carries out the
// single-motor and register commands of the tabs, marks the factory test
// report, and runs the engineering role's firmware update.
//
// Threading rule. Everything here runs on the UI thread, every hand call
// included, except the firmware update's library call: that is the shared
// firmware run (backends/ota/HandFirmwareUpdate.h), a long task of its own
// holding a lease of the link, whose progress and end come back to the UI
// thread. While it holds the hand the debug commands are refused; the link
// stays open until the call has returned, also past this model's end.
class DebugBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int currentTabIndex READ currentTabIndex WRITE setCurrentTabIndex NOTIFY currentTabIndexChanged)
    Q_PROPERTY(QVariantMap deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(QVariantList motorIds READ motorIds NOTIFY motorIdsChanged)
    Q_PROPERTY(int maxAxisCount READ maxAxisCount CONSTANT)
    Q_PROPERTY(int visibleCount READ visibleCount WRITE setVisibleCount NOTIFY visibleCountChanged)
    Q_PROPERTY(QVariantList currentValues READ currentValues NOTIFY currentValuesChanged)

public:
    static constexpr int kUpdateIntervalMs = 500;
    static constexpr int kFirmwareStartDelayMs = 200;
    static constexpr int kMaxAxisCount = 10;

    explicit DebugBackend(QObject* parent = nullptr);
    ~DebugBackend() override;

    int currentTabIndex() const { return currentTabIndex_; }
    void setCurrentTabIndex(int index);
    QVariantMap deviceInfo() const { return deviceInfo_; }
    QVariantList motorIds() const { return motorIds_; }
    int maxAxisCount() const { return kMaxAxisCount; }
    int visibleCount() const { return visibleCount_; }
    void setVisibleCount(int count);
    QVariantList currentValues() const { return currentValues_; }

    // For the engineering window, the poll manager and tests.
    bool pollingActive() const;
    bool deviceReady() const { return deviceReady_; }
    int axisCount() const { return axisCount_; }
    int currentMotorId() const { return currentMotorId_; }
    int currentServoNode() const { return currentServoNode_; }

    void init(SingleMotorControlBackend* smc, SeleteWidgetBackend* sw, CurvedGraphBackend* cg,
              TableWidgetsBackend* tw, OtaBackend* ota, PressureDisplayBackend* pdw, PressureDisplayBackend* fpdw,
              ConnectionBackend* conn);
    void setPollingActive(bool active);
    void refreshFromConnection();
    void resetOnDisconnect();
    void setAxisCount(int count);

    Q_INVOKABLE void switchTab(int index);
    Q_INVOKABLE void readAllMotorIds();

    // The firmware update: true from the upgrade callback's start until the
    // library call has returned (or the start was given up). While it runs,
    // the hand belongs to the firmware task: the debug commands are refused.
    bool firmwareUpdateRunning() const;
    // Ends the firmware update before its hand goes: an update whose thread
    // has not called the library yet is cancelled and never calls it; one
    // inside the library is asked to leave upgrade mode and waited for up to
    // timeoutMs (0: not at all). True when no update call runs any more.
    bool endFirmwareUpdate(int timeoutMs);
    // What the firmware tab's upgrade callback runs.
    void startFirmwareUpdateThread(const QString& path);
    // The window's wait for its poll to leave the hand before the update
    // calls it (pausePollingForOta is announced first); unset, the update
    // does not wait for a poll.
    void setPollIdleWait(std::function<void(std::function<void()>)> wait) { pollIdleWait_ = std::move(wait); }
    // The run, for the window's reconnection steps.
    HandFirmwareUpdate* firmwareUpdate() const { return update_; }
    // Firmware update calls of every debug model that have not returned yet.
    static int firmwareThreadsRunning();
    // Runs on the update's thread just before it looks at its cancel flag;
    // for tests only.
    void setBeforeFirmwareCallForTests(std::function<void()> hook);

    // The fixed-length lists of one tactile reading (missing regions are zeros).
    static QList<int> fixedLengthList(const QMap<int, QList<int>>& map, int key, int count);
    static HandTactileFrame handFrame(const QMap<int, QList<int>>& map);
    static FingertipTactileFrame fingertipFrame(const QMap<int, QList<int>>& map);

signals:
    // Around the engineering firmware update: the window pauses the poll
    // manager on the first and resumes it on the second.
    void pausePollingForOta();
    void resumePollingAfterOta();
    void otaSucceeded();
    void errorOccurred(QString source, QString message);
    void currentTabIndexChanged();
    void deviceInfoChanged();
    void motorIdsChanged();
    void visibleCountChanged();
    void currentValuesChanged();

public slots:
    void on_btn_all_motorId_clicked();
    void UpdateSlot2();
    void setActualPosClicked(uint8_t id, uint16_t pos);
    void flashNodeClicked(int id);
    void recv_all_pos_clicked();
    void setTemperatureFlagClicked(bool ret);
    void setPercentagePosClicked(uint8_t id, uint16_t pos);
    void send_all_pos_Clicked(std::vector<uint16_t> pos);
    void stateTransitionClicked(int index, QList<int> values);
    void selfCheckResult(QList<int> values);
    void Aging_test_results_cliecked(bool ret);
    void sendTestTimeFlagClicked(bool ret, int flag);
    void recv_initial_position_clicket();
    void recv_switch_clicked(int index);
    void selete_parameters_clicked(int id, int pid, int value);
    void postResumePollingAfterOta();

private:
    corvane::kaldor::Kaldor* hand() const;
    corvane::kaldor::PrivateKaldor* privateHand() const;
    // The private interface for a command slot, or null (silently) without
    // one; null with a log line while the firmware task holds the hand.
    corvane::kaldor::PrivateKaldor* commandHand(const char* slot) const;
    // Runs one command slot's hand calls; a failure is logged with the
    // slot's prefix and shown as a toast with its message.
    template <typename Fn>
    bool guarded(const char* logPrefix, const QString& messageTemplate, Fn&& fn);
    void readMotorData(corvane::kaldor::PrivateKaldor* hand);
    void setDeviceInfoValue(const QString& key, const QString& value);
    void markReport(int row, int column, const QString& text);
    void showOtaLog(const QString& text);
    void onFirmwareProgress(int current, int total, int status);
    void finishFirmwareUpdate(bool cancelled);

    bool initialized_ = false;
    QPointer<ConnectionBackend> conn_;
    QTimer* timer_update_ = nullptr;
    bool deviceReady_ = false;
    int currentMotorId_ = 1;
    int currentServoNode_ = 1;
    int axisCount_ = 10;
    QPointer<SingleMotorControlBackend> smcBackend_;
    QPointer<SeleteWidgetBackend> swBackend_;
    QPointer<CurvedGraphBackend> cgBackend_;
    QPointer<TableWidgetsBackend> twBackend_;
    QPointer<OtaBackend> otaSdk_;
    QPointer<PressureDisplayBackend> pdwBackend_;
    QPointer<PressureDisplayBackend> fpdwBackend_;

    int currentTabIndex_ = 0;
    QVariantMap deviceInfo_;
    QVariantList motorIds_;
    int visibleCount_ = kMaxAxisCount;
    QVariantList currentValues_;

    HandFirmwareUpdate* update_ = nullptr;
    std::function<void(std::function<void()>)> pollIdleWait_;
};

} // namespace corvane::hmi
