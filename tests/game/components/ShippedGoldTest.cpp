// The shipped gold: the drop table's GOLD entry is a pickup that lives a
// while on the floor, and a world on the shipped archetypes drops it.

#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentSpecialEnemy.h"
#include "game/components/interaction/ComponentLifeTime.h"
#include "game/components/interaction/ComponentPickup.h"
#include "game/rules/DropManager.h"
#include "game/rules/DropManagerDef.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/World.h"
#include "platform/MessageBox.h"
#include "tests/support/ShippedWorldTest.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ShippedGoldTest = TestSupport::CShippedWorldTest<>;

// The first half reads component definitions straight off the archetype, without spawning
// anything. The second goes through the drop manager and checks that the spawned entity bears the
// same archetype name.
TEST_F(ShippedGoldTest, GoldIsAnAlwaysPickedPickupThatLivesTwentySeconds)
{
    CArchetype* gold = world.GetArchetypeManager()->FindArchetype("GOLD");
    ASSERT_NE(gold, nullptr);
    // The cast narrows the general definition to the pickup's. Null means that the component is
    // absent or of another class, so the assertion below stops the test before the pointer is
    // used.
    const auto* pickup = dynamic_cast<const CComponentPickupDef*>(gold->GetComponentDef(COMPONENT_PICKUP));
    ASSERT_NE(pickup, nullptr);
    EXPECT_EQ(pickup->GetPickupType(), PICKUP_GOLD);
    EXPECT_TRUE(pickup->HasFlag(PICKUP_FLAG_PICK_ALWAYS));
    const auto* life = dynamic_cast<const CComponentLifeTimeDef*>(gold->GetComponentDef(COMPONENT_LIFE_TIME));
    ASSERT_NE(life, nullptr);
    EXPECT_FLOAT_EQ(life->GetLifeTime(), 20.0f);
    EXPECT_NE(gold->GetComponentDef(COMPONENT_PHYSIC), nullptr);

    // The table's gold entry resolves to it and drops it.
    const std::uint32_t mask = 1u << DROP_TYPE_GOLD;
    // The mask holds one bit per drop type. The type is acquired before the spawn, and the same
    // mask is handed back at the end.
    ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(mask));
    std::vector<std::uint16_t> ids;
    // The ids of the spawned entities come back through the vector. One bit in the mask must yield
    // exactly one id.
    world.GetDropManager()->SpawnDrops(mask, CVector3(1.0f, 0.0f, 2.0f), {}, {}, &ids, {});
    ASSERT_EQ(ids.size(), 1u);
    const CEntity* dropped = world.GetEntityManager()->GetEntityById(ids[0]).Get();
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetName(), "GOLD");
    world.GetDropDefs()->ReleaseDropTypes(mask);
}

TEST_F(ShippedGoldTest, GoldFliesToANearPlayerAndGruntsMayBeChampions)
{
    CArchetypeManager* archetypes = world.GetArchetypeManager();
    const CArchetype* gold = archetypes->FindArchetype("GOLD");
    ASSERT_NE(gold, nullptr);
    // The homing definition sits in the archetype's brain slot, so it is looked up under
    // COMPONENT_BRAIN and told apart by the cast.
    const auto* homing =
        dynamic_cast<const CComponentGoToEntityDef*>(gold->GetComponentDef(COMPONENT_BRAIN));
    ASSERT_NE(homing, nullptr);
    EXPECT_TRUE(homing->GetGotoNearestPlayer());
    EXPECT_FLOAT_EQ(homing->GetDetectionRadius(), 3.0f);
    EXPECT_FLOAT_EQ(homing->GetSpeed(), 15.0f);
    EXPECT_FLOAT_EQ(homing->GetDelay(), 0.5f);

    const CArchetype* grunt = archetypes->FindArchetype("ENEMY_GRUNT");
    ASSERT_NE(grunt, nullptr);
    const auto* champion =
        dynamic_cast<const CComponentSpecialEnemyDef*>(grunt->GetComponentDef(COMPONENT_SPECIAL_ENEMY));
    ASSERT_NE(champion, nullptr);
    EXPECT_FLOAT_EQ(champion->GetProbability(), 5.0f);
    // The comparison covers order and length too: adding, removing or reordering a type in the
    // shipped archetype fails here.
    EXPECT_EQ(champion->GetAllowedTypes(), (std::vector<std::int32_t>{SPECIAL_ENEMY_TANK, SPECIAL_ENEMY_ASSASSIN,
                                                                      SPECIAL_ENEMY_POISON, SPECIAL_ENEMY_FIRE}));
    EXPECT_NE(grunt->GetComponentDef(COMPONENT_ACTION_ON_EVENT), nullptr);
    // These archetypes only have to be found by name. The loop uses EXPECT, so one run names each
    // missing entry instead of stopping at the first.
    for (const char* fixed : {"POISONFIELD", "PROJ_ORBIT_ENEMY_FIRE", "FLAGBASE", "EXPLOSION_TEAR",
                              "EXPLOSION_TEAR_SELF"})
        EXPECT_NE(archetypes->FindArchetype(fixed), nullptr) << fixed;
    // A forced grunt is always a champion on the shipped content.
    const std::uint32_t mask = 1u << DROP_TYPE_GOLD;
    ASSERT_TRUE(world.GetDropDefs()->AcquireDropTypes(mask));
    CComponentParamsMap params;
    // Spawn parameters are grouped by component. Without this flag the champion roll would be left
    // to chance and the check below could not be relied on.
    params.AddParams(COMPONENT_SPECIAL_ENEMY).SetBool("FORCE_SPECIAL_ENEMY", true);
    const CHandle<CEntity> forced = world.GetEntityManager()->SpawnEntityWithDefaultTeam(
        "ENEMY_GRUNT", CVector3(5.0f, 0.0f, 5.0f), {}, {}, -1, params, 0, false, 0, 0);
    ASSERT_NE(forced.Get(), nullptr);
    const auto* special = dynamic_cast<const CComponentSpecialEnemy*>(forced.Get()->GetComponent(COMPONENT_SPECIAL_ENEMY));
    ASSERT_NE(special, nullptr);
    // The type picked may be any of the allowed ones, so only "not none" is asserted.
    EXPECT_NE(special->GetSpecialType(), SPECIAL_ENEMY_NONE);
    // The entities go before the drop types are released, so the types stay held for the grunt's
    // whole life.
    world.GetEntityManager()->DestroyEverything();
    world.GetDropDefs()->ReleaseDropTypes(mask);
}

} // namespace
