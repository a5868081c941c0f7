#pragma once

#include <QObject>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace kbstartup {

inline qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// On the window's first presented frame: prints "main <ns> frame <ns>" (the
// monotonic clock at main() and at the frame) and ends the process without
// tearing anything down, which is not what is measured.
inline void reportFirstFrame(QQuickWindow* window, qint64 mainEntered)
{
    if (!window)
        return;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [mainEntered] {
        std::printf("main %lld frame %lld\n", static_cast<long long>(mainEntered),
                    static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        _exit(0);
    }, Qt::DirectConnection);
}

} // namespace kbstartup
