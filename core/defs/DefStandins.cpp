#include "core/defs/DefStandins.h"

#include <atomic>

namespace {
std::atomic<int> backgroundLoaders{0};
}

// Weak, so that the worker pool's own definitions take over the moment they
// are linked in, before anyone deletes this file.
__attribute__((weak)) bool IsResourceLockingNeeded() { return backgroundLoaders.load(std::memory_order_acquire) > 0; }
__attribute__((weak)) void BeginBackgroundLoading() { backgroundLoaders.fetch_add(1, std::memory_order_acq_rel); }
__attribute__((weak)) void EndBackgroundLoading()
{
    int current = backgroundLoaders.load(std::memory_order_acquire);
    while (current > 0 && !backgroundLoaders.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
    }
}
