// Sixteen simulated hands aging at once, as an engineer runs the multi-device
// test: every device in mode 2 (positions, velocities and torques) with CSV
// recording, tactile, current and error reads on, the default 1000 ms step,
// the backend's 3 s serial port refresh, and the page with all sixteen panels
// on screen. Measured over the run after a warm-up: the process's CPU time as
// a share of one core, and its resident memory sampled every few seconds.
// Goal: under 10% of one core, memory flat after the warm-up.
//
// KB_AGING_BENCH_SECONDS sets the measured time (default 20 s, the short CI
// run; 1800 for the half-hour run), KB_AGING_BENCH_WARMUP the warm-up in
// seconds (default a quarter of the measured time, 5 to 15 s); the resident
// memory is printed every sample so its course shows. KB_AGING_BENCH_HEIGHT
// sets the window height (default tall enough to show every panel).
// KB_AGING_SCREENSHOT=<png> saves the window once the devices run. The
// graphics path and its renderer are printed: off-screen runs draw with the
// software scene graph, runs on a display (xvfb-run) with the scene graph the
// tool chooses there (the one a user gets, judged whatever draws it), or
// OpenGL where QSG_RHI_BACKEND=opengl asks for it: a path the tool may not
// take, whose processor goal is not judged where the processor draws OpenGL.
// The memory goal is judged on every path.

#include "backends/aging/MultiAgingBackend.h"
#include "backends/control/ActionConfigService.h"

#include "../common/BenchEnv.h"
#include "../common/BenchHome.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace corvane::hmi;

namespace {

constexpr double kCpuGoal = 0.10;        // share of one core
constexpr double kRssGrowthGoal = 0.05;  // growth after warm-up counted as flat
constexpr int kDevices = 16;

QString writeActions(const QString& dir)
{
    QJsonArray actions;
    const int poses[][10] = {{205, 2866, 0, 1433, 0, 0, 1147, 0, 860, 0},
                             {2252, 1433, 2866, 0, 4095, 4095, 0, 4095, 0, 4095},
                             {1200, 2000, 1500, 800, 2000, 2000, 600, 2000, 500, 2000}};
    const char* names[] = {"张开手", "握拳", "半握"};
    for (int a = 0; a < 3; ++a) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), QString::fromUtf8(names[a]));
        for (int j = 0; j < 10; ++j)
            o.insert(QStringLiteral("pos_axis_%1").arg(j + 1), poses[a][j]);
        actions.append(o);
    }
    const QString path = dir + QStringLiteral("/aging_actions.json");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(actions).toJson());
    return path;
}

void BM_SixteenHandsAging(benchmark::State& state)
{
    const int seconds = kbbench::countFromEnvironment("KB_AGING_BENCH_SECONDS", 20, 1);
    const int warmupMs = qEnvironmentVariableIsSet("KB_AGING_BENCH_WARMUP")
                             ? std::max(0, qEnvironmentVariableIntValue("KB_AGING_BENCH_WARMUP")) * 1000
                             : std::min(15000, std::max(5000, seconds * 1000 / 4));
    const int height = kbbench::countFromEnvironment("KB_AGING_BENCH_HEIGHT", 3400, 1);

    for (auto _ : state) {
        QTemporaryDir actionsDir;
        auto storeOwner = std::make_unique<QObject>();
        ActionConfigService::ensureInstance(storeOwner.get());
        ActionConfigService::instance()->loadFromFile(writeActions(actionsDir.path()));

        auto backend = std::make_unique<MultiAgingBackend>(nullptr);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport KaldorBench\nWindow { visible: true; color: Theme.panelBorder\n"
                          "  MultiAgingPage { objectName: \"page\"; anchors.fill: parent } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        if (!window) {
            state.SkipWithError(qPrintable(component.errorString()));
            return;
        }
        window->resize(1600, height);
        int frames = 0;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; });

        backend->setDeviceCount(kDevices);
        kbbench::runEvents(200); // the page builds its panels
        // Set up every panel through its controls, connect each device to a
        // hand of its own (CAN adapter i) and start them all from the bar.
        const QStringList names = backend->actionNames();
        const auto click = [](QObject* button) {
            if (button)
                QMetaObject::invokeMethod(button, "clicked");
        };
        for (int i = 0; i < kDevices; ++i) {
            auto* panel = qobject_cast<QQuickItem*>(kbbench::itemNamed(window->contentItem(), QStringLiteral("devicePanel%1").arg(i)));
            if (!panel) {
                state.SkipWithError("the page shows fewer panels than devices");
                return;
            }
            const auto set = [panel](const char* name, const char* property, const QVariant& value) {
                if (QObject* o = kbbench::itemNamed(panel, QString::fromLatin1(name)))
                    o->setProperty(property, value);
            };
            set("devCanIndex", "currentIndex", i);
            set("devAction0", "currentIndex", names.indexOf(QStringLiteral("张开手")));
            set("devAction1", "currentIndex", names.indexOf(QStringLiteral("握拳")));
            set("devAction2", "currentIndex", names.indexOf(QStringLiteral("半握")));
            set("devInfinite", "checked", true);
            set("devMixCtrlMode", "currentIndex", 2);
            set("devCsvLogBox", "checked", true);
            click(kbbench::itemNamed(panel, QStringLiteral("connectButton")));
        }
        click(kbbench::itemNamed(window->contentItem(), QStringLiteral("startAllButton")));
        kbbench::runEvents(warmupMs);
        if (!qEnvironmentVariableIsEmpty("KB_AGING_SCREENSHOT"))
            window->grabWindow().save(qEnvironmentVariable("KB_AGING_SCREENSHOT"));

        int running = 0;
        for (int i = 0; i < kDevices; ++i)
            running += backend->isAgingRunning(i) ? 1 : 0;

        // The measured loop: the application as the engineer leaves it.
        const double rssStart = kbbench::residentMiB();
        double rssMax = rssStart;
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = kbbench::processCpuSeconds();
        const int framesStart = frames;
        const int sampleMs = std::min(5000, seconds * 1000 / 4);
        QString course = QString::number(rssStart, 'f', 1);
        while (wall.elapsed() < qint64(seconds) * 1000) {
            kbbench::runEvents(sampleMs);
            const double rss = kbbench::residentMiB();
            rssMax = std::max(rssMax, rss);
            course += QStringLiteral(" ") + QString::number(rss, 'f', 1);
        }
        const double cpu = kbbench::processCpuSeconds() - cpuStart;
        const double elapsed = double(wall.elapsed()) / 1000.0;
        const double fps = double(frames - framesStart) / elapsed;
        const double rssEnd = kbbench::residentMiB();

        int cycles = 0;
        for (int i = 0; i < kDevices; ++i)
            cycles += backend->agingCount(i);
        backend->stopAll();
        kbbench::runEvents(300);

        const double share = cpu / elapsed;
        const double growth = rssStart > 0 ? (rssMax - rssStart) / rssStart : 0;
        state.SetIterationTime(elapsed);
        state.counters["cpu_share"] = share;
        state.counters["rss_start_MiB"] = rssStart;
        state.counters["rss_max_MiB"] = rssMax;
        state.counters["devices_running"] = running;
        std::printf("\nsixteen hands aging, %d of %d running, %.0f s measured after %d s warm-up, %d cycles begun\n",
                    running, kDevices, elapsed, warmupMs / 1000, cycles);
        std::printf("frames drawn: %.1f per second, %s, load average %.2f\n", fps,
                    qPrintable(kbbench::graphicsPath(window)), kbbench::loadAverage());
        std::printf("CPU: %.2f%% of one core, ratio %.2f of the goal (goal under %.0f%% of one core: %s)\n",
                    share * 100.0, share / kCpuGoal, kCpuGoal * 100.0, kbbench::verdict(share < kCpuGoal).c_str());
        std::printf("RSS: %.1f MiB after warm-up, at most %.1f MiB, %.1f MiB at the end: growth %.1f%% "
                    "(goal: flat within %.0f%%: %s)\n",
                    rssStart, rssMax, rssEnd, growth * 100.0, kRssGrowthGoal * 100.0,
                    kbbench::verdictOnEveryPath(growth <= kRssGrowthGoal).c_str());
        std::printf("RSS every %.0f s from the end of the warm-up, MiB: %s\n", sampleMs / 1000.0, qPrintable(course));
        root.reset();
        backend.reset();
    }
}

} // namespace

BENCHMARK(BM_SixteenHandsAging)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // Keep the CSV files out of the account's Documents folder.
    QTemporaryDir home;
    kbbench::useTemporaryHome(home.path());
    kbbench::BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
