// The tool's own start-up (the function main() runs) until the login window
// has shown its first frame; then it prints when that was and ends at once.
// Run by bench_startup, which compares it with startup_bare.
#include "app/Startup.h"

#include "StartupReport.h"

#include <QApplication>
#include <QQuickWindow>

int main(int argc, char** argv)
{
    const qint64 mainEntered = kbstartup::monotonicNs();
    corvane::hmi::StartupOptions options;
    options.beforeEventLoop = [mainEntered](QApplication&) {
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window))
                kbstartup::reportFirstFrame(quick, mainEntered);
        }
    };
    return corvane::hmi::runApplication(argc, argv, options);
}
