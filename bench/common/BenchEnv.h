#pragma once

// What the chart benchmarks share: the graphics path a run took, named the
// same way in every report, and how a frame is waited for.

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QString>
#include <QTimer>

#include "app/Startup.h"
#include "tests/support/QuickItems.h"

#include "Figures.h"
#include "Verdict.h"


#include <algorithm>
#include <cstdio>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kbbench {

// Whether the caller's environment chose the scene graph (QT_QUICK_BACKEND,
// QSG_RHI_BACKEND), as read by chooseGraphicsPath before it sets anything:
// then the run is not on the tool's own choice.
inline bool& callerChoseSceneGraph()
{
    static bool chose = false;
    return chose;
}

// Before the application object: an off-screen run draws with the software
// scene graph; on a display the scene graph is the one the tool chooses
// (see toolsGraphicsPath), unless QT_QUICK_BACKEND or QSG_RHI_BACKEND sets
// it (QSG_RHI_BACKEND=opengl: OpenGL whatever draws it). A window's update
// requests wait the platform's idle time (5 ms) before they render;
// QCustomPlot's immediate repaints do not, so for a comparison with it
// (`immediateUpdates`) neither does the window.
inline void chooseGraphicsPath(bool immediateUpdates)
{
    callerChoseSceneGraph() = corvane::hmi::machineSceneGraphFacts(false).userChose;
    if (immediateUpdates && qEnvironmentVariableIsEmpty("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}

// With the application object made, before the first window: the scene
// graph the tool's start-up chooses on this machine, the one its user gets.
inline void toolsGraphicsPath()
{
    corvane::hmi::chooseSceneGraph();
}

// The application object of a benchmark of the tool's windows, made on the
// graphics path chosen above and then given the tool's own choice of scene
// graph, as the tool's start-up does.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv, bool immediateUpdates = false)
        : QApplication((chooseGraphicsPath(immediateUpdates), argc), argv)
    {
        toolsGraphicsPath();
    }
};

// The OpenGL renderer of this display ("llvmpipe (LLVM 15.0.6, 256 bits)" under
// Mesa), or empty where the platform offers no OpenGL.
inline QString openGlRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

// "software scene graph, platform offscreen" or "OpenGL scene graph
// (llvmpipe ...), platform xcb", for the window that was measured. Where the
// caller forced OpenGL that the processor draws, the goals of this run that
// depend on drawing are not judged (see Verdict.h); on the tool's own choice
// they are, whatever draws it.
inline QString graphicsPath(QQuickWindow* window)
{
    QString api = QStringLiteral("unknown");
    if (window && window->rendererInterface()) {
        switch (window->rendererInterface()->graphicsApi()) {
        case QSGRendererInterface::Software: api = QStringLiteral("software"); break;
        case QSGRendererInterface::OpenGL: api = QStringLiteral("OpenGL"); break;
        default: api = QStringLiteral("other"); break;
        }
    }
    QString text = api + QStringLiteral(" scene graph");
    if (api == QStringLiteral("OpenGL")) {
        const QString renderer = openGlRenderer();
        if (!renderer.isEmpty())
            text += QStringLiteral(" (renderer: %1)").arg(renderer);
        if (callerChoseSceneGraph() && corvane::hmi::isSoftwareGlRenderer(renderer))
            pathJudgement() = {false, "OpenGL asked for in the environment, not the tool's choice here, drawn by "
                                      "the processor (" + renderer.toStdString() + ")"};
    }
    if (callerChoseSceneGraph())
        text += QStringLiteral(", as the environment asked");
    else if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        text += QStringLiteral(", the tool's choice");
    return text + QStringLiteral(", platform ") + QGuiApplication::platformName();
}

// The tool never draws with the software scene graph itself: where a window
// may hold a 3D view it keeps OpenGL, drawn by the processor where there is
// no GPU. A window measured on the software scene graph (the off-screen runs
// are given it) is on a path the tool's user does not get here, so the goals
// of this run that depend on drawing are not judged: its rows are diagnosis.
// Called after graphicsPath for the window measured.
inline void judgeOnlyTheToolsChoice(QQuickWindow* window)
{
    if (window && window->rendererInterface()
        && window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        pathJudgement() = {false, "the software scene graph, not the tool's choice here (it keeps OpenGL)"};
}

// For the reader, beside a row's frame rates (a diagnosis, not a goal): the
// processor time a frame took on each side, the median of the rounds', for
// every thread of the process and for the UI thread alone. What the UI
// thread leaves is the drawing threads' (Qt Quick's render thread and the
// rasterizer's, where OpenGL is drawn by the processor). Each list holds one
// figure per round, in seconds per frame.
inline void printFrameProcessorTime(const char* ours, const std::vector<double>& oursProcess,
                                    const std::vector<double>& oursUi, const std::vector<double>& theirsProcess,
                                    const std::vector<double>& theirsUi)
{
    std::vector<double> oursOther;
    for (size_t i = 0; i < oursProcess.size() && i < oursUi.size(); ++i)
        oursOther.push_back(oursProcess[i] - oursUi[i]);
    std::printf("    processor time per frame, median of the rounds: %s %.2f ms (UI thread %.2f ms, the other "
                "threads %.2f ms), QCustomPlot %.2f ms (UI thread %.2f ms)\n",
                ours, median(oursProcess) * 1e3, median(oursUi) * 1e3, median(oursOther) * 1e3,
                median(theirsProcess) * 1e3, median(theirsUi) * 1e3);
}

// Delivers what a change posted (the scene's change notice, a chart's own
// repaint) and waits, without spinning, until the window has presented the
// frame that shows it. That is one frame: where delivering the change has
// already begun a frame (an item's own repaint request), that frame is the
// one waited for; a second one is asked for only when none began.
inline bool nextFrame(QQuickWindow* window, int timeoutMs = 5000)
{
    // Written on the thread that renders. Whether a swap is this change's
    // frame is told there, in the order the frames come: a frame that was
    // still on its way when the change came swaps before this one syncs.
    // The connections hold the state, so a call still running on that
    // thread after this wait has returned touches nothing of its stack.
    struct Frame {
        std::atomic<bool> begun {false};
        std::atomic<bool> shown {false};
    };
    const auto frame = std::make_shared<Frame>();
    bool swapped = false;
    QEventLoop loop;
    const auto started = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window, [frame] { frame->begun = true; }, Qt::DirectConnection);
    // Made before the connection that ends the wait, so it runs first.
    const auto presented = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [frame] {
            if (frame->begun)
                frame->shown = true;
        },
        Qt::DirectConnection);
    const auto done = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (!frame->shown)
            return; // a frame that began before this change was delivered
        swapped = true;
        loop.quit();
    });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (!frame->begun)
        window->update();
    if (!swapped) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(started);
    QObject::disconnect(presented);
    QObject::disconnect(done);
    return swapped;
}

// Counts the frames a window presents while it lives, whichever thread
// presents them: a frame loop that claims one frame per iteration shows it.
// The count is shared with the connection, so a swap still being counted on
// the render thread when the counter goes outlives it safely.
class FrameCounter {
public:
    explicit FrameCounter(QQuickWindow* window)
        : frames_(std::make_shared<std::atomic<long>>(0))
        , connection_(QObject::connect(
              window, &QQuickWindow::frameSwapped, window, [frames = frames_] { ++*frames; }, Qt::DirectConnection))
    {
    }
    ~FrameCounter() { QObject::disconnect(connection_); }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;
    long frames() const { return *frames_; }

private:
    std::shared_ptr<std::atomic<long>> frames_;
    QMetaObject::Connection connection_;
};

// The anchor of a frame rate on this graphics path: an empty Qt Quick window
// of the given size whose whole area changes colour every frame, presented
// `frames` times through nextFrame. Seconds per frame; 0 when no frame came.
// On a display whose OpenGL is drawn by the processor most of it is the
// buffer swap, which no window's content can avoid.
inline double emptyWindowFrameSeconds(int width, int height, int frames = 300)
{
    QQuickWindow window;
    window.resize(width, height);
    window.setColor(Qt::white);
    window.show();
    if (!nextFrame(&window))
        return 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < frames; ++i) {
        window.setColor(i % 2 ? QColor(Qt::white) : QColor(0xf0, 0xf0, 0xf0));
        if (!nextFrame(&window))
            return 0;
    }
    return double(clock.nsecsElapsed()) / 1e9 / frames;
}

// The item of that object name in an item tree (items made by repeaters
// hang in the item tree, not always in the object tree), or null.
using kbtest::itemNamed;

// Runs the event loop for `ms`, without spinning.
inline void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Where a frame picture of `name` goes: KB_BENCH_FRAME=<prefix> keeps each
// benchmark's last frames as <prefix><name>.png, a name of its own for every
// program, row and side; empty when no pictures are asked for.
inline QString framePicturePath(const QString& name)
{
    const QString prefix = qEnvironmentVariable("KB_BENCH_FRAME");
    return prefix.isEmpty() ? QString() : prefix + name + QStringLiteral(".png");
}

} // namespace kbbench
