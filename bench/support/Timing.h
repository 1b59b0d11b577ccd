#pragma once
// Wall-clock timing the benchmarks share.

#include <chrono>

namespace Bench {

using Clock = std::chrono::steady_clock;

// Seconds from start until now.
inline double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds one run of work takes.
template <typename Work> double Seconds(Work&& work)
{
    const Clock::time_point start = Clock::now();
    work();
    return Seconds(start);
}

} // namespace Bench
