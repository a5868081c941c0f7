// The joint curve window (AxisPlotPage over AxisPlotBackend) beside
// QCustomPlot drawing the same three curves: the same data, the same 590 x 762
// size, the same decorations (a title per chart, axes with five ticks and one
// decimal, a y axis title, a solid grid, everything antialiased as the
// window's charts are, 2-pixel lines), the same 30-second x window, fed one
// sample at a time as the 150 ms poll does. QCustomPlot draws with the
// setting its users choose for speed (its fast-polyline hint). Two rows:
// - "1 h of recording": the window opens empty and an hour of samples (24 000)
//   is fed through it, each shown in a frame, as an engineer leaves it
//   recording; resident memory before and after the hour is printed, and
//   the window's frame after the hour is set against the same window's
//   after a minute of recording (taking turns at every sample, each first
//   in every other one, in three times as many rounds a third as long; the
//   minute's window is fed the hour's values over the last 30 s of its
//   minute, so that both draw the same curves), to tell that both stay flat,
//   with the points each window's charts drew in its last frame;
// - "full history": the window opens on the whole default history of 30 000
//   points per curve.
//
// Then, per row, the two sides take turns over KB_AXIS_ROUNDS rounds (7, at
// least 5), each first in every other round: a round is 150 iterations of
// each, an iteration one
// sample and the frame that shows it (the window: appendSampleAt, then the
// frame it presents; QCustomPlot: adding the point, trimming, setting the
// ranges, one replot into its buffer and the repaint of the shown widget).
// Printed per row:
// - frames per second of both, and the median of the rounds' ratios against
//   the goal (at least QCustomPlot's);
// - the poll share: the UI thread's processor time per iteration (a sample
//   with its frame: on the software scene graph that includes drawing it, on
//   a threaded renderer what the UI thread does for it) over the 150 ms poll,
//   goal under 1 %; beside it, for scale, what the sample alone costs before
//   its frame.
//
// The graphics path is the run's: off-screen with the software scene graph
// (the default), or on a display (xvfb-run) with the scene graph the tool
// chooses there, or OpenGL where QSG_RHI_BACKEND=opengl asks for it. The path
// and its renderer are printed. The tool's own choice (OpenGL, whatever draws
// it) is judged; on a path the tool does not take here, the software scene
// graph or OpenGL drawn by the processor that the environment forced, the
// goals on drawing are not judged and the rows are diagnosis (memory is
// judged on every path).
// KB_BENCH_FRAME=<prefix> keeps the last frame of each side
// as <prefix>axisplot-<points>-window.png and ...-qcustomplot.png.
#include "backends/charts/ChartPlotPainter.h"
#include "backends/engineering/AxisPlotBackend.h"

#include "../common/BenchEnv.h"
#include "../common/QcpTickers.h"
#include "../common/Turns.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickView>

#include <qcustomplot.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

using namespace corvane::hmi;

namespace {

// Frames of the empty window that anchors the frame rates.
constexpr int kEmptyFrames = 300;

constexpr double kPeriodS = 0.150;
constexpr double kWindowS = 30.0;
constexpr int kWidth = 590;
constexpr int kHeight = 762;
constexpr int kToolbarHeight = 33;
constexpr double kFrameGoal = 1.0;   // the window's frames per second over QCustomPlot's
constexpr double kShareGoal = 0.01;  // share of the poll a sample with its frame may take
constexpr double kMemoryGoal = 0.05; // growth of resident memory over the hour
constexpr int kIterationsPerRound = 150;
// The samples a chart of the window draws: its 30 s and the one before.
constexpr int kShownSamples = int(kWindowS / kPeriodS) + 2;

struct Row {
    const char* name;
    const char* key;
    int points;
    bool fedThroughWindow;
};
const Row kRows[] = {{"1 h of recording", "1h", 24000, true}, {"full history", "full", 30000, false}};

struct Sample {
    double t, position, temperature, current;
};

// The detail joint of a moving hand: a slow sweep, a warm motor, a current
// that follows the motion. The i-th sample's time, with the values of the
// (i + valueShift)-th.
Sample sampleAt(long i, long valueShift = 0)
{
    const double t = 36000.0 + double(i) * kPeriodS; // 10:00 in the morning
    const double phase = double(i + valueShift) * 0.02;
    return {t, 2048.0 + 1500.0 * std::sin(phase), 40.0 + 5.0 * std::sin(phase * 0.1), 800.0 * std::cos(phase)};
}

// ---- the joint curve window ----

struct PlotWindow {
    // `preloaded` samples kept before the page opens; the page then shows
    // them from the next sample on.
    explicit PlotWindow(int preloaded)
    {
        backend.start();
        for (long i = 0; i < preloaded; ++i)
            feedBackend();
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setInitialProperties({{QStringLiteral("backend"), QVariant::fromValue(&backend)}});
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/KaldorBench/axis/AxisPlotPage.qml")));
        view.resize(kWidth, kHeight);
        view.show();
        frame();
    }
    void feedBackend()
    {
        const Sample s = sampleAt(next++, valueShift);
        backend.appendSampleAt(s.t, s.position, s.temperature, s.current);
    }
    // From here on, fed the values `other` is fed, sample for sample: the
    // samples a chart shows (its window's and the one before) are fed now,
    // ahead of `other`, so that from the next sample on both draw the same
    // curves over their own times. What a frame costs depends on the curves'
    // shape (a steep stretch of a line covers more pixels): two windows at
    // different places of the sweep differ by up to a fifth from that alone.
    void followValuesOf(const PlotWindow& other)
    {
        valueShift = other.next + other.valueShift - next - kShownSamples;
        for (int i = 0; i < kShownSamples; ++i)
            frame();
    }
    // One sample and the frame that shows it.
    bool frame()
    {
        feedBackend();
        return kbbench::nextFrame(&view);
    }

    AxisPlotBackend backend;
    QQuickView view;
    long next = 0;
    long valueShift = 0;
};

// ---- QCustomPlot, the same three charts ----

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
        QSharedPointer<QCPAxisTicker> ticker(new kbbench::EvenTicker(5));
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
        // The window's charts are antialiased throughout; its users' speed
        // setting: lines drawn as one polyline each.
        plot.setAntialiasedElements(QCP::aeAll);
        plot.setPlottingHint(QCP::phFastPolylines, true);
        for (long i = 0; i < points; ++i)
            add(sampleAt(next++));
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
    bool frame()
    {
        add(sampleAt(next++));
        // One render into the plot's buffer, painted on the shown widget.
        plot.replot(QCustomPlot::rpImmediateRefresh);
        QCoreApplication::processEvents();
        return true;
    }

    int keep;
    QCustomPlot plot;
    QCPGraph* graphs[3] = {};
    QCPAxis* xAxes[3] = {};
    long next = 0;
};

// Points the window's chart painters drew in its last frame, chart by chart.
std::string drawnPoints(const QQuickView& view)
{
    std::string text;
    for (const ChartPlotPainter* painter : view.rootObject()->findChildren<ChartPlotPainter*>()) {
        int points = 0;
        for (int count : painter->drawnPointCounts())
            points += count;
        text += (text.empty() ? "" : ", ") + std::to_string(points);
    }
    return text;
}

int rounds()
{
    return kbbench::countFromEnvironment("KB_AXIS_ROUNDS", 7, 5);
}

bool runRow(const Row& row)
{
    PlotWindow window(row.fedThroughWindow ? 0 : row.points);
    if (!window.view.rootObject()) {
        std::printf("  %s: the joint curve window did not load (goal: NOT met)\n", row.name);
        return false;
    }
    const QString path = kbbench::graphicsPath(&window.view);
    kbbench::judgeOnlyTheToolsChoice(&window.view);
    // The same window after a minute of recording, to tell whether an hour
    // changes what a frame costs.
    std::unique_ptr<PlotWindow> young;
    if (row.fedThroughWindow) {
        // Its last shown samples are fed later, in step with the hour's.
        young = std::make_unique<PlotWindow>(0);
        for (int i = 0; i < int(60.0 / kPeriodS) - kShownSamples; ++i)
            young->frame();
    }
    double rssBefore = 0;
    double rssAfter = 0;
    double feedSeconds = 0;
    if (row.fedThroughWindow) {
        rssBefore = kbbench::residentMiB();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < row.points; ++i) {
            if (!window.frame()) {
                std::printf("  %s: no frame came while the hour was fed (goal: NOT met)\n", row.name);
                return false;
            }
        }
        feedSeconds = double(clock.nsecsElapsed()) / 1e9;
        rssAfter = kbbench::residentMiB();
    }
    CustomPlotWindow plot(row.points, AxisPlotBackend::kDefaultCacheSize);

    const int pointsPerCurve = int(window.backend.points(0).size());
    // A warm-up burst of each, then the rounds.
    kbbench::timeBurst(30, [&] { return window.frame(); });
    kbbench::timeBurst(30, [&] { return plot.frame(); });
    std::vector<double> ratios, windowFrame, plotFrame, share;
    // Processor time per iteration, each round's: the process's, the UI thread's.
    std::vector<double> windowProcess, windowUi, plotProcess, plotUi;
    kbbench::FrameCounter presented(&window.view);
    long windowIterations = 0;
    const bool ran = kbbench::takeTurns(
        rounds(),
        [&](int) {
            const kbbench::Burst a = kbbench::timeBurst(kIterationsPerRound, [&] { return window.frame(); });
            windowIterations += kIterationsPerRound;
            windowFrame.push_back(a.wallSeconds);
            share.push_back(a.uiCpuSeconds / kPeriodS);
            windowProcess.push_back(a.processCpuSeconds);
            windowUi.push_back(a.uiCpuSeconds);
            return a.ok;
        },
        [&](int) {
            const kbbench::Burst b = kbbench::timeBurst(kIterationsPerRound, [&] { return plot.frame(); });
            plotFrame.push_back(b.wallSeconds);
            plotProcess.push_back(b.processCpuSeconds);
            plotUi.push_back(b.uiCpuSeconds);
            return b.ok;
        });
    if (!ran) {
        std::printf("  %s: no frame came (goal: NOT met)\n", row.name);
        return false;
    }
    ratios = kbbench::ratios(plotFrame, windowFrame);
    const double framesPerIteration = double(presented.frames()) / double(windowIterations);
    // The sample alone, before its frame: what appendSampleAt costs the UI
    // thread (the frame's work it leaves behind is done by the next frame).
    const kbbench::Burst sampleAlone = kbbench::timeBurst(kIterationsPerRound, [&] {
        window.feedBackend();
        return true;
    });
    kbbench::nextFrame(&window.view);

    // The hour's window against the minute's, sample by sample: the same
    // iterations as the rounds above, counted in three times as many rounds
    // a third as long. The two windows draw the same curves (the minute's
    // follows the hour's values) and do the same work a frame, so what tells
    // them apart is how the loaded machine treats each one's frames. Taking
    // turns at every sample, each first in every other one, the two frames of
    // a pair lie a millisecond apart and meet the same load; taken in bursts
    // of fifty, 50 ms apart, they met loads whose rounds' ratios spread from
    // two thirds to three halves, and the median of twenty-one of them moved
    // past five per cent either way from run to run. What a frame leaves
    // posted (some ten microseconds, alike for both) is delivered as the next
    // frame, the other window's, begins.
    std::vector<double> agedCpu, youngCpu, ageRatios;
    if (young) {
        young->followValuesOf(window);
        // Adds the UI thread's processor time of one sample with its frame.
        const auto timedFrame = [](PlotWindow& w, double& seconds) {
            const double start = kbbench::threadCpuSeconds();
            const bool ok = w.frame();
            seconds += kbbench::threadCpuSeconds() - start;
            return ok;
        };
        const auto pair = [&](int i, double& aged, double& fresh) {
            return i % 2 == 0 ? timedFrame(window, aged) && timedFrame(*young, fresh)
                              : timedFrame(*young, fresh) && timedFrame(window, aged);
        };
        bool ok = true;
        double warmAged = 0, warmFresh = 0;
        for (int i = 0; i < 10 && ok; ++i)
            ok = pair(i, warmAged, warmFresh);
        const int perRound = kIterationsPerRound / 3;
        for (int r = 0; r < 3 * rounds() && ok; ++r) {
            double aged = 0, fresh = 0;
            for (int i = 0; i < perRound && ok; ++i)
                ok = pair(i, aged, fresh);
            if (!ok)
                break;
            agedCpu.push_back(aged / perRound);
            youngCpu.push_back(fresh / perRound);
            ageRatios.push_back(aged / fresh);
        }
        if (!ok) {
            std::printf("  %s: no frame came while the hour's window was set against the minute's (goal: NOT met)\n",
                        row.name);
            return false;
        }
    }
    const double ratio = kbbench::median(ratios);
    const double shareMedian = kbbench::median(share);
    std::printf("  [%s: %s; %d rounds of %d iterations each side, frames presented per iteration %.3f]\n", row.name,
                qPrintable(path), int(ratios.size()), kIterationsPerRound, framesPerIteration);
    if (row.fedThroughWindow)
        std::printf("  %s fed through the open window (%d samples, each shown, in %.0f s): resident memory %.1f MiB "
                    "before, %.1f MiB after, growth %.2f %% (goal < %.0f %%: %s)\n",
                    row.name, row.points, feedSeconds, rssBefore, rssAfter, (rssAfter - rssBefore) / rssBefore * 100.0,
                    kMemoryGoal * 100.0,
                    kbbench::verdictOnEveryPath((rssAfter - rssBefore) / rssBefore < kMemoryGoal).c_str());
    std::printf("  %s (%d points per curve): %.1f vs %.1f frames/s, median of the rounds' ratios %.2f (%.2f to %.2f) "
                "(goal >= %.1f: %s)\n",
                row.name, pointsPerCurve, 1.0 / kbbench::median(windowFrame),
                1.0 / kbbench::median(plotFrame), ratio, *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kFrameGoal, kbbench::verdict(ratio >= kFrameGoal).c_str());
    kbbench::printFrameProcessorTime("the window", windowProcess, windowUi, plotProcess, plotUi);
    std::printf("  %s: a sample with its frame takes %.3f ms of the UI thread's processor time = %.2f %% of the "
                "150 ms poll (goal < %.0f %%: %s); the sample alone %.3f ms\n",
                row.name, shareMedian * kPeriodS * 1000.0, shareMedian * 100.0, kShareGoal * 100.0,
                kbbench::verdict(shareMedian < kShareGoal).c_str(), sampleAlone.uiCpuSeconds * 1000.0);
    if (!ageRatios.empty()) {
        const double age = kbbench::median(ageRatios);
        // What a sample with its frame took: each window's mean over all the
        // rounds, the same pairs of frames for both. Each one's median round,
        // taken apart, may come from a round under another load: those stood
        // up to 5 % apart beside a median ratio of 1.00.
        const auto perSample = [](const std::vector<double>& rounds) {
            return std::accumulate(rounds.begin(), rounds.end(), 0.0) / double(rounds.size());
        };
        std::printf("  the engineering window's joint curve window after %s of recording at the poll rate against "
                    "after a minute or two: a sample with its frame takes %.3f vs %.3f ms of the UI thread, median of "
                    "the rounds' ratios %.3f over %d rounds (%.3f to %.3f) (goal: flat within 5 %%: %s)\n",
                    "1 h", perSample(agedCpu) * 1000.0, perSample(youngCpu) * 1000.0, age,
                    int(ageRatios.size()), *std::min_element(ageRatios.begin(), ageRatios.end()),
                    *std::max_element(ageRatios.begin(), ageRatios.end()),
                    kbbench::verdict(std::fabs(age - 1.0) <= 0.05).c_str());
        std::printf("    points the last frame drew per chart: %s after the hour, %s after the minute\n",
                    drawnPoints(window.view).c_str(), drawnPoints(young->view).c_str());
    }
    std::fflush(stdout);

    const QString window1 = kbbench::framePicturePath(QStringLiteral("axisplot-%1-window").arg(row.key));
    if (!window1.isEmpty()) {
        window.view.grabWindow().save(window1);
        plot.plot.grab().save(kbbench::framePicturePath(QStringLiteral("axisplot-%1-qcustomplot").arg(row.key)));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    kbbench::BenchApplication app(argc, argv, true);
    std::printf("joint curve window against QCustomPlot, %dx%d, load average %.2f:\n", kWidth, kHeight,
                kbbench::loadAverage());
    bool ok = true;
    for (const Row& row : kRows)
        ok = runRow(row) && ok;
    // Its processor time too (every thread's, the window's first frame
    // included): what presenting a frame costs before any content.
    const double emptyStart = kbbench::processCpuSeconds();
    const double empty = kbbench::emptyWindowFrameSeconds(kWidth, kHeight, kEmptyFrames);
    const double emptyCpu = (kbbench::processCpuSeconds() - emptyStart) / kEmptyFrames;
    if (empty > 0)
        std::printf("  anchor: an empty Qt Quick window of this size presents %.1f frames/s on this path, "
                    "%.2f ms of processor time a frame: no window's content can make its frame rate higher\n",
                    1.0 / empty, emptyCpu * 1e3);
    std::printf("  load average %.2f at the end\n", kbbench::loadAverage());
    return ok ? 0 : 1;
}
