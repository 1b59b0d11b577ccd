// The entity's own tick on a world built by its own Init: turning, evading,
// following, activation, contacts filtering, hitters, descendants and teams.
#include "core/math/MathUtils.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/rules/GameInfo.h"
#include "game/world/Archetype.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/PersistentEvent.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ComponentTest::Entries;
using ComponentTest::Log;
using ComponentTest::Reached;

// These entities belong to the world: Spawn returns handles, and Tick runs the whole world,
// including the queued destructions. The yaw tests call Update on the entity alone, to give it
// exact steps without the rest of the world.
class EntityTickTest : public TestSupport::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // An evading enemy gets a buff that is defined in the game info, so the definition is
        // added after the base SetUp and before a test spawns anything. The evade test looks it up
        // by this name.
        world.GetArchetypeManager()->GetGameInfo()->AddBuff("EVADE", BUFF_TYPE_EVADE);
    }

    // Adds an archetype that later spawns can name, so it has to be called before them. The base
    // is resolved after the load and before a spawn uses the archetype.
    CArchetype* LoadExtra(const std::string& file, const std::string& text)
    {
        Rewrite("Archetypes/Test/" + file, text);
        CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(("Archetypes/Test/" + file).c_str());
        EXPECT_NE(archetype, nullptr);
        if (archetype != nullptr) {
            EXPECT_TRUE(archetype->ResolveBase());
        }
        return archetype;
    }
    // The cast is unchecked: T must fit the class that made the component of this type, and the
    // handle must be valid. A missing component comes back as null. IComponent will do where only
    // the common interface is needed.
    template <class T> static T* Component(const CHandle<CEntity>& entity, EComponentType type)
    {
        return static_cast<T*>(entity.Get()->GetComponent(type));
    }
    // Looks up the chase brain without a null check, so it is only for entities of archetypes that
    // have that brain.
    static bool BrainEnabled(const CHandle<CEntity>& entity)
    {
        return entity.Get()->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY)->IsEnabled();
    }
};

TEST_F(EntityTickTest, TheDisplayedYawTurnsAtFourPiASecondAlongTheShorterArc)
{
    const CHandle<CEntity> entity = Spawn("WORLD_PARENT");
    CEntity& e = *entity.Get();
    e.SetYawImmediate(0.0f);
    e.SetYaw(PI, false);
    // Four PI a second gives 0.4 * PI for a step of 0.1 seconds: the yaw shows 0.4 * PI, then 0.8
    // * PI, and the third step would reach 1.2 * PI but stops at the target.
    e.Update(0.1f);
    EXPECT_NEAR(e.GetDisplayedYaw(), 0.4f * PI, 1e-4f);
    e.Update(0.1f);
    EXPECT_NEAR(e.GetDisplayedYaw(), 0.8f * PI, 1e-4f);
    e.Update(0.1f);
    // Not past the target.
    EXPECT_NEAR(e.GetDisplayedYaw(), PI, 1e-4f);

    // Across zero the shorter way.
    e.SetYawImmediate(0.1f);
    // From 0.1 to 0.1 below a full turn is 0.2 backwards through zero. The step of 0.01 seconds
    // covers 0.04 * PI, about 0.126, so the yaw ends near -0.026, which wraps to about 6.258.
    e.SetYaw(TWO_PI - 0.1f, false);
    e.Update(0.01f);
    EXPECT_NEAR(e.GetDisplayedYaw(), WrapAngle(0.1f - 0.04f * PI), 1e-4f);
}

TEST_F(EntityTickTest, TheYawLockRunsDownWithTheTick)
{
    const CHandle<CEntity> entity = Spawn("WORLD_PARENT");
    CEntity& e = *entity.Get();
    e.SetYaw(1.0f, true);
    // The lock outlasts the first 0.2 seconds, so the yaw of 2 is refused. It is gone after the
    // second 0.2 and stops at exactly 0, not below, and from then on an unlocked call applies
    // again.
    e.Update(0.2f);
    e.SetYaw(2.0f, false);
    EXPECT_FLOAT_EQ(e.GetYaw(), 1.0f);
    e.Update(0.2f);
    EXPECT_FLOAT_EQ(e.GetYawLock(), 0.0f);
    e.SetYaw(2.0f, false);
    EXPECT_FLOAT_EQ(e.GetYaw(), 2.0f);
}

TEST_F(EntityTickTest, AnEnemyFarFromHomeEvadesWithTheBuffAndIsPutBackAfterFiveSeconds)
{
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY");
    auto* navigation = Component<CComponentNavigation>(enemy, COMPONENT_NAVIGATION);
    auto* buffs = Component<CComponentBuffs>(enemy, COMPONENT_BUFFS);
    enemy.Get()->MoveTo({41.0f, 0.0f, 0.0f});
    Log().clear();
    Tick(0.5f);
    ASSERT_TRUE(enemy.Get()->IsEvading());
    // Evading gives the navigation a new target, home, and turns the chase brain off, so that the
    // enemy does not go after an opponent on its way.
    ASSERT_FALSE(navigation->GetTargets().empty());
    EXPECT_FLOAT_EQ(navigation->GetTargets().back().x, 0.0f);
    EXPECT_EQ(navigation->GetReinitCount(), 1);
    ASSERT_EQ(buffs->GetBuffs().size(), 1u);
    const SBuffInfo* evade = world.GetArchetypeManager()->GetGameInfo()->FindBuffDef("EVADE");
    ASSERT_NE(evade, nullptr);
    EXPECT_EQ(buffs->GetBuffs()[0]->GetDefinition(), evade->index);
    EXPECT_EQ(buffs->GetBuffs()[0]->GetKind(), BUFF_TYPE_EVADE);
    // The remaining time is -1, not a count of seconds: the buff is taken away when the evading
    // ends, not by running out.
    EXPECT_FLOAT_EQ(buffs->GetBuffs()[0]->GetRemaining(), -1.0f);
    EXPECT_EQ(buffs->GetBuffs()[0]->GetSourceId(), enemy.Get()->GetId());
    EXPECT_TRUE(enemy.Get()->GetEvadeBuff().IsValid());
    EXPECT_FALSE(BrainEnabled(enemy));
    EXPECT_FALSE(Entries("OnEvadeChanged").empty());
    EXPECT_TRUE(Entries("OnEvadeChanged").front().ends_with(" 1"));

    // Ten more ticks make the five seconds; it stays out there meanwhile.
    for (int tick = 0; tick < 10; ++tick)
        Tick(0.5f);
    // Five seconds since the start are not yet past the limit; it takes one more tick. The
    // navigation has its target but moves nothing here, so the enemy is still at 41.
    EXPECT_TRUE(enemy.Get()->IsEvading());
    EXPECT_FLOAT_EQ(enemy.Get()->GetPosition().x, 41.0f);
    // Then it is put home, which ends the evading at once.
    Tick(0.5f);
    EXPECT_FLOAT_EQ(enemy.Get()->GetPosition().x, 0.0f);
    EXPECT_FALSE(enemy.Get()->IsEvading());
    EXPECT_TRUE(buffs->GetBuffs().empty());
    EXPECT_FALSE(enemy.Get()->GetEvadeBuff().IsValid());
    EXPECT_TRUE(BrainEnabled(enemy));
    EXPECT_EQ(navigation->GetReinitCount(), 2);
}

TEST_F(EntityTickTest, AnEvadingEnemyStopsWithinTwoUnitsOfHome)
{
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY");
    enemy.Get()->MoveTo({41.0f, 0.0f, 0.0f});
    Tick();
    ASSERT_TRUE(enemy.Get()->IsEvading());
    // The two limits lie far apart: evading starts past 40 units but ends within 2, so an enemy
    // near the outer edge does not keep switching. 2.5 is still too far; exactly 2 is enough, here
    // along z.
    enemy.Get()->MoveTo({2.5f, 0.0f, 0.0f});
    Tick();
    EXPECT_TRUE(enemy.Get()->IsEvading());
    enemy.Get()->MoveTo({0.0f, 0.0f, 2.0f});
    Tick();
    EXPECT_FALSE(enemy.Get()->IsEvading());
    // Back to zero, so that a later evasion gets its full five seconds.
    EXPECT_FLOAT_EQ(enemy.Get()->GetEvadeTime(), 0.0f);
}

TEST_F(EntityTickTest, OnlyCharacterEnemiesEvadeAndOnlyWithoutZoneLogic)
{
    struct SCase {
        const char* archetype;
        bool zoneLogic;
        bool evades;
    };
    // The first row is the control. The second differs from it only in the zone logic, so that
    // flag alone stops the evading.
    for (const SCase& c : {SCase{"WORLD_ENEMY", false, true}, SCase{"WORLD_ENEMY", true, false},
                           SCase{"WORLD_NO_EVADE", false, false}, SCase{"WORLD_PARENT", false, false}}) {
        world.zoneLogic = c.zoneLogic;
        const CHandle<CEntity> entity = Spawn(c.archetype);
        // Just past 40 units evades; 40 itself does not.
        entity.Get()->MoveTo({0.0f, 0.0f, 40.0f});
        Tick();
        EXPECT_FALSE(entity.Get()->IsEvading()) << c.archetype;
        entity.Get()->MoveTo({0.0f, 0.0f, 40.01f});
        Tick();
        EXPECT_EQ(entity.Get()->IsEvading(), c.evades) << c.archetype << " " << c.zoneLogic;
        Entities().DestroyEntityByHandle(entity, false, false);
        Tick();
    }
}

TEST_F(EntityTickTest, TheActivationDelayRunsOutInTheTickAndIgnoreDelaySkipsIt)
{
    const CHandle<CEntity> delayed = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> immediate = Spawn("WORLD_NO_DELAY");
    for (const CHandle<CEntity>& entity : {delayed, immediate})
        entity.Get()->SetActive(true, 0.5f);
    EXPECT_FALSE(Component<IComponent>(delayed, COMPONENT_PHYSIC)->IsEnabled());
    EXPECT_FALSE(BrainEnabled(delayed));
    // The delay holds back physics and brain but not the damage component, so a waiting enemy has
    // that one working already.
    EXPECT_TRUE(Component<IComponent>(delayed, COMPONENT_TAKE_DAMAGE)->IsEnabled());
    EXPECT_TRUE(Component<IComponent>(immediate, COMPONENT_PHYSIC)->IsEnabled());
    EXPECT_TRUE(BrainEnabled(immediate));
    Tick(0.25f);
    EXPECT_FALSE(Component<IComponent>(delayed, COMPONENT_PHYSIC)->IsEnabled());
    Tick(0.25f);
    EXPECT_TRUE(Component<IComponent>(delayed, COMPONENT_PHYSIC)->IsEnabled());
    EXPECT_TRUE(BrainEnabled(delayed));
}

TEST_F(EntityTickTest, APlayerPassesThroughAPickupItTakesOrThatIsForSale)
{
    CArchetype* looter = LoadExtra("Looter.def", "*NAME \"LOOTER\" *BASE_ARCHETYPE \"PLAYER\"\n" +
                                                     ComponentTest::ComponentsBlock("COMPONENTS", {"INVENTORY"}));
    CArchetype* loot = LoadExtra("Loot.def", "*NAME \"LOOT\" *ENTITY_PROFILE \"CHARACTERS\"\n" +
                                                 ComponentTest::ComponentsBlock("COMPONENTS", {"PICKUP"}));
    ASSERT_NE(looter, nullptr);
    ASSERT_NE(loot, nullptr);
    const CHandle<CEntity> player = Spawn("LOOTER");
    const CHandle<CEntity> item = Spawn("LOOT");
    const CHandle<CEntity> other = Spawn("WORLD_ENEMY");
    auto* inventory = Component<TestSupport::CTestInventory>(player, COMPONENT_INVENTORY);
    auto* pickup = Component<TestSupport::CTestPickup>(item, COMPONENT_PICKUP);
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(pickup, nullptr);

    struct SCase {
        bool takes;
        bool forSale;
        bool collides;
    };
    // Either reason is enough: an inventory that takes the item, or an item for sale even when the
    // inventory does not take it. With neither, the two collide.
    for (const SCase& c : {SCase{false, false, true}, SCase{true, false, false}, SCase{false, true, false}}) {
        inventory->takes = c.takes;
        pickup->SetForSale(c.forSale);
        EXPECT_EQ(player.Get()->ShouldCollideWith(item.Get()), c.collides) << c.takes << c.forSale;
        // Only the player's side decides.
        EXPECT_TRUE(item.Get()->ShouldCollideWith(player.Get()));
    }
    // takes stays set to show that it matters only against a pickup: an enemy, or no entity at
    // all, still collides.
    inventory->takes = true;
    EXPECT_TRUE(player.Get()->ShouldCollideWith(other.Get()));
    EXPECT_TRUE(player.Get()->ShouldCollideWith(nullptr));
}

TEST_F(EntityTickTest, TheNearestHitterIsTheClosestLiveCharacter)
{
    const CHandle<CEntity> victim = Spawn("WORLD_ENEMY");
    const CHandle<CEntity> far = Spawn("WORLD_PARENT", {5.0f, 0.0f, 0.0f});
    const CHandle<CEntity> near = Spawn("WORLD_PARENT", {0.0f, 0.0f, -2.0f});
    const CHandle<CEntity> wall = Spawn("WALL", {0.5f, 0.0f, 0.0f});
    const CHandle<CEntity> gone = Spawn("WORLD_PARENT", {0.1f, 0.0f, 0.0f});
    auto* damage = Component<CComponentTakeDamage>(victim, COMPONENT_TAKE_DAMAGE);
    EXPECT_FALSE(victim.Get()->FindNearestHitter().IsValid());
    // Distances from the victim: gone 0.1, wall 0.5, near 2, far 5. far is remembered first and
    // gone last, so near can win only by distance, not by its place in the order.
    for (const CHandle<CEntity>& hitter : {far, wall, near, gone})
        damage->RememberAttacker(hitter);
    Entities().DestroyEntityNow(gone.Get()->GetId(), false);
    // The wall is closer but not a character; the destroyed one is gone.
    EXPECT_EQ(victim.Get()->FindNearestHitter(), near);
    EXPECT_FALSE(Spawn("WORLD_PARENT").Get()->FindNearestHitter().IsValid());
}

TEST_F(EntityTickTest, DescendantsAreCountedAndPersistenceFollowsTheParent)
{
    LoadExtra("Keeper.def", "*NAME \"KEEPER\" *BASE_ARCHETYPE \"WORLD_PARENT\" *ALWAYS_PERSIST 1\n");
    LoadExtra("Tagalong.def", "*NAME \"TAGALONG\" *BASE_ARCHETYPE \"WORLD_CHILD\" *PERSIST_WITH_PARENT 1\n");
    const CHandle<CEntity> keeper = Spawn("KEEPER");
    const CHandle<CEntity> armoured = Spawn("WORLD_ENEMY", {}, keeper);
    const CHandle<CEntity> soft = Spawn("WORLD_ENEMY", {}, keeper);
    const CHandle<CEntity> plain = Spawn("WORLD_CHILD", {}, keeper);
    const CHandle<CEntity> tagalong = Spawn("TAGALONG", {}, keeper);
    Component<TestSupport::CTestTakeDamage>(armoured, COMPONENT_TAKE_DAMAGE)->ignoresDamage = true;
    // The plain count takes all four children. With true only soft is left: armoured ignores
    // damage, and the other two are not counted either.
    EXPECT_EQ(keeper.Get()->CountDescendants(false), 4u);
    EXPECT_EQ(keeper.Get()->CountDescendants(true), 1u);
    Entities().DestroyEntityNow(soft.Get()->GetId(), false);
    // A dead handle no longer counts here even before the tick has removed it.
    EXPECT_EQ(keeper.Get()->CountDescendants(true), 0u);
    // The tick drops the dead handle.
    Tick();
    EXPECT_EQ(keeper.Get()->CountDescendants(false), 3u);

    // keeper persists by its own flag and tagalong because its parent does; plain has the same
    // parent but lacks PERSIST_WITH_PARENT.
    EXPECT_TRUE(keeper.Get()->IsPersistent());
    EXPECT_TRUE(tagalong.Get()->IsPersistent());
    EXPECT_FALSE(plain.Get()->IsPersistent());
    // The link set by a parent handle counts as persisting with the parent.
    plain.Get()->SetParentHandle(keeper);
    EXPECT_TRUE(plain.Get()->IsPersistent());
    plain.Get()->ClearParentHandle();
    EXPECT_FALSE(plain.Get()->IsPersistent());
}

TEST_F(EntityTickTest, ATeamChangeMovesTheEntityBetweenTheZoneListsAndTellsTheComponents)
{
    Entities().SetZoneCount(2);
    const CHandle<CEntity> enemy = Spawn("WORLD_ENEMY", {}, {}, false, 1);
    Spawn("WORLD_PARENT", {}, {}, false, 1);
    ASSERT_NE(Entities().GetZoneEnemies(1), nullptr);
    EXPECT_EQ(*Entities().GetZoneEnemies(1), std::vector<CHandle<CEntity>>{enemy});
    EXPECT_EQ(Entities().GetZoneEnemies(2), nullptr);

    Log().clear();
    // Kept so that the enemy can be put back, and because the notice carries the old team before
    // the new one.
    const std::uint8_t enemies = enemy.Get()->GetTeam();
    enemy.Get()->SetTeam(1);
    EXPECT_TRUE(Entities().GetZoneEnemies(1)->empty());
    EXPECT_EQ(enemy.Get()->GetTeamMask(), GetTeamMask(1, false));
    EXPECT_FALSE(Entries("OnTeamChanged").empty());
    EXPECT_TRUE(Entries("OnTeamChanged").front().ends_with(" " + std::to_string(enemies) + ",1"));
    Log().clear();
    enemy.Get()->SetTeam(1);
    EXPECT_TRUE(Entries("OnTeamChanged").empty());
    enemy.Get()->SetTeam(enemies);
    EXPECT_EQ(Entities().GetZoneEnemies(1)->size(), 1u);

    // A destroyed enemy leaves its zone.
    Entities().DestroyEntityByHandle(enemy, false, false);
    Tick();
    // No count ran in between, so the destruction itself took the enemy off the list;
    // CountZoneEnemies is not what cleaned it up.
    EXPECT_TRUE(Entities().GetZoneEnemies(1)->empty());
}

TEST_F(EntityTickTest, AHiddenEntityHasItsPhysicsOff)
{
    const CHandle<CEntity> entity = Spawn("WORLD_ENEMY");
    entity.Get()->SetHidden(true);
    EXPECT_FALSE(entity.Get()->IsVisible());
    EXPECT_FALSE(Component<IComponent>(entity, COMPONENT_PHYSIC)->IsEnabled());
    EXPECT_TRUE(Component<IComponent>(entity, COMPONENT_TAKE_DAMAGE)->IsEnabled());
    entity.Get()->SetHidden(false);
    EXPECT_TRUE(entity.Get()->IsVisible());
    EXPECT_TRUE(Component<IComponent>(entity, COMPONENT_PHYSIC)->IsEnabled());
}

TEST_F(EntityTickTest, AComponentStaysOffOnceItsPersistentEventHasHappenedInTheWorld)
{
    LoadExtra("Meteors.def", "*NAME \"METEORS\" *ENTITY_PROFILE \"CHARACTERS\"\n" +
                                 ComponentTest::ComponentsBlock(
                                     "COMPONENTS", {"TAKE_DAMAGE:*DISABLE_PERSISTENT_EVENT \"Q3_METEOROS_DISABLED\""}));
    const CHandle<CEntity> entity = Spawn("METEORS");
    ASSERT_TRUE(entity.IsValid());
    IComponent* damage = Component<IComponent>(entity, COMPONENT_TAKE_DAMAGE);
    // Off and on again works as long as the event has not happened. SetEnabled(true) is where the
    // event counts, so the same pair of calls is repeated after it and leaves the component off.
    damage->SetEnabled(false);
    damage->SetEnabled(true);
    EXPECT_TRUE(damage->IsEnabled());
    world.AddPersistentEvent(PersistentEventFromName("Q3_METEOROS_DISABLED"));
    damage->SetEnabled(false);
    damage->SetEnabled(true);
    EXPECT_FALSE(damage->IsEnabled());
    // Switching the whole entity on does not bring it back either.
    entity.Get()->EnableAllComponents(false);
    EXPECT_FALSE(damage->IsEnabled());
}

} // namespace
