// The joint curve window (AxisPlotPage over AxisPlotBackend) beside
// QCustomPlot drawing the same three curves: the same data, the same 590 x 762
// size, the same decorations (a title per chart, axes with five ticks and one
// decimal, a y axis title, a solid grid), the same 30-second x window, fed one
// sample at a time as the 150 ms poll does. Two rows at the tool's sizes: the
// window after one hour of recording (24 000 points per curve) and with the
// whole default history of 30 000 points per curve.
//
// Per row and side two loops:
// - "sample": the UI-thread time one sample costs until the chart holds it
//   (the window: appendSampleAt with its series and axes; QCustomPlot: adding
//   the point, trimming and setting the ranges);
// - "frame": the sample and one rendered frame that shows it: the window
//   renders its charts and presents the frame (on OpenGL without reading it
//   back); QCustomPlot replots once into its buffer and repaints the shown
//   widget. 1 / frame is the frames per second a chart can show.
// Printed after the table, per row: frames per second of both and their
// ratio against the goal, and the sample's share of the 150 ms poll.
//
// The graphics path is the run's: off-screen with the software scene graph
// (the default), or on a display (xvfb-run) with the OpenGL scene graph. Both
// are printed with the renderer. KB_BENCH_FRAME=<file.png> keeps the last
// frame of each side (the window's and <file.png>.qcp.png).
#include "backends/engineering/AxisPlotBackend.h"

#include "../common/BenchEnv.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickView>

#include <qcustomplot.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace corvane::hmi;

namespace {

constexpr double kPeriodS = 0.150;
constexpr double kWindowS = 30.0;
constexpr int kWidth = 590;
constexpr int kHeight = 762;
constexpr int kToolbarHeight = 33;
constexpr double kFrameGoal = 1.0;   // the window's frames per second over QCustomPlot's
constexpr double kSampleGoal = 0.01; // share of the poll a sample may take

struct Row {
    const char* name;
    int points;
};
const Row kRows[] = {{"1 h of recording", 24000}, {"full history", 30000}};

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
    return {t, 2048.0 + 1500.0 * std::sin(phase), 40.0 + 5.0 * std::sin(phase * 0.1), 800.0 * std::cos(phase)};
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

std::string key(const char* side, const char* loop, const Row& row)
{
    return std::string(side) + "/" + loop + "/" + std::to_string(row.points);
}

void report(benchmark::State& state, const std::string& name, const LoopClock& clock)
{
    const double perIteration = clock.seconds() / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    g_secondsPerIteration[name] = perIteration;
    state.counters["ms"] = perIteration * 1000.0;
    state.counters["pct_of_poll"] = perIteration / kPeriodS * 100.0;
}

// ---- the joint curve window ----

struct PlotWindow {
    explicit PlotWindow(int points)
    {
        // The history first, then the page: the window opens on a kept
        // history and shows it from the next sample on.
        backend.start();
        for (long i = 0; i < points; ++i) {
            const Sample s = sampleAt(i);
            backend.appendSampleAt(s.t, s.position, s.temperature, s.current);
        }
        next = points;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("backend"), QVariant::fromValue(&backend)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/KaldorBench/axis/AxisPlotPage.qml")));
        view.resize(kWidth, kHeight);
        view.show();
        feed();
        kbbench::nextFrame(&view);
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

QString g_path;

void windowSample(benchmark::State& state, Row row)
{
    PlotWindow window(row.points);
    if (!window.view.rootObject()) {
        state.SkipWithError("AxisPlotPage did not load");
        return;
    }
    LoopClock clock;
    for (auto _ : state)
        window.feed();
    report(state, key("window", "sample", row), clock);
    state.counters["points_per_curve"] = double(window.backend.points(0).size());
}

void windowFrame(benchmark::State& state, Row row)
{
    PlotWindow window(row.points);
    if (!window.view.rootObject()) {
        state.SkipWithError("AxisPlotPage did not load");
        return;
    }
    g_path = kbbench::graphicsPath(&window.view);
    kbbench::FrameCounter presented(&window.view);
    LoopClock clock;
    for (auto _ : state) {
        window.feed();
        if (!kbbench::nextFrame(&window.view)) {
            state.SkipWithError("no frame came");
            return;
        }
    }
    report(state, key("window", "frame", row), clock);
    state.counters["frames_per_iteration"] = double(presented.frames()) / double(state.iterations());
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        window.view.grabWindow().save(qEnvironmentVariable("KB_BENCH_FRAME"));
}

// ---- QCustomPlot, the same three charts ----

// Five ticks from one end of the range to the other, as the window's value
// axes place them.
class EvenTicker : public QCPAxisTicker {
protected:
    QVector<double> createTickVector(double, const QCPRange& range) override
    {
        QVector<double> ticks;
        for (int i = 0; i < 5; ++i)
            ticks << range.lower + range.size() * i / 4.0;
        return ticks;
    }
};

struct CustomPlotWindow {
    // `points` samples recorded, at most `keep` kept, as the window's cache.
    CustomPlotWindow(int points, int keep)
        : keep(keep)
    {
        plot.resize(kWidth, kHeight);
        plot.setBackground(QColor(0xf0, 0xf0, 0xf0));
        plot.plotLayout()->clear();
        // The window's toolbar.
        plot.plotLayout()->setRowSpacing(0);
        auto* toolbar = new QCPLayoutElement(&plot);
        toolbar->setMinimumSize(kWidth, kToolbarHeight);
        toolbar->setMaximumSize(QWIDGETSIZE_MAX, kToolbarHeight);
        plot.plotLayout()->addElement(0, 0, toolbar);
        const struct {
            double low, high;
            QColor colour;
            const char* title;
            const char* yTitle;
        } charts[3] = {{0, 4096, Qt::blue, "实时位置（位置/时间）", "1/4095 步"},
                       {20, 75, Qt::red, "实时温度（温度/时间）", "℃"},
                       {-3000, 3000, Qt::green, "实时电流（电流/时间）", "mA"}};
        QSharedPointer<QCPAxisTicker> ticker(new EvenTicker);
        QFont titleFont = plot.font();
        titleFont.setBold(true);
        for (int c = 0; c < 3; ++c) {
            plot.plotLayout()->addElement(1 + 2 * c, 0,
                                          new QCPTextElement(&plot, QString::fromUtf8(charts[c].title), titleFont));
            auto* rect = new QCPAxisRect(&plot);
            rect->setBackground(Qt::white);
            plot.plotLayout()->addElement(2 + 2 * c, 0, rect);
            graphs[c] = plot.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
            graphs[c]->setPen(QPen(charts[c].colour, 2));
            for (QCPAxis* axis : {rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft)}) {
                axis->setTicker(ticker);
                axis->setSubTicks(false);
                axis->setNumberFormat(QStringLiteral("f"));
                axis->setNumberPrecision(1);
                axis->grid()->setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
            }
            rect->axis(QCPAxis::atLeft)->setLabel(QString::fromUtf8(charts[c].yTitle));
            rect->axis(QCPAxis::atLeft)->setRange(charts[c].low, charts[c].high);
            xAxes[c] = rect->axis(QCPAxis::atBottom);
        }
        plot.setAntialiasedElements(QCP::aeAll);
        for (long i = 0; i < points; ++i)
            add(sampleAt(i));
        next = points;
        plot.show();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
    void add(const Sample& s)
    {
        const double values[3] = {s.position, s.temperature, s.current};
        for (int c = 0; c < 3; ++c) {
            graphs[c]->addData(s.t, values[c]);
            if (graphs[c]->dataCount() > keep)
                graphs[c]->data()->removeBefore(graphs[c]->data()->at(graphs[c]->dataCount() - keep)->key);
            xAxes[c]->setRange(s.t > kWindowS ? s.t - kWindowS : 0, s.t);
        }
    }
    void feed() { add(sampleAt(next++)); }

    int keep;
    QCustomPlot plot;
    QCPGraph* graphs[3] = {};
    QCPAxis* xAxes[3] = {};
    long next = 0;
};

void customPlotSample(benchmark::State& state, Row row)
{
    CustomPlotWindow window(row.points, AxisPlotBackend::kDefaultCacheSize);
    LoopClock clock;
    for (auto _ : state)
        window.feed();
    report(state, key("qcp", "sample", row), clock);
    state.counters["points_per_curve"] = double(window.graphs[0]->dataCount());
}

void customPlotFrame(benchmark::State& state, Row row)
{
    CustomPlotWindow window(row.points, AxisPlotBackend::kDefaultCacheSize);
    LoopClock clock;
    for (auto _ : state) {
        window.feed();
        // One render into the plot's buffer, painted on the shown widget.
        window.plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
    report(state, key("qcp", "frame", row), clock);
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        window.plot.grab().save(qEnvironmentVariable("KB_BENCH_FRAME") + QStringLiteral(".qcp.png"));
}

} // namespace

int main(int argc, char** argv)
{
    kbbench::chooseGraphicsPath(true);
    QApplication app(argc, argv);
    for (const Row& row : kRows) {
        const std::string n = std::to_string(row.points);
        benchmark::RegisterBenchmark(("JointCurveWindow_Sample/" + n).c_str(), windowSample, row)
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
        benchmark::RegisterBenchmark(("QCustomPlot_Sample/" + n).c_str(), customPlotSample, row)
            ->Unit(benchmark::kMillisecond)->MinTime(1.0);
        benchmark::RegisterBenchmark(("JointCurveWindow_Frame/" + n).c_str(), windowFrame, row)
            ->Unit(benchmark::kMillisecond)->MinTime(2.0);
        benchmark::RegisterBenchmark(("QCustomPlot_Frame/" + n).c_str(), customPlotFrame, row)
            ->Unit(benchmark::kMillisecond)->MinTime(2.0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto find = [](const std::string& name) {
        const auto it = g_secondsPerIteration.find(name);
        return it == g_secondsPerIteration.end() ? 0.0 : it->second;
    };
    const double empty = kbbench::emptyWindowFrameSeconds(kWidth, kHeight);
    std::printf("\njoint curve window against QCustomPlot, %dx%d, %s:\n", kWidth, kHeight, qPrintable(g_path));
    if (empty > 0) {
        const double qcp = find(key("qcp", "frame", kRows[0]));
        std::printf("  anchor: an empty Qt Quick window of this size presents %.1f frames/s on this path "
                    "(%.2f x QCustomPlot's %.1f): no window's content can make its ratio higher\n",
                    1.0 / empty, qcp > 0 ? qcp / empty : 0.0, qcp > 0 ? 1.0 / qcp : 0.0);
    }
    for (const Row& row : kRows) {
        const double oursFrame = find(key("window", "frame", row));
        const double theirsFrame = find(key("qcp", "frame", row));
        const double oursSample = find(key("window", "sample", row));
        const double theirsSample = find(key("qcp", "sample", row));
        if (oursFrame <= 0 || theirsFrame <= 0 || oursSample <= 0)
            continue;
        const double ratio = theirsFrame / oursFrame;
        const double share = oursSample / kPeriodS;
        std::printf("  %s (%d points per curve): %.1f vs %.1f frames/s, ratio %.2f (goal >= %.1f: %s)\n", row.name,
                    row.points, 1.0 / oursFrame, 1.0 / theirsFrame, ratio, kFrameGoal,
                    ratio >= kFrameGoal ? "met" : "NOT met");
        std::printf("  %s: a sample takes %.3f ms of the UI thread (QCustomPlot %.3f ms) = %.2f %% of the 150 ms "
                    "poll (goal < %.0f %%: %s); with its frame %.3f ms = %.2f %%\n",
                    row.name, oursSample * 1000.0, theirsSample * 1000.0, share * 100.0, kSampleGoal * 100.0,
                    share < kSampleGoal ? "met" : "NOT met", oursFrame * 1000.0, oursFrame / kPeriodS * 100.0);
    }
    return 0;
}
