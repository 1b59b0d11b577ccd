// Weak handles beside std::weak_ptr over the same set of objects, half of
// which have died: copying a reference and reading what it reaches. The
// process runs one thread, so libstdc++ counts weak_ptr references without
// locked instructions too: both sides pay plain increments.
#include "bench/support/RatioReporter.h"
#include "game/world/Handle.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kCount = 100000;

// Both sets hold this same type, so reading the value costs the same on either side once the
// object is reached.
struct SObject : CHandled<SObject> {
    // With a value of 1 the sum equals the number of living objects, 50,000 in each pass.
    std::int64_t value = 1;
};

// The two vectors run in step. A dead object leaves a null pointer in its slot, and its handle
// stays in the list.
struct SHandleSet {
    std::vector<std::unique_ptr<SObject>> objects;
    std::vector<CHandle<SObject>> handles;
};

// Each object has a single shared_ptr owner, so resetting that one ends it while the weak_ptr
// keeps the control block.
struct SWeakSet {
    std::vector<std::shared_ptr<SObject>> objects;
    std::vector<std::weak_ptr<SObject>> weaks;
};

// Every other object has died; the survivors are the same in both sets.
const SHandleSet& Handles()
{
    // The set is built on the first call. The benchmarks fetch it ahead of their timed loops, so
    // building it is not measured.
    static const SHandleSet set = [] {
        SHandleSet s;
        for (std::size_t i = 0; i < kCount; ++i) {
            s.objects.push_back(std::make_unique<SObject>());
            s.handles.push_back(s.objects.back()->GetHandle());
        }
        // Kills indices 0, 2, 4 and so on, so living and dead references alternate in the order
        // the loops read them.
        for (std::size_t i = 0; i < kCount; i += 2)
            s.objects[i].reset();
        return s;
    }();
    return set;
}

const SWeakSet& Weaks()
{
    static const SWeakSet set = [] {
        SWeakSet s;
        for (std::size_t i = 0; i < kCount; ++i) {
            s.objects.push_back(std::make_shared<SObject>());
            s.weaks.push_back(s.objects.back());
        }
        for (std::size_t i = 0; i < kCount; i += 2)
            s.objects[i].reset();
        return s;
    }();
    return set;
}

// Times assignment and lookup together. From the second iteration on, each assignment also
// replaces the handle left by the pass before.
void BM_HandleCopyAndRead(benchmark::State& state)
{
    const auto& handles = Handles().handles;
    // Copied into storage that lives on, as components keep their targets.
    std::vector<CHandle<SObject>> copies(kCount);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < kCount; ++i) {
            copies[i] = handles[i];
            // Dead objects give null and add nothing to the sum.
            if (const SObject* object = copies[i].Get())
                sum += object->value;
        }
        // Without a use of the sum the compiler could drop the reads.
        benchmark::DoNotOptimize(sum);
    }
    // Dead references count as items too, so the time per item is an average over hits and misses.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCount));
}

void BM_WeakPtrCopyAndLock(benchmark::State& state)
{
    const auto& weaks = Weaks().weaks;
    std::vector<std::weak_ptr<SObject>> copies(kCount);
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < kCount; ++i) {
            copies[i] = weaks[i];
            // For a living object, lock takes a share of ownership and gives it back at the end of
            // the statement, so the count goes up and down; an expired one yields an empty
            // pointer.
            if (const std::shared_ptr<SObject> object = copies[i].lock())
                sum += object->value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCount));
}

// Reads the shared handles in place, so the gap to BM_HandleCopyAndRead shows what the copy costs.
void BM_HandleRead(benchmark::State& state)
{
    const auto& handles = Handles().handles;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const CHandle<SObject>& handle : handles) {
            if (const SObject* object = handle.Get())
                sum += object->value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCount));
}

void BM_WeakPtrLock(benchmark::State& state)
{
    const auto& weaks = Weaks().weaks;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const std::weak_ptr<SObject>& weak : weaks) {
            // The temporary owner is part of the price here, since a weak_ptr cannot reach its
            // object without it.
            if (const std::shared_ptr<SObject> object = weak.lock())
                sum += object->value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kCount));
}

BENCHMARK(BM_HandleCopyAndRead);
BENCHMARK(BM_WeakPtrCopyAndLock);
BENCHMARK(BM_HandleRead);
BENCHMARK(BM_WeakPtrLock);

} // namespace

// Runs the benchmarks first and then looks up their times by name, so the strings below must match
// the registered functions.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double handleCopy = reporter.TimePerItem("BM_HandleCopyAndRead", 1e9);
    const double weakCopy = reporter.TimePerItem("BM_WeakPtrCopyAndLock", 1e9);
    const double handleRead = reporter.TimePerItem("BM_HandleRead", 1e9);
    const double weakLock = reporter.TimePerItem("BM_WeakPtrLock", 1e9);
    // The ratio is weak_ptr over handle, so above 1 the handle is faster: 6 ns against 2 ns prints
    // 3.00. A handle time of zero prints 0.00.
    std::printf("copy and read: handle %.2f ns, weak_ptr %.2f ns, weak_ptr / handle %.2f\n", handleCopy, weakCopy,
                handleCopy > 0 ? weakCopy / handleCopy : 0.0);
    std::printf("read: handle %.2f ns, weak_ptr lock %.2f ns, weak_ptr / handle %.2f\n", handleRead, weakLock,
                handleRead > 0 ? weakLock / handleRead : 0.0);
    return 0;
}
