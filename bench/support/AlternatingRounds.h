#pragma once
// Two halves of a benchmark timed in alternating rounds in the same run, each
// kept at its fastest round (the least disturbed by other processes).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>

namespace Bench {

template <typename Work> double Seconds(Work&& work)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both halves of a round, the first one first on every other round so that
// neither always finds the caches warmed or cooled by the other.
template <typename First, typename Second>
void Round(bool firstFirst, double& first, double& second, First&& runFirst, Second&& runSecond)
{
    double firstRound, secondRound;
    if (firstFirst) {
        firstRound = Seconds(runFirst);
        secondRound = Seconds(runSecond);
    } else {
        secondRound = Seconds(runSecond);
        firstRound = Seconds(runFirst);
    }
    first = std::min(first, firstRound);
    second = std::min(second, secondRound);
}

// first and second are the fastest round of each; ratio is the second's time
// over the first's.
inline void ReportRounds(benchmark::State& state, const std::string& firstName, double first,
                         const std::string& secondName, double second, const std::string& ratio,
                         double itemsPerRound)
{
    state.counters[firstName + "_Mitems_per_s"] = itemsPerRound / first / 1e6;
    state.counters[secondName + "_Mitems_per_s"] = itemsPerRound / second / 1e6;
    state.counters[ratio] = second / first;
    state.SetItemsProcessed(static_cast<std::int64_t>(2.0 * itemsPerRound * static_cast<double>(state.iterations())));
}

} // namespace Bench
