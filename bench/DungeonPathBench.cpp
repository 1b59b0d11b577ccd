// 1000 paths between random free points of a generated 128 x 128 cell
// dungeon (256 x 256 half-cells), beside a plain breadth-first search over
// the same grid for the same pairs; prints microseconds and expansions per
// path, the share found within the search budget and the ratio.

#include "bench/support/RatioReporter.h"
#include "core/math/Random.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kPairs = 1000;

// The state both benchmarks share: one dungeon, the finder set up from it, and kPairs end points,
// where from[i] belongs with to[i]. ready turns true as the constructor's last act, so the
// benchmarks must test it before they touch the pairs.
struct SBenchGrid {
    SDungeonLayout layout;
    CDungeonPathFinding finder;
    std::vector<CIntVector2> from;
    std::vector<CIntVector2> to;
    bool ready = false;

    SBenchGrid()
    {
        SDungeonGenParams params;
        params.kind = DUNGEON_KIND_DUNGEON;
        params.width = params.height = 128;
        params.roomsMin = params.roomsMax = 40;
        params.roomSizeMin = 4;
        params.roomSizeMax = 12;
        params.corridorWidth = 2;
        params.extraLinks = 200;
        params.stageCount = 1;
        // Init runs only if the layout was built. Either failure leaves ready false and the pair
        // lists empty.
        if (!BuildDungeonLayout(nullptr, params, 1, 0, layout) || !finder.Init(layout, nullptr))
            return;
        // End points are drawn from unblocked half-cells alone, so no search fails just because it
        // starts or ends in a wall.
        std::vector<CIntVector2> free;
        for (std::int32_t y = 0; y < finder.GetHeight(); ++y) {
            for (std::int32_t x = 0; x < finder.GetWidth(); ++x) {
                if (!finder.IsBlocked(x, y))
                    free.push_back(CIntVector2(x, y));
            }
        }
        // A fixed seed, so repeated runs of the program measure the same pairs.
        CRandom random(7);
        for (std::size_t i = 0; i < kPairs; ++i) {
            // Two draws make one index, since the list can hold up to 256 x 256 = 65,536
            // half-cells and the first draw is scaled by 32768 to reach beyond that many entries.
            // Nothing keeps the two ends of a pair apart.
            from.push_back(free[(random.Next() * 32768u + random.Next()) % free.size()]);
            to.push_back(free[(random.Next() * 32768u + random.Next()) % free.size()]);
        }
        ready = true;
    }
};

// Built on the first call, which both benchmarks make ahead of their timing loops, so the
// generation is not measured.
SBenchGrid& Grid()
{
    static SBenchGrid grid;
    return grid;
}

// Turns a half-cell index into the point in its middle, still in half-cell units: (3, 7) becomes
// (3.5, 7.5).
CVector2 Centre(const CIntVector2& c)
{
    return CVector2(static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f);
}

void BM_FindDungeonPath(benchmark::State& state)
{
    SBenchGrid& grid = Grid();
    if (!grid.ready) {
        state.SkipWithError("no layout");
        return;
    }
    CHandle<CDungeonPath> handle;
    double expansions = 0;
    double found = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPairs; ++i) {
            const bool ok = FindDungeonPath(&grid.finder, 28, Centre(grid.from[i]), Centre(grid.to[i]), 12, handle, 0.25f);
            // Failed searches add their expansions too, so the mean covers all pairs and not just
            // those with a path.
            expansions += grid.finder.GetLastExpansions();
            found += ok ? 1 : 0;
        }
    }
    // One iteration is 1000 paths: 3 iterations with 2700 successes give found = 2700 / 3000 =
    // 0.9.
    const double paths = static_cast<double>(state.iterations()) * kPairs;
    state.counters["expansions_per_path"] = expansions / paths;
    state.counters["found"] = found / paths;
    state.SetItemsProcessed(static_cast<std::int64_t>(paths));
}

// Four neighbours, no budget, stops at the target.
void BM_BreadthFirst(benchmark::State& state)
{
    SBenchGrid& grid = Grid();
    if (!grid.ready) {
        state.SkipWithError("no layout");
        return;
    }
    const std::int32_t w = grid.finder.GetWidth();
    const std::int32_t h = grid.finder.GetHeight();
    // Holds the stamp of the last search that reached each half-cell. Raising the stamp makes old
    // marks stale at once, with no clearing between pairs. The first search uses 1, so the initial
    // zeros count as unseen.
    std::vector<std::uint32_t> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    std::vector<CIntVector2> queue;
    queue.reserve(seen.size());
    std::uint32_t stamp = 0;
    double visited = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPairs; ++i) {
            ++stamp;
            queue.clear();
            queue.push_back(grid.from[i]);
            seen[static_cast<std::size_t>(grid.from[i].y * w + grid.from[i].x)] = stamp;
            for (std::size_t head = 0; head < queue.size(); ++head) {
                const CIntVector2 at = queue[head];
                // Tested when a half-cell is taken from the queue, so those queued before the
                // target have been expanded by then.
                if (at.x == grid.to[i].x && at.y == grid.to[i].y)
                    break;
                const CIntVector2 next[4] = {{at.x, at.y - 1}, {at.x + 1, at.y}, {at.x, at.y + 1}, {at.x - 1, at.y}};
                for (const CIntVector2& n : next) {
                    const std::size_t k = static_cast<std::size_t>(n.y * w + n.x);
                    // The blocked test must stay first: beside the border n can lie outside the
                    // grid, and k is then no valid index for it. The loop relies on IsBlocked
                    // returning true there.
                    if (!grid.finder.IsBlocked(n.x, n.y) && seen[k] != stamp) {
                        seen[k] = stamp;
                        queue.push_back(n);
                    }
                }
            }
            // Counts half-cells queued, including those still waiting when the target came up.
            visited += static_cast<double>(queue.size());
        }
    }
    const double paths = static_cast<double>(state.iterations()) * kPairs;
    state.counters["visited_per_path"] = visited / paths;
    state.SetItemsProcessed(static_cast<std::int64_t>(paths));
}

BENCHMARK(BM_FindDungeonPath)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreadthFirst)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The baseline goes first in Ratio; a result below 1 means the path finder was the faster.
    std::printf("path %.2f us, breadth-first %.2f us per pair, path / breadth-first time %.2f\n",
                reporter.TimePerItem("BM_FindDungeonPath", 1e6), reporter.TimePerItem("BM_BreadthFirst", 1e6),
                reporter.Ratio("BM_BreadthFirst", "BM_FindDungeonPath"));
    benchmark::Shutdown();
    return 0;
}
