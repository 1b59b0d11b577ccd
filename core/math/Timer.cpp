#include "core/math/Timer.h"

#include "platform/Clock.h"

std::int64_t GetPerformanceCounter()
{
    return Platform::MonotonicNanoseconds();
}

std::int64_t GetPerformanceFrequency()
{
    return Platform::kMonotonicFrequency;
}

void CTimer::Reset()
{
    frequency = GetPerformanceFrequency();
    start = GetPerformanceCounter();
    current = start;
    previous = start;
}

void CTimer::Start()
{
    start = GetPerformanceCounter();
}

float CTimer::GetDeltaSeconds(bool advance)
{
    if (advance) {
        previous = current;
        current = GetPerformanceCounter();
    }
    // A timer never reset has no frequency: report no time rather than divide by zero.
    if (frequency <= 0)
        return 0.0f;
    const std::int64_t delta = current - previous;
    // Whole seconds and the remainder apart, so large counts keep their precision.
    return static_cast<float>(static_cast<double>(delta / frequency) + static_cast<double>(delta % frequency) / static_cast<double>(frequency));
}
