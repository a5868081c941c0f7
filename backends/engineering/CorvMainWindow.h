#pragma once

#include "backends/engineering/AxisActualBackend.h"
#include "backends/engineering/AxisSimpleBackend.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/DebugBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "connection/ProductCatalog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <memory>
#include <vector>

class QJSEngine;
class QQmlEngine;
class QTimer;

namespace corvane::hmi {

class AppContext;
class ConnectionBackend;
class CurvedGraphBackend;
class DialogRouter;
class MultiAgingBackend;
class OtaBackend;
class PollManager;
class PressureDisplayBackend;
class ResistanceTestBackend;
class SeleteWidgetBackend;
class SingleMotorControlBackend;
class TableWidgetsBackend;

// The catalogue joint count of a product, 10 outside the catalogue.
int jointCountForProductType(ProductType product);

// Controller of the engineering role's main window. The visible window is the
// QML ApplicationWindow of CorvMainPage; the window reads the page backends
// back from the page, wires them to the poll stack, the connection backend
// and the dialog router, probes a freshly connected hand for its vendor
// information before it hands it to the poll stack, and turns the pages'
// device requests into hand-library calls or poll-worker requests.
//
// Threading rule. The window runs on the UI thread. The long tasks of its
// pages (aging run and tester, single-motor tests, resistance and calibration
// tests) belong to the page backends; each is bound to the connection's
// session it started in, and stopHandTasks ends them all before a link closes
// or a new one comes up: a disconnect, a page switch, a failed poll, a
// reconnection after a firmware update, a new connection and the window's
// end. Whatever calls the hand off the UI thread (the poll worker, the
// resistance and opposition tests, the firmware update) holds a lease of the
// connection's link (connection/ConnectionBackend.h states the rule), so the
// link closes after its last call and the UI thread never waits for one, the
// window's end included.
class CorvMainWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int currentPageIndex READ currentPageIndex WRITE setCurrentPageIndex NOTIFY currentPageIndexChanged)
    Q_PROPERTY(bool debugPageSupported READ debugPageSupported CONSTANT)
    Q_PROPERTY(bool agingPageSupported READ agingPageSupported CONSTANT)

public:
    static constexpr int kFirstVendorProbeMs = 200;
    static constexpr int kVendorRetryMs = 5000;
    static constexpr unsigned kVendorMaxTries = 10;
    static constexpr int kReconnectAfterOtaMs = 2000;

    static constexpr const char* kPageUrl = "qrc:/KaldorBench/main/CorvMainPage.qml";

    // pageUrl: tests load a page of their own; empty is the engineering page.
    CorvMainWindow(int productType, QQmlApplicationEngine* engine, QObject* parent = nullptr,
                   const QUrl& pageUrl = QUrl());
    ~CorvMainWindow() override;

    static CorvMainWindow* instance();
    // QML singleton factory: the live window, owned by C++.
    static CorvMainWindow* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    void show();

    int currentPageIndex() const { return current_page_index_; }
    void setCurrentPageIndex(int index);
    bool debugPageSupported() const { return true; }
    bool agingPageSupported() const { return false; }

    // File dialogs of the page: folders as file URLs, answers as local paths.
    Q_INVOKABLE QUrl localPathToFileUrl(const QString& path) const;
    Q_INVOKABLE QString fileUrlToLocalPath(const QUrl& url) const;

    QQmlApplicationEngine* engine() const { return engine_; }
    PollManager* pollManager() const { return pollManager_; }
    DialogRouter* dialogRouter() const { return dialog_router_; }
    MainPageBackend* mainPageBackend() const { return main_page_backend_; }
    CalibrationBackend* calibrationBackend() const { return calibration_backend_; }
    DebugBackend* debugBackend() const { return debug_backend_; }
    ResistanceTestBackend* resistanceBackend() const { return main_resistance_backend_; }
    OtaBackend* otaBackend() const { return ota_backend_; }
    QList<AxisSimpleBackend*> mainAxisBackends() const;
    QList<AxisActualBackend*> calibrationAxisBackends() const;
    bool pressurePollActive() const { return pressure_poll_active_; }
    unsigned vendorRetryCount() const { return vendor_retry_count_; }
    // Tests shorten the vendor probe's waits; the defaults are 200 and 5000 ms.
    void setVendorProbeIntervals(int firstMs, int retryMs);
    void setReconnectDelay(int ms);

signals:
    void currentPageIndexChanged();
    void pageNavigated(int index);
    void unsupportedPageClicked(QString pageName);
    void windowClosed();
    void showWarning(QString title, QString message);
    void showInfo(QString title, QString message);
    void showSaveFileDialog(QString tag, QString title, QString filter, QString folder, QString defaultFileName);
    void showOpenFileDialog(QString tag, QString title, QString folder, QString filter);
    void showFolderDialog(QString tag, QString title, QString folder);
    void showTextInputDialog(QString title, QString label, QString placeholder);
    void errorOccurred(QString source, QString message);

public slots:
    void onFileDialogResult(const QString& tag, const QString& filePath);
    void onFolderDialogResult(const QString& tag, const QString& folderPath);
    void onTextInputResult(const QString& text);
    // Reachable from QML; the 0-based form of the tile's single-joint request.
    void onPositionClicked(int index, int pos);

private slots:
    void onConnectFailed(const QString& message);
    void onConnectRequested();
    void onDisconnectRequested();
    void onCurrentJointClicked(int index);
    void onMainPagePositionSetRequested(int index, uint16_t pos);
    void onAllPositionClicked(std::vector<uint16_t> pos);
    void onPosSpeedTorqueSetRequested(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                      std::vector<uint16_t> torques);
    void onProductTypeChangedFromConnection(corvane::kaldor::ProductType product);
    void onPowerStateRequested(bool enable);
    void onSaveConfigRequested();
    void onTryVendorInfo();
    void onMainPageResistanceTestRequested();
    void onPollFailed();
    void onSetHandGestureRequest(int gestureId);

private:
    void setupEngine();
    void extractBackends();
    void setupSdkOnlyStack();
    void connectMainPageSignals();
    void resetUiSdkOnly();
    void onDeviceConnected();
    void refreshEnableState();
    void setControlMode(std::vector<uint8_t> modes);
    void setSingleJoint(int zeroBased, uint16_t pos);
    void onAllAxisSetCompleted(const std::vector<uint16_t>& feedback);
    void onPressurePollToggled(bool active);
    void onResistanceVisibleChanged();
    void stopHandTasks();
    // The connection's lease when its hand offers the private interface the
    // poll worker reads through, else an empty one.
    HandLease pollLease() const;
    HandSession connectionSession() const;
    void onOtaSucceeded();
    void onOtaResume();
    void reconnectAfterOta();
    void resumePollingStep();
    void writeLinkTiming(bool probing);
    void readPrivateState();
    bool firmwareUpdateRunning() const;
    ConnectionBackend* connection_backend() const;

    static CorvMainWindow* s_instance_;

    // Guarded: an engine handed in by the caller may be gone before the window.
    QPointer<QQmlApplicationEngine> engine_;
    AppContext* appContext_ = nullptr;
    MultiAgingBackend* multiAging_ = nullptr;
    int current_page_index_ = 0;
    // Page objects belong to the QML page.
    QList<QPointer<AxisSimpleBackend>> main_axis_backends_;
    QList<QPointer<AxisActualBackend>> calibration_axis_backends_;
    QPointer<SingleMotorControlBackend> smc_backend_;
    QPointer<SeleteWidgetBackend> sw_backend_;
    QPointer<CurvedGraphBackend> cg_backend_;
    QPointer<TableWidgetsBackend> tw_backend_;
    QPointer<OtaBackend> ota_backend_;
    QPointer<PressureDisplayBackend> pdw_backend_;
    QPointer<PressureDisplayBackend> fpdw_backend_;
    QPointer<ResistanceTestBackend> main_resistance_backend_;
    QPointer<MainPageBackend> main_page_backend_;
    QPointer<CalibrationBackend> calibration_backend_;
    QPointer<DebugBackend> debug_backend_;
    PollManager* pollManager_ = nullptr;
    bool pressure_poll_active_ = false;
    QTimer* vendor_retry_timer_ = nullptr;
    unsigned vendor_retry_count_ = 0;
    DialogRouter* dialog_router_ = nullptr;
    int first_probe_ms_ = kFirstVendorProbeMs;
    int retry_probe_ms_ = kVendorRetryMs;
    int reconnect_delay_ms_ = kReconnectAfterOtaMs;
    // A successful update reported while its library call still runs: the
    // reconnection waits for the call to return.
    bool reconnect_after_ota_pending_ = false;
    QUrl page_url_;
};

} // namespace corvane::hmi
