#pragma once

#include "AccountTable.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class CanFdInterfaceWidget;
class InterfanceNewWidge;
class KeystoneInterfanceWidget;
class QQmlApplicationEngine;
class QQuickWindow;
class QTranslator;
class QWidget;

namespace corvane::hmi {
class CorvMainWindow;
class LoginWindows;
class UserMainWindow;
} // namespace corvane::hmi

// Backend of the login page: the interface language and the login that opens
// the window of the matched account. The login page's engine constructs it as
// the singleton "LoginBackend" and owns it; destroying it deletes the main
// window it opened, which runs that window's shutdown.
//
// The windows live in the windows library (app/WindowsLibrary.h), which the
// first login that opens one loads: LoginWindows there opens them, and the
// accessors of the opened window below are defined there too
// (backends/login/LoginWindows.cpp).
class LoginBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex NOTIFY languageIndexChanged)
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(QString defaultAccount READ defaultAccount CONSTANT)
    Q_PROPERTY(bool loginFailed READ loginFailed NOTIFY loginFailedChanged)
    Q_PROPERTY(bool accountTableFound READ accountTableFound NOTIFY loginFailedChanged)
    Q_PROPERTY(QString accountTablePath READ accountTablePath CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool windowsLibraryFailed READ windowsLibraryFailed NOTIFY windowsLibraryFailedChanged)

public:
    explicit LoginBackend(QObject* parent = nullptr);
    ~LoginBackend() override;

    QStringList languages() const;
    int languageIndex() const { return languageIndex_; }
    void setLanguageIndex(int index);
    bool loggedIn() const { return loggedIn_; }
    // The user-role account of the table, filled in on the page.
    QString defaultAccount() const { return defaultAccount_; }
    // The last login matched no account.
    bool loginFailed() const { return loginFailed_; }
    // False when the last login found no account table (none at
    // accountTablePath(), or none readable there): the page then says where
    // it was looked for instead of blaming the account or password.
    bool accountTableFound() const { return accountTableFound_; }
    // A password is being checked; the page shows it and takes no new login.
    bool busy() const { return busy_; }
    // The last matched login opened nothing: the library of the windows
    // could not be loaded (the log has the loader's message).
    bool windowsLibraryFailed() const { return windowsLibraryFailed_; }

    // Checks the password on a pool thread (the hash derivation takes a
    // noticeable time by design) and opens the account's window when the
    // answer is back on this thread. Ignored while a check runs.
    Q_INVOKABLE void login(const QString& user, const QString& pwd);

    // Loads the windows library on the pool, makes the user main window's
    // engine meanwhile and, once the library is there, compiles the user main
    // page on that engine, while the page waits for an account and a
    // password: the runtime calls it when the login window has shown its
    // first frame, a login calls it too. Once per run; no window is
    // created or connected before a matched login opens it.
    void prepareWindows();
    // prepareWindows() once `login` has presented its first frame from now
    // on: not on the way of that frame, and done by the time its user has
    // typed an account and a password.
    void prepareWindowsOnceShown(QQuickWindow& login);
    // The backend the login page made, if it has made one.
    static LoginBackend* instance() { return s_instance_; }

    // appDataDir() + "/accounts.json".
    QString accountTablePath() const { return accountTablePath_; }

    corvane::hmi::UserMainWindow* userWindow() const;
    corvane::hmi::CorvMainWindow* corvWindow() const;
    InterfanceNewWidge* serialWindow() const;
    CanFdInterfaceWidget* canFdWindow() const;
    KeystoneInterfanceWidget* keystoneWindow() const;

signals:
    void languageIndexChanged();
    void loggedInChanged();
    void quitRequested();
    void loginFailedChanged();
    void busyChanged();
    void windowsLibraryFailedChanged();

private:
    friend class corvane::hmi::LoginWindows;

    void setLoggedIn();
    void setLoginFailed(bool failed, bool tableFound = true);
    void setBusy(bool busy);
    void setWindowsLibraryFailed(bool failed);
    void finishLogin(const QString& user, corvane::hmi::LoginTarget target, bool tableFound = true);
    void openWindow(corvane::hmi::LoginTarget target);
    void dropPreparedWindows();

    static LoginBackend* s_instance_;

    QQmlApplicationEngine* engine_ = nullptr;
    QTranslator* translator_ = nullptr;
    int languageIndex_ = 0;
    bool loggedIn_ = false;
    bool loginFailed_ = false;
    bool accountTableFound_ = true;
    bool busy_ = false;
    bool preparing_ = false;
    bool windowsLibraryFailed_ = false;
    // The opened window, as its base class: its own is not known here.
    QPointer<QWidget> serialWindow_;
    QPointer<QWidget> canFdWindow_;
    QPointer<QWidget> keystoneWindow_;
    QObject* corvWindow_ = nullptr;
    QObject* userWindow_ = nullptr;
    // Made while the login page waits (prepareWindows()): the user main
    // window's engine, with its page compiling once the windows library is
    // loaded. Taken by that window when a login opens it, kept over a refused
    // login, dropped when a login opens another window.
    QQmlApplicationEngine* preparedUserEngine_ = nullptr;
    QString accountTablePath_;
    QString defaultAccount_;
};
