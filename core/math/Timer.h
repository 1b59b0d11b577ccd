#pragma once
// Elapsed time from the performance counter.

#include <cstdint>

std::int64_t GetPerformanceCounter();
std::int64_t GetPerformanceFrequency();

class CTimer {
public:
    // Reads the frequency and sets start, current and previous to now.
    void Reset();
    // Start = now; the other fields keep their values.
    void Start();
    // With advance, moves current to now first; the seconds between the last two
    // advances (a repeat of the last delta without advance).
    float GetDeltaSeconds(bool advance);

    std::int64_t GetStartCount() const { return start; }
    std::int64_t GetFrequency() const { return frequency; }

private:
    std::int64_t start = 0;
    std::int64_t current = 0;
    std::int64_t previous = 0;
    std::int64_t frequency = 0;
};
