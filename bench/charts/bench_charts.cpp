// Frames per second of the curve chart against QCustomPlot, both drawing the
// same 20 curves of 10 000 points in a window of the same size. One iteration
// is one frame at the tool's own rate: every curve receives the samples of one
// 50 ms refresh (5 points at 100 Hz), the oldest points scroll out, the view
// follows the newest data, fits its Y axis and the window is drawn.
#include "backends/charts/CurveChartBackend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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

constexpr int kCurves = 20;
const int kPoints = qEnvironmentVariableIntValue("KB_BENCH_POINTS") > 0 ? qEnvironmentVariableIntValue("KB_BENCH_POINTS") : 10000;
constexpr int kPointsPerFrame = 5;
constexpr double kDt = 0.01; // 100 Hz samples
constexpr int kWidth = 1000;
constexpr int kHeight = 400;
const double kWindowSeconds = kPoints * kDt; // every stored point is in view

double sampleY(int curve, double x)
{
    return 100.0 * std::sin(x * (0.5 + 0.1 * curve)) + 10.0 * curve;
}

QString seriesId(int curve)
{
    return QStringLiteral("s%1").arg(curve);
}

void BM_CurveChartFrames(benchmark::State& state)
{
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
                timeWindow: %4
                showLegend: false
            }
        })").arg(kWidth).arg(kHeight).arg(kPoints).arg(kWindowSeconds).toUtf8();
    engine.loadData(qml);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) {
        state.SkipWithError("the curve chart did not load");
        return;
    }
    auto* model = window->findChild<CurveChartBackend*>(QStringLiteral("curveModel"));

    QVariantList config;
    for (int c = 0; c < kCurves; ++c)
        config.append(QVariantMap{{"id", seriesId(c)}});
    model->setSeriesModel(config);
    for (int c = 0; c < kCurves; ++c) {
        QVariantList points;
        points.reserve(kPoints);
        for (int i = 0; i < kPoints; ++i)
            points.append(QPointF(i * kDt, sampleY(c, i * kDt)));
        model->replaceSeries(seriesId(c), points);
    }

    bool swapped = false;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapped = true; });
    const auto drawFrame = [&] {
        // The scene's change notice and the chart's own repaint are posted
        // events: deliver them before asking for the frame that shows them.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        swapped = false;
        window->update();
        while (!swapped)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    drawFrame();

    int next = kPoints;
    for (auto _ : state) {
        for (int k = 0; k < kPointsPerFrame; ++k, ++next) {
            QVariantMap values;
            const double x = next * kDt;
            for (int c = 0; c < kCurves; ++c)
                values.insert(seriesId(c), sampleY(c, x));
            model->appendSample(x, values);
        }
        // The frame the refresh timer would hand over now.
        QMetaObject::invokeMethod(model, "flushPending", Qt::DirectConnection);
        drawFrame();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QCustomPlotFrames(benchmark::State& state)
{
    QCustomPlot plot;
    plot.resize(kWidth, kHeight);
    for (int c = 0; c < kCurves; ++c) {
        QCPGraph* graph = plot.addGraph();
        graph->setPen(QPen(QColor::fromHsv(c * 18, 200, 230), 1.5));
        QVector<double> xs(kPoints);
        QVector<double> ys(kPoints);
        for (int i = 0; i < kPoints; ++i) {
            xs[i] = i * kDt;
            ys[i] = sampleY(c, i * kDt);
        }
        graph->setData(xs, ys, true);
    }
    plot.show();
    plot.xAxis->setRange(0, kWindowSeconds);
    plot.yAxis->rescale();
    plot.replot(QCustomPlot::rpImmediateRefresh);
    QCoreApplication::processEvents();

    int next = kPoints;
    for (auto _ : state) {
        for (int k = 0; k < kPointsPerFrame; ++k, ++next) {
            const double x = next * kDt;
            for (int c = 0; c < kCurves; ++c)
                plot.graph(c)->addData(x, sampleY(c, x));
        }
        const double newest = (next - 1) * kDt;
        for (int c = 0; c < kCurves; ++c)
            plot.graph(c)->data()->removeBefore(newest - kWindowSeconds + kDt / 2);
        plot.xAxis->setRange(newest - kWindowSeconds, newest);
        plot.yAxis->rescale();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_CurveChartFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_QCustomPlotFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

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
    // Both plots draw on the CPU into an off-screen window unless the caller
    // chose a display and a scene graph backend.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QApplication app(argc, argv);

    benchmark::Initialize(&argc, argv);
    FpsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = 0;
    double theirs = 0;
    for (const auto& [name, value] : reporter.fps) {
        if (name.rfind("BM_CurveChartFrames", 0) == 0)
            ours = value;
        else if (name.rfind("BM_QCustomPlotFrames", 0) == 0)
            theirs = value;
    }
    if (ours > 0 && theirs > 0) {
        std::printf("\n%d curves x %d points, %dx%d, platform %s, scene graph %s:\n", kCurves, kPoints, kWidth,
                    kHeight, qgetenv("QT_QPA_PLATFORM").constData(), qgetenv("QT_QUICK_BACKEND").constData());
        std::printf("curve chart %.1f fps, QCustomPlot %.1f fps, ratio (curve chart / QCustomPlot) %.2f\n", ours,
                    theirs, ours / theirs);
    }
    benchmark::Shutdown();
    return 0;
}
