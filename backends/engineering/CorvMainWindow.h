#pragma once

#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "connection/ProductCatalog.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QTimer;

namespace corvane::hmi {

class AppContext;
class ConnectionBackend;
class PollManager;

// Controller of the engineering role's main window. The visible window is the
// QML ApplicationWindow of CorvMainPage, loaded into an engine of the window's
// own when none is given. The window reads the page backends back from the
// page, probes a freshly connected hand for its vendor information and only
// then hands it to the poll stack, and tears polling down on a disconnect,
// after five failed polls or after ten unanswered probes.
class CorvMainWindow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int currentPageIndex READ currentPageIndex WRITE setCurrentPageIndex NOTIFY currentPageIndexChanged)

public:
    static constexpr int kFirstVendorProbeMs = 200;
    static constexpr int kVendorRetryMs = 5000;
    static constexpr unsigned kVendorMaxTries = 10;

    CorvMainWindow(int productType, QQmlApplicationEngine* engine, QObject* parent = nullptr);
    ~CorvMainWindow() override;

    static CorvMainWindow* instance();
    // QML singleton factory: the live window, owned by C++.
    static CorvMainWindow* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    void show();

    int currentPageIndex() const { return current_page_index_; }
    void setCurrentPageIndex(int index);

    QQmlApplicationEngine* engine() const { return engine_; }
    PollManager* pollManager() const { return pollManager_; }
    MainPageBackend* mainPageBackend() const { return main_page_backend_; }
    CalibrationBackend* calibrationBackend() const { return calibration_backend_; }
    DebugBackend* debugBackend() const { return debug_backend_; }
    unsigned vendorRetryCount() const { return vendor_retry_count_; }
    // Tests shorten the vendor probe's waits; the defaults are 200 and 5000 ms.
    void setVendorProbeIntervals(int firstMs, int retryMs);

signals:
    void currentPageIndexChanged();
    // Emitted by the page after it wrote currentPageIndex.
    void pageNavigated(int index);
    void windowClosed();
    void showWarning(const QString& title, const QString& message);
    void showInfo(const QString& title, const QString& message);
    void errorOccurred(const QString& source, const QString& message);

private slots:
    void onConnectFailed(const QString& message);
    void onConnectRequested();
    void onDisconnectRequested();
    void onProductTypeChangedFromConnection(sdk::ProductType product);
    void onTryVendorInfo();
    void onPollFailed();

private:
    void setupEngine();
    void extractBackends();
    void setupSdkOnlyStack();
    void onDeviceConnected();
    void resetUiSdkOnly();
    void resumePollingStep();
    void writeLinkTiming(bool probing);
    ConnectionBackend* connection_backend() const;

    static CorvMainWindow* s_instance_;

    // Guarded: an engine handed in by the caller may be gone before the window.
    QPointer<QQmlApplicationEngine> engine_;
    AppContext* appContext_ = nullptr;
    int current_page_index_ = 0;
    // Page objects belong to the QML page.
    QPointer<MainPageBackend> main_page_backend_;
    QPointer<CalibrationBackend> calibration_backend_;
    QPointer<DebugBackend> debug_backend_;
    PollManager* pollManager_ = nullptr;
    bool pressure_poll_active_ = false;
    QTimer* vendor_retry_timer_ = nullptr;
    unsigned vendor_retry_count_ = 0;
    int first_probe_ms_ = kFirstVendorProbeMs;
    int retry_probe_ms_ = kVendorRetryMs;
};

} // namespace corvane::hmi
