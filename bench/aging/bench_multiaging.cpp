// Sixteen simulated hands aging at once, as an engineer runs the multi-device
// test: every device in mode 2 (positions, velocities and torques) with CSV
// recording, tactile, current and error reads on, the default 1000 ms step
// and the backend's 3 s serial port refresh. Measured over each run after a
// warm-up: the process's CPU time (every thread: the UI thread and the one
// that renders) as a share of one core, and its resident memory sampled every
// few seconds.
//
// The page is measured where its user waits: in the engineering window's
// design size (1600 x 900) and full screen (1920 x 1080), scrolled to its
// top as it opens, so two or three rows of panels show and the rest are
// below the view. Goal there: under 10% of one core, memory flat over the
// run. A window tall enough to show all sixteen panels at once (1600 x 3400,
// KB_AGING_BENCH_HEIGHT) is measured last as a diagnosis of what drawing
// every panel costs; no screen is that tall, so it is not judged.
//
// KB_AGING_BENCH_SECONDS sets the measured time of each size (default 20 s,
// the short CI run; 1800 for the half-hour run; the diagnosis runs at most
// 20 s), KB_AGING_BENCH_WARMUP the warm-up in seconds (default a quarter of
// the measured time, 5 to 15 s); the resident memory is printed every sample
// so its course shows. KB_AGING_SCREENSHOT=<png> saves the window at each
// size, at its top and scrolled (<png>-<size>-top.png, -scrolled.png), in
// English with KB_AGING_ENGLISH=1. The graphics path and its renderer are printed: off-screen
// runs draw with the software scene graph, runs on a display (xvfb-run) with
// the scene graph the tool chooses there (the one a user gets, judged
// whatever draws it), or OpenGL where QSG_RHI_BACKEND=opengl asks for it: a
// path the tool may not take, whose processor goal is not judged where the
// processor draws OpenGL. The memory goal is judged on every path.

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
#include <QTranslator>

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

int cyclesBegun(MultiAgingBackend& backend)
{
    int cycles = 0;
    for (int i = 0; i < kDevices; ++i)
        cycles += backend.agingCount(i);
    return cycles;
}

void BM_SixteenHandsAging(benchmark::State& state)
{
    const int seconds = kbbench::countFromEnvironment("KB_AGING_BENCH_SECONDS", 20, 1);
    const int warmupMs = qEnvironmentVariableIsSet("KB_AGING_BENCH_WARMUP")
                             ? std::max(0, qEnvironmentVariableIntValue("KB_AGING_BENCH_WARMUP")) * 1000
                             : std::min(15000, std::max(5000, seconds * 1000 / 4));
    const int diagnosisHeight = kbbench::countFromEnvironment("KB_AGING_BENCH_HEIGHT", 3400, 1);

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
        window->resize(1600, 900);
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

        int running = 0;
        for (int i = 0; i < kDevices; ++i)
            running += backend->isAgingRunning(i) ? 1 : 0;
        std::printf("\nsixteen hands aging, %d of %d running, %d s warm-up, %s, load average %.2f\n", running,
                    kDevices, warmupMs / 1000, qPrintable(kbbench::graphicsPath(window)), kbbench::loadAverage());
        kbbench::judgeOnlyTheToolsChoice(window);

        QObject* flickable = kbbench::itemNamed(window->contentItem(), QStringLiteral("deviceFlickable"));
        struct Size {
            int width;
            int height;
            bool judged;
            const char* what;
        };
        const Size sizes[] = {{1600, 900, true, "the engineering window's design size"},
                              {1920, 1080, true, "full screen"},
                              {1600, diagnosisHeight, false, "every panel on screen at once"}};
        double worstJudgedShare = 0;
        double measured = 0;
        for (const Size& size : sizes) {
            window->resize(size.width, size.height);
            if (flickable)
                flickable->setProperty("contentY", 0); // the page as it opens
            kbbench::runEvents(2000); // the new size's buffers and layers are made
            if (!qEnvironmentVariableIsEmpty("KB_AGING_SCREENSHOT") && flickable) {
                // The page at its top, then scrolled so that the panels of
                // the rows below enter the view part way.
                QString base = qEnvironmentVariable("KB_AGING_SCREENSHOT");
                base.chop(base.endsWith(QStringLiteral(".png")) ? 4 : 0);
                base += QStringLiteral("-%1x%2").arg(size.width).arg(size.height);
                window->grabWindow().save(base + QStringLiteral("-top.png"));
                const double end = flickable->property("contentHeight").toDouble() - flickable->property("height").toDouble();
                flickable->setProperty("contentY", std::max(0.0, std::min(end, size.height * 0.8)));
                kbbench::runEvents(500);
                window->grabWindow().save(base + QStringLiteral("-scrolled.png"));
                flickable->setProperty("contentY", 0);
                kbbench::runEvents(500);
            }
            const int measuredSeconds = size.judged ? seconds : std::min(seconds, 20);

            // The measured loop: the application as the engineer leaves it.
            const double rssStart = kbbench::residentMiB();
            double rssMax = rssStart;
            QElapsedTimer wall;
            wall.start();
            const double cpuStart = kbbench::processCpuSeconds();
            const int framesStart = frames;
            const int cyclesStart = cyclesBegun(*backend);
            const int sampleMs = std::min(5000, measuredSeconds * 1000 / 4);
            QString course = QString::number(rssStart, 'f', 1);
            while (wall.elapsed() < qint64(measuredSeconds) * 1000) {
                kbbench::runEvents(sampleMs);
                const double rss = kbbench::residentMiB();
                rssMax = std::max(rssMax, rss);
                course += QStringLiteral(" ") + QString::number(rss, 'f', 1);
            }
            const double cpu = kbbench::processCpuSeconds() - cpuStart;
            const double elapsed = double(wall.elapsed()) / 1000.0;
            measured += elapsed;
            const double fps = double(frames - framesStart) / elapsed;
            const double share = cpu / elapsed;
            const double growth = rssStart > 0 ? (rssMax - rssStart) / rssStart : 0;
            const QByteArray name = QStringLiteral("%1 x %2").arg(size.width).arg(size.height).toUtf8();

            std::printf("%s (%s, the page at its top): %.0f s measured, %d cycles begun, %.1f frames drawn per "
                        "second, %.1f ms of CPU per frame, load average %.2f\n",
                        name.constData(), size.what, elapsed, cyclesBegun(*backend) - cyclesStart, fps,
                        frames > framesStart ? cpu * 1000.0 / (frames - framesStart) : 0.0, kbbench::loadAverage());
            if (size.judged) {
                worstJudgedShare = std::max(worstJudgedShare, share);
                std::printf("CPU at %s: %.2f%% of one core, ratio %.2f of the goal (goal under %.0f%% of one core: "
                            "%s)\n",
                            name.constData(), share * 100.0, share / kCpuGoal, kCpuGoal * 100.0,
                            kbbench::verdict(share < kCpuGoal).c_str());
                std::printf("RSS at %s: %.1f MiB at the start, at most %.1f MiB: growth %.1f%% (goal: flat within "
                            "%.0f%%: %s)\n",
                            name.constData(), rssStart, rssMax, growth * 100.0, kRssGrowthGoal * 100.0,
                            kbbench::verdictOnEveryPath(growth <= kRssGrowthGoal).c_str());
            } else {
                std::printf("CPU at %s: %.2f%% of one core (a diagnosis, not judged: a window taller than any "
                            "screen)\n",
                            name.constData(), share * 100.0);
                std::printf("RSS at %s: %.1f MiB at the start, at most %.1f MiB: growth %.1f%%\n",
                            name.constData(), rssStart, rssMax, growth * 100.0);
            }
            std::printf("RSS at %s every %.0f s, MiB: %s\n", name.constData(), sampleMs / 1000.0,
                        qPrintable(course));
            state.counters[std::string("cpu_share_") + std::to_string(size.height)] = share;
        }
        backend->stopAll();
        kbbench::runEvents(300);
        state.SetIterationTime(measured);
        state.counters["cpu_share"] = worstJudgedShare;
        state.counters["devices_running"] = running;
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
    // KB_AGING_ENGLISH=1 shows the page in English, for its pictures.
    QTranslator english;
    if (qEnvironmentVariableIntValue("KB_AGING_ENGLISH") && english.load(QStringLiteral(":/i18n/app_en_US.qm")))
        QCoreApplication::installTranslator(&english);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
