// Frames per second of the curve chart (CurveChartBackend and CurveChart)
// against QCustomPlot drawing the same curves at the same size, in one run.
// Two rows: 20 curves of 10 000 points in a 1000 x 400 window, every stored
// point in view; and a curve card of the user window's joint curve column as
// the tool shows it: 320 x 170, a fed-back and a commanded curve, 600 points
// each (the card's maximum), a 10 s window. One iteration is one frame at the
// tool's rate: every curve receives the samples of one 50 ms refresh, the
// oldest points scroll out, the view follows the newest data, fits its Y axis
// and the window presents the frame; QCustomPlot replots once into its
// buffer and repaints its shown widget. The graphics path (software scene
// graph off-screen, OpenGL on a display) is printed with the ratios.
#include "backends/charts/CurveChartBackend.h"

#include "../common/BenchEnv.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using corvane::hmi::CurveChartBackend;

namespace {

struct Row {
    const char* name;
    int curves;
    int points;         // per curve, kept and in view
    int pointsPerFrame; // per curve and 50 ms refresh
    int width;
    int height;
    double goal; // frames per second over QCustomPlot's
};
const Row kRows[] = {{"20 curves x 10 000 points", 20, 10000, 5, 1000, 400, 1.28},
                     {"20 curves x 600 points", 20, 600, 3, 1000, 400, 1.0},
                     {"curve card, 2 curves x 600 points", 2, 600, 3, 320, 170, 1.0}};

double dtOf(const Row& row) { return row.points <= 600 ? 10.0 / row.points : 0.01; }
double windowOf(const Row& row) { return row.points * dtOf(row); } // every kept point is in view

double sampleY(int curve, double x)
{
    return 100.0 * std::sin(x * (0.5 + 0.1 * curve)) + 10.0 * curve;
}

QString g_path;

QString seriesId(int curve)
{
    return QStringLiteral("s%1").arg(curve);
}

void curveChartFrames(benchmark::State& state, Row row)
{
    const double dt = dtOf(row);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    const QByteArray qml = QStringLiteral(R"(
        import QtQuick
        import KaldorBench
        Window {
            width: %1; height: %2; visible: true
            property alias model: curveModel
            CurveChartBackend { id: curveModel; objectName: "curveModel"; maxPoints: %3; refreshInterval: 50 }
            CurveChart {
                model: curveModel
                anchors.fill: parent
                title: "Joint 1 - Position"
                timeWindow: %4
                showLegend: %5
                showLatestValue: true
            }
        })").arg(row.width).arg(row.height).arg(row.points).arg(windowOf(row))
                               .arg(row.curves <= 2 ? QStringLiteral("true") : QStringLiteral("false")).toUtf8();
    engine.loadData(qml);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) {
        state.SkipWithError("the curve chart did not load");
        return;
    }
    auto* model = window->findChild<CurveChartBackend*>(QStringLiteral("curveModel"));

    QVariantList config;
    for (int c = 0; c < row.curves; ++c) {
        // A card's fed-back and commanded curves; the rest like the first.
        QVariantMap entry{{"id", seriesId(c)}, {"name", seriesId(c)}, {"width", c % 2 ? 1.6 : 2.0}};
        if (c % 2)
            entry.insert(QStringLiteral("opacity"), 0.85);
        config.append(entry);
    }
    model->setSeriesModel(config);
    for (int c = 0; c < row.curves; ++c) {
        QVariantList points;
        points.reserve(row.points);
        for (int i = 0; i < row.points; ++i)
            points.append(QPointF(i * dt, sampleY(c, i * dt)));
        model->replaceSeries(seriesId(c), points);
    }
    kbbench::nextFrame(window);
    g_path = kbbench::graphicsPath(window);

    int next = row.points;
    kbbench::FrameCounter presented(window);
    for (auto _ : state) {
        for (int k = 0; k < row.pointsPerFrame; ++k, ++next) {
            QVariantMap values;
            const double x = next * dt;
            for (int c = 0; c < row.curves; ++c)
                values.insert(seriesId(c), sampleY(c, x));
            model->appendSample(x, values);
        }
        // The frame the refresh timer would hand over now.
        QMetaObject::invokeMethod(model, "flushPending", Qt::DirectConnection);
        if (!kbbench::nextFrame(window)) {
            state.SkipWithError("no frame came");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames_per_iteration"] = double(presented.frames()) / double(state.iterations());
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        window->grabWindow().save(qEnvironmentVariable("KB_BENCH_FRAME") + QString::number(row.points) + QStringLiteral(".png"));
}

void customPlotFrames(benchmark::State& state, Row row)
{
    const double dt = dtOf(row);
    const double window = windowOf(row);
    QCustomPlot plot;
    plot.resize(row.width, row.height);
    plot.plotLayout()->insertRow(0);
    plot.plotLayout()->addElement(0, 0, new QCPTextElement(&plot, QStringLiteral("Joint 1 - Position")));
    for (int c = 0; c < row.curves; ++c) {
        QCPGraph* graph = plot.addGraph();
        QColor colour = QColor::fromHsv(c * 18, 200, 230);
        if (c % 2)
            colour.setAlphaF(0.85);
        graph->setPen(QPen(colour, c % 2 ? 1.6 : (row.curves > 2 ? 1.5 : 2.0)));
        QVector<double> xs(row.points);
        QVector<double> ys(row.points);
        for (int i = 0; i < row.points; ++i) {
            xs[i] = i * dt;
            ys[i] = sampleY(c, i * dt);
        }
        graph->setData(xs, ys, true);
    }
    plot.show();
    plot.xAxis->setRange(0, window);
    plot.yAxis->rescale();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    QCoreApplication::processEvents();

    int next = row.points;
    for (auto _ : state) {
        for (int k = 0; k < row.pointsPerFrame; ++k, ++next) {
            const double x = next * dt;
            for (int c = 0; c < row.curves; ++c)
                plot.graph(c)->addData(x, sampleY(c, x));
        }
        const double newest = (next - 1) * dt;
        for (int c = 0; c < row.curves; ++c)
            plot.graph(c)->data()->removeBefore(newest - window + dt / 2);
        plot.xAxis->setRange(newest - window, newest);
        plot.yAxis->rescale();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!qEnvironmentVariableIsEmpty("KB_BENCH_FRAME"))
        plot.grab().save(qEnvironmentVariable("KB_BENCH_FRAME") + QString::number(row.points) + QStringLiteral(".qcp.png"));
}

class FpsReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("fps");
            if (it != run.counters.end())
                fps[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> fps;
};

} // namespace

int main(int argc, char** argv)
{
    kbbench::chooseGraphicsPath(true);
    QApplication app(argc, argv);
    for (const Row& row : kRows) {
        const std::string n = std::to_string(row.curves) + "x" + std::to_string(row.points);
        benchmark::RegisterBenchmark(("CurveChartFrames/" + n).c_str(), curveChartFrames, row)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
        benchmark::RegisterBenchmark(("QCustomPlotFrames/" + n).c_str(), customPlotFrames, row)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
    }
    benchmark::Initialize(&argc, argv);
    FpsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ncurve chart against QCustomPlot, %s:\n", qPrintable(g_path));
    for (const Row& row : kRows) {
        const std::string n = std::to_string(row.curves) + "x" + std::to_string(row.points);
        double ours = 0;
        double theirs = 0;
        for (const auto& [name, value] : reporter.fps) {
            if (name.rfind("CurveChartFrames/" + n, 0) == 0)
                ours = value;
            else if (name.rfind("QCustomPlotFrames/" + n, 0) == 0)
                theirs = value;
        }
        if (ours <= 0 || theirs <= 0)
            continue;
        const double ratio = ours / theirs;
        std::printf("  %s, %dx%d: %.1f vs %.1f frames/s, ratio %.2f (goal >= %.2f: %s)\n", row.name, row.width,
                    row.height, ours, theirs, ratio, row.goal, ratio >= row.goal ? "met" : "NOT met");
        const double empty = kbbench::emptyWindowFrameSeconds(row.width, row.height);
        if (empty > 0)
            std::printf("    anchor: an empty Qt Quick window of this size presents %.1f frames/s on this path "
                        "(ratio %.2f against QCustomPlot): no window's content can make its ratio higher\n",
                        1.0 / empty, 1.0 / empty / theirs);
    }
    benchmark::Shutdown();
    return 0;
}
