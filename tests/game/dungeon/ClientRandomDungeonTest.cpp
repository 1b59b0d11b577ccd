#include "game/dungeon/ClientRandomDungeon.h"

#include "core/defs/DefNode.h"
#include "game/dungeon/RandomDungeonModelSet.h"
#include "game/world/ClientStateStandins.h"
#include "game/world/ClientWorld.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "tests/game/dungeon/ClientDungeonTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace ClientDungeonTest;

namespace {

SDungeonLayout GridFromRows(const std::vector<std::string>& rows)
{
    SDungeonLayout layout;
    layout.height = static_cast<std::int32_t>(rows.size());
    layout.width = static_cast<std::int32_t>(rows.front().size());
    // Row 0 first: the top line of the picture is y = 0.
    for (const std::string& row : rows) {
        for (const char c : row) {
            SDungeonCell cell;
            if (c == '#')
                cell.flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
            else if (c == 'o')
                cell.flags = SDungeonCell::kObstacle;
            layout.cells.push_back(cell);
        }
    }
    layout.corridorIds.assign(layout.cells.size(), -1);
    return layout;
}

CRandomDungeonModelSet SetFromText(const std::string& text)
{
    DefinitionBlock::CDefNodeRef root;
    EXPECT_TRUE(root.LoadDefFromMemory("set", text.c_str(), text.size(), -1));
    CRandomDungeonModelSet set;
    set.Load(root.GetChild("MODEL_SET"));
    return set;
}

const SDungeonModelPick* Find(const std::vector<SDungeonModelPick>& picks, std::int32_t kind, std::int32_t x,
                              std::int32_t y)
{
    const auto at = std::find_if(picks.begin(), picks.end(), [&](const SDungeonModelPick& pick) {
        return pick.kind == kind && pick.cell == CIntVector2(x, y);
    });
    return at == picks.end() ? nullptr : &*at;
}

// Environment flag back on after a test that turns it off.
struct SEffectsFlag {
    explicit SEffectsFlag(bool on) { SetEnvironmentEffectsFlagStandin(on); }
    ~SEffectsFlag() { SetEnvironmentEffectsFlagStandin(true); }
};

TEST(DungeonModelPicksTest, EachCellGetsTheKindItsNeighboursCallFor)
{
    const SDungeonLayout layout = GridFromRows({
        "#####",
        "#...#",
        "#.#o#",
        "#..##",
        "#####",
    });
    const CRandomDungeonModelSet set = SetFromText(kModelSetText);
    std::vector<SDungeonModelPick> picks;
    PickDungeonModels(layout, DUNGEON_KIND_DUNGEON, set, 5, picks);

    struct SCase {
        std::int32_t kind;
        std::int32_t x, y;
        std::int32_t facing; // -1: no such pick
    };
    const SCase cases[] = {
        {DUNGEON_MODEL_GROUND, 1, 1, 0},
        {DUNGEON_MODEL_GROUND, 3, 2, -1},    // an obstacle is not a free cell
        {DUNGEON_MODEL_WALL, 2, 0, 0},       // floor below it (+z)
        {DUNGEON_MODEL_WALL, 0, 2, 1},       // floor to its right (+x)
        {DUNGEON_MODEL_WALL, 4, 2, 3},       // an obstacle stands on floor
        {DUNGEON_MODEL_WALL, 0, 0, -1},      // the grid's corner sees no floor
        {DUNGEON_MODEL_CORNER, 3, 3, 2},     // floor at -z and -x
        {DUNGEON_MODEL_WALL, 3, 3, -1},      // a corner is not a wall as well
        {DUNGEON_MODEL_WALL, 2, 2, 0},       // floor all round: a wall facing the first side
        {DUNGEON_MODEL_CEIL_BIG, 0, 0, 0},   // walls and the grid's edge all round
        {DUNGEON_MODEL_CEIL_SMALL, 2, 0, 0}, // floor on one side
        {DUNGEON_MODEL_CEIL_SMALL, 1, 1, -1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(DungeonModelKindName(c.kind) + std::string(" at ") + std::to_string(c.x) + "," +
                     std::to_string(c.y));
        const SDungeonModelPick* pick = Find(picks, c.kind, c.x, c.y);
        if (c.facing < 0) {
            EXPECT_EQ(pick, nullptr);
        } else {
            ASSERT_NE(pick, nullptr);
            EXPECT_EQ(pick->facing, c.facing);
        }
    }
    // Every wall cell has its ceiling, nothing is SECRET, and the list runs in row order.
    std::int32_t walls = 0;
    for (const SDungeonCell& cell : layout.cells)
        walls += (cell.flags & SDungeonCell::kWall) ? 1 : 0;
    std::int32_t ceilings = 0;
    for (std::size_t i = 0; i < picks.size(); ++i) {
        EXPECT_NE(picks[i].kind, DUNGEON_MODEL_SECRET);
        ceilings += picks[i].kind == DUNGEON_MODEL_CEIL_BIG || picks[i].kind == DUNGEON_MODEL_CEIL_SMALL;
        if (i > 0) {
            const CIntVector2& a = picks[i - 1].cell;
            const CIntVector2& b = picks[i].cell;
            EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x <= b.x));
        }
    }
    EXPECT_EQ(ceilings, walls);

    // Where the model goes: ceilings on top of the wall, the facing as a turn about y.
    const SDungeonModelPick* ceiling = Find(picks, DUNGEON_MODEL_CEIL_BIG, 0, 0);
    ASSERT_NE(ceiling, nullptr);
    EXPECT_FLOAT_EQ(DungeonModelPickPosition(*ceiling).y, CDungeonStaticBodies::kWallHeight);
    const SDungeonModelPick* corner = Find(picks, DUNGEON_MODEL_CORNER, 3, 3);
    ASSERT_NE(corner, nullptr);
    EXPECT_FLOAT_EQ(DungeonModelPickPosition(*corner).x, 7.0f);
    EXPECT_FLOAT_EQ(DungeonModelPickPosition(*corner).y, 0.0f);
    EXPECT_NEAR(DungeonModelPickYaw(*corner), 3.14159265f, 1e-5f);
}

TEST(DungeonModelPicksTest, ExteriorsHaveNoCeilingsAndAKindWithoutModelsStaysBare)
{
    const SDungeonLayout layout = GridFromRows({"####", "#..#", "#..#", "####"});
    const CRandomDungeonModelSet full = SetFromText(kModelSetText);
    std::vector<SDungeonModelPick> picks;
    PickDungeonModels(layout, DUNGEON_KIND_EXTERIOR, full, 1, picks);
    EXPECT_FALSE(picks.empty());
    for (const SDungeonModelPick& pick : picks) {
        EXPECT_NE(pick.kind, DUNGEON_MODEL_CEIL_BIG);
        EXPECT_NE(pick.kind, DUNGEON_MODEL_CEIL_SMALL);
    }

    // Without GROUND models the floor is bare, and the walls keep theirs.
    const CRandomDungeonModelSet noGround = SetFromText(R"(*MODEL_SET { *WALL { *PROBABILITY 1000 { *MODEL 20 } } })");
    PickDungeonModels(layout, DUNGEON_KIND_DUNGEON, noGround, 1, picks);
    ASSERT_EQ(picks.size(), 8u); // the edge cells between the grid's corners
    for (const SDungeonModelPick& pick : picks)
        EXPECT_EQ(pick.kind, DUNGEON_MODEL_WALL);

    const CRandomDungeonModelSet none;
    PickDungeonModels(layout, DUNGEON_KIND_DUNGEON, none, 1, picks);
    EXPECT_TRUE(picks.empty());
}

class ClientRandomDungeonTest : public ClientDungeonWorld {};

TEST_F(ClientRandomDungeonTest, TwoBuildsOfOneRecordPickAndLoadTheSameModels)
{
    const SLevelRecord record = Record(KindTemplate(DUNGEON_KIND_DUNGEON), 31);
    std::vector<SDungeonModelPick> first;
    std::vector<std::int32_t> loaded;
    {
        CClientRandomDungeon& level = MakeClient(&manager);
        ASSERT_TRUE(level.Generate(record, 31, 0, 0, 0));
        first = level.GetModelPicks();
        ASSERT_FALSE(first.empty());
        // Each model once, and only those picked.
        std::set<std::int32_t> picked;
        for (const SDungeonModelPick& pick : first)
            picked.insert(pick.model);
        EXPECT_EQ(std::set<std::int32_t>(level.GetLoadedModels().begin(), level.GetLoadedModels().end()), picked);
        EXPECT_EQ(level.GetLoadedModels().size(), picked.size());
        EXPECT_FALSE(picked.contains(50));
        loaded = level.GetLoadedModels();
        // No GPU: the bodies stand, no model is placed.
        ASSERT_TRUE(level.Build());
        EXPECT_EQ(level.GetPlacedModelCount(), 0u);
        EXPECT_TRUE(meta.models.log.empty()); // nothing released while it lives
        client.reset();
    }
    // The dungeon's references went with it, each once.
    for (const std::int32_t model : loaded) {
        EXPECT_EQ(std::count(meta.models.log.begin(), meta.models.log.end(), "Release " + std::to_string(model)), 1)
            << model;
    }
    meta.models.log.clear();

    CClientRandomDungeon& again = MakeClient(&manager);
    ASSERT_TRUE(again.Generate(record, 31, 0, 0, 0));
    EXPECT_EQ(again.GetModelPicks(), first);
    // Another seed dresses the same kind of level differently.
    ASSERT_TRUE(again.Generate(Record(KindTemplate(DUNGEON_KIND_DUNGEON), 32), 32, 0, 0, 0));
    EXPECT_NE(again.GetModelPicks(), first);

    // A template without a model set: picks none, loads none, still builds its bodies.
    CClientRandomDungeon& bare = MakeClient(&manager);
    ASSERT_TRUE(bare.Generate(Record("ClientBare", 31), 31, 0, 0, 0));
    EXPECT_TRUE(bare.GetModelPicks().empty());
    EXPECT_TRUE(bare.GetLoadedModels().empty());
    EXPECT_TRUE(bare.Build());
    EXPECT_FALSE(bare.GetStaticBodies().empty());
}

TEST_F(ClientRandomDungeonTest, WallsStandInTheClientWorldForTheMinimapRay)
{
    const SLevelRecord record = Record(KindTemplate(DUNGEON_KIND_DUNGEON), 12);
    CServerRandomDungeon& server = MakeDungeon();
    ASSERT_TRUE(server.Build(record, 12, 0, 0));
    CClientRandomDungeon& level = MakeClient();
    ASSERT_TRUE(level.Generate(record, 12, 0, 0, 0));
    ASSERT_TRUE(level.Build());

    // The same boxes as the server's, the floor last.
    const std::vector<CPhysicBody*>& mine = level.GetStaticBodies();
    const std::vector<CPhysicBody*>& theirs = server.GetStaticBodies();
    ASSERT_EQ(mine.size(), theirs.size());
    for (std::size_t i = 0; i < mine.size(); ++i) {
        EXPECT_FALSE(mine[i]->GetPosition().Differs(theirs[i]->GetPosition())) << i;
        EXPECT_FLOAT_EQ(mine[i]->GetRestitution(), 1.0f);
    }
    EXPECT_EQ(mine.front()->GetCollisionGroup(), COLLISION_GROUP_STATIC_WALL);
    EXPECT_EQ(mine.back()->GetCollisionGroup(), COLLISION_GROUP_STATIC);

    // A free cell beside a wall cell: the mask-4 ray towards the wall stops at its face.
    const SDungeonLayout& layout = level.GetLayout();
    bool tried = false;
    for (std::int32_t y = 1; y + 1 < layout.height && !tried; ++y) {
        for (std::int32_t x = 1; x + 1 < layout.width && !tried; ++x) {
            if (!layout.At(x, y).IsEmpty() || (layout.At(x + 1, y).flags & SDungeonCell::kWall) == 0)
                continue;
            tried = true;
            const CVector3 from = CellToWorld(CIntVector2(x, y)) + CVector3(0, 1, 0);
            const CVector3 to = CellToWorld(CIntVector2(x + 1, y)) + CVector3(0, 1, 0);
            CVector3 hit;
            ASSERT_TRUE(clientPhysics.RayCast(4, from, to, &hit)) << x << "," << y;
            EXPECT_NEAR(hit.x, static_cast<float>(x + 1) * 2.0f, 1e-3f);
            // Along the floor cell itself nothing is in the way.
            EXPECT_FALSE(clientPhysics.RayCast(4, from, from + CVector3(0, 0, 0.5f), nullptr));
        }
    }
    EXPECT_TRUE(tried);
}

TEST_F(ClientRandomDungeonTest, TheFogAnswersHiddenUntilTheViewPointPasses)
{
    CClientRandomDungeon& level = MakeClient();
    ASSERT_TRUE(level.Generate(Record(KindTemplate(DUNGEON_KIND_CAVE), 4), 4, 0, 0, 0));
    const CIntVector2 centre(20, 20);
    const CVector3 at = CellToWorld(centre);
    EXPECT_TRUE(level.IsExploredAt(at));
    {
        SEffectsFlag off(false);
        EXPECT_FALSE(level.IsExploredAt(at));
    }

    level.SetViewPoint(at);
    level.Update(1.0f / 30.0f);
    struct SCase {
        CIntVector2 cell;
        bool hidden;
    };
    const SCase cases[] = {
        {{20, 20}, false}, {{27, 20}, false}, {{20, 13}, false}, {{25, 24}, false}, // within 7 cells
        {{28, 20}, true},  {{26, 26}, true},  {{20, 30}, true},
        {{-1, 20}, false}, {{48, 48}, false}, // off the grid nothing is hidden
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell.x) + "," + std::to_string(c.cell.y));
        EXPECT_EQ(level.IsExploredAt(CellToWorld(c.cell)), c.hidden);
    }
    // Explored stays explored once the view point moves on.
    level.SetViewPoint(CellToWorld(CIntVector2(40, 40)));
    level.Update(1.0f / 30.0f);
    EXPECT_FALSE(level.IsExploredAt(at));
    EXPECT_TRUE(level.IsCellExplored(40, 47));
    // A view point far outside the grid uncovers nothing and reads nothing out of range.
    level.SetViewPoint(CVector3(-1e30f, 0, 1e30f));
    level.Update(1.0f / 30.0f);
    EXPECT_TRUE(level.IsExploredAt(CellToWorld(CIntVector2(2, 2))));
}

TEST_F(ClientRandomDungeonTest, AStageOfAnotherSizeGetsFogOfItsOwnSize)
{
    CClientRandomDungeon& level = MakeClient();
    ASSERT_TRUE(level.Generate(Record(KindTemplate(DUNGEON_KIND_CAVE), 4), 4, 0, 0, 0));
    level.SetViewPoint(CellToWorld(CIntVector2(5, 5)));
    level.Update(0.0f);
    ASSERT_TRUE(level.IsCellExplored(5, 5));

    SLevelRecord wide = Record(KindTemplate(DUNGEON_KIND_CAVE), 4, 1);
    wide.params.width = 96;
    wide.params.height = 80;
    ASSERT_TRUE(level.Generate(wide, 4, 0, 1, 0));
    ASSERT_EQ(level.GetWidth(), 96);
    // A new stage starts unexplored, and its far corner has a bit of its own.
    EXPECT_FALSE(level.IsCellExplored(5, 5));
    level.SetViewPoint(CellToWorld(CIntVector2(95, 79)));
    level.Update(0.0f);
    EXPECT_TRUE(level.IsCellExplored(95, 79));
    EXPECT_TRUE(level.IsCellExplored(90, 75));
    EXPECT_FALSE(level.IsExploredAt(CellToWorld(CIntVector2(95, 79))));
    EXPECT_TRUE(level.IsExploredAt(CellToWorld(CIntVector2(5, 5))));
    const CVector2 high = level.GetBoundsMax();
    EXPECT_FLOAT_EQ(high.x, 192.0f);
    EXPECT_FLOAT_EQ(high.y, 160.0f);
}

TEST_F(ClientRandomDungeonTest, QueriesAnswerFromTheRecordAndTheTemplate)
{
    SDungeonGenRequest request;
    request.rogueLike = true;
    CClientRandomDungeon& level = MakeClient(nullptr, 3);
    ASSERT_TRUE(level.Generate(Record(KindTemplate(DUNGEON_KIND_BOSS), 9, 0, request), 9, 2, 0, 0));
    EXPECT_EQ(level.GetFlag(), 3u);
    EXPECT_TRUE(level.IsRogueLike());
    level.SetRogueLike(false);
    EXPECT_FALSE(level.IsRogueLike());
    EXPECT_EQ(level.GetLevelTitle(), "TEXT_TEST_LEVEL");
    EXPECT_EQ(level.GetDungeonType(), DUNGEON_KIND_BOSS);
    EXPECT_EQ(level.GetCells().size(), 48u * 48u);
    EXPECT_FLOAT_EQ(level.GetBoundsMin().x, 0.0f);
    EXPECT_FLOAT_EQ(level.GetBoundsMin().y, 0.0f);
    EXPECT_FLOAT_EQ(level.GetBoundsMax().x, 96.0f);
    EXPECT_FLOAT_EQ(level.GetBoundsMax().y, 96.0f);

    ASSERT_TRUE(level.Generate(Record("ClientBare", 9), 9, 2, 0, 0));
    EXPECT_FALSE(level.IsRogueLike());
    EXPECT_EQ(level.GetLevelTitle(), "");
}

TEST_F(ClientRandomDungeonTest, AFailedGenerationBuildsNothing)
{
    CClientRandomDungeon& level = MakeClient(&manager);
    EXPECT_FALSE(level.Build()); // nothing generated yet

    SLevelRecord record = Record(KindTemplate(DUNGEON_KIND_DUNGEON), 6);
    record.templateCrc ^= 0x100u;
    EXPECT_FALSE(level.Generate(record, 6, 0, 0, 0));
    EXPECT_FALSE(level.Build());
    EXPECT_TRUE(clientPhysics.GetBodies().empty());
    EXPECT_TRUE(level.GetModelPicks().empty());

    // A name that would leave the template folder is refused before any file is read.
    SLevelRecord escape = Record(KindTemplate(DUNGEON_KIND_DUNGEON), 6);
    ASSERT_TRUE(escape.SetTemplateName("../GenerationTemplates/TestGen"));
    EXPECT_FALSE(level.Generate(escape, 6, 0, 0, 0));

    // A good generation after the failures builds; one that fails later takes the old bodies away.
    ASSERT_TRUE(level.Generate(Record(KindTemplate(DUNGEON_KIND_DUNGEON), 6), 6, 0, 0, 0));
    ASSERT_TRUE(level.Build());
    EXPECT_FALSE(clientPhysics.GetBodies().empty());
    EXPECT_FALSE(level.Generate(record, 6, 0, 0, 0));
    EXPECT_TRUE(clientPhysics.GetBodies().empty());
    EXPECT_TRUE(level.GetLoadedModels().empty());
    EXPECT_FALSE(level.Build());
}

// Every call the debug view makes, counted by kind.
class CCountingDraw final : public TestSupport::CNullDbgDraw {
public:
    void DrawLine(const CVector3&, const CVector3&, const CColor&) override { ++lines; }
    void DrawBox(const CBoundingBox& box, const CColor&) override
    {
        ++boxes;
        EXPECT_FLOAT_EQ(box.max.y, CDungeonStaticBodies::kWallHeight);
    }
    void DrawText(const CVector2&, float, const CColor&, int, const char*, ...) override { ++texts; }
    int lines = 0;
    int boxes = 0;
    int texts = 0;
};

TEST_F(ClientRandomDungeonTest, DebugDrawingShowsTheGridWallsAndDoorSlots)
{
    CClientRandomDungeon& level = MakeClient();
    CCountingDraw draw;
    level.DrawDebug(&draw); // nothing generated: nothing drawn
    EXPECT_EQ(draw.lines + draw.boxes + draw.texts, 0);
    level.DrawDebug(nullptr);

    ASSERT_TRUE(level.Generate(Record(KindTemplate(DUNGEON_KIND_DUNGEON), 8), 8, 0, 0, 0));
    level.DrawDebug(&draw);
    std::vector<SDungeonWallBox> boxes;
    MergeDungeonWallBoxes(level.GetLayout(), boxes);
    ASSERT_FALSE(level.GetLayout().doorSlots.empty());
    EXPECT_EQ(draw.lines, 49 + 49 + 2 * static_cast<int>(level.GetLayout().doorSlots.size()));
    EXPECT_EQ(draw.boxes, static_cast<int>(boxes.size()));
    // Room numbers need a camera to reach the screen; without one they are skipped.
    EXPECT_FALSE(level.IsDrawingRoomIds());
    level.ToggleDrawRoomIds();
    EXPECT_TRUE(level.IsDrawingRoomIds());
    draw.texts = 0;
    level.DrawDebug(&draw);
    EXPECT_EQ(draw.texts, 0);
    level.ToggleDrawRoomIds();
    EXPECT_FALSE(level.IsDrawingRoomIds());
}

class ClientWorldDungeonTest : public ClientDungeonWorld {};

TEST_F(ClientWorldDungeonTest, TheClientWorldHoldsTheLevelsDungeon)
{
    CClientWorld world(&meta);
    ASSERT_TRUE(world.Init());
    const CVector3 somewhere = CellToWorld(CIntVector2(10, 10));
    EXPECT_EQ(world.GetClientRandomDungeon(), nullptr);
    EXPECT_FALSE(world.IsHiddenByFog(somewhere));
    EXPECT_FALSE(world.IsRogueLike());
    EXPECT_FALSE(world.OnLevelLoaded());
    world.ToggleDrawDungeonRoomIds(); // no dungeon: nothing to flip

    // A failed generation keeps the object, but there is no generated level.
    SLevelRecord bad = Record(KindTemplate(DUNGEON_KIND_DUNGEON), 2);
    bad.templateCrc ^= 1u;
    EXPECT_FALSE(world.CreateRandomDungeon(bad, 2, 0, 0, 0));
    EXPECT_EQ(world.GetClientRandomDungeon(), nullptr);
    EXPECT_FALSE(world.IsHiddenByFog(somewhere));

    SDungeonGenRequest request;
    request.rogueLike = true;
    ASSERT_TRUE(world.CreateRandomDungeon(Record(KindTemplate(DUNGEON_KIND_DUNGEON), 2, 0, request), 2, 0, 0, 1));
    CClientRandomDungeon* dungeon = world.GetClientRandomDungeon();
    ASSERT_NE(dungeon, nullptr);
    EXPECT_TRUE(world.IsRogueLike());
    world.SetRogueLike(false);
    EXPECT_FALSE(world.IsRogueLike());
    const std::size_t before = world.GetPhysicWorld().GetBodies().size();
    ASSERT_TRUE(world.OnLevelLoaded());
    EXPECT_EQ(world.GetPhysicWorld().GetBodies().size(), before + dungeon->GetStaticBodies().size());
    EXPECT_TRUE(world.IsHiddenByFog(somewhere));
    dungeon->SetViewPoint(somewhere);
    dungeon->Update(1.0f / 30.0f);
    EXPECT_FALSE(world.IsHiddenByFog(somewhere));

    // The debug switch gates the dungeon's drawing; the room toggle reaches the dungeon.
    CCountingDraw draw;
    world.DrawDungeonDebug(&draw);
    EXPECT_EQ(draw.lines, 0);
    world.SetDrawDungeonDebug(true);
    EXPECT_TRUE(world.IsDrawingDungeonDebug());
    world.DrawDungeonDebug(&draw);
    EXPECT_GT(draw.lines, 0);
    world.ToggleDrawDungeonRoomIds();
    EXPECT_TRUE(dungeon->IsDrawingRoomIds());

    world.DestroyRandomDungeon();
    EXPECT_EQ(world.GetClientRandomDungeon(), nullptr);
    EXPECT_EQ(world.GetPhysicWorld().GetBodies().size(), before);

    // Shutdown takes a built dungeon's bodies before the physics world goes.
    ASSERT_TRUE(world.CreateRandomDungeon(Record(KindTemplate(DUNGEON_KIND_CAVE), 3), 3, 0, 0, 0));
    ASSERT_TRUE(world.OnLevelLoaded());
    world.Shutdown();
    EXPECT_EQ(world.GetClientRandomDungeon(), nullptr);
}

TEST_F(ClientWorldDungeonTest, TheWorldsFrameDrawsTheDungeonsDebugViewOnlyWhileItsSwitchIsOn)
{
    CRecordingClientWorldServices services;
    CCountingDraw draw;
    services.debugDraw = &draw;
    CClientWorld world(nullptr, &services, &meta);
    ASSERT_TRUE(world.Init());
    ASSERT_TRUE(world.CreateRandomDungeon(Record(KindTemplate(DUNGEON_KIND_DUNGEON), 2), 2, 0, 0, 0));
    ASSERT_TRUE(world.OnLevelLoaded());
    world.Render();
    EXPECT_EQ(draw.lines + draw.boxes, 0) << "the debug view is off by default";
    world.SetDrawDungeonDebug(true);
    world.Render();
    EXPECT_GT(draw.lines, 0);
    EXPECT_GT(draw.boxes, 0);
    world.Shutdown();
}

} // namespace
