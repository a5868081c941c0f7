// A complete twenty-joint resistance run (20 sweep files, about 1.8 million
// rows, made once by the real engine on a simulated hand whose clock moves a
// quarter millisecond per reading) measured two ways in one run:
//
// - reload: ResistanceTestBackend::reloadCharts over the folder (read, parse,
//   thin to 12 000 points, build the chart models, on as many threads as the
//   machine has, kept from one reload to the next) beside a plain read of the
//   same 20 files' bytes on the same number of threads, likewise kept from
//   one read to the next, each taking the next file. Ratio: reload time over
//   read time; the processor time of both (all their threads) is printed
//   beside it.
// - draw: the test page rebuilding its 20 cards after a chartModelsChanged
//   and drawing them into an image once their charts have settled, beside
//   QCustomPlot drawing the same 40 series (same points) in 20 axis
//   rectangles, two columns, each rectangle's plot as large as a card's
//   plot area on the page. Ratio: page time over QCustomPlot time.
//
// KB_BENCH_FRAME=<prefix> saves the last frame of the page's loop as
// <prefix>resistance-page.png, and QCustomPlot's as
// <prefix>resistance-qcustomplot.png.
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/ResistanceTestEngineKM4U.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include "../common/Figures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <functional>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>


using namespace corvane::hmi;
namespace sdk = corvane::kaldor;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 2700; // tall enough for the page to show all 20 cards

std::map<std::string, double> g_secondsPerIteration;
QTemporaryDir* g_dir = nullptr;
QString g_folder;
qint64 g_rows = 0;
qint64 g_bytes = 0;

class LoopClock {
public:
    LoopClock() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

std::map<std::string, double> g_cpuSecondsPerIteration;

void report(benchmark::State& state, const char* name, const LoopClock& clock, double cpuStart = -1)
{
    const double iterations = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    const double perIteration = clock.seconds() / iterations;
    g_secondsPerIteration[name] = perIteration;
    state.counters["ms"] = perIteration * 1000.0;
    if (cpuStart >= 0) {
        g_cpuSecondsPerIteration[name] = (kbbench::processCpuSeconds() - cpuStart) / iterations;
        state.counters["cpu_ms"] = g_cpuSecondsPerIteration[name] * 1000.0;
    }
}

void makeRunFolder()
{
    g_dir = new QTemporaryDir;
    g_folder = g_dir->path();
    auto hand = sdk::KaldorM4::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0), "h", 1);
    sdk::sim::useManualClock(*hand);
    std::atomic_bool cancel{false};
    auto elapsed = std::make_shared<std::chrono::microseconds>(0);
    auto carried = std::make_shared<std::chrono::microseconds>(0);
    sdk::Kaldor* h = hand.get();
    auto advance = [elapsed, carried, h](std::chrono::microseconds us) {
        *elapsed += us;
        *carried += us;
        const int ms = int(carried->count() / 1000);
        if (ms > 0) {
            *carried -= std::chrono::milliseconds(ms);
            sdk::sim::advanceClock(*h, ms);
        }
    };
    ResistanceTestEngineKM4U engine;
    engine.hand = hand.get();
    engine.outputDir = g_folder;
    engine.cancelFlag = &cancel;
    engine.onLog = [](const QString&) {};
    engine.onProgress = [](int) {};
    engine.now = [elapsed, advance] {
        advance(std::chrono::microseconds(250));
        return std::chrono::steady_clock::time_point(std::chrono::hours(1)) + *elapsed;
    };
    engine.sleepFor = [advance](std::chrono::milliseconds ms) { advance(ms); };
    engine.run();
    for (const QFileInfo& f : QDir(g_folder).entryInfoList({QStringLiteral("case*_joint_*.csv")})) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray all = file.readAll();
            g_bytes += all.size();
            g_rows += all.count('\n') - 1;
        }
    }
}

// The files' bytes read whole, on as many threads as the reload uses, each
// taking the next file. The threads are made once, before the loop, and wait
// for the next read between reads, as the reload's do between reloads.
void BM_PlainRead(benchmark::State& state)
{
    const QFileInfoList files = QDir(g_folder).entryInfoList({QStringLiteral("case*_joint_*.csv")});
    const qsizetype count = files.size();
    const qsizetype helpers = std::min<qsizetype>(count, std::max(1, QThread::idealThreadCount())) - 1;
    std::atomic<qsizetype> next {0};
    std::atomic<qint64> total {0};
    const auto work = [&] {
        for (qsizetype i = next++; i < count; i = next++) {
            QFile file(files.at(i).filePath());
            if (file.open(QIODevice::ReadOnly))
                total += file.readAll().size();
        }
    };
    // Every thread meets the others at the start of a read and at its end.
    std::barrier start(std::ptrdiff_t(helpers + 1));
    std::barrier done(std::ptrdiff_t(helpers + 1));
    std::atomic<bool> closing {false};
    std::vector<std::thread> threads;
    for (qsizetype h = 0; h < helpers; ++h)
        threads.emplace_back([&] {
            for (;;) {
                start.arrive_and_wait();
                if (closing)
                    return;
                work();
                done.arrive_and_wait();
            }
        });
    LoopClock clock;
    const double cpu = kbbench::processCpuSeconds();
    for (auto _ : state) {
        next = 0;
        total = 0;
        start.arrive_and_wait();
        work();
        done.arrive_and_wait();
        benchmark::DoNotOptimize(total.load());
    }
    report(state, "BM_PlainRead", clock, cpu);
    closing = true;
    start.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
    state.counters["files"] = double(files.size());
    state.counters["threads"] = double(helpers + 1);
}

void BM_ReloadCharts(benchmark::State& state)
{
    ResistanceTestBackend backend;
    backend.setLease(HandLease(), 20);
    LoopClock clock;
    const double cpu = kbbench::processCpuSeconds();
    for (auto _ : state)
        backend.reloadCharts(g_folder);
    report(state, "BM_ReloadCharts", clock, cpu);
    qint64 points = 0;
    for (const QVariant& e : backend.chartModels())
        points += e.toMap().value(QStringLiteral("tMs")).toList().size();
    state.counters["points_per_series"] = double(points) / 20.0;
}

struct PageWindow {
    PageWindow()
    {
        backend.setLease(HandLease(), 20);
        backend.reloadCharts(g_folder);
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("backend"), QVariant::fromValue(&backend)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/KaldorBench/main/ResistanceTestPage.qml")));
        view.resize(kWidth, kHeight);
        view.show();
        QCoreApplication::processEvents();
        view.grabWindow();
    }
    // The plot area of the first card's chart, as the page lays it out.
    QSizeF cardPlotArea() const
    {
        QObject* chart = nullptr;
        const std::function<QObject*(QQuickItem*)> find = [&find](QQuickItem* item) -> QObject* {
            if (!item)
                return nullptr;
            if (item->objectName() == QStringLiteral("cardChart"))
                return item;
            for (QQuickItem* child : item->childItems())
                if (QObject* found = find(child))
                    return found;
            return nullptr;
        };
        chart = find(view.rootObject());
        return chart ? chart->property("plotArea").toRectF().size() : QSizeF();
    }
    ResistanceTestBackend backend;
    QQuickView view;
};

QSizeF g_cardPlotArea;

void BM_PageRebuild(benchmark::State& state)
{
    PageWindow window;
    if (!window.view.rootObject()) {
        state.SkipWithError("ResistanceTestPage did not load");
        return;
    }
    g_cardPlotArea = window.cardPlotArea();
    LoopClock clock;
    QImage frame;
    for (auto _ : state) {
        emit window.backend.chartModelsChanged(); // every card is replaced and replots
        // The first frame shows the new cards before their charts have laid
        // themselves out (each chart's scene settles on posted events); the
        // second is the page as it stays on screen.
        QCoreApplication::processEvents();
        frame = window.view.grabWindow();
        QCoreApplication::processEvents();
        frame = window.view.grabWindow();
        // The replaced cards were handed to deleteLater, which the tool's
        // event loop carries out; this loop runs none, so deliver them here:
        // left over, they would be destroyed with the application object,
        // after its event dispatcher, and every chart's scene would try to
        // start a timer there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        benchmark::DoNotOptimize(frame);
    }
    report(state, "BM_PageRebuild", clock);
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        frame.save(qEnvironmentVariable("KB_BENCH_FRAME") + QStringLiteral("resistance-page.png"));
}

struct Series {
    QVector<double> t, fb, cmd;
};

void BM_QCustomPlot(benchmark::State& state)
{
    ResistanceTestBackend backend;
    backend.setLease(HandLease(), 20);
    backend.reloadCharts(g_folder);
    std::vector<Series> data;
    for (const QVariant& e : backend.chartModels()) {
        const QVariantMap m = e.toMap();
        Series s;
        for (const QVariant& v : m.value(QStringLiteral("tMs")).toList())
            s.t << v.toDouble();
        for (const QVariant& v : m.value(QStringLiteral("fbPos")).toList())
            s.fb << v.toDouble();
        for (const QVariant& v : m.value(QStringLiteral("cmdPos")).toList())
            s.cmd << v.toDouble();
        data.push_back(std::move(s));
    }
    if (g_cardPlotArea.isEmpty())
        g_cardPlotArea = PageWindow().cardPlotArea();
    if (g_cardPlotArea.isEmpty()) {
        state.SkipWithError("no card plot area to size the plots by");
        return;
    }
    // Every axis rectangle's plot as large as a card's, with fixed margins
    // for its tick labels around it.
    const QMargins margins(48, 8, 12, 24);
    const int cellWidth = int(std::ceil(g_cardPlotArea.width())) + margins.left() + margins.right();
    const int cellHeight = int(std::ceil(g_cardPlotArea.height())) + margins.top() + margins.bottom();
    QCustomPlot plot;
    plot.plotLayout()->clear();
    plot.plotLayout()->setColumnSpacing(0);
    plot.plotLayout()->setRowSpacing(0);
    plot.resize(2 * cellWidth, 10 * cellHeight);
    std::vector<QCPGraph*> graphs;
    for (int i = 0; i < 20; ++i) {
        auto* rect = new QCPAxisRect(&plot);
        rect->setAutoMargins(QCP::msNone);
        rect->setMargins(margins);
        plot.plotLayout()->addElement(i / 2, i % 2, rect);
        for (const QColor& colour : {QColor(0x1E, 0x78, 0xC8), QColor(0xD2, 0x5F, 0x23)}) {
            QCPGraph* g = plot.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            g->setPen(QPen(colour, 1.2));
            graphs.push_back(g);
        }
        rect->axis(QCPAxis::atLeft)->setRange(0, 4095);
    }
    plot.setAntialiasedElements(QCP::aeAll);
    LoopClock clock;
    QPixmap frame;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const Series& s = data[std::size_t(i)];
            graphs[std::size_t(2 * i)]->setData(s.t, s.fb, true);
            graphs[std::size_t(2 * i + 1)]->setData(s.t, s.cmd, true);
            if (!s.t.isEmpty())
                graphs[std::size_t(2 * i)]->keyAxis()->setRange(s.t.first(), s.t.last());
        }
        // One render into the picture.
        frame = plot.toPixmap(plot.width(), plot.height());
        benchmark::DoNotOptimize(frame);
    }
    report(state, "BM_QCustomPlot", clock);
    state.counters["plot_w"] = plot.axisRect(0)->width();
    state.counters["plot_h"] = plot.axisRect(0)->height();
    state.counters["card_plot_w"] = g_cardPlotArea.width();
    state.counters["card_plot_h"] = g_cardPlotArea.height();
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        frame.save(qEnvironmentVariable("KB_BENCH_FRAME") + QStringLiteral("resistance-qcustomplot.png"));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReloadCharts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PageRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QCustomPlot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    makeRunFolder();
    std::printf("run folder: %lld rows, %.1f MB in 20 files\n", static_cast<long long>(g_rows),
                double(g_bytes) / 1e6);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto find = [](const char* name) {
        const auto it = g_secondsPerIteration.find(name);
        return it == g_secondsPerIteration.end() ? 0.0 : it->second;
    };
    const double read = find("BM_PlainRead");
    const double reload = find("BM_ReloadCharts");
    const double page = find("BM_PageRebuild");
    const double qcp = find("BM_QCustomPlot");
    std::printf("\nresistance run folder, load average %.2f:\n", kbbench::loadAverage());
    if (read > 0 && reload > 0) {
        const double cpuRead = g_cpuSecondsPerIteration["BM_PlainRead"];
        const double cpuReload = g_cpuSecondsPerIteration["BM_ReloadCharts"];
        std::printf("  reload: %.1f ms, plain read on as many threads: %.1f ms, ratio (reload / read): %.2f "
                    "(goal <= 10: %s); processor time %.1f ms against %.1f ms, ratio %.2f\n",
                    reload * 1000.0, read * 1000.0, reload / read, reload / read <= 10.0 ? "met" : "NOT met",
                    cpuReload * 1000.0, cpuRead * 1000.0, cpuRead > 0 ? cpuReload / cpuRead : 0.0);
    }
    if (page > 0 && qcp > 0)
        std::printf("  page rebuild of 20 cards: %.1f ms, QCustomPlot 40 series: %.1f ms, ratio (page / QCustomPlot): "
                    "%.2f (goal <= 2: %s)\n",
                    page * 1000.0, qcp * 1000.0, page / qcp, page / qcp <= 2.0 ? "met" : "NOT met");
    delete g_dir;
    return 0;
}
