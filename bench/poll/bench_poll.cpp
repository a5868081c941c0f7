// One poll through each role's pipeline against a zero-latency simulated hand,
// with tactile reads on, for 10 and 20 joints. Each pipeline benchmark has a
// twin that makes the same hand calls directly, so the pipeline's own cost is
// the difference. Counters: microseconds per poll and the share of the 150 ms
// (engineering) and 300 ms (user role) poll periods that one poll takes.
#include "kaldor/SimControl.h"
#include "kaldor/kaldor.h"
#include "poll/MainPollWorker.h"
#include "poll/PollCache.h"
#include "poll/PollManager.h"
#include "poll/PrivateMainPollWorker.h"
#include "poll/TactileReaders.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace sdk = corvane::kaldor;
namespace sim = corvane::kaldor::sim;
using namespace corvane::hmi;

namespace {

// A ten-joint hand with tactile sensors, scripted to the wanted joint count.
std::unique_ptr<sdk::KaldorM1> makeHand(int joints)
{
    sim::reset();
    sim::HandScript script;
    script.jointCount = joints;
    sim::setNextHandScript(script);
    return sdk::KaldorM1::createHandByZlgcan(sdk::HandType::Right, 1, uint8_t(0), uint8_t(0));
}

// Wall time of the measured loop, for the per-poll counters.
class LoopClock {
public:
    LoopClock() : start_(std::chrono::steady_clock::now()) {}
    void report(benchmark::State& state) const
    {
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_).count()
            / double(std::max<benchmark::IterationCount>(1, state.iterations()));
        state.counters["us_per_poll"] = us;
        state.counters["pct_of_150ms"] = us / 1500.0;
        state.counters["pct_of_300ms"] = us / 3000.0;
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// User role: doPoll with raw tactile reads, then the owner's snapshot.
void BM_UserRolePoll(benchmark::State& state)
{
    auto hand = makeHand(int(state.range(0)));
    PollCache cache;
    MainPollWorker worker;
    worker.setCache(&cache);
    worker.setHand(hand.get());
    worker.tactileMode = int(TactilePollMode::Raw);
    PollSnapshot snapshot;
    LoopClock clock;
    for (auto _ : state) {
        worker.doPoll();
        cache.copyTo(snapshot);
        benchmark::DoNotOptimize(snapshot.positions.data());
    }
    if (snapshot.positions.size() != std::size_t(state.range(0)) || !snapshot.tactileRaw)
        state.SkipWithError("the poll did not store its readings");
    clock.report(state);
}

void BM_UserRoleHandReadsOnly(benchmark::State& state)
{
    auto hand = makeHand(int(state.range(0)));
    LoopClock clock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hand->GetAllJointPositions());
        benchmark::DoNotOptimize(hand->GetAllJointAngles());
        benchmark::DoNotOptimize(hand->GetAllJointMotorTemperature());
        benchmark::DoNotOptimize(hand->GetAllJointMotorCurrent());
        benchmark::DoNotOptimize(hand->GetAllJointMotorErrorReport());
        benchmark::DoNotOptimize(readTactile1D(hand.get(), true));
    }
    clock.report(state);
}

// Engineering role: doPoll with tactile reads (a third of the polls also read
// the slow quantities), then the manager's snapshot and tactile lists.
void BM_EngineeringPoll(benchmark::State& state)
{
    auto hand = makeHand(int(state.range(0)));
    auto cache = std::make_shared<PrivatePollCache>();
    PrivateMainPollWorker worker;
    worker.setCache(cache);
    worker.setHand(hand.get());
    worker.tactileEnabled = true;
    LoopClock clock;
    for (auto _ : state) {
        worker.doPoll();
        const PrivatePollCache::Snapshot snap = cache->snapshot();
        if (snap.tactile)
            benchmark::DoNotOptimize(PollManager::tactileRegions(*snap.tactile));
        benchmark::DoNotOptimize(snap.positions.data());
    }
    if (cache->snapshot().positions.size() != std::size_t(state.range(0)))
        state.SkipWithError("the poll did not store its readings");
    clock.report(state);
}

void BM_EngineeringHandReadsOnly(benchmark::State& state)
{
    auto hand = makeHand(int(state.range(0)));
    sdk::PrivateKaldor* axes = hand.get();
    unsigned i = 0;
    LoopClock clock;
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
    clock.report(state);
}

} // namespace

BENCHMARK(BM_UserRolePoll)->Arg(10)->Arg(20)->UseRealTime();
BENCHMARK(BM_UserRoleHandReadsOnly)->Arg(10)->Arg(20)->UseRealTime();
BENCHMARK(BM_EngineeringPoll)->Arg(10)->Arg(20)->UseRealTime();
BENCHMARK(BM_EngineeringHandReadsOnly)->Arg(10)->Arg(20)->UseRealTime();

int main(int argc, char** argv)
{
    // The workers let pending events run between reads.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
