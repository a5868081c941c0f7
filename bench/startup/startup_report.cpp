// Reports the first frame of the tool's login window for startup_login, and
// for a run to the user window, when the login began, when its password
// check ended and when that window presented its first frame; a frame counts
// once it holds the window's pictures.
#include "StartupReport.h"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace {

// Notes when the login's backend stops being busy: its password check has
// ended and the login goes on to the window, on the same turn of the UI
// thread. Told by the backend's own change notice, connected by its name:
// this library does not link the tool.
class CheckEnd : public QObject {
    Q_OBJECT
public:
    CheckEnd(QObject* backend, long long* endedNs)
        : QObject(backend)
        , backend_(backend)
        , endedNs_(endedNs)
    {
        const QMetaObject* type = backend->metaObject();
        const QMetaMethod changed = type->method(type->indexOfSignal("busyChanged()"));
        const QMetaMethod failed = type->method(type->indexOfSignal("loginFailedChanged()"));
        const QMetaMethod note = metaObject()->method(metaObject()->indexOfSlot("note()"));
        const QMetaMethod refused = metaObject()->method(metaObject()->indexOfSlot("refused()"));
        connected_ = changed.isValid() && failed.isValid()
            && QObject::connect(backend, changed, this, note, Qt::DirectConnection)
            && QObject::connect(backend, failed, this, refused, Qt::DirectConnection);
    }
    bool connected() const { return connected_; }

public slots:
    void note()
    {
        if (*endedNs_ == 0 && !backend_->property("busy").toBool())
            *endedNs_ = kbstartup::monotonicNs();
    }
    // A refused login opens no window: said at once, not waited for.
    void refused()
    {
        if (!backend_->property("loginFailed").toBool())
            return;
        std::printf("login refused\n");
        std::fflush(stdout);
        _exit(4);
    }

private:
    QObject* backend_;
    long long* endedNs_;
    bool connected_ = false;
};

} // namespace

// `context` points to the monotonic time (ns) at which main() was entered.
extern "C" Q_DECL_EXPORT void kb_report_first_frame(void* context)
{
    const long long mainEntered = *static_cast<const long long*>(context);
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
// "main <ns> frame <ns> login <ns> checked <ns> shown <ns>" (the monotonic
// clock; "checked" when the password check ended) and ends.
extern "C" Q_DECL_EXPORT void kb_report_user_window(void* context)
{
    const long long mainEntered = *static_cast<const long long*>(context);
    auto* login = qobject_cast<QQuickWindow*>(QGuiApplication::topLevelWindows().value(0));
    if (!login)
        return;
    // The login's first frame, the login's start, the check's end.
    auto* shown = new long long[3] {0, 0, 0};
    kbstartup::onFirstWholeFrame(login, [login, shown](long long now) {
        shown[0] = now;
        // The login, from the UI thread.
        QMetaObject::invokeMethod(login, [login, shown] {
            QTimer::singleShot(qEnvironmentVariableIntValue("KB_STARTUP_LOGIN_AFTER_MS"), login, [login, shown] {
                QQmlEngine* engine = qmlEngine(login);
                QObject* backend = engine ? engine->singletonInstance<QObject*>(qmlTypeId("KaldorBench", 1, 0, "LoginBackend"))
                                          : nullptr;
                if (!backend || !(new CheckEnd(backend, &shown[2]))->connected()) {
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
            kbstartup::onFirstWholeFrame(quick, [mainEntered, shown](long long now) {
                std::printf("main %lld frame %lld login %lld checked %lld shown %lld\n", mainEntered, shown[0],
                            shown[1], shown[2], now);
                std::fflush(stdout);
                _exit(0);
            });
            return;
        }
    });
    look->start();
}

#include "startup_report.moc"
