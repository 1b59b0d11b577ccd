// One snapshot built as the server builds it per client and tick: reset, 300
// entity states added in random id order, the rest carried forward from the
// previous snapshot; beside a plain copy of the same 300 records.
#include "bench/support/RatioReporter.h"
#include "game/session/Snapshot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kEntities = 300;

// ids and states belong together by index; previous is the snapshot that CarryForward draws on.
struct SInput {
    std::vector<std::uint16_t> ids; // random order
    std::vector<SNetEntityState> states;
    CSnapshot previous;
};

const SInput& Input()
{
    static const SInput input = [] {
        SInput in;
        std::vector<std::uint16_t> ids(2000);
        // Distinct ids from 1 to 1,999 * 7 + 1 = 13,994: spread out, never zero and within 16
        // bits.
        for (std::size_t i = 0; i < ids.size(); ++i)
            ids[i] = static_cast<std::uint16_t>(i * 7 + 1);
        // A small generator and a Fisher-Yates shuffle written out here, so the order does not
        // depend on the standard library. The high bits are taken because the low ones of such a
        // generator repeat quickly.
        std::uint32_t seed = 12345;
        for (std::size_t i = ids.size() - 1; i > 0; --i) {
            seed = seed * 214013u + 2531011u;
            std::swap(ids[i], ids[(seed >> 16) % (i + 1)]);
        }
        in.ids.assign(ids.begin(), ids.begin() + kEntities);
        for (int i = 0; i < kEntities; ++i) {
            SNetEntityState state;
            state.archetypeId = static_cast<std::uint16_t>(i);
            state.health = static_cast<std::uint32_t>(i * 3);
            in.states.push_back(state);
        }
        // Last tick held most of the same entities and a few others.
        in.previous.Reset(99, 0, 0, 0);
        // Takes the shuffled ids 20 to 319. Of these, 280 are also in the new snapshot and 20 are
        // not, which leaves CarryForward something to do. The states of the last 20 wrap round to
        // indices 0 to 19.
        for (int i = 20; i < kEntities + 20; ++i)
            in.previous.AddEntityState(ids[static_cast<std::size_t>(i)], in.states[static_cast<std::size_t>(i % kEntities)], 3300);
        return in;
    }();
    return input;
}

void BM_BuildSnapshot(benchmark::State& state)
{
    const SInput& in = Input();
    CSnapshot snapshot;
    // Follows the 99 of the previous snapshot and wraps to 0 after 65,535 in a long run.
    std::uint16_t tick = 100;
    for (auto _ : state) {
        snapshot.Reset(tick, 1, 0, 0);
        const std::uint32_t stamp = snapshot.GetSequence();
        for (int i = 0; i < kEntities; ++i)
            snapshot.AddEntityState(in.ids[static_cast<std::size_t>(i)], in.states[static_cast<std::size_t>(i)], stamp);
        snapshot.CarryForward(in.previous);
        benchmark::DoNotOptimize(snapshot.GetEntityStateMap().data());
        ++tick;
    }
    // Counts the 300 added entities; the cost of the 20 carried ones is spread over them.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_BuildSnapshot);

void BM_MemcpyRecords(benchmark::State& state)
{
    const SInput& in = Input();
    std::vector<SNetEntityState> copy(kEntities);
    for (auto _ : state) {
        std::memcpy(copy.data(), in.states.data(), sizeof(SNetEntityState) * kEntities);
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_MemcpyRecords);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double build = reporter.TimePerItem("BM_BuildSnapshot", 1e9);
    const double copy = reporter.TimePerItem("BM_MemcpyRecords", 1e9);
    // Without a positive memcpy time, for instance when a filter left that run out, the guard
    // avoids a division by zero.
    std::printf("per entity: snapshot build %.2f ns, memcpy %.2f ns, build / memcpy %.1f\n", build, copy,
                copy > 0 ? build / copy : 0.0);
    return 0;
}
