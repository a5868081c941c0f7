/*
 * Builds the engineering window around a QML page and takes it down again. The constructor loads
 * the page, reads the backend objects back from properties of its root and, when a connection
 * backend is among them, wires them to polling, the dialog router and the connection's signals.
 * The order matters: the context, the action service and the aging model exist before the page
 * loads, the backends are read after it, and the wiring comes last because it uses them. The
 * context holds the connection and the product type that the methods share, and a change of page
 * drops an open link. The destructor ends tasks and polling first, then closes the link, and lets
 * the engine go last.
 */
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

namespace sdk = corvane::kaldor;

namespace corvane::hmi {

int jointCountForProductType(ProductType product)
{
    return productJointCount(product);
}

namespace {

// A property the page lacks gives an invalid variant, which yields a null object; qobject_cast
// turns that, and an object of another type, into null. Callers therefore need only one null test
// for all three cases.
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
    // A JS array held in a QML var property arrives wrapped in a QJSValue; unwrapping it gives the
    // variant list that the next branch handles.
    if (value.canConvert<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.metaType().id() == QMetaType::QVariantList) {
        // Null entries and objects of another type are dropped, so positions may shift: [a, null,
        // b] becomes a, b with b at index 1.
        for (const QVariant& item : value.toList())
            if (T* typed = qobject_cast<T*>(item.value<QObject*>()))
                out.append(typed);
        return out;
    }
    // A typed QML list does not convert to a variant list and is read through its list reference.
    // If the property is no list at all, the reference is invalid and the result stays empty.
    QQmlListReference list(root, name);
    if (list.isValid())
        for (qsizetype i = 0; i < list.count(); ++i)
            if (T* typed = qobject_cast<T*>(list.at(i)))
                out.append(typed);
    return out;
}

// Takes a snapshot of the objects that are still alive. Those the page has deleted are skipped, so
// the result can be shorter than the stored list, and its raw pointers no longer turn null when an
// object goes.
template <typename T>
QList<T*> plain(const QList<QPointer<T>>& list)
{
    QList<T*> out;
    for (const QPointer<T>& item : list)
        if (item)
            out.append(item.data());
    return out;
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
    // Set before anything else because loading the page in setupEngine() can call create() while
    // this constructor is still running; without it the page would be given a null window.
    s_instance_ = this;
    appContext_ = new AppContext(this);
    // A first value only: setupSdkOnlyStack() replaces it with the product type the connection
    // backend reports.
    appContext_->setProductType(ProductType(uint8_t(productType)));
    qDebug() << "[CorvMainWindow] AppContext created";
    ActionConfigService::ensureInstance(this);

    setupEngine();
    extractBackends();

    ConnectionBackend* connection = connection_backend();
    if (!connection) {
        // The window stays alive but unwired in this case: pollManager_ and dialog_router_ remain
        // null, which is why the slots and the destructor test them before use.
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
    // A window built later has taken the slot over; it must not lose it when the older one goes.
    if (s_instance_ == this)
        s_instance_ = nullptr;
    // No further vendor probe may fire while the link is being taken down.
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
    // The connection is looked up through the context, so this has to come before the context is
    // told to forget it below.
    if (ConnectionBackend* connection = connection_backend())
        connection->closePhysicalConnection();
    // Deleted here and not left to QObject's child cleanup, which runs only after this body: the
    // manager was given the page's backends and has to go before the engine takes the page down.
    if (pollManager_) {
        delete pollManager_;
        pollManager_ = nullptr;
    }
    // The connection backend belongs to the page and dies with it, so the context must drop its
    // pointer before the engine is deleted.
    if (appContext_)
        appContext_->setConnectionBackend(nullptr);
    // Only an engine parented to this window is deleted, and it is deleted while the window's
    // members are still valid. One handed in with another parent is left to its owner, possibly
    // with the page still loaded.
    if (engine_ && engine_->parent() == this)
        delete engine_;
    engine_ = nullptr;
    main_axis_backends_.clear();
    calibration_axis_backends_.clear();
}

CorvMainWindow* CorvMainWindow::instance() { return s_instance_; }

// Neither engine argument is used: the factory makes no object but hands out the window that
// already exists, or null when there is none.
CorvMainWindow* CorvMainWindow::create(QQmlEngine*, QJSEngine*)
{
    qDebug() << "[CorvMainWindow] create() called, s_instance_=" << s_instance_;
    if (!s_instance_)
        return nullptr;
    // Without this mark the QML engine would treat the singleton as its own and delete it at its
    // end, although the window is managed from C++.
    QJSEngine::setObjectOwnership(s_instance_, QJSEngine::CppOwnership);
    return s_instance_;
}

// Looked up anew at each use instead of being kept in a member. It gives null until
// extractBackends() has found the page's connection, and again after the destructor has cleared
// it.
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
    // The full qualification selects the free function; the bare name would find this member and
    // recurse without end.
    return corvane::hmi::localPathToFileUrl(path);
}

QString CorvMainWindow::fileUrlToLocalPath(const QUrl& url) const
{
    return corvane::hmi::fileUrlToLocalPath(url);
}

// Uses the caller's engine or makes one, prepares what the page needs and then loads it. A page
// from qrc or a local file is complete when load() returns, so the constructor can call
// extractBackends() straight afterwards.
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

    // Connected before load(), because the signal is emitted while the page loads. A null object
    // means that creation failed; this is only logged here, and the later null checks deal with
    // the missing backends.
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

// Copies the page's objects into the members by property name. An object that is missing leaves
// its member null, and the wiring has to cope with that; the guarded members also fall back to
// null when the page is destroyed.
void CorvMainWindow::extractBackends()
{
    const QList<QObject*> roots = engine_ ? engine_->rootObjects() : QList<QObject*>();
    // Returning here leaves the context without a connection backend, so the constructor stops at
    // its own null check.
    if (roots.isEmpty()) {
        qWarning() << "[CorvMainWindow] No QML root objects!";
        return;
    }
    // An engine handed in by the caller may already hold other windows. New roots are appended, so
    // the page just loaded is the last one: with two roots, index 1 is taken.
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

// Joins the page's backends to polling, dialogs and the connection. It needs the results of
// extractBackends() and is meant to run once per window, since each run creates a new poll manager
// and router and connects the signals again.
void CorvMainWindow::setupSdkOnlyStack()
{
    ConnectionBackend* connection = connection_backend();
    if (!connection)
        return;
    qDebug() << "[CorvMainWindow] setupSdkOnlyStack() BEGIN" << connection << int(connection->productType());
    const ProductType product = connection->productType();
    const int jointCount = jointCountForProductType(product);
    qDebug() << "[CorvMainWindow] jointCount len=" << jointCount;
    // From here on the connection's product type counts. It is stored before the backends are
    // initialised because they are given the context's value.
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

    // Polling follows the page only while a hand is connected and no firmware update is using it.
    // The page passed on is current_page_index_, not the signal's argument.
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

    // Dialog requests from the backends all take one way: the router collects them, the window
    // emits them again as its own signals for the page, and the page's answers come back through
    // onFileDialogResult(), onFolderDialogResult() and onTextInputResult().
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
            // The callback has to run on both branches; if it were dropped when there is no poll
            // manager, the test would wait forever for its turn.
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
            // As with the resistance test, the callback must run even without a poll manager, or
            // the update would never get to the hand.
            if (pollManager_)
                pollManager_->whenIdle(std::move(idle));
            else
                idle();
        });
        HandFirmwareUpdate* update = debug_backend_->firmwareUpdate();
        update->setReconnectDelay(reconnect_delay_ms_);
        // The second step below captures this guarded pointer instead of the window, so it does
        // nothing if the page and its connection are gone by the time it runs.
        QPointer<ConnectionBackend> guard(connection);
        update->setReconnectSteps(
            [this] {
                ConnectionBackend* c = connection_backend();
                if (!c)
                    return;
                // The tasks are told to end before the link is closed, because a lease still held
                // by one of them keeps the link open beyond the close.
                stopHandTasks();
                c->requestDisconnect();
                c->closePhysicalConnection();
            },
            [guard] {
                // A link that is already up again by then, for instance because the user connected
                // by hand, is left alone.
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
    // The page backend never touches the hand itself: each request arrives here as a signal, and
    // the handler chooses between a direct library call and the poll worker.
    connect(page, &MainPageBackend::pressurePollToggled, this, &CorvMainWindow::onPressurePollToggled);
    // A direct connection runs the slot inside the emit, so the joint request has been dealt with
    // or handed on before the page backend continues.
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
    // Searches from the newest root backwards, for the same reason extractBackends() takes the
    // last one. Roots that are not windows are passed over, and only the first window found is
    // shown.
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
    // Choosing the current page again returns here and so leaves an open link untouched.
    if (index == current_page_index_)
        return;
    if (appContext_->connected()) {
        // Leaving the page closes the link; the hand must not go while a
        // firmware update is inside the library with it.
        if (firmwareUpdateRunning()) {
            qWarning() << "[CorvMainWindow] page switch refused: firmware update running";
            emit showWarning(tr("提示"), tr("固件升级进行中，请等待升级结束"));
            // The index has not changed, but the signal makes the page's bindings read it again,
            // so a tab that has already moved on returns to the current page.
            emit currentPageIndexChanged();
            return;
        }
        // The disconnect handler runs while the link is still open, and the physical close
        // follows. Going from page 0 to page 2 while connected thus disconnects, closes and only
        // then stores 2, so listeners of the change signal run after the link was let go.
        onDisconnectRequested();
        if (ConnectionBackend* connection = connection_backend())
            connection->closePhysicalConnection();
    }
    current_page_index_ = index;
    emit currentPageIndexChanged();
}

// This and the two slots below pass the page's answer to the router. The router exists only once
// setupSdkOnlyStack() has run, so without a connection backend the answer is dropped.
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

} // namespace corvane::hmi
