#include "Startup.h"

#include "AbruptExit.h"
#include "AppPaths.h"
#include "AsyncLogger.h"
#include "LoginBackend.h"
#include "LoginPictures.h"
#include "PageEngine.h"
#include "QuitSignals.h"
#include "SaveFile.h"
#include "platform/os/ProcessServices.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFileInfo>
#include <QIcon>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include <chrono>
#include <memory>
#include <thread>

namespace corvane::hmi {

namespace {

constexpr int kGuardLockWaitMs = 2000;
constexpr qint64 kGuardWindowMs = 1500;
constexpr auto kQuitWatchdogDelay = std::chrono::seconds(8);
// The last wait for the application log at the very end. A loaded disk can
// hold up the writer's first opening of the file for seconds, so this waits
// as long as a quit may take at all rather than the quit flush's 1500 ms.
constexpr int kFinalLogWaitMs = int(std::chrono::milliseconds(kQuitWatchdogDelay).count());

QString launchStampPath()
{
    return appDataDir() + QStringLiteral("/.launch_guard");
}

qint64 readLaunchStamp()
{
    QFile file(launchStampPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    const qint64 stamp = file.readAll().trimmed().toLongLong(&ok);
    return ok ? stamp : 0;
}

// The guard's check, with the stamp of an admitted start written by a thread
// of its own. That thread holds the guard's lock until the new stamp is in
// place, so another start, which waits for the lock before it reads the
// stamp, is refused exactly as if this start had written it itself; this
// start meanwhile builds its login window instead of waiting for the disk to
// confirm the stamp, which on a busy disk takes from milliseconds to seconds.
class LaunchGuard {
public:
    LaunchGuard() = default;
    LaunchGuard(const LaunchGuard&) = delete;
    LaunchGuard& operator=(const LaunchGuard&) = delete;
    ~LaunchGuard() { finish(); }

    // True refuses this start because the last admitted start was less than
    // 1500 ms ago.
    bool check()
    {
        auto guard = std::make_shared<os::NamedMutex>(QStringLiteral("KaldorBenchLaunchGuard"));
        // Without the lock within 2 s the check still runs, unlocked.
        if (guard->isValid())
            guard->tryLock(kGuardLockWaitMs);

        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        const qint64 stamp = readLaunchStamp();
        if (stamp >= 1 && now >= stamp && now - stamp < kGuardWindowMs)
            return true;

        // Replaced whole: a stamp cut short by a full disk would read as
        // another time. A stamp that cannot be written only weakens the guard.
        const QString path = launchStampPath();
        const QByteArray text = QByteArray::number(now);
        try {
            writer_ = std::thread([guard, path, text] {
                saveFileAtomically(path, text);
                guard->unlock();
            });
        } catch (...) {
            // No thread to spare: the stamp is written here, as the lock
            // still is ours.
            saveFileAtomically(path, text);
        }
        return false;
    }

    // Waits until the stamp is written and the lock given back.
    void finish()
    {
        if (writer_.joinable())
            writer_.join();
    }

private:
    std::thread writer_;
};

} // namespace

bool isSoftwareGlRenderer(const QString& renderer)
{
    // Mesa's rasterizers, and Windows' fallbacks where no driver is there.
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "microsoft basic render",
                             "gdi generic"}) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return renderer.startsWith(QLatin1String("SWR ")); // Mesa's older rasterizer
}

bool processorDrawsOpenGl(const SceneGraphFacts& facts)
{
    return facts.softwareForced || !facts.gpuDevice || isSoftwareGlRenderer(facts.renderer);
}

SceneGraphFacts machineSceneGraphFacts(bool askDriver)
{
    SceneGraphFacts facts;
    facts.userChose = !qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND");
    if (facts.userChose)
        return facts;
    const QByteArray forced = qgetenv("LIBGL_ALWAYS_SOFTWARE");
    facts.softwareForced = !forced.isEmpty() && forced != "0" && forced.compare("false", Qt::CaseInsensitive) != 0;
#ifdef Q_OS_LINUX
    // Without a device node of a graphics driver, OpenGL can only be drawn by
    // the processor; that is told without loading a driver at all.
    const QDir dri(QStringLiteral("/dev/dri"));
    facts.gpuDevice = !dri.entryList({QStringLiteral("renderD*"), QStringLiteral("card*")}, QDir::System).isEmpty()
        || QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
#endif
    if (askDriver && facts.gpuDevice && !facts.softwareForced) {
        // A device is there, but OpenGL may still not reach it (an X server
        // without direct rendering): the driver's own name tells.
        QOpenGLContext context;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        if (context.create() && context.makeCurrent(&surface)) {
            const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
            facts.renderer = text ? QString::fromLatin1(text) : QString();
            context.doneCurrent();
        }
    }
    return facts;
}

QString chooseSceneGraph()
{
    // Nothing is set: Qt Quick draws with OpenGL, by the processor (Mesa's
    // llvmpipe) where there is no GPU. The software scene graph would cost
    // less there, but it draws no 3D scene, and the user window's hand
    // preview is one; the scene graph is chosen once for the process, before
    // its first window, so no window gets it. The driver is not asked: no
    // choice hangs on its answer, and asking costs the start an OpenGL
    // context.
    const SceneGraphFacts facts = machineSceneGraphFacts(false);
    if (facts.userChose)
        return QStringLiteral("as set in the environment (QT_QUICK_BACKEND=%1, QSG_RHI_BACKEND=%2)")
            .arg(qEnvironmentVariable("QT_QUICK_BACKEND"), qEnvironmentVariable("QSG_RHI_BACKEND"));
    if (!processorDrawsOpenGl(facts))
        return QStringLiteral("OpenGL");
    return QStringLiteral("OpenGL, drawn by the processor (%1)")
        .arg(facts.softwareForced ? QStringLiteral("LIBGL_ALWAYS_SOFTWARE") : QStringLiteral("no graphics device"));
}

void substituteToolFonts()
{
    // The pages name the Windows faces. Where they are missing, the Chinese
    // face stands in for the YaHei family and its UI cut alike: left to the
    // machine's fallback the UI cut came out as a Latin face whose Chinese
    // characters were taken from a Japanese face, in the other glyph forms
    // and with a font of its own loaded for one button.
    const QStringList chinese{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei"),
                              QStringLiteral("sans-serif")};
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), chinese);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei UI"), chinese);
    QFont::insertSubstitutions(QStringLiteral("Consolas"),
                               {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                                QStringLiteral("monospace")});
}

namespace {

std::thread warmLoginFonts()
{
    // The first text laid out reads the font configuration and the system's
    // font list, which the font database then keeps for every thread. Read
    // here on a thread of its own while the UI thread loads the login page,
    // the page's first texts find it read (or wait for the rest under the
    // font database's lock) instead of reading it themselves once the page's
    // types are loaded. Only the list: the faces a text is set in are opened
    // by each thread for itself, and opened here they would be open twice.
    try {
        return std::thread([] { QFontDatabase::families(); });
    } catch (...) {
        // No thread to spare: the page's texts do it as they come.
        return {};
    }
}

} // namespace

bool checkLaunchGuard()
{
    LaunchGuard guard;
    return guard.check();
}

void startQuitWatchdog()
{
    try {
        std::thread([] {
            std::this_thread::sleep_for(kQuitWatchdogDelay);
            // The log's last line tells why it ends here: written, or put in
            // the file directly when the writer does not get to it in time.
            LogEntry entry;
            entry.level = QtCriticalMsg;
            entry.timeMs = QDateTime::currentMSecsSinceEpoch();
            entry.message = QStringLiteral("[QuitWatchdog] the quit did not end within %1 s: ending the process")
                                .arg(std::chrono::duration_cast<std::chrono::seconds>(kQuitWatchdogDelay).count());
            AsyncLogger::instance()->writeFatal(std::move(entry));
            os::terminateProcess(0);
        }).detach();
    } catch (...) {
        // Without a watchdog the quit still goes on; it just has no time bound.
    }
}

int runApplication(int argc, char** argv, const StartupOptions& options)
{
    // Marks the running tool for the life of the process; refuses nothing.
    os::createRunningMarker(QStringLiteral("KaldorBenchRunningMutex"));

    auto app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("CORVANE"));
    QCoreApplication::setApplicationName(QStringLiteral("Kaldor-Bench"));

    // Waited for at the end of the run, after the window has long been up.
    LaunchGuard launchGuard;
    if (launchGuard.check()) {
        app.reset();
        return 0;
    }

    // The login's background and the system's font list are read on threads
    // of their own while this one goes on to the page.
    LoginPictures loginPictures;
    substituteToolFonts();
    std::thread fontWarmer = warmLoginFonts();

    QDir::setCurrent(logsDir());
    qInstallMessageHandler(asyncLogMessageHandler);

    // The engine's own thread loads the login page's types (the modules it
    // imports, their plugins, the compiled page) from here on, while this
    // thread sets up the look; the page's load further down takes what it
    // loaded, waiting for what is still to come.
    auto* engine = newPageEngine();
    loginPictures.install(*engine);
    auto pageTypes = std::make_unique<QQmlComponent>(engine, options.loginPage, QQmlComponent::Asynchronous);

    QApplication::setStyle(QStringLiteral("windows"));

    // The watchdog first, so that it bounds the flush and everything after it.
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, app.get(), &startQuitWatchdog);
    QObject::connect(app.get(), &QCoreApplication::aboutToQuit, app.get(), &flushLogOnQuit);
    // A kill, Ctrl+C or the end of the session quits the same way.
    quitOnTerminationSignals(*app);

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/image/corvane.png")));
    app->setStyleSheet(QStringLiteral("* { font-family: 'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif; }"));

    auto format = std::make_unique<QSurfaceFormat>();
    format->setVersion(3, 2);
    format->setProfile(QSurfaceFormat::CoreProfile);
    format->setDepthBufferSize(24);
    format->setStencilBufferSize(8);
    QSurfaceFormat::setDefaultFormat(*format);

    qDebug().noquote() << "[main] scene graph:" << chooseSceneGraph();

    qDebug() << "[main] loading LoginPage.qml, engine=" << engine;
    engine->load(options.loginPage);
    pageTypes.reset();
    if (fontWarmer.joinable())
        fontWarmer.join();
    qDebug() << "[main] LoginPage.qml loaded, rootObjects count=" << engine->rootObjects().size();

    int exitCode = -1;
    if (!engine->rootObjects().isEmpty()) {
        auto* login = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
        if (LoginBackend* backend = LoginBackend::instance(); backend && login)
            backend->prepareWindowsOnceShown(*login);
        if (options.beforeEventLoop)
            options.beforeEventLoop(*app);
        // An end from inside the event loop that skips the quit (the X
        // server gone) still keeps what waits.
        abruptexit::arm(&startQuitWatchdog);
        exitCode = QApplication::exec();
        abruptexit::disarm();
    }

    // The engine takes the login's singleton with it, and the singleton the
    // main window it opened: that window's shutdown runs here, before the
    // application object goes.
    delete engine;
    format.reset();
    app.reset();
    // The quit flush ran before the tear-down (and not at all without a login
    // page): the process must not end before the writer has written every line
    // logged so far, the shutdown's included.
    AsyncLogger::instance()->waitUntilWritten(kFinalLogWaitMs);
    return exitCode;
}

} // namespace corvane::hmi

int kaldorbench_run(int argc, char** argv, void (*beforeEventLoop)(void* context), void* context)
{
    corvane::hmi::StartupOptions options;
    if (beforeEventLoop)
        options.beforeEventLoop = [beforeEventLoop, context](QApplication&) { beforeEventLoop(context); };
    return corvane::hmi::runApplication(argc, argv, options);
}
