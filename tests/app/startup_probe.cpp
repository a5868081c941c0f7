// The tool's start-up with a few switches for tests:
//   --login-page URL     load another page (a missing one gives no root object)
//   --quit-after-start   quit as soon as the event loop runs
//   --hang-on-quit       block the UI thread forever once quitting has begun
//   --login ACCOUNT PASSWORD
//                        log in on the login page; once the window it opens
//                        is up, print "opened: <its class>" and quit. Before
//                        and after, "windows library loaded: yes|no" tells
//                        whether the windows library is in the process.
//                        Where the login cannot load the windows library,
//                        print "login page: <the text it shows>" and end with 5.
//   --stay               with --login: leave the window open instead of quitting
//   --connect-com-log    with --login --stay on the user window: switch the
//                        library's communication log ("Com") on, connect the
//                        simulated hand, and once the system log shows 20 of
//                        the library's lines add the line "[probe] mark" to it
//                        and print "marked"
//   --say-running        print "running" once the event loop runs
//   --busy               once the event loop runs (after "running"), keep the
//                        UI thread busy for good
//   --library-folders    at the end, print "libraries from: <folder>" for
//                        each folder the tool's own libraries were mapped from
// This program links the start-up library alone, as the tool's executable
// loads it: the windows library comes in only if the login loads it.
#include "ToolLibraries.h"

#include "app/LoginBackend.h"
#include "app/Startup.h"

#include <QApplication>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

void printLibraryFolders()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    QStringList folders;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromLocal8Bit(line.mid(slash));
        const QString folder = path.section(QLatin1Char('/'), 0, -2);
        if (toolLibraryNames().contains(path.section(QLatin1Char('/'), -1)) && !folders.contains(folder))
            folders << folder;
    }
    for (const QString& folder : std::as_const(folders))
        std::printf("libraries from: %s\n", qPrintable(folder));
    std::fflush(stdout);
}

void printWindowsLibraryLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    const bool loaded = maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libkaldorbench_windows");
    std::printf("windows library loaded: %s\n", loaded ? "yes" : "no");
    std::fflush(stdout);
}

// The class of the window the login opened: a widget window's own, or the
// QML type of a page's window ("UserMainPage" of UserMainPage_QMLTYPE_3).
QString openedWindowClass(QWindow* loginWindow)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            return QString::fromLatin1(widget->metaObject()->className());
    }
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window != loginWindow && window->isVisible() && qobject_cast<QQuickWindow*>(window))
            return QString::fromLatin1(window->metaObject()->className()).section(QStringLiteral("_QMLTYPE_"), 0, 0);
    }
    return QStringLiteral("(none)");
}

void connectWithComLog(QQmlEngine* engine)
{
    QObject* window = engine->singletonInstance<QObject*>(qmlTypeId("KaldorBench", 1, 0, "UserMainWindow"));
    QObject* connection = window ? window->property("connectionBackend").value<QObject*>() : nullptr;
    QObject* hub = window ? window->property("controlPanelBackend").value<QObject*>() : nullptr;
    if (!connection || !hub) {
        std::printf("no user window\n");
        std::fflush(stdout);
        QCoreApplication::exit(3);
        return;
    }
    connection->setProperty("comLogEnabled", true);
    QMetaObject::invokeMethod(connection, "sliderConnectionChangedByUser", Q_ARG(bool, true));
    // The types are in the windows library, which this program does not
    // link: the log is read through its property, as the page reads it.
    auto* watch = new QTimer(hub);
    watch->setInterval(50);
    QObject::connect(watch, &QTimer::timeout, hub, [hub, watch] {
        if (hub->property("logText").toString().count(QStringLiteral("[kaldor] ")) < 20)
            return;
        watch->stop();
        QMetaObject::invokeMethod(hub, "appendLogLine", Q_ARG(QString, QStringLiteral("[probe] mark")));
        std::printf("marked\n");
        std::fflush(stdout);
    });
    watch->start();
}

void logIn(QApplication& app, const QString& account, const QString& password, bool stay, bool comLog)
{
    auto* loginWindow = qobject_cast<QQuickWindow*>(QGuiApplication::topLevelWindows().value(0));
    QQmlEngine* engine = loginWindow ? qmlEngine(loginWindow) : nullptr;
    auto* backend = engine ? engine->singletonInstance<LoginBackend*>(qmlTypeId("KaldorBench", 1, 0, "LoginBackend"))
                           : nullptr;
    if (!backend) {
        std::printf("no login backend\n");
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(3); });
        return;
    }
    printWindowsLibraryLoaded();
    // The window is built right after the page has been told to hide.
    QObject::connect(backend, &LoginBackend::loggedInChanged, &app, [loginWindow, engine, stay, comLog] {
        QTimer::singleShot(0, loginWindow, [loginWindow, engine, stay, comLog] {
            std::printf("opened: %s\n", qPrintable(openedWindowClass(loginWindow)));
            printWindowsLibraryLoaded();
            if (comLog)
                connectWithComLog(engine);
            if (stay)
                return;
            QApplication::closeAllWindows();
            QCoreApplication::quit();
        });
    });
    QObject::connect(backend, &LoginBackend::loginFailedChanged, &app, [] { QCoreApplication::exit(4); });
    QObject::connect(backend, &LoginBackend::windowsLibraryFailedChanged, &app, [loginWindow] {
        // The page's texts follow on their bindings' next evaluation.
        QTimer::singleShot(0, loginWindow, [loginWindow] {
            auto* text = loginWindow->findChild<QObject*>(QStringLiteral("libraryErrorText"));
            const bool shown = text && text->property("visible").toBool();
            std::printf("login page: %s\n", shown ? qPrintable(text->property("text").toString()) : "(nothing shown)");
            std::fflush(stdout);
            QCoreApplication::exit(5);
        });
    });
    backend->login(account, password);
}

} // namespace

int main(int argc, char** argv)
{
    corvane::hmi::StartupOptions options;
    bool quitAfterStart = false;
    bool hangOnQuit = false;
    bool stay = false;
    bool sayRunning = false;
    bool busy = false;
    bool comLog = false;
    bool libraryFolders = false;
    QString account;
    QString password;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--login-page") == 0 && i + 1 < argc)
            options.loginPage = QUrl(QString::fromLocal8Bit(argv[++i]));
        else if (std::strcmp(argv[i], "--quit-after-start") == 0)
            quitAfterStart = true;
        else if (std::strcmp(argv[i], "--hang-on-quit") == 0)
            hangOnQuit = true;
        else if (std::strcmp(argv[i], "--stay") == 0)
            stay = true;
        else if (std::strcmp(argv[i], "--say-running") == 0)
            sayRunning = true;
        else if (std::strcmp(argv[i], "--busy") == 0)
            busy = true;
        else if (std::strcmp(argv[i], "--connect-com-log") == 0)
            comLog = true;
        else if (std::strcmp(argv[i], "--library-folders") == 0)
            libraryFolders = true;
        else if (std::strcmp(argv[i], "--login") == 0 && i + 2 < argc) {
            account = QString::fromLocal8Bit(argv[++i]);
            password = QString::fromLocal8Bit(argv[++i]);
        }
    }
    options.beforeEventLoop = [=](QApplication& app) {
        if (hangOnQuit) {
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
                for (;;)
                    QThread::sleep(1);
            });
        }
        if (quitAfterStart)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        if (sayRunning) {
            QTimer::singleShot(0, &app, [] {
                std::printf("running\n");
                std::fflush(stdout);
            });
        }
        if (busy) {
            QTimer::singleShot(0, &app, [] {
                for (;;)
                    QThread::sleep(1);
            });
        }
        if (!account.isEmpty())
            logIn(app, account, password, stay, comLog);
    };
    const int exitCode = corvane::hmi::runApplication(argc, argv, options);
    if (libraryFolders)
        printLibraryFolders();
    return exitCode;
}
