#pragma once

#include <QString>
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

// What the machine tells about the scene graph that draws the windows. Qt
// Quick draws with OpenGL unless the user chose otherwise in the environment
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND); where there is no GPU that OpenGL is
// drawn by the processor (Mesa's llvmpipe, as on many virtual machines and
// remote desktops).
struct SceneGraphFacts {
    bool userChose = false;      // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set
    bool softwareForced = false; // LIBGL_ALWAYS_SOFTWARE is set: Mesa draws with the processor
    bool gpuDevice = true;       // a graphics device node is there (or it cannot be told)
    QString renderer;            // the OpenGL renderer, asked only where a device is there
};
// True for the renderer names of OpenGL drawn by the processor.
bool isSoftwareGlRenderer(const QString& renderer);
// Whether OpenGL here is drawn by the processor, from the facts.
bool processorDrawsOpenGl(const SceneGraphFacts& facts);
// The facts of this machine; the OpenGL renderer is asked for (which takes
// the application object) only with `askDriver` and where a device is there.
SceneGraphFacts machineSceneGraphFacts(bool askDriver);
// The scene graph of the windows, before the first window, with the
// application object made: OpenGL on every machine, since the user window's
// 3D preview draws on nothing else, unless the user set one in the
// environment. Returns what it found, for the log.
QString chooseSceneGraph();

// The faces that stand in for the Windows faces the pages name, where those
// are not installed. Before the first window.
void substituteToolFonts();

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
