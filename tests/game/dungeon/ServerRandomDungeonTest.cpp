/*
 * Builds server dungeons from small templates and checks them against their own layout: merged
 * walls, grid lookups, static bodies, placed entities, exits and zone events. The wall tests need
 * only a grid, drawn by hand or generated. The others run on the fixture, where Build makes the
 * layout and the static bodies, Place adds the entities and Clear removes both. Expected values
 * are mostly computed from the layout, so the tests compare level and layout and rarely depend on
 * the exact map a seed gives.
 */
#include "game/dungeon/ServerRandomDungeon.h"

#include "core/StringUtils.h"
#include "game/components/interaction/ComponentDoor.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "tests/game/dungeon/ServerDungeonTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace ServerDungeonTest;

namespace {

// Turns text rows into a layout, '#' being wall and anything else open floor. There must be at
// least one row, and all rows must be as long as the first, since the width is taken from that one
// while cells are appended row by row.
SDungeonLayout GridFromRows(const std::vector<std::string>& rows)
{
    SDungeonLayout layout;
    layout.height = static_cast<std::int32_t>(rows.size());
    layout.width = static_cast<std::int32_t>(rows.front().size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            SDungeonCell cell;
            if (c == '#')
                cell.flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
            layout.cells.push_back(cell);
        }
    }
    // Keeps the corridor list parallel to the cells, one entry each, so both can be indexed by y *
    // width + x.
    layout.corridorIds.assign(layout.cells.size(), -1);
    return layout;
}

// Every wall cell in exactly one box, no other cell in any.
void ExpectExactCover(const SDungeonLayout& layout, const std::vector<SDungeonWallBox>& boxes)
{
    // Counts how many boxes cover each cell: a gap leaves 0 on a wall and an overlap gives 2, so
    // one comparison finds both. An ASSERT in here ends only this helper; the calling test goes
    // on.
    std::vector<int> cover(layout.cells.size(), 0);
    for (const SDungeonWallBox& box : boxes) {
        // A box without area would add nothing to the counts and slip through the comparison
        // below.
        ASSERT_GT(box.width, 0);
        ASSERT_GT(box.height, 0);
        for (std::int32_t y = box.y; y < box.y + box.height; ++y) {
            for (std::int32_t x = box.x; x < box.x + box.width; ++x)
                ++cover[static_cast<std::size_t>(y * layout.width + x)];
        }
    }
    for (std::size_t i = 0; i < cover.size(); ++i) {
        const bool wall = (layout.cells[i].flags & SDungeonCell::kWall) != 0;
        // The message turns the index back into a position: with width 5, index 7 is cell 2,1.
        ASSERT_EQ(cover[i], wall ? 1 : 0) << "cell " << i % layout.width << "," << i / layout.width;
    }
}

TEST(DungeonWallBoxesTest, RunsJoinOnlyWithTheSameExtentBelow)
{
    struct SCase {
        const char* what;
        std::vector<std::string> rows;
        std::size_t boxes;
    };
    // In "frame" the top and bottom rows are one box each and the two side columns one each, two
    // cells tall, which makes 4. In "steps" the runs are 2, 3 and 4 cells wide, so none joins the
    // next. "same extent apart" has equal runs, but the open row between them keeps them separate.
    const SCase cases[] = {
        {"no wall", {"....", "...."}, 0},
        {"all wall", {"####", "####", "####"}, 1},
        {"frame", {"#####", "#...#", "#...#", "#####"}, 4},
        {"steps", {"##..", "###.", "####"}, 3},
        {"split run", {"#.##", "#.##"}, 2},
        {"same extent apart", {"##", "..", "##"}, 2},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        const SDungeonLayout layout = GridFromRows(test.rows);
        // Starts with a leftover box to show that the merge replaces the old content; "no wall"
        // would otherwise end with 1 box.
        std::vector<SDungeonWallBox> boxes{{9, 9, 9, 9}};
        MergeDungeonWallBoxes(layout, boxes);
        EXPECT_EQ(boxes.size(), test.boxes);
        ExpectExactCover(layout, boxes);
    }
}

TEST(DungeonWallBoxesTest, GeneratedLayoutsAreCoveredExactly)
{
    for (const std::int32_t kind : {DUNGEON_KIND_DUNGEON, DUNGEON_KIND_CAVE, DUNGEON_KIND_EXTERIOR}) {
        for (std::uint32_t seed = 0; seed < 6; ++seed) {
            SDungeonGenParams params;
            params.kind = static_cast<std::uint32_t>(kind);
            // Width and height differ so that mixing them up in an index would show.
            params.width = 64;
            params.height = 48;
            params.roomsMin = 4;
            params.roomsMax = 10;
            params.roomSizeMin = 4;
            params.roomSizeMax = 9;
            params.corridorWidth = 2;
            params.stageCount = 1;
            SDungeonLayout layout;
            ASSERT_TRUE(BuildDungeonLayout(nullptr, params, seed, 0, layout));
            std::vector<SDungeonWallBox> boxes;
            MergeDungeonWallBoxes(layout, boxes);
            ExpectExactCover(layout, boxes);
        }
    }
}

class ServerRandomDungeonTest : public ServerDungeonWorld {
protected:
    // Null when the entity is gone, has no door component or has one of another class, so callers
    // test the result before using it.
    static CComponentDoor* ExitDoor(const SDungeonPlacedEntity& entry)
    {
        CEntity* entity = entry.entity.Get();
        return entity ? dynamic_cast<CComponentDoor*>(entity->GetComponent(COMPONENT_DOOR)) : nullptr;
    }
};

TEST_F(ServerRandomDungeonTest, GridQueriesAnswerFromTheLayout)
{
    CServerRandomDungeon& level = MakeDungeon();
    // Before anything is built the stage index is -1, the same value as the stage before the
    // first.
    EXPECT_EQ(level.GetStageIndex(), -1);
    ASSERT_TRUE(level.Build(Record("TestCrypt", 11, 2), 11, 4, 2));
    EXPECT_EQ(level.GetStageIndex(), 2);
    EXPECT_EQ(level.GetLevelNumber(), 4u);
    EXPECT_EQ(level.GetDungeonType(), DUNGEON_KIND_DUNGEON);
    EXPECT_TRUE(level.UsesRooms());
    EXPECT_EQ(level.GetXp(), 25);
    EXPECT_EQ(level.GetWidth(), 48);
    EXPECT_EQ(level.GetHeight(), 48);
    ASSERT_EQ(level.GetCells().size(), 48u * 48u);
    const SDungeonLayout& layout = level.GetLayout();
    bool sawNone = false;
    for (std::int32_t y = 0; y < layout.height; ++y) {
        for (std::int32_t x = 0; x < layout.width; ++x) {
            const SDungeonCell& cell = layout.At(x, y);
            // Anywhere inside the cell, not only its centre.
            const CVector3 corner(static_cast<float>(x) * 2.0f + 0.01f, 0.0f, static_cast<float>(y) * 2.0f + 1.99f);
            // With cells two units wide, cell (3, 3) is asked at x 6.01 and z 7.99, near two of
            // its edges. A negative room in the layout comes back as kRoomIdNone, which is a
            // different answer from kRoomIdOutside for positions beyond the grid.
            ASSERT_EQ(level.GetRoomIdAt(corner), cell.roomId < 0 ? kRoomIdNone : cell.roomId);
            ASSERT_EQ(level.IsOffGrid(corner), (cell.flags & SDungeonCell::kNoFloor) != 0);
            sawNone = sawNone || cell.roomId < 0;
        }
    }
    // Makes sure the loop met at least one cell without a room; otherwise that half of the
    // comparison would have gone untested.
    EXPECT_TRUE(sawNone);
    // The grid ends at 48 * 2 = 96, so 96.0 is already outside. -0.01 catches a conversion that
    // truncates towards zero and lands in cell 0, and 1e30 is too large for a 32-bit integer, so
    // the range has to be checked before converting.
    const CVector3 outside[] = {{-0.01f, 0, 1}, {1, 0, -0.01f}, {96.0f, 0, 1}, {1, 0, 96.0f}, {1e30f, 0, 1}};
    for (const CVector3& position : outside) {
        EXPECT_EQ(level.GetRoomIdAt(position), kRoomIdOutside);
        EXPECT_TRUE(level.IsOffGrid(position));
    }

    std::uint8_t header[8];
    // The fill pattern shows which bytes get written: the stage goes to offset 4 and a zero to
    // offset 6, while byte 0 keeps its 0xAA. Seven bytes of room are refused, eight are enough.
    std::memset(header, 0xAA, sizeof(header));
    EXPECT_FALSE(level.WriteHeader(header, 7));
    EXPECT_TRUE(level.WriteHeader(header, sizeof(header)));
    EXPECT_EQ(ReadLittleEndian16(header + 4), 2);
    EXPECT_EQ(ReadLittleEndian16(header + 6), 0);
    EXPECT_EQ(header[0], 0xAA);
}

TEST_F(ServerRandomDungeonTest, StageDestinationTakesTheIndexOrDrawsOne)
{
    CServerRandomDungeon& level = MakeDungeon();
    CRandom random(3);
    CVector3 out(5, 5, 5);
    // Starts as true so that the call has to clear it itself.
    bool found = true;
    // Nothing generated: no destination, out untouched.
    level.GetStageDestination(out, random, 0, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(out.x, 5.0f);

    ASSERT_TRUE(level.Build(Record("TestCrypt", 5), 5, 0, 0));
    const std::vector<CIntVector2>& spawns = level.GetLayout().spawnCells;
    ASSERT_FALSE(spawns.empty());
    level.GetStageDestination(out, random, 0, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(WorldToCell(out), spawns.front());
    // Below the range, just past its end and far past it: such an index is no error but leads to
    // one of the spawn cells. The test accepts any of them and doesn't fix the draw.
    for (const std::int32_t index : {-1, static_cast<std::int32_t>(spawns.size()), 1000}) {
        found = false;
        level.GetStageDestination(out, random, index, found);
        ASSERT_TRUE(found);
        EXPECT_NE(std::find(spawns.begin(), spawns.end(), WorldToCell(out)), spawns.end());
    }
}

TEST_F(ServerRandomDungeonTest, StaticBodiesAreTheMergedWallsAndOneFloor)
{
    CServerRandomDungeon& level = MakeDungeon();
    ASSERT_TRUE(level.Build(Record("TestCrypt", 21), 21, 0, 0));
    std::vector<SDungeonWallBox> boxes;
    MergeDungeonWallBoxes(level.GetLayout(), boxes);
    // The extra one is the floor. Static bodies are kept in the order of the merged boxes with the
    // floor last, which the loop below relies on when it pairs them by index.
    ASSERT_EQ(level.GetStaticBodyCount(), boxes.size() + 1);
    EXPECT_EQ(physics.GetBodies().size(), boxes.size() + 1);
    for (std::size_t i = 0; i < level.GetStaticBodies().size(); ++i) {
        const CPhysicBody* body = level.GetStaticBodies()[i];
        EXPECT_EQ(body->GetCollisionGroup(), COLLISION_GROUP_STATIC);
        EXPECT_FALSE(body->IsDynamic());
        EXPECT_FLOAT_EQ(body->GetRestitution(), 1.0f);
        const CVector3 centre = body->GetPosition();
        if (i < boxes.size()) {
            const SDungeonWallBox& box = boxes[i];
            // The centre is box.x * 2 plus half of width * 2, so the factors cancel. A box at x 3
            // with width 4 spans 6 to 14 and has its centre at 3 * 2 + 4 = 10.
            EXPECT_FLOAT_EQ(centre.x, static_cast<float>(box.x * 2 + box.width));
            EXPECT_FLOAT_EQ(centre.y, 2.0f);
            EXPECT_FLOAT_EQ(centre.z, static_cast<float>(box.y * 2 + box.height));
        } else {
            // Half of the 96 units. The centre lies below zero because the top of the floor box is
            // at height 0, where the ray further down has to land.
            EXPECT_FLOAT_EQ(centre.x, 48.0f);
            EXPECT_LT(centre.y, 0.0f);
        }
    }
    // A ray down onto a floor cell lands on the floor box; one across a wall stops at it.
    const CIntVector2 spawn = level.GetLayout().spawnCells.front();
    CVector3 hit;
    const CVector3 above = CellToWorld(spawn) + CVector3(0, 3, 0);
    ASSERT_TRUE(physics.RayCast(CPhysicWorld::kEveryEntity, above, above - CVector3(0, 10, 0), &hit));
    EXPECT_NEAR(hit.y, 0.0f, 1e-3f);
    EXPECT_TRUE(level.GetPathFinding() != nullptr);

    level.Clear();
    EXPECT_EQ(level.GetStaticBodyCount(), 0u);
    EXPECT_TRUE(physics.GetBodies().empty());
    EXPECT_EQ(level.GetPathFinding(), nullptr);
}

TEST_F(ServerRandomDungeonTest, TheLargestGridStaysUnderTheBodyLimitOrFailsWhole)
{
    // 256 x 256 cells, the most the parameters allow, with the most rooms.
    SDungeonGenRequest request;
    SLevelRecord record = Record("TestCrypt", 1, 0, request);
    // The larger grid is set in the record's params; the template files keep their 48 cells and
    // the checksum stays valid.
    record.params.width = 256;
    record.params.height = 256;
    record.params.roomsMin = 32;
    record.params.roomsMax = 64;
    record.params.roomSizeMin = 3;
    record.params.roomSizeMax = 6;
    CServerRandomDungeon& level = MakeDungeon();
    for (std::uint32_t seed = 0; seed < 4; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<SDungeonWallBox> boxes;
        // The seed passed here varies while record.seed stays the same. The level is rebuilt
        // without Clear in between, so bodies left from the previous seed would upset the counts
        // below.
        const bool built = level.Build(record, seed, 0, 0);
        if (built) {
            MergeDungeonWallBoxes(level.GetLayout(), boxes);
            EXPECT_LE(level.GetStaticBodyCount(), CServerRandomDungeon::kMaxStaticBodies);
            EXPECT_EQ(level.GetStaticBodyCount(), boxes.size() + 1);
        } else {
            // Giving up is allowed, but then no walls may stay behind in the level or in the
            // physics world.
            EXPECT_EQ(level.GetStaticBodyCount(), 0u);
            EXPECT_TRUE(physics.GetBodies().empty());
        }
    }
}

TEST_F(ServerRandomDungeonTest, ARecordForAnotherTemplateFileFails)
{
    CServerRandomDungeon& level = MakeDungeon();
    SLevelRecord record = Record("TestCrypt", 3);
    // Flipping a single bit is enough to make the checksum differ from that of the file.
    record.templateCrc ^= 1u;
    EXPECT_FALSE(level.Build(record, 3, 0, 0));
    EXPECT_FALSE(level.IsGenerated());
    EXPECT_TRUE(physics.GetBodies().empty());
    SLevelRecord missing = Record("TestCrypt", 3);
    ASSERT_TRUE(missing.SetTemplateName("NoSuchTemplate"));
    EXPECT_FALSE(level.Build(missing, 3, 0, 0));
    // With nothing generated there is nothing to place, and Place says so by returning false.
    EXPECT_FALSE(level.Place({}));
    // The generation values outside their ranges.
    const SLevelRecord good = Record("TestCrypt", 3);
    // The fourth argument is the stage: 8 and -2 are refused and -1 is accepted, the same limits a
    // record has. The last argument is refused at 1 and accepted at 0.
    EXPECT_FALSE(level.Generate(good, 3, 0, 0, 1));
    EXPECT_FALSE(level.Generate(good, 3, 0, 8, 0));
    EXPECT_FALSE(level.Generate(good, 3, 0, -2, 0));
    EXPECT_TRUE(level.Generate(good, 3, 0, -1, 0));
    EXPECT_EQ(level.GetStageIndex(), -1);
}

TEST_F(ServerRandomDungeonTest, PlacedEntitiesCarryTheirRoomsAndDoorsTheirCorridors)
{
    CServerRandomDungeon& level = MakeDungeon();
    ASSERT_TRUE(level.Build(Record("TestCrypt", 8), 8, 0, 0));
    SDungeonLevelRequest request;
    request.generation.destinationStage = 1;
    request.levelType = LEVEL_TYPE_BOSS_ROOM1;
    request.nextTemplate = "TestCave";
    ASSERT_TRUE(level.Place(request));
    const SDungeonLayout& layout = level.GetLayout();
    // One zone per room, announced once.
    ASSERT_EQ(services.zoneCounts, std::vector<std::int32_t>{static_cast<std::int32_t>(layout.rooms.size())});

    std::map<EDungeonPlacement, std::size_t> counts;
    std::set<std::int32_t> doorCorridors;
    for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities()) {
        ASSERT_TRUE(entry.entity.IsValid());
        ++counts[entry.kind];
        const CEntity& entity = *entry.entity.Get();
        EXPECT_EQ(entity.GetZoneId(), layout.At(entry.cell.x, entry.cell.y).roomId);
        EXPECT_EQ(entity.GetZoneId(), entry.zone);
        EXPECT_EQ(WorldToCell(entity.GetPosition()), entry.cell);
        if (entry.kind == EDungeonPlacement::ENEMY) {
            // Zone 0 must stay free of enemies.
            EXPECT_NE(entry.zone, 0);
            EXPECT_EQ(entity.GetArchetype(), Get("ENEMY"));
        }
        if (entry.kind == EDungeonPlacement::AUTOMATIC_DOOR) {
            ASSERT_FALSE(entry.corridorIds.empty());
            for (const std::int32_t id : entry.corridorIds) {
                // Carved next to the slot.
                bool near = false;
                // Looks at the slot's cell and its eight neighbours. The bounds check matters
                // because the index would wrap: on a grid 48 wide, x -1 in row 3 gives 143, the
                // last cell of row 2.
                for (std::int32_t dy = -1; dy <= 1; ++dy)
                    for (std::int32_t dx = -1; dx <= 1; ++dx) {
                        const std::int32_t x = entry.cell.x + dx, y = entry.cell.y + dy;
                        if (x >= 0 && y >= 0 && x < layout.width && y < layout.height)
                            near = near || layout.corridorIds[static_cast<std::size_t>(y * layout.width + x)] == id;
                    }
                EXPECT_TRUE(near) << id;
                doorCorridors.insert(id);
            }
        }
    }
    // operator[] adds a zero for a kind that was never placed, so a missing kind fails the
    // comparison instead of throwing.
    EXPECT_EQ(counts[EDungeonPlacement::PLAYER_SPAWN], 1u);
    EXPECT_EQ(counts[EDungeonPlacement::EXIT_DOOR], 1u);
    EXPECT_GT(counts[EDungeonPlacement::AUTOMATIC_DOOR], 0u);
    EXPECT_GT(counts[EDungeonPlacement::ENEMY], 0u);
    EXPECT_GT(counts[EDungeonPlacement::PROP], 0u);
    // The manager holds nothing besides the entities the level lists as placed.
    EXPECT_EQ(entities->GetEntityCount(), level.GetPlacedEntities().size());
    // Every corridor has a door at one of its ends at least.
    for (const SDungeonCorridor& corridor : layout.corridors)
        EXPECT_TRUE(doorCorridors.contains(corridor.id)) << corridor.id;
    // The next stage is reachable: no door kept shut.
    for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities()) {
        if (entry.kind == EDungeonPlacement::EXIT_DOOR) {
            EXPECT_FALSE(entry.disabled);
            if (const CComponentDoor* door = ExitDoor(entry))
                EXPECT_TRUE(door->IsDoorEnabled());
        }
    }

    // Completing a room raises each of its corridors once.
    for (std::int32_t room = 0; room < static_cast<std::int32_t>(layout.rooms.size()); ++room) {
        // Emptied for each room so that the list holds only what this call raised. A corridor
        // between rooms 1 and 2 is expected twice over the whole loop, once for either room.
        services.raisedIds.clear();
        level.OnZoneCompleted(room);
        std::vector<std::uint32_t> expected;
        for (const SDungeonCorridor& corridor : layout.corridors)
            if (corridor.roomA == room || corridor.roomB == room)
                expected.push_back(static_cast<std::uint32_t>(corridor.id));
        // Comparing vectors checks the order too: ids come in the order of the layout's corridors.
        EXPECT_EQ(services.raisedIds, expected) << "room " << room;
    }

    // Clear also removes the placed entities from the shared manager, not just from the level's
    // list.
    level.Clear();
    EXPECT_EQ(entities->GetEntityCount(), 0u);
}

TEST_F(ServerRandomDungeonTest, ThePlayedNodeAddsItsDoorsBesideTheExit)
{
    struct SCase {
        std::int32_t doorCountA, doorCountB, doorFlagA, doorFlagB;
        std::vector<std::int32_t> kinds;
    };
    // Kind 0 is the ordinary exit. The two counts add doors of kinds 1 and 2, at most two of each,
    // so 5 and 3 give 1, 1, 2, 2. The two flags add one door of kind 3 or 4 for a positive value,
    // whatever its size, and negative numbers add none.
    const SCase cases[] = {
        {0, 0, 0, 0, {0}},
        {1, 0, 0, 1, {0, 1, 4}},
        {5, 3, 2, 9, {0, 1, 1, 2, 2, 3, 4}},
        {-1, 0, -5, 0, {0}},
    };
    for (const SCase& test : cases) {
        services.hasRunMap = true;
        services.node = SRunMapNode();
        services.node.doorCountA = test.doorCountA;
        services.node.doorCountB = test.doorCountB;
        services.node.doorFlagA = test.doorFlagA;
        services.node.doorFlagB = test.doorFlagB;
        CServerRandomDungeon& level = MakeDungeon();
        ASSERT_TRUE(level.Build(Record("TestCrypt", 8), 8, 0, 0));
        ASSERT_TRUE(level.Place({}));
        std::vector<std::int32_t> kinds;
        for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities()) {
            if (entry.kind != EDungeonPlacement::EXIT_DOOR)
                continue;
            kinds.push_back(entry.doorKind);
            const SDungeonCell& cell = level.GetLayout().At(entry.cell.x, entry.cell.y);
            // In the exit room or at one of its doors.
            if (cell.roomId != level.GetLayout().exitRoom) {
                EXPECT_NE((cell.flags & SDungeonCell::kCorridor), 0u);
            }
        }
        // The comparison covers the order of placement as well, with the ordinary exit first.
        EXPECT_EQ(kinds, test.kinds);
        // Destroys the level before the next MakeDungeon, so that two of them don't share the
        // physics world and the entity manager.
        dungeon.reset();
    }
}

TEST_F(ServerRandomDungeonTest, DoorsToUnreachableStagesAreShutAndUsablesLockedOnRequest)
{
    SDungeonGenRequest generation;
    // With stage 2 as the destination the exits are expected shut; the test above asks for stage 1
    // and expects its exit open. The same request goes into the record and into Place.
    generation.destinationStage = 2;
    generation.lockUsables = true;
    // Each entity now counts as lockable, so the list of locked ids shows which ones the level
    // picks by itself.
    services.lockable = true;
    CServerRandomDungeon& level = MakeDungeon();
    ASSERT_TRUE(level.Build(Record("TestCrypt", 8, 0, generation), 8, 0, 0));
    SDungeonLevelRequest request;
    request.generation = generation;
    ASSERT_TRUE(level.Place(request));
    std::vector<std::uint16_t> props;
    std::size_t exits = 0;
    for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities()) {
        if (entry.kind == EDungeonPlacement::EXIT_DOOR) {
            ++exits;
            EXPECT_TRUE(entry.disabled);
            // The test templates' exit doors are plain walls; a door among them is shut.
            if (const CComponentDoor* door = ExitDoor(entry))
                EXPECT_FALSE(door->IsDoorEnabled());
        }
        if (entry.kind == EDungeonPlacement::PROP)
            props.push_back(entry.entity.Get()->GetId());
    }
    // Without an exit the checks inside the loop would not have run at all.
    EXPECT_GT(exits, 0u);
    // The props and nothing else are locked, in the order they were placed. The next line rules
    // out that both lists match because they are empty.
    EXPECT_EQ(services.locked, props);
    EXPECT_FALSE(props.empty());
}

TEST_F(ServerRandomDungeonTest, AKindWithoutRoomsHasOneZone)
{
    CServerRandomDungeon& level = MakeDungeon();
    ASSERT_TRUE(level.Build(Record("TestCave", 2), 2, 0, 0));
    EXPECT_FALSE(level.UsesRooms());
    ASSERT_TRUE(level.Place({}));
    // Without rooms the level still announces one zone, and everything placed belongs to zone 0.
    EXPECT_EQ(services.zoneCounts, std::vector<std::int32_t>{1});
    for (const SDungeonPlacedEntity& entry : level.GetPlacedEntities())
        EXPECT_EQ(entry.entity.Get()->GetZoneId(), 0);
    // Completing that single zone raises no corridor ids.
    level.OnZoneCompleted(0);
    EXPECT_TRUE(services.raisedIds.empty());
}

} // namespace
