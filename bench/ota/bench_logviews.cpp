// The tool's log views that grow line by line, each on screen as its page
// shows it and fed through its model as the tool feeds it: the firmware log
// and the system log of the user window, the universal firmware page's log,
// the resistance test's log, the engineering main page's aging log, the
// single-motor aging log and a multi-device aging device log. Each gets
// 4 900 lines first (events delivered every 50 lines, no frames), then 100
// more, each followed by the frame that shows it. Printed per view: the UI
// thread's processor time per line at 5 000 lines (those last 100 lines,
// their frames included) and the wall time of the first 4 900.
//
// KB_LOGVIEWS_LINES sets the total (default 5000); KB_LOGVIEWS_ONLY=<name
// part> runs only the views whose name holds it.

#include "tests/support/LogViewPages.h"

#include "../common/BenchEnv.h"
#include "../common/BenchHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Result {
    double cpuPerLineMs = 0;
    double wallPerLineMs = 0;
    double preloadSeconds = 0;
    bool ok = false;
};

Result measure(const kbtest::LogView& view, int total)
{
    Result r;
    if (!view.window)
        return r;
    const int measured = std::min(100, total);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < total - measured; ++i) {
        view.addLine(i);
        if (i % 50 == 49)
            QCoreApplication::processEvents();
    }
    if (view.settle)
        view.settle();
    kbbench::nextFrame(view.window);
    r.preloadSeconds = double(clock.nsecsElapsed()) / 1e9;

    double cpu = 0;
    clock.restart();
    for (int i = total - measured; i < total; ++i) {
        const double before = kbbench::threadCpuSeconds();
        view.addLine(i);
        if (view.settle)
            view.settle();
        if (!kbbench::nextFrame(view.window))
            return r;
        cpu += kbbench::threadCpuSeconds() - before;
    }
    r.wallPerLineMs = double(clock.nsecsElapsed()) / 1e6 / measured;
    r.cpuPerLineMs = cpu * 1000.0 / measured;
    r.ok = true;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    kbbench::useTemporaryHome(home.path());
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.qpa.*=false");
    kbbench::BenchApplication app(argc, argv);
    const int total = std::max(200, qEnvironmentVariableIsSet("KB_LOGVIEWS_LINES")
                                        ? qEnvironmentVariableIntValue("KB_LOGVIEWS_LINES")
                                        : 5000);
    const QString only = qEnvironmentVariable("KB_LOGVIEWS_ONLY");
    std::printf("log views, 1200x800, %d lines each\n", total);
    kbtest::LogViewPages pages;
    bool path = false;
    for (const QString& name : kbtest::LogViewPages::names()) {
        if (!only.isEmpty() && !name.contains(only, Qt::CaseInsensitive))
            continue;
        const kbtest::LogView view = pages.open(name);
        if (view.window && !path) {
            std::printf("graphics: %s\n", qPrintable(kbbench::graphicsPath(view.window)));
            path = true;
        }
        const Result r = measure(view, total);
        if (!r.ok)
            std::printf("%-34s could not be measured: %s\n", qPrintable(name), qPrintable(pages.error()));
        else
            std::printf("%-34s at %d lines: %.3f ms UI-thread time a line (%.3f ms wall), first %d lines in %.2f s\n",
                        qPrintable(name), total, r.cpuPerLineMs, r.wallPerLineMs, total - std::min(100, total),
                        r.preloadSeconds);
        std::fflush(stdout);
    }
    return 0;
}
