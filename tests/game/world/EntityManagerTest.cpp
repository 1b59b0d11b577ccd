#include "game/world/EntityManager.h"

#include "game/components/ComponentParams.h"
#include "game/world/Entity.h"
#include "tests/game/world/ArchetypeTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class EntityManagerTest : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        for (EComponentType type : {COMPONENT_LIFE_TIME, COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION,
                                    COMPONENT_VISUALIZATION, COMPONENT_FOCUS_POINT, COMPONENT_BRAIN_PLAYER,
                                    COMPONENT_BRAIN_CHASE_ENEMY})
            classes.Component(type, &ComponentTest::MakeRecordingComponent);
        ASSERT_TRUE(manager.LoadArchetypes());
        entities = std::make_unique<CEntityManager>(nullptr, &manager);
        entities->Init();
    }
    void TearDown() override
    {
        // The entities give their archetypes back before those go.
        entities.reset();
        ArchetypeWorld::TearDown();
    }

    CHandle<CEntity> Spawn(const std::string& name, const CHandle<CEntity>& parent = {}, bool attach = false,
                           std::int32_t zone = -1)
    {
        return entities->SpawnEntityWithDefaultTeam(name, {}, {}, parent, zone, CComponentParamsMap(), 0, attach, 0,
                                                    0);
    }
    // A creation that fails at Init: its id goes to the free queue.
    void Fail() { EXPECT_FALSE(entities->CreateEntity(2, nullptr, {}, {}, {}, -1, {}, 0, false, 0, 0).IsValid()); }

    std::unique_ptr<CEntityManager> entities;
};

TEST_F(EntityManagerTest, IdsSerialsAndGroupsCountUpFromTheirStarts)
{
    const CHandle<CEntity> first = Spawn("ENEMY");
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.Get()->GetId(), 0);
    EXPECT_EQ(first.Get()->GetSerial(), 1);
    EXPECT_EQ(first.Get()->GetSpawnGroup(), 0);
    EXPECT_EQ(first.Get()->GetTeam(), Get("ENEMY")->GetDefaultTeam());
    EXPECT_EQ(first.Get()->GetEntityManager(), entities.get());

    entities->BeginSpawnGroup();
    const CHandle<CEntity> a = Spawn("ENEMY");
    const CHandle<CEntity> b = Spawn("PLAYER");
    entities->EndSpawnGroup();
    const CHandle<CEntity> after = Spawn("ENEMY");
    EXPECT_EQ(a.Get()->GetId(), 1);
    EXPECT_EQ(b.Get()->GetSerial(), 3);
    EXPECT_EQ(a.Get()->GetSpawnGroup(), 1);
    EXPECT_EQ(b.Get()->GetSpawnGroup(), 1);
    // The counter moves on only after the next entity outside the hold.
    EXPECT_EQ(after.Get()->GetSpawnGroup(), 1);
    EXPECT_EQ(Spawn("ENEMY").Get()->GetSpawnGroup(), 2);

    EXPECT_EQ(entities->GetEntityById(1), a);
    EXPECT_FALSE(entities->GetEntityById(40).IsValid());
    EXPECT_FALSE(Spawn("NO_SUCH_ARCHETYPE").IsValid());
    EXPECT_EQ(entities->GetEntityCount(), 5u);
}

TEST_F(EntityManagerTest, AFailedCreationQueuesItsIdUntilTheWorldCallsItReusable)
{
    Fail();
    EXPECT_EQ(entities->GetEntityCount(), 0u);
    EXPECT_EQ(entities->GetFreeIdCount(), 1u);
    // Not yet reusable: the counter goes on.
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 1);
    entities->RefreshFreeIds();
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 0);
    EXPECT_EQ(entities->GetFreeIdCount(), 0u);
    EXPECT_EQ(Spawn("ENEMY").Get()->GetId(), 2);
}

TEST_F(EntityManagerTest, AfterWrappingTheCounterSkipsIdsInUseAndFailsWhenNoneIsFree)
{
    const CHandle<CEntity> kept = Spawn("ENEMY"); // id 0
    // Ids 1 to 0xFFFE wait in the free queue, none reusable yet.
    for (std::uint32_t i = 1; i < 0xFFFF; ++i)
        Fail();
    EXPECT_EQ(entities->GetFreeIdCount(), 0xFFFEu);
    // Left: 0xFFFF (never given) and 0 (registered): nothing is free.
    EXPECT_FALSE(Spawn("ENEMY").IsValid());
    EXPECT_EQ(entities->GetEntityCount(), 1u);
    EXPECT_EQ(entities->GetEntityById(0), kept);

    entities->RefreshFreeIds();
    const CHandle<CEntity> reused = Spawn("ENEMY");
    ASSERT_TRUE(reused.IsValid());
    EXPECT_EQ(reused.Get()->GetId(), 1);
}

TEST_F(EntityManagerTest, TheSerialSkipsZeroAfterWrapping)
{
    for (std::uint32_t i = 0; i < 0xFFFF; ++i) {
        Fail();
        entities->RefreshFreeIds();
    }
    const CHandle<CEntity> entity = Spawn("ENEMY");
    ASSERT_TRUE(entity.IsValid());
    EXPECT_EQ(entity.Get()->GetSerial(), 1);
}

TEST_F(EntityManagerTest, CreationFailsAtTheEntityLimit)
{
    std::set<std::uint16_t> ids;
    for (std::size_t i = 0; i < CEntityManager::kMaxEntities; ++i) {
        const CHandle<CEntity> entity = Spawn("WALL");
        ASSERT_TRUE(entity.IsValid()) << i;
        ids.insert(entity.Get()->GetId());
    }
    EXPECT_EQ(ids.size(), CEntityManager::kMaxEntities);
    EXPECT_FALSE(Spawn("WALL").IsValid());
    EXPECT_EQ(entities->GetEntityCount(), CEntityManager::kMaxEntities);
}

TEST_F(EntityManagerTest, AChildTakesItsParentsZoneAndOwnerAndIsRecordedUpTheChain)
{
    const CHandle<CEntity> top = Spawn("PLAYER", {}, false, 4);
    top.Get()->SetOwnerPlayerIndex(2);
    const CHandle<CEntity> middle = Spawn("ENEMY", top, true);
    const CHandle<CEntity> leaf = Spawn("ENEMY", middle, false);
    ASSERT_TRUE(leaf.IsValid());
    EXPECT_EQ(middle.Get()->GetZoneId(), 4);
    EXPECT_EQ(leaf.Get()->GetZoneId(), 4);
    EXPECT_EQ(leaf.Get()->GetOwnerPlayerIndex(), 2);
    EXPECT_TRUE(middle.Get()->FollowsParent());
    EXPECT_FALSE(middle.Get()->RotatesWithParent());
    EXPECT_TRUE(top.Get()->HasChild(middle.Get()->GetId()));
    EXPECT_FALSE(middle.Get()->HasChild(leaf.Get()->GetId()));
    EXPECT_FALSE(leaf.Get()->FollowsParent());
    // Every ancestor records the descendant, none of them orbit.
    EXPECT_EQ(top.Get()->GetDescendants().size(), 2u);
    EXPECT_EQ(top.Get()->GetOtherDescendants().size(), 2u);
    EXPECT_EQ(middle.Get()->GetDescendants().size(), 1u);
    EXPECT_TRUE(middle.Get()->GetOrbitingDescendants().empty());
}

} // namespace
