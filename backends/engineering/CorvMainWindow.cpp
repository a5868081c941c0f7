#include "backends/engineering/CorvMainWindow.h"

#include "app/AppContext.h"
#include "backends/engineering/MainPageBackend.h"
#include "backends/tests/CalibrationBackend.h"
#include "backends/tests/DebugBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/PollManager.h"

#include <QDebug>
#include <QJSEngine>
#include <QMetaMethod>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace corvane::hmi {

namespace {

int jointCountForProductType(ProductType product)
{
    const ProductEntry* entry = findProduct(product);
    return entry ? entry->jointCount : 10;
}

template <typename T>
T* rootProperty(QObject* root, const char* name)
{
    return qobject_cast<T*>(root->property(name).value<QObject*>());
}

} // namespace

CorvMainWindow* CorvMainWindow::s_instance_ = nullptr;

CorvMainWindow::CorvMainWindow(int productType, QQmlApplicationEngine* engine, QObject* parent)
    : QObject(parent)
    , engine_(engine)
{
    qDebug() << "[CorvMainWindow] ctor BEGIN, engine=" << engine;
    s_instance_ = this;
    appContext_ = new AppContext(this);
    appContext_->setProductType(ProductType(uint8_t(productType)));

    setupEngine();
    extractBackends();

    ConnectionBackend* connection = connection_backend();
    if (!connection) {
        qCritical() << "[CorvMainWindow] connectionBackend is NULL! Aborting ctor early.";
        return;
    }
    connection->setCorvMode(EngineeringRoleMode);
    connect(connection, &ConnectionBackend::connectFailed, this, &CorvMainWindow::onConnectFailed);
    connect(connection, &ConnectionBackend::connectRequested, this, &CorvMainWindow::onConnectRequested);
    connect(connection, &ConnectionBackend::disconnectRequested, this, &CorvMainWindow::onDisconnectRequested);

    setupSdkOnlyStack();
    qDebug() << "[CorvMainWindow] ctor END";
}

CorvMainWindow::~CorvMainWindow()
{
    if (s_instance_ == this)
        s_instance_ = nullptr;
    if (vendor_retry_timer_)
        vendor_retry_timer_->stop();
    if (pollManager_) {
        // The link goes with the page's engine below: take the hand away from
        // the worker first; this returns once no call into it is running.
        pollManager_->stopPolling();
        delete pollManager_;
        pollManager_ = nullptr;
    }
    if (appContext_)
        appContext_->setConnectionBackend(nullptr);
    if (engine_ && engine_->parent() == this)
        delete engine_;
    engine_ = nullptr;
}

CorvMainWindow* CorvMainWindow::instance() { return s_instance_; }

CorvMainWindow* CorvMainWindow::create(QQmlEngine*, QJSEngine*)
{
    qDebug() << "[CorvMainWindow] create() called, s_instance_=" << s_instance_;
    if (!s_instance_)
        return nullptr;
    QJSEngine::setObjectOwnership(s_instance_, QJSEngine::CppOwnership);
    return s_instance_;
}

ConnectionBackend* CorvMainWindow::connection_backend() const
{
    return appContext_ ? appContext_->connectionBackend() : nullptr;
}

void CorvMainWindow::setupEngine()
{
    qDebug() << "[CorvMainWindow] setupEngine() BEGIN, engine_=" << engine_;
    if (!engine_) {
        engine_ = new QQmlApplicationEngine(this);
        engine_->addImportPath(QStringLiteral("qrc:/"));
        qDebug() << "[CorvMainWindow] created NEW engine:" << engine_;
    }
    // The window and its AppContext reach the pages through the module's
    // declarative singletons (create() of each hands out the live instance).

    connect(engine_, &QQmlApplicationEngine::objectCreated, this, [this](QObject* obj, const QUrl& url) {
        qDebug() << "[CorvMainWindow] objectCreated: obj=" << obj << url;
        if (!obj) {
            qWarning() << "[CorvMainWindow] Failed to create QML object:" << url;
            return;
        }
        // QQuickCloseEvent is not a public type, so the signal is joined by meta-method.
        if (auto* window = qobject_cast<QQuickWindow*>(obj))
            connect(window, QMetaMethod::fromSignal(&QQuickWindow::closing), this,
                    QMetaMethod::fromSignal(&CorvMainWindow::windowClosed));
    });
    qDebug() << "[CorvMainWindow] loading CorvMainPage.qml...";
    engine_->load(QUrl(QStringLiteral("qrc:/KaldorBench/main/CorvMainPage.qml")));
    qDebug() << "[CorvMainWindow] root objects:" << engine_->rootObjects().size();
}

void CorvMainWindow::extractBackends()
{
    const QList<QObject*> roots = engine_ ? engine_->rootObjects() : QList<QObject*>();
    if (roots.isEmpty()) {
        qWarning() << "[CorvMainWindow] No QML root objects!";
        return;
    }
    QObject* root = roots.last();
    qDebug() << "[CorvMainWindow] page root:" << root << root->metaObject()->className();

    auto* connection = rootProperty<ConnectionBackend>(root, "connectionBackend");
    appContext_->setConnectionBackend(connection);
    main_page_backend_ = rootProperty<MainPageBackend>(root, "mainPageBackend");
    calibration_backend_ = rootProperty<CalibrationBackend>(root, "calibrationBackend");
    debug_backend_ = rootProperty<DebugBackend>(root, "debugBackend");

    if (!connection)
        qWarning() << "[CorvMainWindow] ConnectionBackend is null!";
    if (!main_page_backend_)
        qWarning() << "[CorvMainWindow] MainPageBackend is null!";
    if (!calibration_backend_)
        qWarning() << "[CorvMainWindow] CalibrationBackend is null!";
    if (!debug_backend_)
        qWarning() << "[CorvMainWindow] DebugBackend is null!";
}

void CorvMainWindow::setupSdkOnlyStack()
{
    ConnectionBackend* connection = connection_backend();
    qDebug() << "[CorvMainWindow] setupSdkOnlyStack() BEGIN" << connection << int(connection->productType());
    const ProductType product = connection->productType();
    const int jointCount = jointCountForProductType(product);
    qDebug() << "[CorvMainWindow] jointCount len=" << jointCount;
    appContext_->setProductType(product);
    if (main_page_backend_)
        main_page_backend_->setJointCount(jointCount);

    connect(this, &CorvMainWindow::pageNavigated, this, [this](int) {
        if (appContext_->connected() && pollManager_)
            pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_,
                                        appContext_->productType());
    });

    pollManager_ = new PollManager(this);
    pollManager_->setBackends(main_page_backend_, calibration_backend_, debug_backend_);
    pollManager_->setJointCount(jointCount);
    pollManager_->setup();
    connect(pollManager_, &PollManager::pollFailed, this, &CorvMainWindow::onPollFailed);
    connect(pollManager_, &PollManager::allAxisSetCompleted, this, [this](std::vector<uint16_t> feedback) {
        if (!pollManager_ || !main_page_backend_)
            return;
        std::vector<int16_t>& cached = pollManager_->jointPositions;
        for (std::size_t i = 0; i < feedback.size() && i < cached.size(); ++i)
            cached[i] = int16_t(feedback[i]);
        main_page_backend_->updateJointFeedback(cached, pollManager_->jointTemperatures,
                                                pollManager_->jointCurrents);
        main_page_backend_->updateJointLoads(pollManager_->jointLoads);
    });

    connect(connection, &ConnectionBackend::errorOccurred, this, &CorvMainWindow::errorOccurred);
    connect(connection, &ConnectionBackend::productTypeChanged, this,
            &CorvMainWindow::onProductTypeChangedFromConnection);

    if (debug_backend_) {
        connect(debug_backend_, &DebugBackend::pausePollingForOta, this, [this] {
            qDebug() << "[CorvMainWindow] received pausePollingForOta signal, calling pollManager_->pausePolling()...";
            if (pollManager_)
                pollManager_->pausePolling();
            qDebug() << "[CorvMainWindow] pausePolling() done";
        });
        connect(debug_backend_, &DebugBackend::resumePollingAfterOta, this, [this] {
            if (appContext_->isHandConnected())
                resumePollingStep();
            else if (pollManager_)
                pollManager_->setHand(nullptr);
        });
    }
    qDebug() << "[CorvMainWindow] setupSdkOnlyStack() END";
}

void CorvMainWindow::show()
{
    qDebug() << "[CorvMainWindow] show() BEGIN, engine_=" << engine_;
    if (!engine_)
        return;
    const QList<QObject*> roots = engine_->rootObjects();
    qDebug() << "[CorvMainWindow] show() rootObjects count=" << roots.size();
    for (qsizetype i = roots.size() - 1; i >= 0; --i) {
        auto* window = qobject_cast<QQuickWindow*>(roots.at(i));
        qDebug() << "[CorvMainWindow] show() rootObject[" << i << "]=" << roots.at(i)
                 << "isWindow=" << (window != nullptr);
        if (window) {
            qDebug() << "[CorvMainWindow] showing window:" << window;
            window->showMaximized();
            return;
        }
    }
    qWarning() << "[CorvMainWindow] show() no QQuickWindow found!";
}

void CorvMainWindow::setVendorProbeIntervals(int firstMs, int retryMs)
{
    first_probe_ms_ = firstMs;
    retry_probe_ms_ = retryMs;
}

void CorvMainWindow::setCurrentPageIndex(int index)
{
    if (index == current_page_index_)
        return;
    current_page_index_ = index;
    emit currentPageIndexChanged();
}

void CorvMainWindow::resumePollingStep()
{
    if (pollManager_)
        pollManager_->resumePolling(appContext_->privateHand(), current_page_index_, appContext_->connected(),
                                    pressure_poll_active_, appContext_->productType());
}

void CorvMainWindow::writeLinkTiming(bool probing)
{
    ConnectionBackend* connection = connection_backend();
    sdk::Kaldor* hand = appContext_->hand();
    if (!connection || !hand)
        return;
    const bool usb = connection->connectionType() == ConnectionType::Usb;
    try {
        hand->SetRequestInterval(4);
        if (usb) {
            hand->SetReceiveTimeout(probing ? 30 : 50);
        } else {
            hand->SetReceiveTimeout(150);
            hand->SetSendTimeout(100);
        }
    } catch (const std::exception& e) {
        qWarning() << "[CorvMainWindow] link timing failed:" << e.what();
    }
}

void CorvMainWindow::onConnectFailed(const QString& message)
{
    emit showWarning(tr("连接失败"), message);
}

void CorvMainWindow::onConnectRequested()
{
    ConnectionBackend* connection = connection_backend();
    qDebug() << "[CorvMainWindow] onConnectRequested: connection_backend=" << connection
             << (connection ? connection->hand() : nullptr);
    if (!connection)
        return;
    appContext_->setConnected(true);
    if (appContext_->hand()) {
        qDebug() << "[CorvMainWindow] onConnectRequested: is_usb="
                 << (connection->connectionType() == ConnectionType::Usb ? 1 : 0);
        writeLinkTiming(true);
    } else {
        qWarning() << "[CorvMainWindow] onConnectRequested: hand is NULL!";
    }
    // Each connection gets its full count of probes; the timer also carries
    // the first probe so a disconnect can cancel it.
    vendor_retry_count_ = 0;
    if (!vendor_retry_timer_) {
        vendor_retry_timer_ = new QTimer(this);
        vendor_retry_timer_->setSingleShot(true);
        connect(vendor_retry_timer_, &QTimer::timeout, this, &CorvMainWindow::onTryVendorInfo);
    }
    vendor_retry_timer_->start(first_probe_ms_);
}

void CorvMainWindow::onTryVendorInfo()
{
    sdk::Kaldor* hand = appContext_->hand();
    qDebug() << "[CorvMainWindow] onTryVendorInfo: hand=" << hand << "vendor_retry_count=" << vendor_retry_count_;
    if (!hand) {
        qDebug() << "[CorvMainWindow] onTryVendorInfo: no hand, probe ends";
        if (vendor_retry_timer_)
            vendor_retry_timer_->stop();
        return;
    }
    sdk::VendorInfo vendor;
    try {
        vendor = hand->GetVendorInfo();
        qDebug() << "[CorvMainWindow] onTryVendorInfo: GetVendorInfo ok, productModel="
                 << QString::fromStdString(vendor.productModel);
    } catch (const std::exception& e) {
        qDebug() << "[CorvMainWindow] onTryVendorInfo: GetVendorInfo exception:" << e.what();
        vendor = {};
    }
    if (!vendor.productModel.empty()) {
        if (vendor_retry_timer_)
            vendor_retry_timer_->stop();
        vendor_retry_count_ = 0;
        onDeviceConnected();
        return;
    }

    ++vendor_retry_count_;
    qDebug() << "[CorvMainWindow] onTryVendorInfo: retry" << vendor_retry_count_ << "/" << kVendorMaxTries;
    if (vendor_retry_count_ < kVendorMaxTries) {
        vendor_retry_timer_->start(retry_probe_ms_);
        return;
    }
    vendor_retry_count_ = 0;
    vendor_retry_timer_->stop();
    qDebug() << "[CorvMainWindow] onTryVendorInfo: max retries reached, disconnecting";
    ConnectionBackend* connection = connection_backend();
    if (connection) {
        connection->markConnectFailed();
        connection->requestDisconnect();
    }
    resetUiSdkOnly();
    if (connection)
        connection->setConnectionState(false);
    emit showWarning(tr("提示"), tr("设备无响应，已断开连接"));
}

void CorvMainWindow::onDeviceConnected()
{
    ConnectionBackend* connection = connection_backend();
    appContext_->setConnected(true);
    if (connection)
        connection->setConnectionState(true);
    if (appContext_->hand())
        writeLinkTiming(false);
    if (pollManager_) {
        pollManager_->setHand(appContext_->privateHand());
        pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_, appContext_->productType());
    }
}

void CorvMainWindow::onDisconnectRequested()
{
    qDebug() << "[CorvMainWindow] onDisconnectRequested";
    resetUiSdkOnly();
    if (ConnectionBackend* connection = connection_backend())
        connection->setConnectionState(false);
}

void CorvMainWindow::resetUiSdkOnly()
{
    qDebug() << "[CorvMainWindow] resetUiSdkOnly called";
    appContext_->setConnected(false);
    if (vendor_retry_timer_)
        vendor_retry_timer_->stop();
    if (pollManager_)
        pollManager_->stopPolling();
}

void CorvMainWindow::onPollFailed()
{
    qDebug() << "[CorvMainWindow] onPollFailed: consecutive failures threshold reached, disconnecting";
    if (ConnectionBackend* connection = connection_backend()) {
        connection->requestDisconnect();
        connection->setConnectionState(false);
    }
    resetUiSdkOnly();
}

void CorvMainWindow::onProductTypeChangedFromConnection(sdk::ProductType product)
{
    const int jointCount = jointCountForProductType(product);
    if (pollManager_)
        pollManager_->setJointCount(jointCount);
    appContext_->setProductType(product);
    if (main_page_backend_)
        main_page_backend_->setJointCount(jointCount);
    if (appContext_->connected() && pollManager_)
        pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_, product);
}

} // namespace corvane::hmi
