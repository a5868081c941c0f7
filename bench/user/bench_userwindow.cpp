// The user main window where a user waits on it: 1200 x 800, a simulated
// ten-joint hand connected and moving (a joint is sent to a new place every
// 600 ms), the joint state matrix, the 3D preview and the window's default
// poll running.
//
// - The whole window with three curve cards live (joint 1 and joint 2
//   position, joint 1 current) against the same window with the curve column
//   empty: the two take turns over KB_USER_PAIRS pairs (5, at least 5), each
//   first in every other pair, 8 s each; per phase the UI thread's
//   processor time and the whole process's, the frames the window presents
//   and the wall time. The window's cost is the process's share of a core
//   over the phase, every thread that draws or polls for it included (on
//   OpenGL the render thread and the rasterizer's threads draw, not the UI
//   thread); goal: with the cards within 1.5 x without (median of the pairs'
//   ratios), and the UI thread under 25 % of a core at the default poll.
// - Poll to pixel, with the cards: from the end of the poll worker's read of
//   the hand (its cache update) to the first frame presented after the
//   window has taken that poll in; goal: the 95th percentile under two
//   frames (of a 60 Hz display) plus one poll period.
//
// The window draws with the scene graph the tool chooses, as a user's does;
// the path is printed. KB_BENCH_FRAME=<prefix> keeps the window with its
// cards as <prefix>userwindow-cards.png.
#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "connection/ConnectionBackend.h"
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"
#include "poll/MainPollWorker.h"

#include "tests/support/LogViewPages.h"

#include "../common/BenchEnv.h"
#include "../common/BenchHome.h"
#include "../common/Turns.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

using namespace corvane::hmi;
namespace kal = corvane::kaldor;
namespace sim = corvane::kaldor::sim;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kPhaseMs = 8000;
constexpr double kFrameGoal = 1.5;
constexpr double kShareGoal = 0.25;
constexpr double kDisplayFrameMs = 1000.0 / 60.0;

using kbtest::logviews::runUntil;

struct Phase {
    double uiCpu = 0;
    double processCpu = 0;
    double wall = 0;
    long frames = 0;
    double costMs() const { return frames > 0 ? uiCpu / double(frames) * 1000.0 : 0.0; }
    double share() const { return wall > 0 ? uiCpu / wall : 0.0; }
    double processShare() const { return wall > 0 ? processCpu / wall : 0.0; }
};

// Poll to pixel: the end of each read, the window taking it in, the frame.
struct PollToPixel {
    std::atomic<qint64> lastReadNs {0};
    qint64 takenReadNs = 0; // the read the window has taken in, waiting for its frame
    std::vector<double> latenciesMs;
    bool measuring = false;
};

} // namespace

int main(int argc, char** argv)
{
    // The window's logs and settings out of the account's folders.
    QTemporaryDir home;
    kbbench::useTemporaryHome(home.path());
    kbbench::BenchApplication app(argc, argv);
    sim::reset();
    AppContext::overrideMeshRoot(QStringLiteral(KB_MESH_DIR));
    UserMainWindow::Timings timings;
    timings.vendorFirstMs = 50;
    timings.vendorRetryMs = 200;
    UserMainWindow::setTimingsForTesting(timings);

    auto main = std::make_unique<UserMainWindow>(kal::ProductType::KaldorM1, nullptr, nullptr);
    auto* engine = main->findChild<QQmlApplicationEngine*>();
    auto* window = engine && !engine->rootObjects().isEmpty() ? qobject_cast<QQuickWindow*>(engine->rootObjects().first())
                                                              : nullptr;
    if (!window) {
        std::printf("user main window: the page did not load (goal: NOT met)\n");
        return 1;
    }
    main->show();
    window->resize(kWidth, kHeight);
    ConnectionBackend* connection = main->connectionBackend();
    connection->setProductIndex(0);
    emit connection->sliderConnectionChangedByUser(true);
    QQuickItem* root = window->contentItem();
    const auto cellText = [root](int row, int column) {
        QQuickItem* cell = kbbench::itemNamed(kbbench::itemNamed(root, QStringLiteral("cell_%1_%2").arg(row).arg(column)),
                                     QStringLiteral("cellLabel"));
        return cell ? cell->property("text").toString() : QString();
    };
    if (!connection->hand() || !runUntil([&] { return cellText(0, 0) != QStringLiteral("--") && !cellText(0, 0).isEmpty(); }, 10000)) {
        std::printf("user main window: the hand's readings never showed (goal: NOT met)\n");
        return 1;
    }
    const QString path = kbbench::graphicsPath(window);
    kbbench::judgeOnlyTheToolsChoice(window);

    // The hand moves: a joint goes to a new place every 600 ms.
    QTimer mover;
    int step = 0;
    QObject::connect(&mover, &QTimer::timeout, [&] {
        if (kal::Kaldor* hand = connection->hand())
            hand->SetJointPosition(uint8_t(1 + step % 2), uint16_t(step % 4 < 2 ? 3000 : 500));
        ++step;
    });
    mover.start(600);

    QQuickItem* column = kbbench::itemNamed(root, QStringLiteral("jointCurveColumn"));
    const auto clickCell = [&](int row, int col) {
        QQuickItem* cell = kbbench::itemNamed(root, QStringLiteral("cell_%1_%2").arg(row).arg(col));
        if (cell)
            QTest::mouseClick(window, Qt::LeftButton, {}, cell->mapToScene(QPointF(5, 5)).toPoint());
    };
    const auto cardCount = [&] {
        QQuickItem* charts = kbbench::itemNamed(column, QStringLiteral("curveCharts"));
        return charts ? charts->property("count").toInt() : -1;
    };
    const auto removeCards = [&] {
        QMetaObject::invokeMethod(column, "clearAllCurves");
        return runUntil([&] { return cardCount() == 0; }, 5000);
    };
    // From an empty column: a click on a cell whose curve is shown would
    // close it.
    const auto addCards = [&] {
        if (!removeCards())
            return false;
        clickCell(0, 0); // joint 1 position
        clickCell(1, 0); // joint 2 position
        clickCell(0, 1); // joint 1 current
        return runUntil([&] { return cardCount() == 3; }, 5000);
    };
    PollToPixel latency;
    MainPollWorker* worker = main->pollWorker();
    QObject::connect(worker, &MainPollWorker::cacheUpdated, worker, [&latency] { latency.lastReadNs = kbbench::monotonicNs(); },
                     Qt::DirectConnection);
    // Queued after the window's own handler of the same update: the window
    // has taken the poll in when this runs.
    QObject::connect(worker, &MainPollWorker::cacheUpdated, main.get(), [&latency] {
        if (latency.measuring && latency.takenReadNs == 0)
            latency.takenReadNs = latency.lastReadNs;
    }, Qt::QueuedConnection);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&latency] {
        if (latency.measuring && latency.takenReadNs != 0) {
            latency.latenciesMs.push_back(double(kbbench::monotonicNs() - latency.takenReadNs) / 1e6);
            latency.takenReadNs = 0;
        }
    }, Qt::DirectConnection);

    kbbench::FrameCounter frames(window);
    const auto measure = [&](bool poll) {
        latency.measuring = poll;
        const long framesStart = frames.frames();
        const double cpu = kbbench::threadCpuSeconds();
        const double processCpu = kbbench::processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        kbbench::runEvents(kPhaseMs);
        Phase p;
        p.uiCpu = kbbench::threadCpuSeconds() - cpu;
        p.processCpu = kbbench::processCpuSeconds() - processCpu;
        p.wall = double(wall.nsecsElapsed()) / 1e9;
        p.frames = frames.frames() - framesStart;
        latency.measuring = false;
        return p;
    };

    kbbench::runEvents(2000); // the window settles: 3D preview loaded, first polls in
    const int pairs = kbbench::countFromEnvironment("KB_USER_PAIRS", 5, 5);
    std::vector<Phase> empty, cards;
    // One side of a pair: the column set up, settled, measured.
    const auto side = [&](const auto& setUp, const char* failure, int settleMs, bool poll, std::vector<Phase>& into) {
        if (!setUp()) {
            std::printf("user main window: the curve cards %s (goal: NOT met)\n", failure);
            return false;
        }
        kbbench::runEvents(settleMs);
        into.push_back(measure(poll));
        return true;
    };
    const bool ran = kbbench::takeTurns(
        pairs, [&](int) { return side(removeCards, "would not close", 500, false, empty); },
        [&](int) { return side(addCards, "did not open", 1000, true, cards); });
    if (!ran)
        return 1;
    const auto shares = [](const std::vector<Phase>& phases, double (Phase::*of)() const) {
        std::vector<double> out;
        for (const Phase& p : phases)
            out.push_back((p.*of)());
        return out;
    };
    const std::vector<double> ratios =
        kbbench::ratios(shares(cards, &Phase::processShare), shares(empty, &Phase::processShare));
    const QString picture = kbbench::framePicturePath(QStringLiteral("userwindow-cards"));
    if (!picture.isEmpty())
        window->grabWindow().save(picture);

    const int pollMs = main->mainPollIntervalMs();
    std::printf("user main window, %dx%d, default poll %d ms, %s, load average %.2f:\n", kWidth, kHeight, pollMs,
                qPrintable(path), kbbench::loadAverage());
    for (std::size_t i = 0; i < cards.size(); ++i)
        std::printf("  [pair %zu: empty column %ld frames in %.1f s, %.3f ms of the UI thread a frame, %.1f %% of a core; "
                    "process %.1f %%; three cards %ld frames, %.3f ms a frame, %.1f %% of a core, process %.1f %%]\n",
                    i + 1, empty[i].frames, empty[i].wall, empty[i].costMs(), empty[i].share() * 100.0,
                    empty[i].processShare() * 100.0, cards[i].frames, cards[i].costMs(), cards[i].share() * 100.0,
                    cards[i].processShare() * 100.0);
    const kbbench::Spread ratio = kbbench::spreadOf(ratios);
    const double share = kbbench::median(shares(cards, &Phase::share));
    std::printf("  whole window with three curve cards, the matrix and the 3D preview live: the process %.1f %% of a "
                "core against %.1f %% with the curve column empty, median of the ratios of %zu pairs in turns %.2f "
                "(%.2f to %.2f) (goal <= %.1f: %s)\n",
                kbbench::median(shares(cards, &Phase::processShare)) * 100.0,
                kbbench::median(shares(empty, &Phase::processShare)) * 100.0, ratios.size(), ratio.median, ratio.low,
                ratio.high, kFrameGoal, kbbench::verdict(ratio.median <= kFrameGoal).c_str());
    std::printf("  UI thread with three curve cards at the default poll: %.1f %% of a core (goal < %.0f %%: %s)\n",
                share * 100.0, kShareGoal * 100.0, kbbench::verdict(share < kShareGoal).c_str());
    std::vector<double> sorted = latency.latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    if (sorted.empty()) {
        std::printf("  poll to pixel: no poll reached a frame (goal: NOT met)\n");
    } else {
        const double p95 = sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.95))];
        const double goal = 2 * kDisplayFrameMs + pollMs;
        std::printf("  poll to pixel, %zu polls: median %.1f ms, 95th percentile %.1f ms, most %.1f ms (goal: 95th "
                    "percentile < two frames + one poll = %.1f ms: %s)\n",
                    sorted.size(), kbbench::median(sorted), p95, sorted.back(), goal,
                    kbbench::verdict(p95 < goal).c_str());
    }
    std::printf("  load average %.2f at the end\n", kbbench::loadAverage());
    mover.stop();
    main.reset();
    return 0;
}
