#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "tests/game/dungeon/DungeonLayoutTestUtil.h"
#include "tests/game/world/physics/PhysicsTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A layout drawn by hand, one character per cell: '#' wall, ' ' no floor,
// '=' corridor floor of no room, a digit the floor of that room.
SDungeonLayout Layout(const std::vector<std::string>& rows)
{
    SDungeonLayout layout;
    layout.height = static_cast<std::int32_t>(rows.size());
    layout.width = static_cast<std::int32_t>(rows.front().size());
    for (const std::string& row : rows) {
        for (const char c : row) {
            SDungeonCell cell;
            if (c == '#')
                cell.flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
            else if (c == ' ')
                cell.flags = SDungeonCell::kNoFloor;
            else if (c == '=')
                cell.flags = SDungeonCell::kCorridor;
            else
                cell.roomId = c - '0';
            layout.cells.push_back(cell);
        }
    }
    return layout;
}

// A room of w x h floor cells inside a wall ring.
SDungeonLayout OpenRoom(std::int32_t w, std::int32_t h)
{
    std::vector<std::string> rows(static_cast<std::size_t>(h + 2), std::string(static_cast<std::size_t>(w + 2), '#'));
    for (std::int32_t y = 1; y <= h; ++y)
        rows[static_cast<std::size_t>(y)].replace(1, static_cast<std::size_t>(w), static_cast<std::size_t>(w), '0');
    return Layout(rows);
}

CIntVector2 HalfCell(const CVector2& p)
{
    return CIntVector2(static_cast<std::int32_t>(std::floor(p.x)), static_cast<std::int32_t>(std::floor(p.y)));
}

// Every step of the path joins two neighbouring free half-cells without
// cutting a blocked corner; a smoothed path is not checked that way.
void CheckSteps(const CDungeonPathFinding& finder, const CDungeonPath& path)
{
    const std::vector<CVector2>& points = path.GetPoints();
    ASSERT_GE(points.size(), 2u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CIntVector2 at = HalfCell(points[i]);
        if (i > 0 && i + 1 < points.size()) {
            ASSERT_FALSE(finder.IsBlocked(at.x, at.y)) << at.x << "," << at.y;
        }
        if (i == 0)
            continue;
        const CIntVector2 before = HalfCell(points[i - 1]);
        const std::int32_t dx = at.x - before.x;
        const std::int32_t dy = at.y - before.y;
        ASSERT_LE(std::abs(dx), 1);
        ASSERT_LE(std::abs(dy), 1);
        if (dx != 0 && dy != 0) {
            ASSERT_FALSE(finder.IsBlocked(before.x + dx, before.y)) << "corner cut at " << at.x << "," << at.y;
            ASSERT_FALSE(finder.IsBlocked(before.x, before.y + dy)) << "corner cut at " << at.x << "," << at.y;
        }
    }
}

TEST(DungeonPathFindingTest, PathCasesOnDrawnLayouts)
{
    const std::vector<std::string> room = {"##########", "#00000000#", "#00000000#", "#00000000#", "#00000000#", "##########"};
    const std::vector<std::string> wall = {"##########", "#00000000#", "#000#0000#", "#000#0000#", "#000#0000#", "##########"};
    const std::vector<std::string> door = {"###########", "#000#11111#", "#000=11111#", "#000#11111#", "###########"};
    const std::vector<std::string> island = {"##########", "#000######", "#000##111#", "#000##111#", "##########"};
    struct SCase {
        const char* name;
        const std::vector<std::string>* rows;
        CVector2 from;
        CVector2 to;
        std::uint32_t options;
        bool found;
        // Points of an unsmoothed path; 0 to skip.
        std::uint32_t points;
        CVector2 destination;
    };
    const SCase cases[] = {
        // Straight and diagonal steps: as many points as the longer axis plus one.
        {"open room", &room, {2.5f, 2.5f}, {15.2f, 8.7f}, 0, true, 14, {15.2f, 8.7f}},
        {"same half-cell", &room, {3.2f, 3.2f}, {3.7f, 3.9f}, 0, true, 2, {3.7f, 3.9f}},
        {"around a wall", &wall, {4.5f, 6.5f}, {12.5f, 6.5f}, 0, true, 0, {12.5f, 6.5f}},
        {"through a door", &door, {2.5f, 2.5f}, {18.5f, 6.5f}, 0, true, 0, {18.5f, 6.5f}},
        {"island", &island, {2.5f, 2.5f}, {12.5f, 5.5f}, 0, false, 0, {}},
        {"target in a wall", &wall, {4.5f, 6.5f}, {8.5f, 6.5f}, 0, false, 0, {}},
        // The nearest free half-cell by N, E, S, W: the wall is x 8-9, so 7 wins over 10.
        {"target in a wall, nearest free", &wall, {4.5f, 6.5f}, {8.5f, 6.5f}, 8, true, 0, {7.5f, 6.5f}},
        {"target outside", &room, {2.5f, 2.5f}, {40.5f, 2.5f}, 8, false, 0, {}},
        {"start outside", &room, {-2.5f, 2.5f}, {4.5f, 2.5f}, 8, false, 0, {}},
        {"start not finite", &room, {NAN, 2.5f}, {4.5f, 2.5f}, 8, false, 0, {}},
        {"target not finite", &room, {2.5f, 2.5f}, {INFINITY, 2.5f}, 8, false, 0, {}},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.name);
        const SDungeonLayout layout = Layout(*test.rows);
        CDungeonPathFinding finder;
        ASSERT_TRUE(finder.Init(layout, nullptr));
        CHandle<CDungeonPath> handle;
        const bool found = FindDungeonPath(&finder, 28, test.from, test.to, test.options, handle, 0.25f);
        ASSERT_EQ(found, test.found);
        ASSERT_TRUE(handle.IsValid());
        CDungeonPath& path = *handle.Get();
        EXPECT_EQ(path.IsFound(), found);
        if (!found) {
            EXPECT_EQ(path.GetPointCount(), 0u);
            continue;
        }
        CheckSteps(finder, path);
        if (test.points) {
            EXPECT_EQ(path.GetPointCount(), test.points);
        }
        EXPECT_TRUE(path.IsAtFirstPoint(test.destination));
        // The walk starts where the entity stands.
        EXPECT_FLOAT_EQ(path.GetPointFromEnd(0).x, test.from.x);
        EXPECT_FLOAT_EQ(path.GetPointFromEnd(0).y, test.from.y);
    }
}

TEST(DungeonPathFindingTest, PathThroughTheDoorUsesTheGap)
{
    const SDungeonLayout layout = Layout({"###########", "#000#11111#", "#000=11111#", "#000#11111#", "###########"});
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(layout, nullptr));
    CHandle<CDungeonPath> handle;
    ASSERT_TRUE(FindDungeonPath(&finder, 28, {2.5f, 2.5f}, {18.5f, 2.5f}, 0, handle, 0.25f));
    bool throughGap = false;
    for (const CVector2& p : handle.Get()->GetPoints())
        throughGap = throughGap || (HalfCell(p).x / 2 == 4 && HalfCell(p).y / 2 == 2);
    EXPECT_TRUE(throughGap);
}

TEST(DungeonPathFindingTest, SearchBudgetBoundsAHopelessSearch)
{
    // An open 128 x 128 cell room with the target walled in: the search
    // gives up after the budget.
    SDungeonLayout layout = OpenRoom(126, 126);
    for (std::int32_t y = 99; y <= 101; ++y) {
        for (std::int32_t x = 99; x <= 101; ++x) {
            if (x != 100 || y != 100)
                layout.cells[static_cast<std::size_t>(y * layout.width + x)].flags = SDungeonCell::kWall | SDungeonCell::kNoFloor;
        }
    }
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(layout, nullptr));
    CHandle<CDungeonPath> handle;
    EXPECT_FALSE(FindDungeonPath(&finder, 28, {4.5f, 4.5f}, {200.5f, 200.5f}, 12, handle, 0.25f));
    EXPECT_EQ(finder.GetLastExpansions(), CDungeonPathFinding::kMaxExpansions);
    EXPECT_FALSE(handle.Get()->IsFound());
    // A reachable target on the same grid is found within it.
    EXPECT_TRUE(FindDungeonPath(&finder, 28, {4.5f, 4.5f}, {60.5f, 30.5f}, 0, handle, 0.25f));
    EXPECT_LT(finder.GetLastExpansions(), CDungeonPathFinding::kMaxExpansions);
    EXPECT_TRUE(handle.Get()->IsFound());
}

TEST(DungeonPathFindingTest, LongPathKeepsThePointsNearestTheStart)
{
    // A zigzag of corridors: the path runs back and forth over some 1,400 half-cells.
    std::vector<std::string> rows;
    rows.push_back(std::string(40, '#'));
    for (std::int32_t band = 0; band < 10; ++band) {
        rows.push_back("#" + std::string(38, '0') + "#");
        std::string wall(40, '#');
        wall[band % 2 == 0 ? 37 : 2] = '0';
        rows.push_back(wall);
    }
    rows.back() = std::string(40, '#');
    const SDungeonLayout layout = Layout(rows);
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(layout, nullptr));
    CHandle<CDungeonPath> handle;
    const CVector2 from(2.5f, 2.5f);
    const CVector2 to(2.5f, 38.5f);
    ASSERT_TRUE(FindDungeonPath(&finder, 28, from, to, 0, handle, 0.25f));
    const CDungeonPath& path = *handle.Get();
    ASSERT_EQ(path.GetPointCount(), CDungeonPath::kMaxPoints);
    EXPECT_FLOAT_EQ(path.GetPointFromEnd(0).x, from.x);
    EXPECT_FLOAT_EQ(path.GetPointFromEnd(0).y, from.y);
    EXPECT_FALSE(path.IsAtFirstPoint(to));
    CheckSteps(finder, path);
}

TEST(DungeonPathTest, PointsAndDestination)
{
    CDungeonPath path(7);
    EXPECT_EQ(path.GetPointFromEnd(0).x, 0.0f);
    EXPECT_FALSE(path.IsAtFirstPoint({0.0f, 0.0f}));
    path.SetPoints({{10.5f, 4.5f}, {9.5f, 4.5f}, {8.2f, 3.9f}});
    EXPECT_EQ(path.GetPointCount(), 3u);
    EXPECT_EQ(path.GetPointFromEnd(0).x, 8.2f);
    EXPECT_EQ(path.GetPointFromEnd(1).x, 9.5f);
    // Outside the path: the destination.
    EXPECT_EQ(path.GetPointFromEnd(3).x, 10.5f);
    EXPECT_EQ(path.GetPointFromEnd(0xFFFFFFFFu).x, 10.5f);
    EXPECT_TRUE(path.IsAtFirstPoint({10.5f + GetEpsilon() * 0.5f, 4.5f}));
    EXPECT_FALSE(path.IsAtFirstPoint({10.5f + GetEpsilon() * 4.0f, 4.5f}));
    EXPECT_TRUE(path.IsSameCell({10.01f, 4.99f}));
    EXPECT_FALSE(path.IsSameCell({11.0f, 4.5f}));
    EXPECT_FALSE(path.IsSameCell({NAN, 4.5f}));
    path.GetFirstPoint() = CVector2(10.9f, 4.1f);
    EXPECT_TRUE(path.IsAtFirstPoint({10.9f, 4.1f}));
    EXPECT_EQ(path.GetPointCount(), 3u);
}

TEST(DungeonPathFindingTest, HandlesIdsAndRelease)
{
    const SDungeonLayout layout = OpenRoom(8, 8);
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(layout, nullptr));
    CHandle<CDungeonPath> none;
    EXPECT_FALSE(FindDungeonPath(nullptr, 28, {2.5f, 2.5f}, {6.5f, 6.5f}, 0, none, 0.25f));
    EXPECT_FALSE(none.IsValid());

    CHandle<CDungeonPath> first;
    ASSERT_TRUE(FindDungeonPath(&finder, 28, {2.5f, 2.5f}, {6.5f, 6.5f}, 12, first, 0.25f));
    const CDungeonPath* object = first.Get();
    EXPECT_EQ(object->GetId(), 1u);
    EXPECT_EQ(finder.GetLivePathCount(), 1u);
    // The same handle again: the same object and id, whatever the result.
    ASSERT_FALSE(FindDungeonPath(&finder, 28, {2.5f, 2.5f}, {60.5f, 6.5f}, 12, first, 0.25f));
    ASSERT_TRUE(FindDungeonPath(&finder, 28, {2.5f, 2.5f}, {10.5f, 3.5f}, 12, first, 0.25f));
    EXPECT_EQ(first.Get(), object);
    EXPECT_EQ(first.Get()->GetId(), 1u);
    EXPECT_EQ(finder.GetLivePathCount(), 1u);

    CHandle<CDungeonPath> second;
    ASSERT_TRUE(FindDungeonPath(&finder, 28, {3.5f, 2.5f}, {6.5f, 6.5f}, 12, second, 0.25f));
    EXPECT_EQ(second.Get()->GetId(), 2u);
    EXPECT_EQ(finder.GetLivePathCount(), 2u);

    // Release empties the handle and every copy of it.
    CHandle<CDungeonPath> copy = first;
    finder.ReleasePath(first);
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(finder.GetLivePathCount(), 1u);
    finder.ReleasePath(first);
    EXPECT_EQ(finder.GetLivePathCount(), 1u);
    // A released handle searched again gets a new path with a new id.
    ASSERT_TRUE(FindDungeonPath(&finder, 28, {2.5f, 2.5f}, {6.5f, 6.5f}, 12, copy, 0.25f));
    EXPECT_EQ(copy.Get()->GetId(), 3u);

    finder.Tick();
    finder.Tick();
    EXPECT_EQ(finder.GetTickCount(), 2u);
    // Clearing the finder deletes what is left.
    finder.Clear();
    EXPECT_FALSE(second.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(finder.GetLivePathCount(), 0u);
    EXPECT_FALSE(FindDungeonPath(&finder, 28, {2.5f, 2.5f}, {6.5f, 6.5f}, 12, copy, 0.25f));
}

class DungeonPathPhysicsTest : public PhysicsTest::PhysicsFixture {
protected:
    CPhysicBody* BigBox(const CVector3& centre, const CVector3& size)
    {
        return Body(false, COLLISION_GROUP_STATIC_BIG, Box(size), centre, PHYSIC_BODY_BIG, 0.0f);
    }
};

TEST_F(DungeonPathPhysicsTest, BigBodiesBlockAndUnblockTheirHalfCells)
{
    // Before Init: seen when the finder starts.
    CPhysicBody* early = BigBox({5.0f, 0.5f, 5.0f}, {1.6f, 1.0f, 1.6f});
    ASSERT_NE(early, nullptr);
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(OpenRoom(10, 10), &world));
    EXPECT_EQ(finder.GetBlockCount(4, 4), 1u);
    EXPECT_EQ(finder.GetBlockCount(5, 5), 1u);
    EXPECT_EQ(finder.GetBlockCount(6, 5), 0u);
    EXPECT_EQ(finder.GetBlockCount(3, 4), 0u);

    // Overlapping bodies count; a body that is not big blocks nothing.
    CPhysicBody* a = Body(true, COLLISION_GROUP_DYNAMIC_BIG, Box({3.6f, 1.0f, 1.6f}), {10.0f, 0.5f, 10.0f}, PHYSIC_BODY_BIG,
                          0.0f); // x 8-11, z 9-10
    CPhysicBody* b = BigBox({11.0f, 0.5f, 10.0f}, {1.6f, 1.0f, 1.6f}); // x 10-11, z 9-10
    CPhysicBody* small = Body(false, COLLISION_GROUP_STATIC, Box({1.6f, 1.0f, 1.6f}), {14.0f, 0.5f, 14.0f});
    ASSERT_TRUE(a && b && small);
    EXPECT_EQ(finder.GetBlockCount(8, 9), 1u);
    EXPECT_EQ(finder.GetBlockCount(10, 10), 2u);
    EXPECT_EQ(finder.GetBlockCount(11, 9), 2u);
    EXPECT_FALSE(finder.IsBlocked(13, 13));
    EXPECT_TRUE(finder.IsBlocked(10, 10));

    // Reported twice, or removed without an add: no change.
    finder.OnPhysicEvent({SPhysicEvent::BODY_ADDED, a});
    EXPECT_EQ(finder.GetBlockCount(8, 9), 1u);
    finder.OnPhysicEvent({SPhysicEvent::BODY_REMOVED, small});
    finder.OnPhysicEvent({SPhysicEvent::BODY_REMOVED, nullptr});
    EXPECT_EQ(finder.GetBlockCount(10, 10), 2u);

    // A body that moved gives back what it blocked, not what it covers now.
    a->SetPosition({16.0f, 0.5f, 16.0f});
    a->RemoveFromWorld();
    EXPECT_EQ(finder.GetBlockCount(15, 15), 0u);
    EXPECT_EQ(finder.GetBlockCount(8, 9), 0u);
    EXPECT_EQ(finder.GetBlockCount(10, 10), 1u);
    world.DestroyBody(b);
    EXPECT_FALSE(finder.IsBlocked(10, 10));
    a->SetPosition({10.0f, 0.5f, 10.0f});
    a->AddToWorld();
    EXPECT_EQ(finder.GetBlockCount(8, 9), 1u);

    // A path goes round a big body standing in the way.
    CHandle<CDungeonPath> handle;
    ASSERT_TRUE(finder.FindPath(28, {4.5f, 9.5f}, {15.5f, 9.5f}, 0, handle, 0.25f));
    CheckSteps(finder, *handle.Get());

    // After Clear the finder hears nothing more.
    finder.Clear();
    world.DestroyBody(a);
    world.DestroyBody(early);
}

TEST_F(DungeonPathPhysicsTest, SmoothingKeepsACornerThePhysicsReportsBlocked)
{
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(OpenRoom(12, 8), &world));
    const CVector2 from(3.5f, 3.5f);
    const CVector2 to(20.5f, 13.5f);
    CHandle<CDungeonPath> handle;
    ASSERT_TRUE(finder.FindPath(28, from, to, CDungeonPathFinding::kOptionSmooth, handle, 0.25f));
    // Nothing in the physics world: start and destination alone.
    EXPECT_EQ(handle.Get()->GetPointCount(), 2u);

    // A pillar on the straight line, not big: the grid does not see it,
    // only the straight-path test does.
    ASSERT_NE(Body(false, COLLISION_GROUP_STATIC_WALL, Box({1.0f, 2.0f, 1.0f}), {12.0f, 1.0f, 8.5f}), nullptr);
    ASSERT_TRUE(world.IsPathBlocked(28, from, to, 0.5f));
    ASSERT_TRUE(finder.FindPath(28, from, to, CDungeonPathFinding::kOptionSmooth, handle, 0.25f));
    const std::vector<CVector2>& points = handle.Get()->GetPoints();
    ASSERT_GT(points.size(), 2u);
    EXPECT_TRUE(handle.Get()->IsAtFirstPoint(to));
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_FALSE(world.IsPathBlocked(28, points[i - 1], points[i], 0.5f)) << "segment " << i;
    // Unsmoothed, the same search keeps every half-cell.
    ASSERT_TRUE(finder.FindPath(28, from, to, 0, handle, 0.25f));
    EXPECT_EQ(handle.Get()->GetPointCount(), 18u);
}

TEST(DungeonPathFindingTest, CellsAroundInRingOrder)
{
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(OpenRoom(20, 20), nullptr));
    const CVector2 at(20.5f, 20.5f);
    std::vector<CVector2> cells;
    // The brain's first call: layers 2-5, all of them.
    finder.FindCellsAround(at, 2, 4, true, -1, cells);
    ASSERT_EQ(cells.size(), 8u + 12u + 16u + 20u);
    std::int32_t depth = 2;
    for (const CVector2& c : cells) {
        const std::int32_t d = static_cast<std::int32_t>(std::fabs(c.x - at.x) + std::fabs(c.y - at.y));
        ASSERT_GE(d, depth);
        depth = d;
        ASSERT_LE(d, 5);
    }
    // North first, then as the layers grow from N, E, S, W.
    EXPECT_EQ(cells[0].x, 20.5f);
    EXPECT_EQ(cells[0].y, 18.5f);
    EXPECT_EQ(cells[1].x, 21.5f);
    EXPECT_EQ(cells[1].y, 19.5f);
    // The brain's second call: one cell three layers out.
    finder.FindCellsAround(at, 3, 6, true, 1, cells);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].y, 17.5f);
    // An ambush ring: inner 1, outer 2, five points.
    finder.FindCellsAround(at, 1, 2, true, 5, cells);
    EXPECT_EQ(cells.size(), 5u);
    // Rings are capped, so is the output.
    finder.FindCellsAround(at, 0, 1000, false, -1, cells);
    EXPECT_EQ(cells.size(), CDungeonPathFinding::kMaxCellsAround);
    finder.FindCellsAround(at, 0, 0, false, -1, cells);
    EXPECT_TRUE(cells.empty());
    finder.FindCellsAround({NAN, 20.5f}, 2, 4, true, -1, cells);
    EXPECT_TRUE(cells.empty());
    finder.FindCellsAround({-5.0f, 20.5f}, 2, 4, true, -1, cells);
    EXPECT_TRUE(cells.empty());
}

TEST(DungeonPathFindingTest, CellsAroundKeepToTheStartRoom)
{
    // Room 0 and room 1 joined by a corridor cell.
    const SDungeonLayout layout = Layout({"#########", "#000#111#", "#000=111#", "#000#111#", "#########"});
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(layout, nullptr));
    std::vector<CVector2> cells;
    finder.FindCellsAround({5.5f, 5.5f}, 0, 32, true, -1, cells);
    // Every floor half-cell of room 0.
    EXPECT_EQ(cells.size(), 36u);
    for (const CVector2& c : cells)
        ASSERT_LT(c.x, 8.0f);
    finder.FindCellsAround({5.5f, 5.5f}, 0, 32, false, -1, cells);
    EXPECT_EQ(cells.size(), 36u + 4u + 36u);
}

TEST(DungeonPathFindingTest, SpawnRingBoundsAndSight)
{
    // A pillar cell east of the position hides what lies straight behind it.
    const SDungeonLayout layout = Layout({"###########", "#000000000#", "#000000000#", "#000000000#", "#000000000#",
                                          "#00000#000#", "#000000000#", "#000000000#", "#000000000#", "###########"});
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(layout, nullptr));
    const CVector2 at(8.5f, 11.0f);
    std::vector<CVector2> cells;
    finder.FindSpawnPositionsInRing(at, 1.0f, 8.0f, cells);
    ASSERT_FALSE(cells.empty());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const CVector2& c = cells[i];
        const float d = std::sqrt((c.x - at.x) * (c.x - at.x) + (c.y - at.y) * (c.y - at.y));
        ASSERT_GE(d, 1.0f);
        ASSERT_LE(d, 8.0f);
        ASSERT_FALSE(finder.IsBlocked(HalfCell(c).x, HalfCell(c).y));
        // Right behind the pillar (x 12-13, z 10-11) on its row: hidden.
        ASSERT_FALSE(c.x > 14.0f && (HalfCell(c).y == 10 || HalfCell(c).y == 11)) << c.x << "," << c.y;
        if (i > 0) {
            // Row order.
            ASSERT_TRUE(cells[i - 1].y < c.y || (cells[i - 1].y == c.y && cells[i - 1].x < c.x));
        }
    }
    // Beside the pillar's shadow the same distance is seen.
    bool seenAbove = false;
    for (const CVector2& c : cells)
        seenAbove = seenAbove || (HalfCell(c).x == 14 && HalfCell(c).y == 7);
    EXPECT_TRUE(seenAbove);

    // The distance is capped at 32 units: a long corridor.
    const SDungeonLayout corridor = Layout({std::string(60, '#'), "#" + std::string(58, '0') + "#", std::string(60, '#')});
    ASSERT_TRUE(finder.Init(corridor, nullptr));
    finder.FindSpawnPositionsInRing({2.5f, 2.5f}, 0.0f, 100.0f, cells);
    ASSERT_FALSE(cells.empty());
    float farthest = 0.0f;
    for (const CVector2& c : cells)
        farthest = std::max(farthest, std::hypot(c.x - 2.5f, c.y - 2.5f));
    EXPECT_LE(farthest, 32.0f);
    EXPECT_GT(farthest, 31.0f);
    // At most 256 of them, and nothing for a bad ring.
    ASSERT_TRUE(finder.Init(OpenRoom(40, 40), nullptr));
    finder.FindSpawnPositionsInRing({40.5f, 40.5f}, 0.0f, 32.0f, cells);
    EXPECT_EQ(cells.size(), CDungeonPathFinding::kMaxRingPositions);
    for (const float bad : {NAN, INFINITY}) {
        finder.FindSpawnPositionsInRing({40.5f, 40.5f}, 0.0f, bad, cells);
        EXPECT_TRUE(cells.empty());
        finder.FindSpawnPositionsInRing({bad, 40.5f}, 0.0f, 8.0f, cells);
        EXPECT_TRUE(cells.empty());
    }
    finder.FindSpawnPositionsInRing({40.5f, 40.5f}, 9.0f, 8.0f, cells);
    EXPECT_TRUE(cells.empty());
}

TEST(DungeonPathFindingTest, GeneratedLayoutsGiveSoundPaths)
{
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        SDungeonLayout layout;
        ASSERT_TRUE(BuildDungeonLayout(nullptr, DungeonLayoutTest::Params(DUNGEON_KIND_DUNGEON, 64, 12), seed, 0, layout));
        CDungeonPathFinding finder;
        ASSERT_TRUE(finder.Init(layout, nullptr));
        const CVector3 spawn = CellToWorld(layout.spawnCells.front());
        for (const SDungeonRoom& room : layout.rooms) {
            const CVector3 centre = CellToWorld(room.centre);
            CHandle<CDungeonPath> handle;
            const bool found = finder.FindPath(28, {spawn.x, spawn.z}, {centre.x, centre.z}, 8, handle, 0.25f);
            // Every room is connected: the budget is the only way to fail.
            if (!found) {
                ASSERT_EQ(finder.GetLastExpansions(), CDungeonPathFinding::kMaxExpansions);
                continue;
            }
            CheckSteps(finder, *handle.Get());
        }
    }
}

class CLineCounter final : public TestSupport::CNullDbgDraw {
public:
    void DrawLine(const CVector3&, const CVector3&, const CColor&) override { ++lines; }
    int lines = 0;
};

TEST(DungeonPathFindingTest, DebugDrawingOnlyWithTheDungeonFlag)
{
    CDungeonPathFinding finder;
    ASSERT_TRUE(finder.Init(OpenRoom(4, 4), nullptr));
    CLineCounter draw;
    finder.DrawDebug(&draw, 0xFFFFFFFFu & ~CDungeonPathFinding::kDebugFlagDungeon);
    EXPECT_EQ(draw.lines, 0);
    // The room's outline: 8 half-cells a side.
    finder.DrawDebug(&draw, CDungeonPathFinding::kDebugFlagDungeon);
    EXPECT_EQ(draw.lines, 32);
    CHandle<CDungeonPath> handle;
    ASSERT_TRUE(finder.FindPath(28, {2.5f, 2.5f}, {2.5f, 6.5f}, 0, handle, 0.25f));
    draw.lines = 0;
    finder.DrawDebug(&draw, CDungeonPathFinding::kDebugFlagDungeon);
    EXPECT_EQ(draw.lines, 32 + 4);
    finder.DrawDebug(nullptr, CDungeonPathFinding::kDebugFlagDungeon);
}

} // namespace
