/*
 * Arrivals only measure how far the clock is off and blend that into a pending correction; each
 * step then advances the clock and pays part of it off.
 */
#include "net/ServerClock.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kWrapMs = 4294967296.0;

} // namespace

std::uint32_t CServerClock::GetTimeMs() const
{
    // Rounding can reach 2^32 (from 4294967295.6), which the mask turns into 0.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(clockMs)) & 0xFFFFFFFFu);
}

void CServerClock::OnNewestSnapshot(std::uint32_t timeMs)
{
    // Across the wrap, clock 4294967290.5 and time 5 give 11 - 0.5 = 10.5.
    const double whole = std::floor(clockMs);
    // The signed difference modulo 2^32, with the clock's fraction.
    const double error =
        static_cast<double>(static_cast<std::int32_t>(timeMs - static_cast<std::uint32_t>(whole))) - (clockMs - whole);
    const bool far = std::abs(error) > kResetErrorMs;
    if (!synced || !stepped || far) {
        if (synced && stepped)
            ++resets;
        clockMs = static_cast<double>(timeMs);
        pending = 0.0;
        synced = true;
        stepped = false;
        return;
    }
    // Moves towards the error instead of summing errors, since the clock still lacks what is
    // pending.
    pending += (error - pending) * kFollow;
}

std::uint32_t CServerClock::Step()
{
    const double adjust = std::clamp(pending, -kMaxAdjustMs, kMaxAdjustMs);
    pending -= adjust;
    clockMs += kStepMs + adjust;
    if (clockMs >= kWrapMs)
        clockMs -= kWrapMs;
    else if (clockMs < 0.0)
        clockMs += kWrapMs;
    stepped = true;
    return GetTimeMs();
}
