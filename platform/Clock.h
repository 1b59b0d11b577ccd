#pragma once
// Monotonic clock and local calendar time.

#include <cstdint>

namespace Platform {

// Monotonic counter in nanoseconds; frequency is therefore 1e9.
std::int64_t MonotonicNanoseconds();
constexpr std::int64_t kMonotonicFrequency = 1000000000;

struct SLocalTime {
    int year = 0;   // e.g. 2014
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

SLocalTime GetLocalTime();

} // namespace Platform
