#pragma once

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace kbstartup {

inline qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Whether every visible picture under `item` has been decoded (or has
// failed): a frame drawn while one is still loading shows the window without
// it, and is not the window shown.
inline bool picturesDecoded(const QQuickItem* item)
{
    if (item->isVisible() && item->inherits("QQuickImageBase") && !item->property("source").toUrl().isEmpty()
        && item->property("status").toInt() == 2 /* Loading */)
        return false;
    for (const QQuickItem* child : item->childItems()) {
        if (!picturesDecoded(child))
            return false;
    }
    return true;
}

// Calls `shown` once, with the monotonic clock (ns) at the first presented
// frame of `window` that holds every visible picture decoded. The items are
// read as the frame is synchronized, when the UI thread waits for the
// renderer on any render loop; `shown` runs where the frame is presented.
// Later frames are not looked at.
template <typename F>
void onFirstWholeFrame(QQuickWindow* window, F shown)
{
    struct Watch {
        std::atomic<bool> whole {false};
        QMetaObject::Connection synchronizing;
        QMetaObject::Connection swapped;
    };
    auto watch = std::make_shared<Watch>();
    watch->synchronizing = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [window, watch] {
        watch->whole.store(picturesDecoded(window->contentItem()));
    }, Qt::DirectConnection);
    watch->swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [watch, shown] {
        if (!watch->whole.load())
            return;
        QObject::disconnect(watch->synchronizing);
        QObject::disconnect(watch->swapped);
        shown(monotonicNs());
    }, Qt::DirectConnection);
}

// On the window's first presented frame with its pictures: prints "main <ns>
// frame <ns>" (the monotonic clock at main() and at the frame) and ends the
// process without tearing anything down, which is not what is measured.
inline void reportFirstFrame(QQuickWindow* window, qint64 mainEntered)
{
    if (!window)
        return;
    onFirstWholeFrame(window, [mainEntered](qint64 now) {
        std::printf("main %lld frame %lld\n", static_cast<long long>(mainEntered), static_cast<long long>(now));
        std::fflush(stdout);
        _exit(0);
    });
}

} // namespace kbstartup
