#include "backends/engineering/CorvMainWindow.h"

#include "app/AppContext.h"
#include "app/PageEngine.h"
#include "backends/aging/MultiAgingBackend.h"
#include "backends/components/FileDialogPaths.h"
#include "backends/control/ActionConfigService.h"
#include "backends/engineering/DialogRouter.h"
#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/ota/OtaBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/SingleMotorControlBackend.h"
#include "connection/ConnectionBackend.h"
#include "poll/PollManager.h"

#include <QDebug>
#include <QJSEngine>
#include <QJSValue>
#include <QMetaMethod>
#include <QQmlListReference>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

int jointCountForProductType(ProductType product)
{
    return productJointCount(product);
}

namespace {

template <typename T>
T* rootProperty(QObject* root, const char* name)
{
    return qobject_cast<T*>(root->property(name).value<QObject*>());
}

// A list property of the page: a JS array, a variant list or a QML list.
template <typename T>
QList<QPointer<T>> rootList(QObject* root, const char* name)
{
    QList<QPointer<T>> out;
    QVariant value = root->property(name);
    if (value.canConvert<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.metaType().id() == QMetaType::QVariantList) {
        for (const QVariant& item : value.toList())
            if (T* typed = qobject_cast<T*>(item.value<QObject*>()))
                out.append(typed);
        return out;
    }
    QQmlListReference list(root, name);
    if (list.isValid())
        for (qsizetype i = 0; i < list.count(); ++i)
            if (T* typed = qobject_cast<T*>(list.at(i)))
                out.append(typed);
    return out;
}

template <typename T>
QList<T*> plain(const QList<QPointer<T>>& list)
{
    QList<T*> out;
    for (const QPointer<T>& item : list)
        if (item)
            out.append(item.data());
    return out;
}

// One direct hand-library call on the UI thread. Any failure, of whatever
// type, is logged and reported through the returned text; nothing after the
// call runs when it fails.
template <typename Fn>
bool handCall(const char* what, Fn&& fn, QString* failure = nullptr)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        qWarning() << "[CorvMainWindow]" << what << "failed:" << e.what();
        if (failure)
            *failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        qWarning() << "[CorvMainWindow]" << what << "failed: unknown exception";
        if (failure)
            *failure = QStringLiteral("unknown exception");
    }
    return false;
}

} // namespace

CorvMainWindow* CorvMainWindow::s_instance_ = nullptr;

CorvMainWindow::CorvMainWindow(int productType, QQmlApplicationEngine* engine, QObject* parent,
                               const QUrl& pageUrl)
    : QObject(parent)
    , engine_(engine)
    , page_url_(pageUrl.isEmpty() ? QUrl(QString::fromLatin1(kPageUrl)) : pageUrl)
{
    qDebug() << "[CorvMainWindow] ctor BEGIN, engine=" << engine;
    s_instance_ = this;
    appContext_ = new AppContext(this);
    appContext_->setProductType(ProductType(uint8_t(productType)));
    qDebug() << "[CorvMainWindow] AppContext created";
    ActionConfigService::ensureInstance(this);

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
    // The action store is a child of this window and goes after this body;
    // the page may outlive it (the login's engine holds it).
    if (main_page_backend_ && main_page_backend_->actionBackend())
        main_page_backend_->actionBackend()->waitForSaves();
    // A firmware update still inside the library is asked to end.
    if (debug_backend_)
        debug_backend_->endFirmwareUpdate(0);
    // The tests of the pages are told to end; one inside a hand call keeps
    // its lease, and with it the link, until the call has returned. The
    // window does not wait for it, nor for a poll inside a call: the link
    // closes after the last call on it.
    stopHandTasks();
    if (pollManager_)
        pollManager_->stopPolling();
    if (ConnectionBackend* connection = connection_backend())
        connection->closePhysicalConnection();
    if (pollManager_) {
        delete pollManager_;
        pollManager_ = nullptr;
    }
    if (appContext_)
        appContext_->setConnectionBackend(nullptr);
    if (engine_ && engine_->parent() == this)
        delete engine_;
    engine_ = nullptr;
    main_axis_backends_.clear();
    calibration_axis_backends_.clear();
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

QList<AxisSimpleBackend*> CorvMainWindow::mainAxisBackends() const { return plain(main_axis_backends_); }

QList<AxisActualBackend*> CorvMainWindow::calibrationAxisBackends() const
{
    return plain(calibration_axis_backends_);
}

QUrl CorvMainWindow::localPathToFileUrl(const QString& path) const
{
    return corvane::hmi::localPathToFileUrl(path);
}

QString CorvMainWindow::fileUrlToLocalPath(const QUrl& url) const
{
    return corvane::hmi::fileUrlToLocalPath(url);
}

void CorvMainWindow::setupEngine()
{
    qDebug() << "[CorvMainWindow] setupEngine() BEGIN, engine_=" << engine_;
    if (!engine_) {
        engine_ = newPageEngine(this);
        qDebug() << "[CorvMainWindow] created NEW engine:" << engine_;
    }
    // The window, its AppContext and the aging model reach the pages through
    // the module's declarative singletons (each create() hands out the live
    // instance), so they must exist before the page loads.
    if (!ActionConfigService::instance())
        ActionConfigService::ensureInstance(this);
    multiAging_ = new MultiAgingBackend(this);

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
    engine_->load(page_url_);
    const QList<QObject*> roots = engine_->rootObjects();
    qDebug() << "[CorvMainWindow] root objects:" << roots.size();
    for (qsizetype i = 0; i < roots.size(); ++i)
        qDebug() << "[CorvMainWindow] rootObject" << i << roots.at(i) << roots.at(i)->metaObject()->className();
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
    main_resistance_backend_ = rootProperty<ResistanceTestBackend>(root, "mainResistanceBackend");
    main_axis_backends_ = rootList<AxisSimpleBackend>(root, "mainAxisBackends");
    calibration_backend_ = rootProperty<CalibrationBackend>(root, "calibrationBackend");
    calibration_axis_backends_ = rootList<AxisActualBackend>(root, "calibrationAxisBackends");
    debug_backend_ = rootProperty<DebugBackend>(root, "debugBackend");
    smc_backend_ = rootProperty<SingleMotorControlBackend>(root, "smcBackend");
    sw_backend_ = rootProperty<SeleteWidgetBackend>(root, "swBackend");
    cg_backend_ = rootProperty<CurvedGraphBackend>(root, "cgBackend");
    tw_backend_ = rootProperty<TableWidgetsBackend>(root, "twBackend");
    ota_backend_ = rootProperty<OtaBackend>(root, "otaBackend");
    pdw_backend_ = rootProperty<PressureDisplayBackend>(root, "pdwBackend");
    fpdw_backend_ = rootProperty<PressureDisplayBackend>(root, "fpdwBackend");

    if (!connection)
        qWarning() << "[CorvMainWindow] ConnectionBackend is null!";
    if (!main_page_backend_)
        qWarning() << "[CorvMainWindow] MainPageBackend is null!";
    if (!calibration_backend_)
        qWarning() << "[CorvMainWindow] CalibrationBackend is null!";
    if (!debug_backend_)
        qWarning() << "[CorvMainWindow] DebugBackend is null!";
    qDebug() << "[CorvMainWindow] mainAxisBackends count=" << main_axis_backends_.size();
    qDebug() << "[CorvMainWindow] calibrationAxisBackends count=" << calibration_axis_backends_.size();
    qDebug() << "[CorvMainWindow] calibration_axis_backends_ size=" << calibration_axis_backends_.size();
}

void CorvMainWindow::setupSdkOnlyStack()
{
    ConnectionBackend* connection = connection_backend();
    if (!connection)
        return;
    qDebug() << "[CorvMainWindow] setupSdkOnlyStack() BEGIN" << connection << int(connection->productType());
    const ProductType product = connection->productType();
    const int jointCount = jointCountForProductType(product);
    qDebug() << "[CorvMainWindow] jointCount len=" << jointCount;
    appContext_->setProductType(product);

    if (main_page_backend_) {
        main_page_backend_->init(mainAxisBackends(), jointCount, appContext_->productType());
        main_page_backend_->updateControlModeOptions(appContext_->productType());
    }
    if (calibration_backend_)
        calibration_backend_->init(calibrationAxisBackends(), connection);
    if (debug_backend_)
        debug_backend_->init(smc_backend_, sw_backend_, cg_backend_, tw_backend_, ota_backend_, pdw_backend_,
                             fpdw_backend_, connection);

    connect(this, &CorvMainWindow::pageNavigated, this, [this](int) {
        if (appContext_->connected() && pollManager_ && !firmwareUpdateRunning())
            pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_,
                                        appContext_->productType());
    });
    connect(this, &CorvMainWindow::unsupportedPageClicked, this,
            [this](const QString& pageName) { emit showInfo(tr("提示"), tr("%1暂不支持").arg(pageName)); });

    pollManager_ = new PollManager(this);
    pollManager_->setBackends(main_page_backend_, calibration_backend_, debug_backend_);
    pollManager_->setJointCount(jointCount);
    pollManager_->setup(&connection->handLink());
    connect(pollManager_, &PollManager::pollFailed, this, &CorvMainWindow::onPollFailed);
    connect(pollManager_, &PollManager::allAxisSetCompleted, this, &CorvMainWindow::onAllAxisSetCompleted);

    dialog_router_ = new DialogRouter(this);
    dialog_router_->setBackends(main_page_backend_, calibration_backend_, debug_backend_, smc_backend_,
                                ota_backend_, tw_backend_, main_resistance_backend_, sw_backend_);
    dialog_router_->connectBackends();
    connect(dialog_router_, &DialogRouter::showWarning, this, &CorvMainWindow::showWarning);
    connect(dialog_router_, &DialogRouter::showInfo, this, &CorvMainWindow::showInfo);
    connect(dialog_router_, &DialogRouter::showSaveFileDialog, this, &CorvMainWindow::showSaveFileDialog);
    connect(dialog_router_, &DialogRouter::showOpenFileDialog, this, &CorvMainWindow::showOpenFileDialog);
    connect(dialog_router_, &DialogRouter::showFolderDialog, this, &CorvMainWindow::showFolderDialog);
    connect(dialog_router_, &DialogRouter::showTextInputDialog, this, &CorvMainWindow::showTextInputDialog);
    connect(dialog_router_, &DialogRouter::errorOccurred, this, &CorvMainWindow::errorOccurred);

    connect(connection, &ConnectionBackend::errorOccurred, this, &CorvMainWindow::errorOccurred);

    if (main_resistance_backend_) {
        // A test calls the hand only once the poll has left it; the UI thread
        // does not wait for that meanwhile.
        main_resistance_backend_->setPollPause([this](std::function<void()> go) {
            if (pollManager_)
                pollManager_->pausePolling(std::move(go));
            else
                go();
        });
        connect(main_resistance_backend_, &ResistanceTestBackend::requestResumePolling, this,
                &CorvMainWindow::resumePollingStep);
    }
    connectMainPageSignals();
    connect(connection, &ConnectionBackend::productTypeChanged, this,
            &CorvMainWindow::onProductTypeChangedFromConnection);

    if (debug_backend_) {
        connect(debug_backend_, &DebugBackend::pausePollingForOta, this, [this] {
            qDebug() << "[CorvMainWindow] received pausePollingForOta signal, calling pollManager_->pausePolling()...";
            if (pollManager_)
                pollManager_->pausePolling();
            qDebug() << "[CorvMainWindow] pausePolling() done";
        });
        // The update calls the hand once the poll is out of its call.
        debug_backend_->setPollIdleWait([this](std::function<void()> idle) {
            if (pollManager_)
                pollManager_->whenIdle(std::move(idle));
            else
                idle();
        });
        HandFirmwareUpdate* update = debug_backend_->firmwareUpdate();
        update->setReconnectDelay(reconnect_delay_ms_);
        QPointer<ConnectionBackend> guard(connection);
        update->setReconnectSteps(
            [this] {
                ConnectionBackend* c = connection_backend();
                if (!c)
                    return;
                stopHandTasks();
                c->requestDisconnect();
                c->closePhysicalConnection();
            },
            [guard] {
                if (guard && !guard->isPhysicallyConnected())
                    guard->reconnect();
            });
        connect(debug_backend_, &DebugBackend::resumePollingAfterOta, this, &CorvMainWindow::onOtaResume);
        connect(debug_backend_, &DebugBackend::otaSucceeded, this, &CorvMainWindow::onOtaSucceeded);
    }
    if (calibration_backend_)
        connect(calibration_backend_, &CalibrationBackend::powerStateRequested, this,
                &CorvMainWindow::onPowerStateRequested);
    qDebug() << "[CorvMainWindow] setupSdkOnlyStack() END";
}

void CorvMainWindow::connectMainPageSignals()
{
    MainPageBackend* page = main_page_backend_;
    if (!page)
        return;
    connect(page, &MainPageBackend::pressurePollToggled, this, &CorvMainWindow::onPressurePollToggled);
    connect(page, &MainPageBackend::positionSetRequested, this, &CorvMainWindow::onMainPagePositionSetRequested,
            Qt::DirectConnection);
    connect(page, &MainPageBackend::allPositionSetRequested, this, &CorvMainWindow::onAllPositionClicked);
    connect(page, &MainPageBackend::allPosSpeedTorqueSetRequested, this,
            &CorvMainWindow::onPosSpeedTorqueSetRequested);
    connect(page, &MainPageBackend::powerStateRequested, this, &CorvMainWindow::onPowerStateRequested);
    connect(page, &MainPageBackend::saveConfigRequested, this, &CorvMainWindow::onSaveConfigRequested);
    connect(page, &MainPageBackend::resistanceTestRequestedSignal, this,
            &CorvMainWindow::onMainPageResistanceTestRequested);
    connect(page, &MainPageBackend::setControlModeRequest, this,
            [this](std::vector<uchar> modes) { setControlMode(std::move(modes)); });
    connect(page, &MainPageBackend::setHandGestureRequest, this, &CorvMainWindow::onSetHandGestureRequest);
}

void CorvMainWindow::show()
{
    qDebug() << "[CorvMainWindow] show() BEGIN, engine_=" << engine_;
    if (!engine_)
        return;
    const QList<QObject*> roots = engine_->rootObjects();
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

bool CorvMainWindow::firmwareUpdateRunning() const
{
    return debug_backend_ && debug_backend_->firmwareUpdateRunning();
}

void CorvMainWindow::setCurrentPageIndex(int index)
{
    if (index == current_page_index_)
        return;
    if (appContext_->connected()) {
        // Leaving the page closes the link; the hand must not go while a
        // firmware update is inside the library with it.
        if (firmwareUpdateRunning()) {
            qWarning() << "[CorvMainWindow] page switch refused: firmware update running";
            emit showWarning(tr("提示"), tr("固件升级进行中，请等待升级结束"));
            emit currentPageIndexChanged();
            return;
        }
        onDisconnectRequested();
        if (ConnectionBackend* connection = connection_backend())
            connection->closePhysicalConnection();
    }
    current_page_index_ = index;
    emit currentPageIndexChanged();
}

void CorvMainWindow::onFileDialogResult(const QString& tag, const QString& filePath)
{
    if (dialog_router_)
        dialog_router_->onFileDialogResult(tag, filePath);
}

void CorvMainWindow::onFolderDialogResult(const QString& tag, const QString& folderPath)
{
    if (dialog_router_)
        dialog_router_->onFolderDialogResult(tag, folderPath);
}

void CorvMainWindow::onTextInputResult(const QString& text)
{
    if (dialog_router_)
        dialog_router_->onTextInputResult(text);
}

// ---- connection and polling ----

void CorvMainWindow::resumePollingStep()
{
    if (pollManager_)
        pollManager_->resumePolling(pollLease(), current_page_index_, appContext_->connected(), pressure_poll_active_,
                                    appContext_->productType());
}

HandLease CorvMainWindow::pollLease() const
{
    // The worker reads through the private interface only.
    ConnectionBackend* connection = connection_backend();
    HandLease lease = connection ? connection->lease() : HandLease();
    return lease.privateHand() ? lease : HandLease();
}

void CorvMainWindow::writeLinkTiming(bool probing)
{
    ConnectionBackend* connection = connection_backend();
    sdk::Kaldor* hand = appContext_->hand();
    if (!connection || !hand)
        return;
    const bool usb = connection->connectionType() == ConnectionType::Usb;
    handCall("link timing", [&] {
        hand->SetRequestInterval(4);
        if (usb) {
            hand->SetReceiveTimeout(probing ? 30 : 50);
        } else {
            hand->SetReceiveTimeout(150);
            hand->SetSendTimeout(100);
        }
    });
}

void CorvMainWindow::onConnectFailed(const QString& message) { emit showWarning(tr("连接失败"), message); }

void CorvMainWindow::onConnectRequested()
{
    ConnectionBackend* connection = connection_backend();
    qDebug() << "[CorvMainWindow] onConnectRequested: connection_backend=" << connection
             << (connection ? connection->hand() : nullptr);
    if (!connection)
        return;
    // A new link: whatever ran on the one before has ended.
    stopHandTasks();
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
    } catch (...) {
        qDebug() << "[CorvMainWindow] onTryVendorInfo: GetVendorInfo exception: unknown";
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
    // No dialog: the bar shows the failure, then the disconnected state.
    ConnectionBackend* connection = connection_backend();
    if (connection) {
        connection->markConnectFailed();
        connection->requestDisconnect();
    }
    resetUiSdkOnly();
    if (connection)
        connection->setConnectionState(false);
}

void CorvMainWindow::readPrivateState()
{
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand || !main_page_backend_)
        return;
    std::vector<uint16_t> ranges;
    if (handCall("GetAllAxisAngleRange", [&] { ranges = hand->GetAllAxisAngleRange(); }))
        main_page_backend_->setJointRanges(ranges);
    bool enabled = false;
    if (handCall("GetMotorEnable", [&] { enabled = hand->GetMotorEnable(); })) {
        main_page_backend_->updateEnableState(enabled);
        main_page_backend_->setEnableHighlighted(enabled);
    }
}

void CorvMainWindow::onDeviceConnected()
{
    ConnectionBackend* connection = connection_backend();
    appContext_->setConnected(true);
    if (connection)
        connection->setConnectionState(true);
    sdk::Kaldor* hand = appContext_->hand();
    if (hand)
        writeLinkTiming(false);
    if (pollManager_)
        pollManager_->setLease(pollLease());
    if (main_page_backend_ && hand) {
        readPrivateState();
        sdk::VendorInfo vendor;
        sdk::DeviceInfo device;
        const bool read = handCall("device information", [&] {
            vendor = hand->GetVendorInfo();
            device = hand->GetDeviceInfo();
        });
        QString serial;
        if (sdk::PrivateKaldor* priv = appContext_->privateHand())
            handCall("GetProductSerialNumber", [&] {
                serial = QString::fromStdString(priv->GetProductSerialNumber().ToString()).trimmed();
            });
        if (read)
            main_page_backend_->updateDeviceInfo(vendor, device, serial);
        main_page_backend_->setConnected(true, connectionSession());
    }
    if (calibration_backend_)
        calibration_backend_->refreshDeviceInfo();
    if (debug_backend_)
        debug_backend_->refreshFromConnection();
    if (pollManager_)
        pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_, appContext_->productType());
    refreshEnableState();
}

void CorvMainWindow::refreshEnableState()
{
    if (!appContext_->isHandConnected())
        return;
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand)
        return;
    bool enabled = false;
    if (!handCall("GetMotorEnable", [&] { enabled = hand->GetMotorEnable(); }))
        return;
    if (main_page_backend_) {
        main_page_backend_->updateEnableState(enabled);
        main_page_backend_->setEnableHighlighted(enabled);
    }
}

void CorvMainWindow::stopHandTasks()
{
    // Every task started on the hand ends here, before the link closes or a
    // new one comes up: the aging run and its tester, the single-motor tests,
    // the resistance and opposition tests. Those that call the hand
    // themselves hold a lease: one inside a call keeps the link open until
    // the call has returned, and nothing here waits for it. The connection's
    // session, which a disconnect ends right after, ends whatever is left.
    if (main_page_backend_)
        main_page_backend_->endHandTasks();
    if (smc_backend_)
        smc_backend_->setHandSession(HandSession::ended());
    if (main_resistance_backend_) {
        main_resistance_backend_->cancelTest();
        main_resistance_backend_->clearLease();
    }
    if (calibration_backend_)
        calibration_backend_->stopOppositionTest();
}

HandSession CorvMainWindow::connectionSession() const
{
    ConnectionBackend* connection = connection_backend();
    return connection ? connection->handLink().session() : HandSession::ended();
}

void CorvMainWindow::onDisconnectRequested()
{
    qDebug() << "[CorvMainWindow] onDisconnectRequested";
    stopHandTasks();
    resetUiSdkOnly();
    // An engineering firmware update still inside the library is asked to
    // end; the link, which closes right after this signal, stays open until
    // its call has returned (the update holds a lease). A reconnection that
    // waited for that call is off: the user asked for no link.
    reconnect_after_ota_pending_ = false;
    if (debug_backend_)
        debug_backend_->endFirmwareUpdate(0);
    if (ConnectionBackend* connection = connection_backend())
        connection->setConnectionState(false);
}

void CorvMainWindow::resetUiSdkOnly()
{
    qDebug() << "[CorvMainWindow] resetUiSdkOnly called";
    appContext_->setConnected(false);
    if (vendor_retry_timer_)
        vendor_retry_timer_->stop();
    if (calibration_backend_)
        calibration_backend_->stopPolling();
    if (main_page_backend_) {
        main_page_backend_->resetOnDisconnect();
        main_page_backend_->setConnected(false);
    }
    if (pollManager_)
        pollManager_->stopPolling();
    if (debug_backend_)
        debug_backend_->resetOnDisconnect();
}

void CorvMainWindow::onPollFailed()
{
    qDebug() << "[CorvMainWindow] onPollFailed: consecutive failures threshold reached, disconnecting";
    stopHandTasks();
    if (ConnectionBackend* connection = connection_backend()) {
        connection->requestDisconnect();
        connection->setConnectionState(false);
    }
    resetUiSdkOnly();
}

void CorvMainWindow::onPressurePollToggled(bool active)
{
    pressure_poll_active_ = active;
    if (!pollManager_ || !appContext_->connected() || current_page_index_ != 0)
        return;
    const ProductType product = appContext_->productType();
    pollManager_->setPressureEnabled(active && productFacts(product).engineeringPressure);
}

void CorvMainWindow::onOtaResume()
{
    if (reconnect_after_ota_pending_) {
        // The update's library call has returned: now the link may go.
        reconnect_after_ota_pending_ = false;
        reconnectAfterOta();
        return;
    }
    if (appContext_->isHandConnected())
        resumePollingStep();
    else if (pollManager_)
        pollManager_->setLease(HandLease());
}

void CorvMainWindow::onOtaSucceeded()
{
    if (ota_backend_)
        ota_backend_->showLog(tr("升级完成，正在尝试重新连接..."));
    // Success is reported from inside the library call; the link is released
    // only after the call has returned.
    if (debug_backend_ && debug_backend_->firmwareUpdateRunning()) {
        reconnect_after_ota_pending_ = true;
        return;
    }
    reconnectAfterOta();
}

void CorvMainWindow::reconnectAfterOta()
{
    if (debug_backend_)
        debug_backend_->firmwareUpdate()->reconnect();
}

void CorvMainWindow::setReconnectDelay(int ms)
{
    reconnect_delay_ms_ = ms;
    if (debug_backend_)
        debug_backend_->firmwareUpdate()->setReconnectDelay(ms);
}

void CorvMainWindow::onResistanceVisibleChanged()
{
    if (!main_resistance_backend_ || main_resistance_backend_->isVisible())
        return;
    resumePollingStep();
    disconnect(main_resistance_backend_, &ResistanceTestBackend::visibleChanged, this, nullptr);
}

void CorvMainWindow::onProductTypeChangedFromConnection(sdk::ProductType product)
{
    const int jointCount = jointCountForProductType(product);
    if (pollManager_)
        pollManager_->setJointCount(jointCount);
    appContext_->setProductType(product);
    if (main_page_backend_) {
        main_page_backend_->closeAxisPlot();
        main_page_backend_->init(mainAxisBackends(), jointCount, appContext_->productType());
        main_page_backend_->updateControlModeOptions(product);
    }
    if (calibration_backend_) {
        calibration_backend_->stopPolling();
        calibration_backend_->init(calibrationAxisBackends(), connection_backend());
    }
    // While an update flashes the hand nothing else may call it, and polling
    // stays paused until the update has ended.
    const bool updating = firmwareUpdateRunning();
    if (main_page_backend_ && appContext_->isHandConnected() && !updating) {
        if (pollManager_) {
            main_page_backend_->updateJointFeedback(pollManager_->jointPositions, pollManager_->jointTemperatures,
                                                    pollManager_->jointCurrents);
            main_page_backend_->updateJointLoads(pollManager_->jointLoads);
        }
        main_page_backend_->setConnected(true, connectionSession());
        readPrivateState();
    }
    if (calibration_backend_ && appContext_->connected() && !updating)
        calibration_backend_->refreshDeviceInfo();
    if (debug_backend_) {
        debug_backend_->setAxisCount(jointCount);
        if (appContext_->connected())
            debug_backend_->refreshFromConnection();
    }
    if (appContext_->connected() && pollManager_ && !updating)
        pollManager_->setActivePage(current_page_index_, true, pressure_poll_active_, appContext_->productType());
}

// ---- device commands ----

void CorvMainWindow::onCurrentJointClicked(int) {}

void CorvMainWindow::onAllAxisSetCompleted(const std::vector<uint16_t>& feedback)
{
    if (!pollManager_ || !main_page_backend_)
        return;
    std::vector<int16_t>& cached = pollManager_->jointPositions;
    for (std::size_t i = 0; i < feedback.size() && i < cached.size(); ++i)
        cached[i] = int16_t(feedback[i]);
    main_page_backend_->updateJointFeedback(cached, pollManager_->jointTemperatures, pollManager_->jointCurrents);
    main_page_backend_->updateJointLoads(pollManager_->jointLoads);
}

void CorvMainWindow::onAllPositionClicked(std::vector<uint16_t> pos)
{
    if (!appContext_->isHandConnected()) {
        emit showWarning(tr("动作播放"), tr("未连接设备，请先连接"));
        return;
    }
    const std::size_t n = std::size_t(jointCountForProductType(appContext_->productType()));
    if (appContext_->privateHand()) {
        if (!pollManager_)
            return;
        std::vector<uint16_t> list = pos;
        const std::vector<int16_t>& cached = pollManager_->jointPositions;
        // A joint pushed past its end stop reads below 0: it is completed
        // with 0, never wrapped to the far end.
        for (std::size_t i = list.size(); i < n; ++i)
            list.push_back(i < cached.size() ? uint16_t(std::max<int16_t>(cached[i], 0)) : 0);
        list.resize(n);
        emit pollManager_->requestSetAllAxisPosition(std::move(list));
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand) {
        emit showWarning(tr("动作播放"), tr("当前手柄类型不支持位置下发"));
        return;
    }
    if (!pollManager_)
        return;
    std::vector<uint16_t> list(n, 0);
    for (std::size_t i = 0; i < n && i < pos.size(); ++i)
        list[i] = pos[i];
    std::vector<int16_t> answer;
    QString failure;
    if (!handCall("SetAllJointPositions", [&] { answer = hand->SetAllJointPositions(list); }, &failure)) {
        emit showWarning(tr("动作播放"), failure);
        return;
    }
    std::vector<int16_t>& cached = pollManager_->jointPositions;
    for (std::size_t i = 0; i < answer.size() && i < cached.size(); ++i)
        cached[i] = int16_t(uint16_t(answer[i]));
}

void CorvMainWindow::onPosSpeedTorqueSetRequested(std::vector<uint16_t> pos, std::vector<int16_t> speed,
                                                  std::vector<uint16_t> torques)
{
    if (!appContext_->isHandConnected() || !pollManager_)
        return;
    if (appContext_->privateHand()) {
        emit pollManager_->requestSetPosSpeedTorque(std::move(pos), std::move(speed), std::move(torques));
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand) {
        emit showWarning(tr("老化测试"), tr("当前连接不支持位置+速度+力矩下发"));
        return;
    }
    const std::size_t n = pos.size();
    std::vector<int16_t> speeds(n, 0);
    std::vector<uint16_t> torqueList(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < speed.size())
            speeds[i] = speed[i];
        if (i < torques.size())
            torqueList[i] = torques[i];
    }
    const ProductType product = appContext_->productType();
    QString failure;
    const bool sent = handCall("mixed control", [&] {
        if (productFacts(product).mixByTorqueOnly)
            hand->MixControlByPT(pos, torqueList);
        else
            hand->MixControlByPVT(pos, speeds, torqueList);
    }, &failure);
    if (!sent) {
        emit showWarning(tr("老化测试"), failure);
        return;
    }
    std::vector<int16_t>& cached = pollManager_->jointPositions;
    for (std::size_t i = 0; i < n && i < cached.size(); ++i)
        cached[i] = int16_t(pos[i]);
}

void CorvMainWindow::setSingleJoint(int zeroBased, uint16_t pos)
{
    if (!appContext_->isHandConnected() || zeroBased < 0 || !pollManager_ ||
        std::size_t(zeroBased) >= pollManager_->jointPositions.size())
        return;
    if (appContext_->privateHand()) {
        emit pollManager_->requestSetSingleAxisPosition(zeroBased, pos);
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand)
        return;
    int16_t feedback = -1;
    QString failure;
    if (!handCall("SetJointPosition", [&] { feedback = hand->SetJointPosition(uint8_t(zeroBased + 1), pos); },
                  &failure)) {
        emit showWarning(tr("提示"), failure);
        return;
    }
    if (feedback >= 0)
        pollManager_->jointPositions[std::size_t(zeroBased)] = feedback;
}

void CorvMainWindow::onMainPagePositionSetRequested(int index, uint16_t pos) { setSingleJoint(index - 1, pos); }

void CorvMainWindow::onPositionClicked(int index, int pos) { setSingleJoint(index, uint16_t(pos)); }

void CorvMainWindow::setControlMode(std::vector<uint8_t> modes)
{
    auto* control = dynamic_cast<sdk::IControlMode*>(appContext_->hand());
    if (!control)
        return;
    try {
        control->SetAllJointControlMode(modes);
        qDebug() << "[CorvMainWindow] setControlMode: set" << modes.size() << "joints to mode"
                 << (modes.empty() ? 0 : int(modes.front()));
    } catch (const std::exception& e) {
        qWarning() << "[CorvMainWindow] setControlMode failed:" << e.what();
    } catch (...) {
        qWarning() << "[CorvMainWindow] setControlMode failed: unknown exception";
    }
}

void CorvMainWindow::onPowerStateRequested(bool enable)
{
    if (!appContext_->isHandConnected())
        return;
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand) {
        emit showWarning(tr("提示"), tr("当前产品不支持使能/失能"));
        return;
    }
    QString failure;
    if (!handCall("SetMotorEnable", [&] { hand->SetMotorEnable(enable); }, &failure)) {
        emit showWarning(tr("提示"), failure);
        return;
    }
    if (main_page_backend_) {
        main_page_backend_->updateEnableState(enable);
        main_page_backend_->setEnableHighlighted(enable);
    }
    if (calibration_backend_)
        calibration_backend_->setEnableHighlighted(enable);
}

void CorvMainWindow::onSaveConfigRequested()
{
    if (!appContext_->isHandConnected())
        return;
    sdk::PrivateKaldor* hand = appContext_->privateHand();
    if (!hand)
        return;
    bool saved = false;
    handCall("SaveConfig", [&] { saved = hand->SaveConfig(); });
    if (saved)
        emit showInfo(tr("提示"), tr("保存成功"));
    else
        emit showWarning(tr("保存"), tr("保存失败"));
}

void CorvMainWindow::onSetHandGestureRequest(int gestureId)
{
    if (!appContext_->isHandConnected()) {
        emit showWarning(tr("预设动作"), tr("未连接设备，请先连接"));
        return;
    }
    sdk::Kaldor* hand = appContext_->hand();
    if (!hand) {
        emit showWarning(tr("预设动作"), tr("当前手柄类型不支持预设动作播放"));
        return;
    }
    QString failure;
    if (!handCall("SetHandGesture", [&] { hand->SetHandGesture(gestureId); }, &failure))
        emit showWarning(tr("预设动作"), failure);
}

void CorvMainWindow::onMainPageResistanceTestRequested()
{
    ConnectionBackend* connection = connection_backend();
    if (!appContext_->connected() || !connection)
        return;
    const ProductEntry* entry = findProduct(connection->productType());
    const int n = entry ? entry->jointCount : 10;
    if (entry && !entry->resistanceTest) {
        emit showInfo(tr("提示"), tr("阻力测试仅支持 10 轴（Kaldor M1）与 20 轴（KM4 M）产品。"));
        return;
    }
    ResistanceTestBackend* test = main_resistance_backend_;
    if (!test)
        return;
    // The test takes the hand from polling, and with it from the aging run's
    // steps: those would be counted without reaching the hand.
    if (main_page_backend_ && main_page_backend_->agingRunning()) {
        emit showWarning(tr("提示"), tr("老化测试进行中，请先停止老化测试。"));
        return;
    }
    const bool right = connection->handTypeIndex() == 0;
    // The test holds the lease of this link; it calls the hand only once the
    // poll has left it (its start shows as running until then), and the UI
    // thread waits for neither.
    const HandLease lease = connection->lease();
    if (n == 20) {
        if (!dynamic_cast<sdk::KaldorM4*>(lease.hand())) {
            emit showWarning(tr("提示"), tr("无法获取 KM4_M 设备句柄。"));
            return;
        }
    } else if (!lease.privateHand()) {
        emit showWarning(tr("提示"), tr("当前连接不支持 Private 接口。"));
        return;
    }
    if (pollManager_)
        pollManager_->pausePolling();
    test->setRightHand(right);
    test->setLease(lease, n == 20 ? 20 : 10);
    test->setVisible(true);
    // Made after the popup became visible: only its closing reaches the
    // handler, once per opening.
    disconnect(test, &ResistanceTestBackend::visibleChanged, this, nullptr);
    connect(test, &ResistanceTestBackend::visibleChanged, this, &CorvMainWindow::onResistanceVisibleChanged);
}

} // namespace corvane::hmi
