#pragma once

// Two sides of a comparison measured in turns, as every ratio of the
// benchmarks is: round after round, each side first in every other round, so
// that neither is always the one that meets a machine still busy with the
// other (or a cache the other warmed). The verdict is then the median of the
// rounds' ratios, each ratio of two figures taken a moment apart.

#include "Figures.h"

#include <algorithm>
#include <vector>

namespace kbbench {

// Runs `rounds` rounds of `first(round)` and `second(round)`, the first side
// first in the even rounds and second in the odd ones. Each side measures
// itself and keeps its figure; it returns false on a failure, which ends the
// rounds. True when every round ran.
template <typename First, typename Second>
bool takeTurns(int rounds, First&& first, Second&& second)
{
    for (int round = 0; round < rounds; ++round) {
        const bool ok = round % 2 == 0 ? first(round) && second(round) : second(round) && first(round);
        if (!ok)
            return false;
    }
    return true;
}

// Wall and processor time per iteration of one burst of a loop.
struct Burst {
    double wallSeconds = 0;      // per iteration
    double uiCpuSeconds = 0;     // per iteration, the calling thread's processor time
    double processCpuSeconds = 0; // per iteration, every thread's
    bool ok = false;
};

// Runs `step` (returning false on a failure) `iterations` times on this
// thread and times the burst.
template <typename Step>
Burst timeBurst(int iterations, Step&& step)
{
    const double thread = threadCpuSeconds();
    const double process = processCpuSeconds();
    const long long start = monotonicNs();
    for (int i = 0; i < iterations; ++i) {
        if (!step())
            return {};
    }
    const double seconds = double(monotonicNs() - start) / 1e9;
    return {seconds / iterations, (threadCpuSeconds() - thread) / iterations,
            (processCpuSeconds() - process) / iterations, true};
}

// The iterations of a burst that lasts about `seconds`, from the time one
// iteration took, within `least` and `most`.
inline int iterationsFor(double seconds, double perIteration, int least, int most)
{
    return std::clamp(int(seconds / std::max(perIteration, 1e-6)), least, most);
}

// The median of the rounds' ratios with their least and largest.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};

inline Spread spreadOf(const std::vector<double>& values)
{
    return {median(values), minimum(values), maximum(values)};
}

} // namespace kbbench
