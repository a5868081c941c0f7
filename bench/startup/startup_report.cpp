// Reports the first frame of the tool's login window for startup_login, and
// for a run to the user window, when the login began and when that window
// presented its first frame; a frame counts once it holds the window's
// pictures.
#include "StartupReport.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

// `context` points to the monotonic time (ns) at which main() was entered.
extern "C" Q_DECL_EXPORT void kb_report_first_frame(void* context)
{
    const qint64 mainEntered = *static_cast<const long long*>(context);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            kbstartup::reportFirstFrame(quick, mainEntered);
    }
}

// Once the login window has shown its first frame with its pictures (and
// KB_STARTUP_LOGIN_AFTER_MS more, 0 by default), logs in with
// KB_STARTUP_ACCOUNT and KB_STARTUP_PASSWORD through the login's backend and
// waits for the window the login opens to present its first frame with every
// visible picture decoded (one still loading would leave it out); prints
// "main <ns> frame <ns> login <ns> shown <ns>" (the monotonic clock) and ends.
extern "C" Q_DECL_EXPORT void kb_report_user_window(void* context)
{
    const qint64 mainEntered = *static_cast<const long long*>(context);
    auto* login = qobject_cast<QQuickWindow*>(QGuiApplication::topLevelWindows().value(0));
    if (!login)
        return;
    auto* shown = new qint64[2] {0, 0}; // the login's first frame, the login's start
    kbstartup::onFirstWholeFrame(login, [login, shown](qint64 now) {
        shown[0] = now;
        // The login, from the UI thread.
        QMetaObject::invokeMethod(login, [login, shown] {
            QTimer::singleShot(qEnvironmentVariableIntValue("KB_STARTUP_LOGIN_AFTER_MS"), login, [login, shown] {
                QQmlEngine* engine = qmlEngine(login);
                QObject* backend = engine ? engine->singletonInstance<QObject*>(qmlTypeId("KaldorBench", 1, 0, "LoginBackend"))
                                          : nullptr;
                if (!backend) {
                    std::printf("no login backend\n");
                    std::fflush(stdout);
                    _exit(3);
                }
                shown[1] = kbstartup::monotonicNs();
                QMetaObject::invokeMethod(backend, "login", Q_ARG(QString, qEnvironmentVariable("KB_STARTUP_ACCOUNT")),
                                          Q_ARG(QString, qEnvironmentVariable("KB_STARTUP_PASSWORD")));
            });
        }, Qt::QueuedConnection);
    });
    // The window the login opens: looked for on every turn of the event loop
    // until it is there, then its first frame ends the run.
    auto* look = new QTimer(login);
    look->setInterval(1);
    QObject::connect(look, &QTimer::timeout, login, [look, login, shown, mainEntered] {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (!quick || quick == login || shown[1] == 0)
                continue;
            look->stop();
            const qint64 loginShown = shown[0];
            const qint64 loginBegan = shown[1];
            kbstartup::onFirstWholeFrame(quick, [mainEntered, loginShown, loginBegan](qint64 now) {
                std::printf("main %lld frame %lld login %lld shown %lld\n", static_cast<long long>(mainEntered),
                            static_cast<long long>(loginShown), static_cast<long long>(loginBegan),
                            static_cast<long long>(now));
                std::fflush(stdout);
                _exit(0);
            });
            return;
        }
    });
    look->start();
}
