/*
 * Exercises the player list of a world together with its players, their avatars and the inputs
 * that drive them. A test usually puts slots into a state, feeds placements, inputs, events or
 * profiles through the list, steps it with Update and then reads the outcome from the player, the
 * avatar's components or the world. Some results appear at once and others with the next step, so
 * where Update stands in a test is part of what it checks. The fixture starts in the cooperative
 * mode, and tests of arena rules clear the world and start it again first. References to avatars
 * and players belong to the world they came from and are fetched anew after a clear.
 */
#include "game/world/PlayerList.h"

#include "core/math/MathUtils.h"
#include "engine/scene/nodes/Camera.h"
#include "game/components/ComponentCustomization.h"
#include "game/components/ComponentLevel.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/ComponentLoa.h"
#include "game/rules/GameInfo.h"
#include "game/rules/RulesWorldLinks.h"
#include "game/session/Snapshot.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/EntityManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/WorldRulesLinks.h"
#include "tests/game/world/PlayerTestUtil.h"
#include "tests/support/NullDbgDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace PlayerTest;

namespace {

// One thirtieth has no exact binary form, so sums of this step drift slightly. Tests that count
// ticks up to a precise moment use a quarter second instead.
constexpr float kStep = 1.0f / 30.0f;

// Angles travel as half floats in degrees, so the facing is rounded to half precision here. The
// movement fields and the separate fire angle keep their defaults.
SPlayerInput Firing(float facingDegrees, std::uint8_t amount)
{
    SPlayerInput input;
    input.facingAngle = FloatToHalf(facingDegrees);
    input.fireAmount = amount;
    return input;
}

class PlayerListTest : public PlayerWorld {};

// Keeps the half sizes of every oriented box drawn.
class CBoxDrawer : public TestSupport::CNullDbgDraw {
public:
    // Both vectors grow together, so index i in each describes the same box, in drawing order.
    void DrawOrientedBox(const COrientedBox& box, const CColor& color) override
    {
        halfSizes.push_back(box.halfSizes);
        colors.push_back(color);
    }
    std::vector<CVector3> halfSizes;
    std::vector<CColor> colors;
};

TEST_F(PlayerListTest, TheWorldMakesEightInactiveAvatarsOwnedByTheirSlots)
{
    EXPECT_TRUE(Players().IsInitialised());
    EXPECT_EQ(Players().GetPlayerCount(true), 0u);
    EXPECT_FALSE(Players().AnyPlayerActive());
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        ASSERT_NE(Player(slot).GetEntityHandle().Get(), nullptr) << slot;
        EXPECT_EQ(Avatar(slot).GetOwnerPlayerIndex(), slot);
        EXPECT_EQ(Avatar(slot).GetName(), "PLAYER");
        // Faction PLAYERS, no team in the cooperative mode.
        EXPECT_EQ(Avatar(slot).GetTeam(), 1);
        EXPECT_EQ(Player(slot).GetState(), PLAYER_STATE_INACTIVE);
    }
    // The first index past the last slot must give null, not a neighbouring object.
    EXPECT_EQ(Players().GetPlayerInSlot(8), nullptr);
    // A step with nobody in the game must not wake an avatar.
    Players().Update(kStep);
    EXPECT_FALSE(Avatar(0).IsActive());

    // Slot 5 goes straight from inactive to dead. The recount below still gives 2, because a dead
    // player counts as one in the game.
    Players().SetPlayerState(2, PLAYER_STATE_ACTIVE);
    Players().SetPlayerState(5, PLAYER_STATE_DEAD);
    EXPECT_TRUE(Avatar(2).IsActive());
    // The count moves with the recount only.
    EXPECT_EQ(Players().GetPlayerCount(false), 0u);
    EXPECT_EQ(Players().GetPlayerCount(true), 2u);
    EXPECT_TRUE(Players().AnyPlayerActive());
    EXPECT_TRUE(Players().AnyPlayerDead());

    // Clearing the world takes the avatars with the players.
    const CHandle<CEntity> avatar = Player(0).GetEntityHandle();
    // The handle was copied out beforehand because the player that supplied it goes away here.
    // Reading it afterwards must report the loss, not reach a destroyed avatar.
    world.Clear();
    EXPECT_FALSE(avatar.IsValid());
    EXPECT_EQ(world.GetPlayerManager(), nullptr);
}

TEST_F(PlayerListTest, ArenaTeamsGiveEveryAvatarItsTeamByte)
{
    world.Clear();
    StartWorld(GAME_MODE_TEAM_DEATHMATCH);
    // The low four bits hold the faction and the high four the team. Slots alternate between two
    // teams, so slot 3 gets 1 * 16 + 1 = 17, which is 0x11.
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot)
        EXPECT_EQ(Avatar(slot).GetTeam(), (slot % 2) * 16 + 1) << slot;
    world.Clear();
    StartWorld(GAME_MODE_DEATHMATCH);
    // Without shared teams each slot is a team of its own: slot 7 gets 7 * 16 + 1 = 113, which is
    // 0x71.
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot)
        EXPECT_EQ(Avatar(slot).GetTeam(), slot * 16 + 1) << slot;
}

TEST_F(PlayerListTest, TheWorldHearsOnceWhenEveryLivingPlayerStandsInOneRoom)
{
    const CRandomDungeon& dungeon = LoadDungeon();
    const CVector3 first = RoomCellCentre(dungeon);
    // The first room's id goes into this call because the test needs a cell in a different room.
    // Otherwise the two players would share a room from the start.
    const CVector3 second = RoomCellCentre(dungeon, dungeon.GetRoomIdAt(first));
    const std::int32_t firstRoom = dungeon.GetRoomIdAt(first);
    Activate(0, first);
    Activate(1, second);
    Players().Update(kStep);
    EXPECT_EQ(Player(0).GetZone(), firstRoom);
    EXPECT_EQ(Players().GetCommonRoom(), -1);
    EXPECT_TRUE(world.zonesEntered.empty());

    // Cells are 2 units wide, so the centre lies 1 from each edge. A shift of 0.2 plus a half
    // footprint below 0.5 stays inside the cell, and the player is clearly in that room.
    Players().PlacePlayer(1, first + CVector3(0.2f, 0.0f, 0.0f), false);
    // Several steps with both players in place must still leave one entry in zonesEntered: the
    // world is told when the common room changes, not on each step.
    for (int tick = 0; tick < 3; ++tick)
        Players().Update(kStep);
    EXPECT_EQ(Players().GetCommonRoom(), firstRoom);
    EXPECT_EQ(world.zonesEntered, std::vector<std::int32_t>{firstRoom});

    // A dead player does not hold the others back.
    Players().PlacePlayer(1, second, false);
    Players().SetPlayerState(1, PLAYER_STATE_DEAD);
    Players().Update(kStep);
    EXPECT_EQ(Players().GetCommonRoom(), firstRoom);
    EXPECT_EQ(world.zonesEntered.size(), 1u);
    // Nobody alive: no common room.
    Players().SetPlayerState(0, PLAYER_STATE_INACTIVE);
    Players().Update(kStep);
    EXPECT_EQ(Players().GetCommonRoom(), -1);
}

TEST_F(PlayerListTest, AFootprintAcrossTwoCellsOfDifferentRoomsIsInNoRoom)
{
    const CRandomDungeon& dungeon = LoadDungeon();
    // Two neighbouring cells along x that differ in their room.
    bool found = false;
    CVector3 border;
    // Both loop conditions test found, so the scan ends at the first match. The bound x + 1 <
    // width keeps the right-hand neighbour inside the grid.
    for (std::int32_t y = 0; y < dungeon.GetHeight() && !found; ++y) {
        for (std::int32_t x = 0; x + 1 < dungeon.GetWidth() && !found; ++x) {
            // Cell x has its centre at 2x + 1. For x = 3 that is 7, the neighbour's centre is 9
            // and the shared edge is at 8, which is the centre plus 1.
            const CVector3 left(x * 2.0f + 1.0f, 0.0f, y * 2.0f + 1.0f);
            const std::int32_t a = dungeon.GetRoomIdAt(left);
            const std::int32_t b = dungeon.GetRoomIdAt(left + CVector3(2.0f, 0.0f, 0.0f));
            // The left cell must have a real room, while the right one may have another room or
            // none. Standing on the edge between them is ambiguous either way.
            if (a >= 0 && a != b) {
                border = left + CVector3(1.0f, 0.0f, 0.0f);
                found = true;
            }
        }
    }
    // Without such a pair the border would be meaningless, so the test stops here.
    ASSERT_TRUE(found);
    Activate(0, border);
    Players().Update(kStep);
    EXPECT_EQ(Player(0).GetZone(), CPlayer::kNoRoom);
    EXPECT_EQ(Players().GetCommonRoom(), -1);
    // Back inside its first cell by more than the half footprint.
    Players().PlacePlayer(0, border - CVector3(0.5f, 0.0f, 0.0f), false);
    Players().Update(kStep);
    EXPECT_GE(Player(0).GetZone(), 0);
}

TEST_F(PlayerListTest, PlacingTakesTheRoomOfTheCellAndTheStageAndResetsTheContactImmunity)
{
    const CRandomDungeon& dungeon = LoadDungeon();
    const CVector3 at = RoomCellCentre(dungeon);
    Players().PlacePlayer(3, at, true);
    // No step runs between placing and reading, so placing itself must set the room. The previous
    // room is set to the same value, so the placement does not look like a walk from one room to
    // another.
    EXPECT_EQ(Player(3).GetZone(), dungeon.GetRoomIdAt(at));
    EXPECT_EQ(Player(3).GetPreviousZone(), dungeon.GetRoomIdAt(at));
    EXPECT_EQ(Avatar(3).GetStageIndex(), dungeon.GetStageIndex());
    EXPECT_FLOAT_EQ(Avatar(3).GetPosition().x, at.x);
    auto* damage = static_cast<CComponentTakeDamage*>(Avatar(3).GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(damage, nullptr);
    EXPECT_FLOAT_EQ(damage->GetContactImmunity(), 1.0f);
    // Far outside the grid the clamped edge cell decides.
    Players().PlacePlayer(3, {-500.0f, 0.0f, -500.0f}, false);
    // Both coordinates clamp to cell 0, whose centre is (1, 1). That cell may have no room, and
    // then the player must report kNoRoom and not the raw negative id.
    const std::int32_t corner = dungeon.GetRoomIdAt({1.0f, 0.0f, 1.0f});
    EXPECT_EQ(Player(3).GetZone(), corner >= 0 ? corner : CPlayer::kNoRoom);
}

TEST_F(PlayerListTest, PlacingAllSlotsRepeatsTheFourOffsets)
{
    const CVector3 p(10.0f, 0.0f, 20.0f);
    Players().PlacePlayersAt(p);
    // Slot 6 uses entry 6 % 4 = 2 and stands at (9.5, 20.5). Slots 0 and 4 share one position, as
    // do the other pairs four apart.
    const CVector3 offsets[4] = {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {-0.5f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.5f}};
    for (std::uint32_t slot = 0; slot < CPlayerList::kSlotCount; ++slot) {
        const CVector3 expected = p + offsets[slot % 4];
        EXPECT_FLOAT_EQ(Avatar(slot).GetPosition().x, expected.x) << slot;
        EXPECT_FLOAT_EQ(Avatar(slot).GetPosition().z, expected.z) << slot;
        EXPECT_EQ(Avatar(slot).GetDirectionIndex(), 0);
    }
    EXPECT_EQ(Players().GetCommonRoom(), CPlayerList::kNoRoom);
}

TEST_F(PlayerListTest, InTheArenaTheDeadFollowTheirKillerAndRespawnAtAPoint)
{
    world.Clear();
    StartWorld(GAME_MODE_DEATHMATCH);
    Activate(0, {3.0f, 0.0f, 3.0f});
    Activate(1, {8.0f, 0.0f, 0.0f});
    Players().AddSpawnPoint(-1, 40, {20.0f, 0.0f, 5.0f});
    const CHandle<CEntity> killer = Player(1).GetEntityHandle();
    // The event carries the dead avatar's id first and the killer's second. Handling it changes
    // the state and resolves the killer to a handle at once, without a step.
    Player(0).OnWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_DEAD, Avatar(0).GetId(), Avatar(1).GetId()));
    EXPECT_EQ(Player(0).GetState(), PLAYER_STATE_DEAD);
    EXPECT_EQ(Player(0).GetKiller(), killer);
    // An event for another avatar changes nothing.
    Player(2).OnWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_DEAD, Avatar(0).GetId(), 0));
    EXPECT_EQ(Player(2).GetState(), PLAYER_STATE_INACTIVE);

    // Steps of a quarter second: exact in float, so the times are met on the tick.
    const float step = 0.25f;
    // Seven steps make 1.75 seconds, and the view has not moved yet. The eighth reaches 2.0, where
    // the killer becomes the view entity and the stored killer handle is emptied.
    for (int tick = 0; tick < 7; ++tick)
        Players().Update(step);
    EXPECT_FALSE(Player(0).GetViewEntity().IsValid());
    Players().Update(step);
    EXPECT_EQ(Player(0).GetViewEntity(), killer);
    EXPECT_FALSE(Player(0).GetKiller().IsValid());
    std::uint16_t viewId = 0;
    // The id written for the network follows the view entity, so here it is the killer's. After
    // the respawn it is the player's own avatar again.
    Player(0).WriteViewEntityId(viewId);
    EXPECT_EQ(viewId, Avatar(1).GetId());

    // These 23 steps bring the time since death to 2.0 + 5.75 = 7.75 seconds. One more makes 8.0
    // and triggers the respawn. The list holds a single spawn point, so the position is certain.
    for (int tick = 0; tick < 23; ++tick)
        Players().Update(step);
    EXPECT_EQ(Player(0).GetState(), PLAYER_STATE_DEAD);
    Players().Update(step);
    EXPECT_EQ(Player(0).GetState(), PLAYER_STATE_ACTIVE);
    EXPECT_FALSE(Player(0).GetViewEntity().IsValid());
    EXPECT_FLOAT_EQ(Avatar(0).GetPosition().x, 20.0f);
    EXPECT_FLOAT_EQ(Avatar(0).GetPosition().z, 5.0f);
    Player(0).WriteViewEntityId(viewId);
    EXPECT_EQ(viewId, Avatar(0).GetId());
}

TEST_F(PlayerListTest, InTheCooperativeModeTheDeadWaitForAResurrectOrAResync)
{
    Activate(0, {3.0f, 0.0f, 3.0f});
    Activate(1, {5.0f, 0.0f, 3.0f});
    // An unknown killer leaves the killer empty.
    Player(0).OnWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_DEAD, Avatar(0).GetId(), 60000));
    EXPECT_FALSE(Player(0).GetKiller().IsValid());
    // 400 steps of a thirtieth are about 13.3 seconds, well past the 8 after which the arena
    // respawns a player. Staying dead and in place shows that this mode has no such timer.
    for (int tick = 0; tick < 400; ++tick)
        Players().Update(kStep);
    EXPECT_EQ(Player(0).GetState(), PLAYER_STATE_DEAD);
    EXPECT_FLOAT_EQ(Avatar(0).GetPosition().x, 3.0f);

    Player(0).OnWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_RESURRECT, Avatar(0).GetId()));
    EXPECT_EQ(Player(0).GetState(), PLAYER_STATE_ACTIVE);
    EXPECT_FLOAT_EQ(Player(0).GetTimeInState(), 0.0f);

    Player(1).OnWorldEvent(SWorldEvent(WORLD_EVENT_PLAYER_DEAD, Avatar(1).GetId(), Avatar(0).GetId()));
    // One step gives the dead player a time above zero. Without it, a resync that wrongly reset
    // the time could not be told from one that keeps it.
    Players().Update(kStep);
    const float dead = Player(1).GetTimeInState();
    Players().ResyncPlayers();
    // Straight back to active: the time and the avatar are left alone.
    EXPECT_EQ(Player(1).GetState(), PLAYER_STATE_ACTIVE);
    EXPECT_FLOAT_EQ(Player(1).GetTimeInState(), dead);
}

TEST_F(PlayerListTest, SpawnPointsGoRoundInIdOrderForEveryPlayerAndTeam)
{
    // The sevens are a marker: a failed pick must return false and leave the output untouched.
    CVector3 out(7.0f, 7.0f, 7.0f);
    EXPECT_FALSE(Players().PickSpawnPoint(0x01, out));
    EXPECT_FLOAT_EQ(out.x, 7.0f);
    // The ids arrive out of order and each x equals its id, so the x that comes out names the
    // point chosen. The expected order is by id and not by time of adding.
    Players().AddSpawnPoint(-1, 12, {12.0f, 0.0f, 0.0f});
    Players().AddSpawnPoint(-1, 5, {5.0f, 0.0f, 0.0f});
    Players().AddSpawnPoint(-1, 9, {9.0f, 0.0f, 0.0f});
    // Team points count only where the match has teams.
    Players().AddSpawnPoint(0, 3, {3.0f, 0.0f, 0.0f});
    // The team is the high half of each byte, yet all of them draw from one shared counter. Picks
    // 0 to 4 over three points give indices 0, 1, 2, 0, 1. The failed pick at the start did not
    // advance the counter, or the first result would be 9.
    const std::uint8_t teams[] = {0x01, 0x11, 0x21, 0x01, 0x11};
    const float expected[] = {5.0f, 9.0f, 12.0f, 5.0f, 9.0f};
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Players().PickSpawnPoint(teams[i], out));
        EXPECT_FLOAT_EQ(out.x, expected[i]) << i;
    }
    // A second add overwrites; removing an absent id does nothing.
    Players().AddSpawnPoint(-1, 9, {90.0f, 0.0f, 0.0f});
    Players().RemoveSpawnPoint(-1, 5);
    Players().RemoveSpawnPoint(-1, 77);
    // The counter goes on: pick 6 of the two points left is the second.
    ASSERT_TRUE(Players().PickSpawnPoint(0x01, out));
    EXPECT_FLOAT_EQ(out.x, 12.0f);
    ASSERT_TRUE(Players().PickSpawnPoint(0x01, out));
    EXPECT_FLOAT_EQ(out.x, 90.0f);
}

TEST_F(PlayerListTest, ATeamWithoutPointsFallsBackToTheGeneralOnes)
{
    world.Clear();
    StartWorld(GAME_MODE_TEAM_DEATHMATCH);
    Players().AddSpawnPoint(-1, 20, {1.0f, 0.0f, 0.0f});
    Players().AddSpawnPoint(0, 21, {2.0f, 0.0f, 0.0f});
    // Team 2 has the parity of team 0.
    Players().AddSpawnPoint(2, 22, {3.0f, 0.0f, 0.0f});
    CVector3 out;
    // Team 1 has odd parity and no points of its own, so it takes the general one. The counter is
    // shared with the team points: the next pick takes index 1 % 2 = 1, id 22, and the last one
    // takes 2 % 2 = 0, id 21.
    ASSERT_TRUE(Players().PickSpawnPoint(0x11, out));
    EXPECT_FLOAT_EQ(out.x, 1.0f);
    ASSERT_TRUE(Players().PickSpawnPoint(0x01, out));
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    ASSERT_TRUE(Players().PickSpawnPoint(0x21, out));
    EXPECT_FLOAT_EQ(out.x, 2.0f);
}

TEST_F(PlayerListTest, PlayerSpawnEntitiesRegisterTheirPlaceWhileTheyLive)
{
    const CHandle<CEntity> spawn = Spawn("PLAYER_SPAWN", {4.0f, 0.0f, 6.0f});
    ASSERT_TRUE(spawn.IsValid());
    CVector3 out;
    ASSERT_TRUE(Players().PickSpawnPoint(0x01, out));
    EXPECT_FLOAT_EQ(out.z, 6.0f);
    // Destroying the entity must withdraw its point as well, or players could respawn at a place
    // that no longer exists. The id is read while the handle still resolves.
    Entities().DestroyEntityNow(spawn.Get()->GetId(), false);
    EXPECT_FALSE(Players().PickSpawnPoint(0x01, out));
}

TEST_F(PlayerListTest, TheNearestLivingPlayerWithinTheSquaredDistance)
{
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {0.0f, 0.0f, 0.0f});
    Activate(0, {6.0f, 0.0f, 0.0f});
    Activate(1, {0.0f, 0.0f, 3.0f});
    Activate(2, {1.0f, 0.0f, 0.0f});
    Players().SetPlayerState(2, PLAYER_STATE_DEAD);
    float smallest = 1000.0f;
    // The squared distances are 36, 9 and 1, but the closest player is dead, so slot 1 wins with
    // 9. A bound of exactly -1 means no limit.
    EXPECT_EQ(Players().FindNearestPlayer(enemy, -1.0f, &smallest), &Player(1));
    EXPECT_FLOAT_EQ(smallest, 9.0f);
    EXPECT_EQ(Players().FindNearestPlayer(enemy, 25.0f), &Player(1));
    Players().SetPlayerState(1, PLAYER_STATE_INACTIVE);
    // The bound is itself squared: 25 reaches 5 units, and the remaining living player is 6 away,
    // 36 squared.
    EXPECT_EQ(Players().FindNearestPlayer(enemy, 25.0f), nullptr);
    EXPECT_EQ(Players().FindNearestPlayer(enemy, -1.0f), &Player(0));
    // Another negative bound finds nobody; a gone entity neither.
    EXPECT_EQ(Players().FindNearestPlayer(enemy, -4.0f), nullptr);
    EXPECT_EQ(Players().FindNearestPlayer(CHandle<CEntity>(), -1.0f), nullptr);
}

TEST_F(PlayerListTest, ShotLinesFindThePointsAheadWithinTheDistance)
{
    Activate(0, {0.0f, 0.0f, 0.0f});
    struct SCase {
        const char* what;
        float facing;
        std::uint8_t amount;
        CVector3 point;
        float maxDistance;
        bool found;
    };
    // Facing 0 looks along +z and 90 along +x, and the limit applies to the sideways distance from
    // the line. A point square across has a dot product of zero and still counts as ahead. A point
    // on the player has no direction to normalise and must match even with a limit of 0. A fire
    // amount of 63 is still inside the dead zone, while 64 is outside it.
    const SCase cases[] = {
        {"ahead and aside", 0.0f, 255, {1.0f, 0.0f, 10.0f}, 2.0f, true},
        {"aside beyond the distance", 0.0f, 255, {3.0f, 0.0f, 10.0f}, 2.0f, false},
        {"behind", 0.0f, 255, {0.0f, 0.0f, -10.0f}, 2.0f, false},
        {"square across", 90.0f, 255, {0.0f, 0.0f, 1.0f}, 2.0f, true},
        {"on the player", 0.0f, 255, {0.0f, 0.0f, 0.0f}, 0.0f, true},
        {"fire at the dead zone", 0.0f, 63, {0.0f, 0.0f, 10.0f}, 2.0f, false},
        {"fire just past it", 0.0f, 64, {0.0f, 0.0f, 10.0f}, 2.0f, true},
    };
    std::vector<SPlayerShotLine> lines;
    for (const SCase& c : cases) {
        // The same vector is passed on every round. The search replaces its content, as the empty
        // result at the end of this test shows.
        Players().SetPlayerInput(0, Firing(c.facing, c.amount));
        EXPECT_EQ(Players().FindPlayersFiringAt(c.point, c.maxDistance, lines), c.found ? 1u : 0u) << c.what;
    }
    Players().SetPlayerInput(0, Firing(0.0f, 255));
    ASSERT_EQ(Players().FindPlayersFiringAt({1.0f, 0.0f, 10.0f}, 2.0f, lines), 1u);
    // The direction is a flat vector whose y holds the world's z, so facing 0 gives (0, 1).
    EXPECT_FLOAT_EQ(lines[0].direction.y, 1.0f);
    EXPECT_NEAR(lines[0].direction.x, 0.0f, 1e-6f);
    // Only the living fire.
    Players().SetPlayerState(0, PLAYER_STATE_DEAD);
    EXPECT_EQ(Players().FindPlayersFiringAt({0.0f, 0.0f, 10.0f}, 2.0f, lines), 0u);
    EXPECT_TRUE(lines.empty());
}

TEST_F(PlayerListTest, APointStraightDownTheShotLineIsFoundWhenRoundingPutsTheCosineAboveOne)
{
    // At 1 degree and 7 units the normalised dot product rounds to 1.0000001.
    Activate(0, {0.0f, 0.0f, 0.0f});
    Players().SetPlayerInput(0, Firing(1.0f, 255));
    const float radians = 1.0f * (3.14159265358979f / 180.0f);
    // The point lies exactly on the line, so its sideways distance should be zero and the tiny
    // limit suffices. A cosine slightly above one turns an arc cosine, or the root of 1 - cos²,
    // into NaN, and every ordered comparison with NaN is false, which would lose the point.
    const CVector3 point(std::sin(radians) * 7.0f, 0.0f, std::cos(radians) * 7.0f);
    std::vector<SPlayerShotLine> lines;
    EXPECT_EQ(Players().FindPlayersFiringAt(point, 0.001f, lines), 1u);
}

TEST_F(PlayerListTest, NonFiniteAnglesFromAClientBecomeZero)
{
    SPlayerInput input;
    input.moveAngle = 0x7E00;   // NaN
    input.facingAngle = 0x7C00; // +infinity
    input.fireAngle = 0xFC00;   // -infinity
    // The amount and the buttons are set to show that bad angles do not discard the whole input:
    // each angle is replaced by itself and the rest is kept.
    input.moveAmount = 200;
    input.buttons = 0x5;
    Players().SetPlayerInput(4, input);
    const SPlayerInput* kept = Players().GetPlayerInput(4);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->moveAngle, 0);
    EXPECT_EQ(kept->facingAngle, 0);
    EXPECT_EQ(kept->fireAngle, 0);
    EXPECT_EQ(kept->moveAmount, 200);
    EXPECT_EQ(kept->buttons, 0x5);
    // Finite angles stay as sent; the one before is kept until the step.
    SPlayerInput next;
    next.facingAngle = FloatToHalf(-90.0f);
    Players().SetPlayerInput(4, next);
    EXPECT_EQ(Player(4).GetInput().facingAngle, FloatToHalf(-90.0f));
    // Setting an input moves the current one to previous, so changes between the two can be seen
    // until the step. The step then makes both equal, so a press does not count as new again.
    EXPECT_EQ(Player(4).GetPreviousInput().moveAmount, 200);
    Players().Update(kStep);
    EXPECT_EQ(Player(4).GetPreviousInput(), Player(4).GetInput());
    EXPECT_EQ(Players().GetPlayerInput(8), nullptr);
}

TEST_F(PlayerListTest, PlayerInformationReachesTheRebuiltAvatar)
{
    SProfileData info;
    const char16_t name[] = u"Ama";
    // The end of the array lies behind its terminating zero, so the terminator is copied too.
    std::copy(std::begin(name), std::end(name), info.nickname);
    info.gold = 1500000;
    info.medals = 5000;
    info.selectedMask = 0x1207;
    Players().SetPlayerState(0, PLAYER_STATE_ACTIVE);
    // Applying the profile rebuilds the avatar, and its entity id must survive that. It is
    // compared below and again in the network record.
    const std::uint16_t id = Avatar(0).GetId();
    auto* damage = static_cast<CComponentTakeDamage*>(Avatar(0).GetComponent(COMPONENT_TAKE_DAMAGE));
    ASSERT_NE(damage, nullptr);
    Players().ApplyPlayerInfo(0, info, true);

    EXPECT_EQ(Player(0).GetName(), u"Ama");
    EXPECT_EQ(Avatar(0).GetId(), id);
    EXPECT_EQ(Avatar(0).GetOwnerPlayerIndex(), 0);
    // Components are fetched after the profile is applied, since pointers taken before the rebuild
    // may belong to the old avatar. The purse is capped: 1500000 gold becomes 999999 and 5000
    // medals become 999.
    const auto* inventory = static_cast<CComponentInventory*>(Avatar(0).GetComponent(COMPONENT_INVENTORY));
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->GetGold(), 999999u);
    EXPECT_EQ(inventory->GetMedals(), 999u);
    const auto* customization =
        dynamic_cast<CComponentCustomization*>(Avatar(0).GetComponent(COMPONENT_CUSTOMIZATION));
    ASSERT_NE(customization, nullptr);
    // Of the mask 0x1207 the value 7 remains, and it is repeated in all four bytes of the word.
    EXPECT_EQ(customization->GetCustomizationWord(), 0x07070707u);
    for (const auto choice : {CComponentCustomization::kAttachable1, CComponentCustomization::kAttachable2,
                              CComponentCustomization::kTexture1, CComponentCustomization::kTexture2})
        EXPECT_TRUE(customization->IsForced(choice)) << choice;
    EXPECT_EQ(Player(0).GetSelectedMask(), 7);

    SNetOwnerEntry record;
    // The timer must start before the record is written, because its flag is set while the timer
    // runs. Comparing the whole flags field also shows that no other flag is set.
    Players().StartDoorTimer(0);
    Player(0).SetMapNode(4);
    Player(0).WriteState(record);
    EXPECT_EQ(record.flags, SNetOwnerEntry::kFlagDoorTimer);
    EXPECT_EQ(record.mapNode, 4);
    EXPECT_EQ(record.selectedMask, 7);
    EXPECT_EQ(record.entityId, id);
    // The door timer runs out after half a second.
    for (int tick = 0; tick < 16; ++tick)
        Players().Update(kStep);
    EXPECT_FLOAT_EQ(Player(0).GetDoorTimer(), 0.0f);

    CSnapshot snapshot;
    Players().WritePlayerEntries(snapshot);
    EXPECT_TRUE(snapshot.GetPlayerData()[0].present);
    EXPECT_EQ(std::u16string(snapshot.GetPlayerData()[0].name), u"Ama");
    EXPECT_FALSE(snapshot.GetPlayerData()[1].present);
}

TEST_F(PlayerListTest, AGodIndexBeyondTheTableOrTheGameInfosGodsMakesNoLoaAndNoSkills)
{
    struct SCase {
        std::uint32_t gods;
        std::uint8_t god;
        bool loa;
        std::int32_t skills;
    };
    // The game info's gods only grow, so the cases go by god count.
    const SCase cases[] = {{4, 4, false, 2}, {4, 3, true, 2}, {16, 3, true, 2}, {16, 16, false, 0},
                           {16, 200, false, 0}};
    CGameInfo* gameInfo = world.GetArchetypeManager()->GetGameInfo();
    for (const SCase& c : cases) {
        while (gameInfo->GetGods().size() < c.gods)
            gameInfo->AddGod("GOD");
        SProfileData info;
        info.selectedGod = c.god;
        for (int god = 0; god < SProfileData::kGodCount; ++god) {
            // The skill flags form one flat array, with a run of kSkillsPerGod entries for each
            // god. Two flags set per god give the expected count of 2 for any index inside the
            // table.
            info.godSkillUnlocked[god * SProfileData::kSkillsPerGod + 2] = 1;
            info.godSkillUnlocked[god * SProfileData::kSkillsPerGod + 9] = 1;
        }
        Players().ApplyPlayerInfo(1, info, false);
        const auto* loa = static_cast<const CComponentLoa*>(Avatar(1).GetComponent(COMPONENT_LOA));
        // The component itself is there in each case; it is the loa inside it that is null for an
        // index out of range.
        ASSERT_NE(loa, nullptr);
        EXPECT_EQ(loa->GetLoa() != nullptr, c.loa) << int(c.god) << " of " << c.gods;
        if (c.loa) {
            EXPECT_EQ(loa->GetGodIndex(), c.god);
        }
        const auto* level = static_cast<const CComponentLevel*>(Avatar(1).GetComponent(COMPONENT_LEVEL));
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->GetAssignedSkillCount(), c.skills) << int(c.god);
    }
}

TEST_F(PlayerListTest, ARespawnKeepsThePurseAndRestoresHealth)
{
    SProfileData info;
    info.gold = 100;
    Players().SetPlayerState(0, PLAYER_STATE_ACTIVE);
    Players().ApplyPlayerInfo(0, info, false);
    // The gold changes on the avatar and not in the profile, which still says 100. A respawn has
    // to carry 450 back into the profile before the avatar is set up again, or the player would
    // lose what was earned.
    static_cast<CComponentInventory*>(Avatar(0).GetComponent(COMPONENT_INVENTORY))->SetGold(450);
    static_cast<CComponentTakeDamage*>(Avatar(0).GetComponent(COMPONENT_TAKE_DAMAGE))->SetHealth(1.0f);
    Players().SetPlayerState(0, PLAYER_STATE_DEAD);
    Players().RespawnPlayer(0, {7.0f, 0.0f, 2.0f});
    EXPECT_EQ(Player(0).GetState(), PLAYER_STATE_ACTIVE);
    EXPECT_EQ(Player(0).GetProfile().gold, 450u);
    EXPECT_EQ(static_cast<CComponentInventory*>(Avatar(0).GetComponent(COMPONENT_INVENTORY))->GetGold(), 450u);
    EXPECT_FLOAT_EQ(Avatar(0).GetPosition().x, 7.0f);
    const auto* damage = static_cast<CComponentTakeDamage*>(Avatar(0).GetComponent(COMPONENT_TAKE_DAMAGE));
    EXPECT_FALSE(damage->IsDead());
    EXPECT_GT(damage->GetHealth(), 1.0f);
}

TEST_F(PlayerListTest, VisibilityNeedsAPlayerInGameAndLooksThroughTheFrustumOrTheRoom)
{
    const CSphere near({10.0f, 0.0f, 10.0f}, 1.0f);
    const CSphere far({80.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_FALSE(Players().IsVisibleToAnyPlayer(near, -1, false));
    Activate(2, {0.0f, 0.0f, 0.0f});
    // The frustum is built during the step, so the activated player sees nothing reliable before
    // it.
    Players().Update(kStep);
    struct SCase {
        CSphere sphere;
        bool visible;
    };
    // The last two cases share a centre and differ in radius. With radius 40 the sphere reaches
    // from z = 60 back to z = 20, which is inside the view, while radius 1 ends at 59.
    const SCase cases[] = {{near, true},
                           {{{20.0f, 0.0f, 0.0f}, 0.5f}, true},
                           {{{0.0f, 0.0f, -20.0f}, 0.5f}, true},
                           {far, false},
                           {{{0.0f, 0.0f, 60.0f}, 1.0f}, false},
                           // A big enough sphere reaches in.
                           {{{0.0f, 0.0f, 60.0f}, 40.0f}, true}};
    for (const SCase& c : cases)
        EXPECT_EQ(Players().IsVisibleToAnyPlayer(c.sphere, -1, false), c.visible) << c.sphere.centre.x << ","
                                                                                  << c.sphere.centre.z;
    // The frustum follows the avatar only from the next step on.
    Players().PlacePlayer(2, {80.0f, 0.0f, 0.0f}, false);
    EXPECT_FALSE(Players().IsVisibleToAnyPlayer(far, -1, false));
    Players().Update(kStep);
    EXPECT_TRUE(Players().IsVisibleToAnyPlayer(far, -1, false));
    EXPECT_FALSE(Players().IsVisibleToAnyPlayer(near, -1, false));
}

TEST_F(PlayerListTest, ARoomSharedWithAPlayerMakesAnEntityVisibleWithRooms)
{
    const CRandomDungeon& dungeon = LoadDungeon();
    const CVector3 at = RoomCellCentre(dungeon);
    const std::int32_t room = dungeon.GetRoomIdAt(at);
    Activate(0, at);
    Players().Update(kStep);
    // At 200 units away the frustum cannot reach the sphere, so a positive answer can come from
    // the room alone. It needs the rooms flag and a matching id, and -1 matches nobody.
    const CSphere away({at.x + 200.0f, 0.0f, at.z}, 1.0f);
    EXPECT_TRUE(Players().IsVisibleToAnyPlayer(away, room, true));
    EXPECT_FALSE(Players().IsVisibleToAnyPlayer(away, room, false));
    EXPECT_FALSE(Players().IsVisibleToAnyPlayer(away, room + 1, true));
    EXPECT_FALSE(Players().IsVisibleToAnyPlayer(away, -1, true));

    // The entity manager asks the same: an enemy in the room is updated, one elsewhere is not.
    const CHandle<CEntity> inRoom = Spawn("ENEMY", {at.x + 200.0f, 0.0f, at.z}, {}, false, room);
    const CHandle<CEntity> elsewhere = Spawn("ENEMY", {at.x + 200.0f, 0.0f, at.z}, {}, false, -1);
    const CHandle<CEntity> seen = Spawn("ENEMY", {at.x + 3.0f, 0.0f, at.z}, {}, false, -1);
    Entities().BuildUpdateList();
    const std::vector<CEntity*>& updated = Entities().GetUpdateList();
    const auto has = [&](const CHandle<CEntity>& entity) {
        return std::find(updated.begin(), updated.end(), entity.Get()) != updated.end();
    };
    // The manager takes rooms into account when the dungeon uses them, so the expectation follows
    // the dungeon that was loaded.
    EXPECT_EQ(dungeon.UsesRooms(), has(inRoom));
    EXPECT_FALSE(has(elsewhere));
    EXPECT_TRUE(has(seen));
}

TEST_F(PlayerListTest, RelevanceFrustumsCentreOnTheViewEntityOnceAStep)
{
    Activate(0, {0.0f, 0.0f, 0.0f});
    const CHandle<CEntity> other = Spawn("WORLD_ENEMY", {100.0f, 0.0f, 0.0f});
    const CSphere atOther({100.0f, 0.0f, 0.0f}, 0.5f);
    // The nearest edge of this sphere is at 25.5. The half widths are 30 * 4/3 / 2 = 20, then 30
    // for the 45 volume and 40 for the 60 one, so it lies outside the first and inside the other
    // two.
    const CSphere rim({26.0f, 0.0f, 0.0f}, 0.5f);
    EXPECT_NE(Player(0).GetViewFrustum().ClassifySphere(CSphere({0.0f, 0.0f, 0.0f}, 0.5f)), CFrustum::OUTSIDE);
    // 30 wide by 4/3 reaches 20 to the side, 45 and 60 farther.
    EXPECT_EQ(Player(0).GetViewFrustum().ClassifySphere(rim), CFrustum::OUTSIDE);
    EXPECT_NE(Player(0).GetFocusViewFrustum().ClassifySphere(rim), CFrustum::OUTSIDE);
    EXPECT_NE(Player(0).GetFarViewFrustum().ClassifySphere(rim), CFrustum::OUTSIDE);
    Player(0).SetViewEntity(other);
    // No step has run since the view entity was set, so the setter itself must make the frustums
    // follow. The loss of the entity further down is noticed with a step.
    EXPECT_NE(Player(0).GetFarViewFrustum().ClassifySphere(atOther), CFrustum::OUTSIDE);
    // A gone view entity leaves the avatar at the centre again.
    Entities().DestroyEntityNow(other.Get()->GetId(), false);
    Players().Update(kStep);
    EXPECT_EQ(Player(0).GetFarViewFrustum().ClassifySphere(atOther), CFrustum::OUTSIDE);
    Player(0).ResetView();
    std::uint16_t id = 0;
    Player(0).WriteViewEntityId(id);
    EXPECT_EQ(id, Avatar(0).GetId());
}

TEST_F(PlayerListTest, DebugDrawingShowsTheNearAndFarViewOfEveryPlayerInGame)
{
    CBoxDrawer drawer;
    Activate(1, {0.0f, 0.0f, 0.0f});
    Players().DebugDraw(drawer);
    EXPECT_TRUE(drawer.halfSizes.empty());
    Players().SetDebugDraw(true);
    Players().DebugDraw(drawer);
    ASSERT_EQ(drawer.halfSizes.size(), 2u);
    // Without focus points the 30 volume, then the 60 one, both red.
    const float near = std::max(drawer.halfSizes[0].x, drawer.halfSizes[0].y);
    const float far = std::max(drawer.halfSizes[1].x, drawer.halfSizes[1].y);
    EXPECT_NEAR(near, 20.0f, 1e-3f);
    EXPECT_NEAR(far, 40.0f, 1e-3f);
    EXPECT_FLOAT_EQ(drawer.colors[0].r, 1.0f);
    EXPECT_FLOAT_EQ(drawer.colors[0].g, 0.0f);
}

// Counts the text draws.
class CTextCounter : public TestSupport::CNullDbgDraw {
public:
    void DrawText(const CVector2&, float, const CColor&, int, const char*, ...) override { ++texts; }
    int texts = 0;
};

TEST_F(PlayerListTest, TheStatsTextIsForTheAvatarsOnlyAndOnlyWhileACameraIsActive)
{
    const CHandle<CEntity> enemy = Spawn("ENEMY");
    // Each call builds its own stats component and a new counter, so the result is the number of
    // texts from a single draw.
    const auto texts = [](CEntity& entity) {
        CComponentStats stats(&entity, nullptr);
        CTextCounter drawer;
        stats.DebugDraw(drawer);
        return drawer.texts;
    };
    // A server has no view: nothing.
    ASSERT_EQ(Engine::GetActiveCamera(), nullptr);
    EXPECT_EQ(texts(Avatar(0)), 0);
    {
        Engine::CCamera camera(nullptr);
        // Applying makes this the active camera. The block ends its life, and its destruction must
        // clear the global pointer, or later draws would use a dead object.
        camera.Apply();
        EXPECT_EQ(texts(Avatar(0)), 1);
        EXPECT_EQ(texts(Avatar(7)), 1);
        EXPECT_EQ(texts(*enemy.Get()), 0);
    }
    EXPECT_EQ(Engine::GetActiveCamera(), nullptr);
    EXPECT_EQ(texts(Avatar(7)), 0);
}

TEST_F(PlayerListTest, TheRulesReadTheSlotsAvatarsAndLevelStatsOfPlayersInTheGame)
{
    const CWorldRulesLinks links(world);
    SScoreCounters stats;
    EXPECT_FALSE(links.GetLevelStats(0, stats)) << "an inactive slot has no player in the game";
    Activate(0, {0.0f, 0.0f, 0.0f});
    // The nine is there to be overwritten: a call that returned true without filling the record
    // would leave it standing.
    stats.shots = 9;
    ASSERT_TRUE(links.GetLevelStats(0, stats));
    EXPECT_EQ(stats.shots, 0) << "the avatar's record, zero at the start";
    EXPECT_FALSE(links.GetLevelStats(8, stats));
    EXPECT_EQ(links.GetAvatar(3).Get(), &Avatar(3));
    EXPECT_FALSE(links.GetAvatar(8).IsValid());
    EXPECT_FALSE(links.GetAvatar(255).IsValid());
    EXPECT_EQ(links.GetPinDef(0xFFFFFFFFu), nullptr);
}

TEST_F(PlayerListTest, LevelStatsComeFromTheAvatarElseAreZero)
{
    SScoreCounters stats;
    stats.shots = 9;
    // Slot 0 is inactive here, and the player still answers from its avatar's record. The check
    // for being in the game belongs to the rules links and not to this call.
    Player(0).GetLevelStats(stats);
    EXPECT_EQ(stats.shots, 0);
    world.Clear();
    // A player built with a null first argument has no avatar to read. It must still clear the
    // caller's record, and its Init must report failure instead of going on.
    CPlayer orphan(nullptr, 3);
    stats.score = 5;
    orphan.GetLevelStats(stats);
    EXPECT_EQ(stats.score, 0u);
    EXPECT_FALSE(orphan.Init(true));
}

} // namespace
