#include "core/defs/DefStandins.h"

#include <atomic>

namespace {
std::atomic<int> backgroundLoaders{0};
}

bool IsResourceLockingNeeded() { return backgroundLoaders.load(std::memory_order_acquire) > 0; }
void BeginBackgroundLoading() { backgroundLoaders.fetch_add(1, std::memory_order_acq_rel); }
void EndBackgroundLoading()
{
    int current = backgroundLoaders.load(std::memory_order_acquire);
    while (current > 0 && !backgroundLoaders.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel)) {
    }
}
