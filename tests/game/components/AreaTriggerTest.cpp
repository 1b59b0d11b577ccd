// Trigger volumes and the area effects on a world with the game's own
// classes: entries and exits, the exit volumes, the disabling event, the
// shockwave's ring, the growing area, the effect area's grants, the aura and
// vampirism.

#include "core/math/MathUtils.h"
#include "game/components/ComponentStats.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentEffectArea.h"
#include "game/components/combat/ComponentIncreasingArea.h"
#include "game/components/combat/ComponentInvulnerableAura.h"
#include "game/components/combat/ComponentShockwave.h"
#include "game/components/combat/ComponentTrigger.h"
#include "game/components/combat/ComponentVampirism.h"
#include "game/rules/ComponentBuffs.h"
#include "game/rules/GameInfo.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/components/interaction/ComponentAmbush.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "tests/game/components/NavigationTestUtil.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace DamageTest;

namespace {

// Runs trigger volumes and the components built on areas in a small world and checks what they do
// to the entities that come and go. Most trigger tests hand a contact straight to the trigger with
// Touch and then call Tick, which reports entries and exits; the results are read from the events
// of the entrant, from the list of those inside and from the log of a recording component beside
// the trigger. Shockwaves and the increasing area need no Touch, as they find or grow by
// themselves. AmbushTest adds a dungeon with a path finder, since an ambush looks for free cells
// around itself to place its waves.
class AreaTriggerTest : public DamageWorld {
protected:
    // Choosing the real classes in the constructor puts the choice before DamageWorld::SetUp,
    // which runs later.
    AreaTriggerTest()
    {
        for (const EComponentType type : {COMPONENT_TRIGGER, COMPONENT_AMBUSH, COMPONENT_SHOCKWAVE, COMPONENT_INCREASING_AREA,
                                          COMPONENT_EFFECTAREA, COMPONENT_INVULNERABLE_AURA, COMPONENT_VAMPIRISM,
                                          COMPONENT_BUFFS})
            UseGameClasses(type);
    }
    // The trigger archetypes' second component tells what its entity is told.
    void RegisterMoreClasses() override
    {
        // LEVEL_STATS serves as a listener: its recording component logs the calls it gets, which
        // Count then looks up. The definition and the component class are both replaced, and the
        // scoped holders keep them so for the life of the test.
        scopedDefs.push_back(std::make_unique<ComponentTest::CScopedDefClass>(
            COMPONENT_LEVEL_STATS, &ArchetypeTest::MakeLiveDef<COMPONENT_LEVEL_STATS>));
        scoped.push_back(std::make_unique<ComponentTest::CScopedComponentClass>(
            COMPONENT_LEVEL_STATS, &ComponentTest::MakeRecordingComponent));
    }
    void SetUp() override
    {
        DamageWorld::SetUp();
        // This has to come before the reload below; read without the buff, the effect area would
        // have an empty buff list and grant only its stat.
        world.GetArchetypeManager()->GetGameInfo()->AddBuff("AREA_TEST_BUFF");
        // The effect area's buff list was read before its buff was known: read again.
        const std::string area = "Archetypes/Areas/EffectArea.def";
        std::ifstream file(DataPath(area));
        std::stringstream text;
        text << file.rdbuf();
        // The same text is written back unchanged: the rewrite alone makes the archetype count as
        // changed, so the reload reads it again.
        Rewrite(area, text.str());
        ASSERT_TRUE(world.ReloadChangedArchetypes());
        // Dropped here so that calls logged during the set-up do not enter the counts of a test.
        ComponentTest::Log().clear();
    }

    // Null for an entity that is gone or has no trigger, so a test can assert on the result before
    // using it.
    static CComponentTrigger* Trigger(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentTrigger*>(entity.Get()->GetComponent(COMPONENT_TRIGGER))
                            : nullptr;
    }
    // A contact of the other entity with the trigger's own body.
    static void Touch(const CHandle<CEntity>& trigger, const CHandle<CEntity>& other)
    {
        // The contact goes directly to OnCollision without a physics step. Nothing is reported
        // yet: entering takes effect at the next Tick. Both entities must be alive, and the
        // trigger must have its component.
        CPhysicBody* body = const_cast<CPhysicBody*>(Trigger(trigger)->GetBody());
        Trigger(trigger)->OnCollision(SPhysicContactEx(other, nullptr, body, other.Get()->GetCollisionGroup(), false,
                                                       {}, {}, false, {}));
    }
    // How often the listener beside a trigger logged the named call.
    static std::size_t Count(const std::string& call) { return ComponentTest::Entries(call).size(); }
};

TEST_F(AreaTriggerTest, TheDefinitionMakesOnlySpheresAndBoxesAndRadiusSetsEverySize)
{
    CArchetypeManager& archetypes = *world.GetArchetypeManager();
    const auto def = [&](const char* name) {
        return dynamic_cast<const CComponentTriggerDef*>(
            archetypes.FindArchetype(name)->GetComponentDef(COMPONENT_TRIGGER));
    };
    ASSERT_NE(def("AREA_SPHERE_TRIGGER"), nullptr);
    // The size is the full extent, not the radius: a radius of 3 gives 6 on the axes.
    EXPECT_FLOAT_EQ(def("AREA_SPHERE_TRIGGER")->GetSize().x, 6.0f);
    EXPECT_FLOAT_EQ(def("AREA_SPHERE_TRIGGER")->GetSize().z, 6.0f);
    EXPECT_EQ(def("AREA_SPHERE_TRIGGER")->GetExitEvent(), ENTITY_EVENT_SECRET_FOUND);
    EXPECT_NE(def("AREA_SPHERE_TRIGGER")->GetShape(), nullptr);
    EXPECT_NE(def("AREA_BOX_TRIGGER")->GetShape(), nullptr);
    EXPECT_EQ(def("AREA_BOX_TRIGGER")->GetEnterEvent(), ENTITY_EVENT_NONE);
    // A cylinder is not among the shapes a trigger makes, so the definition is left without one.
    EXPECT_EQ(def("AREA_CYLINDER_TRIGGER")->GetShape(), nullptr);
    // Without a shape the body is still made.
    const CHandle<CEntity> cylinder = Spawn("AREA_CYLINDER_TRIGGER");
    ASSERT_NE(Trigger(cylinder), nullptr);
    EXPECT_NE(Trigger(cylinder)->GetBody(), nullptr);
}

TEST_F(AreaTriggerTest, ExitVolumesReachTwoUnitsBeyondTheShape)
{
    // The bound itself still counts as inside: (3, 0, 4) is exactly 5 long and stays, (3, 0, 4.1)
    // is about 5.08 and goes. With (3, 4.1, 0) the horizontal distance is only 3, so it is the
    // full length that lets go. The box adds 2 to each half size: 1 + 2, 1 + 2 and 2 + 2.
    struct SCase {
        const char* trigger;
        CVector3 at;
        bool inside;
    };
    // The sphere of radius 3 lets go beyond 5 horizontally or 5 in full; the
    // box of 2 x 2 x 4 has half sizes 3, 3 and 4.
    const SCase cases[] = {
        {"AREA_SPHERE_TRIGGER", {4.9f, 0.0f, 0.0f}, true},  {"AREA_SPHERE_TRIGGER", {5.1f, 0.0f, 0.0f}, false},
        {"AREA_SPHERE_TRIGGER", {3.0f, 0.0f, 4.0f}, true},  {"AREA_SPHERE_TRIGGER", {3.0f, 0.0f, 4.1f}, false},
        {"AREA_SPHERE_TRIGGER", {0.0f, 4.9f, 0.0f}, true},  {"AREA_SPHERE_TRIGGER", {3.0f, 4.1f, 0.0f}, false},
        {"AREA_BOX_TRIGGER", {2.9f, 2.9f, 3.9f}, true},     {"AREA_BOX_TRIGGER", {0.0f, 0.0f, 4.1f}, false},
        {"AREA_BOX_TRIGGER", {3.1f, 0.0f, 0.0f}, false},    {"AREA_BOX_TRIGGER", {0.0f, -3.1f, 0.0f}, false},
    };
    // Away from zero, so that a volume measured from the world's origin instead of the trigger
    // would fail.
    const CVector3 origin(10.0f, 0.0f, 10.0f);
    const CHandle<CEntity> sphere = Spawn("AREA_SPHERE_TRIGGER", origin);
    const CHandle<CEntity> box = Spawn("AREA_BOX_TRIGGER", origin);
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + " " + std::to_string(c.at.x) + "," + std::to_string(c.at.y) + "," +
                     std::to_string(c.at.z));
        const CHandle<CEntity>& trigger = std::string(c.trigger) == "AREA_BOX_TRIGGER" ? box : sphere;
        EXPECT_EQ(Trigger(trigger)->IsWithinExitVolume(origin + c.at), c.inside);
    }
}

TEST_F(AreaTriggerTest, AnEntrantIsToldOnceAndLeavesBeyondTheExitVolume)
{
    const CHandle<CEntity> trigger = Spawn("AREA_SPHERE_TRIGGER");
    const CHandle<CEntity> victim = Victim("AREA_TARGET", CVector3(2.0f, 0.0f, 0.0f));
    // Two touches in one frame enter once.
    Touch(trigger, victim);
    Touch(trigger, victim);
    Tick();
    // CHEST_FOUND stands for this trigger's enter event and SECRET_FOUND for its exit event.
    ASSERT_EQ(EventsOf(victim, ENTITY_EVENT_CHEST_FOUND).size(), 1u);
    // The event names the trigger as its source, not the entrant.
    EXPECT_EQ(EventsOf(victim, ENTITY_EVENT_CHEST_FOUND)[0].source, trigger.Get()->GetId());
    EXPECT_EQ(Count("OnEntityEntered"), 1u);
    ASSERT_EQ(Trigger(trigger)->GetInside().size(), 1u);
    // Touching again while inside, or standing at the edge without touching, changes nothing.
    Touch(trigger, victim);
    Tick();
    // 4.5 is outside the sphere of radius 3 but within the exit bound of 5. The gap between the
    // two keeps an entity on the edge from entering and leaving over and over.
    victim.Get()->Teleport(CVector3(4.5f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(EventsOf(victim, ENTITY_EVENT_CHEST_FOUND).size(), 1u);
    EXPECT_TRUE(EventsOf(victim, ENTITY_EVENT_SECRET_FOUND).empty());
    EXPECT_EQ(Count("OnEntityEntered"), 1u);

    // 5.5 is past the bound of 5, and the next Tick sends the exit event, tells the listener and
    // forgets the entity.
    victim.Get()->Teleport(CVector3(5.5f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(EventsOf(victim, ENTITY_EVENT_SECRET_FOUND).size(), 1u);
    EXPECT_EQ(Count("OnEntityLeft"), 1u);
    EXPECT_TRUE(Trigger(trigger)->GetInside().empty());
}

TEST_F(AreaTriggerTest, AnEntityDestroyedInsideIsDroppedWithoutAWord)
{
    const CHandle<CEntity> trigger = Spawn("AREA_SPHERE_TRIGGER");
    const CHandle<CEntity> victim = Victim("AREA_TARGET", CVector3(1.0f, 0.0f, 0.0f));
    // Kept now, because the handle gives no entity after the destruction, while the events are
    // still found by id.
    const std::uint16_t id = victim.Get()->GetId();
    Touch(trigger, victim);
    Tick();
    ASSERT_EQ(Trigger(trigger)->GetInside().size(), 1u);
    Entities().DestroyEntity(victim.Get(), false, false);
    // The destruction is only pending until this flush. Without it the entity could still be there
    // at the next Tick, and the test would not see a dead handle in the list.
    Entities().FlushPendingDestructions();
    ASSERT_EQ(victim.Get(), nullptr);
    Tick();
    EXPECT_TRUE(Trigger(trigger)->GetInside().empty());
    EXPECT_TRUE(EventsOfId(id, ENTITY_EVENT_SECRET_FOUND).empty());
    EXPECT_EQ(Count("OnEntityLeft"), 0u);
}

TEST_F(AreaTriggerTest, TheDisablingEventSendsEveryoneOutAndSwitchesTheTriggerOff)
{
    const CHandle<CEntity> trigger = Spawn("AREA_SPHERE_TRIGGER");
    const CHandle<CEntity> first = Victim("AREA_TARGET", CVector3(1.0f, 0.0f, 0.0f));
    const CHandle<CEntity> second = Victim("AREA_TARGET", CVector3(-1.0f, 0.0f, 0.0f));
    Touch(trigger, first);
    Touch(trigger, second);
    Tick();
    ASSERT_EQ(Trigger(trigger)->GetInside().size(), 2u);
    ASSERT_TRUE(Trigger(trigger)->GetBody()->IsInWorld());

    // Another event does nothing.
    trigger.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_CHEST_FOUND));
    EXPECT_TRUE(Trigger(trigger)->IsEnabled());
    // The disabling event works at once, with no Tick between it and the checks.
    trigger.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_GOD_UNLOCKED));
    EXPECT_EQ(EventsOf(first, ENTITY_EVENT_SECRET_FOUND).size(), 1u);
    EXPECT_EQ(EventsOf(second, ENTITY_EVENT_SECRET_FOUND).size(), 1u);
    EXPECT_TRUE(Trigger(trigger)->GetInside().empty());
    // Unlike an ordinary exit, this way out sends the entities their exit event but does not tell
    // the trigger's other component.
    EXPECT_EQ(Count("OnEntityLeft"), 0u);
    EXPECT_FALSE(Trigger(trigger)->IsEnabled());
    // Switching off takes the body out of the physics world, so no new contact can reach it.
    EXPECT_FALSE(Trigger(trigger)->GetBody()->IsInWorld());
}

TEST_F(AreaTriggerTest, AMovableTriggerFollowsItsEntityAndAFixedOneStays)
{
    const CHandle<CEntity> fixed = Spawn("AREA_SPHERE_TRIGGER");
    const CHandle<CEntity> moving = Spawn("AREA_MOVING_TRIGGER");
    EXPECT_FALSE(Trigger(fixed)->IsMovable());
    ASSERT_TRUE(Trigger(moving)->IsMovable());
    moving.Get()->Teleport(CVector3(7.0f, 0.0f, -3.0f));
    Tick();
    // The body is compared after a Tick, as it is the update that brings it to the entity's new
    // place.
    const CVector3 at = Trigger(moving)->GetBody()->GetPosition();
    EXPECT_NEAR(at.x, 7.0f, 1e-4f);
    EXPECT_NEAR(at.z, -3.0f, 1e-4f);
    // Its exit volume goes with it.
    EXPECT_TRUE(Trigger(moving)->IsWithinExitVolume(CVector3(9.5f, 0.0f, -3.0f)));
    // The old place is now about 7.6 units from the centre (7 across, 3 back), so it is no longer
    // inside.
    EXPECT_FALSE(Trigger(moving)->IsWithinExitVolume(CVector3(0.0f, 0.0f, 0.0f)));
}

TEST_F(AreaTriggerTest, ABodyTouchingThroughThePhysicsStepEnters)
{
    const CHandle<CEntity> trigger = Spawn("AREA_SPHERE_TRIGGER", CVector3(20.0f, 0.0f, 20.0f));
    const CHandle<CEntity> victim = Victim("AREA_TARGET", CVector3(21.0f, 0.0f, 20.0f));
    // No Touch here: the contact has to come out of the physics step. Three steps may bring the
    // same contact again, and it must still count as one entry.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(EventsOf(victim, ENTITY_EVENT_CHEST_FOUND).size(), 1u);
    EXPECT_EQ(Trigger(trigger)->GetInside().size(), 1u);
}

TEST_F(AreaTriggerTest, AShockwaveWithNoTimeReachesAllAtOnceAndNeverTwice)
{
    const CHandle<CEntity> hero = Hero(0);
    const CHandle<CEntity> near = Victim("AREA_TARGET", CVector3(2.0f, 0.0f, 0.0f));
    const CHandle<CEntity> edge = Victim("AREA_TARGET", CVector3(0.0f, 0.0f, 5.9f));
    const CHandle<CEntity> far = Victim("AREA_TARGET", CVector3(8.0f, 0.0f, 0.0f));
    const CHandle<CEntity> friendly = Hero(1, CVector3(1.0f, 0.0f, 0.0f));
    Tick();
    // The hero is the parent of the wave, and it decides who counts as an enemy: the second hero
    // stands within reach and keeps its 100.
    const CHandle<CEntity> wave = Spawn("AREA_SHOCKWAVE", {}, {}, hero);
    Tick();
    // One hit takes 10 of 130. The target at 5.9 is reached at once as well, the one at 8 is not.
    EXPECT_EQ(Health(near)->GetHealth(), 120u);
    EXPECT_EQ(Health(edge)->GetHealth(), 120u);
    EXPECT_EQ(Health(far)->GetHealth(), 130u);
    EXPECT_EQ(Health(friendly)->GetHealth(), 100u);
    // Leaving and coming back, or coming into range later.
    near.Get()->Teleport(CVector3(20.0f, 0.0f, 0.0f));
    Tick();
    near.Get()->Teleport(CVector3(1.0f, 0.0f, 0.0f));
    far.Get()->Teleport(CVector3(3.0f, 0.0f, 0.0f));
    Tick();
    Tick();
    // Coming back costs the near target nothing, as it is already in the reached list; the far one
    // was not, so moving it to 3 brings its single hit, from 130 to 120.
    EXPECT_EQ(Health(near)->GetHealth(), 120u);
    EXPECT_EQ(Health(edge)->GetHealth(), 120u);
    EXPECT_EQ(Health(far)->GetHealth(), 120u);
    auto* shockwave = dynamic_cast<CComponentShockwave*>(wave.Get()->GetComponent(COMPONENT_SHOCKWAVE));
    ASSERT_NE(shockwave, nullptr);
    // The near, the edge and the far target. The friendly hero is not entered in the list.
    EXPECT_EQ(shockwave->GetReached().size(), 3u);
}

TEST_F(AreaTriggerTest, AShockwaveWithoutAParentReachesButItsSelfActionsHaveNoPerformer)
{
    const CHandle<CEntity> victim = Victim("AREA_TARGET", CVector3(2.0f, 0.0f, 0.0f));
    Tick();
    const CHandle<CEntity> wave = Spawn("AREA_SHOCKWAVE");
    Tick();
    // The full 130 alone could mean that the wave missed. The reached list below shows that it
    // found the victim, and that only the effect stayed out for want of a performer.
    EXPECT_EQ(Health(victim)->GetHealth(), 130u);
    EXPECT_EQ(dynamic_cast<CComponentShockwave*>(wave.Get()->GetComponent(COMPONENT_SHOCKWAVE))->GetReached().size(),
              1u);
}

TEST_F(AreaTriggerTest, TheIncreasingAreaGrowsToItsMaximumWithABodyHalfAUnitInside)
{
    // The radius grows by 2 units a second, 1/15 in a tick of 1/30 s. After 14 ticks it is 14/15
    // and the body is still off; after 16 it is past 1 and the body has been switched on. 14 + 2 +
    // 59 makes 75 ticks, which is 2.5 s and the maximum of 5.
    const CHandle<CEntity> area = Spawn("AREA_INCREASING");
    auto* growing = dynamic_cast<CComponentIncreasingArea*>(area.Get()->GetComponent(COMPONENT_INCREASING_AREA));
    ASSERT_NE(growing, nullptr);
    ASSERT_NE(growing->GetBody(), nullptr);
    EXPECT_TRUE(growing->IsActivationPending());
    EXPECT_FALSE(growing->GetBody()->IsCollisionEnabled());
    for (int i = 0; i < 14; ++i)
        Tick();
    EXPECT_NEAR(growing->GetRadius(), 14.0f / 15.0f, 1e-4f);
    EXPECT_TRUE(growing->IsActivationPending());
    Tick();
    Tick();
    EXPECT_FALSE(growing->IsActivationPending());
    EXPECT_TRUE(growing->GetBody()->IsCollisionEnabled());
    // 2.5 s in all.
    for (int i = 0; i < 59; ++i)
        Tick();
    EXPECT_NEAR(growing->GetRadius(), 5.0f, 1e-4f);
    const float scale = growing->GetShape()->GetLibraryShape()->getLocalScaling().x();
    // The collision shape stays half a unit smaller than the radius: 5 - 0.5.
    EXPECT_NEAR(scale, 4.5f, 1e-4f);
    // It never grows past the maximum.
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_FLOAT_EQ(growing->GetRadius(), 5.0f);
    SNetEntityState state;
    growing->WriteSnapshot(state);
    // The snapshot carries the radius as a half-precision float, so the expected value is
    // converted the same way.
    EXPECT_EQ(state.*SnapshotLayout::kRadiusHalf, FloatToHalf(5.0f));
}

TEST_F(AreaTriggerTest, TheEffectAreaGrantsWhileInsideAndTakesBackOnLeavingAndDeactivation)
{
    const CHandle<CEntity> area = Spawn("AREA_EFFECT");
    const CHandle<CEntity> target = Victim("AREA_TARGET", CVector3(1.0f, 0.0f, 0.0f));
    auto* buffs = dynamic_cast<CComponentBuffs*>(target.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    // Read before the first grant; the later checks compare with it, so a grant left behind or
    // taken back twice would show.
    const float health = Stats(target)->GetStat(STAT_HEALTH);
    Touch(area, target);
    Tick();
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_HEALTH), health + 50.0f);
    EXPECT_EQ(buffs->GetBuffs().size(), 1u);

    target.Get()->Teleport(CVector3(10.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_HEALTH), health);
    EXPECT_EQ(buffs->GetBuffs().size(), 0u);

    target.Get()->Teleport(CVector3(1.0f, 0.0f, 0.0f));
    Touch(area, target);
    Tick();
    ASSERT_FLOAT_EQ(Stats(target)->GetStat(STAT_HEALTH), health + 50.0f);
    // Deactivation takes the stat and the buff back directly, without waiting for a Tick to notice
    // that the target has left.
    area.Get()->SetActive(false, 0.0f);
    EXPECT_FLOAT_EQ(Stats(target)->GetStat(STAT_HEALTH), health);
    EXPECT_EQ(buffs->GetBuffs().size(), 0u);
    auto* effect = dynamic_cast<CComponentEffectArea*>(area.Get()->GetComponent(COMPONENT_EFFECTAREA));
    EXPECT_EQ(effect->GetStatModifiers().size(), 1u) << "the entries stay";
}

TEST_F(AreaTriggerTest, TheAuraGivesGodModeInsideAndInvertedKeepsItAfterLeaving)
{
    const CHandle<CEntity> aura = Spawn("AREA_AURA");
    // Thirty units from the first aura, so the victim cannot be in both at once.
    const CHandle<CEntity> inverse = Spawn("AREA_INVERSE_AURA", CVector3(30.0f, 0.0f, 0.0f));
    const CHandle<CEntity> victim = Victim("AREA_TARGET", CVector3(1.0f, 0.0f, 0.0f));
    Touch(aura, victim);
    Tick();
    EXPECT_TRUE(Health(victim)->IsGodMode());
    // One Tick handles both changes: leaving the normal aura takes god mode away, and entering the
    // inverted one does not give it.
    victim.Get()->Teleport(CVector3(30.0f, 0.0f, 1.0f));
    Touch(inverse, victim);
    Tick();
    // Left the aura, entered the inverted one: no god mode either way.
    EXPECT_FALSE(Health(victim)->IsGodMode());
    victim.Get()->Teleport(CVector3(60.0f, 0.0f, 0.0f));
    Tick();
    // Sixty is 30 units from the inverted aura, well out of it, and here it is the leaving that
    // gives god mode. The second Tick shows that it lasts.
    EXPECT_TRUE(Health(victim)->IsGodMode());
    Tick();
    EXPECT_TRUE(Health(victim)->IsGodMode());
}

TEST_F(AreaTriggerTest, VampirismDrainsDownToOneAndHealsHalfTheHealthOfAnOpposingKill)
{
    // An enemy's HEALTH grows with the joined clients unless given at the spawn.
    const CHandle<CEntity> vampire = Spawn("AREA_VAMPIRE", {}, {{"HEALTH", 100.0f}});
    ASSERT_EQ(Health(vampire)->GetHealth(), 100u);
    // 31 ticks are just over one second, time for one point of drain.
    for (int i = 0; i < 31; ++i)
        Tick();
    EXPECT_EQ(Health(vampire)->GetHealth(), 99u);
    Health(vampire)->SetHealth(2.0f);
    // More than three seconds, enough to lose the one point and more; the drain stops at 1 and
    // does not kill.
    for (int i = 0; i < 100; ++i)
        Tick();
    EXPECT_EQ(Health(vampire)->GetHealth(), 1u);
    EXPECT_FALSE(Health(vampire)->IsDead());

    Health(vampire)->SetHealth(40.0f);
    const CHandle<CEntity> hero = Spawn("DMG_HERO", CVector3(5.0f, 0.0f, 0.0f), {{"HEALTH", 75.0f}});
    const CHandle<CEntity> ally = Spawn("AREA_TARGET", CVector3(-5.0f, 0.0f, 0.0f), {{"HEALTH", 75.0f}});
    // The kill is only announced: the event is sent by hand and its source names the victim, whose
    // health and team are what the vampire looks at. Both victims are in fact still standing.
    SEntityEvent killed(ENTITY_EVENT_KILLEDENTITY, 0);
    killed.source = ally;
    vampire.Get()->SendEntityEvent(killed);
    EXPECT_EQ(Health(vampire)->GetHealth(), 40u) << "a kill of its own team feeds nothing";
    killed.source = hero;
    vampire.Get()->SendEntityEvent(killed);
    // Half of 75 is 37.5; added to 40 it reads as 77, without the fraction. No Tick runs in
    // between, so the drain has no part in it.
    EXPECT_EQ(Health(vampire)->GetHealth(), 77u);
}

TEST_F(AreaTriggerTest, VampirismHoldsItsModifiersWhileEnabled)
{
    const CHandle<CEntity> vampire = Spawn("AREA_VAMPIRE");
    auto* vampirism = dynamic_cast<CComponentVampirism*>(vampire.Get()->GetComponent(COMPONENT_VAMPIRISM));
    ASSERT_NE(vampirism, nullptr);
    const float speed = Stats(vampire)->GetStat(STAT_MOVEMENT_SPEED);
    vampirism->SetEnabled(true);
    // Enabling a second time must not add the modifier again: the speed rises by 2, not by 4.
    vampirism->SetEnabled(true);
    EXPECT_FLOAT_EQ(Stats(vampire)->GetStat(STAT_MOVEMENT_SPEED), speed + 2.0f);
    vampirism->SetEnabled(false);
    EXPECT_FLOAT_EQ(Stats(vampire)->GetStat(STAT_MOVEMENT_SPEED), speed);
}

// The test dungeon's drawn level, whose sets are all AREA_TARGET.
class AmbushTest : public AreaTriggerTest {
protected:
    // The place in the drawn level where most ambushes are put; the path finder has cells around
    // it to hand out.
    static constexpr CVector3 kRoom0{4.5f, 0.0f, 4.5f};

    void SetUp() override
    {
        AreaTriggerTest::SetUp();
        // The dungeon works on the world's physics, entities and archetypes, so the base SetUp
        // must have run, and the dungeon has to be gone before the base TearDown.
        dungeon = std::make_unique<NavigationTest::CDrawnDungeon>(world.GetPhysicWorld(), &Entities(),
                                                                  world.GetArchetypeManager(), SDungeonServices());
        const SDungeonLayout layout = NavigationTest::ReadLayout(
            std::string(FJT_SOURCE_DIR) + "/tests/game/data/DataCommon/DungeonLayouts/Navigation.txt");
        ASSERT_TRUE(dungeon->Build(layout, "DungeonTemplates/Test/AreaAmbush.def"));
        // The world gets a plain pointer; the fixture keeps the ownership.
        world.dungeon = dungeon.get();
    }
    // The order matters. The archetypes taken by Load are released and the level is cleared while
    // the world still stands, then the world lets go of its pointer and is emptied, and only after
    // that is the dungeon destroyed. Destroyed earlier, it would leave the world pointing at a
    // dead object.
    void TearDown() override
    {
        for (const std::string& name : held)
            world.GetArchetypeManager()->ReleaseArchetypeByName(name);
        dungeon->Clear();
        world.dungeon = nullptr;
        world.Clear();
        dungeon.reset();
        AreaTriggerTest::TearDown();
    }

    // An ambush of the test groups behind a trigger of radius 4, with more keys.
    void Load(const std::string& name, const std::string& keys)
    {
        const std::string path = "Archetypes/AmbushTest/" + name + ".def";
        // The extra keys go behind the enemy group inside the AMBUSH parameters, so a test names
        // only what it changes; the rest takes its default.
        Rewrite(path, "*NAME \"" + name + "\" *ENTITY_PROFILE \"STATIC\" *ALLWAYS_UPDATE 1\n*COMPONENTS {\n"
                      "{ *COMPONENT \"TRIGGER\" *PARAMS { *SHAPE \"SPHERE\" *RADIUS 4 } }\n"
                      "{ *COMPONENT \"AMBUSH\" *PARAMS { *ENEMY_GROUP \"EnemyGroups/Test/Wave.def\" " +
                          keys + " } }\n}\n");
        CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(path.c_str());
        ASSERT_NE(archetype, nullptr) << name;
        // The file is read first, then its base is resolved, and only then is it acquired by name,
        // ready for spawning. Each name acquired is noted in held, so that TearDown releases it
        // once.
        ASSERT_TRUE(archetype->ResolveBase());
        ASSERT_TRUE(world.GetArchetypeManager()->AcquireArchetypeByName(name));
        held.push_back(name);
    }
    static CComponentAmbush* Ambush(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentAmbush*>(entity.Get()->GetComponent(COMPONENT_AMBUSH)) : nullptr;
    }
    // Someone walks in; the trigger reports it at the next tick.
    CHandle<CEntity> WalkIn(const CHandle<CEntity>& ambush)
    {
        // One unit from the ambush is well inside the trigger radius of 4. The walker is not
        // removed, and another call brings a further entrant.
        const CHandle<CEntity> walker = Hero(0, ambush.Get()->GetPosition() + CVector3(1.0f, 0.0f, 0.0f));
        Touch(ambush, walker);
        Tick();
        return walker;
    }
    void KillAll(const CHandle<CEntity>& ambush)
    {
        // The list may still hold handles of enemies already gone, so each is checked. The flush
        // makes the deaths final, and the ambush sees its emptied list at the next Tick.
        for (const CHandle<CEntity>& enemy : Ambush(ambush)->GetEnemies()) {
            if (enemy.Get())
                Entities().DestroyEntity(enemy.Get(), false, false);
        }
        Entities().FlushPendingDestructions();
    }
    // Path-finder steps between two ground positions.
    static int Steps(const CVector3& a, const CVector3& b)
    {
        // Steps run along the axes, so x and z distances are added: from (4.5, 4.5) to (6.5, 5.5)
        // is 2 + 1 = 3. Height and walls are left out.
        return static_cast<int>(std::lround(std::fabs(a.x - b.x) + std::fabs(a.z - b.z)));
    }
    // Sorted, so the front is the nearest enemy and the back the farthest. The enemies must all be
    // alive.
    std::vector<int> EnemySteps(const CHandle<CEntity>& ambush)
    {
        std::vector<int> steps;
        for (const CHandle<CEntity>& enemy : Ambush(ambush)->GetEnemies())
            steps.push_back(Steps(enemy.Get()->GetPosition(), ambush.Get()->GetPosition()));
        std::sort(steps.begin(), steps.end());
        return steps;
    }
    std::vector<CEntity*> Named(const std::string& name)
    {
        std::vector<CEntity*> found;
        // The counter is wider than an id: a 16-bit one would wrap after 0xFFFF and the loop would
        // not end.
        for (std::uint32_t id = 0; id < 0x10000; ++id) {
            CEntity* entity = Entities().GetEntityById(static_cast<std::uint16_t>(id)).Get();
            // Entities waiting for their destruction are left out, so a count holds only those
            // that stay.
            if (entity && entity->GetName() == name && !Entities().IsPendingDestruction(entity->GetId()))
                found.push_back(entity);
        }
        return found;
    }
    std::size_t Finished() const { return world.Events(WORLD_EVENT_AMBUSH_FINISHED).size(); }

    std::unique_ptr<NavigationTest::CDrawnDungeon> dungeon;
    std::vector<std::string> held;
};

TEST_F(AmbushTest, AnAmbushSpringsRunsItsWavesAndFinishesAfterEachEmptying)
{
    const CHandle<CEntity> ambush = Spawn("AMBUSH_ZONE", kRoom0);
    ASSERT_NE(Ambush(ambush), nullptr);
    Tick();
    EXPECT_FALSE(Ambush(ambush)->IsTriggered());
    SNetEntityState state;
    Ambush(ambush)->WriteSnapshot(state);
    // The running bit is clear before the trigger and set once the wave is out, which is how a
    // client can tell the two apart.
    EXPECT_EQ(state.flags & SnapshotLayout::kWord0AmbushRunning, 0u);

    WalkIn(ambush);
    ASSERT_TRUE(Ambush(ambush)->IsTriggered());
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 1u);
    const std::size_t firstWave = Ambush(ambush)->GetEnemies().size();
    EXPECT_EQ(firstWave, 3u);
    // The default rings: from 2 to 4 steps away.
    for (const int steps : EnemySteps(ambush)) {
        EXPECT_GE(steps, 2);
        EXPECT_LE(steps, 4);
    }
    for (const CHandle<CEntity>& enemy : Ambush(ambush)->GetEnemies())
        EXPECT_EQ(enemy.Get()->GetParentHandle().Get(), ambush.Get());
    Ambush(ambush)->WriteSnapshot(state);
    EXPECT_NE(state.flags & SnapshotLayout::kWord0AmbushRunning, 0u);

    // A second entrant does nothing.
    WalkIn(ambush);
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 1u);
    EXPECT_EQ(Ambush(ambush)->GetEnemies().size(), firstWave);

    KillAll(ambush);
    // The emptied list is noticed in the update, not at the moment of the last death.
    Tick();
    ASSERT_EQ(Finished(), 1u);
    EXPECT_EQ(world.Events(WORLD_EVENT_AMBUSH_FINISHED)[0].param, ambush.Get()->GetId());
    // One AREA_AMBUSH_END is spawned for each finish, so their number has to keep pace with the
    // events.
    const auto ends = [&] { return Named("AREA_AMBUSH_END").size(); };
    EXPECT_EQ(ends(), 1u);

    // The second wave five seconds after the first, and the finish again.
    for (int i = 0; i < 150 && Ambush(ambush)->GetWavesSpawned() < 2; ++i)
        Tick();
    // The loop above ends as soon as the wave appears; its 150 ticks are the five seconds between
    // waves, part of which has already passed.
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 2u);
    EXPECT_EQ(Ambush(ambush)->GetEnemies().size(), 3u);
    KillAll(ambush);
    Tick();
    EXPECT_EQ(Finished(), 2u);
    EXPECT_EQ(ends(), 2u);
    for (int i = 0; i < 300; ++i)
        Tick();
    // Ten more seconds bring neither a third wave nor a third finish.
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 2u);
    EXPECT_EQ(Finished(), 2u);
}

TEST_F(AmbushTest, WavesComeEveryWaveTimerSecondsFromTheTrigger)
{
    Load("AMBUSH_THREE_WAVES", "*MIN_ENEMY_COUNT 1 *WAVES 3 *WAVE_TIMER 5");
    const CHandle<CEntity> ambush = Spawn("AMBUSH_THREE_WAVES", kRoom0);
    WalkIn(ambush);
    std::vector<int> waveTicks = {0};
    std::uint32_t waves = Ambush(ambush)->GetWavesSpawned();
    ASSERT_EQ(waves, 1u);
    // 450 ticks are 15 s, well past the third wave's mark at 10 s, so a wave that came too soon
    // after it would make the count wrong. Nobody is killed here: the waves follow the timer and
    // do not wait for the enemies to die.
    for (int tick = 1; tick <= 450; ++tick) {
        Tick();
        if (Ambush(ambush)->GetWavesSpawned() != waves) {
            waves = Ambush(ambush)->GetWavesSpawned();
            // Noted only when the count changes, so the list holds the tick of each wave; the
            // first is the trigger itself, at 0.
            waveTicks.push_back(tick);
        }
    }
    // At 0, 5 and 10 s, give or take the step that crosses the mark.
    ASSERT_EQ(waveTicks.size(), 3u);
    EXPECT_NEAR(waveTicks[1], 150, 1);
    EXPECT_NEAR(waveTicks[2], 300, 1);
}

TEST_F(AmbushTest, AnActivationEventAmbushSpawnsAWavePerEventAndNeverFinishes)
{
    const CHandle<CEntity> ambush = Spawn("AREA_SPAWN_AMBUSH", kRoom0);
    const SEntityEvent spawn = SEntityEvent::FromType(ENTITY_EVENT_SPAWN_AMBUSH);
    // Sent before anyone has walked in, the event is lost: it is not saved up for the moment of
    // the trigger.
    ambush.Get()->SendEntityEvent(spawn);
    EXPECT_TRUE(Ambush(ambush)->GetEnemies().empty()) << "not triggered yet";

    WalkIn(ambush);
    EXPECT_TRUE(Ambush(ambush)->IsTriggered());
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 0u);
    // More than six seconds, longer than the five between waves in the timed ambushes.
    for (int i = 0; i < 200; ++i)
        Tick();
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 0u) << "no timer";

    ambush.Get()->SendEntityEvent(spawn);
    // The wave is there as soon as the event has been sent, without a Tick.
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 1u);
    ambush.Get()->SendEntityEvent(spawn);
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 2u);
    // One enemy a wave, and the second wave is added to the first.
    EXPECT_EQ(Ambush(ambush)->GetEnemies().size(), 2u);
    KillAll(ambush);
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(Finished(), 0u);
}

TEST_F(AmbushTest, WithoutADungeonNoEnemyComesAndNoWaveCounts)
{
    Load("AMBUSH_BARE", "*MIN_ENEMY_COUNT 2 *ADDITIONAL_SPAWN_ARCHETYPE \"AREA_AMBUSH_END\"");
    // Taken from the world only; the fixture still owns the dungeon, and TearDown clears it as
    // usual.
    world.dungeon = nullptr;
    const CHandle<CEntity> ambush = Spawn("AMBUSH_BARE", kRoom0);
    WalkIn(ambush);
    EXPECT_TRUE(Ambush(ambush)->IsTriggered());
    // A wave that placed nobody does not count, although the ambush is triggered.
    EXPECT_EQ(Ambush(ambush)->GetWavesSpawned(), 0u);
    EXPECT_TRUE(Ambush(ambush)->GetEnemies().empty());
    // The additional archetype comes all the same, at the ambush.
    const std::vector<CEntity*> additional = Named("AREA_AMBUSH_END");
    ASSERT_EQ(additional.size(), 1u);
    // It belongs to the ambush as its enemies would, but there is no cell to put it on, so it
    // stands exactly at the ambush.
    EXPECT_EQ(additional[0]->GetParentHandle().Get(), ambush.Get());
    EXPECT_FLOAT_EQ(additional[0]->GetPosition().x, kRoom0.x);
    EXPECT_FLOAT_EQ(additional[0]->GetPosition().z, kRoom0.z);
}

TEST_F(AmbushTest, AnOuterBoundAloneWidensTheRingToIt)
{
    // From the corner of the room, so that the room reaches well past six steps.
    std::vector<CVector2> cells;
    dungeon->GetPathFinding()->FindCellsAround(ToVector2XZ(kRoom0), 0, 100, true, -1, cells);
    ASSERT_FALSE(cells.empty());
    // The smallest sum of the two ground coordinates is the corner with low x and low z; the y of
    // a cell holds the world's z.
    const CVector2 corner = *std::min_element(cells.begin(), cells.end(), [](const CVector2& a, const CVector2& b) {
        return a.x + a.y < b.x + b.y;
    });
    const CVector3 at = MakeVector3XZ(corner, 0.0f);
    dungeon->GetPathFinding()->FindCellsAround(corner, 0, 100, true, -1, cells);
    int farthest = 0;
    for (const CVector2& cell : cells)
        farthest = std::max(farthest, Steps(MakeVector3XZ(cell, 0.0f), at));
    // A guard on the level itself: the room must reach further than the ring, or the farthest
    // enemy would show the wall and not the bound.
    ASSERT_GT(farthest, 8);

    // MAX_MAX_STEPS follows MAX_MIN_STEPS (2); raised to 5, the rings are 2 to 6.
    Load("AMBUSH_WIDE", "*MIN_MAX_STEPS 5 *MIN_ENEMY_COUNT 100");
    const CHandle<CEntity> ambush = Spawn("AMBUSH_WIDE", at);
    WalkIn(ambush);
    const std::vector<int> steps = EnemySteps(ambush);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), 2);
    EXPECT_EQ(steps.back(), 6);
}

TEST_F(AmbushTest, TheAdditionalEnemyTakesTheFirstCellOrStaysWhenNoneIsFound)
{
    Load("AMBUSH_BOSS", "*MIN_ENEMY_COUNT 3 *ADDITIONAL_SPAWN_ARCHETYPE \"AREA_AMBUSH_END\" *ADDITIONAL_AS_ENEMY 1");
    // Two ambushes in this test spawn the same archetype, so the right one is told by its parent.
    const auto additionalNear = [&](const CHandle<CEntity>& ambush) {
        for (CEntity* entity : Named("AREA_AMBUSH_END")) {
            if (entity->GetParentHandle().Get() == ambush.Get())
                return entity;
        }
        // The cast gives both returns of the lambda the same type, without which its return type
        // could not be deduced.
        return static_cast<CEntity*>(nullptr);
    };
    const CHandle<CEntity> ambush = Spawn("AMBUSH_BOSS", kRoom0);
    WalkIn(ambush);
    // One cell more is asked for; the first goes to the additional one.
    EXPECT_EQ(Ambush(ambush)->GetEnemies().size(), 3u);
    CEntity* boss = additionalNear(ambush);
    ASSERT_NE(boss, nullptr);
    // At least 2 steps away: it took a cell of the ring and did not stay at the centre.
    EXPECT_GE(Steps(boss->GetPosition(), kRoom0), 2);
    // No enemy shares its cell. The three enemies are still complete, so the additional one did
    // not use up a place of theirs.
    for (const CHandle<CEntity>& enemy : Ambush(ambush)->GetEnemies())
        EXPECT_NE(Steps(enemy.Get()->GetPosition(), boss->GetPosition()), 0);

    // Off the grid the path finder finds nothing: the additional one stays at the ambush.
    const CVector3 outside(-20.5f, 0.0f, -20.5f);
    const CHandle<CEntity> lost = Spawn("AMBUSH_BOSS", outside);
    WalkIn(lost);
    // No cells means no enemies, yet the additional one is spawned all the same.
    EXPECT_TRUE(Ambush(lost)->GetEnemies().empty());
    CEntity* stayed = additionalNear(lost);
    ASSERT_NE(stayed, nullptr);
    EXPECT_FLOAT_EQ(stayed->GetPosition().x, outside.x);
    EXPECT_FLOAT_EQ(stayed->GetPosition().z, outside.z);
}

} // namespace
