// Reports the first frame of the tool's login window for startup_login.
#include "StartupReport.h"

#include <QGuiApplication>
#include <QQuickWindow>

// `context` points to the monotonic time (ns) at which main() was entered.
extern "C" Q_DECL_EXPORT void kb_report_first_frame(void* context)
{
    const qint64 mainEntered = *static_cast<const long long*>(context);
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window))
            kbstartup::reportFirstFrame(quick, mainEntered);
    }
}
