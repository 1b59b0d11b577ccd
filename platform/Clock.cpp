/*
 * Reads the system's monotonic and calendar clocks and converts them to plain values.
 */
#include "platform/Clock.h"

#include <time.h>

namespace Platform {

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kMonotonicFrequency + now.tv_nsec;
}

SLocalTime GetLocalTime()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0: 114 and 0 give 2014 and 1.
    return SLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace Platform
