/*
 * Runs the navigation component in a small two-room dungeon and checks when it moves, replans and
 * stops. Some entities get a path from the shared path finder, others steer straight at their goal
 * or are driven by a player. MoveTo or RequestPath sets the destination, and Update then advances
 * the waypoint and sets the velocity. The path finder counts the paths it has lent out, and its
 * own Tick paces the replanning.
 */
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using NavigationTest::NavigationWorld;

// Room 0 spans x and z 2..14 with a wall at x 8..10, z 6..10; the corridor
// leads east to room 1 (x 18..30, z 2..14).
constexpr CVector3 kRoom0{4.5f, 0.0f, 4.5f};
constexpr CVector3 kRoom1{27.0f, 0.0f, 12.0f};

class NavigationComponentTest : public NavigationWorld {};

// Points are stored destination first, so GetPointFromEnd(1) is the waypoint after the start. The
// follow radius is 0.5 and includes its edge: at 0.51 the index stays at 1, at 0.5 it goes to 2.
// The path needs at least three points for that index to exist.
TEST_F(NavigationComponentTest, AWaypointWithinTheFollowRadiusCountsAsReached)
{
    const CHandle<CEntity> pather = Spawn("NAV_PATHER", kRoom0);
    CComponentNavigation* navigation = Navigation(pather);
    ASSERT_TRUE(navigation->MoveTo(kRoom1, true, 0.0f, false));
    const CDungeonPath* path = navigation->GetPath().Get();
    ASSERT_NE(path, nullptr);
    ASSERT_GE(path->GetPointCount(), 3u);
    // The start is the first waypoint, reached at once.
    navigation->Update(kTick);
    ASSERT_EQ(navigation->GetWaypointIndex(), 1u);
    const CVector2 next = path->GetPointFromEnd(1);
    pather.Get()->SetPosition(CVector3(next.x + 0.51f, 0.0f, next.y));
    navigation->Update(kTick);
    EXPECT_EQ(navigation->GetWaypointIndex(), 1u);
    pather.Get()->SetPosition(CVector3(next.x + 0.5f, 0.0f, next.y));
    navigation->Update(kTick);
    EXPECT_EQ(navigation->GetWaypointIndex(), 2u);
    // Steering toward the next one at MOVEMENT_SPEED.
    EXPECT_NEAR(Velocity(pather).Length(), 4.0f, 1e-3f);
}

TEST_F(NavigationComponentTest, AMoveToTheOwnPositionLeavesTheCurrentPathRunning)
{
    const CHandle<CEntity> pather = Spawn("NAV_PATHER", kRoom0);
    CComponentNavigation* navigation = Navigation(pather);
    ASSERT_TRUE(navigation->MoveTo(kRoom1, true, 0.0f, false));
    // False means that no new move was started, not that nothing is running: the path to the other
    // room keeps its end.
    EXPECT_FALSE(navigation->MoveTo(kRoom0, false, 0.0f, false));
    EXPECT_TRUE(navigation->HasPath());
    EXPECT_TRUE(navigation->GetPath().Get()->IsAtFirstPoint(ToVector2XZ(kRoom1)));
}

TEST_F(NavigationComponentTest, ADestinationMovedInsideItsCellKeepsThePathWithANewEnd)
{
    const CHandle<CEntity> pather = Spawn("NAV_PATHER", kRoom0);
    CComponentNavigation* navigation = Navigation(pather);
    ASSERT_TRUE(navigation->RequestPath(CVector3(27.2f, 0.0f, 12.2f)));
    const CDungeonPath* path = navigation->GetPath().Get();
    const std::uint32_t points = path->GetPointCount();
    ASSERT_TRUE(navigation->RequestPath(CVector3(27.7f, 0.0f, 12.6f)));
    // The same pointer and the same point count show that the path was kept; only its stored
    // destination was replaced.
    EXPECT_EQ(navigation->GetPath().Get(), path);
    EXPECT_EQ(path->GetPointCount(), points);
    EXPECT_TRUE(path->IsAtFirstPoint(CVector2(27.7f, 12.6f)));
    // Another cell is a new search, which ends there.
    ASSERT_TRUE(navigation->RequestPath(CVector3(20.5f, 0.0f, 4.5f)));
    EXPECT_TRUE(navigation->GetPath().Get()->IsAtFirstPoint(CVector2(20.5f, 4.5f)));
}

// The result behaves like d plus the side times n * min(distance / 4, 1), brought back to length
// 1. Dividing z by x removes that scaling, so the wobble is compared as a ratio: -n at 4 units, -n
// * 0.5 at 2.
TEST_F(NavigationComponentTest, TheNoiseIsZeroAtTheDestinationAndFullFromFourUnits)
{
    const CHandle<CEntity> noisy = Spawn("NAV_NOISY", kRoom0);
    const CComponentNavigation* navigation = Navigation(noisy);
    const CVector3 d(1.0f, 0.0f, 0.0f);
    CVector3 at0, at2, at4, at8;
    navigation->AddNoise(at0, d, 0.0f, kTick);
    navigation->AddNoise(at2, d, 2.0f, kTick);
    navigation->AddNoise(at4, d, 4.0f, kTick);
    navigation->AddNoise(at8, d, 8.0f, kTick);
    EXPECT_NEAR(at0.x, 1.0f, 1e-6f);
    EXPECT_NEAR(at0.z, 0.0f, 1e-6f);
    EXPECT_NEAR(at4.x, at8.x, 1e-6f);
    EXPECT_NEAR(at4.z, at8.z, 1e-6f);
    // The side is (0, 0, -1): the full wobble n, half of it at 2 units.
    const float n = -at4.z / at4.x;
    ASSERT_GT(std::fabs(n), 1e-4f);
    EXPECT_NEAR(at2.z / at2.x, -n * 0.5f, 1e-5f);
    EXPECT_NEAR(at2.Length(), 1.0f, 1e-5f);
}

// First searches are served at once, all 15 before the first Tick, but a changed destination waits
// its turn. Each Tick of the path finder lets one walker through, so 15 steps serve every walker
// once.
TEST_F(NavigationComponentTest, FifteenWalkersReplanOneAStep)
{
    std::vector<CHandle<CEntity>> walkers;
    for (int i = 0; i < 15; ++i) {
        walkers.push_back(Spawn("NAV_PATHER", CVector3(2.5f + float(i % 5), 0.0f, 2.5f + float(i / 5))));
        ASSERT_TRUE(Navigation(walkers.back())->RequestPath(kRoom1));
    }
    ASSERT_EQ(Finder().GetLivePathCount(), 15u);
    const CVector2 moved(20.5f, 4.5f);
    std::vector<bool> replanned(walkers.size(), false);
    for (int step = 0; step < 15; ++step) {
        Finder().Tick();
        int now = 0;
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            CComponentNavigation* navigation = Navigation(walkers[i]);
            // Walkers served in an earlier step already have the new end and must not be counted
            // again, so the state before the request is remembered.
            const bool before = navigation->GetPath().Get()->IsAtFirstPoint(moved);
            navigation->RequestPath(MakeVector3XZ(moved, 0.0f));
            if (!before && navigation->GetPath().Get()->IsAtFirstPoint(moved)) {
                replanned[i] = true;
                ++now;
            }
        }
        EXPECT_EQ(now, 1) << "step " << step;
    }
    for (std::size_t i = 0; i < walkers.size(); ++i)
        EXPECT_TRUE(replanned[i]) << i;
}

TEST_F(NavigationComponentTest, ThePathGoesBackToThePathFinderWithTheEntity)
{
    const CHandle<CEntity> pather = Spawn("NAV_PATHER", kRoom0);
    ASSERT_TRUE(Navigation(pather)->RequestPath(kRoom1));
    ASSERT_EQ(Finder().GetLivePathCount(), 1u);
    Entities().DestroyEntity(pather.Get(), false, false);
    // The entity is only marked for destruction until this flush; the path count is read after it.
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(pather.IsValid());
    EXPECT_EQ(Finder().GetLivePathCount(), 0u);
}

// The goal is 1.5 units away and the arrival distance is 2, so there is nothing left to walk,
// whatever the angle.
TEST_F(NavigationComponentTest, NearAndInClearSightItStopsWhateverTheDirection)
{
    const CHandle<CEntity> pather = Spawn("NAV_PATHER", CVector3(4.5f, 1.0f, 8.0f));
    CComponentNavigation* navigation = Navigation(pather);
    for (const float degrees : {0.0f, 20.0f, 45.0f, 90.0f, 135.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(degrees);
        const CVector3 goal = pather.Get()->GetPosition() + RotatedAroundY(CVector3(0, 0, 1.5f), DegToRad(degrees));
        EXPECT_FALSE(navigation->MoveTo(goal, true, 2.0f, false));
        EXPECT_FALSE(navigation->HasPath());
        EXPECT_FLOAT_EQ(Velocity(pather).Length(), 0.0f);
    }
    // Behind the wall the path finder is asked, however near.
    pather.Get()->SetPosition(CVector3(7.5f, 1.0f, 8.0f));
    // The goal is 3 units away, within the arrival distance of 4, but the wall from x 8 to 10 lies
    // between. Distance alone doesn't count as arrived.
    EXPECT_TRUE(navigation->MoveTo(CVector3(10.5f, 1.0f, 8.0f), true, 4.0f, false));
    EXPECT_TRUE(navigation->HasPath());
}

// With an arrival distance of 1, a goal 6 units off starts a move, while one 0.5 off counts as
// reached and ends the move under way.
TEST_F(NavigationComponentTest, StraightMovementStartsOrStopsByTheArrivalDistance)
{
    const CHandle<CEntity> walker = Spawn("NAV_WALKER", kRoom0);
    CComponentNavigation* navigation = Navigation(walker);
    EXPECT_TRUE(navigation->MoveTo(kRoom0 + CVector3(0, 0, 6), true, 1.0f, false));
    EXPECT_TRUE(navigation->IsMovingStraight());
    navigation->Update(kTick);
    EXPECT_NEAR(Velocity(walker).z, 4.0f, 1e-4f);
    EXPECT_FALSE(navigation->MoveTo(kRoom0 + CVector3(0, 0, 0.5f), true, 1.0f, false));
    EXPECT_FALSE(navigation->IsMovingStraight());
}

TEST_F(NavigationComponentTest, APlayerDrivenMoveSteersAtOnceScaledOnlyByAPlayerInTheGame)
{
    CPlayerList& players = *world.GetPlayerManager();
    SPlayerInput half;
    half.moveAmount = 51; // 0.2
    players.SetPlayerState(0, PLAYER_STATE_ACTIVE);
    players.GetPlayerInSlot(0)->SetInput(half);
    SPlayerInput still; // stale input of a slot that left
    players.GetPlayerInSlot(1)->SetInput(still);
    players.SetPlayerState(1, PLAYER_STATE_INACTIVE);
    struct SCase {
        std::uint8_t slot;
        float speed;
    };
    // Slot 0 scales the speed by 51 / 255 = 0.2, which gives 4 * 0.2 = 0.8. Slot 1 has left the
    // game and 255 is no player in it, so both go at the full 4.
    for (const SCase c : {SCase{0, 0.8f}, SCase{1, 4.0f}, SCase{255, 4.0f}}) {
        SCOPED_TRACE(int(c.slot));
        const CHandle<CEntity> walker = Spawn("NAV_WALKER", kRoom0);
        walker.Get()->SetOwnerPlayerIndex(c.slot);
        walker.Get()->SetYawImmediate(0.0f);
        // A player-driven move returns false although it takes effect: velocity and yaw are set
        // within the call, without an Update, and no straight movement is left running.
        EXPECT_FALSE(Navigation(walker)->MoveTo(kRoom0 + CVector3(5, 0, 0), true, 0.0f, true));
        EXPECT_FALSE(Navigation(walker)->IsMovingStraight());
        EXPECT_NEAR(Velocity(walker).x, c.speed, 1e-4f);
        EXPECT_NEAR(walker.Get()->GetYaw(), DegToRad(90.0f), 1e-4f);
    }
}

} // namespace
