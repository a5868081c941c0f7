// The tool's start-up with a few switches for tests:
//   --login-page URL     load another page (a missing one gives no root object)
//   --quit-after-start   quit as soon as the event loop runs
//   --hang-on-quit       block the UI thread forever once quitting has begun
#include "app/Startup.h"

#include <QApplication>
#include <QThread>
#include <QTimer>

#include <cstring>

int main(int argc, char** argv)
{
    corvane::hmi::StartupOptions options;
    bool quitAfterStart = false;
    bool hangOnQuit = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--login-page") == 0 && i + 1 < argc)
            options.loginPage = QUrl(QString::fromLocal8Bit(argv[++i]));
        else if (std::strcmp(argv[i], "--quit-after-start") == 0)
            quitAfterStart = true;
        else if (std::strcmp(argv[i], "--hang-on-quit") == 0)
            hangOnQuit = true;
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
    };
    return corvane::hmi::runApplication(argc, argv, options);
}
