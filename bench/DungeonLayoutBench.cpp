// BuildDungeonLayout on 64 x 64, 128 x 128 and 256 x 256 grids (10, 40 and
// 160 rooms asked for, clamped to 64), beside a plain breadth-first flood
// over the same cell array; prints the milliseconds of each and their ratio.

#include "bench/support/RatioReporter.h"
#include "game/dungeon/DungeonLayout.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Minimum and maximum room counts are both set to rooms, so the request is one fixed number, and
// the benchmark argument changes just the grid's side and that number. The remaining values stay
// the same across the three sizes, which keeps their times comparable.
SDungeonGenParams Params(std::uint32_t size, std::uint32_t rooms)
{
    SDungeonGenParams params;
    params.kind = DUNGEON_KIND_DUNGEON;
    params.width = size;
    params.height = size;
    params.roomsMin = rooms;
    params.roomsMax = rooms;
    params.roomSizeMin = 4;
    params.roomSizeMax = 12;
    params.corridorWidth = 2;
    params.extraLinks = 200;
    params.stageCount = 1;
    return params;
}

// Rooms grow with the area, so the density stays near 410 cells per room: 64 x 64 / 10 = 409.6,
// 128 x 128 / 40 = 409.6, 256 x 256 / 160 = 409.6. A size other than 64 or 128 gets 160.
std::uint32_t RoomsFor(std::uint32_t size)
{
    return size == 64 ? 10 : size == 128 ? 40 : 160;
}

void BM_BuildLayout(benchmark::State& state)
{
    const auto size = static_cast<std::uint32_t>(state.range(0));
    const SDungeonGenParams params = Params(size, RoomsFor(size));
    std::uint32_t seed = 1;
    for (auto _ : state) {
        // A new layout per iteration puts its allocation and release inside the measured time.
        SDungeonLayout layout;
        // The seed runs 1, 2, ... 15, 0, 1, ..., so the mean covers sixteen layouts, not one lucky
        // or unlucky shape.
        const bool built = BuildDungeonLayout(nullptr, params, seed++ % 16, 0, layout);
        benchmark::DoNotOptimize(built);
        benchmark::DoNotOptimize(layout.cells.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// Four-neighbour flood from the spawn over cells with floor.
void BM_Flood(benchmark::State& state)
{
    const auto size = static_cast<std::uint32_t>(state.range(0));
    SDungeonLayout layout;
    // Built once, ahead of the loop, so that the flood alone is timed.
    if (!BuildDungeonLayout(nullptr, Params(size, RoomsFor(size)), 1, 0, layout)) {
        state.SkipWithError("no layout");
        return;
    }
    std::vector<char> seen(layout.cells.size());
    std::vector<std::size_t> queue;
    // A cell is marked as it is queued and so enters at most once; this capacity is never
    // exceeded.
    queue.reserve(layout.cells.size());
    const std::size_t w = static_cast<std::size_t>(layout.width);
    for (auto _ : state) {
        std::fill(seen.begin(), seen.end(), 0);
        queue.clear();
        const CIntVector2 start = layout.spawnCells.front();
        queue.push_back(static_cast<std::size_t>(start.y) * w + static_cast<std::size_t>(start.x));
        seen[queue[0]] = 1;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::size_t i = queue[head];
            // The indices are unsigned: in the top row i - w wraps to a huge number, which the n <
            // seen.size() test rejects before seen or cells is read.
            const std::size_t next[4] = {i + 1, i - 1, i + w, i - w};
            for (std::size_t n : next) {
                if (n < seen.size() && !seen[n] && (layout.cells[n].flags & SDungeonCell::kNoFloor) == 0) {
                    seen[n] = 1;
                    queue.push_back(n);
                }
            }
        }
        benchmark::DoNotOptimize(queue.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_BuildLayout)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flood)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* size : {"64", "128", "256"}) {
        const std::string build = std::string("BM_BuildLayout/") + size;
        const std::string flood = std::string("BM_Flood/") + size;
        // Ratio takes the baseline first, so (flood, build) gives layout / flood.
        std::printf("%sx%s: layout %.3f ms, flood %.3f ms, layout / flood %.1f\n", size, size,
                    reporter.TimePerItem(build, 1e3), reporter.TimePerItem(flood, 1e3),
                    reporter.Ratio(flood, build));
    }
    benchmark::Shutdown();
    return 0;
}
