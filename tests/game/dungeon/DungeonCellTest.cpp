/*
 * Checks how dungeon cells are classified and found: which kinds use rooms or are wide, which flag
 * bits stop a cell from being empty, and how world positions and cells map to each other. Table
 * rows drive most of the checks, and SCOPED_TRACE names the failing row. The grid tests share a
 * fixture whose view points into the fixture's own vector, so they read one small known map
 * through positions, then check what lies outside it.
 */
#include "game/dungeon/DungeonCell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(DungeonKindTest, RoomsAndWidthByKind)
{
    struct SCase {
        int kind;
        bool usesRooms;
        bool wide;
    };
    // The last two rows are numbers outside the named kinds. Both questions must answer false for
    // them rather than fall into some default kind.
    const SCase cases[] = {
        {DUNGEON_KIND_DUNGEON, true, true},      {DUNGEON_KIND_CAVE, false, false},
        {DUNGEON_KIND_EXTERIOR, true, false},    {DUNGEON_KIND_SINGLE_ROOM, false, false},
        {DUNGEON_KIND_BOSS, false, true},        {5, false, false},
        {-1, false, false},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.kind);
        EXPECT_EQ(DungeonKindUsesRooms(test.kind), test.usesRooms);
        EXPECT_EQ(IsWideDungeonKind(test.kind), test.wide);
    }
}

TEST(DungeonCellTest, EmptyMeansNoneOfWallFloorObstacleDoorOrPit)
{
    struct SCase {
        std::uint32_t flags;
        bool empty;
    };
    // Single bits come first, then mixtures. 0x04, 0x20 and 0x80 do not count, so 0x24 is still
    // empty, while 0x5b joins the five bits that do count.
    const SCase cases[] = {
        {0x00, true},  {0x01, false}, {0x02, false}, {0x03, false}, {0x04, true},  {0x08, false},
        {0x10, false}, {0x20, true},  {0x24, true},  {0x40, false}, {0x80, true},  {0x5b, false},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.flags);
        EXPECT_EQ((SDungeonCell{test.flags, 0}).IsEmpty(), test.empty);
    }
}

TEST(DungeonCellTest, WorldPositionsAndCellsMapBothWays)
{
    struct SCase {
        CVector3 position;
        CIntVector2 cell;
    };
    // Cells are 2 units wide, height is ignored, and the division must floor. -2.01 / 2 is -1.005,
    // which belongs to cell -2; truncation would give -1 and fold the cells on both sides of zero
    // together.
    const SCase cases[] = {
        {{0.0f, 5.0f, 0.0f}, {0, 0}},       {{1.99f, 0.0f, 0.5f}, {0, 0}},   {{2.0f, 0.0f, 3.9f}, {1, 1}},
        {{-0.01f, 0.0f, -2.0f}, {-1, -1}},  {{-2.01f, 0.0f, 7.0f}, {-2, 3}}, {{41.0f, -3.0f, 0.0f}, {20, 0}},
        // Beyond the 32-bit range and NaN: clamped, far outside any grid.
        {{3e10f, 0.0f, -3e10f}, {INT32_MAX, INT32_MIN}},
        {{std::numeric_limits<float>::quiet_NaN(), 0.0f, std::numeric_limits<float>::infinity()},
         {INT32_MIN, INT32_MAX}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.position.x << ", " << test.position.z);
        EXPECT_EQ(WorldToCell(test.position), test.cell);
    }
    // The way back starts from the cell's middle, half a cell from every edge, so rounding cannot
    // tip it over. Cell (-2, -1) has its centre at (-3, 0, -1), and -3 / 2 = -1.5 floors to -2
    // again.
    for (const CIntVector2 cell : {CIntVector2(0, 0), CIntVector2(3, 7), CIntVector2(-2, -1)}) {
        const CVector3 centre = CellToWorld(cell);
        EXPECT_FLOAT_EQ(centre.x, (static_cast<float>(cell.x) + 0.5f) * 2.0f);
        EXPECT_FLOAT_EQ(centre.y, 0.0f);
        EXPECT_FLOAT_EQ(centre.z, (static_cast<float>(cell.y) + 0.5f) * 2.0f);
        EXPECT_EQ(WorldToCell(centre), cell);
    }
}

// A 3 x 2 grid: row 0 is room 4 with a wall, row 1 a corridor of no room and a pit.
class DungeonGridTest : public ::testing::Test {
protected:
    // Stored row by row, so cell (x, y) is at index y * 3 + x. Must stay declared before the view,
    // which takes its data pointer during construction.
    std::vector<SDungeonCell> cells = {
        {0x00, 4},  {SDungeonCell::kWall | SDungeonCell::kNoFloor, 4}, {SDungeonCell::kDoor, 4},
        {0x04, -1}, {SDungeonCell::kPit, -7},                          {SDungeonCell::kNoFloor, -1},
    };
    // Borrows the vector's storage; resizing the vector could leave the pointer dangling.
    SDungeonGridView grid{cells.data(), 3, 2};
};

TEST_F(DungeonGridTest, RoomIdsAndTheFloorTestByPosition)
{
    struct SCase {
        CVector3 position;
        std::int32_t room;
        bool noFloor;
    };
    // The position is turned into a cell first: (5.9, 0.1) is cell (2, 0), the door of room 4. The
    // pit at (3, 3) still counts as having a floor, since only kNoFloor or lying outside takes it
    // away. x = 6 is cell 3, the first past a width of 3.
    const SCase cases[] = {
        {{1.0f, 0.0f, 1.0f}, 4, false},
        {{3.0f, 0.0f, 1.0f}, 4, true}, // a wall has no floor
        {{5.9f, 0.0f, 0.1f}, 4, false},
        {{1.0f, 0.0f, 3.0f}, kRoomIdNone, false},
        {{3.0f, 0.0f, 3.0f}, kRoomIdNone, false}, // any negative id reads as none
        {{5.0f, 0.0f, 3.0f}, kRoomIdNone, true},
        // Outside, on every side; negative coordinates floor, so -0.5 is cell -1.
        {{-0.5f, 0.0f, 1.0f}, kRoomIdOutside, true},
        {{1.0f, 0.0f, -0.5f}, kRoomIdOutside, true},
        {{6.0f, 0.0f, 1.0f}, kRoomIdOutside, true},
        {{1.0f, 0.0f, 4.0f}, kRoomIdOutside, true},
        {{1e30f, 0.0f, 1.0f}, kRoomIdOutside, true},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.position.x << ", " << test.position.z);
        EXPECT_EQ(grid.GetRoomIdAt(test.position), test.room);
        EXPECT_EQ(grid.IsNoFloorAt(test.position), test.noFloor);
    }
    // The outside id is the sign bit alone, so it is negative like the "none" id. Callers must
    // compare with it by value; a test for a negative id cannot tell the two apart.
    EXPECT_EQ(static_cast<std::uint32_t>(kRoomIdOutside), 0x80000000u);
}

TEST_F(DungeonGridTest, AnEmptyGridIsOutsideEverywhere)
{
    // Two of the views hold a valid pointer with a width of 0 or -3, so a null check is not
    // enough: the size has to be tested too.
    for (const SDungeonGridView& empty :
         {SDungeonGridView{}, SDungeonGridView{cells.data(), 0, 2}, SDungeonGridView{cells.data(), -3, 2}}) {
        EXPECT_EQ(empty.GetCell({0, 0}), nullptr);
        EXPECT_EQ(empty.GetRoomIdAt({1.0f, 0.0f, 1.0f}), kRoomIdOutside);
        EXPECT_TRUE(empty.IsNoFloorAt({1.0f, 0.0f, 1.0f}));
    }
    // Cell (2, 1) is index 1 * 3 + 2 = 5, the last one. Comparing addresses shows that the view
    // hands out the caller's cell and not a copy.
    EXPECT_EQ(grid.GetCell({2, 1}), &cells[5]);
}

} // namespace
