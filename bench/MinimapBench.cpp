// Leaves out the GPU and Bullet: the textures are memory and the mask-4 ray
// walks the grid's walls. The minimap's Update and Render per frame on a
// 128 x 128 dungeon with 40 markers while the player walks a corridor (the
// exploration window, the ray tests, the upload into the ring of three),
// beside a plain loop that writes the same window of cells into a buffer
// and copies the buffer out; microseconds per frame and their ratio.
#include "bench/support/RatioReporter.h"
#include "core/math/Color.h"
#include "core/math/MathUtils.h"
#include "game/presentation/MinimapManager.h"
#include "game/presentation/ScreenCanvas.h"
#include "game/session/ProfileData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Side of the square grid in cells. The world's map, the walk's length and the plain loop's buffer
// all take it, so both benchmarks move over the same area.
constexpr std::int32_t kGrid = 128;
constexpr int kMarkers = 40;

// Stands in for the renderer: textures are byte arrays found by handle and draw calls only raise a
// counter, so the time measured is the minimap's own work on the processor.
class CMemoryCanvas final : public IScreenCanvas {
public:
    bool HasRenderer() const override { return true; }
    CVector2 GetScreenSize() const override { return CVector2(1920.0f, 1080.0f); }
    std::int32_t LoadTexture(const char*) override { return Make(16, 16); }
    std::int32_t CreateGreyTexture(const char*, std::uint32_t width, std::uint32_t height) override
    {
        return Make(width, height);
    }
    // One byte per texel and no padding, so the pitch equals the width. An unknown handle gives
    // null and leaves pitch untouched. The pointer stays good while other textures are made, since
    // map nodes do not move.
    void* LockTexture(std::int32_t handle, std::uint32_t& pitch) override
    {
        auto it = textures.find(handle);
        if (it == textures.end())
            return nullptr;
        pitch = it->second.width;
        return it->second.texels.data();
    }
    void UnlockTexture(std::int32_t) override {}
    void SetAddressMode(std::int32_t, std::uint32_t, std::uint32_t) override {}
    void AddTextureRef(std::int32_t) override {}
    // Releasing frees nothing: each texture lives as long as the canvas, and a handle is never
    // given out twice.
    void ReleaseTexture(std::int32_t) override {}
    CVector2 GetTextureSize(std::int32_t) override { return CVector2(16.0f, 16.0f); }
    void DrawTexturedRect(const CVector2&, const CVector2&, std::int32_t, const CVector2&, const CVector2&,
                          const CColor&, std::int32_t, std::int32_t, std::int32_t) override
    {
        ++draws;
    }
    void AddRect(const CVector2&, const CVector2&, float, const CColor&, std::int32_t, std::int32_t) override
    {
        ++draws;
    }
    void AddSprite(const CVector2&, const CVector2&, float, std::int32_t, const CColor&, std::int32_t, std::int32_t,
                   std::int32_t) override
    {
        ++draws;
    }

    std::int64_t draws = 0;

private:
    struct STexture {
        std::uint32_t width;
        std::vector<std::uint8_t> texels;
    };
    // The texels start at zero. Handles count up from 1, so neither 0 nor -1 ever names a texture.
    std::int32_t Make(std::uint32_t width, std::uint32_t height)
    {
        textures[next] = STexture{width, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
        return next++;
    }
    std::map<std::int32_t, STexture> textures;
    std::int32_t next = 1;
};

// Rock everywhere but a corridor along the middle row band and rooms on it.
class CCorridorWorld final : public IMinimapWorld {
public:
    CCorridorWorld() : cells(static_cast<std::size_t>(kGrid) * kGrid)
    {
        for (std::int32_t y = 0; y < kGrid; ++y) {
            for (std::int32_t x = 0; x < kGrid; ++x) {
                SDungeonCell& cell = cells[static_cast<std::size_t>(y) * kGrid + x];
                // Four rows, 62 to 65, open from x = 1 to 126, which leaves a wall at both ends of
                // the corridor.
                const bool corridor = y >= 62 && y <= 65 && x > 0 && x < kGrid - 1;
                // Every second block of 16 columns is a room: x = 20 gives 20 / 16 = 1, odd, so
                // open; x = 40 gives 2, so rock.
                const bool room = (x / 16) % 2 == 1 && y >= 56 && y <= 72;
                cell.flags = corridor || room ? 0 : SDungeonCell::kWall | SDungeonCell::kNoFloor;
                // Where the corridor crosses a room its cells keep -1; elsewhere a room takes its
                // block number: 1, 3, 5 or 7.
                cell.roomId = room && !corridor ? x / 16 : -1;
            }
        }
        bindings.Reset();
    }
    bool GetMinimapLevel(SMinimapLevel& out) override
    {
        // Lends the world's own cells without a copy, so the world must outlive whoever holds the
        // level.
        out.grid.cells = cells.data();
        out.grid.width = kGrid;
        out.grid.height = kGrid;
        out.kind = DUNGEON_KIND_DUNGEON;
        out.stageIndex = 0;
        return true;
    }
    bool IsRayBlocked(const CVector3& from, const CVector3& to) override
    {
        // Tests the 15 inner points at sixteenths of the segment, not its two ends. A point off
        // the grid counts as blocked, which also keeps the index in range.
        for (int step = 1; step < 16; ++step) {
            const CIntVector2 c = WorldToCell(from + (to - from) * (static_cast<float>(step) / 16.0f));
            if (c.x < 0 || c.y < 0 || c.x >= kGrid || c.y >= kGrid ||
                (cells[static_cast<std::size_t>(c.y) * kGrid + c.x].flags & SDungeonCell::kWall))
                return true;
        }
        return false;
    }
    const SKeyBindings* GetKeyBindings() override { return &bindings; }
    std::int32_t GetActivePad() override { return 0; }
    void AddInputReceiver(IInputReceiver*) override {}
    void RemoveInputReceiver(IInputReceiver*) override {}

private:
    std::vector<SDungeonCell> cells;
    SKeyBindings bindings;
};

// Along the corridor and back, a cell in three frames.
CVector3 Walk(std::int64_t frame)
{
    // Frames for one way: 124 * 3 = 372. The position runs from x = 4 at frame 0 to 4 + 372 * 2/3
    // = 252 at frame 372, then back, and frame 744 starts over without a jump.
    const std::int64_t span = (kGrid - 4) * 3;
    const std::int64_t at = frame % (2 * span);
    const float x = 4.0f + static_cast<float>(at < span ? at : 2 * span - at) * (2.0f / 3.0f);
    return CVector3(x, 0.0f, 64.0f * 2.0f);
}

void BM_MinimapFrame(benchmark::State& state)
{
    // World and canvas are declared before the minimap that holds their addresses, so they are
    // destroyed after it.
    CCorridorWorld world;
    CMemoryCanvas canvas;
    CMinimapManager minimap(&world, &canvas);
    minimap.LoadTextures();
    SMinimapLevel level;
    world.GetMinimapLevel(level);
    minimap.BuildTileTextures(level);
    std::int64_t frame = 0;
    const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        const CVector3 player = Walk(frame++);
        minimap.SetPlayerPosition(player);
        // Marked on every frame, though the player enters a new cell only about every third one.
        minimap.MarkDirty();
        minimap.Update(1.0f / 30.0f);
        // Two rows of twenty around the player: x offsets from -30 to 27, z offsets of -2 and 2.
        // Marker 25 lands at (5 - 10) * 3 = -15 and 1 * 4 - 2 = 2. Every fourth marker passes
        // handle 1, the first the canvas gives out; the others pass -1.
        for (int i = 0; i < kMarkers; ++i)
            minimap.AddMarker(player + CVector3(static_cast<float>(i % 20 - 10) * 3.0f, 0.0f,
                                                static_cast<float>(i / 20) * 4.0f - 2.0f),
                              red, 4.0f, i % 4 == 0 ? 1 : -1, false);
        minimap.Render();
        minimap.ReleaseMarkerTextures();
    }
    benchmark::DoNotOptimize(canvas.draws);
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainWindowAndCopy(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(kGrid) * kGrid, 64);
    const std::size_t aligned = static_cast<std::size_t>(AlignUp32(kGrid));
    std::vector<std::uint8_t> texture(aligned * aligned);
    std::int64_t frame = 0;
    for (auto _ : state) {
        const CIntVector2 p = WorldToCell(Walk(frame++));
        // A window of 18 x 18 cells, from 9 before the player to 8 after. The bounds test matters
        // near the corridor's ends, where the window reaches past the grid.
        for (std::int32_t y = p.y - 9; y < p.y + 9; ++y) {
            for (std::int32_t x = p.x - 9; x < p.x + 9; ++x) {
                if (x >= 0 && y >= 0 && x < kGrid && y < kGrid)
                    buffer[static_cast<std::size_t>(y) * kGrid + x] = static_cast<std::uint8_t>(128 + (x & 1) * 64);
            }
        }
        // Copies the whole grid, not just the window, and row by row because the target's stride
        // is the aligned width.
        for (std::int32_t y = 0; y < kGrid; ++y)
            std::memcpy(texture.data() + y * aligned, buffer.data() + static_cast<std::size_t>(y) * kGrid, kGrid);
        benchmark::DoNotOptimize(texture.data());
        benchmark::ClobberMemory();
    }
    // One item is one frame, as in the minimap's benchmark, so the times per item compare
    // directly.
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MinimapFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWindowAndCopy)->Unit(benchmark::kMicrosecond);

} // namespace

// An own main is needed to hand over the reporter, which is asked for the times once the runs are
// done. The names given to it must match the registered functions; 1e6 turns seconds into
// microseconds.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per frame: minimap Update and Render %.2f us, plain window and copy %.2f us, ratio %.2f\n",
                reporter.TimePerItem("BM_MinimapFrame", 1e6), reporter.TimePerItem("BM_PlainWindowAndCopy", 1e6),
                reporter.Ratio("BM_PlainWindowAndCopy", "BM_MinimapFrame"));
    return 0;
}
