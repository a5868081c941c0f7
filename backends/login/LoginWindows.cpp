// The windows a login opens, opened for LoginBackend, whose window accessors
// are defined here as well: this library knows the windows' types, the
// start-up library (which loads this one at the first login, see
// app/WindowsLibrary.h) does not.
#include "app/AppVersion.h"
#include "app/LoginBackend.h"
#include "backends/engineering/CorvMainWindow.h"
#include "backends/login/ModulePlugins.h"
#include "backends/user/UserMainWindow.h"
#include "legacy/windows/CanFdInterfaceWidget.h"
#include "legacy/windows/InterfanceNewWidge.h"
#include "legacy/windows/KeystoneInterfanceWidget.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QDebug>

#include <memory>
#include <utility>

using corvane::hmi::LoginTarget;

namespace corvane::hmi {

class LoginWindows {
public:
    static void open(LoginBackend& backend, LoginTarget target)
    {
        switch (target) {
        case LoginTarget::None:
            return;
        case LoginTarget::UserWindow:
            openUserWindow(backend);
            break;
        case LoginTarget::EngineeringWindow:
            launchCorvMode(backend);
            break;
        default:
            openWidgetWindow(backend, target);
            break;
        }
    }

    // While the login page waits: the user main window's page compiling on
    // the loader thread of the engine the backend has made meanwhile, or of
    // one made here (the engine of any other window is made with the window).
    // Its motor picture is decoded once a login begins, while the password is
    // checked, which takes longer than the decoding.
    static void prepare(LoginBackend& backend)
    {
        if (backend.engine_)
            return;
        std::unique_ptr<QQmlApplicationEngine> engine(std::exchange(backend.preparedUserEngine_, nullptr));
        engine = UserMainWindow::prepareEngine(std::move(engine));
        engine->setParent(&backend);
        QQmlApplicationEngine* const prepared = engine.release();
        backend.preparedUserEngine_ = prepared;
        if (backend.busy()) {
            UserMainWindow::decodePictureAhead(*prepared);
            return;
        }
        auto begun = std::make_shared<QMetaObject::Connection>();
        *begun = QObject::connect(&backend, &LoginBackend::busyChanged, prepared, [&backend, prepared, begun] {
            if (!backend.busy())
                return;
            QObject::disconnect(*begun);
            UserMainWindow::decodePictureAhead(*prepared);
        });
    }

private:
    // The login page's engine is not handed on (engine_ stays null): each
    // main window builds an engine of its own, whose import of the module
    // reads the module's qmldir in this library. The login page's engine had
    // imported the module before this library was loaded.
    static void openUserWindow(LoginBackend& backend)
    {
        backend.setLoggedIn();
        // On the engine prepared while the login page waited, if there is one.
        std::unique_ptr<QQmlApplicationEngine> prepared(std::exchange(backend.preparedUserEngine_, nullptr));
        if (prepared)
            prepared->setParent(nullptr); // the window's from here on
        auto* window = prepared && !backend.engine_
            ? new UserMainWindow(kaldor::ProductType(0), std::move(prepared), nullptr)
            : new UserMainWindow(kaldor::ProductType(0), backend.engine_, nullptr);
        backend.userWindow_ = window;
        QObject::connect(window, &UserMainWindow::windowClosed, &backend, [&backend] {
            emit backend.quitRequested();
            QCoreApplication::quit();
        });
        window->show();
    }

    static void launchCorvMode(LoginBackend& backend)
    {
        qDebug() << "[LoginBackend] launchCorvMode() BEGIN, engine_=" << backend.engine_;
        backend.setLoggedIn();
        qDebug() << "[LoginBackend] destroyLoginWindow() done";
        qDebug() << "[LoginBackend] creating CorvMainWindow...";
        auto* window = new CorvMainWindow(0, backend.engine_, nullptr);
        backend.corvWindow_ = window;
        qDebug() << "[LoginBackend] CorvMainWindow created:" << window;
        QObject::connect(window, &CorvMainWindow::windowClosed, &backend, [&backend] {
            emit backend.quitRequested();
            QCoreApplication::quit();
        });
        qDebug() << "[LoginBackend] calling corv_main_window_->show()";
        window->show();
        qDebug() << "[LoginBackend] launchCorvMode() END";
    }

    static void openWidgetWindow(LoginBackend& backend, LoginTarget target)
    {
        const QString version = QString::fromLatin1(kAppVersion);
        QWidget* window = nullptr;
        switch (target) {
        case LoginTarget::Serial10:
        case LoginTarget::Serial4:
            window = new InterfanceNewWidge(version, target == LoginTarget::Serial10 ? 10 : 4, nullptr);
            backend.serialWindow_ = window;
            break;
        case LoginTarget::CanFd1:
        case LoginTarget::CanFd2:
        case LoginTarget::CanFd4: {
            const int model = target == LoginTarget::CanFd1 ? 1 : target == LoginTarget::CanFd2 ? 2 : 4;
            window = new CanFdInterfaceWidget(model, version, nullptr);
            backend.canFdWindow_ = window;
            break;
        }
        case LoginTarget::Keystone:
            window = new KeystoneInterfanceWidget(version, nullptr);
            backend.keystoneWindow_ = window;
            break;
        default:
            return;
        }
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &QObject::destroyed, &backend, [&backend] { emit backend.quitRequested(); });
        backend.setLoggedIn();
        window->show();
    }
};

} // namespace corvane::hmi

// Found by its name (LoginBackend::prepareWindows).
extern "C" Q_DECL_EXPORT void kaldorbench_prepare_login_windows(LoginBackend* backend)
{
    corvane::hmi::LoginWindows::prepare(*backend);
}

// Found by its name (LoginBackend::prepareWindows), and run on a thread of
// its own beside the page's compilation.
extern "C" Q_DECL_EXPORT void kaldorbench_load_page_plugins()
{
    corvane::hmi::loadModulePlugins(corvane::hmi::UserMainWindow::pluginModules());
}

// Found by its name (LoginBackend::openWindow); `target` is a LoginTarget.
extern "C" Q_DECL_EXPORT void kaldorbench_open_login_window(LoginBackend* backend, int target)
{
    corvane::hmi::LoginWindows::open(*backend, LoginTarget(target));
}

corvane::hmi::UserMainWindow* LoginBackend::userWindow() const
{
    return static_cast<corvane::hmi::UserMainWindow*>(userWindow_);
}

corvane::hmi::CorvMainWindow* LoginBackend::corvWindow() const
{
    return static_cast<corvane::hmi::CorvMainWindow*>(corvWindow_);
}

InterfanceNewWidge* LoginBackend::serialWindow() const
{
    return static_cast<InterfanceNewWidge*>(serialWindow_.data());
}

CanFdInterfaceWidget* LoginBackend::canFdWindow() const
{
    return static_cast<CanFdInterfaceWidget*>(canFdWindow_.data());
}

KeystoneInterfanceWidget* LoginBackend::keystoneWindow() const
{
    return static_cast<KeystoneInterfanceWidget*>(keystoneWindow_.data());
}
