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
//   beside it. Each reload's check that it built charts asks the backend's
//   counts; the chart models are looked at once, after the rounds.
// - draw: the test page rebuilding its 20 cards after a chartModelsChanged
//   and drawing them into an image once their charts have settled, beside
//   QCustomPlot drawing the same 40 series (same points) in 20 axis
//   rectangles, two columns, each rectangle's plot as large as a card's
//   plot area on the page. Ratio: page time over QCustomPlot time.
//
// QCustomPlot draws with the setting its users choose for speed (its
// fast-polyline hint).
//
// Each pair of sides takes turns over KB_RESISTANCE_ROUNDS rounds (7, at
// least 7), each first in every other round, a round about 0.4 s of each;
// the verdicts are the medians of the rounds' ratios. The page draws with the
// scene graph the tool chooses here. KB_BENCH_FRAME=<prefix> saves the last
// frame of the page's loop as <prefix>resistance-page.png, and QCustomPlot's
// as <prefix>resistance-qcustomplot.png.
#include "backends/tests/ResistanceTestBackend.h"
#include "backends/tests/ResistanceTestEngineKM4U.h"

#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"

#include "../common/BenchEnv.h"
#include "../common/Turns.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <qcustomplot.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace corvane::hmi;
namespace sdk = corvane::kaldor;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 2700; // tall enough for the page to show all 20 cards

QTemporaryDir* g_dir = nullptr;
QString g_folder;
qint64 g_rows = 0;
qint64 g_bytes = 0;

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
// taking the next file. The threads are made once, before the rounds, and
// wait for the next read between reads, as the reload's do between reloads.
class PlainReader {
public:
    PlainReader()
        : files_(QDir(g_folder).entryInfoList({QStringLiteral("case*_joint_*.csv")}))
        , helpers_(std::min<qsizetype>(files_.size(), std::max(1, QThread::idealThreadCount())) - 1)
        , start_(std::ptrdiff_t(helpers_ + 1))
        , done_(std::ptrdiff_t(helpers_ + 1))
    {
        for (qsizetype h = 0; h < helpers_; ++h)
            threads_.emplace_back([this] {
                for (;;) {
                    start_.arrive_and_wait();
                    if (closing_)
                        return;
                    work();
                    done_.arrive_and_wait();
                }
            });
    }
    ~PlainReader()
    {
        closing_ = true;
        start_.arrive_and_wait();
        for (std::thread& thread : threads_)
            thread.join();
    }
    // One read of every file; true when it read every byte of the folder.
    bool read()
    {
        next_ = 0;
        total_ = 0;
        // Every thread meets the others at the start of a read and at its end.
        start_.arrive_and_wait();
        work();
        done_.arrive_and_wait();
        return total_ == g_bytes;
    }
    int threads() const { return int(helpers_ + 1); }

private:
    void work()
    {
        for (qsizetype i = next_++; i < files_.size(); i = next_++) {
            QFile file(files_.at(i).filePath());
            if (file.open(QIODevice::ReadOnly))
                total_ += file.readAll().size();
        }
    }
    const QFileInfoList files_;
    const qsizetype helpers_;
    std::barrier<> start_;
    std::barrier<> done_;
    std::atomic<qsizetype> next_ {0};
    std::atomic<qint64> total_ {0};
    std::atomic<bool> closing_ {false};
    std::vector<std::thread> threads_;
};

// Whether the last reload gave every chart points, from the backend's own
// series: cheap enough to ask after every reload of a burst. Asking the
// chart models instead turns each of the 20 series into a list of variants,
// about 15 ms on the calling thread, more than a whole reload on a quiet
// machine and nothing a user waits for after a reload.
bool everyChartHasPoints(const ResistanceTestBackend& backend)
{
    for (int i = 0; i < backend.chartCount(); ++i) {
        if (backend.chartPointCount(i) <= 0)
            return false;
    }
    return backend.chartCount() > 0;
}

// The chart models' points per series after a reload, for the check that it
// read the run, once the rounds are done.
qint64 pointsPerSeries(const ResistanceTestBackend& backend)
{
    qint64 points = 0;
    for (const QVariant& e : backend.chartModels())
        points += e.toMap().value(QStringLiteral("tMs")).toList().size();
    return points / 20;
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
        QObject* chart = kbbench::itemNamed(view.rootObject(), QStringLiteral("cardChart"));
        return chart ? chart->property("plotArea").toRectF().size() : QSizeF();
    }
    // Every card replaced and replotted, as a reload makes the page do.
    bool rebuild()
    {
        emit backend.chartModelsChanged();
        // The first frame shows the new cards before their charts have laid
        // themselves out (each chart's scene settles on posted events); the
        // second is the page as it stays on screen.
        QCoreApplication::processEvents();
        frame = view.grabWindow();
        QCoreApplication::processEvents();
        frame = view.grabWindow();
        // The replaced cards were handed to deleteLater, which the tool's
        // event loop carries out; this loop runs none, so deliver them here:
        // left over, they would be destroyed with the application object,
        // after its event dispatcher, and every chart's scene would try to
        // start a timer there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !frame.isNull();
    }
    ResistanceTestBackend backend;
    QQuickView view;
    QImage frame;
};

struct Series {
    QVector<double> t, fb, cmd;
};

// QCustomPlot drawing the same 40 series in 20 axis rectangles, two columns,
// each rectangle's plot as large as a card's, into a picture.
struct CustomPlotPage {
    explicit CustomPlotPage(const QSizeF& cardPlotArea)
    {
        ResistanceTestBackend backend;
        backend.setLease(HandLease(), 20);
        backend.reloadCharts(g_folder);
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
        // Fixed margins for the tick labels around every plot.
        const QMargins margins(48, 8, 12, 24);
        const int cellWidth = int(std::ceil(cardPlotArea.width())) + margins.left() + margins.right();
        const int cellHeight = int(std::ceil(cardPlotArea.height())) + margins.top() + margins.bottom();
        plot.plotLayout()->clear();
        plot.plotLayout()->setColumnSpacing(0);
        plot.plotLayout()->setRowSpacing(0);
        plot.resize(2 * cellWidth, 10 * cellHeight);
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
        // What the cards draw antialiased, and its users' speed setting.
        plot.setAntialiasedElements(QCP::aeAll);
        plot.setPlottingHint(QCP::phFastPolylines, true);
    }
    bool draw()
    {
        for (std::size_t i = 0; i < data.size() && 2 * i + 1 < graphs.size(); ++i) {
            const Series& s = data[i];
            graphs[2 * i]->setData(s.t, s.fb, true);
            graphs[2 * i + 1]->setData(s.t, s.cmd, true);
            if (!s.t.isEmpty())
                graphs[2 * i]->keyAxis()->setRange(s.t.first(), s.t.last());
        }
        // One render into the picture.
        frame = plot.toPixmap(plot.width(), plot.height());
        return data.size() == 20 && !frame.isNull();
    }
    std::vector<Series> data;
    QCustomPlot plot;
    std::vector<QCPGraph*> graphs;
    QPixmap frame;
};

// Two sides in turns, a burst of each a round, each burst about 0.4 s.
struct Pair {
    std::vector<double> first, second;          // seconds per iteration, round by round
    std::vector<double> firstCpu, secondCpu;    // every thread's processor time per iteration
    bool ok = false;
};

template <typename First, typename Second>
Pair inTurns(int rounds, First&& first, Second&& second)
{
    Pair pair;
    const kbbench::Burst warmFirst = kbbench::timeBurst(2, first);
    const kbbench::Burst warmSecond = kbbench::timeBurst(2, second);
    if (!warmFirst.ok || !warmSecond.ok)
        return pair;
    const int nFirst = kbbench::iterationsFor(0.4, warmFirst.wallSeconds, 2, 400);
    const int nSecond = kbbench::iterationsFor(0.4, warmSecond.wallSeconds, 2, 400);
    const auto side = [](int n, auto& step, std::vector<double>& wall, std::vector<double>& cpu) {
        const kbbench::Burst b = kbbench::timeBurst(n, step);
        wall.push_back(b.wallSeconds);
        cpu.push_back(b.processCpuSeconds);
        return b.ok;
    };
    pair.ok = kbbench::takeTurns(
        rounds, [&](int) { return side(nFirst, first, pair.first, pair.firstCpu); },
        [&](int) { return side(nSecond, second, pair.second, pair.secondCpu); });
    return pair;
}

} // namespace

int main(int argc, char** argv)
{
    kbbench::BenchApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    makeRunFolder();
    const int rounds = kbbench::countFromEnvironment("KB_RESISTANCE_ROUNDS", 7, 7);
    std::printf("run folder: %lld rows, %.1f MB in 20 files\n", static_cast<long long>(g_rows),
                double(g_bytes) / 1e6);
    std::printf("\nresistance run folder, %d rounds in turns, load average %.2f:\n", rounds, kbbench::loadAverage());
    int status = 0;

    {
        ResistanceTestBackend backend;
        backend.setLease(HandLease(), 20);
        PlainReader reader;
        const Pair p = inTurns(
            rounds,
            [&] {
                backend.reloadCharts(g_folder);
                return everyChartHasPoints(backend);
            },
            [&] { return reader.read(); });
        if (!p.ok || pointsPerSeries(backend) <= 0) {
            std::printf("  reload: a reload built no charts, or a read missed bytes (goal <= 10: NOT met)\n");
            status = 1;
        } else {
            const kbbench::Spread ratio = kbbench::spreadOf(kbbench::ratios(p.first, p.second));
            const double cpuRatio = kbbench::median(kbbench::ratios(p.firstCpu, p.secondCpu));
            std::printf("  [reload: %lld points per series; plain read on %d threads]\n",
                        static_cast<long long>(pointsPerSeries(backend)), reader.threads());
            std::printf("  reload: %.1f ms, plain read on as many threads: %.1f ms, median of the rounds' ratios "
                        "(reload / read) %.2f (%.2f to %.2f) (goal <= 10: %s); processor time %.1f ms against %.1f ms, "
                        "median of the rounds' ratios %.2f (no goal: the diagnosis)\n",
                        kbbench::median(p.first) * 1000.0, kbbench::median(p.second) * 1000.0, ratio.median, ratio.low,
                        ratio.high, kbbench::verdictOnEveryPath(ratio.median <= 10.0).c_str(),
                        kbbench::median(p.firstCpu) * 1000.0, kbbench::median(p.secondCpu) * 1000.0, cpuRatio);
        }
    }

    {
        PageWindow window;
        const QSizeF cardPlotArea = window.view.rootObject() ? window.cardPlotArea() : QSizeF();
        if (cardPlotArea.isEmpty()) {
            std::printf("  page rebuild: ResistanceTestPage did not load or shows no card plot (goal <= 2: NOT met)\n");
            status = 1;
        } else {
            const QString path = kbbench::graphicsPath(&window.view);
            CustomPlotPage plot(cardPlotArea);
            const Pair p = inTurns(rounds, [&] { return window.rebuild(); }, [&] { return plot.draw(); });
            if (!p.ok) {
                std::printf("  page rebuild: a side drew no frame (goal <= 2: NOT met)\n");
                status = 1;
            } else {
                const kbbench::Spread ratio = kbbench::spreadOf(kbbench::ratios(p.first, p.second));
                std::printf("  [page: %s; card plot %.0fx%.0f, QCustomPlot's %dx%d]\n", qPrintable(path),
                            cardPlotArea.width(), cardPlotArea.height(), plot.plot.axisRect(0)->width(),
                            plot.plot.axisRect(0)->height());
                std::printf("  page rebuild of 20 cards: %.1f ms, QCustomPlot 40 series: %.1f ms, median of the rounds' "
                            "ratios (page / QCustomPlot) %.2f (%.2f to %.2f) (goal <= 2: %s)\n",
                            kbbench::median(p.first) * 1000.0, kbbench::median(p.second) * 1000.0, ratio.median,
                            ratio.low, ratio.high, kbbench::verdict(ratio.median <= 2.0).c_str());
                const QString picture = kbbench::framePicturePath(QStringLiteral("resistance-page"));
                if (!picture.isEmpty()) {
                    window.frame.save(picture);
                    plot.frame.save(kbbench::framePicturePath(QStringLiteral("resistance-qcustomplot")));
                }
            }
        }
    }
    std::printf("  load average %.2f at the end\n", kbbench::loadAverage());
    delete g_dir;
    return status;
}
