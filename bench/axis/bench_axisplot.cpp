// The joint curve window (AxisPlotPage over AxisPlotBackend) with 30 000
// points per curve, fed one sample at a time as the 150 ms poll does, beside
// QCustomPlot drawing the same three curves (same data, same 590 x 762 size,
// stacked, 30-second x window) in the same run.
//
// Per library two loops: "sample" is the UI-thread time that one sample costs
// up to the point where the chart holds it (for the window: appendSample with
// its replace calls; for QCustomPlot: adding the point, trimming and setting
// the ranges); "frame" adds drawing the whole window into an image, so
// 1 / frame is the frames per second the chart can show. The ratio printed at
// the end is the window's frames per second over QCustomPlot's.
#include "backends/engineering/AxisPlotBackend.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickView>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace corvane::hmi;

namespace {

constexpr int kPoints = 30000;
constexpr double kPeriodS = 0.150;
constexpr int kWidth = 590;
constexpr int kHeight = 762;

// Wall-clock seconds per iteration of each benchmark, for the ratio.
std::map<std::string, double> g_secondsPerIteration;

struct Sample {
    double t, position, temperature, current;
};

// The detail joint of a moving hand: a slow sweep, a warm motor, a current
// that follows the motion.
Sample sampleAt(long i)
{
    const double t = 36000.0 + double(i) * kPeriodS; // 10:00 in the morning
    const double phase = double(i) * 0.02;
    return {t, 2048.0 + 1500.0 * std::sin(phase), 40.0 + 5.0 * std::sin(phase * 0.1),
            800.0 * std::cos(phase)};
}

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

void report(benchmark::State& state, const char* name, const LoopClock& clock, bool frames)
{
    const double perIteration = clock.seconds() / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    g_secondsPerIteration[name] = perIteration;
    state.counters["ms_per_sample"] = perIteration * 1000.0;
    state.counters["pct_of_150ms"] = perIteration * 1000.0 / 1.5;
    if (frames)
        state.counters["fps"] = 1.0 / perIteration;
}

// ---- the joint curve window ----

struct PlotWindow {
    PlotWindow()
    {
        // The history first, then the page, whose series take it in one
        // replace each: as when the window opens on a kept history.
        backend.start();
        for (long i = 0; i < kPoints; ++i) {
            const Sample s = sampleAt(i);
            backend.appendSampleAt(s.t, s.position, s.temperature, s.current);
        }
        next = kPoints;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("backend"), QVariant::fromValue(&backend)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/KaldorBench/axis/AxisPlotPage.qml")));
        view.resize(kWidth, kHeight);
        view.show();
        backend.setCacheSize(kPoints);
        feed();
        QCoreApplication::processEvents();
        view.grabWindow();
    }
    void feed()
    {
        const Sample s = sampleAt(next++);
        backend.appendSampleAt(s.t, s.position, s.temperature, s.current);
    }

    AxisPlotBackend backend;
    QQuickView view;
    long next = 0;
};

void BM_JointCurveWindow_Sample(benchmark::State& state)
{
    PlotWindow window;
    if (!window.view.rootObject()) {
        state.SkipWithError("AxisPlotPage did not load");
        return;
    }
    LoopClock clock;
    for (auto _ : state)
        window.feed();
    report(state, "BM_JointCurveWindow_Sample", clock, false);
    state.counters["points_per_curve"] = double(window.backend.points(0).size());
}

void BM_JointCurveWindow_Frame(benchmark::State& state)
{
    PlotWindow window;
    if (!window.view.rootObject()) {
        state.SkipWithError("AxisPlotPage did not load");
        return;
    }
    LoopClock clock;
    QImage frame;
    for (auto _ : state) {
        window.feed();
        // The chart view schedules its redraw through the event loop.
        QCoreApplication::processEvents();
        frame = window.view.grabWindow();
        benchmark::DoNotOptimize(frame);
    }
    report(state, "BM_JointCurveWindow_Frame", clock, true);
    // KB_BENCH_FRAME=<file.png> keeps the last frame, to see what was drawn.
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        frame.save(qEnvironmentVariable("KB_BENCH_FRAME"));
}

// ---- QCustomPlot, the same three curves ----

struct CustomPlotWindow {
    CustomPlotWindow()
    {
        plot.resize(kWidth, kHeight);
        plot.plotLayout()->clear();
        const struct {
            double low, high;
            QColor colour;
        } charts[3] = {{0, 4096, Qt::blue}, {20, 75, Qt::red}, {-3000, 3000, Qt::green}};
        for (int c = 0; c < 3; ++c) {
            auto* rect = new QCPAxisRect(&plot);
            plot.plotLayout()->addElement(c, 0, rect);
            graphs[c] = plot.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            graphs[c]->setPen(QPen(charts[c].colour, 2));
            rect->axis(QCPAxis::atLeft)->setRange(charts[c].low, charts[c].high);
            xAxes[c] = rect->axis(QCPAxis::atBottom);
        }
        plot.setAntialiasedElements(QCP::aeAll);
        for (long i = 0; i < kPoints; ++i)
            add(sampleAt(i));
        next = kPoints;
        plot.replot();
    }
    void add(const Sample& s)
    {
        const double values[3] = {s.position, s.temperature, s.current};
        for (int c = 0; c < 3; ++c) {
            graphs[c]->addData(s.t, values[c]);
            if (graphs[c]->dataCount() > kPoints)
                graphs[c]->data()->removeBefore(graphs[c]->data()->at(graphs[c]->dataCount() - kPoints)->key);
            xAxes[c]->setRange(s.t > 30 ? s.t - 30 : 0, s.t);
        }
    }
    void feed() { add(sampleAt(next++)); }

    QCustomPlot plot;
    QCPGraph* graphs[3] = {};
    QCPAxis* xAxes[3] = {};
    long next = 0;
};

void BM_QCustomPlot_Sample(benchmark::State& state)
{
    CustomPlotWindow window;
    LoopClock clock;
    for (auto _ : state)
        window.feed();
    report(state, "BM_QCustomPlot_Sample", clock, false);
    state.counters["points_per_curve"] = double(window.graphs[0]->dataCount());
}

void BM_QCustomPlot_Frame(benchmark::State& state)
{
    CustomPlotWindow window;
    LoopClock clock;
    QPixmap frame;
    for (auto _ : state) {
        window.feed();
        window.plot.replot(QCustomPlot::rpImmediateRefresh);
        frame = window.plot.toPixmap(kWidth, kHeight);
        benchmark::DoNotOptimize(frame);
    }
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        frame.save(qEnvironmentVariable("KB_BENCH_FRAME") + QStringLiteral(".qcp.png"));
    report(state, "BM_QCustomPlot_Frame", clock, true);
}

BENCHMARK(BM_JointCurveWindow_Sample)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_QCustomPlot_Sample)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_JointCurveWindow_Frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_QCustomPlot_Frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto find = [](const char* name) {
        const auto it = g_secondsPerIteration.find(name);
        return it == g_secondsPerIteration.end() ? 0.0 : it->second;
    };
    const double oursFrame = find("BM_JointCurveWindow_Frame");
    const double theirsFrame = find("BM_QCustomPlot_Frame");
    const double oursSample = find("BM_JointCurveWindow_Sample");
    const double theirsSample = find("BM_QCustomPlot_Sample");
    if (oursFrame > 0 && theirsFrame > 0) {
        std::printf("joint curve window: %.3f ms per sample on the UI thread (%.2f %% of the 150 ms poll), "
                    "%.1f frames/s at %d points per curve\n",
                    oursSample * 1000.0, oursSample * 1000.0 / 1.5, 1.0 / oursFrame, kPoints);
        std::printf("QCustomPlot:        %.3f ms per sample, %.1f frames/s\n", theirsSample * 1000.0,
                    1.0 / theirsFrame);
        std::printf("ratio (joint curve window fps / QCustomPlot fps): %.2f\n", theirsFrame / oursFrame);
    }
    return 0;
}
