#include "backends/user/UserMainWindow.h"
#include "backends/user/UserMainWindowParts.h"

#include "app/AbruptExit.h"
#include "app/AppContext.h"
#include "app/RunLog.h"
#include "app/PageEngine.h"
#include "app/PicturesAhead.h"
#include "backends/control/ActionConfigService.h"
#include "backends/control/ControlPanelBackend.h"
#include "backends/handmodel/HandModelBackend.h"
#include "backends/joints/JointCurveBackend.h"
#include "backends/joints/JointMatrixBackend.h"
#include "backends/ota/OtaBackend.h"
#include "backends/ota/HandFirmwareUpdate.h"
#include "backends/pressure/Pressure3DBackend.h"
#include "backends/pressure/PressureDisplayBackend.h"
#include "backends/user/Gr1Backend.h"
#include "connection/ConnectionBackend.h"
#include "connection/ProductCatalog.h"
#include "kaldor/kaldor.h"
#include "poll/MainPollWorker.h"
#include "poll/PollCache.h"
#include "poll/PollStack.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QMetaMethod>
#include <QMetaObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace corvane::hmi {

UserMainWindow* UserMainWindow::s_instance_ = nullptr;

namespace {

UserMainWindow::Timings& timingsStore()
{
    static UserMainWindow::Timings t;
    return t;
}

} // namespace

// The product facts and the helpers the window's files share
// (UserMainWindowParts.h).
namespace userwindow {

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

// Ends a CSV log: its writer drains the queued rows before it is deleted.
// A writer whose file keeps failing gives up after a few rows, and a stop
// cuts its pauses short, so this never holds the window for long.
void closeFileLog(RunLog*& log)
{
    delete log;
    log = nullptr;
}

ConnectionBackend* currentConnection()
{
    AppContext* context = AppContext::instance();
    return context ? context->connectionBackend() : nullptr;
}

} // namespace userwindow

using namespace userwindow;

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

} // namespace corvane::hmi
