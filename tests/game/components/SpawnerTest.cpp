// Spawners and player spawn points on a headless server world with the
// game's own classes, driven step by step; the deaths and pickups of what
// they spawn are the world events the rest of the game would raise. The
// test archetypes are always updated, as if a player stood by.

#include "game/components/interaction/ComponentPlayerSpawn.h"
#include "game/components/interaction/ComponentSpawner.h"
#include "game/dungeon/RandomDungeon.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/SpawnerTestUtil.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace DamageTest;

namespace {

// A flat 16 x 16-cell level whose blocked cells the test chooses.
class CBlockedDungeon : public CRandomDungeon {
public:
    // A 16 x 16 grid stored row by row. The cell vector must hold width times height entries,
    // because Block computes its index from that size.
    CBlockedDungeon()
    {
        layout.width = 16;
        layout.height = 16;
        layout.cells.resize(16 * 16);
    }
    // Turns a world position into its cell and marks that cell as wall. The position must lie on
    // the grid. Cell (3, 2), for example, is entry 2 * 16 + 3 = 35.
    void Block(const CVector3& position)
    {
        const CIntVector2 cell = WorldToCell(position);
        // The wall bit is added with an or, so other flags survive and blocking a cell twice
        // changes nothing.
        layout.cells[static_cast<std::size_t>(cell.y * 16 + cell.x)].flags |= SDungeonCell::kWall;
    }
};

class SpawnerTest : public DamageWorld {
protected:
    SpawnerTest()
    {
        // Chosen in the constructor, before SetUp starts the world and loads the archetypes.
        UseGameClasses(COMPONENT_SPAWNER);
        UseGameClasses(COMPONENT_PLAYERSPAWN);
    }
    void SetUp() override { StartSpawnerWorld(GAME_MODE_COOP); }
    void TearDown() override
    {
        // A test's dungeon is a local of the test body and is already destroyed when TearDown
        // runs, so the world must let go of the pointer first.
        world.dungeon = nullptr;
        // Releasing goes through the world's archetype manager, so it has to come before the base
        // class takes the world down.
        for (const std::string& name : held)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        DamageWorld::TearDown();
    }
    // Takes the mode as a parameter so that a derived fixture can run the same archetypes in
    // another game mode. The files load through the manager of the started world, hence the order.
    void StartSpawnerWorld(std::int32_t mode)
    {
        StartWorld(mode);
        SpawnerTestUtil::LoadFiles(*world.GetArchetypeManager(),
                                   {"Item", "FoeA", "FoeB", "Puff", "Pedestal", "Sequence", "Stream", "Idle",
                                    "Offsets", "Stand", "EvenSpawn", "OddSpawn"});
    }
    // Acquires the archetype before spawning from it and notes the name for TearDown. Each call
    // adds its own entry, so a name placed twice, such as SPN_OFFSETS, is also released twice.
    CHandle<CEntity> Place(const std::string& name, const CVector3& at = {})
    {
        EXPECT_TRUE(world.GetArchetypeManager()->AcquireArchetypeByName(name)) << name;
        held.push_back(name);
        return Spawn(name, at);
    }
    // Gives null both for an entity that is gone and for one without a spawner component, so
    // callers can assert on the result.
    static CComponentSpawner* SpawnerOf(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentSpawner*>(entity.Get()->GetComponent(COMPONENT_SPAWNER))
                            : nullptr;
    }
    // World steps for that many seconds.
    void Run(float seconds)
    {
        // Thirty steps make a second. The added half rounds to the nearest step, so a product just
        // under a whole number loses none: 4.9 seconds are 147 steps, 0.2 seconds are 6.
        for (int i = 0; i < static_cast<int>(seconds * 30.0f + 0.5f); ++i)
            Step();
    }
    std::vector<CEntity*> Live(const std::string& name) { return SpawnerTestUtil::Live(Entities(), name); }
    // What the rest of the game does when a spawned entity dies or is taken.
    void Remove(CEntity* entity, std::int32_t event)
    {
        // The id is read first because the event needs it after the entity has been given up for
        // destruction.
        const std::uint16_t id = entity->GetId();
        Entities().DestroyEntity(entity, false, true);
        world.BroadcastWorldEvent(SWorldEvent(event, id));
    }
    static std::uint32_t SnapshotFlags(CComponentSpawner& spawner)
    {
        SNetEntityState state;
        // Cleared beforehand so that the returned bits are just those the spawner wrote.
        state.flags = 0;
        spawner.WriteSnapshot(state);
        return state.flags;
    }

    // One entry per acquire, duplicates included, to keep acquires and releases balanced.
    std::vector<std::string> held;
};

TEST_F(SpawnerTest, APedestalRefillsFiveSecondsAfterItsItemIsTaken)
{
    const CHandle<CEntity> pedestal = Place("SPN_PEDESTAL", CVector3(3.0f, 0.0f, 5.0f));
    CComponentSpawner* spawner = SpawnerOf(pedestal);
    ASSERT_NE(spawner, nullptr);
    // Taken before any step: the pedestal already reports refilling although nothing has lain on
    // it yet.
    EXPECT_NE(SnapshotFlags(*spawner) & CComponentSpawner::kSnapshotRefilling, 0u) << "before the first spawn";
    Step();
    std::vector<CEntity*> items = Live("SPN_ITEM");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(Live("SPN_PUFF").size(), 1u) << "the effect comes with every spawn";
    EXPECT_FLOAT_EQ(items[0]->GetPosition().x, 3.0f);
    EXPECT_EQ(spawner->GetState(), CComponentSpawner::STATE_WAITING);
    EXPECT_EQ(SnapshotFlags(*spawner), 0u) << "nothing while the item lies there";

    // The pickup of something it did not spawn changes nothing.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_PICKED, Live("SPN_PUFF")[0]->GetId()));
    // Longer than the five-second refill, so a timer wrongly started by the puff's pickup would
    // show as a second item.
    Run(6.0f);
    EXPECT_EQ(Live("SPN_ITEM").size(), 1u);

    Remove(items[0], WORLD_EVENT_ENTITY_PICKED);
    EXPECT_EQ(SnapshotFlags(*spawner), CComponentSpawner::kSnapshotRefilling);
    EXPECT_TRUE(spawner->GetSpawned().empty());
    // The two runs bracket the delay: nothing after 4.9 seconds, the new item by 5.1.
    Run(4.9f);
    EXPECT_TRUE(Live("SPN_ITEM").empty());
    Run(0.2f);
    EXPECT_EQ(Live("SPN_ITEM").size(), 1u);
    // The first puff was never removed, so the second spawn brings the count to two.
    EXPECT_EQ(Live("SPN_PUFF").size(), 2u);
}

TEST_F(SpawnerTest, ASequenceWaitsForEachDeathThenFinishes)
{
    const CHandle<CEntity> point = Place("SPN_SEQUENCE");
    CComponentSpawner* spawner = SpawnerOf(point);
    ASSERT_NE(spawner, nullptr);
    Step();
    std::vector<CEntity*> first = Live("SPN_FOE_A");
    ASSERT_EQ(first.size(), 1u);
    // A lives: B does not come, however long it takes.
    Run(10.0f);
    EXPECT_TRUE(Live("SPN_FOE_B").empty());

    Remove(first[0], WORLD_EVENT_ENTITY_DEAD);
    // The four-second wait for B counts from A's death; the ten seconds A lived earn it nothing. B
    // is absent at 3.9 seconds and present by 4.1.
    Run(3.9f);
    EXPECT_TRUE(Live("SPN_FOE_B").empty());
    Run(0.2f);
    std::vector<CEntity*> second = Live("SPN_FOE_B");
    ASSERT_EQ(second.size(), 1u);
    // The sequence is finished as soon as its last entry has spawned, while B is still alive.
    EXPECT_EQ(spawner->GetState(), CComponentSpawner::STATE_FINISHED);

    // Finished and no pickup spawner: B's death starts nothing again.
    Remove(second[0], WORLD_EVENT_ENTITY_DEAD);
    Run(10.0f);
    EXPECT_TRUE(Live("SPN_FOE_A").empty());
    EXPECT_TRUE(Live("SPN_FOE_B").empty());
    EXPECT_EQ(spawner->GetState(), CComponentSpawner::STATE_FINISHED);
}

TEST_F(SpawnerTest, ALoopingStreamHoldsItsTimerWhileThreeLive)
{
    const CHandle<CEntity> point = Place("SPN_STREAM");
    CComponentSpawner* spawner = SpawnerOf(point);
    ASSERT_NE(spawner, nullptr);
    Step();
    // The first step brings A, then B and A follow about a second apart, which makes two A and one
    // B.
    Run(2.05f);
    EXPECT_EQ(Live("SPN_FOE_A").size(), 2u) << "the loop starts over after B";
    EXPECT_EQ(Live("SPN_FOE_B").size(), 1u);
    Run(5.0f);
    EXPECT_EQ(spawner->GetSpawned().size(), 3u) << "held at the limit";
    EXPECT_EQ(Live("SPN_FOE_A").size() + Live("SPN_FOE_B").size(), 3u);

    // Five seconds at the limit must not have been saved up. If they had, the replacement would
    // appear at once instead of between 0.9 and 1.1 seconds after the death.
    Remove(Live("SPN_FOE_A")[0], WORLD_EVENT_ENTITY_DEAD);
    Run(0.9f);
    EXPECT_EQ(spawner->GetSpawned().size(), 2u) << "the timer starts from 0 after the death";
    Run(0.2f);
    EXPECT_EQ(spawner->GetSpawned().size(), 3u);
}

TEST_F(SpawnerTest, SpawnedEnemiesWakeAfterOneSecond)
{
    Place("SPN_SEQUENCE");
    Step();
    std::vector<CEntity*> foes = Live("SPN_FOE_A");
    ASSERT_EQ(foes.size(), 1u);
    // Read right after the spawning step, before the delay has started to run down.
    EXPECT_NEAR(foes[0]->GetActivationDelay(), CComponentSpawner::kEnemyActivationDelay, 1e-5f);
    Run(1.05f);
    EXPECT_TRUE(foes[0]->IsActive());
    EXPECT_LE(foes[0]->GetActivationDelay(), 0.0f);
}

TEST_F(SpawnerTest, AnIdleSpawnerWaitsForItsDriverWhoMayResetAndExtendIt)
{
    const CHandle<CEntity> point = Place("SPN_IDLE");
    CComponentSpawner* spawner = SpawnerOf(point);
    ASSERT_NE(spawner, nullptr);
    Run(20.0f);
    EXPECT_TRUE(Live("SPN_FOE_A").empty());

    // Driven from outside: two entries of its own beside none of the file's.
    spawner->AddSpawnEntry("SPN_FOE_B", 0.0f, true);
    // This name has no archetype. Its entry is still accepted and is only found wanting when its
    // turn to spawn comes.
    spawner->AddSpawnEntry("SPN_NOBODY", 0.0f, true);
    ASSERT_EQ(spawner->GetSequence().size(), 2u);
    EXPECT_EQ(spawner->GetSequence()[0].dropBit, 0u);
    // Called directly, SpawnNext needs no timer and works through the entries in order. The failed
    // second entry still uses up its turn, so two calls finish the sequence.
    spawner->SpawnNext();
    spawner->SpawnNext();
    EXPECT_EQ(Live("SPN_FOE_B").size(), 1u);
    EXPECT_EQ(spawner->GetSpawned().size(), 1u) << "an unknown name spawns nothing and tracks nothing";
    EXPECT_EQ(spawner->GetState(), CComponentSpawner::STATE_FINISHED);

    // Only progress and tracking go back to the start. The added entries stay, which is why the
    // next SpawnNext brings SPN_FOE_B again.
    spawner->Reset();
    EXPECT_EQ(spawner->GetState(), CComponentSpawner::STATE_WAITING);
    EXPECT_EQ(spawner->GetSequenceIndex(), 0u);
    EXPECT_TRUE(spawner->GetSpawned().empty());
    EXPECT_EQ(Live("SPN_FOE_B").size(), 1u) << "Reset forgets, it does not destroy";

    // Two foes now live, but only this new one is tracked; the earlier one was forgotten by Reset.
    spawner->SpawnNext();
    ASSERT_EQ(spawner->GetSpawned().size(), 1u);
    spawner->DestroySpawnedAndReset();
    Step();
    EXPECT_EQ(Live("SPN_FOE_B").size(), 1u) << "only the tracked one goes";
    EXPECT_TRUE(spawner->GetSpawned().empty());
}

TEST_F(SpawnerTest, BlockedCellsPassTheSpawnOnAndAllBlockedSkipsIt)
{
    CBlockedDungeon dungeon;
    world.dungeon = &dungeon;
    const CVector3 at(1.0f, 0.0f, 1.0f);
    const CHandle<CEntity> point = Place("SPN_OFFSETS", at);
    CComponentSpawner* spawner = SpawnerOf(point);
    ASSERT_NE(spawner, nullptr);
    // Two of the three blocked: whichever the draw starts at, the free one wins.
    dungeon.Block(at + CVector3(2.0f, 0.0f, 0.0f));
    dungeon.Block(at + CVector3(6.0f, 0.0f, 0.0f));
    // The free offset has to win on every draw, so several spawns are made. With the point at x =
    // 1, each foe must stand at x = 5.
    for (int i = 0; i < 6; ++i)
        spawner->SpawnNext();
    std::vector<CEntity*> foes = Live("SPN_FOE_A");
    ASSERT_EQ(foes.size(), 6u);
    for (const CEntity* foe : foes)
        EXPECT_FLOAT_EQ(foe->GetPosition().x, at.x + 4.0f);

    // With the last offset blocked too, SpawnNext adds neither an entity nor a tracked handle, and
    // both counts stay at six.
    dungeon.Block(at + CVector3(4.0f, 0.0f, 0.0f));
    spawner->SpawnNext();
    EXPECT_EQ(Live("SPN_FOE_A").size(), 6u);
    EXPECT_EQ(spawner->GetSpawned().size(), 6u);

    // Off the grid counts as blocked; without a level nothing is.
    const CHandle<CEntity> outside = Place("SPN_OFFSETS", CVector3(40.0f, 0.0f, 40.0f));
    SpawnerOf(outside)->SpawnNext();
    EXPECT_EQ(Live("SPN_FOE_A").size(), 6u);
    // The same spawner that was just refused now succeeds, so the missing level alone makes the
    // difference.
    world.dungeon = nullptr;
    SpawnerOf(outside)->SpawnNext();
    EXPECT_EQ(Live("SPN_FOE_A").size(), 7u);
}

TEST_F(SpawnerTest, SpawnFromUserOnlyInTheUserState)
{
    const CHandle<CEntity> stand = Place("SPN_STAND", CVector3(2.0f, 0.0f, 2.0f));
    CComponentSpawner* user = SpawnerOf(stand);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->GetState(), CComponentSpawner::STATE_USER);
    Run(5.0f);
    EXPECT_TRUE(Live("SPN_ITEM").empty()) << "nothing by itself";

    // The spawned item gets the fixed user team, the stand as its parent and the stand's position.
    const CHandle<CEntity> item = user->SpawnFromUser("SPN_ITEM");
    ASSERT_NE(item.Get(), nullptr);
    EXPECT_EQ(item.Get()->GetTeam(), CComponentSpawner::kUserSpawnTeam);
    EXPECT_EQ(item.Get()->GetParentHandle().Get(), stand.Get());
    EXPECT_FLOAT_EQ(item.Get()->GetPosition().x, 2.0f);
    EXPECT_FALSE(user->SpawnFromUser("").IsValid());
    EXPECT_FALSE(user->SpawnFromUser("SPN_NOBODY").IsValid());

    // The name is valid here, so the refusal comes from the spawner's state alone, and the item
    // count stays at one.
    CComponentSpawner* idle = SpawnerOf(Place("SPN_IDLE"));
    EXPECT_FALSE(idle->SpawnFromUser("SPN_ITEM").IsValid());
    EXPECT_EQ(Live("SPN_ITEM").size(), 1u);
}

// Differs from its base only in the game mode; the archetypes, the helpers and the clean-up are
// inherited.
class TeamSpawnerTest : public SpawnerTest {
protected:
    void SetUp() override { StartSpawnerWorld(GAME_MODE_TEAM_DEATHMATCH); }
};

TEST_F(TeamSpawnerTest, PlayerSpawnPointsJoinAndLeaveTheMapOfTheirParity)
{
    CPlayerList* players = world.GetPlayerManager();
    ASSERT_NE(players, nullptr);
    const CHandle<CEntity> even = Place("SPN_EVEN_SPAWN", CVector3(4.0f, 0.0f, 0.0f));
    const CHandle<CEntity> odd = Place("SPN_ODD_SPAWN", CVector3(8.0f, 0.0f, 0.0f));
    CVector3 picked;
    // The team index is the high nibble.
    ASSERT_TRUE(players->PickSpawnPoint(0x01, picked));
    EXPECT_FLOAT_EQ(picked.x, 4.0f);
    ASSERT_TRUE(players->PickSpawnPoint(0x11, picked));
    EXPECT_FLOAT_EQ(picked.x, 8.0f);

    Entities().DestroyEntity(even.Get(), false, true);
    // Carries out the pending destruction now, so that the point has left its map before the next
    // pick.
    Entities().FlushPendingDestructions();
    CVector3 left;
    // Team 0's map is empty now: the pick falls back to the general points.
    const bool any = players->PickSpawnPoint(0x01, left);
    // Finding no point or finding another one are both accepted; only the destroyed point's
    // position is ruled out.
    EXPECT_TRUE(!any || left.x != 4.0f);
    EXPECT_TRUE(odd.IsValid());
}

} // namespace
