// The user window's firmware update as a user runs it: a simulated KaldorM1
// on a ZLG CAN link, the firmware page on screen at 1200x800, and an image of
// 3 000 packets (3 072 000 bytes) flashed at the simulated hand's own pace
// (2 ms a packet, about 6 s). Every report of the hand becomes a line of the
// page's log. Measured per run:
//
// - the UI thread's processor time from the start of the update to the
//   frame that shows the page's success line, per progress line (the
//   window's whole work while it updates: the lines, the frames, the tool's
//   own log; with the software scene graph the frames are drawn on the UI
//   thread too);
// - the lag from the hand's success report (taken where the update's worker
//   reports it, on the worker's thread) to the frame that shows the page's
//   success line.
//
// The verdicts take the median of the runs (KB_OTA_BENCH_RUNS, default 3).
// Goals: under 1 ms a line, under 200 ms lag. The window draws with the scene
// graph the tool chooses on this machine, as a user's does.

#include "app/AsyncLogger.h"
#include "backends/ota/OtaBackend.h"
#include "backends/user/UserMainWindow.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"

#include "tests/support/LogViewPages.h"

#include "../common/BenchEnv.h"
#include "../common/BenchHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace corvane::hmi;
namespace sim = corvane::kaldor::sim;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPackets = 3000;
constexpr double kLineGoalMs = 1.0;
constexpr double kLagGoalMs = 200.0;

// When the update's worker passed on the hand's success report; written on
// the worker's thread.
std::atomic<Clock::rep> g_handSuccess{0};

void timingMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("[HandFirmwareUpdate] progress:")) && message.endsWith(QLatin1String("status= 0")))
        g_handSuccess.store(Clock::now().time_since_epoch().count());
    asyncLogMessageHandler(type, context, message);
}

struct Run {
    double cpuPerLineMs = 0;
    double lagMs = 0;
    double seconds = 0;
    int lines = 0;
    bool ok = false;
};

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    kbbench::useTemporaryHome(home.path());
    kbbench::BenchApplication app(argc, argv);
    qInstallMessageHandler(timingMessageHandler);
    const int runs = std::max(1, qEnvironmentVariableIsSet("KB_OTA_BENCH_RUNS")
                                     ? qEnvironmentVariableIntValue("KB_OTA_BENCH_RUNS")
                                     : 3);

    const QString image = home.filePath(QStringLiteral("firmware.bin"));
    {
        QFile f(image);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(kPackets * 1024, '\x5a')) != kPackets * 1024) {
            std::printf("cannot write the firmware image\n");
            return 1;
        }
    }

    sim::reset();
    UserMainWindow window(corvane::kaldor::ProductType::KaldorM1, nullptr, nullptr);
    auto* engine = window.findChild<QQmlApplicationEngine*>();
    auto* page = engine && !engine->rootObjects().isEmpty() ? qobject_cast<QQuickWindow*>(engine->rootObjects().first())
                                                            : nullptr;
    ConnectionBackend* connection = window.connectionBackend();
    OtaBackend* ota = window.otaBackend();
    if (!page || !connection || !ota) {
        std::printf("the user window did not load\n");
        return 1;
    }
    window.show();
    page->setVisibility(QWindow::Windowed);
    page->resize(1200, 800);
    window.setCurrentPageIndex(3);

    // Connect as the settings page does: the simulated ZLG CAN adapter.
    connection->setProductIndex(0);
    connection->setConnectionTypeIndex(connection->connectionTypeNames().indexOf(QStringLiteral("ZLGCAN")));
    const auto connected = [&] {
        return kbtest::logviews::runUntil(
            [&] { return connection->hand() && window.vendorInfoReceived() && ota->startUpdateEnabled(); }, 10000);
    };
    emit connection->sliderConnectionChangedByUser(true);

    // The log's scrolling view: the page's list of lines (or the flickable
    // that holds the log's text).
    QObject* logFlick = nullptr;
    kbtest::logviews::runUntil([&] {
        for (QQuickItem* item : page->findChildren<QQuickItem*>(QStringLiteral("otaLog"))) {
            if (!item->isVisible() || item->width() <= 0)
                continue;
            logFlick = item->property("view").value<QObject*>();
            for (QQuickItem* up = item->parentItem(); !logFlick && up; up = up->parentItem())
                if (up->inherits("QQuickFlickable"))
                    logFlick = up;
        }
        return logFlick != nullptr;
    }, 5000);
    if (!logFlick) {
        std::printf("the firmware page's log is not on screen\n");
        return 1;
    }
    // The frame that shows the success line: the first frame synchronized
    // with the line in the page's log and the log at its end. Both are read
    // while the scene is synchronized, when the items stand still.
    std::atomic<bool> successInLog{false};
    std::atomic<bool> successSynced{false};
    std::atomic<bool> successShown{false};
    std::atomic<Clock::rep> successFrame{0};
    QObject::connect(
        page, &QQuickWindow::beforeSynchronizing, page,
        [&] {
            if (successInLog && !successSynced && logFlick->property("atYEnd").toBool())
                successSynced = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        page, &QQuickWindow::frameSwapped, page,
        [&] {
            if (successSynced && !successShown) {
                successFrame.store(Clock::now().time_since_epoch().count());
                successShown.store(true);
            }
        },
        Qt::DirectConnection);
    int lines = 0;
    QObject::connect(ota, &OtaBackend::logTextChanged, page, [&] {
        ++lines;
        if (ota->logText().endsWith(QStringLiteral("升级成功！"))) {
            successInLog = true;
            page->update();
        }
    });

    std::printf("firmware update of %d packets, user window at 1200x800, %s\n", kPackets,
                qPrintable(kbbench::graphicsPath(page)));
    kbbench::judgeOnlyTheToolsChoice(page);
    std::vector<Run> results;
    for (int r = 0; r < runs; ++r) {
        Run run;
        if (!connected()) {
            std::printf("run %d: the hand did not connect\n", r + 1);
            break;
        }
        ota->clearLog();
        kbtest::logviews::runUntil([] { return false; }, 300); // settle

        lines = 0;
        successInLog = false;
        successSynced = false;
        successShown = false;
        g_handSuccess = 0;
        const double cpu0 = kbbench::threadCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        window.onOtaFirmwareFileSelected(image);
        const bool done = kbtest::logviews::runUntil([&] { return successShown.load(); }, 600000);
        const double cpu = kbbench::threadCpuSeconds() - cpu0;
        run.seconds = double(clock.nsecsElapsed()) / 1e9;
        run.lines = lines;
        if (!done || lines <= 0) {
            std::printf("run %d: no success line within 600 s (%d lines)\n", r + 1, lines);
            break;
        }
        if (g_handSuccess == 0) {
            std::printf("run %d: the update's worker never logged the hand's success report\n", r + 1);
            break;
        }
        run.cpuPerLineMs = cpu * 1000.0 / lines;
        run.lagMs = std::chrono::duration<double, std::milli>(Clock::duration(successFrame.load() - g_handSuccess.load()))
                        .count();

        // The window closes the link after the success and opens it again.
        kbtest::logviews::runUntil([&] { return !connection->hand(); }, 5000);
        run.ok = true;
        std::printf("run %d: %d lines in %.2f s, UI thread %.3f ms a line, lag to the success line %.1f ms\n",
                    r + 1, run.lines, run.seconds, run.cpuPerLineMs, run.lagMs);
        std::fflush(stdout);
        results.push_back(run);
    }
    // A run that failed says why above; the runs before it give no verdict.
    if (int(results.size()) < runs) {
        std::printf("firmware update of %d packets: %zu of %d runs ran (goal: every run runs: NOT met)\n", kPackets,
                    results.size(), runs);
        return 1;
    }
    std::vector<double> perLine;
    std::vector<double> lag;
    for (const Run& r : results) {
        perLine.push_back(r.cpuPerLineMs);
        lag.push_back(r.lagMs);
    }
    const double line = kbbench::median(perLine);
    const double late = kbbench::median(lag);
    std::printf("firmware update of %d packets, UI thread per progress line (median of %zu runs): %.3f ms "
                "(goal < %.0f ms: %s)\n",
                kPackets, results.size(), line, kLineGoalMs, kbbench::verdict(line < kLineGoalMs).c_str());
    std::printf("firmware update of %d packets, hand's success report to the page's success line (median of %zu "
                "runs): %.1f ms (goal < %.0f ms: %s)\n",
                kPackets, results.size(), late, kLagGoalMs, kbbench::verdict(late < kLagGoalMs).c_str());
    return 0;
}
