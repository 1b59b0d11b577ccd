/*
 * Drives a CMinimapManager through a scripted world and a canvas that records calls, so
 * exploration, uploads, markers and input can be checked without a renderer. A test shapes the
 * level with MakeGrid, creates the tile textures with Build, moves the player and refreshes the
 * stage buffer with Explore, then calls Render to upload and draw. Pixel looks at the buffer
 * before the upload, canvas.textures after it. World and canvas are shared with the manager by
 * pointer, so a test changes their fields directly between calls, but a changed grid needs a new
 * Build before it is explored.
 */
#include "game/presentation/MinimapManager.h"

#include "game/session/ProfileData.h"
#include "tests/game/presentation/RecordingScreenCanvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// Answers from plain fields, so a test can swap the grid, the stage or the presence of a level
// between two calls. It also counts rays and input receivers for the tests to assert on.
class CFakeMinimapWorld : public IMinimapWorld {
public:
    bool GetMinimapLevel(SMinimapLevel& out) override
    {
        // Without a level, out stays as the caller passed it, so the return value must be checked
        // before out is read.
        if (!present)
            return false;
        // The level points into cells and owns nothing. A later MakeGrid may reallocate the
        // vector, which leaves an older SMinimapLevel dangling.
        out.grid.cells = cells.data();
        out.grid.width = width;
        out.grid.height = height;
        out.kind = kind;
        out.stageIndex = stage;
        return true;
    }
    bool IsRayBlocked(const CVector3& from, const CVector3& to) override
    {
        // Counted before the blocker is looked at, so a count of 0 proves that no ray was asked
        // for at all, not merely that none was blocked.
        ++rays;
        // An empty function means a clear line of sight everywhere.
        return blocked && blocked(from, to);
    }
    const SKeyBindings* GetKeyBindings() override { return &bindings; }
    std::int32_t GetActivePad() override { return pad; }
    // A balance, not a list: 1 while the manager is registered once, and back to 0 when it has
    // unregistered.
    void AddInputReceiver(IInputReceiver*) override { ++receivers; }
    void RemoveInputReceiver(IInputReceiver*) override { --receivers; }

    // Resets each cell to a default SDungeonCell, so walls and rooms placed earlier are lost and
    // must be set again after this call.
    void MakeGrid(std::int32_t w, std::int32_t h, std::int32_t newKind, std::int32_t newStage)
    {
        width = w;
        height = h;
        kind = newKind;
        stage = newStage;
        cells.assign(static_cast<std::size_t>(w) * h, SDungeonCell());
    }
    // Row by row: in a grid 60 wide, cell (32, 5) is at index 5 * 60 + 32 = 332. There is no range
    // check, so x and y must lie inside the grid.
    SDungeonCell& At(std::int32_t x, std::int32_t y) { return cells[static_cast<std::size_t>(y) * width + x]; }

    bool present = true;
    std::vector<SDungeonCell> cells;
    std::int32_t width = 0, height = 0, kind = DUNGEON_KIND_CAVE, stage = 0;
    std::function<bool(const CVector3&, const CVector3&)> blocked;
    std::int32_t rays = 0;
    // Reset once at construction, so tests read the map key from here instead of fixing a code of
    // their own.
    SKeyBindings bindings = [] {
        SKeyBindings b;
        b.Reset();
        return b;
    }();
    std::int32_t pad = 0;
    std::int32_t receivers = 0;
};

// The centre of a cell, at the player's height.
CVector3 At(std::int32_t x, std::int32_t y)
{
    // Cells are 2 units wide: cell 30 spans 60 to 62 and its centre is 61.
    return CVector3(x * 2.0f + 1.0f, 0.0f, y * 2.0f + 1.0f);
}

class MinimapManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.MakeGrid(60, 40, DUNGEON_KIND_CAVE, 0);
        ASSERT_TRUE(minimap.LoadTextures());
    }
    // A failed ASSERT leaves just this helper. The test is marked as failed, but its body still
    // runs on.
    void Build() { ASSERT_TRUE(minimap.BuildTileTextures(Level())); }
    // Asks the world anew at each call, so the returned pointer and sizes match the latest
    // MakeGrid.
    SMinimapLevel Level()
    {
        SMinimapLevel level;
        world.GetMinimapLevel(level);
        return level;
    }
    void Explore(const CVector3& position)
    {
        // The position has to be in place before Update, since the pass reveals cells around the
        // player.
        minimap.SetPlayerPosition(position);
        minimap.MarkDirty();
        minimap.Update(0.033f);
    }
    std::uint8_t Pixel(std::int32_t x, std::int32_t y) const
    {
        // The stage buffer is as wide as the grid, unlike the padded textures, so the stride here
        // is world.width. It needs a current stage, hence an earlier Build, and a world grid that
        // is still the one built.
        return minimap.GetCurrentStage()->buffer[static_cast<std::size_t>(y) * world.width + x];
    }
    // The markers drawn by the last Render: rects and sprites.
    std::vector<CRecordingScreenCanvas::SDraw> Markers() const
    {
        std::vector<CRecordingScreenCanvas::SDraw> out;
        for (const auto& draw : canvas.draws) {
            // Textured rectangles belong to the map itself. The rest keeps its draw order, so
            // markers[0] is the first marker drawn. Draws pile up over several renders unless the
            // test clears them.
            if (draw.kind != 'T')
                out.push_back(draw);
        }
        return out;
    }

    // World and canvas are declared before the manager, which holds their addresses. Members are
    // destroyed in reverse order, so both outlive it.
    CFakeMinimapWorld world;
    CRecordingScreenCanvas canvas;
    CMinimapManager minimap{&world, &canvas};
};

TEST_F(MinimapManagerTest, TilesAreAlignedAndFilledAndTheFirstFrameDrawsTheFill)
{
    Build();
    for (int j = 0; j < 3; ++j) {
        const auto& tile = canvas.textures.at(minimap.GetTileTexture(j));
        EXPECT_EQ(tile.name, "MINIMAP_TEXTURE_0_" + std::to_string(j));
        // Both sides are rounded up to 64, from 60 columns and from 40 rows.
        EXPECT_EQ(tile.width, 64u);
        EXPECT_EQ(tile.height, 64u);
        // The canvas starts address modes at 9, so a 0 here proves that the manager set them.
        EXPECT_EQ(tile.addressU, 0u);
        EXPECT_EQ(tile.addressV, 0u);
    }
    // No server state yet: Update does nothing and the upload is all fill.
    minimap.SetPlayerPosition(At(30, 20));
    minimap.Update(0.033f);
    minimap.Render();
    // The ring index is read after Render, when it names the tile that was just uploaded and
    // drawn. It moves on with each frame, so the second half of the test looks it up again.
    const auto& drawn = canvas.textures.at(minimap.GetTileTexture(static_cast<int>(minimap.GetRingIndex())));
    for (std::uint8_t texel : drawn.texels)
        ASSERT_EQ(texel, CMinimapManager::kUnexploredOpen);

    // Explored cells land in the grid's part; the 4 extra columns and 24 extra rows keep the fill.
    Explore(At(30, 20));
    minimap.Render();
    const auto& next = canvas.textures.at(minimap.GetTileTexture(static_cast<int>(minimap.GetRingIndex())));
    // Texture rows are 64 texels apart, not 60, so cell (30, 20) is at 20 * 64 + 30 = 1310.
    EXPECT_EQ(next.texels[20 * 64 + 30], CMinimapManager::kFree);
    for (int x = 60; x < 64; ++x)
        EXPECT_EQ(next.texels[20 * 64 + x], CMinimapManager::kUnexploredOpen);
    for (int y = 40; y < 64; ++y)
        EXPECT_EQ(next.texels[y * 64 + 30], CMinimapManager::kUnexploredOpen);
}

// Six frames take a ring of three tiles round twice, so the step from the last tile back to the
// first is covered as well.
TEST_F(MinimapManagerTest, TheRingNeverWritesTheTextureBeingDrawn)
{
    Build();
    Explore(At(30, 20));
    // Handles start at 1, so -1 matches no texture and the first frame passes the comparison.
    std::int32_t previousDrawn = -1;
    for (int frame = 0; frame < 6; ++frame) {
        canvas.draws.clear();
        // Emptied for each frame, so a size of 1 below means exactly one upload per Render.
        canvas.lockOrder.clear();
        minimap.Render();
        ASSERT_EQ(canvas.lockOrder.size(), 1u);
        const std::int32_t written = canvas.lockOrder[0];
        EXPECT_NE(written, previousDrawn) << frame;
        // The map rectangle draws the texture just uploaded.
        ASSERT_GE(canvas.draws.size(), 2u);
        // Entry 0 is another draw that comes before the map.
        EXPECT_EQ(canvas.draws[1].texture, written);
        previousDrawn = written;
    }
}

TEST_F(MinimapManagerTest, MarkersWithinTheMapsReachAreQueuedAndDrawnUnclipped)
{
    Build();
    minimap.SetPlayerPosition(At(30, 20));
    // With everything revealed, the rule about unexplored cells cannot drop a marker, and distance
    // alone decides.
    minimap.SetRevealAll(true);
    minimap.MarkDirty();
    minimap.Update(0.033f);
    const CColor red(1.0f, 0.0f, 0.0f, 1.0f);
    minimap.AddMarker(At(51, 20), red, 4.0f, -1, false); // 21 cells: refused
    minimap.AddMarker(At(50, 20), red, 4.0f, -1, false); // 20 cells: on the edge
    // The reach is tested per axis. The straight distance here is about 28 cells, but neither axis
    // exceeds 20, half of the 40 cells shown.
    minimap.AddMarker(At(50, 0), red, 4.0f, -1, false);  // 20 on both: past the corner
    // Every ordered comparison with NaN is false, so a test of the form "too far, refuse" alone
    // would let this marker through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    minimap.AddMarker(CVector3(nan, 0.0f, 0.0f), red, 4.0f, -1, false);
    ASSERT_EQ(minimap.GetMarkers().size(), 2u);

    canvas.screen = CVector2(1920.0f, 1080.0f);
    minimap.Render();
    const auto markers = Markers();
    ASSERT_EQ(markers.size(), 2u);
    // The square: 140 px, its top-right corner 20 px in from the screen's.
    const CVector2 centre(1920.0f - 20.0f - 70.0f, 20.0f + 70.0f);
    // 20 cells fill half of the 140 px square, which makes 3.5 px per cell: 20 * 3.5 = 70. The
    // centre is at (1830, 90).
    EXPECT_NEAR(markers[0].a.x - centre.x, 70.0f, 1e-3f);
    EXPECT_NEAR(markers[0].a.y, centre.y, 1e-3f);
    EXPECT_NEAR(markers[1].a.x - centre.x, 70.0f, 1e-3f);
    EXPECT_NEAR(markers[1].a.y - centre.y, 70.0f, 1e-3f); // lower z is lower on screen
    // A marker without a texture, handle -1, is drawn as a plain rectangle.
    EXPECT_EQ(markers[0].kind, 'R');
    EXPECT_FLOAT_EQ(markers[0].b.x, 4.0f);

    // Off the small map but within the big one's reach.
    minimap.ReleaseMarkerTextures();
    SInputEvent key;
    key.Set(EV_KEY_PRESSED, world.bindings.code[CMinimapManager::kKeyMapRow], 0);
    EXPECT_TRUE(minimap.OnInputEvent(key));
    // 28 cells from the player: outside the small map's reach of 20, inside the 75 of the big
    // map's 150 cells.
    minimap.AddMarker(At(58, 20), red, 4.0f, -1, false);
    EXPECT_EQ(minimap.GetMarkers().size(), 1u);
}

TEST_F(MinimapManagerTest, MarkersOverUnexploredCellsWaitUnlessAlwaysVisibleAndTexturesAreHeldForTheFrame)
{
    Build();
    Explore(At(30, 20));
    const std::int32_t icon = canvas.Add("icon", 8, 8);
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
    minimap.AddMarker(At(31, 20), white, 8.0f, icon, false); // explored
    minimap.AddMarker(At(45, 20), white, 8.0f, -1, false);   // not yet
    minimap.AddMarker(At(45, 21), white, 8.0f, -1, true);    // always visible
    // One reference is the test's own from Add, the other is held by the queued marker so the icon
    // survives until the frame is done.
    EXPECT_EQ(canvas.Refs(icon), 2);
    minimap.Render();
    const auto markers = Markers();
    // The marker over the unexplored cell (45, 20) is missing, while its neighbour at (45, 21) is
    // drawn because it is flagged as visible.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].kind, 'S');
    EXPECT_EQ(markers[0].texture, icon);
    EXPECT_EQ(markers[1].kind, 'R');
    minimap.ReleaseMarkerTextures();
    EXPECT_TRUE(minimap.GetMarkers().empty());
    EXPECT_EQ(canvas.Refs(icon), 1);
}

TEST_F(MinimapManagerTest, TheBigMapFollowsTheMapKeyTheTriggerAndAMouseBindingsCode)
{
    // data0 carries the key or button and data1 the pad number, which matters for gamepad events.
    // consumed is also the expected big map state after the press.
    struct SCase {
        std::int32_t pressed, released, data0, data1;
        bool consumed;
    };
    const std::int32_t key = world.bindings.code[CMinimapManager::kKeyMapRow];
    // Makes pad 2 the active one, so the trigger works with data1 = 2 and is ignored with data1 =
    // 1.
    world.pad = 2;
    const SCase cases[] = {
        {EV_KEY_PRESSED, EV_KEY_RELEASED, key, 0, true},
        {EV_GAMEPAD_BUTTON_PRESSED, EV_GAMEPAD_BUTTON_RELEASED, CMinimapManager::kButtonLeftTrigger, 2, true},
        {EV_GAMEPAD_BUTTON_PRESSED, EV_GAMEPAD_BUTTON_RELEASED, CMinimapManager::kButtonLeftTrigger, 1, false},
        {EV_KEY_PRESSED, EV_KEY_RELEASED, key + 1, 0, false},
        {EV_MOUSE_PRESSED, EV_MOUSE_RELEASED, key, 0, false},
    };
    for (const SCase& c : cases) {
        SInputEvent event;
        event.Set(c.pressed, c.data0, c.data1);
        EXPECT_EQ(minimap.OnInputEvent(event), c.consumed) << c.pressed << " " << c.data0;
        EXPECT_EQ(minimap.IsBigMap(), c.consumed);
        if (c.consumed) {
            EXPECT_EQ(minimap.GetSettings().cells, 150);
            EXPECT_FLOAT_EQ(minimap.GetSettings().size, 360.0f);
        }
        event.Set(c.released, c.data0, c.data1);
        // The release is consumed just like its press and brings the 40-cell map back, so each
        // case starts from the small map.
        EXPECT_EQ(minimap.OnInputEvent(event), c.consumed);
        EXPECT_FALSE(minimap.IsBigMap());
        EXPECT_EQ(minimap.GetSettings().cells, 40);
    }
    // A mouse binding keeps its code, compared with keyboard keys.
    world.bindings.code[CMinimapManager::kKeyMapRow] = 3;
    // The kind is not looked at: code 3 bound as a mouse button still matches a key event with
    // code 3, while the table above shows that mouse events are ignored.
    world.bindings.kind[CMinimapManager::kKeyMapRow] = SKeyBindings::kKindMouse;
    SInputEvent event;
    event.Set(EV_KEY_PRESSED, 3, 0);
    EXPECT_TRUE(minimap.OnInputEvent(event));
    EXPECT_TRUE(minimap.IsBigMap());
}

TEST_F(MinimapManagerTest, ACaveRevealsThroughWallsWhileADungeonRoomShowsAtOnceAndACorridorWaitsForTheRay)
{
    // A wall across the grid at x = 32.
    auto wall = [this] {
        for (std::int32_t y = 0; y < world.height; ++y)
            world.At(32, y).flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
    };
    wall();
    // Blocks a ray whose ends lie on different sides of x = 64, the near face of the wall. The
    // player stands at 61. Cell 34 has its centre at 69, 8 units away, and the wall's own centre
    // at 65 is cut off too.
    world.blocked = [](const CVector3& from, const CVector3& to) { return (from.x < 64.0f) != (to.x < 64.0f); };
    Build();
    Explore(At(30, 20));
    EXPECT_EQ(Pixel(34, 20), CMinimapManager::kFree); // behind the wall, within 15 units
    EXPECT_EQ(Pixel(32, 20), CMinimapManager::kOccupied);
    // A cave goes by distance alone and asks for no ray.
    EXPECT_EQ(world.rays, 0);

    // Another stage index and a fresh grid, so nothing explored in the cave carries over and the
    // wall must be built again.
    world.MakeGrid(60, 40, DUNGEON_KIND_DUNGEON, 1);
    wall();
    for (std::int32_t y = 18; y <= 22; ++y) {
        for (std::int32_t x = 26; x <= 31; ++x)
            world.At(x, y).roomId = 3;
    }
    Build();
    Explore(At(30, 20)); // the whole-grid pass after the build
    EXPECT_EQ(Pixel(26, 20), CMinimapManager::kFree); // the room
    EXPECT_EQ(Pixel(32, 20), CMinimapManager::kOccupied); // walls always
    EXPECT_EQ(Pixel(34, 20), CMinimapManager::kUnexploredWide); // behind the wall
    // 6 rows or 12 units from the player, outside the room and on the same side of the wall, so
    // the ray is clear.
    EXPECT_EQ(Pixel(30, 26), CMinimapManager::kFree); // a corridor in sight
    world.blocked = nullptr;
    Explore(At(30, 20));
    EXPECT_EQ(Pixel(34, 20), CMinimapManager::kFree);
    // 20 cells are 40 units, too far even with no blocker. Unexplored cells have another value
    // here than in a cave, kUnexploredWide instead of kUnexploredOpen.
    EXPECT_EQ(Pixel(50, 20), CMinimapManager::kUnexploredWide); // beyond the radius
}

TEST_F(MinimapManagerTest, RevealAllRewritesTheGridAndTurningItOffKeepsTheBits)
{
    // 20 columns and 10 rows from the player, too far to be explored on foot, so this cell shows
    // up through reveal all alone.
    world.At(10, 10).flags = SDungeonCell::kObstacle;
    Build();
    Explore(At(30, 20));
    minimap.SetRevealAll(true);
    Explore(At(30, 20));
    EXPECT_EQ(Pixel(10, 10), CMinimapManager::kOccupied);
    EXPECT_EQ(Pixel(0, 0), CMinimapManager::kFree);
    minimap.SetRevealAll(false);
    Explore(At(30, 20));
    // Revealing did not mark the cell as explored, so it is hidden again, while the cell under the
    // player stays known.
    EXPECT_EQ(Pixel(10, 10), CMinimapManager::kUnexploredOpen);
    EXPECT_EQ(Pixel(30, 20), CMinimapManager::kFree);
}

TEST_F(MinimapManagerTest, AStageReturningWithAnotherSizeStartsAfreshAndOneWithTheSameSizeKeepsItsCells)
{
    Build();
    Explore(At(30, 20));
    world.MakeGrid(50, 30, DUNGEON_KIND_CAVE, 1);
    Build();
    world.MakeGrid(60, 40, DUNGEON_KIND_CAVE, 0);
    Build();
    // Three builds but two stage indexes: returning to stage 0 finds its old entry.
    EXPECT_EQ(minimap.GetStageCount(), 2u);
    // No Explore has run since the return, so this value can come only from the first visit.
    EXPECT_EQ(Pixel(30, 20), CMinimapManager::kFree); // remembered

    // Stage 0 again, larger: bits and buffer cover the new grid.
    world.MakeGrid(128, 100, DUNGEON_KIND_CAVE, 0);
    Build();
    ASSERT_EQ(minimap.GetCurrentStage()->buffer.size(), 128u * 100u);
    EXPECT_EQ(minimap.GetCurrentStage()->explored.GetBitCount(), 128 * 100);
    // Lies outside the former 60 by 40 grid, so it fails unless both the bits and the buffer have
    // grown.
    Explore(At(120, 90));
    minimap.Render();
    EXPECT_EQ(Pixel(120, 90), CMinimapManager::kFree);
    EXPECT_EQ(Pixel(30, 20), CMinimapManager::kUnexploredOpen);
    EXPECT_EQ(canvas.textures.at(minimap.GetTileTexture(0)).width, 128u);
}

TEST_F(MinimapManagerTest, FailuresStopQuietly)
{
    // A tile that cannot be made stops the later ones.
    canvas.createsLeft = 1;
    EXPECT_FALSE(minimap.BuildTileTextures(Level()));
    EXPECT_NE(minimap.GetTileTexture(0), -1);
    EXPECT_EQ(minimap.GetTileTexture(1), -1);
    EXPECT_EQ(minimap.GetTileTexture(2), -1);
    // A failed lock skips the upload; the draw goes on.
    canvas.failLocks = true;
    minimap.Render();
    EXPECT_FALSE(canvas.draws.empty());
    // Hidden, or another stage on screen: nothing.
    canvas.draws.clear();
    minimap.SetHidden(true);
    minimap.Render();
    minimap.SetHidden(false);
    // The tiles were built for stage 0, so with stage 5 in the world there is no matching map to
    // draw.
    world.stage = 5;
    minimap.Render();
    world.present = false;
    minimap.Render();
    EXPECT_TRUE(canvas.draws.empty());
    // A non-finite player position is refused.
    minimap.SetPlayerPosition(At(3, 3));
    // The earlier finite position must survive the refused one.
    minimap.SetPlayerPosition(CVector3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f));
    EXPECT_FALSE(minimap.GetPlayerPosition().Differs(At(3, 3)));
    // A frame or parchment that cannot be loaded fails the load.
    CRecordingScreenCanvas missing;
    missing.missingTextures = {CMinimapManager::kParchmentTexture};
    CMinimapManager other(&world, &missing);
    EXPECT_FALSE(other.LoadTextures());
}

TEST_F(MinimapManagerTest, ClearForgetsTheStagesAndReleaseGivesEverythingBack)
{
    Build();
    Explore(At(30, 20));
    const std::int32_t icon = canvas.Add("icon", 8, 8);
    minimap.AddMarker(At(30, 20), CColor(1, 1, 1, 1), 4.0f, icon, false);
    EXPECT_EQ(world.receivers, 1);
    minimap.Clear();
    EXPECT_EQ(minimap.GetStageCount(), 0u);
    EXPECT_EQ(minimap.GetTileTexture(0), -1);
    EXPECT_EQ(canvas.Refs(icon), 1);
    minimap.Release();
    EXPECT_EQ(world.receivers, 0);
    // Drops the test's own reference. Anything still in the map after this would be a texture the
    // manager kept.
    canvas.ReleaseTexture(icon);
    EXPECT_TRUE(canvas.textures.empty());
}

} // namespace
