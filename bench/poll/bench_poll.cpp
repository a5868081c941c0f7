// Cost of the user role's poll pipeline, measured in one loop against a hand
// whose reads cost nothing: the poll request's hop to the worker thread, the
// worker's poll into the cache, the hop back to the UI thread and the main
// window's page update from the cache, which is everything the tool adds to
// the hand's own answer time. Printed per poll and as a ratio of the 150 ms
// poll period. The engineering pair below still shows one poll against the
// simulated hand beside the bare reads of the same poll.
#include "app/AppContext.h"
#include "backends/user/UserMainWindow.h"
#include "connection/HandLease.h"
#include "connection/IHandConnection.h"
#include "kaldor/SimControl.h"
#include "kaldor/SimHand.h"
#include "kaldor/kaldor.h"
#include "poll/MainPollWorker.h"
#include "poll/PollManager.h"
#include "poll/PrivateMainPollWorker.h"

#include "../common/BenchEnv.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;
using namespace corvane::hmi;

namespace {

constexpr double kPollPeriodUs = 150000.0;

// A ten-joint hand, scripted to the wanted joint count.
std::unique_ptr<sdk::KaldorM1> makeHand(int joints)
{
    sim::reset();
    sim::HandScript script;
    script.jointCount = joints;
    sim::setNextHandScript(script);
    return sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
}

// Answers every read of the user role's poll with fixed values at once: only
// the copy of the answer is left of the hand's cost.
class ZeroCostHand : public sdk::KaldorM1 {
public:
    explicit ZeroCostHand(int joints)
        : sdk::KaldorM1(std::make_shared<sdk::detail::SimHand>(1, sdk::ProductType::KaldorM1, "bench",
                                                               sdk::HandType::Right, uint8_t(1), sim::HandScript{}))
        , positions_(std::size_t(joints), 1200)
        , angles_(std::size_t(joints), 0.5)
        , temperatures_(std::size_t(joints), 31)
        , currents_(std::size_t(joints), 120)
        , errors_(std::size_t(joints))
    {
    }
    std::vector<int16_t> GetAllJointPositions() override { return positions_; }
    std::vector<double> GetAllJointAngles() override { return angles_; }
    std::vector<int16_t> GetAllJointMotorTemperature() override { return temperatures_; }
    std::vector<int16_t> GetAllJointMotorCurrent() override { return currents_; }
    sdk::JointMotorErrorReports GetAllJointMotorErrorReport() override { return errors_; }

private:
    std::vector<int16_t> positions_;
    std::vector<double> angles_;
    std::vector<int16_t> temperatures_;
    std::vector<int16_t> currents_;
    sdk::JointMotorErrorReports errors_;
};

// Wall time per iteration of the measured loop, for the per-poll counters.
double usPerIteration(const kbbench::WallClock& clock, const benchmark::State& state)
{
    return clock.seconds() * 1e6 / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// A hand the benchmark keeps itself, behind a lease: the workers call only
// through one.
class BorrowedLink : public IHandConnection {
public:
    explicit BorrowedLink(sdk::Kaldor* hand) : hand_(hand) {}
    bool connect() override { return true; }
    void release() override { hand_ = nullptr; }
    bool isConnected() const override { return hand_ != nullptr; }
    sdk::Kaldor* getHand() const override { return hand_; }
    sdk::Kaldor* hand() const override { return hand_; }

private:
    sdk::Kaldor* hand_;
};

struct BenchLease {
    explicit BenchLease(sdk::Kaldor* hand) { owner.open(std::make_unique<BorrowedLink>(hand), QStringLiteral("bench hand")); }
    LinkLeases owner;
};

// User role: the main window's own poll worker on its own thread and the
// window's page update, one poll per iteration, against the zero-cost hand.
void BM_UserRolePipeline(benchmark::State& state)
{
    const int joints = int(state.range(0));
    ZeroCostHand hand(joints);
    BenchLease lease(&hand);
    UserMainWindow window(sdk::ProductType::KaldorM1, nullptr, nullptr);
    MainPollWorker* worker = window.pollWorker();
    worker->jointAnglesSupported = true;
    worker->setLease(lease.owner.lease());
    // The window shows a poll's answer only while a link is open, as it is
    // while a user's hand polls.
    AppContext::instance()->setConnected(true);

    // Queued after the window's own handler: the page update has run when this does.
    bool updated = false;
    QObject::connect(worker, &MainPollWorker::cacheUpdated, &window, [&updated] { updated = true; },
                     Qt::QueuedConnection);
    const auto onePoll = [&] {
        updated = false;
        emit window.requestPoll();
        while (!updated)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    onePoll(); // the first answer also turns the pages on

    kbbench::WallClock clock;
    for (auto _ : state)
        onePoll();
    const double us = usPerIteration(clock, state);
    const bool responding = window.deviceResponding();
    worker->dropLease();
    AppContext::instance()->setConnected(false);
    if (!responding)
        state.SkipWithError("the window did not take the poll's answer");
    state.counters["us_per_poll"] = us;
    state.counters["ratio_to_150ms"] = us / kPollPeriodUs;
}

// Engineering role: doPoll with tactile reads (a third of the polls also read
// the slow quantities), then the manager's snapshot and tactile lists.
void BM_EngineeringPoll(benchmark::State& state)
{
    auto hand = makeHand(int(state.range(0)));
    auto cache = std::make_shared<PrivatePollCache>();
    BenchLease lease(hand.get());
    PrivateMainPollWorker worker;
    worker.setCache(cache);
    worker.setLease(lease.owner.lease());
    worker.tactileEnabled = true;
    kbbench::WallClock clock;
    for (auto _ : state) {
        worker.doPoll();
        const PrivatePollCache::Snapshot snap = cache->snapshot();
        if (snap.tactile)
            benchmark::DoNotOptimize(PollManager::tactileRegions(*snap.tactile));
        benchmark::DoNotOptimize(snap.positions.data());
    }
    if (cache->snapshot().positions.size() != std::size_t(state.range(0)))
        state.SkipWithError("the poll did not store its readings");
    const double us = usPerIteration(clock, state);
    state.counters["us_per_poll"] = us;
    state.counters["ratio_to_150ms"] = us / kPollPeriodUs;
}

void BM_EngineeringHandReadsOnly(benchmark::State& state)
{
    auto hand = makeHand(int(state.range(0)));
    sdk::PrivateKaldor* axes = hand.get();
    unsigned i = 0;
    kbbench::WallClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(axes->GetAllAxisPos());
        benchmark::DoNotOptimize(axes->GetAllAxisCurrent());
        if (i++ % 3 == 0) {
            benchmark::DoNotOptimize(axes->GetAllAxisTemperature());
            benchmark::DoNotOptimize(axes->GetAllAxisVelocity());
            benchmark::DoNotOptimize(axes->GetAllAxisLoad());
            benchmark::DoNotOptimize(axes->GetErrorCode());
        }
        benchmark::DoNotOptimize(hand->GetAllTactileSensorData());
    }
    const double us = usPerIteration(clock, state);
    state.counters["us_per_poll"] = us;
    state.counters["ratio_to_150ms"] = us / kPollPeriodUs;
}

} // namespace

BENCHMARK(BM_UserRolePipeline)->Arg(10)->Arg(20)->UseRealTime();
BENCHMARK(BM_EngineeringPoll)->Arg(10)->Arg(20)->UseRealTime();
BENCHMARK(BM_EngineeringHandReadsOnly)->Arg(10)->Arg(20)->UseRealTime();

int main(int argc, char** argv)
{
    // The main window loads its page; the pages need a GUI application, on
    // the tool's own graphics path.
    kbbench::BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
