#pragma once

#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/user/Gr1Backend.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/KaldorTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QJSEngine;
class QQmlApplicationEngine;
class QQmlEngine;
class QThread;
class QTimer;

namespace corvane::kaldor {
class Kaldor;
}

namespace corvane::hmi {

namespace sdk = corvane::kaldor;

class FileLog;
class RunLog;
class HandFirmwareUpdate;
class MainPollWorker;
class PollCache;
class PollStack;

// The text before the first NUL byte, decoded as UTF-8 and trimmed.
QString toTrimmedQString(const std::string& bytes);

// Controller of the customer's main window. Not a widget: it creates the page
// backends, publishes them and its own state to QML (singleton
// "UserMainWindow"), loads the user main page, owns the poll stack and the
// firmware run and routes connection events, poll results and page requests.
//
// Threading rule. The window runs on the UI thread. The hand is called from
// the poll worker's thread (poll/PollStack.h, poll/MainPollWorker.h), from the
// firmware run's task (backends/ota/HandFirmwareUpdate.h) and, for the vendor
// probe and a few one-off commands, from here. Both callers off the UI thread
// hold a lease of the connection's link (connection/ConnectionBackend.h states
// the rule): the link closes after their last call, and the UI thread never
// waits for a slow library call, the window's close included.
class UserMainWindow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(int currentPageIndex READ currentPageIndex WRITE setCurrentPageIndex NOTIFY currentPageIndexChanged)
    Q_PROPERTY(bool pressurePageSupported READ pressurePageSupported NOTIFY pressurePageSupportedChanged)
    Q_PROPERTY(bool controlPageSupported READ controlPageSupported NOTIFY controlPageSupportedChanged)
    Q_PROPERTY(bool isGr1Product READ isGr1Product NOTIFY isGr1ProductChanged)
    // The home page's right-hand columns, a file the page loads by this name.
    Q_PROPERTY(QUrl homeColumnsUrl READ homeColumnsUrl CONSTANT)
    Q_PROPERTY(corvane::hmi::ConnectionBackend* connectionBackend READ connectionBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::JointMatrixBackend* jointMatrixBackend READ jointMatrixBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::JointCurveBackend* jointCurveBackend READ jointCurveBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::ControlPanelBackend* controlPanelBackend READ controlPanelBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::PressureDisplayBackend* pressureDownsampledBackend READ pressureDownsampledBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::PressureDisplayBackend* pressureRawBackend READ pressureRawBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::Pressure3DBackend* pressure3DBackend READ pressure3DBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::OtaBackend* otaBackend READ otaBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::HandModelBackend* handModelBackend READ handModelBackend CONSTANT)
    Q_PROPERTY(corvane::hmi::Gr1Backend* gr1Backend READ gr1Backend CONSTANT)
    Q_PROPERTY(bool pressureRawTactileCapable READ pressureRawTactileCapable NOTIFY pressureRawTactileCapableChanged)
    Q_PROPERTY(bool pressureDownsampledTactileCapable READ pressureDownsampledTactileCapable NOTIFY pressureDownsampledTactileCapableChanged)
    Q_PROPERTY(bool pressure3DInControlCapable READ pressure3DInControlCapable NOTIFY pressure3DInControlCapableChanged)
    Q_PROPERTY(bool pressureRawTactileSupported READ pressureRawTactileSupported NOTIFY pressureRawTactileSupportedChanged)
    Q_PROPERTY(bool pressureDownsampledTactileSupported READ pressureDownsampledTactileSupported NOTIFY pressureDownsampledTactileSupportedChanged)
    Q_PROPERTY(bool pressure3DInControlSupported READ pressure3DInControlSupported NOTIFY pressure3DInControlSupportedChanged)
    Q_PROPERTY(int previewPressureTabIndex READ previewPressureTabIndex WRITE setPreviewPressureTabIndex NOTIFY previewPressureTabIndexChanged)
    Q_PROPERTY(bool tactilePollEnabled READ tactilePollEnabled WRITE setTactilePollEnabled NOTIFY tactilePollEnabledChanged)
    Q_PROPERTY(int mainPollIntervalMs READ mainPollIntervalMs WRITE setMainPollIntervalMs NOTIFY mainPollIntervalMsChanged)
    Q_PROPERTY(QVariantMap deviceInfo READ deviceInfo NOTIFY deviceInfoChanged)
    Q_PROPERTY(bool enableDisableSupported READ enableDisableSupported NOTIFY enableDisableSupportedChanged)
    Q_PROPERTY(bool enableHighlighted READ enableHighlighted NOTIFY enableHighlightedChanged)
    Q_PROPERTY(int debounceIntervalMs READ debounceIntervalMs WRITE setDebounceIntervalMs NOTIFY debounceIntervalMsChanged)
    Q_PROPERTY(bool pollTimerEnabled READ pollTimerEnabled WRITE setPollTimerEnabled NOTIFY pollTimerEnabledChanged)
    Q_PROPERTY(bool pollPositionEnabled READ pollPositionEnabled WRITE setPollPositionEnabled NOTIFY pollPositionEnabledChanged)
    Q_PROPERTY(bool pollCurrentEnabled READ pollCurrentEnabled WRITE setPollCurrentEnabled NOTIFY pollCurrentEnabledChanged)
    Q_PROPERTY(bool pollTemperatureEnabled READ pollTemperatureEnabled WRITE setPollTemperatureEnabled NOTIFY pollTemperatureEnabledChanged)
    Q_PROPERTY(bool pollErrorEnabled READ pollErrorEnabled WRITE setPollErrorEnabled NOTIFY pollErrorEnabledChanged)

public:
    // The delays of the connect and firmware roads. Tests may shorten them; the
    // running tool always uses these defaults.
    struct Timings {
        int vendorFirstMs = 200;
        int vendorRetryMs = 5000;
        int otaStartDelayMs = 200;
        int reconnectDelayMs = 2000;
    };

    UserMainWindow(sdk::ProductType productType, QQmlApplicationEngine* engine, QObject* parent = nullptr);
    // The same window on an engine of its own made by prepareEngine(), which
    // it takes over.
    UserMainWindow(sdk::ProductType productType, std::unique_ptr<QQmlApplicationEngine> prepared,
                   QObject* parent = nullptr);

    // An engine for the window with its page being compiled on the engine's
    // loader thread, so that a window made on it later finds the page
    // compiled. Nothing of the page is created yet and nothing is connected:
    // dropping the engine leaves no trace. The module's types must be
    // registered (the windows library loaded).
    // On `engine` if given (one newPageEngine() made), else on a new one.
    static std::unique_ptr<QQmlApplicationEngine> prepareEngine(std::unique_ptr<QQmlApplicationEngine> engine = {});
    // On an engine prepareEngine() made, once a login has begun: the motor
    // picture decoded off the UI thread while the password is checked, held
    // by the engine until the window's page holds it. Not while the login
    // page waits, where the decoded picture (twice over while it is converted
    // for drawing) would be memory held for a window not yet asked for. Once
    // per engine; the first call begins the run's one decoding.
    static void decodePictureAhead(QQmlEngine& engine);
    // The motor picture of the product a window opens on (KaldorM1), which
    // decodePictureAhead() decodes.
    static QUrl openingMotorPicture();
    static QUrl homeColumnsUrl();
    // The modules the page imports that come with plugins the login page
    // does not load, in the order the page's compilation meets them. The 3D
    // module is not one: only the hand preview's scene imports it, and that
    // is loaded after the page (HandModelScene.qml). Loaded ahead, its plugin
    // held the dynamic loader for the length of the page's compilation.
    static QStringList pluginModules();
    ~UserMainWindow() override;

    // Shows the page's window maximized.
    void show();
    // QML singleton factory: the live window (native ownership) or null.
    static UserMainWindow* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);
    static UserMainWindow* instance() { return s_instance_; }

    static void setTimingsForTesting(const Timings& timings);
    static Timings timings();

    // For an end of the process that skips the window's shutdown
    // (app/AbruptExit.h): lets go of the open link within `timeoutMs` and
    // returns which link stays open, empty when none does. The poll worker
    // is stopped; a link whose hand a library call still uses is not closed
    // under it.
    QString releaseLinkWithin(int timeoutMs);

    int currentPageIndex() const { return currentPageIndex_; }
    void setCurrentPageIndex(int index);
    bool pressurePageSupported() const { return pressurePageSupported_; }
    bool controlPageSupported() const { return controlPageSupported_; }
    bool isGr1Product() const;

    ConnectionBackend* connectionBackend() const { return connectionBackend_; }
    JointMatrixBackend* jointMatrixBackend() const { return jointMatrixBackend_; }
    JointCurveBackend* jointCurveBackend() const { return jointCurveBackend_; }
    ControlPanelBackend* controlPanelBackend() const { return controlPanelBackend_; }
    PressureDisplayBackend* pressureDownsampledBackend() const { return pressureDownsampledBackend_; }
    PressureDisplayBackend* pressureRawBackend() const { return pressureRawBackend_; }
    Pressure3DBackend* pressure3DBackend() const { return pressure3DBackend_; }
    OtaBackend* otaBackend() const { return otaBackend_; }
    HandModelBackend* handModelBackend() const { return handModelBackend_; }
    Gr1Backend* gr1Backend() const { return gr1Backend_; }

    bool pressureRawTactileCapable() const { return pressureRawTactileCapable_; }
    bool pressureDownsampledTactileCapable() const { return pressureDownsampledTactileCapable_; }
    bool pressure3DInControlCapable() const { return pressure3DInControlCapable_; }
    bool pressureRawTactileSupported() const { return pressureRawTactileSupported_; }
    bool pressureDownsampledTactileSupported() const { return pressureDownsampledTactileSupported_; }
    bool pressure3DInControlSupported() const { return pressure3DInControlSupported_; }

    int previewPressureTabIndex() const { return previewPressureTabIndex_; }
    void setPreviewPressureTabIndex(int index);
    bool tactilePollEnabled() const { return tactilePollEnabled_; }
    void setTactilePollEnabled(bool enabled);
    int mainPollIntervalMs() const { return mainPollIntervalMs_; }
    void setMainPollIntervalMs(int ms);
    QVariantMap deviceInfo() const { return deviceInfo_; }
    bool enableDisableSupported() const { return enableDisableSupported_; }
    bool enableHighlighted() const { return enableHighlighted_; }
    int debounceIntervalMs() const { return debounceIntervalMs_; }
    void setDebounceIntervalMs(int ms);
    bool pollTimerEnabled() const { return pollTimerEnabled_; }
    void setPollTimerEnabled(bool enabled);
    bool pollPositionEnabled() const { return pollPositionEnabled_; }
    void setPollPositionEnabled(bool enabled);
    bool pollCurrentEnabled() const { return pollCurrentEnabled_; }
    void setPollCurrentEnabled(bool enabled);
    bool pollTemperatureEnabled() const { return pollTemperatureEnabled_; }
    void setPollTemperatureEnabled(bool enabled);
    bool pollErrorEnabled() const { return pollErrorEnabled_; }
    void setPollErrorEnabled(bool enabled);

    // Read-only views for diagnostics and tests.
    bool vendorInfoReceived() const { return vendorInfoReceived_; }
    bool deviceResponding() const { return deviceResponding_; }
    bool otaInProgress() const { return otaInProgress_.load(); }
    bool pollTimerActive() const;
    MainPollWorker* pollWorker() const { return pollWorker_; }
    QThread* pollThread() const;
    FileLog* pollCsvLog() const;
    FileLog* actionCsvLog() const;

    Q_INVOKABLE void onPressureTabSwitched(int tabIndex);
    Q_INVOKABLE void onOtaFirmwareFileSelected(const QString& filePath);
    Q_INVOKABLE void onOtaSaveLogFileSelected(const QString& filePath);
    Q_INVOKABLE QString getOtaSaveLogDirectory() const;
    Q_INVOKABLE QString suggestOtaSaveLogFileName() const;
    Q_INVOKABLE QString getOtaFirmwareDirectory() const;
    Q_INVOKABLE void enableClicked();
    Q_INVOKABLE void disableClicked();

signals:
    void currentPageIndexChanged();
    void pressurePageSupportedChanged();
    void controlPageSupportedChanged();
    void isGr1ProductChanged();
    void pressureRawTactileCapableChanged();
    void pressureDownsampledTactileCapableChanged();
    void pressure3DInControlCapableChanged();
    void pressureRawTactileSupportedChanged();
    void pressureDownsampledTactileSupportedChanged();
    void pressure3DInControlSupportedChanged();
    void previewPressureTabIndexChanged();
    void tactilePollEnabledChanged();
    void mainPollIntervalMsChanged();
    void deviceInfoChanged();
    void enableDisableSupportedChanged();
    void enableHighlightedChanged();
    void debounceIntervalMsChanged();
    void pollTimerEnabledChanged();
    void pollPositionEnabledChanged();
    void pollCurrentEnabledChanged();
    void pollTemperatureEnabledChanged();
    void pollErrorEnabledChanged();

    void pageNavigated(int index);
    void requestPoll();
    void windowClosed();
    void showWarning(QString title, QString message);
    void showInfo(QString title, QString message);
    void errorOccurred(QString source, QString message);

    void setPositionRequest(int index, int pos);
    void setAllPositionsRequest(std::vector<uint16_t> positions);
    void setAllPositionsRequestImmediate(std::vector<uint16_t> positions);
    void sendAllMixPtRequest(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void sendAllMixPtRequestImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values);
    void sendAllMixPvtRequest(std::vector<uint16_t> positions, std::vector<int> torque_values,
                              std::vector<int> velocity_values);
    void sendAllMixPvtRequestImmediate(std::vector<uint16_t> positions, std::vector<int> torque_values,
                                       std::vector<int> velocity_values);
    void setHandGestureRequest(int gestureNum);
    void getHandGesturePositionsRequest(int gestureNum);
    void stopAllMotionRequest(int jointCount);
    void clearAllErrorsRequest(int jointCount);
    void setControlModeRequest(std::vector<uchar> modes);
    void sendAllVelocityRequest(std::vector<int16_t> velocities);
    void sendAllVelocityRequestImmediate(std::vector<int16_t> velocities);
    void sendSingleVelocityRequest(int index, int16_t velocity);
    void sendAllTorqueRequest(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void sendAllTorqueRequestImmediate(std::vector<uint16_t> positions, std::vector<uint16_t> torques);
    void sendSingleTorqueRequest(int index, int16_t torque);
    void sendAllVoltageRequest(std::vector<int16_t> voltages);
    void sendAllVoltageRequestImmediate(std::vector<int16_t> voltages);
    void sendSingleVoltageRequest(int index, int16_t voltage);
    void sendSingleMixPtRequest(int index, int16_t position, int16_t torque);
    void sendSingleMixPvtRequest(int index, int16_t position, int16_t velocity, int16_t torque);

private slots:
    void onConnectFailed(const QString& message);
    void onConnectRequested();
    void onDisconnectRequested();
    void onProductTypeChangedFromConnection(sdk::ProductType product);
    void onPollTick();
    void onCacheUpdated();
    void onPollFailed();
    void onOtaProgress(int currentPacket, int totalPackets, int status);
    void onOtaFinished();
    void onOtaError(const QString& message);

private:
    // Construction.
    UserMainWindow(sdk::ProductType productType, QQmlApplicationEngine* engine, QObject* parent, bool ownsEngine);
    void createBackends();
    void setupEngine();
    void setupStack();
    void setupCommandRoutes();
    void routeWorkerRequests();
    void routeWorkerFeedback();
    void routeControlPanel(ControlPanelBackend* hub);
    template <typename Slot>
    auto toCurves(Slot slot);
    void setupFirmwareUpdate();

    // Polling.
    void startPollTimerIfReady();
    void resumePollingAfterOta();
    void updateTactilePollMode();
    int pressurePageTactileMode(int tabIndex) const;
    void setWorkerTactileMode(int mode);
    bool setPollReadFlag(bool& member, std::atomic<bool> MainPollWorker::*workerFlag, bool enabled);
    void syncControlSliders();
    void setValuesLive(bool live);
    void feedPressureDisplay(const QMap<int, QList<int>>& tactile, PressureDisplayBackend* backend,
                             int productType);

    // Connecting.
    void applyLinkSettings();
    void onTryVendorInfo();
    void updateDeviceInfo(const sdk::VendorInfo& info);
    void resetDeviceInfo();
    void stopPolling(bool forFirmwareUpdate);
    void updateTactileCapabilities();
    void updateTactileSupport();
    void refreshEnableHighlighted();
    void applyDefaultControlMode();
    void giveHandToWorker();
    void setEnableDisableSupported(bool supported);
    void setControlPageSupported(bool supported);
    void setPressurePageSupported(bool supported);
    void resetLastPollData(int jointCount);
    void setMotorEnable(bool enable, const char* caller);

    // Firmware.
    void startOtaUpdate(const QString& firmwarePath);
    // The run gave its start up: the hand went during its wait.
    void onOtaAbandoned();
    void exitUpgradeMode();
    // True while the firmware update is inside (or about to enter) the library's call.
    bool firmwareCallRunning() const;
    void restoreOtaStartButton();
    bool handConnected() const;
    void scheduleReconnect();
    QString otaProgressText(int currentPacket, int totalPackets, int status);

    // CSV logs.
    void startPollCsvLog();
    void stopPollCsvLog();
    void appendPollCsvRow();
    void updateActionCsvLogPath();
    void startActionCsvLog();
    void endActionCsvLog();
    void endActionLog();

    static UserMainWindow* s_instance_;

    QQmlApplicationEngine* engine_ = nullptr;
    bool ownsEngine_ = false;
    bool shuttingDown_ = false;
    int currentPageIndex_ = 0;
    ConnectionBackend* connectionBackend_ = nullptr;
    JointMatrixBackend* jointMatrixBackend_ = nullptr;
    JointCurveBackend* jointCurveBackend_ = nullptr;
    ControlPanelBackend* controlPanelBackend_ = nullptr;
    PressureDisplayBackend* pressureDownsampledBackend_ = nullptr;
    PressureDisplayBackend* pressureRawBackend_ = nullptr;
    Pressure3DBackend* pressure3DBackend_ = nullptr;
    OtaBackend* otaBackend_ = nullptr;
    HandModelBackend* handModelBackend_ = nullptr;
    Gr1Backend* gr1Backend_ = nullptr;
    int mainPollIntervalMs_ = 300;
    PollStack* pollStack_ = nullptr;
    MainPollWorker* pollWorker_ = nullptr; // owned by pollStack_
    // Shared with the worker, which may outlive the window on a stuck call;
    // a new one for every link.
    std::shared_ptr<PollCache> pollCache_;
    QTimer* pollTimer_ = nullptr;
    QTimer* vendorRetryTimer_ = nullptr;
    bool vendorInfoReceived_ = false;
    bool reconnectScheduled_ = false;
    // The hand answers polls with real positions: the all-joint position
    // requests pass. After a silence, only a position off zero counts.
    bool deviceResponding_ = false;
    // The last poll was answered: what the views show follows the hand.
    bool valuesLive_ = false;
    int debounceIntervalMs_ = 80;
    bool pollTimerEnabled_ = true;
    bool savedPollTimerEnabled_ = true;
    bool pollPositionEnabled_ = true;
    bool pollCurrentEnabled_ = true;
    bool pollTemperatureEnabled_ = true;
    bool pollErrorEnabled_ = true;
    // The shared firmware run; at the window's end a call still running keeps
    // its lease, and with it the link, until the call has returned.
    HandFirmwareUpdate* firmware_ = nullptr;
    // A disconnect came during the current update: its end says so and does
    // not reconnect.
    bool firmwareDisconnected_ = false;
    bool otaFailed_ = false;
    QString otaFailure_;
    std::vector<int16_t> lastPositions_;
    std::vector<int16_t> lastTemperatures_;
    std::vector<int16_t> lastCurrents_;
    std::vector<uint16_t> lastErrorCodes_;
    bool pressurePageSupported_ = true;
    bool controlPageSupported_ = true;
    bool pressureRawTactileSupported_ = true;
    bool pressureDownsampledTactileSupported_ = false;
    bool pressureRawTactileCapable_ = false;
    bool pressureDownsampledTactileCapable_ = false;
    bool pressure3DInControlCapable_ = false;
    int previewPressureTabIndex_ = 0;
    bool tactilePollEnabled_ = true;
    bool pressure3DInControlSupported_ = false;
    bool controlSlidersSynced_ = false;
    // The positions the hand has kept since restClock_ started.
    std::vector<int16_t> restPose_;
    QElapsedTimer restClock_;
    std::atomic<bool> otaInProgress_{false};
    std::atomic<bool> otaExitRequested_{false};
    bool otaSucceeded_ = false;
    bool otaResultKnown_ = false;
    int currentPressureTab_ = 0;
    RunLog* pollCsvLog_ = nullptr;
    int pollCsvColumns_ = 0;
    RunLog* actionCsvLog_ = nullptr;
    QVariantMap deviceInfo_;
    bool enableDisableSupported_ = false;
    bool enableHighlighted_ = false;
    // The exit step that releases the link; registered anew at each connect.
    quint64 exitStep_ = 0;
};

} // namespace corvane::hmi
