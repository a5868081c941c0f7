#pragma once

#include "../common/Figures.h"

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace kbstartup {

using kbbench::monotonicNs;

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

// Resident memory of this process, KiB.
inline long residentKiB()
{
    return long(kbbench::residentMiB() * 1024.0);
}

// With KB_STARTUP_IDLE_MS set: once the window has stood that long after its
// first frame and the process has then been idle for half a second (under
// 2 % of a core: whatever it prepares while its window waits has ended),
// prints "idle <ms after the frame> rss <KiB>" and ends. A process still busy
// 20 s after its frame is measured then, and says so ("busy" for "idle").
// Runs on the UI thread; `frameNs` is the first frame's clock.
inline void reportIdleMemory(QObject* owner, long long frameNs)
{
    const int leastMs = qEnvironmentVariableIntValue("KB_STARTUP_IDLE_MS");
    constexpr int kStepMs = 100;
    constexpr int kQuietSteps = 5;
    constexpr double kQuietShare = 0.02;
    constexpr long long kMostMs = 20000;
    auto* look = new QTimer(owner);
    auto last = std::make_shared<double>(kbbench::processCpuSeconds());
    auto quiet = std::make_shared<int>(0);
    QObject::connect(look, &QTimer::timeout, owner, [look, last, quiet, leastMs, frameNs] {
        const double cpu = kbbench::processCpuSeconds();
        *quiet = cpu - *last < kQuietShare * kStepMs / 1000.0 ? *quiet + 1 : 0;
        *last = cpu;
        const long long afterMs = (monotonicNs() - frameNs) / 1000000;
        const bool idle = afterMs >= leastMs && *quiet >= kQuietSteps;
        if (!idle && afterMs < kMostMs)
            return;
        look->stop();
        std::printf("%s %lld rss %ld\n", idle ? "idle" : "busy", afterMs, residentKiB());
        std::fflush(stdout);
        _exit(0);
    });
    look->start(kStepMs);
}

// Whether the run is to stay for its memory once idle (KB_STARTUP_IDLE_MS).
inline bool idleMemoryAsked()
{
    return qEnvironmentVariableIsSet("KB_STARTUP_IDLE_MS");
}

// On the window's first presented frame with its pictures: prints "main <ns>
// frame <ns> rss <KiB>" (the monotonic clock at main() and at the frame, the
// resident memory then) and ends the process without tearing anything down,
// which is not what is measured; or, where the idle memory is asked for,
// stays until then.
inline void reportFirstFrame(QQuickWindow* window, long long mainEntered)
{
    if (!window)
        return;
    onFirstWholeFrame(window, [window, mainEntered](long long now) {
        std::printf("main %lld frame %lld rss %ld\n", mainEntered, now, residentKiB());
        std::fflush(stdout);
        if (!idleMemoryAsked())
            _exit(0);
        QMetaObject::invokeMethod(window, [window, now] { reportIdleMemory(window, now); }, Qt::QueuedConnection);
    });
}

} // namespace kbstartup
