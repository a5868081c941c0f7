#include "LoginBackend.h"

#include "AppVersion.h"
#include "backends/engineering/CorvMainWindow.h"
#include "backends/user/UserMainWindow.h"
#include "legacy/windows/CanFdInterfaceWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/KeystoneInterfanceWidget.h"

#include <QApplication>
#include <QDebug>
#include <QFutureWatcher>
#include <QQmlEngine>
#include <QTranslator>
#include <QtConcurrent/QtConcurrentRun>

using corvane::hmi::AccountTable;
using corvane::hmi::LoginTarget;

LoginBackend* LoginBackend::s_instance_ = nullptr;

namespace {

const QString kVersion = QString::fromLatin1(corvane::hmi::kAppVersion);

} // namespace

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

void LoginBackend::setLoginFailed(bool failed)
{
    if (loginFailed_ == failed)
        return;
    loginFailed_ = failed;
    emit loginFailedChanged();
}

void LoginBackend::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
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
    if (!table.load(accountTablePath_, &problems) || !problems.isEmpty())
        qWarning() << "[LoginBackend] account table" << accountTablePath_ << problems;

    // The derivation runs on the pool; the watcher is a child of this
    // backend, so an answer that comes after the page is gone goes nowhere.
    setBusy(true);
    auto* watcher = new QFutureWatcher<LoginTarget>(this);
    connect(watcher, &QFutureWatcher<LoginTarget>::finished, this, [this, watcher, user] {
        const LoginTarget target = watcher->result();
        watcher->deleteLater();
        setBusy(false);
        finishLogin(user, target);
    });
    watcher->setFuture(QtConcurrent::run([table, user, pwd] { return table.match(user, pwd); }));
}

void LoginBackend::finishLogin(const QString& user, LoginTarget target)
{
    if (target == LoginTarget::None) {
        // Only the account name is logged, never what was typed as password.
        qWarning() << "[LoginBackend] login refused for account" << user;
        setLoginFailed(true);
        return;
    }
    setLoginFailed(false);

    switch (target) {
    case LoginTarget::UserWindow:
        openUserWindow();
        break;
    case LoginTarget::EngineeringWindow:
        launchCorvMode();
        break;
    default:
        openWidgetWindow(target);
        break;
    }
}

void LoginBackend::openUserWindow()
{
    setLoggedIn();
    userWindow_ = new corvane::hmi::UserMainWindow(corvane::kaldor::ProductType(0), engine_, nullptr);
    connect(userWindow_, &corvane::hmi::UserMainWindow::windowClosed, this, [this] {
        emit quitRequested();
        QCoreApplication::quit();
    });
    userWindow_->show();
}

void LoginBackend::launchCorvMode()
{
    qDebug() << "[LoginBackend] launchCorvMode() BEGIN, engine_=" << engine_;
    setLoggedIn();
    qDebug() << "[LoginBackend] destroyLoginWindow() done";
    qDebug() << "[LoginBackend] creating CorvMainWindow...";
    corvWindow_ = new corvane::hmi::CorvMainWindow(0, engine_, nullptr);
    qDebug() << "[LoginBackend] CorvMainWindow created:" << corvWindow_;
    connect(corvWindow_, &corvane::hmi::CorvMainWindow::windowClosed, this, [this] {
        emit quitRequested();
        QCoreApplication::quit();
    });
    qDebug() << "[LoginBackend] calling corv_main_window_->show()";
    corvWindow_->show();
    qDebug() << "[LoginBackend] launchCorvMode() END";
}

void LoginBackend::openWidgetWindow(LoginTarget target)
{
    QWidget* window = nullptr;
    switch (target) {
    case LoginTarget::Serial10:
    case LoginTarget::Serial4:
        serialWindow_ = new InterfanceNewWidge(kVersion, target == LoginTarget::Serial10 ? 10 : 4, nullptr);
        serialWindow_->setAttribute(Qt::WA_DeleteOnClose);
        window = serialWindow_;
        break;
    case LoginTarget::CanFd1:
    case LoginTarget::CanFd2:
    case LoginTarget::CanFd4: {
        const int model = target == LoginTarget::CanFd1 ? 1 : target == LoginTarget::CanFd2 ? 2 : 4;
        canFdWindow_ = new CanFdInterfaceWidget(model, kVersion, nullptr);
        canFdWindow_->setAttribute(Qt::WA_DeleteOnClose);
        window = canFdWindow_;
        break;
    }
    case LoginTarget::Keystone:
        keystoneWindow_ = new KeystoneInterfanceWidget(kVersion, nullptr);
        keystoneWindow_->setAttribute(Qt::WA_DeleteOnClose);
        window = keystoneWindow_;
        break;
    default:
        return;
    }
    connect(window, &QObject::destroyed, this, [this] { emit quitRequested(); });
    setLoggedIn();
    window->show();
}
