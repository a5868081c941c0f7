// Frames per second of the curve chart (CurveChartBackend and CurveChart)
// against QCustomPlot drawing the same curves at the same size. Three rows:
// 20 curves of 10 000 points in a 1000 x 400 window, every stored point in
// view; 20 curves of 600 points at the same size; and a curve card of the
// user window's joint curve column as the tool shows it: 320 x 170, a
// fed-back and a commanded curve, 600 points each (the card's maximum), a
// 10 s window, its legend with each curve's latest value.
//
// One iteration is one frame at the tool's rate: every curve receives the
// samples of one 50 ms refresh, the oldest points scroll out, the view
// follows the newest data, fits its Y axis and the window presents the
// frame; QCustomPlot does the same, replots once into its buffer and
// repaints its shown widget. QCustomPlot is set up as its users set it for
// speed (its fast-polyline hint) and draws what the chart draws: the same
// pens (2 and 1.6 pixels wide, every other curve at 85 % opacity), everything
// antialiased, a title, a grid of six by five lines, the Y labels on the
// right, and where the card has them a legend with the latest values.
//
// The two sides take turns over KB_CHART_ROUNDS rounds (7, at least 5), each
// first in every other round, a round about 0.4 s of each; the verdict is the
// median of the rounds' ratios. The graphics path is printed with the
// ratios; on the tool's own choice (OpenGL, whatever draws it) the goals are
// judged; on a path the tool does not take here, the software scene graph of
// an off-screen run or OpenGL drawn by the processor that the environment
// forced, the rows are diagnosis and say "not judged here". Beside each row,
// for the reader, the processor time a frame took on each side: all of the
// process's threads, and the UI thread's part of it.
// KB_BENCH_FRAME=<prefix> keeps the last frame of each side as
// <prefix>charts-<row>-curvechart.png and ...-qcustomplot.png.
#include "backends/charts/CurveChartBackend.h"

#include "../common/BenchEnv.h"
#include "../common/QcpTickers.h"
#include "../common/Turns.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using corvane::hmi::CurveChartBackend;

namespace {

// Frames of the empty window that anchors the frame rates.
constexpr int kEmptyFrames = 300;

struct Row {
    const char* name;
    const char* key;
    int curves;
    int points;         // per curve, kept and in view
    int pointsPerFrame; // per curve and 50 ms refresh
    int width;
    int height;
    double goal; // frames per second over QCustomPlot's
};
const Row kRows[] = {{"20 curves x 10 000 points", "20x10000", 20, 10000, 5, 1000, 400, 1.28},
                     {"20 curves x 600 points", "20x600", 20, 600, 3, 1000, 400, 1.0},
                     {"curve card, 2 curves x 600 points", "card", 2, 600, 3, 320, 170, 1.0}};

double dtOf(const Row& row) { return row.points <= 600 ? 10.0 / row.points : 0.01; }
double windowOf(const Row& row) { return row.points * dtOf(row); } // every kept point is in view
bool hasLegend(const Row& row) { return row.curves <= 2; }

double sampleY(int curve, double x)
{
    return 100.0 * std::sin(x * (0.5 + 0.1 * curve)) + 10.0 * curve;
}

QString seriesId(int curve)
{
    return QStringLiteral("s%1").arg(curve);
}

double penWidth(int curve) { return curve % 2 ? 1.6 : 2.0; }

// ---- the curve chart ----

struct CurveChartWindow {
    explicit CurveChartWindow(const Row& row)
        : row(row)
        , dt(dtOf(row))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        const QByteArray qml = QStringLiteral(R"(
            import QtQuick
            import KaldorBench
            Window {
                width: %1; height: %2; visible: true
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
                                   .arg(hasLegend(row) ? QStringLiteral("true") : QStringLiteral("false")).toUtf8();
        engine.loadData(qml);
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (!window)
            return;
        model = window->findChild<CurveChartBackend*>(QStringLiteral("curveModel"));
        QVariantList config;
        for (int c = 0; c < row.curves; ++c) {
            // A card's fed-back and commanded curves; the rest like them.
            QVariantMap entry{{"id", seriesId(c)}, {"name", seriesId(c)}, {"width", penWidth(c)}};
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
        next = row.points;
        kbbench::nextFrame(window);
    }
    bool frame()
    {
        for (int k = 0; k < row.pointsPerFrame; ++k, ++next) {
            QVariantMap values;
            const double x = next * dt;
            for (int c = 0; c < row.curves; ++c)
                values.insert(seriesId(c), sampleY(c, x));
            model->appendSample(x, values);
        }
        // The frame the refresh timer would hand over now.
        QMetaObject::invokeMethod(model, "flushPending", Qt::DirectConnection);
        return kbbench::nextFrame(window);
    }

    Row row;
    double dt;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    CurveChartBackend* model = nullptr;
    int next = 0;
};

// ---- QCustomPlot, the same curves ----

struct CustomPlotWindow {
    explicit CustomPlotWindow(const Row& row)
        : row(row)
        , dt(dtOf(row))
        , span(windowOf(row))
    {
        plot.resize(row.width, row.height);
        const QColor surface(0x16, 0x17, 0x19);
        const QColor grid(0x35, 0x3b, 0x43);
        const QColor text(0x9a, 0xa4, 0xb1);
        plot.setBackground(surface);
        plot.plotLayout()->insertRow(0);
        auto* title = new QCPTextElement(&plot, QStringLiteral("Joint 1 - Position"));
        title->setTextColor(text);
        plot.plotLayout()->addElement(0, 0, title);
        plot.axisRect()->setBackground(surface);
        plot.xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new kbbench::CountdownTicker(6)));
        plot.yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new kbbench::EvenTicker(5)));
        plot.yAxis->setVisible(false);
        plot.yAxis2->setVisible(true);
        plot.yAxis2->setNumberFormat(QStringLiteral("f"));
        plot.yAxis2->setNumberPrecision(1);
        for (QCPAxis* axis : {plot.xAxis, plot.yAxis2}) {
            axis->setSubTicks(false);
            axis->setBasePen(Qt::NoPen);
            axis->setTickPen(Qt::NoPen);
            axis->setTickLabelColor(text);
            axis->grid()->setPen(QPen(grid, 1));
            axis->grid()->setVisible(true);
        }
        for (int c = 0; c < row.curves; ++c) {
            QCPGraph* graph = plot.addGraph(plot.xAxis, plot.yAxis2);
            QColor colour = QColor::fromHsv(c * 18, 200, 230);
            if (c % 2)
                colour.setAlphaF(0.85);
            graph->setPen(QPen(colour, penWidth(c)));
            graph->setName(seriesId(c));
            QVector<double> xs(row.points);
            QVector<double> ys(row.points);
            for (int i = 0; i < row.points; ++i) {
                xs[i] = i * dt;
                ys[i] = sampleY(c, i * dt);
            }
            graph->setData(xs, ys, true);
        }
        if (hasLegend(row)) {
            plot.legend->setVisible(true);
            plot.legend->setBrush(Qt::NoBrush);
            plot.legend->setBorderPen(Qt::NoPen);
            plot.legend->setTextColor(text);
            plot.legend->setFillOrder(QCPLegend::foColumnsFirst);
            plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
        }
        // What the chart draws antialiased, and its users' speed setting.
        plot.setAntialiasedElements(QCP::aeAll);
        plot.setPlottingHint(QCP::phFastPolylines, true);
        next = row.points;
        plot.show();
        fit();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
    }
    void fit()
    {
        const double newest = (next - 1) * dt;
        plot.xAxis->setRange(newest - span, newest);
        bool found = false;
        const QCPRange y = plot.graph(0)->getValueRange(found);
        QCPRange all = y;
        for (int c = 1; c < row.curves; ++c)
            all.expand(plot.graph(c)->getValueRange(found));
        const double pad = std::max(all.size() * 0.08, 0.01);
        plot.yAxis2->setRange(all.lower - pad, all.upper + pad);
        if (hasLegend(row)) {
            for (int c = 0; c < row.curves; ++c) {
                const auto last = plot.graph(c)->data()->constEnd() - 1;
                plot.graph(c)->setName(seriesId(c) + QLatin1Char(' ') + QString::number(last->value, 'f', 2));
            }
        }
    }
    bool frame()
    {
        for (int k = 0; k < row.pointsPerFrame; ++k, ++next) {
            const double x = next * dt;
            for (int c = 0; c < row.curves; ++c)
                plot.graph(c)->addData(x, sampleY(c, x));
        }
        const double newest = (next - 1) * dt;
        for (int c = 0; c < row.curves; ++c)
            plot.graph(c)->data()->removeBefore(newest - span + dt / 2);
        fit();
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
        return true;
    }

    Row row;
    double dt;
    double span;
    QCustomPlot plot;
    int next = 0;
};

int rounds()
{
    return kbbench::countFromEnvironment("KB_CHART_ROUNDS", 7, 5);
}

bool runRow(const Row& row)
{
    CurveChartWindow ours(row);
    if (!ours.window) {
        std::printf("  %s: the curve chart did not load (goal: NOT met)\n", row.name);
        return false;
    }
    const QString path = kbbench::graphicsPath(ours.window);
    kbbench::judgeOnlyTheToolsChoice(ours.window);
    CustomPlotWindow theirs(row);
    // A warm-up burst of each sizes the rounds: about 0.4 s of each.
    const kbbench::Burst warmOurs = kbbench::timeBurst(10, [&] { return ours.frame(); });
    const kbbench::Burst warmTheirs = kbbench::timeBurst(10, [&] { return theirs.frame(); });
    if (!warmOurs.ok) {
        std::printf("  %s: no frame came (goal: NOT met)\n", row.name);
        return false;
    }
    const int nOurs = kbbench::iterationsFor(0.4, warmOurs.wallSeconds, 5, 400);
    const int nTheirs = kbbench::iterationsFor(0.4, warmTheirs.wallSeconds, 5, 400);
    kbbench::FrameCounter presented(ours.window);
    long oursIterations = 0;
    // Processor time per frame, each round's: the process's, the UI thread's.
    std::vector<double> ratios, oursFps, theirsFps, oursProcess, oursUi, theirsProcess, theirsUi;
    const bool ran = kbbench::takeTurns(
        rounds(),
        [&](int) {
            const kbbench::Burst a = kbbench::timeBurst(nOurs, [&] { return ours.frame(); });
            oursIterations += nOurs;
            oursFps.push_back(a.ok ? 1.0 / a.wallSeconds : 0.0);
            oursProcess.push_back(a.processCpuSeconds);
            oursUi.push_back(a.uiCpuSeconds);
            return a.ok;
        },
        [&](int) {
            const kbbench::Burst b = kbbench::timeBurst(nTheirs, [&] { return theirs.frame(); });
            theirsFps.push_back(b.ok ? 1.0 / b.wallSeconds : 0.0);
            theirsProcess.push_back(b.processCpuSeconds);
            theirsUi.push_back(b.uiCpuSeconds);
            return b.ok;
        });
    if (!ran) {
        std::printf("  %s: no frame came (goal: NOT met)\n", row.name);
        return false;
    }
    ratios = kbbench::ratios(oursFps, theirsFps);
    const double ratio = kbbench::median(ratios);
    std::printf("  [%s: %s; %d rounds of %d and %d frames, frames presented per iteration %.3f]\n", row.name,
                qPrintable(path), int(ratios.size()), nOurs, nTheirs,
                double(presented.frames()) / double(oursIterations));
    std::printf("  %s, %dx%d: %.1f vs %.1f frames/s, median of the rounds' ratios %.2f (%.2f to %.2f) "
                "(goal >= %.2f: %s)\n",
                row.name, row.width, row.height, kbbench::median(oursFps), kbbench::median(theirsFps), ratio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                row.goal, kbbench::verdict(ratio >= row.goal).c_str());
    kbbench::printFrameProcessorTime("the chart", oursProcess, oursUi, theirsProcess, theirsUi);
    std::fflush(stdout);
    const QString picture = kbbench::framePicturePath(QStringLiteral("charts-%1-curvechart").arg(row.key));
    if (!picture.isEmpty()) {
        ours.window->grabWindow().save(picture);
        theirs.plot.grab().save(kbbench::framePicturePath(QStringLiteral("charts-%1-qcustomplot").arg(row.key)));
    }
    // Its processor time too (every thread's, the window's first frame
    // included): what presenting a frame costs before any content.
    const double emptyStart = kbbench::processCpuSeconds();
    const double empty = kbbench::emptyWindowFrameSeconds(row.width, row.height, kEmptyFrames);
    const double emptyCpu = (kbbench::processCpuSeconds() - emptyStart) / kEmptyFrames;
    if (empty > 0)
        std::printf("    anchor: an empty Qt Quick window of this size presents %.1f frames/s on this path, "
                    "%.2f ms of processor time a frame: no window's content can make its frame rate higher\n",
                    1.0 / empty, emptyCpu * 1e3);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    kbbench::BenchApplication app(argc, argv, true);
    std::printf("curve chart against QCustomPlot, load average %.2f:\n", kbbench::loadAverage());
    bool ok = true;
    for (const Row& row : kRows)
        ok = runRow(row) && ok;
    std::printf("  load average %.2f at the end\n", kbbench::loadAverage());
    return ok ? 0 : 1;
}
