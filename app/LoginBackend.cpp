#include "LoginBackend.h"

#include "PageEngine.h"
#include "WindowsLibrary.h"

#include <QApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTranslator>
#include <QWidget>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

using corvane::hmi::AccountTable;
using corvane::hmi::LoginTarget;

LoginBackend* LoginBackend::s_instance_ = nullptr;

LoginBackend::LoginBackend(QObject* parent)
    : QObject(parent)
    , accountTablePath_(AccountTable::defaultFilePath())
{
    qDebug() << "[LoginBackend] ctor this=" << this << "old s_instance_=" << s_instance_;
    if (!s_instance_)
        s_instance_ = this;
    translator_ = new QTranslator(this);

    AccountTable table;
    if (table.load(accountTablePath_))
        defaultAccount_ = table.userAccount();
}

LoginBackend::~LoginBackend()
{
    if (s_instance_ == this)
        s_instance_ = nullptr;
    dropPreparedWindows();
    // The main windows' shutdown runs here; the widget windows live on their own.
    delete userWindow_;
    userWindow_ = nullptr;
    delete corvWindow_;
    corvWindow_ = nullptr;
}

QStringList LoginBackend::languages() const
{
    return {QStringLiteral("简体中文"), QStringLiteral("English")};
}

void LoginBackend::setLanguageIndex(int index)
{
    if (index == languageIndex_)
        return;
    languageIndex_ = index;
    emit languageIndexChanged();
    QCoreApplication::removeTranslator(translator_);
    if (index != 0 && translator_->load(QStringLiteral(":/i18n/app_en_US.qm")))
        QCoreApplication::installTranslator(translator_);
    // The engines of Qt 6.4 do not re-evaluate their texts on a language
    // change by themselves; the page's engine is told here.
    if (QQmlEngine* engine = qmlEngine(this))
        engine->retranslate();
}

void LoginBackend::setLoggedIn()
{
    if (loggedIn_)
        return;
    loggedIn_ = true;
    emit loggedInChanged();
}

void LoginBackend::setLoginFailed(bool failed, bool tableFound)
{
    if (loginFailed_ == failed && accountTableFound_ == tableFound)
        return;
    loginFailed_ = failed;
    accountTableFound_ = tableFound;
    emit loginFailedChanged();
}

void LoginBackend::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

void LoginBackend::setWindowsLibraryFailed(bool failed)
{
    if (windowsLibraryFailed_ == failed)
        return;
    windowsLibraryFailed_ = failed;
    emit windowsLibraryFailedChanged();
}

void LoginBackend::login(const QString& user, const QString& pwd)
{
    qDebug() << "[LoginBackend] login() this=" << this << "s_instance_=" << s_instance_
             << "engine_=" << engine_;
    if (loggedIn_) {
        // One window per run: the page is hidden once a login has opened one.
        qWarning() << "[LoginBackend] login() ignored: already logged in";
        return;
    }
    if (busy_) {
        qWarning() << "[LoginBackend] login() ignored: a password check is running";
        return;
    }

    AccountTable table;
    QStringList problems;
    const bool tableFound = table.load(accountTablePath_, &problems);
    if (!tableFound || !problems.isEmpty())
        qWarning() << "[LoginBackend] account table" << accountTablePath_ << problems;

    // The derivation runs on the pool; the watcher is a child of this
    // backend, so an answer that comes after the page is gone goes nowhere.
    auto* watcher = new QFutureWatcher<LoginTarget>(this);
    connect(watcher, &QFutureWatcher<LoginTarget>::finished, this, [this, watcher, user, tableFound] {
        const LoginTarget target = watcher->result();
        watcher->deleteLater();
        setBusy(false);
        finishLogin(user, target, tableFound);
    });
    watcher->setFuture(QtConcurrent::run([table, user, pwd] { return table.match(user, pwd); }));
    // Told after the check has started: the page's busy look may have to be
    // built, and while the windows library loads that waits for the dynamic
    // loader, which the check need not.
    setBusy(true);
    prepareWindows();
}

// The same for every account and every answer, so that neither the page's
// time nor the check's tells anything about an account.
void LoginBackend::prepareWindows()
{
    using PrepareFunction = void (*)(LoginBackend*);
    if (preparing_ || loggedIn_)
        return;
    preparing_ = true;
    auto* loaded = new QFutureWatcher<void*>(this);
    connect(loaded, &QFutureWatcher<void*>::finished, this, [this, loaded] {
        const auto prepare = reinterpret_cast<PrepareFunction>(loaded->result());
        loaded->deleteLater();
        // A login that has opened its window meanwhile has opened it without
        // it; prepare() itself makes nothing a second time.
        if (prepare && !loggedIn_)
            prepare(this);
    });
    // LoginWindows::prepare (backends/login/LoginWindows.cpp). The plugins
    // of the modules the page imports load on another thread while the page
    // compiles, which starts as soon as the library is loaded.
    loaded->setFuture(QtConcurrent::run([] {
        // The password check's library is left to the check (a few
        // milliseconds of its time, more for a login made while this library
        // still loads): loaded here it would be memory the login window holds
        // before its user has logged in.
        void* prepare = corvane::hmi::windowsLibraryFunction("kaldorbench_prepare_login_windows");
        using LoadFunction = void (*)();
        if (const auto load = reinterpret_cast<LoadFunction>(
                corvane::hmi::windowsLibraryFunction("kaldorbench_load_page_plugins")))
            QThreadPool::globalInstance()->start(load);
        return prepare;
    }));
    // The window's engine needs nothing of the library: made meanwhile, on
    // this thread, after what is already waiting here (a login's check).
    QTimer::singleShot(0, this, [this] {
        if (loggedIn_ || preparedUserEngine_ || engine_)
            return;
        preparedUserEngine_ = corvane::hmi::newPageEngine();
        preparedUserEngine_->setParent(this);
    });
}

void LoginBackend::prepareWindowsOnceShown(QQuickWindow& login)
{
    connect(&login, &QQuickWindow::frameSwapped, this, &LoginBackend::prepareWindows,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void LoginBackend::dropPreparedWindows()
{
    QQmlApplicationEngine* const engine = std::exchange(preparedUserEngine_, nullptr);
    if (!engine)
        return;
    // An engine deleted while it compiles waits for its loader thread to
    // end, and that thread may be waiting for this one to set up a module's
    // plugin: neither would go on. A component asked for at once waits for
    // the compilation instead, doing meanwhile what the loader thread asks of
    // this thread; it is at most what is left of the page's compilation.
    // The engine's end tells its components the end of what they compiled,
    // and what they were told to do then must not be done on an engine that
    // is going.
    for (QQmlComponent* component : engine->findChildren<QQmlComponent*>(Qt::FindDirectChildrenOnly)) {
        if (component->isLoading())
            QQmlComponent(engine, component->url(), QQmlComponent::PreferSynchronous);
        QObject::disconnect(component, nullptr, engine, nullptr);
    }
    delete engine;
}

void LoginBackend::finishLogin(const QString& user, LoginTarget target, bool tableFound)
{
    // The page tells what the last login met.
    setWindowsLibraryFailed(false);
    if (target == LoginTarget::None) {
        // Only the account name is logged, never what was typed as password.
        qWarning() << "[LoginBackend] login refused for account" << user;
        setLoginFailed(true, tableFound);
        return;
    }
    setLoginFailed(false);

    openWindow(target);
    // Left when the login opened another window than the user main window,
    // or none.
    dropPreparedWindows();
}

void LoginBackend::openWindow(LoginTarget target)
{
    // LoginWindows::open (backends/login/LoginWindows.cpp).
    using OpenFunction = void (*)(LoginBackend*, int);
    QString error;
    const auto open = reinterpret_cast<OpenFunction>(
        corvane::hmi::windowsLibraryFunction("kaldorbench_open_login_window", &error));
    if (!open) {
        qCritical().noquote() << "[LoginBackend] the windows library cannot be loaded:" << error;
        setWindowsLibraryFailed(true);
        return;
    }
    open(this, int(target));
}
