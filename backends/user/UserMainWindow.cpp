#include "backends/user/UserMainWindow.h"

#include "app/AbruptExit.h"
#include "app/AppContext.h"
#include "app/AppPaths.h"
#include "app/AppVersion.h"
#include "app/FileLog.h"
#include "app/RunLog.h"
#include "app/PageEngine.h"
#include "app/PicturesAhead.h"
#include "app/SaveFile.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/engineering/DirectoryHelpers.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/pressure/TactileFeed.h"
#include "backends/user/Gr1Backend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"
#include "poll/MainPollWorker.h"
#include "poll/PollCache.h"
#include "poll/PollMetaTypes.h"
#include "poll/PollStack.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

namespace corvane::hmi {

UserMainWindow* UserMainWindow::s_instance_ = nullptr;

namespace {

UserMainWindow::Timings& timingsStore()
{
    static UserMainWindow::Timings t;
    return t;
}

// The worker's tactile read modes.
constexpr int kTactileNone = 0;
constexpr int kTactileDownsampled = 1;
constexpr int kTactileRaw = 2;
constexpr int kTactileThreeD = 3;

// A hand is at rest once no joint has moved more than kRestJitter for kRestMs.
constexpr int kRestJitter = 3;
constexpr int kRestMs = 300;

bool samePose(const std::vector<int16_t>& before, const std::vector<int16_t>& now)
{
    if (before.size() != now.size() || now.empty())
        return false;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (std::abs(int(now[i]) - int(before[i])) > kRestJitter)
            return false;
    }
    return true;
}

// Joints per group of both CSV logs: the product's count, not the length of
// the last poll, which may be short or empty (position read switched off).
int csvJointCount()
{
    AppContext* context = AppContext::instance();
    return context ? productJointCount(sdk::ProductType(context->productTypeInt())) : 10;
}

// Facts of the product the window serves now.
const ProductEntry& currentFacts()
{
    AppContext* context = AppContext::instance();
    return productFacts(context ? sdk::ProductType(context->productTypeInt()) : sdk::ProductType::KaldorM1);
}

bool jointAnglesOf(sdk::ProductType product)
{
    const ProductEntry* entry = findProduct(product);
    return entry && entry->jointAnglesSupported;
}

struct TactileFlags {
    bool rawCapable = false;
    bool downsampledCapable = false;
    bool threeDCapable = false;
};

TactileFlags tactileFlagsOf(const ProductEntry& product)
{
    TactileFlags f;
    f.rawCapable = product.tactile == TactileKind::Matrix || product.tactile == TactileKind::RawMatrix
        || product.tactile == TactileKind::GripperFaces;
    f.downsampledCapable = product.tactile == TactileKind::Matrix;
    f.threeDCapable = product.tactile == TactileKind::ThreeD;
    return f;
}

QString versionText(const sdk::Version& v)
{
    return QStringLiteral("%1.%2.%3").arg(unsigned(v[0])).arg(unsigned(v[1])).arg(unsigned(v[2]));
}

QString exceptionText(const std::exception& e)
{
    return QString::fromLocal8Bit(e.what());
}

// Runs one call into the hand library; a failure is logged as
// "[UserMainWindow] <what> failed: ..." and reported as false.
template <typename Call>
bool guardedHandCall(const char* what, Call&& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("[UserMainWindow] %1 failed:").arg(QLatin1String(what))
                             << exceptionText(e);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[UserMainWindow] %1 failed: unknown exception").arg(QLatin1String(what));
    }
    return false;
}

// Stores a value; true when it differs from the one it replaces.
template <typename T>
bool assignChanged(T& member, T value)
{
    if (member == value)
        return false;
    member = std::move(value);
    return true;
}

// Header of a CSV log: "timestamp", then each group for joints 1 to n.
QStringList csvHeader(std::initializer_list<const char*> groups, int n)
{
    QStringList header{QStringLiteral("timestamp")};
    for (const char* group : groups) {
        for (int j = 1; j <= n; ++j)
            header << QString::fromLatin1(group).arg(j);
    }
    return header;
}

// Ends a CSV log: its writer drains the queued rows before it is deleted.
// A writer whose file keeps failing gives up after a few rows, and a stop
// cuts its pauses short, so this never holds the window for long.
void closeFileLog(RunLog*& log)
{
    delete log;
    log = nullptr;
}

// A CSV log of the window that tells once when its rows do not reach its
// file (a full disk, a read-only folder): a line in the system log, a toast,
// and the path no longer shown as the one being recorded. `shownPath` and
// `setShownPath` are the hub's path of that log; once the hub shows another
// file, the notice is left alone.
RunLog* newRunLog(UserMainWindow* window, ControlPanelBackend* hub, QString (ControlPanelBackend::*shownPath)() const,
                   void (ControlPanelBackend::*setShownPath)(const QString&))
{
    return new RunLog(window, [window, hub = QPointer<ControlPanelBackend>(hub), shownPath,
                               setShownPath](const QString& path, const QString& reason) {
        if (!hub || !FileLog::isFileOfRun(path, (hub->*shownPath)()))
            return;
        qWarning().noquote() << "[UserMainWindow] CSV log:" << reason;
        const QString message = UserMainWindow::tr("CSV 写入失败: %1").arg(path);
        (hub->*setShownPath)(QString());
        hub->appendLogLine(message);
        emit window->errorOccurred(UserMainWindow::tr("CSV 日志"), message);
    });
}

ConnectionBackend* currentConnection()
{
    AppContext* context = AppContext::instance();
    return context ? context->connectionBackend() : nullptr;
}

} // namespace

QString toTrimmedQString(const std::string& bytes)
{
    const std::size_t nul = bytes.find('\0');
    const std::string head = nul == std::string::npos ? bytes : bytes.substr(0, nul);
    return QString::fromUtf8(head.data(), static_cast<qsizetype>(head.size())).trimmed();
}

void UserMainWindow::setTimingsForTesting(const Timings& timings)
{
    timingsStore() = timings;
}

UserMainWindow::Timings UserMainWindow::timings()
{
    return timingsStore();
}

// ---------------------------------------------------------------------------
// Construction

namespace {

const QUrl& userMainPageUrl()
{
    static const QUrl url(QStringLiteral("qrc:/KaldorBench/main/UserMainPage.qml"), QUrl::TolerantMode);
    return url;
}

const QString kOpeningPictureName = QStringLiteral("openingMotorPicture");

const QUrl& openingPictureUrl()
{
    static const QUrl url(QStringLiteral("qrc:/KaldorBench/main/OpeningMotorPicture.qml"), QUrl::TolerantMode);
    return url;
}

// The motor picture asked for ahead (OpeningMotorPicture.qml), once the
// engine has one: a child of the engine until the page holds the picture.
void createOpeningPicture(QQmlEngine* engine, QQmlComponent& component)
{
    if (engine->findChild<QObject*>(kOpeningPictureName, Qt::FindDirectChildrenOnly))
        return;
    QObject* picture = component.createWithInitialProperties(
        {{QStringLiteral("source"), UserMainWindow::openingMotorPicture()}});
    if (!picture) {
        qWarning().noquote() << "[UserMainWindow] opening picture:" << component.errorString();
        return;
    }
    picture->setObjectName(kOpeningPictureName);
    picture->setParent(engine);
}

} // namespace

QUrl UserMainWindow::openingMotorPicture()
{
    return QUrl(QStringLiteral("qrc:/images/hand.png"));
}

QUrl UserMainWindow::homeColumnsUrl()
{
    static const QUrl url(QStringLiteral("qrc:/KaldorBench/main/UserHomeColumns.qml"), QUrl::TolerantMode);
    return url;
}

QStringList UserMainWindow::pluginModules()
{
    return {QStringLiteral("QtQuick.Dialogs"), QStringLiteral("QtQuick.Layouts"), QStringLiteral("QtQuick.Window"),
            QStringLiteral("QtCharts")};
}

std::unique_ptr<QQmlApplicationEngine> UserMainWindow::prepareEngine(std::unique_ptr<QQmlApplicationEngine> engine)
{
    if (!engine)
        engine.reset(newPageEngine(nullptr));
    QQmlEngine* const pageEngine = engine.get();
    // The page first, on the loader thread: it is what the window waits for.
    // The component, a child of the engine, keeps the compiled page in the
    // engine's cache until the window loads it from there.
    new QQmlComponent(pageEngine, userMainPageUrl(), QQmlComponent::Asynchronous, pageEngine);
    // Then the picture's file with the home columns' modules, whose plugins a
    // thread of the pool loads meanwhile. Nothing else follows: an engine that
    // goes while it compiles ends the compilation, and must not start another.
    // The picture itself is asked for once a login begins
    // (decodePictureAhead()).
    new QQmlComponent(pageEngine, openingPictureUrl(), QQmlComponent::Asynchronous, pageEngine);
    return engine;
}

void UserMainWindow::decodePictureAhead(QQmlEngine& engine)
{
    // One decoding for the run, begun by the first login: the engines it is
    // installed on go before the run ends.
    static PicturesAhead pictures(QStringLiteral("kaldorbench-user"), {openingMotorPicture()});
    if (engine.interceptUrl(openingMotorPicture(), QQmlAbstractUrlInterceptor::UrlString) != openingMotorPicture())
        return; // asked for already
    pictures.install(engine);
    for (QQmlComponent* picture : engine.findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly)) {
        if (picture->url() != openingPictureUrl())
            continue;
        if (picture->isReady()) {
            createOpeningPicture(&engine, *picture);
            continue;
        }
        QQmlEngine* const pageEngine = &engine;
        QObject::connect(picture, &QQmlComponent::statusChanged, pageEngine,
                         [pageEngine, picture](QQmlComponent::Status status) {
                             if (status == QQmlComponent::Ready)
                                 createOpeningPicture(pageEngine, *picture);
                         });
    }
}

UserMainWindow::UserMainWindow(sdk::ProductType productType, std::unique_ptr<QQmlApplicationEngine> prepared,
                               QObject* parent)
    : UserMainWindow(productType, prepared.get(), parent, true)
{
    prepared.release()->setParent(this);
}

UserMainWindow::UserMainWindow(sdk::ProductType productType, QQmlApplicationEngine* engine, QObject* parent)
    : UserMainWindow(productType, engine, parent, false)
{
}

UserMainWindow::UserMainWindow(sdk::ProductType productType, QQmlApplicationEngine* engine, QObject* parent,
                               bool ownsEngine)
    : QObject(parent)
{
    s_instance_ = this;
    engine_ = engine;
    ownsEngine_ = ownsEngine;
    pollCache_ = std::make_shared<PollCache>();

    auto* context = new AppContext(this);
    context->setProductType(productType);

    enableDisableSupported_ = productFacts(productType).enableDisable;

    if (!ActionConfigService::instance())
        ActionConfigService::ensureInstance(this);

    createBackends();
    setupFirmwareUpdate();

    context->setConnectionBackend(connectionBackend_);
    connectionBackend_->setCorvMode(0);
    connect(connectionBackend_, &ConnectionBackend::connectFailed, this, &UserMainWindow::onConnectFailed);
    connect(connectionBackend_, &ConnectionBackend::connectRequested, this, &UserMainWindow::onConnectRequested);
    connect(connectionBackend_, &ConnectionBackend::disconnectRequested, this,
            &UserMainWindow::onDisconnectRequested);

    setupStack();
    // The page last, on backends set up for the product: built once as it is
    // shown, instead of built for empty backends and rebuilt as they fill.
    setupEngine();
}

void UserMainWindow::createBackends()
{
    connectionBackend_ = new ConnectionBackend(this);
    jointMatrixBackend_ = new JointMatrixBackend(this);
    jointCurveBackend_ = new JointCurveBackend(this);
    controlPanelBackend_ = new ControlPanelBackend(this);
    pressureDownsampledBackend_ = new PressureDisplayBackend(this);
    pressureRawBackend_ = new PressureDisplayBackend(this);
    pressure3DBackend_ = new Pressure3DBackend(this);
    otaBackend_ = new OtaBackend(this);
    handModelBackend_ = new HandModelBackend(this);
    gr1Backend_ = new Gr1Backend(this);

    // The library calls the sink on any thread. The line is posted to the
    // application object, which outlives every link, and only the queued call,
    // on the UI thread, looks whether the hub still exists: nothing on the
    // library's thread touches an object the UI thread may be deleting.
    QPointer<ControlPanelBackend> hub(controlPanelBackend_);
    connectionBackend_->setComLogCallback([hub](const std::string& line) {
        QCoreApplication* const app = QCoreApplication::instance();
        if (!app)
            return;
        const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        QMetaObject::invokeMethod(
            app, [hub, text] {
                if (hub)
                    hub->appendLogLine(text);
            },
            Qt::QueuedConnection);
    });
}

void UserMainWindow::setupEngine()
{
    if (!engine_) {
        engine_ = newPageEngine(this);
        ownsEngine_ = true;
    }
    // The page reaches this window and its AppContext through the module's
    // declarative singletons, whose factories hand out the live instances.

    connect(engine_, &QQmlApplicationEngine::objectCreated, this, [this](QObject* object, const QUrl& url) {
        // From here on the page's motor picture holds the decoded picture,
        // and lets it go when the product changes.
        delete engine_->findChild<QObject*>(kOpeningPictureName, Qt::FindDirectChildrenOnly);
        if (!object) {
            qWarning() << "[UserMainWindow] Failed to create QML object:" << url;
            return;
        }
        // QQuickCloseEvent is not a public type, so the signal is joined by meta-method.
        if (auto* window = qobject_cast<QQuickWindow*>(object))
            connect(window, QMetaMethod::fromSignal(&QQuickWindow::closing), this,
                    QMetaMethod::fromSignal(&UserMainWindow::windowClosed));
    });
    // The picture's file sets the home columns' charts module up on
    // this thread, which creating the page keeps busy until the window is
    // built: waited for here, as the page is, it is done while this thread
    // waits anyway (on an engine prepareEngine() made, the file compiles right
    // after the page). The columns then compile on the loader thread while
    // the page is created, and are ready when the page loads them, last.
    // The picture itself is not asked for here: asked for this late, its
    // decoding could still be running when the page asks for it, and the
    // page's picture would then miss the window's first frame. The page's
    // own picture, loaded as the page is made, takes what the prepared
    // engine's decoding thread made, or decodes the file itself.
    QQmlComponent modules(engine_, openingPictureUrl(), QQmlComponent::PreferSynchronous);
    if (!modules.isReady())
        qWarning().noquote() << "[UserMainWindow] opening picture:" << modules.errorString();
    // The prepared engine's own request for the file must not ask for the
    // picture once the page is being built.
    for (QQmlComponent* component : engine_->findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly)) {
        if (component->url() == openingPictureUrl())
            delete component;
    }
    new QQmlComponent(engine_, homeColumnsUrl(), QQmlComponent::Asynchronous, engine_);
    engine_->load(userMainPageUrl());
}

void UserMainWindow::show()
{
    if (!engine_)
        return;
    const QList<QObject*> roots = engine_->rootObjects();
    for (auto it = roots.crbegin(); it != roots.crend(); ++it) {
        if (auto* window = qobject_cast<QQuickWindow*>(*it)) {
            window->showMaximized();
            return;
        }
    }
}

UserMainWindow* UserMainWindow::create(QQmlEngine*, QJSEngine*)
{
    if (!s_instance_)
        return nullptr;
    QJSEngine::setObjectOwnership(s_instance_, QJSEngine::CppOwnership);
    return s_instance_;
}

bool UserMainWindow::isGr1Product() const
{
    AppContext* context = AppContext::instance();
    return context && currentFacts().gripperPage;
}

bool UserMainWindow::pollTimerActive() const
{
    return pollTimer_ && pollTimer_->isActive();
}

QThread* UserMainWindow::pollThread() const { return pollStack_ ? pollStack_->workerThread() : nullptr; }

void UserMainWindow::setMotorEnable(bool enable, const char* caller)
{
    AppContext* context = AppContext::instance();
    if (!context || !context->isHandConnected())
        return;
    sdk::PrivateKaldor* priv = context->privateHand();
    if (!priv) {
        qWarning().noquote() << QStringLiteral("[UserMainWindow] %1: privateHand is null").arg(QLatin1String(caller));
        return;
    }
    if (!guardedHandCall(caller, [&] { priv->SetMotorEnable(enable); }))
        return;
    enableHighlighted_ = enable;
    emit enableHighlightedChanged();
}

void UserMainWindow::enableClicked()
{
    setMotorEnable(true, "enableClicked");
}

void UserMainWindow::disableClicked()
{
    setMotorEnable(false, "disableClicked");
}

void UserMainWindow::startPollTimerIfReady()
{
    AppContext* context = AppContext::instance();
    if (!pollTimer_ || !context || !context->connected() || !vendorInfoReceived_ || otaInProgress_.load())
        return;
    pollTimer_->setInterval(mainPollIntervalMs_);
    pollTimer_->start(mainPollIntervalMs_);
}

void UserMainWindow::resumePollingAfterOta()
{
    if (shuttingDown_)
        return;
    ConnectionBackend* connection = currentConnection();
    if (!connection || !connection->hand() || !AppContext::instance()->connected())
        return;
    if (pollWorker_) {
        pollWorker_->paused.store(false);
        pollStack_->setLease(connection->lease());
    }
    deviceResponding_ = true;
    valuesLive_ = true;
    jointMatrixBackend_->setConnected(true);
    controlPanelBackend_->setConnected(true, connection->handLink().session());
    handModelBackend_->setConnected(true);
    updateTactilePollMode();
    startPollTimerIfReady();
    controlSlidersSynced_ = false;
}

// ---------------------------------------------------------------------------
// Shutdown

UserMainWindow::~UserMainWindow()
{
    abruptexit::removeStep(exitStep_);
    // Nothing below waits for a library call: the poll worker, the firmware
    // run and their links end after the call they are in.
    shuttingDown_ = true;
    if (s_instance_ == this)
        s_instance_ = nullptr;
    if (pollTimer_)
        pollTimer_->stop();
    if (vendorRetryTimer_)
        vendorRetryTimer_->stop();

    // The logs first: whatever happens to the threads, their rows reach the disk.
    closeFileLog(pollCsvLog_);
    endActionLog();

    // A firmware update still inside the library is asked to end; it keeps
    // its lease, and with it the link, until its call has returned.
    if (firmware_)
        firmware_->end(0);

    // The worker lets go of its lease; one inside a call keeps its thread,
    // the cache and the action log until the call has returned.
    if (pollWorker_)
        pollWorker_->requestStop();
    delete pollStack_;
    pollStack_ = nullptr;
    pollWorker_ = nullptr;

    if (AppContext* context = AppContext::instance(); context && context->connectionBackend())
        context->connectionBackend()->closePhysicalConnection();
    else if (connectionBackend_)
        connectionBackend_->closePhysicalConnection();
    delete firmware_;
    firmware_ = nullptr;

    if (ownsEngine_)
        delete engine_;
    engine_ = nullptr;
}

QString UserMainWindow::releaseLinkWithin(int timeoutMs)
{
    if (pollTimer_)
        pollTimer_->stop();
    // The firmware run and the poll worker let go of their leases after the
    // call they are in; the backend lets go of the link, which closes with
    // its last lease.
    if (firmware_)
        firmware_->end(0);
    if (pollWorker_)
        pollWorker_->requestStop();
    if (pollStack_)
        pollStack_->dropLease();
    if (connectionBackend_)
        connectionBackend_->closePhysicalConnection();
    if (waitForOpenLinks(std::max(0, timeoutMs)))
        return {};
    return openLinkNames().join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------
// Poll side

void UserMainWindow::resetLastPollData(int jointCount)
{
    lastPositions_.assign(static_cast<size_t>(jointCount), 0);
    lastTemperatures_.assign(static_cast<size_t>(jointCount), 0);
    lastCurrents_.assign(static_cast<size_t>(jointCount), 0);
    lastErrorCodes_.assign(static_cast<size_t>(jointCount), 0);
}

void UserMainWindow::setupStack()
{
    AppContext* context = AppContext::instance();
    const sdk::ProductType product = connectionBackend_->productType();
    const int jointCount = productJointCount(product);
    const int handType = connectionBackend_->handTypeIndex();

    resetLastPollData(jointCount);
    context->setProductType(product);
    updateTactileCapabilities();

    jointMatrixBackend_->init(jointCount);
    jointCurveBackend_->init(jointCount);
    controlPanelBackend_->initForProduct(product);
    controlPanelBackend_->setLeftHand(handType != 0);
    controlPanelBackend_->initControlModes(product);
    handModelBackend_->configureForProduct(jointCount, productFacts(product).modelPositionMax, handType == 0, product);

    // The same poll stack as the engineering window's: the worker on its own
    // thread, fed with the connection's lease, its commands bound to the
    // connection's session.
    pollWorker_ = new MainPollWorker(nullptr);
    pollWorker_->setCache(pollCache_);
    registerPollMetaTypes();
    pollStack_ = new PollStack(pollWorker_, QStringLiteral("UserPollThread"), this);
    pollStack_->setHandLink(&connectionBackend_->handLink());

    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(mainPollIntervalMs_);

    qRegisterMetaType<std::vector<int16_t>>("std::vector<int16_t>");
    qRegisterMetaType<std::vector<uint16_t>>("std::vector<uint16_t>");
    qRegisterMetaType<std::vector<unsigned char>>("std::vector<unsigned char>");
    qRegisterMetaType<std::vector<int>>("std::vector<int>");
    qRegisterMetaType<std::vector<sdk::JointMotorErrorReport>>("std::vector<corvane::kaldor::JointMotorErrorReport>");

    connect(this, &UserMainWindow::requestPoll, pollWorker_, &MainPollWorker::doPoll, Qt::QueuedConnection);
    connect(pollWorker_, &MainPollWorker::cacheUpdated, this, &UserMainWindow::onCacheUpdated, Qt::QueuedConnection);
    connect(pollWorker_, &MainPollWorker::pollFailed, this, &UserMainWindow::onPollFailed, Qt::QueuedConnection);
    connect(pollTimer_, &QTimer::timeout, this, &UserMainWindow::onPollTick);
    connect(this, &UserMainWindow::currentPageIndexChanged, this, &UserMainWindow::updateTactilePollMode);
    connect(connectionBackend_, &ConnectionBackend::productTypeChanged, this,
            &UserMainWindow::onProductTypeChangedFromConnection);

    setupCommandRoutes();

    if (otaBackend_) {
        otaBackend_->setConnectBackend(context->connectionBackend());
        otaBackend_->setUpgradeCallback([this](const QString& path) { startOtaUpdate(path); });
        otaBackend_->setExitUpgradeCallback([this] { exitUpgradeMode(); });
        otaBackend_->setUpdateRunningCheck([this] { return otaInProgress_.load() || firmwareCallRunning(); });
        otaBackend_->setExitUpgradeButtonVisible(currentFacts().exitUpgrade);
        connect(otaBackend_, &OtaBackend::warningRequested, this, &UserMainWindow::showWarning);
        connect(otaBackend_, &OtaBackend::infoRequested, this, &UserMainWindow::showInfo);
    }

    setControlPageSupported(currentFacts().controlPage);
    setPressurePageSupported(false);
}

void UserMainWindow::setupCommandRoutes()
{
    MainPollWorker* w = pollWorker_;
    const auto queued = Qt::QueuedConnection;
    // Each request reaches the worker bound to the connection's session of
    // the moment it was given: one given for a hand that has gone since is
    // dropped there, whatever hand the worker has by then.
    const auto route = [this, w](auto signal, auto slot, const char* what) {
        connect(this, signal, this, [this, w, slot, what](auto... args) {
            pollStack_->command(what, [w, slot, args...]() mutable { (w->*slot)(std::move(args)...); });
        });
    };
    route(&UserMainWindow::setPositionRequest, &MainPollWorker::requestSetPosition, "requestSetPosition");
    route(&UserMainWindow::setAllPositionsRequest, &MainPollWorker::requestSetAllPositions, "requestSetAllPositions");
    route(&UserMainWindow::setAllPositionsRequestImmediate, &MainPollWorker::requestSetAllPositionsImmediate,
          "requestSetAllPositionsImmediate");
    route(&UserMainWindow::sendAllMixPtRequest, &MainPollWorker::requestSetAllMixPt, "requestSetAllMixPt");
    route(&UserMainWindow::sendAllMixPtRequestImmediate, &MainPollWorker::requestSetAllMixPtImmediate,
          "requestSetAllMixPtImmediate");
    route(&UserMainWindow::sendAllMixPvtRequest, &MainPollWorker::requestSetAllMixPvt, "requestSetAllMixPvt");
    route(&UserMainWindow::sendAllMixPvtRequestImmediate, &MainPollWorker::requestSetAllMixPvtImmediate,
          "requestSetAllMixPvtImmediate");
    route(&UserMainWindow::setHandGestureRequest, &MainPollWorker::requestSetHandGesture, "requestSetHandGesture");
    route(&UserMainWindow::getHandGesturePositionsRequest, &MainPollWorker::requestGetHandGesturePositions,
          "requestGetHandGesturePositions");
    route(&UserMainWindow::stopAllMotionRequest, &MainPollWorker::requestStopAllMotion, "requestStopAllMotion");
    route(&UserMainWindow::clearAllErrorsRequest, &MainPollWorker::requestClearAllErrors, "requestClearAllErrors");
    route(&UserMainWindow::setControlModeRequest, &MainPollWorker::requestSetControlMode, "requestSetControlMode");
    route(&UserMainWindow::sendAllVelocityRequest, &MainPollWorker::requestSetAllVelocity, "requestSetAllVelocity");
    route(&UserMainWindow::sendAllVelocityRequestImmediate, &MainPollWorker::requestSetAllVelocityImmediate,
          "requestSetAllVelocityImmediate");
    route(&UserMainWindow::sendSingleVelocityRequest, &MainPollWorker::requestSetSingleVelocity,
          "requestSetSingleVelocity");
    route(&UserMainWindow::sendAllTorqueRequest, &MainPollWorker::requestSetAllTorque, "requestSetAllTorque");
    route(&UserMainWindow::sendAllTorqueRequestImmediate, &MainPollWorker::requestSetAllTorqueImmediate,
          "requestSetAllTorqueImmediate");
    route(&UserMainWindow::sendSingleTorqueRequest, &MainPollWorker::requestSetSingleTorque, "requestSetSingleTorque");
    route(&UserMainWindow::sendAllVoltageRequest, &MainPollWorker::requestSetAllVoltage, "requestSetAllVoltage");
    route(&UserMainWindow::sendAllVoltageRequestImmediate, &MainPollWorker::requestSetAllVoltageImmediate,
          "requestSetAllVoltageImmediate");
    route(&UserMainWindow::sendSingleVoltageRequest, &MainPollWorker::requestSetSingleVoltage,
          "requestSetSingleVoltage");
    route(&UserMainWindow::sendSingleMixPtRequest, &MainPollWorker::requestSetSingleMixPt, "requestSetSingleMixPt");
    route(&UserMainWindow::sendSingleMixPvtRequest, &MainPollWorker::requestSetSingleMixPvt, "requestSetSingleMixPvt");

    // Command traces and the worker's feedback go on to the joint curves, when they exist.
    const auto toCurves = [this](auto slot) {
        return [this, slot](qlonglong t, int joint, auto values) {
            if (jointCurveBackend_)
                (jointCurveBackend_->*slot)(t, joint, std::move(values));
        };
    };
    connect(w, &MainPollWorker::positionFeedbackImmediate, this,
            toCurves(&JointCurveBackend::onPositionFeedbackImmediate), queued);
    connect(w, &MainPollWorker::torqueFeedbackImmediate, this, toCurves(&JointCurveBackend::onTorqueFeedbackImmediate),
            queued);
    connect(w, &MainPollWorker::velocityFeedbackImmediate, this,
            toCurves(&JointCurveBackend::onVelocityFeedbackImmediate), queued);
    connect(w, &MainPollWorker::handGesturePositionsFetched, this, [this](std::vector<int16_t> positions) {
        if (!controlPanelBackend_)
            return;
        std::vector<uint16_t> unsignedPositions(positions.begin(), positions.end());
        controlPanelBackend_->onHandGesturePositionsFetched(unsignedPositions);
    }, queued);

    if (ControlPanelBackend* hub = controlPanelBackend_) {
        // The all-joint position requests, plain and mixed, pass only while the
        // device answers polls; every other request passes as it comes.
        const auto whileResponding = [this](auto signal) {
            return [this, signal](auto... args) {
                if (deviceResponding_)
                    emit (this->*signal)(std::move(args)...);
            };
        };
        connect(hub, &ControlPanelBackend::sendAllPositionRequest, this,
                whileResponding(&UserMainWindow::setAllPositionsRequest));
        connect(hub, &ControlPanelBackend::sendAllPositionRequestImmediate, this,
                whileResponding(&UserMainWindow::setAllPositionsRequestImmediate));
        connect(hub, &ControlPanelBackend::sendAllMixPtRequest, this,
                whileResponding(&UserMainWindow::sendAllMixPtRequest));
        connect(hub, &ControlPanelBackend::sendAllMixPtRequestImmediate, this,
                whileResponding(&UserMainWindow::sendAllMixPtRequestImmediate));
        connect(hub, &ControlPanelBackend::sendAllMixPvtRequest, this,
                whileResponding(&UserMainWindow::sendAllMixPvtRequest));
        connect(hub, &ControlPanelBackend::sendAllMixPvtRequestImmediate, this,
                whileResponding(&UserMainWindow::sendAllMixPvtRequestImmediate));

        connect(hub, &ControlPanelBackend::sendPositionRequest, this, &UserMainWindow::setPositionRequest);
        connect(hub, &ControlPanelBackend::setHandGestureRequest, this, &UserMainWindow::setHandGestureRequest);
        connect(hub, &ControlPanelBackend::getHandGesturePositionsRequest, this,
                &UserMainWindow::getHandGesturePositionsRequest);
        connect(hub, &ControlPanelBackend::stopAllMotionRequest, this, &UserMainWindow::stopAllMotionRequest);
        connect(hub, &ControlPanelBackend::clearAllErrorsRequest, this, &UserMainWindow::clearAllErrorsRequest);
        connect(hub, &ControlPanelBackend::setControlModeRequest, this, &UserMainWindow::setControlModeRequest);
        connect(hub, &ControlPanelBackend::setPositionModeFineTuningRequest, this, [this, w](bool enable) {
            pollStack_->command("requestSetPositionFineTuneMode",
                                [w, enable] { w->requestSetPositionFineTuneMode(enable); });
        });
        connect(hub, &ControlPanelBackend::sendAllVelocityRequest, this, &UserMainWindow::sendAllVelocityRequest);
        connect(hub, &ControlPanelBackend::sendAllVelocityRequestImmediate, this,
                &UserMainWindow::sendAllVelocityRequestImmediate);
        connect(hub, &ControlPanelBackend::sendSingleVelocityRequest, this, &UserMainWindow::sendSingleVelocityRequest);
        connect(hub, &ControlPanelBackend::sendAllTorqueRequest, this, &UserMainWindow::sendAllTorqueRequest);
        connect(hub, &ControlPanelBackend::sendAllTorqueRequestImmediate, this,
                &UserMainWindow::sendAllTorqueRequestImmediate);
        connect(hub, &ControlPanelBackend::sendSingleTorqueRequest, this, &UserMainWindow::sendSingleTorqueRequest);
        connect(hub, &ControlPanelBackend::sendAllVoltageRequest, this, &UserMainWindow::sendAllVoltageRequest);
        connect(hub, &ControlPanelBackend::sendAllVoltageRequestImmediate, this,
                &UserMainWindow::sendAllVoltageRequestImmediate);
        connect(hub, &ControlPanelBackend::sendSingleVoltageRequest, this, &UserMainWindow::sendSingleVoltageRequest);
        connect(hub, &ControlPanelBackend::sendSingleMixPtRequest, this, &UserMainWindow::sendSingleMixPtRequest);
        connect(hub, &ControlPanelBackend::sendSingleMixPvtRequest, this, &UserMainWindow::sendSingleMixPvtRequest);

        connect(hub, &ControlPanelBackend::positionCommand, this, toCurves(&JointCurveBackend::onPositionCommand));
        connect(hub, &ControlPanelBackend::torqueCommand, this, toCurves(&JointCurveBackend::onTorqueCommand));
        connect(hub, &ControlPanelBackend::velocityCommand, this, toCurves(&JointCurveBackend::onVelocityCommand));

        connect(hub, &ControlPanelBackend::showWarning, this, &UserMainWindow::showWarning);
        connect(hub, &ControlPanelBackend::showInfo, this, &UserMainWindow::showInfo);

        connect(hub, &ControlPanelBackend::csvLogEnabledChanged, this, [this] {
            if (controlPanelBackend_->csvLogEnabled())
                startPollCsvLog();
            else
                stopPollCsvLog();
        });
        connect(hub, &ControlPanelBackend::actionCsvLogEnabledChanged, this,
                &UserMainWindow::updateActionCsvLogPath);
        connect(hub, &ControlPanelBackend::testerRunningChanged, this, [this] {
            if (controlPanelBackend_->testerRunning() && controlPanelBackend_->actionCsvLogEnabled())
                startActionCsvLog();
            else
                endActionCsvLog();
        });
    }

    if (HandModelBackend* model = handModelBackend_) {
        connect(model, &HandModelBackend::requestSetAllPositions, this, [this](std::vector<uint16_t> positions) {
            if (!deviceResponding_)
                return;
            emit setAllPositionsRequestImmediate(positions);
            if (controlPanelBackend_)
                controlPanelBackend_->syncSliders(positions);
        });
    }

    if (ConnectionBackend* connection = currentConnection()) {
        connect(connection, &ConnectionBackend::errorOccurred, this, &UserMainWindow::errorOccurred);
        connect(connection, &ConnectionBackend::handTypeIndexChanged, this, [this] {
            ConnectionBackend* c = currentConnection();
            if (!c)
                return;
            const int h = c->handTypeIndex();
            if (controlPanelBackend_)
                controlPanelBackend_->setLeftHand(h != 0);
            if (handModelBackend_)
                handModelBackend_->setHandSide(h == 0);
        });
    }
}

void UserMainWindow::onPollTick()
{
    AppContext* context = AppContext::instance();
    if (otaInProgress_.load() || !vendorInfoReceived_ || !context || !context->hand() || !context->connected())
        return;
    // A poll still on its way or running is not asked for again: after a
    // stalled call one poll follows, not one per tick of the stall.
    if (pollStack_->beginPoll())
        emit requestPoll();
}

void UserMainWindow::onCacheUpdated()
{
    // A poll that ends after its link went shows nothing: the joint values
    // stay "--" until the next hand's first poll.
    AppContext* context = AppContext::instance();
    if (otaInProgress_.load() || !context || !context->connected())
        return;
    PollSnapshot snapshot;
    pollCache_->copyTo(snapshot);

    // An answered poll of the open link: what the views show is live.
    if (snapshot.consecutiveFailures == 0 && vendorInfoReceived_)
        setValuesLive(true);
    if (!deviceResponding_) {
        if (snapshot.consecutiveFailures > 0)
            return;
        const int n = controlPanelBackend_ ? controlPanelBackend_->jointCount() : 0;
        const bool answered = !snapshot.positions.empty() && n > 0
            && static_cast<int>(snapshot.positions.size()) >= n
            && std::any_of(snapshot.positions.begin(), snapshot.positions.begin() + n,
                           [](int16_t p) { return p != 0; });
        if (answered) {
            deviceResponding_ = true;
            controlPanelBackend_->setDeviceResponded(true);
            controlSlidersSynced_ = false;
            applyLinkSettings();
            applyDefaultControlMode();
            updateTactilePollMode();
            pollTimer_->setInterval(mainPollIntervalMs_);
            startPollTimerIfReady();
        }
    }

    // The sliders take the hand's position once it is at rest: a hand that
    // answers again may still be on its way to where it was sent. Two polls
    // alike are not enough: a busy window may read one poll's answer twice.
    if (!samePose(restPose_, snapshot.positions)) {
        restPose_ = snapshot.positions;
        restClock_.start();
    }
    const bool atRest = restClock_.isValid() && restClock_.elapsed() >= kRestMs;
    lastPositions_ = snapshot.positions;
    lastTemperatures_ = snapshot.temperatures;
    lastCurrents_ = snapshot.currents;
    lastErrorCodes_.assign(snapshot.errorCodes.begin(), snapshot.errorCodes.end());

    if (controlPanelBackend_ && controlPanelBackend_->csvLogEnabled() && pollCsvLog_)
        appendPollCsvRow();

    if (jointMatrixBackend_)
        jointMatrixBackend_->updateJointData(lastPositions_, lastTemperatures_, lastCurrents_, lastErrorCodes_);
    if (jointCurveBackend_)
        jointCurveBackend_->appendAllJointSamples(lastPositions_, lastTemperatures_, lastCurrents_, lastErrorCodes_);
    if (handModelBackend_) {
        if (!snapshot.jointAngles.empty())
            handModelBackend_->updateFromJointAngles(snapshot.jointAngles, lastPositions_);
        else
            handModelBackend_->updateFromPositions(lastPositions_);
    }
    if (controlPanelBackend_ && !lastPositions_.empty()) {
        std::vector<uint16_t> labels;
        labels.reserve(lastPositions_.size());
        for (int16_t p : lastPositions_)
            labels.push_back(p < 0 ? 0 : static_cast<uint16_t>(p));
        controlPanelBackend_->updateDataLabels(labels);
        if (!controlSlidersSynced_ && deviceResponding_ && vendorInfoReceived_ && atRest)
            syncControlSliders();
    }

    const bool feedTactile = (currentPageIndex_ == 0
                              && (pressureRawTactileSupported_ || pressure3DInControlSupported_
                                  || pressureDownsampledTactileSupported_))
        || (currentPageIndex_ == 1 && pressurePageSupported_);
    if (!feedTactile)
        return;
    const int product = context ? context->productTypeInt() : 0;
    if (snapshot.tactileDownsampled)
        feedPressureDisplay(*snapshot.tactileDownsampled, pressureDownsampledBackend_, product);
    if (snapshot.tactileRaw)
        feedPressureDisplay(*snapshot.tactileRaw, pressureRawBackend_, product);
    if (snapshot.tactile3D && pressure3DBackend_)
        pressure3DBackend_->updateFingerData(*snapshot.tactile3D);

    const QMap<int, QList<int>>* sumsFrom = snapshot.tactileDownsampled ? &*snapshot.tactileDownsampled
        : snapshot.tactileRaw                                           ? &*snapshot.tactileRaw
                                                                        : nullptr;
    if (!sumsFrom || sumsFrom->isEmpty() || !jointCurveBackend_)
        return;
    QMap<int, int> sums;
    for (auto it = sumsFrom->cbegin(); it != sumsFrom->cend(); ++it) {
        int sum = 0;
        for (int v : it.value())
            sum += v;
        sums.insert(it.key(), sum);
    }
    jointCurveBackend_->updateTactileSums(sums, QDateTime::currentMSecsSinceEpoch());
}

void UserMainWindow::feedPressureDisplay(const QMap<int, QList<int>>& tactile, PressureDisplayBackend* backend,
                                         int productType)
{
    if (!backend)
        return;
    feedTactileMap(*backend, tactile, productType);
}

void UserMainWindow::syncControlSliders()
{
    AppContext* context = AppContext::instance();
    if (otaInProgress_.load() || !controlPanelBackend_ || !deviceResponding_ || !context || !context->connected()
        || !vendorInfoReceived_)
        return;
    const int n = controlPanelBackend_->jointCount();
    if (n == 0 || static_cast<int>(lastPositions_.size()) < n)
        return;
    std::vector<uint16_t> values;
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int16_t p = lastPositions_[static_cast<size_t>(i)];
        values.push_back(p < 0 ? 0 : static_cast<uint16_t>(p));
    }
    qDebug() << "[UserMainWindow] control slider sync:" << values.front() << "..." << values.back() << "joints=" << n;
    controlPanelBackend_->syncSliders(values);
    controlSlidersSynced_ = true;
}

// The strips over the joint table, the curves and the tactile view, their
// dimming, the preview's header and the tactile reads follow the polls: an
// answered poll shows the values live again, whatever positions it read.
void UserMainWindow::setValuesLive(bool live)
{
    const bool changed = live != valuesLive_;
    valuesLive_ = live;
    if (deviceInfo_.value(QStringLiteral("connected")).toBool() != live) {
        deviceInfo_.insert(QStringLiteral("connected"), live);
        emit deviceInfoChanged();
    }
    if (handModelBackend_)
        handModelBackend_->setDeviceResponded(live);
    if (changed)
        updateTactilePollMode();
}

void UserMainWindow::setWorkerTactileMode(int mode)
{
    if (pollWorker_)
        pollWorker_->tactileMode.store(mode);
}

void UserMainWindow::updateTactilePollMode()
{
    if (!pollWorker_)
        return;
    AppContext* context = AppContext::instance();
    const bool responding = context && context->connected() && valuesLive_;
    int mode = kTactileNone;
    if (!tactilePollEnabled_) {
        mode = kTactileNone;
    } else if (currentPageIndex_ == 0) {
        if (!responding)
            mode = kTactileNone;
        else if (pressure3DInControlSupported_)
            mode = kTactileThreeD;
        else if (previewPressureTabIndex_ == 1 && pressureDownsampledTactileSupported_)
            mode = kTactileDownsampled;
        else if (pressureRawTactileSupported_)
            mode = kTactileRaw;
        else if (pressureDownsampledTactileSupported_)
            mode = kTactileDownsampled;
    } else if (currentPageIndex_ == 1) {
        mode = responding && pressurePageSupported_ ? pressurePageTactileMode(currentPressureTab_) : kTactileNone;
    }
    setWorkerTactileMode(mode);
}

// What the pressure page's tab asks the worker to read.
int UserMainWindow::pressurePageTactileMode(int tabIndex) const
{
    if (pressure3DBackend_ && pressure3DBackend_->active())
        return kTactileThreeD;
    if (tabIndex == 1 && pressureRawTactileSupported_)
        return kTactileRaw;
    return kTactileDownsampled;
}

void UserMainWindow::onPressureTabSwitched(int tabIndex)
{
    currentPressureTab_ = tabIndex;
    if (!pollWorker_)
        return;
    AppContext* context = AppContext::instance();
    const bool shown = tactilePollEnabled_ && currentPageIndex_ == 1 && context && context->connected()
        && pressurePageSupported_;
    setWorkerTactileMode(shown ? pressurePageTactileMode(tabIndex) : kTactileNone);
}

void UserMainWindow::onPollFailed()
{
    if (otaInProgress_.load())
        return;
    deviceResponding_ = false;
    controlPanelBackend_->setDeviceResponded(false);
    setValuesLive(false);
    setWorkerTactileMode(kTactileNone);
    startPollTimerIfReady();
}

void UserMainWindow::setCurrentPageIndex(int index)
{
    const int v = std::clamp(index, 0, 4);
    if (v == currentPageIndex_)
        return;
    currentPageIndex_ = v;
    updateTactilePollMode();
    emit currentPageIndexChanged();
}

void UserMainWindow::setMainPollIntervalMs(int ms)
{
    const int v = std::clamp(ms, 1, 2000);
    if (v == mainPollIntervalMs_)
        return;
    mainPollIntervalMs_ = v;
    emit mainPollIntervalMsChanged();
    if (!pollTimer_)
        return;
    pollTimer_->setInterval(v);
    AppContext* context = AppContext::instance();
    if (pollTimerEnabled_ && context && context->connected() && vendorInfoReceived_ && !otaInProgress_.load())
        pollTimer_->start(v);
}

void UserMainWindow::setDebounceIntervalMs(int ms)
{
    const int v = std::clamp(ms, 0, 500);
    if (v == debounceIntervalMs_)
        return;
    debounceIntervalMs_ = v;
    emit debounceIntervalMsChanged();
    if (pollWorker_)
        pollWorker_->setDebounceIntervalMs(v);
    if (v == 0) {
        if (pollWorker_)
            pollWorker_->stopSendTimer();
        setPollTimerEnabled(false);
    } else if (!pollTimerEnabled_) {
        setPollTimerEnabled(true);
    }
    qDebug() << "[UserMainWindow] debounceIntervalMs changed to" << v;
}

void UserMainWindow::setPollTimerEnabled(bool enabled)
{
    if (pollTimerEnabled_ == enabled)
        return;
    pollTimerEnabled_ = enabled;
    emit pollTimerEnabledChanged();
    if (controlPanelBackend_)
        controlPanelBackend_->setRealtimeSliderEnabled(!enabled && debounceIntervalMs_ == 0);
    if (jointCurveBackend_)
        jointCurveBackend_->setAcceptPollPosition(pollTimerEnabled_ && pollPositionEnabled_);
    if (enabled) {
        AppContext* context = AppContext::instance();
        if (pollTimer_ && context && context->connected() && vendorInfoReceived_)
            startPollTimerIfReady();
        qDebug() << "[UserMainWindow] pollTimer enabled, restarting poll timer";
    } else {
        if (pollTimer_)
            pollTimer_->stop();
        qDebug() << "[UserMainWindow] pollTimer disabled, slider control in real-time mode";
    }
}

// Stores one poll read switch and hands it to the worker's flag of the same name.
bool UserMainWindow::setPollReadFlag(bool& member, std::atomic<bool> MainPollWorker::*workerFlag, bool enabled)
{
    if (!assignChanged(member, enabled))
        return false;
    if (pollWorker_)
        (pollWorker_->*workerFlag).store(enabled);
    return true;
}

void UserMainWindow::setPollPositionEnabled(bool enabled)
{
    if (!setPollReadFlag(pollPositionEnabled_, &MainPollWorker::pollPositionEnabled, enabled))
        return;
    if (jointCurveBackend_)
        jointCurveBackend_->setAcceptPollPosition(pollTimerEnabled_ && pollPositionEnabled_);
    emit pollPositionEnabledChanged();
}

void UserMainWindow::setPollCurrentEnabled(bool enabled)
{
    if (setPollReadFlag(pollCurrentEnabled_, &MainPollWorker::pollCurrentEnabled, enabled))
        emit pollCurrentEnabledChanged();
}

void UserMainWindow::setPollTemperatureEnabled(bool enabled)
{
    if (setPollReadFlag(pollTemperatureEnabled_, &MainPollWorker::pollTemperatureEnabled, enabled))
        emit pollTemperatureEnabledChanged();
}

void UserMainWindow::setPollErrorEnabled(bool enabled)
{
    if (setPollReadFlag(pollErrorEnabled_, &MainPollWorker::pollErrorEnabled, enabled))
        emit pollErrorEnabledChanged();
}

void UserMainWindow::setPreviewPressureTabIndex(int index)
{
    const int v = std::clamp(index, 0, 1);
    if (v == previewPressureTabIndex_)
        return;
    previewPressureTabIndex_ = v;
    emit previewPressureTabIndexChanged();
    updateTactilePollMode();
}

void UserMainWindow::setTactilePollEnabled(bool enabled)
{
    if (tactilePollEnabled_ == enabled)
        return;
    tactilePollEnabled_ = enabled;
    emit tactilePollEnabledChanged();
    updateTactilePollMode();
}

// ---------------------------------------------------------------------------
// Connecting, device probe and product changes

void UserMainWindow::onConnectFailed(const QString& message)
{
    emit showWarning(tr("连接失败"), message);
}

void UserMainWindow::applyLinkSettings()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    sdk::Kaldor* hand = context ? context->hand() : nullptr;
    if (!connection || !hand)
        return;
    const bool usb = connection->connectionType() == ConnectionType::Usb;
    const int receiveTimeout = usb ? 30 : currentFacts().receiveTimeoutMs;
    guardedHandCall("applyLinkSettings", [&] {
        hand->SetRequestInterval(4);
        hand->SetReceiveTimeout(receiveTimeout);
        if (!usb)
            hand->SetSendTimeout(100);
    });
}

void UserMainWindow::updateTactileCapabilities()
{
    AppContext* context = AppContext::instance();
    const TactileFlags f = tactileFlagsOf(currentFacts());
    if (assignChanged(pressureRawTactileCapable_, f.rawCapable))
        emit pressureRawTactileCapableChanged();
    if (assignChanged(pressureDownsampledTactileCapable_, f.downsampledCapable))
        emit pressureDownsampledTactileCapableChanged();
    if (assignChanged(pressure3DInControlCapable_, f.threeDCapable))
        emit pressure3DInControlCapableChanged();
}

// The capable and supported flags of the context's product on the current
// link, each signalled only on a change.
void UserMainWindow::updateTactileSupport()
{
    updateTactileCapabilities();
    AppContext* context = AppContext::instance();
    const ProductEntry& product = currentFacts();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    const ConnectionType kind = connection ? connection->connectionType() : ConnectionType::ZlgCan;
    const bool tactileLink = connection && kind != ConnectionType::Usb && kind != ConnectionType::Rs485;

    if (assignChanged(pressureRawTactileSupported_, pressureRawTactileCapable_ && tactileLink))
        emit pressureRawTactileSupportedChanged();
    if (assignChanged(pressure3DInControlSupported_, product.tactile == TactileKind::ThreeD && tactileLink)) {
        emit pressure3DInControlSupportedChanged();
        updateTactilePollMode();
    }
    if (assignChanged(pressureDownsampledTactileSupported_, pressureDownsampledTactileCapable_)) {
        emit pressureDownsampledTactileSupportedChanged();
        if (product.tactile != TactileKind::Matrix && previewPressureTabIndex_ != 0) {
            previewPressureTabIndex_ = 0;
            emit previewPressureTabIndexChanged();
        }
        updateTactilePollMode();
    }
}

void UserMainWindow::onConnectRequested()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!connection)
        return;
    const ProductEntry& product = currentFacts();

    context->setConnected(true);
    vendorInfoReceived_ = false;
    // A cache of its own for the new hand: what a poll of the hand before
    // still writes goes into the old one, and no value of that hand shows as
    // this one's.
    pollCache_ = std::make_shared<PollCache>();
    pollWorker_->setCache(pollCache_);
    reconnectScheduled_ = false;
    deviceResponding_ = false;
    valuesLive_ = false;

    // Queued ahead of every poll and command for the new hand; a worker still
    // inside a call on the hand of an earlier link is not waited for.
    if (pollWorker_)
        QMetaObject::invokeMethod(pollWorker_, &MainPollWorker::resumePolling, Qt::QueuedConnection);

    deviceInfo_.insert(QStringLiteral("canConnected"), true);
    deviceInfo_.insert(QStringLiteral("connected"), false);
    deviceInfo_.insert(QStringLiteral("upperComputer"), QString::fromLatin1(kAppVersion));
    emit deviceInfoChanged();

    connection->setConnectionState(true);
    applyLinkSettings();

    if (!product.gripperPage)
        jointMatrixBackend_->setConnected(true);
    controlPanelBackend_->setConnected(true, connection->handLink().session());
    if (!product.gripperPage) {
        handModelBackend_->setConnected(true);
        if (connection->handTypeIndex() == 0)
            handModelBackend_->setRightHand(true);
    }
    if (product.gripperPage)
        gr1Backend_->setConnected(true);
    otaBackend_->setExitEnabled(true);

    updateTactileSupport();
    pressure3DBackend_->setActive(product.tactile == TactileKind::ThreeD);

    QTimer::singleShot(timings().vendorFirstMs, this, &UserMainWindow::onTryVendorInfo);

    // Registered after the link is open, so that the exit handler comes
    // before the destructors of what the hand library made for it.
    abruptexit::removeStep(exitStep_);
    exitStep_ = abruptexit::addStep(
        QStringLiteral("the user window's link"), abruptexit::StepThread::Ui, [this](const QDeadlineTimer& deadline) {
            const QString open = releaseLinkWithin(int(std::max<qint64>(0, deadline.remainingTime())));
            if (open.isEmpty())
                qDebug() << "[UserMainWindow] no link stays open at the end of the process";
            else
                qWarning().noquote() << "[UserMainWindow] still open at the end of the process:" << open;
        });
}

void UserMainWindow::onTryVendorInfo()
{
    if (shuttingDown_)
        return;
    AppContext* context = AppContext::instance();
    sdk::Kaldor* hand = context ? context->hand() : nullptr;
    if (!hand || !context->connected()) {
        if (vendorRetryTimer_)
            vendorRetryTimer_->stop();
        return;
    }

    sdk::VendorInfo info;
    try {
        info = hand->GetVendorInfo();
    } catch (...) {
        info = sdk::VendorInfo{};
    }

    if (info.productModel.empty()) {
        if (!vendorRetryTimer_) {
            vendorRetryTimer_ = new QTimer(this);
            vendorRetryTimer_->setSingleShot(true);
            connect(vendorRetryTimer_, &QTimer::timeout, this, &UserMainWindow::onTryVendorInfo);
        }
        vendorRetryTimer_->start(timings().vendorRetryMs);
        return;
    }

    if (vendorRetryTimer_)
        vendorRetryTimer_->stop();
    applyLinkSettings();
    pollCache_->resetFailureCount();
    deviceResponding_ = true;
    valuesLive_ = true;
    vendorInfoReceived_ = true;

    updateDeviceInfo(info);
    refreshEnableHighlighted();

    giveHandToWorker();

    if (currentFacts().gripperPage) {
        gr1Backend_->refreshMode();
    } else {
        if (auto* tactile = dynamic_cast<sdk::ITactileSensor1DU16*>(hand))
            guardedHandCall("StartTactileSensors", [tactile] { tactile->StartTactileSensors(); });
        handModelBackend_->setDeviceResponded(true);
        controlPanelBackend_->setDeviceResponded(true);
        applyDefaultControlMode();
        if (pollTimer_ && !otaInProgress_.load()) {
            pollTimer_->setInterval(mainPollIntervalMs_);
            if (!pollTimer_->isActive())
                pollTimer_->start(mainPollIntervalMs_);
        }
        if (pollWorker_)
            updateTactilePollMode();
        controlSlidersSynced_ = false;
    }
    if (ConnectionBackend* connection = context->connectionBackend())
        connection->setConnectionState(true);
}

void UserMainWindow::applyDefaultControlMode()
{
    AppContext* context = AppContext::instance();
    if (!controlPanelBackend_ || !context || !currentFacts().motorSetPoints)
        return;
    qDebug() << "[UserMainWindow] K12 connected: switching control mode to POSITION";
    controlPanelBackend_->applyControlMode(0);
}

void UserMainWindow::refreshEnableHighlighted()
{
    AppContext* context = AppContext::instance();
    if (!enableDisableSupported_ || !context)
        return;
    sdk::PrivateKaldor* priv = context->privateHand();
    if (!priv)
        return;
    bool enabled = enableHighlighted_;
    try {
        enabled = priv->GetMotorEnable();
    } catch (...) {
        return;
    }
    if (enabled != enableHighlighted_) {
        enableHighlighted_ = enabled;
        emit enableHighlightedChanged();
    }
}

void UserMainWindow::updateDeviceInfo(const sdk::VendorInfo& info)
{
    AppContext* context = AppContext::instance();
    const int product = context ? context->productTypeInt() : 0;
    sdk::Kaldor* hand = context ? context->hand() : nullptr;

    int voltage = info.voltage;
    const bool defaultsTo24V = productFacts(sdk::ProductType(product)).defaultsTo24V;
    if (voltage <= 0 && defaultsTo24V)
        voltage = 24000;

    int deviceId = 0;
    if (hand)
        guardedHandCall("GetDeviceId", [&] { deviceId = hand->GetDeviceId(); });

    QString serial = toTrimmedQString(info.serialNumber);
    if (auto* priv = dynamic_cast<sdk::PrivateKaldor*>(hand)) {
        try {
            const QString fromPrivate = toTrimmedQString(priv->GetProductSerialNumber().ToString());
            if (!fromPrivate.isEmpty())
                serial = fromPrivate;
        } catch (...) {
            // the vendor answer's serial number stays
        }
    }

    deviceInfo_.insert(QStringLiteral("connected"), true);
    deviceInfo_.insert(QStringLiteral("productModel"), toTrimmedQString(info.productModel));
    deviceInfo_.insert(QStringLiteral("upperComputer"), QString::fromLatin1(kAppVersion));
    deviceInfo_.insert(QStringLiteral("swVersion"), versionText(info.softwareVersion));
    deviceInfo_.insert(QStringLiteral("hwVersion"), versionText(info.hardwareVersion));
    deviceInfo_.insert(QStringLiteral("voltage"), QString::number(voltage) + QStringLiteral(" mV"));
    deviceInfo_.insert(QStringLiteral("dof"), QString::number(unsigned(info.dof)));
    deviceInfo_.insert(QStringLiteral("deviceId"), QString::number(deviceId));
    deviceInfo_.insert(QStringLiteral("serialNumber"), serial);
    emit deviceInfoChanged();

    if (controlPanelBackend_)
        controlPanelBackend_->setLogDeviceInfo(deviceInfo_.value(QStringLiteral("productModel")).toString(),
                                               deviceInfo_.value(QStringLiteral("serialNumber")).toString(),
                                               deviceInfo_.value(QStringLiteral("swVersion")).toString());
}

void UserMainWindow::resetDeviceInfo()
{
    const QString model = deviceInfo_.value(QStringLiteral("productModel")).toString();
    deviceInfo_.clear();
    deviceInfo_.insert(QStringLiteral("connected"), false);
    deviceInfo_.insert(QStringLiteral("canConnected"), false);
    deviceInfo_.insert(QStringLiteral("upperComputer"), QString::fromLatin1(kAppVersion));
    emit deviceInfoChanged();
    if (controlPanelBackend_)
        controlPanelBackend_->setLogDeviceInfo(model, QString(), QString());
}

void UserMainWindow::onDisconnectRequested()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (context && currentFacts().gripperPage)
        gr1Backend_->setConnected(false);
    // The worker has no hand from here on. The connection backend lets go of
    // the link right after this signal: should the worker still be inside a
    // call on that hand, its lease keeps the link open until the call has
    // returned.
    stopPolling(false);
    if (pollWorker_)
        pollWorker_->requestStop();
    // A firmware update may still be inside the library with this link's hand:
    // it is asked to end (the device to leave its upgrade mode), and its lease
    // keeps the link open until its call has returned; nothing here waits for
    // it.
    if (firmwareCallRunning() && connection && connection->isPhysicallyConnected()) {
        firmwareDisconnected_ = true;
        firmware_->end(0);
    }
    if (connection && !context->connected())
        connection->setConnectionState(false);
}

void UserMainWindow::stopPolling(bool forFirmwareUpdate)
{
    deviceResponding_ = false;
    valuesLive_ = false;
    pollCache_->resetFailureCount();
    if (controlPanelBackend_)
        controlPanelBackend_->seqStopPlay();
    if (vendorRetryTimer_)
        vendorRetryTimer_->stop();
    if (pollTimer_)
        pollTimer_->stop();
    if (pollWorker_) {
        pollWorker_->paused.store(true);
        pollWorker_->tactileMode.store(kTactileNone);
        // Never waits: a firmware update calls the hand itself only once the
        // worker has answered that it is out of its call; a disconnect's link
        // closes once that call has returned.
        pollStack_->dropLease();
        QMetaObject::invokeMethod(pollWorker_, &MainPollWorker::pausePollingAndWaitIdle, Qt::QueuedConnection);
    }
    jointMatrixBackend_->setConnected(false);
    controlPanelBackend_->setConnected(false);
    handModelBackend_->setConnected(false);
    controlSlidersSynced_ = false;
    stopPollCsvLog();
    controlPanelBackend_->setCsvLogEnabled(false);
    if (forFirmwareUpdate)
        return;

    AppContext* context = AppContext::instance();
    if (context)
        context->setConnected(false);
    vendorInfoReceived_ = false;
    reconnectScheduled_ = false;
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (connection && connection->isPhysicallyConnected())
        connection->setConnectionState(false);
    otaBackend_->setExitEnabled(false);
    resetDeviceInfo();
}

void UserMainWindow::setEnableDisableSupported(bool supported)
{
    if (assignChanged(enableDisableSupported_, supported))
        emit enableDisableSupportedChanged();
}

void UserMainWindow::setControlPageSupported(bool supported)
{
    if (assignChanged(controlPageSupported_, supported))
        emit controlPageSupportedChanged();
}

void UserMainWindow::setPressurePageSupported(bool supported)
{
    if (assignChanged(pressurePageSupported_, supported))
        emit pressurePageSupportedChanged();
}

void UserMainWindow::giveHandToWorker()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!pollWorker_ || !context)
        return;
    pollStack_->setLease(connection ? connection->lease() : HandLease());
    pollWorker_->jointAnglesSupported.store(jointAnglesOf(sdk::ProductType(context->productTypeInt())));
}

void UserMainWindow::onProductTypeChangedFromConnection(sdk::ProductType product)
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : connectionBackend_;
    const int rememberedPage = currentPageIndex_;
    const bool connected = context && context->connected();
    // A running firmware update keeps the hand to itself, also when the
    // window's own flag was cleared by an exit the device did not confirm.
    const bool updating = otaInProgress_.load() || firmwareCallRunning();

    if (connected) {
        if (pollWorker_ && !updating)
            pollStack_->dropLease();
        if (pollTimer_)
            pollTimer_->stop();
        setWorkerTactileMode(kTactileNone);
    }

    const int jointCount = productJointCount(product);
    lastPositions_.resize(static_cast<size_t>(jointCount), 0);
    lastTemperatures_.resize(static_cast<size_t>(jointCount), 0);
    lastCurrents_.resize(static_cast<size_t>(jointCount), 0);
    lastErrorCodes_.resize(static_cast<size_t>(jointCount), 0);

    if (context)
        context->setProductType(product);
    updateTactileCapabilities();

    const ProductEntry& facts = productFacts(product);
    setControlPageSupported(facts.controlPage);
    setPressurePageSupported(false);
    setEnableDisableSupported(facts.enableDisable);
    pressure3DBackend_->setActive(facts.tactile == TactileKind::ThreeD);
    updateTactileSupport();

    jointMatrixBackend_->init(jointCount);
    jointCurveBackend_->init(jointCount);
    const int handType = connection ? connection->handTypeIndex() : 0;
    if (controlPanelBackend_) {
        controlPanelBackend_->initForProduct(product);
        controlPanelBackend_->setLeftHand(handType != 0);
        controlPanelBackend_->initControlModes(product);
    }
    if (vendorInfoReceived_ && deviceResponding_)
        controlSlidersSynced_ = false;
    if (handModelBackend_) {
        const sdk::ProductType selected = connection ? connection->productType() : product;
        handModelBackend_->configureForProduct(jointCount, productFacts(selected).modelPositionMax, handType == 0, selected);
    }
    otaBackend_->setExitUpgradeButtonVisible(facts.exitUpgrade);
    if (!updating) {
        otaInProgress_.store(false);
        otaExitRequested_.store(false);
    }

    const int page = std::clamp(rememberedPage, 0, 4);
    if (page != currentPageIndex_) {
        currentPageIndex_ = page;
        updateTactilePollMode();
        emit currentPageIndexChanged();
    }

    if (connected && !updating) {
        if (pollWorker_ && context) {
            giveHandToWorker();
            updateTactilePollMode();
        }
        if (pollTimer_ && !pollTimer_->isActive())
            pollTimer_->start();
    }

    if (controlPanelBackend_ && controlPanelBackend_->csvLogEnabled())
        startPollCsvLog();
    emit isGr1ProductChanged();
}

// ---------------------------------------------------------------------------
// Firmware update

void UserMainWindow::setupFirmwareUpdate()
{
    // The shared firmware run: its call on a thread of its own, its reports
    // in the library's order. A failure comes before the run's end.
    firmware_ = new HandFirmwareUpdate(this);
    firmware_->setStartDelay(timings().otaStartDelayMs);
    firmware_->setReconnectDelay(timings().reconnectDelayMs);
    // The update calls the hand once the poll worker is out of its call.
    firmware_->setPollPause([this](std::function<void()> idle) {
        if (pollStack_)
            pollStack_->release(std::move(idle));
        else
            idle();
    });
    firmware_->setReconnectSteps(
        [this] {
            if (ConnectionBackend* c = currentConnection())
                emit c->sliderConnectionChangedByUser(false);
        },
        [this] {
            reconnectScheduled_ = false;
            if (shuttingDown_)
                return;
            if (ConnectionBackend* c = currentConnection())
                emit c->sliderConnectionChangedByUser(true);
        });
    connect(firmware_, &HandFirmwareUpdate::abandoned, this, &UserMainWindow::onOtaAbandoned);
    connect(firmware_, &HandFirmwareUpdate::progress, this, &UserMainWindow::onOtaProgress);
    connect(firmware_, &HandFirmwareUpdate::failed, this, [this](const QString& message) {
        otaFailure_ = message;
        otaFailed_ = true;
    });
    connect(firmware_, &HandFirmwareUpdate::finished, this, [this] {
        if (std::exchange(otaFailed_, false))
            onOtaError(otaFailure_);
        else
            onOtaFinished();
    });
}

QString UserMainWindow::getOtaFirmwareDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/firmware"));
}

QString UserMainWindow::getOtaSaveLogDirectory() const
{
    return ensureDirectory(exportDir() + QStringLiteral("/OTA"));
}

QString UserMainWindow::suggestOtaSaveLogFileName() const
{
    const QString folder = getOtaSaveLogDirectory();
    const QString name = QStringLiteral("ota_log_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".txt");
    return QUrl::fromLocalFile(folder + QLatin1Char('/') + name).toString();
}

void UserMainWindow::onOtaFirmwareFileSelected(const QString& filePath)
{
    if (otaBackend_)
        otaBackend_->onFirmwareFileSelected(filePath);
}

void UserMainWindow::onOtaSaveLogFileSelected(const QString& filePath)
{
    if (otaBackend_)
        otaBackend_->onSaveLogFileSelected(filePath);
}

void UserMainWindow::startOtaUpdate(const QString& firmwarePath)
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!connection || !connection->hand() || !context->connected() || !otaBackend_) {
        if (otaBackend_) {
            otaBackend_->showLog(tr("设备未连接或OTA组件未初始化"));
            // The backend disabled its start button before asking; a refusal gives it back.
            restoreOtaStartButton();
        }
        return;
    }
    if (firmwarePath.isEmpty() || !QFileInfo(firmwarePath).isFile()) {
        otaBackend_->showLog(tr("固件文件路径无效或文件不存在"));
        restoreOtaStartButton();
        return;
    }

    otaInProgress_.store(true);
    otaSucceeded_ = false;
    otaResultKnown_ = false;
    // An exit confirmed during an earlier update must not filter this one's reports.
    otaExitRequested_.store(false);
    stopPolling(true);
    otaBackend_->setExitEnabled(true);
    otaBackend_->showLog(tr("开始使用 SDK 进行固件升级..."));
    // The run holds the lease of this link: after its wait it flashes the
    // hand it was started on or, when that went meanwhile, nothing.
    firmwareDisconnected_ = false;
    qDebug() << "[UserMainWindow::OTA] starting the firmware update, hand=" << static_cast<void*>(connection->hand());
    if (!firmware_->start(connection->lease(), firmwarePath))
        onOtaAbandoned();
}

void UserMainWindow::onOtaAbandoned()
{
    if (shuttingDown_)
        return;
    firmwareDisconnected_ = false;
    otaInProgress_.store(false);
    if (otaBackend_) {
        otaBackend_->showLog(tr("设备已断开，无法升级"));
        restoreOtaStartButton();
        otaBackend_->setExitEnabled(false);
    }
    resumePollingAfterOta();
}

QString UserMainWindow::otaProgressText(int currentPacket, int totalPackets, int status)
{
    AppContext* context = AppContext::instance();
    const bool gripper = context && currentFacts().firmware == FirmwareKind::Gripper;
    switch (status) {
    case 0:
        otaSucceeded_ = true;
        otaResultKnown_ = true;
        return tr("升级成功！");
    case 1: return tr("固件文件已加载，总包数: %1").arg(totalPackets);
    case 2: return tr("正在请求升级...");
    case 3: return tr("升级请求已接受，开始传输...");
    case 4: return gripper ? QString() : tr("传输进度: %1/%2").arg(currentPacket).arg(totalPackets);
    case 5: return tr("正在发送完成请求...");
    case 6: return tr("设备正在重启...");
    case 7: return gripper ? QString() : tr("正在验证升级结果...");
    case 8: return tr("设备已重连");
    case 9: return tr("第 %1 次请求未收到回复，正在重连...").arg(currentPacket);
    case -1: {
        otaSucceeded_ = false;
        otaResultKnown_ = true;
        if (currentPacket >= 0)
            return tr("升级提示: %1").arg(tr("设备错误码 %1").arg(currentPacket));
        QString reason;
        switch (currentPacket) {
        case -2: reason = tr("固件文件未找到"); break;
        case -3: reason = tr("固件文件为空"); break;
        case -4: reason = tr("升级请求超时"); break;
        case -5: reason = tr("重启超时"); break;
        case -6: reason = tr("数据传输超时"); break;
        case -7: reason = tr("CRC 校验失败"); break;
        default: reason = tr("SDK 错误: %1").arg(currentPacket); break;
        }
        return tr("升级提示: %1").arg(reason);
    }
    default: return QString();
    }
}

void UserMainWindow::onOtaProgress(int currentPacket, int totalPackets, int status)
{
    qDebug() << "[UserMainWindow::onOtaProgress] currentPacket=" << currentPacket << "totalPackets=" << totalPackets
             << "status=" << status;
    if (!otaBackend_)
        return;
    if (otaExitRequested_.load()) {
        if (status != 0 && status != -1)
            return;
        otaExitRequested_.store(false);
    }
    const QString text = otaProgressText(currentPacket, totalPackets, status);
    if (!text.isEmpty())
        otaBackend_->showLog(text);
}

void UserMainWindow::onOtaFinished()
{
    // A link taken over at a disconnect closes right after this; the user
    // asked for no link.
    const bool disconnectedMeanwhile = std::exchange(firmwareDisconnected_, false);
    otaInProgress_.store(false);
    if (otaBackend_)
        otaBackend_->setExitEnabled(false);
    if (otaResultKnown_ && otaSucceeded_ && !disconnectedMeanwhile) {
        otaResultKnown_ = false;
        otaSucceeded_ = false;
        scheduleReconnect();
        return;
    }
    const bool succeeded = otaResultKnown_ && otaSucceeded_;
    otaResultKnown_ = false;
    otaSucceeded_ = false;
    if (otaBackend_) {
        // The library's own error for the lost link says nothing of the cause.
        if (!succeeded && (disconnectedMeanwhile || !handConnected()))
            otaBackend_->showLog(tr("设备已断开，无法升级"));
        restoreOtaStartButton();
    }
    startPollTimerIfReady();
    resumePollingAfterOta();
}

void UserMainWindow::onOtaError(const QString& message)
{
    const bool disconnectedMeanwhile = std::exchange(firmwareDisconnected_, false);
    otaInProgress_.store(false);
    if (otaBackend_) {
        otaBackend_->showLog(tr("升级异常: %1").arg(message));
        if (disconnectedMeanwhile || !handConnected())
            otaBackend_->showLog(tr("设备已断开，无法升级"));
        restoreOtaStartButton();
        otaBackend_->setExitEnabled(false);
    }
    otaSucceeded_ = false;
    otaResultKnown_ = false;
    resumePollingAfterOta();
}

bool UserMainWindow::handConnected() const
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    return connection && connection->hand();
}

// After an update the start button comes back only while a hand is there to
// flash; a later connection enables it through the firmware page's model.
void UserMainWindow::restoreOtaStartButton()
{
    if (otaBackend_)
        otaBackend_->setStartUpdateEnabled(handConnected());
}

void UserMainWindow::scheduleReconnect()
{
    if (otaBackend_)
        otaBackend_->showLog(tr("升级完成，正在尝试重新连接..."));
    if (reconnectScheduled_ || otaInProgress_.load() || shuttingDown_)
        return;
    if (!currentConnection())
        return;
    reconnectScheduled_ = true;
    qDebug() << "[UserMainWindow] scheduleReconnect in" << timings().reconnectDelayMs << "ms:" << "OTA finished";
    firmware_->reconnect();
}

bool UserMainWindow::firmwareCallRunning() const
{
    return firmware_ && firmware_->isRunning();
}

void UserMainWindow::exitUpgradeMode()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    sdk::Kaldor* hand = connection ? connection->hand() : nullptr;
    if (!hand || !otaBackend_) {
        if (otaBackend_)
            otaBackend_->showLog(tr("设备未连接，无法退出升级"));
        return;
    }
    bool left = false;
    guardedHandCall("ExitUpgradeMode", [&] { left = hand->ExitUpgradeMode(0); });
    otaBackend_->setExitEnabled(false);
    if (!left) {
        // An update that was running goes on: the window still counts it.
        otaBackend_->showLog(tr("退出升级失败：设备无应答"));
        return;
    }
    otaInProgress_.store(false);
    otaBackend_->showLog(tr("退出升级成功"));
    otaExitRequested_.store(true);
    context->setConnected(true);
    if (pollWorker_)
        pollStack_->setLease(connection->lease());
    startPollTimerIfReady();
    connection->setConnectionState(true);
}

// ---------------------------------------------------------------------------
// CSV logs

void UserMainWindow::startPollCsvLog()
{
    AppContext* context = AppContext::instance();
    ConnectionBackend* connection = context ? context->connectionBackend() : nullptr;
    if (!connection)
        return;
    closeFileLog(pollCsvLog_);
    const QString folder = ensureDirectory(exportDir() + QStringLiteral("/poll_log"));
    // Named to the second: a log switched off and on again within it gets a
    // file of its own instead of a second header in the first one.
    const QString baseName = FileLog::freeBaseName(
        folder, QStringLiteral("%1_%2_f%3_h%4_%5")
                    .arg(productTag(connection->productType()),
                         sanitizeFileComponent(deviceInfo_.value(QStringLiteral("serialNumber")).toString().trimmed()),
                         sanitizeFileComponent(deviceInfo_.value(QStringLiteral("swVersion")).toString().trimmed()),
                         QString::fromLatin1(kAppVersion),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));

    const int n = csvJointCount();
    pollCsvColumns_ = n;
    const QString path = FileLog::filePathOf(folder, baseName);
    if (controlPanelBackend_)
        controlPanelBackend_->setCsvLogPath(path);
    pollCsvLog_ = newRunLog(this, controlPanelBackend_, &ControlPanelBackend::csvLogPath,
                             &ControlPanelBackend::setCsvLogPath);
    pollCsvLog_->begin(folder, baseName, csvHeader({"pos_%1", "temp_%1", "current_%1", "err_%1"}, n));

    qDebug() << "[UserMainWindow] CSV log started:" << path;
}

FileLog* UserMainWindow::pollCsvLog() const { return pollCsvLog_ ? pollCsvLog_->writer() : nullptr; }

FileLog* UserMainWindow::actionCsvLog() const { return actionCsvLog_ ? actionCsvLog_->writer() : nullptr; }

void UserMainWindow::appendPollCsvRow()
{
    // Every group has exactly as many cells as the header names, so columns never
    // shift when the hand returns fewer (or more) values than at the log's start.
    const int n = pollCsvColumns_;
    QStringList cells;
    cells.reserve(4 * n);
    auto group = [&](const auto& values) {
        for (int i = 0; i < n; ++i)
            cells << (i < static_cast<int>(values.size()) ? QString::number(values[static_cast<size_t>(i)])
                                                          : QStringLiteral("0"));
    };
    group(lastPositions_);
    group(lastTemperatures_);
    group(lastCurrents_);
    group(lastErrorCodes_);
    pollCsvLog_->writer()->enqueueRow(cells);
}

void UserMainWindow::stopPollCsvLog()
{
    if (pollCsvLog_) {
        qDebug() << "[UserMainWindow] CSV log stopped";
        closeFileLog(pollCsvLog_);
    }
    if (controlPanelBackend_)
        controlPanelBackend_->setCsvLogPath(QString());
}

void UserMainWindow::updateActionCsvLogPath()
{
    if (!controlPanelBackend_)
        return;
    if (!controlPanelBackend_->actionCsvLogEnabled()) {
        controlPanelBackend_->setActionCsvLogPath(QString());
        return;
    }
    const QString folder = ensureDirectory(exportDir() + QStringLiteral("/action_log"));
    // A free name: a switch turned on twice within a second must not
    // continue the first file.
    controlPanelBackend_->setActionCsvLogPath(freeFileName(
        folder + QLatin1Char('/') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
            + QStringLiteral("_action.csv"),
        QStringLiteral(".csv")));
}

void UserMainWindow::startActionCsvLog()
{
    if (actionCsvLog_)
        return;
    const QString path = controlPanelBackend_ ? controlPanelBackend_->actionCsvLogPath() : QString();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);

    const int n = csvJointCount();
    actionCsvLog_ = newRunLog(this, controlPanelBackend_, &ControlPanelBackend::actionCsvLogPath,
                               &ControlPanelBackend::setActionCsvLogPath);
    actionCsvLog_->begin(info.absolutePath(), info.completeBaseName(),
                         csvHeader({"cmd_pos_%1", "feed_pos_%1", "torque_%1", "velocity_%1", "current_%1", "temp_%1",
                                    "err_%1"},
                                   n));

    savedPollTimerEnabled_ = pollTimerEnabled_;
    if (pollWorker_) {
        pollWorker_->setActionCsvColumns(n);
        pollWorker_->setActionCsvLog(actionCsvLog_->sharedWriter());
        pollWorker_->setActionCsvLogEnabled(true);
    }
    if (pollTimer_)
        pollTimer_->stop();
    qDebug() << "[UserMainWindow] Action CSV log started, poll stopped (saved pollTimerEnabled="
             << savedPollTimerEnabled_ << "):" << path;
}

// Takes the action log away from the worker and ends it without waiting for
// the worker: a row the worker is making meanwhile still goes to the log it
// began with, which the worker's share keeps until then, and is dropped
// there. The log's own writer drains what was queued and closes the file
// before this returns, so a log begun next on the same file follows it.
void UserMainWindow::endActionLog()
{
    if (pollWorker_) {
        pollWorker_->setActionCsvLogEnabled(false);
        pollWorker_->setActionCsvLog(nullptr);
    }
    if (!actionCsvLog_)
        return;
    actionCsvLog_->end();
    actionCsvLog_->writer()->wait();
    closeFileLog(actionCsvLog_);
}

void UserMainWindow::endActionCsvLog()
{
    if (!actionCsvLog_)
        return;
    qDebug() << "[UserMainWindow] Action CSV log stopped";
    endActionLog();
    if (savedPollTimerEnabled_)
        startPollTimerIfReady();
    qDebug() << "[UserMainWindow] Action CSV log ended, poll timer restored to enabled=" << savedPollTimerEnabled_;
}

} // namespace corvane::hmi
