// Allocate/free of 16..512-byte blocks in mixed order: the manager's pools
// against glibc malloc/free on the same sequence.
#include "bench/support/AlternatingRounds.h"
#include "core/memory/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kLive = 4096;

struct SPlan {
    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> victims; // which slot to release before each allocation
};

const SPlan& GetPlan()
{
    static const SPlan plan = [] {
        SPlan p;
        std::uint32_t seed = 2024;
        for (int i = 0; i < 1 << 16; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p.sizes.push_back(16 + (seed >> 8) % (512 - 16 + 1));
            seed = seed * 1664525u + 1013904223u;
            p.victims.push_back((seed >> 8) % kLive);
        }
        return p;
    }();
    return plan;
}

template <class AllocFn, class FreeFn>
void Run(benchmark::State& state, AllocFn allocate, FreeFn release)
{
    const SPlan& plan = GetPlan();
    std::vector<void*> live(kLive, nullptr);
    for (int i = 0; i < kLive; ++i)
        live[i] = allocate(plan.sizes[i]);
    std::size_t step = 0;
    for (auto _ : state) {
        const std::size_t at = step++ & (plan.sizes.size() - 1);
        void*& slot = live[plan.victims[at]];
        release(slot);
        slot = allocate(plan.sizes[at]);
        benchmark::DoNotOptimize(slot);
    }
    for (void* block : live)
        release(block);
    state.SetItemsProcessed(state.iterations());
}

void RunManager(benchmark::State& state, CMemoryManager* manager)
{
    if (!manager) {
        state.SkipWithError("manager init failed");
        return;
    }
    static CMemoryManager* current;
    current = manager;
    Run(
        state, [](std::uint32_t size) { return current->Alloc(size, MEMCAT_DEFAULT); },
        [](void* block) { current->Free(block); });
}

// The global manager, as the game runs it (with its per-thread item caches).
void BM_MemoryManagerPools(benchmark::State& state)
{
    static CMemoryManager* manager = CreateMemoryManager() ? GetMemoryManager() : nullptr;
    RunManager(state, manager);
}

// A manager of its own: every call takes the pools' lock.
void BM_MemoryManagerPoolsLocked(benchmark::State& state)
{
    static CMemoryManager* manager = [] {
        auto* m = new CMemoryManager();
        return m->Init() ? m : nullptr;
    }();
    RunManager(state, manager);
}

void BM_GlibcMalloc(benchmark::State& state)
{
    Run(
        state, [](std::uint32_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

// One pass over the plan: release a slot, refill it.
template <class AllocFn, class FreeFn>
void Pass(std::vector<void*>& live, AllocFn allocate, FreeFn release)
{
    const SPlan& plan = GetPlan();
    for (std::size_t at = 0; at < plan.sizes.size(); ++at) {
        void*& slot = live[plan.victims[at]];
        release(slot);
        slot = allocate(plan.sizes[at]);
        benchmark::DoNotOptimize(slot);
    }
}

// A manager and glibc in alternating rounds of the same run, each at its
// fastest round; the ratio is glibc's time over the manager's.
void ManagerVersusMalloc(benchmark::State& state, CMemoryManager* manager, const char* name, const char* ratio)
{
    if (!manager) {
        state.SkipWithError("manager init failed");
        return;
    }
    static CMemoryManager* current;
    current = manager;
    auto managerAlloc = [](std::uint32_t size) { return current->Alloc(size, MEMCAT_DEFAULT); };
    auto managerFree = [](void* block) { current->Free(block); };
    auto mallocAlloc = [](std::uint32_t size) { return std::malloc(size); };
    auto mallocFree = [](void* block) { std::free(block); };
    const SPlan& plan = GetPlan();
    std::vector<void*> ours(kLive), theirs(kLive);
    for (int i = 0; i < kLive; ++i) {
        ours[i] = managerAlloc(plan.sizes[i]);
        theirs[i] = mallocAlloc(plan.sizes[i]);
    }
    double oursTime = 1e30, mallocTime = 1e30;
    bool oursFirst = true;
    for (auto _ : state) {
        Bench::Round(
            oursFirst, oursTime, mallocTime, [&] { Pass(ours, managerAlloc, managerFree); },
            [&] { Pass(theirs, mallocAlloc, mallocFree); });
        oursFirst = !oursFirst;
    }
    for (int i = 0; i < kLive; ++i) {
        managerFree(ours[i]);
        mallocFree(theirs[i]);
    }
    Bench::ReportRounds(state, name, oursTime, "malloc", mallocTime, ratio, static_cast<double>(plan.sizes.size()));
}

// The locked manager: a manager of its own.
void BM_LockedVersusMalloc(benchmark::State& state)
{
    static CMemoryManager* manager = [] {
        auto* m = new CMemoryManager();
        return m->Init() ? m : nullptr;
    }();
    ManagerVersusMalloc(state, manager, "locked", "locked_vs_malloc");
}

// The global manager with its per-thread caches.
void BM_CachedVersusMalloc(benchmark::State& state)
{
    static CMemoryManager* manager = CreateMemoryManager() ? GetMemoryManager() : nullptr;
    ManagerVersusMalloc(state, manager, "cached", "cached_vs_malloc");
}

BENCHMARK(BM_MemoryManagerPools);
BENCHMARK(BM_MemoryManagerPoolsLocked);
BENCHMARK(BM_GlibcMalloc);
// Once a second thread has been started the locks are taken (and glibc takes
// its own): the game's case. Registered last, as there is no way back to one
// thread for the runs after it.
void BM_LockedVersusMallocAfterAThread(benchmark::State& state)
{
    static const bool started = [] {
        std::thread([] {}).join();
        return true;
    }();
    benchmark::DoNotOptimize(started);
    static CMemoryManager* manager = [] {
        auto* m = new CMemoryManager();
        return m->Init() ? m : nullptr;
    }();
    ManagerVersusMalloc(state, manager, "locked", "locked_vs_malloc");
}

BENCHMARK(BM_LockedVersusMalloc);
BENCHMARK(BM_CachedVersusMalloc);
BENCHMARK(BM_LockedVersusMallocAfterAThread);

} // namespace
