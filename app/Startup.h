#pragma once

#include <QUrl>
#include <QtGlobal>

#include <functional>

class QApplication;

namespace corvane::hmi {

// The launch guard: true refuses this start because the last admitted start
// was less than 1500 ms ago. An admitted start rewrites the stamp
// appDataDir() + "/.launch_guard" (milliseconds since the epoch).
bool checkLaunchGuard();

// Starts a detached thread that ends the process with exit code 0 after 8 s,
// whatever is still running then, with a last line in the application log
// that says so. For aboutToQuit.
void startQuitWatchdog();

// What a start-up run may differ in; the defaults are the tool's.
struct StartupOptions {
    QUrl loginPage = QUrl(QStringLiteral("qrc:/KaldorBench/login/LoginPage.qml"));
    // Called after the login page has loaded, before the event loop runs.
    std::function<void(QApplication&)> beforeEventLoop;
};

// The whole life of the process: guard, folders, look, log, login page, event
// loop and tear-down. Returns the exit code.
int runApplication(int argc, char** argv, const StartupOptions& options = {});

} // namespace corvane::hmi

// runApplication() with the tool's options, for an executable that loads this
// library at run time (see app/main.cpp) and finds this function by its name.
// `beforeEventLoop`, when not null, is called with `context` after the login
// page has loaded, before the event loop runs.
extern "C" Q_DECL_EXPORT int kaldorbench_run(int argc, char** argv, void (*beforeEventLoop)(void* context),
                                             void* context);
