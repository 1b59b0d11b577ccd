/*
 * Tests the layout generator from several sides: fixed cell hashes pin its exact output,
 * CheckLayout tests structural rules over many seeds, and drawn templates give cells that can be
 * worked out by hand. CheckLayout first floods the floor from the spawn through Reachable and then
 * compares each cell with the result. The last test reads templates from the source tree's data
 * folder and puts the layouts they give through the same check. CheckLayout uses fatal assertions,
 * which end only CheckLayout itself and not the test that called it.
 */
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/RoomTemplate.h"
#include "tests/game/dungeon/DungeonLayoutTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DungeonLayoutTest;

namespace {

TEST(DungeonLayoutTest, SeedMixIsTheThirtyTwoBitFinaliser)
{
    // Worked out by hand from the finaliser's steps.
    EXPECT_EQ(MixDungeonSeed(0, 0), 0x92CA2F0Eu);
    EXPECT_EQ(MixDungeonSeed(12345, 2), 0x2A787E8Au);
    // Each argument matters by itself: the pairs differ first in the second argument alone, then
    // in the first alone.
    EXPECT_NE(MixDungeonSeed(1, 0), MixDungeonSeed(1, 1));
    EXPECT_NE(MixDungeonSeed(1, 0), MixDungeonSeed(2, 0));
}

// Pins the exact cells for one set of inputs per listed kind. A change in the order or number of
// random draws can alter a hash even when the layout is still well formed, and a client that
// rebuilds a level from its seed would then get other cells.
TEST(DungeonLayoutTest, GoldenCellHashes)
{
    struct SCase {
        std::int32_t kind;
        // Used for both sides, since Params makes the grid square.
        std::uint32_t width;
        std::uint32_t rooms;
        std::uint32_t seed;
        std::uint64_t hash;
    };
    const SCase cases[] = {
        {DUNGEON_KIND_DUNGEON, 64, 10, 1, 0x271281a477f522dfull},
        {DUNGEON_KIND_DUNGEON, 128, 40, 77, 0x9c75333058e8a469ull},
        {DUNGEON_KIND_EXTERIOR, 96, 16, 5, 0x53c07daa532e3196ull},
        {DUNGEON_KIND_CAVE, 40, 1, 9, 0xaba2169ec42dc275ull},
        {DUNGEON_KIND_SINGLE_ROOM, 32, 1, 3, 0xefd5e6500e87cd75ull},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.kind);
        SDungeonLayout layout;
        ASSERT_TRUE(BuildDungeonLayout(nullptr, Params(test.kind, test.width, test.rooms), test.seed, 0, layout));
        // On a mismatch the actual hash is printed in hex, the form used in the table above.
        EXPECT_EQ(HashCells(layout), test.hash) << std::hex << "0x" << HashCells(layout);
    }
}

// Floor cells reachable from the spawn over cells that have floor.
std::vector<char> Reachable(const SDungeonLayout& layout)
{
    // One mark per cell, indexed as y * width + x like the cells themselves.
    std::vector<char> seen(layout.cells.size(), 0);
    // The vector serves as the queue of a breadth-first search: head moves forward and nothing is
    // removed. The caller must make sure there is at least one spawn cell.
    std::vector<CIntVector2> queue{layout.spawnCells.front()};
    seen[static_cast<std::size_t>(queue[0].y * layout.width + queue[0].x)] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        // A copy and not a reference, because the push_back below may reallocate the queue.
        const CIntVector2 at = queue[head];
        const CIntVector2 next[4] = {{at.x + 1, at.y}, {at.x - 1, at.y}, {at.x, at.y + 1}, {at.x, at.y - 1}};
        for (const CIntVector2& n : next) {
            // Tested before the index is computed: x = -1 would otherwise land on the last cell of
            // the row above.
            if (n.x < 0 || n.y < 0 || n.x >= layout.width || n.y >= layout.height)
                continue;
            const std::size_t i = static_cast<std::size_t>(n.y * layout.width + n.x);
            if (!seen[i] && (layout.cells[i].flags & SDungeonCell::kNoFloor) == 0) {
                // Marked when queued rather than when visited, so a cell enters the queue at most
                // once and the search ends.
                seen[i] = 1;
                queue.push_back(n);
            }
        }
    }
    return seen;
}

// Returns void because the fatal assertions require it. The order matters: later checks read
// indices and neighbours that earlier ones have shown to be in range.
void CheckLayout(const SDungeonLayout& layout)
{
    ASSERT_FALSE(layout.rooms.empty());
    ASSERT_FALSE(layout.spawnCells.empty());
    const std::vector<char> seen = Reachable(layout);
    std::vector<char> roomReached(layout.rooms.size(), 0);
    for (std::int32_t y = 0; y < layout.height; ++y) {
        for (std::int32_t x = 0; x < layout.width; ++x) {
            const SDungeonCell& cell = layout.At(x, y);
            const std::size_t i = static_cast<std::size_t>(y * layout.width + x);
            const bool hasFloor = (cell.flags & SDungeonCell::kNoFloor) == 0;
            // The outer ring never has floor. The door check further down depends on this when it
            // reads all four neighbours of a slot without a bounds test.
            if (x == 0 || y == 0 || x == layout.width - 1 || y == layout.height - 1) {
                ASSERT_FALSE(hasFloor) << "floor on the edge at " << x << "," << y;
            }
            // Works both ways: floor the flood missed is cut off from the spawn, and a marked cell
            // without floor can only be a spawn cell that has none.
            ASSERT_EQ(hasFloor, seen[i] != 0) << "floor cut off at " << x << "," << y;
            // A wall must also be flagged as having no floor. The reverse is not required, so a
            // cell may have neither wall nor floor.
            if ((cell.flags & SDungeonCell::kWall) != 0) {
                ASSERT_NE(cell.flags & SDungeonCell::kNoFloor, 0u);
            }
            // A negative room id means the floor belongs to no room, as in a corridor. Other ids
            // index the room list and are range checked before use.
            if (hasFloor && cell.roomId >= 0) {
                ASSERT_LT(static_cast<std::size_t>(cell.roomId), layout.rooms.size());
                roomReached[static_cast<std::size_t>(cell.roomId)] = 1;
            }
        }
    }
    // Since floor and reachable floor were shown to be the same, one floor cell carrying the
    // room's id is enough to prove the room can be reached.
    for (std::size_t r = 0; r < layout.rooms.size(); ++r)
        ASSERT_TRUE(roomReached[r]) << "room " << r << " unreachable";
    for (const SDungeonRoom& room : layout.rooms) {
        // The centre has to be free only when there are several rooms; a lone room is exempt.
        if (layout.rooms.size() > 1) {
            ASSERT_TRUE(layout.At(room.centre.x, room.centre.y).IsEmpty());
        }
    }
    for (const CIntVector2& slot : layout.doorSlots) {
        ASSERT_EQ(layout.At(slot.x, slot.y).flags & SDungeonCell::kNoFloor, 0u) << slot.x << "," << slot.y;
        // A door slot counts as on a border when the slot itself or one of its four direct
        // neighbours carries the flag; diagonal neighbours do not help.
        bool onBorder = (layout.At(slot.x, slot.y).flags & SDungeonCell::kRoomBorder) != 0;
        const CIntVector2 next[4] = {{slot.x + 1, slot.y}, {slot.x - 1, slot.y}, {slot.x, slot.y + 1}, {slot.x, slot.y - 1}};
        for (const CIntVector2& n : next)
            onBorder = onBorder || (layout.At(n.x, n.y).flags & SDungeonCell::kRoomBorder) != 0;
        ASSERT_TRUE(onBorder) << "door slot off any room border at " << slot.x << "," << slot.y;
    }
    for (const CIntVector2& spawn : layout.spawnCells)
        ASSERT_TRUE(layout.At(spawn.x, spawn.y).IsEmpty());
    ASSERT_TRUE(layout.At(layout.destination.x, layout.destination.y).IsEmpty());
    // The exit room is an index into the room list, and a finished layout must have one.
    ASSERT_GE(layout.exitRoom, 0);
    ASSERT_LT(static_cast<std::size_t>(layout.exitRoom), layout.rooms.size());
}

TEST(DungeonLayoutTest, EveryKindGivesConnectedSoundLayoutsOverManySeeds)
{
    const std::int32_t kinds[] = {DUNGEON_KIND_DUNGEON, DUNGEON_KIND_CAVE, DUNGEON_KIND_EXTERIOR,
                                  DUNGEON_KIND_SINGLE_ROOM, DUNGEON_KIND_BOSS};
    for (std::int32_t kind : kinds) {
        for (std::uint32_t seed = 0; seed < 1000; ++seed) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " seed " << seed);
            SDungeonLayout layout;
            // The stage follows the seed so that stages 0, 1 and 2 are all covered: seed 4, for
            // example, builds stage 1.
            ASSERT_TRUE(BuildDungeonLayout(nullptr, Params(kind, 64, 12), seed, seed % 3, layout));
            CheckLayout(layout);
            // Without this the loops would go on after a failed CheckLayout and could repeat the
            // same failure for thousands of seeds.
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

TEST(DungeonLayoutTest, SameInputsSameLayoutAndStagesDiffer)
{
    SDungeonLayout first;
    SDungeonLayout again;
    SDungeonLayout nextStage;
    const SDungeonGenParams params = Params(DUNGEON_KIND_DUNGEON, 96, 20);
    ASSERT_TRUE(BuildDungeonLayout(nullptr, params, 4242, 0, first));
    ASSERT_TRUE(BuildDungeonLayout(nullptr, params, 4242, 0, again));
    ASSERT_TRUE(BuildDungeonLayout(nullptr, params, 4242, 1, nextStage));
    EXPECT_EQ(HashCells(first), HashCells(again));
    // Corridor ids, door slots and the exit room are not part of the cell hash, so they are
    // compared separately.
    EXPECT_EQ(first.corridorIds, again.corridorIds);
    EXPECT_EQ(first.doorSlots.size(), again.doorSlots.size());
    EXPECT_EQ(first.exitRoom, again.exitRoom);
    EXPECT_NE(HashCells(first), HashCells(nextStage));
}

TEST(DungeonLayoutTest, RoomTemplatesAndImpossibleGrids)
{
    // Four rows of five characters. With the start at (1, 2), the S in column 1 of row 1 lands on
    // (2, 3) and the E in column 3 of that row has x = 4, the values checked below.
    const std::string text = "*ROWS { { *ROW \"#####\" } { *ROW \"#S.E#\" } { *ROW \"#...D\" } { *ROW \"#####\" } }\n";
    DefinitionBlock::CDefNodeRef root;
    ASSERT_TRUE(root.LoadDefFromMemory("Hall.rt", text.data(), text.size(), -1));
    CRoomTemplate room;
    ASSERT_TRUE(room.Load(root));

    SDungeonLayout layout;
    ASSERT_TRUE(BuildDungeonLayout(&room, Params(DUNGEON_KIND_SINGLE_ROOM, 8, 1), 1, 0, layout));
    // Centred: a 5 x 4 template in an 8 x 8 grid starts at (1, 2).
    ASSERT_EQ(layout.spawnCells.size(), 1u);
    EXPECT_EQ(layout.spawnCells[0].x, 2);
    EXPECT_EQ(layout.spawnCells[0].y, 3);
    ASSERT_EQ(layout.enemyCells.size(), 1u);
    EXPECT_EQ(layout.enemyCells[0].x, 4);
    EXPECT_EQ(layout.At(1, 2).roomId, kRoomIdNone);
    EXPECT_NE(layout.At(1, 2).flags & SDungeonCell::kWall, 0u);
    EXPECT_EQ(layout.At(3, 4).roomId, 0);
    CheckLayout(layout);

    // A template wider than the grid fails cleanly.
    std::string wide = "*ROWS { { *ROW \"" + std::string(20, '.') + "\" } }\n";
    // The row is 20 cells wide and the grid 16. The layout still holds the successful build from
    // above, so the empty cell list shows that a failed build clears its output.
    ASSERT_TRUE(root.LoadDefFromMemory("Wide.rt", wide.data(), wide.size(), -1));
    ASSERT_TRUE(room.Load(root));
    EXPECT_FALSE(BuildDungeonLayout(&room, Params(DUNGEON_KIND_BOSS, 16, 1), 1, 0, layout));
    EXPECT_TRUE(layout.cells.empty());

    // The largest rooms in the smallest grid: every attempt is bounded and
    // a grid that takes no room fails.
    SDungeonGenParams tight = Params(DUNGEON_KIND_DUNGEON, 8, 64);
    // Overrides the sizes 4 to 10 that Params sets; a room 32 cells wide can't fit in a grid of 8.
    tight.roomSizeMin = 32;
    tight.roomSizeMax = 32;
    EXPECT_FALSE(BuildDungeonLayout(nullptr, tight, 7, 0, layout));
    EXPECT_TRUE(layout.rooms.empty());
}

// A drawn level of rooms: the spawn's room first, the corridor between the
// rooms it touches, its door, the exit beside the second room and the marks;
// floor cut off from the spawn keeps no mark.
TEST(DungeonLayoutTest, DrawnRoomsCorridorsExitsAndMarks)
{
    const std::string text =
        "*MARKS { { *MARK \"g\" *ARCHETYPE \"GRUNT\" } { *MARK \"k\" *ARCHETYPE \"KEEPER\" } }\n"
        "*ROWS {"
        " { *ROW \"#########\" }"
        " { *ROW \"#..g....#\" }"
        " { *ROW \"#.......#\" }"
        " { *ROW \"####C####\" }"
        " { *ROW \"####D####\" }"
        " { *ROW \"#......S#\" }"
        " { *ROW \"#.......#\" }"
        " { *ROW \"###X#####\" }"
        " { *ROW \"#k#######\" }"
        " }\n";
    DefinitionBlock::CDefNodeRef root;
    ASSERT_TRUE(root.LoadDefFromMemory("Drawn.rt", text.data(), text.size(), -1));
    CRoomTemplate room;
    std::string error;
    ASSERT_TRUE(room.Load(root, &error)) << error;

    SDungeonLayout layout;
    ASSERT_TRUE(BuildDungeonLayout(&room, Params(DUNGEON_KIND_DUNGEON, 16, 6), 9, 0, layout));
    // A 9 x 9 drawing centred in a 16 x 16 grid starts at (3, 3).
    auto at = [&](std::int32_t x, std::int32_t y) -> const SDungeonCell& { return layout.At(x + 3, y + 3); };
    // The keeper's cell is a room of its own, cut off from the spawn.
    ASSERT_EQ(layout.rooms.size(), 3u);
    ASSERT_EQ(layout.spawnCells.size(), 1u);
    EXPECT_EQ(layout.spawnCells[0], CIntVector2(10, 8));
    EXPECT_EQ(at(7, 5).roomId, 0);
    EXPECT_EQ(at(1, 1).roomId, 1);
    EXPECT_EQ(at(3, 1).roomId, 1);
    // The room's floor starts in column 1 of the drawing, hence 1 + 3 = 4, and it spans seven
    // columns and two rows.
    EXPECT_EQ(layout.rooms[1].x, 4);
    EXPECT_EQ(layout.rooms[1].width, 7);
    EXPECT_EQ(layout.rooms[1].height, 2);

    ASSERT_EQ(layout.corridors.size(), 1u);
    EXPECT_EQ(layout.corridors[0].id, 0);
    EXPECT_EQ(layout.corridors[0].roomA, 0);
    EXPECT_EQ(layout.corridors[0].roomB, 1);
    // C and D are both corridor floor without a room id. Their column 4 becomes grid column 7 in
    // the corridor id index, but only D gives a door slot.
    for (const std::int32_t y : {3, 4}) {
        EXPECT_EQ(at(4, y).roomId, kRoomIdNone);
        EXPECT_NE(at(4, y).flags & SDungeonCell::kCorridor, 0u);
        EXPECT_EQ(layout.corridorIds[static_cast<std::size_t>((y + 3) * layout.width + 7)], 0);
    }
    ASSERT_EQ(layout.doorSlots.size(), 1u);
    EXPECT_EQ(layout.doorSlots[0], CIntVector2(7, 7));

    ASSERT_EQ(layout.exitSlots.size(), 1u);
    // X at (3, 7) in the drawing becomes (6, 10). It is floor but belongs to no room; the exit
    // room is the spawn's room, which it touches.
    EXPECT_EQ(layout.exitSlots[0], CIntVector2(6, 10));
    EXPECT_EQ(at(3, 7).roomId, kRoomIdNone);
    EXPECT_EQ(at(3, 7).flags & SDungeonCell::kNoFloor, 0u);
    EXPECT_EQ(layout.exitRoom, 0);

    // Two marks are drawn but only g survives. The cell of k loses its floor, though its room
    // stays in the list, so CheckLayout would reject this layout.
    ASSERT_EQ(layout.marks.size(), 1u);
    EXPECT_EQ(layout.marks[0].cell, CIntVector2(6, 4));
    EXPECT_EQ(layout.marks[0].mark, 'g');
    // A named mark is not entered as an enemy cell, and the drawing has no E.
    EXPECT_TRUE(layout.enemyCells.empty());
    EXPECT_NE(at(1, 8).flags & SDungeonCell::kNoFloor, 0u);

    // The same inputs draw the same level.
    SDungeonLayout again;
    // Only the seed differs, 1234 against 9, so equal hashes show that the seed does not affect
    // the cells of a drawn level.
    ASSERT_TRUE(BuildDungeonLayout(&room, Params(DUNGEON_KIND_DUNGEON, 16, 6), 1234, 0, again));
    EXPECT_EQ(HashCells(again), HashCells(layout));
}

} // namespace

#include "game/dungeon/DungeonTemplate.h"

#include <fstream>
#include <sstream>

namespace {

// Reads in binary mode so line endings reach the parser unchanged. A file that can't be opened
// gives an empty string and no error here.
std::string ReadSource(const std::string& path)
{
    std::ifstream file(std::string(FJT_SOURCE_DIR) + "/data/" + path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Reports a parse failure with EXPECT, since a function returning a value can't use ASSERT. The
// caller gets the node back even then.
DefinitionBlock::CDefNodeRef ParseSource(const std::string& path)
{
    const std::string text = ReadSource(path);
    DefinitionBlock::CDefNodeRef root;
    EXPECT_TRUE(root.LoadDefFromMemory(path.c_str(), text.data(), text.size(), -1)) << path;
    return root;
}

// Our own content loads and builds for a few seeds.
TEST(DungeonContentTest, ShippedTemplatesLoadAndBuild)
{
    struct SCase {
        const char* dungeon;
        std::int32_t kind;
    };
    const SCase cases[] = {{"DungeonTemplates/Crypt.def", DUNGEON_KIND_DUNGEON},
                           {"DungeonTemplates/Hall.def", DUNGEON_KIND_SINGLE_ROOM},
                           {"DungeonTemplates/CONTENT_TEST.def", DUNGEON_KIND_DUNGEON}};
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.dungeon);
        const std::string text = ReadSource(test.dungeon);
        CDungeonTemplate dungeon;
        ASSERT_TRUE(dungeon.LoadFromMemory(test.dungeon, text.data(), text.size()));
        EXPECT_EQ(dungeon.GetKind(), test.kind);
        EXPECT_NE(dungeon.FindTileSet("ENEMIES"), nullptr);
        SGenerationTemplate generation;
        // The dungeon template names its generation template, so a wrong name in the content shows
        // up as a parse failure here.
        generation.Load(ParseSource("GenerationTemplates/" + dungeon.GetGenerationTemplate() + ".def"), test.dungeon);
        CRoomTemplate room;
        // A room template is optional. When none is named the room stays unloaded, and the build
        // below gets a null pointer and generates the rooms itself.
        if (!dungeon.GetRoomTemplate().empty()) {
            std::string error;
            ASSERT_TRUE(room.Load(ParseSource("RoomTemplates/" + dungeon.GetRoomTemplate() + ".rt"), &error)) << error;
        }
        const SDungeonGenParams params = BuildDungeonGenParams(dungeon.GetKind(), generation, SDungeonGenRequest());
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            SDungeonLayout layout;
            ASSERT_TRUE(BuildDungeonLayout(room.IsLoaded() ? &room : nullptr, params, seed, 0, layout));
            CheckLayout(layout);
        }
    }
}

} // namespace
