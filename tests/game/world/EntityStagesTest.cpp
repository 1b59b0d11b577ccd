// The zones' live enemies, the parking of a stage's entities and the bulk
// destructions of the entity manager.
#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Handles = std::vector<CHandle<CEntity>>;

// The tests hold handles, not pointers, so a deleted entity shows as a handle that is no longer
// valid, while a parked one keeps a valid handle.
class EntityStagesTest : public TestSupport::WorldFixture {
protected:
    // Copies the list, so a result does not change with the manager, and turns a null list into an
    // empty one. An empty result therefore does not tell an unknown zone from one without enemies;
    // a test that cares calls GetZoneEnemies itself.
    Handles Zone(std::int32_t zone) const
    {
        const Handles* list = world.GetEntityManager()->GetZoneEnemies(zone);
        return list ? *list : Handles{};
    }
};

TEST_F(EntityStagesTest, ATeamChangeMovesAnEnemyInAndOutOfItsZone)
{
    // Two zones make 0 and 1 the valid indices, so the enemy spawned in zone 5 below belongs to no
    // list.
    Entities().SetZoneCount(2);
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {}, {}, false, 1);
    const CHandle<CEntity> other = Spawn("WORLD_ENEMY", {}, {}, false, 1);
    // On the enemy team but with nothing to damage: never listed.
    const CHandle<CEntity> plain = Spawn("WORLD_PARENT", {}, {}, false, 1);
    plain.Get()->SetTeam(2);
    const CHandle<CEntity> outside = Spawn("WORLD_ENEMY", {}, {}, false, 5);
    EXPECT_EQ(Zone(1), (Handles{enemy, other}));

    // Leaving keeps the order of the rest and coming back appends: {enemy, other} becomes {other},
    // then {other, enemy}.
    enemy.Get()->SetTeam(1);
    EXPECT_EQ(Zone(1), (Handles{other}));
    enemy.Get()->SetTeam(2);
    EXPECT_EQ(Zone(1), (Handles{other, enemy}));
    // Another player's enemy team is still the enemy team: out and in again.
    other.Get()->SetTeam(0x12);
    EXPECT_EQ(Zone(1), (Handles{enemy, other}));
    outside.Get()->SetTeam(1);
    outside.Get()->SetTeam(2);
    EXPECT_TRUE(Zone(0).empty());
    EXPECT_EQ(Entities().CountZoneEnemies(1), 2u);
    EXPECT_EQ(Entities().CountZoneEnemies(5), 0u);
    EXPECT_EQ(Entities().CountZoneEnemies(-1), 0u);
}

TEST_F(EntityStagesTest, ActivatingAZoneWakesItsEnemiesAfterASecond)
{
    Entities().SetZoneCount(1);
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {}, {}, false, 0);
    const CHandle<CEntity> quick = Spawn("WORLD_NO_DELAY", {}, {}, false, 0);
    for (const CHandle<CEntity>& h : {enemy, quick})
        h.Get()->SetActive(false, 0.0f);
    Entities().ActivateZone(1);
    Entities().ActivateZone(-1);
    EXPECT_FALSE(enemy.Get()->IsActive());

    // The enemy is active at once although its one-second delay has only begun; the WORLD_NO_DELAY
    // entity wakes with the delay cut to zero.
    Entities().ActivateZone(0);
    EXPECT_TRUE(enemy.Get()->IsActive());
    EXPECT_FLOAT_EQ(enemy.Get()->GetActivationDelay(), 1.0f);
    EXPECT_TRUE(quick.Get()->IsActive());
    EXPECT_FLOAT_EQ(quick.Get()->GetActivationDelay(), 0.0f);
    EXPECT_EQ(Entities().CountZoneEnemies(0), 2u);
    Entities().ClearZones();
    EXPECT_EQ(Entities().CountZoneEnemies(0), 0u);
    // Clearing empties the lists but keeps the zones, so the pointer is still there where an
    // unknown zone would give null.
    EXPECT_NE(Entities().GetZoneEnemies(0), nullptr);
}

TEST_F(EntityStagesTest, CountingAZoneDropsTheHandlesOfEnemiesThatAreGone)
{
    Entities().SetZoneCount(1);
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {}, {}, false, 0);
    // An archetype that no longer loads leaves its entity waiting without
    // components: it still holds its room until it goes, and going without
    // them it is no live enemy to unlist.
    Rewrite("Archetypes/Test/WorldEnemy.def", "*NAME \"WORLD_ENEMY\"\n");
    EXPECT_FALSE(world.ReloadChangedArchetypes());
    ASSERT_TRUE(enemy.IsValid());
    EXPECT_EQ(enemy.Get()->GetComponent(COMPONENT_TAKE_DAMAGE), nullptr);
    EXPECT_EQ(Entities().CountZoneEnemies(0), 1u);
    Entities().DestroyEntityByHandle(enemy, false, false);
    Entities().FlushPendingDestructions();
    ASSERT_FALSE(enemy.IsValid());
    // This has to be read before the count: the list still holds the dead handle, and
    // CountZoneEnemies is what drops it while counting.
    EXPECT_EQ(Zone(0).size(), 1u);
    EXPECT_EQ(Entities().CountZoneEnemies(0), 0u);
    EXPECT_TRUE(Zone(0).empty());
}

TEST_F(EntityStagesTest, ParkingKeepsPersistentEntitiesAndRestoringBringsTheOthersBackUnderTheirIds)
{
    Entities().SetZoneCount(1);
    const CHandle<CEntity> keeper = Spawn("WORLD_KEEPER");
    const CHandle<CEntity> awake = Spawn("WORLD_ENEMY", {}, {}, false, 0);
    const CHandle<CEntity> asleep = Spawn("WORLD_ENEMY", {}, {}, false, 0);
    // One enemy is awake and one asleep when they are parked, so restoring has to bring back the
    // state of each and not just wake them both.
    asleep.Get()->SetActive(false, 0.0f);
    Tick();
    const std::uint16_t awakeId = awake.Get()->GetId();
    const std::uint16_t asleepId = asleep.Get()->GetId();

    // The 3 is only the key under which the stage is kept. Parking takes the two enemies out of
    // the id lookup, the zone list and the update list and switches them off, but does not delete
    // them, so their handles stay valid.
    Entities().StoreLevelEntities(3);
    // kAvatars covers the entities in the world that the test did not spawn; the 1 is keeper.
    EXPECT_EQ(Entities().GetEntityCount(), 1u + kAvatars);
    EXPECT_EQ(Entities().GetEntityById(keeper.Get()->GetId()), keeper);
    EXPECT_TRUE(keeper.Get()->IsActive());
    EXPECT_FALSE(Entities().GetEntityById(awakeId).IsValid());
    ASSERT_TRUE(awake.IsValid());
    EXPECT_FALSE(awake.Get()->IsActive());
    EXPECT_EQ(Entities().GetParkedCount(3), 2u);
    EXPECT_TRUE(Zone(0).empty());
    // The queries and the passes no longer see them.
    for (const CEntity* entity : Entities().GetUpdateList())
        EXPECT_EQ(entity, keeper.Get());
    Tick();
    // The loop above would pass on an empty list too, so the size shows that keeper is still
    // updated.
    EXPECT_EQ(Entities().GetUpdateList().size(), 1u);

    // Parking frees no id: new entities take others.
    const CHandle<CEntity> newcomer = Spawn("WORLD_PARENT");
    EXPECT_NE(newcomer.Get()->GetId(), awakeId);
    EXPECT_NE(newcomer.Get()->GetId(), asleepId);
    Entities().DestroyEntityNow(newcomer.Get()->GetId(), false);

    ASSERT_TRUE(Entities().RestoreLevelEntities(3));
    EXPECT_EQ(Entities().GetEntityById(awakeId), awake);
    EXPECT_EQ(Entities().GetEntityById(asleepId), asleep);
    EXPECT_TRUE(awake.Get()->IsActive());
    EXPECT_FLOAT_EQ(awake.Get()->GetActivationDelay(), 0.0f);
    EXPECT_FALSE(asleep.Get()->IsActive());
    EXPECT_EQ(Zone(0), (Handles{awake, asleep}));
    // A stage can be restored once: the first call used it up, so the second fails just like key
    // 4, under which nothing was parked.
    EXPECT_FALSE(Entities().RestoreLevelEntities(3));
    EXPECT_FALSE(Entities().RestoreLevelEntities(4));
}

TEST_F(EntityStagesTest, AnEntityWaitingForTheFlushIsNotParkedButGoes)
{
    const CHandle<CEntity> going = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> staying = Spawn("WORLD_ENEMY");
    const std::uint16_t id = going.Get()->GetId();
    // This only queues the entity; it exists until the flush. Parking must pass it over, or a
    // later restore could bring back an entity that was already destroyed.
    Entities().DestroyEntityByHandle(going, true, false);
    Entities().StoreLevelEntities(1);
    EXPECT_EQ(Entities().GetParkedCount(1), 1u);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(going.IsValid());
    EXPECT_EQ(server.destroyed, (std::vector<std::pair<std::uint16_t, bool>>{{id, true}}));
    ASSERT_TRUE(Entities().RestoreLevelEntities(1));
    EXPECT_EQ(Entities().GetEntityCount(), 1u + kAvatars);
    EXPECT_EQ(Entities().GetEntityById(staying.Get()->GetId()), staying);
}

TEST_F(EntityStagesTest, DiscardingAStageDeletesItsEntitiesWithoutTellingTheClients)
{
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT");
    const CHandle<CEntity> child = Spawn("WORLD_CHILD", {}, parent, true);
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY");
    Entities().StoreLevelEntities(1);
    const CHandle<CEntity> other = Spawn("WORLD_ENEMY");
    Entities().StoreLevelEntities(2);
    const std::size_t freeIds = Entities().GetFreeIdCount();

    Entities().DiscardLevelEntities(1);
    for (const CHandle<CEntity>& h : {parent, child, enemy})
        EXPECT_FALSE(h.IsValid());
    EXPECT_TRUE(other.IsValid());
    EXPECT_FALSE(Entities().HasStage(1));
    EXPECT_EQ(Entities().GetMode(), ENTITY_MANAGER_NORMAL);
    EXPECT_EQ(Entities().GetFreeIdCount(), freeIds);
    EXPECT_TRUE(server.destroyed.empty());
    // Checked again after a flush, since a notice could also have been queued and sent only now.
    Entities().FlushPendingDestructions();
    EXPECT_TRUE(server.destroyed.empty());

    Entities().DiscardAllStages();
    EXPECT_FALSE(other.IsValid());
    EXPECT_FALSE(Entities().HasStage(2));
    EXPECT_TRUE(server.destroyed.empty());
}

TEST_F(EntityStagesTest, DestroyingTheLevelsEntitiesCopesWithParentsAndTheirFollowers)
{
    Entities().SetZoneCount(1);
    const CHandle<CEntity> keeper = Spawn("WORLD_KEEPER");
    const CHandle<CEntity> parent = Spawn("WORLD_PARENT");
    Handles children;
    for (int i = 0; i < 3; ++i)
        children.push_back(Spawn("WORLD_CHILD", {}, parent, true));
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {1.0f, 0.0f, 0.0f}, {}, false, 0);
    Tick();
    // keeper, parent, three children and enemy make six; the kAvatars entities are not in this
    // list.
    ASSERT_EQ(Entities().GetUpdateList().size(), 6u);
    // Pending destructions of entities that go with the level.
    Entities().DestroyEntityByHandle(children[1], true, false);
    Entities().DestroyEntityByHandle(enemy, true, false);
    server.destroyed.clear();

    Entities().DestroyAllEntities();
    EXPECT_EQ(Entities().GetEntityCount(), 1u + kAvatars);
    EXPECT_TRUE(keeper.IsValid());
    EXPECT_FALSE(parent.IsValid());
    for (const CHandle<CEntity>& child : children)
        EXPECT_FALSE(child.IsValid());
    EXPECT_FALSE(enemy.IsValid());
    EXPECT_EQ(Entities().GetMode(), ENTITY_MANAGER_NORMAL);
    EXPECT_TRUE(Zone(0).empty());
    // Nothing gone stays in the list or waits for the flush.
    EXPECT_EQ(Entities().GetUpdateList(), (std::vector<CEntity*>{keeper.Get()}));
    EXPECT_EQ(Entities().FindNearestEntity({}, 0xFFFF, 0xFFFFFFFF, nullptr, {}, 100.0f), CHandle<CEntity>());
    Entities().PostUpdate();
    Entities().RecordTick();
    // What was told up to here may hold entries, so it is copied and compared: the flush must add
    // none, although children[1] and enemy were queued before the bulk destruction.
    const auto told = server.destroyed;
    Entities().FlushPendingDestructions();
    EXPECT_EQ(server.destroyed, told);
    Tick();
    EXPECT_EQ(Entities().GetEntityCount(), 1u + kAvatars);
}

TEST_F(EntityStagesTest, DestroyingEverythingTakesTheParkedEntitiesAndStartsTheIdsAgain)
{
    Entities().SetZoneCount(2);
    const CHandle<CEntity> parked = Spawn("WORLD_ENEMY", {}, {}, false, 1);
    Entities().StoreLevelEntities(5);
    const CHandle<CEntity> keeper = Spawn("WORLD_KEEPER");
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {}, {}, false, 1);
    Entities().DestroyEntityByHandle(enemy, true, false);
    const std::uint16_t serial = enemy.Get()->GetSerial();
    const std::uint16_t pendingId = enemy.Get()->GetId();

    // Clear goes further than DestroyAllEntities, which spares keeper and the avatars: it takes
    // persistent, parked and queued entities alike, down to a count of zero.
    Entities().Clear();
    EXPECT_FALSE(parked.IsValid());
    EXPECT_FALSE(keeper.IsValid());
    EXPECT_FALSE(enemy.IsValid());
    EXPECT_FALSE(Entities().HasStage(5));
    EXPECT_EQ(Entities().GetEntityCount(), 0u);
    // The mark has to go with the entity, because ids are handed out again from 0 and a new entity
    // could get this one.
    EXPECT_FALSE(Entities().IsPendingDestruction(pendingId));
    EXPECT_TRUE(Zone(1).empty());
    const CHandle<CEntity> next = Spawn("WALL");
    EXPECT_EQ(next.Get()->GetId(), 0);
    // Ids restart but serials run on: enemy was the last one created, so the wall gets id 0 with
    // the next serial, and a reused id does not come with its old serial.
    EXPECT_EQ(next.Get()->GetSerial(), serial + 1);
}

} // namespace
