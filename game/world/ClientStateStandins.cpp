/*
 * Holds one process-wide on/off flag, initially on, in a relaxed atomic that threads can read and
 * write.
 */
#include "game/world/ClientStateStandins.h"

#include <atomic>

namespace {

std::atomic<bool> environmentEffects{true};

} // namespace

bool GetEnvironmentEffectsFlagStandin()
{
    // Relaxed order is enough for the flag's own value, but reading it says nothing about other
    // memory the setting thread wrote.
    return environmentEffects.load(std::memory_order_relaxed);
}

void SetEnvironmentEffectsFlagStandin(bool on)
{
    environmentEffects.store(on, std::memory_order_relaxed);
}
