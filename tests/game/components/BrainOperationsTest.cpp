/*
 * Drives the brain's operations one at a time, by direct call or through an animation event, and
 * checks what they leave behind: a velocity, a navigation state, new entities or events. Most
 * results are read right after the call with no tick between, so positions and velocities are
 * still those the operation set. The spawn log and the list of seen events outlive a single step,
 * so a test empties them just before the action it measures. The fixture installs the spawn probe
 * after the world is set up and withdraws it after the world is torn down.
 */
#include "game/actions/SpecialBrainState.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/rules/Buff.h"
#include "game/rules/ComponentBuffs.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/WorldEvent.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using NavigationTest::NavigationWorld;

constexpr CVector3 kAt{4.5f, 0.0f, 4.5f};

using DamageTest::MakeSpawnProbe;
using DamageTest::SpawnLog;

class BrainOperationsTest : public NavigationWorld {
protected:
    void SetUp() override
    {
        NavigationWorld::SetUp();
        probe = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &MakeSpawnProbe);
        SpawnLog().clear();
    }
    void TearDown() override
    {
        // The world goes down while the probe class is still registered. The log is emptied last,
        // so no handle reaches the next test.
        NavigationWorld::TearDown();
        probe.reset();
        SpawnLog().clear();
    }
    // The fighter's shots made since the log was last emptied.
    static std::vector<CEntity*> Shots()
    {
        // The log holds other entities too, and handles that may have died since, so both are
        // filtered out. The pointers are good only while the shots live.
        std::vector<CEntity*> found;
        for (const CHandle<CEntity>& handle : SpawnLog()) {
            if (handle.Get() != nullptr && handle.Get()->GetName() == "NAV_SHOT")
                found.push_back(handle.Get());
        }
        return found;
    }
    // The velocity of the last shot made.
    static CVector3 LastShot()
    {
        const std::vector<CEntity*> shots = Shots();
        // A zero vector stands for no shot at all, so tests assert the number of shots before they
        // trust this value.
        return shots.empty() ? CVector3() : shots.back()->GetVelocity();
    }
    // The SHOOT events the entity has heard.
    static int ShootEvents(const CHandle<CEntity>& entity)
    {
        int count = 0;
        // The entity must still be alive, since its handle is resolved without a check.
        for (const DamageTest::SSeenEvent& seen : DamageTest::SeenEvents())
            count += seen.entity == entity.Get()->GetId() && seen.type == ENTITY_EVENT_SHOOT ? 1 : 0;
        return count;
    }
    static Anim::SAnimEvent Event(std::int32_t type, const char* params = "")
    {
        Anim::SAnimEvent event;
        event.type = type;
        event.channel = Anim::ANIM_CHANNEL_LOGIC;
        // Text longer than the field is cut and still terminated. The \"%s\" keeps a percent sign
        // in the parameters from being read as a format.
        std::snprintf(event.params, sizeof event.params, "%s", params);
        return event;
    }

    std::unique_ptr<ComponentTest::CScopedComponentClass> probe;
};

TEST_F(BrainOperationsTest, JumpsReachTheirApexAtJumpHeight)
{
    struct SCase {
        const char* name;
        const char* archetype;
        float startHeight;
        // The x and z are offsets from the start, but y is a height in the world: the start height
        // is taken off again before the goal is built. With a start at 4 and y 0 the goal lies 4
        // below the start.
        CVector3 goal;
        bool doubleReach;
        bool jumps;
        // Expected rising speed, flight time and speed along x; all zero where the jump is
        // refused.
        float vy, time, vx;
    };
    // The rising speed for an apex 3 up is sqrt(2 * 9.8 * 3) = 7.668, and up and down again takes
    // 2 * 7.668 / 9.8 = 1.565 seconds. Five units in that time need 5 / 1.565 = 3.195, and double
    // reach doubles it to 6.390. A goal at 2.99 keeps the full flight time, while one at 3 is
    // refused. A start above the apex still rises, at 0.1.
    const SCase cases[] = {
        {"five units", "NAV_JUMPER", 0.0f, {5, 0, 0}, false, true, 7.668f, 1.565f, 3.195f},
        {"double reach", "NAV_JUMPER", 0.0f, {5, 0, 0}, true, true, 7.668f, 1.565f, 6.390f},
        {"goal at the apex", "NAV_JUMPER", 0.0f, {5, 3, 0}, false, false, 0, 0, 0},
        {"goal just below", "NAV_JUMPER", 0.0f, {5, 2.99f, 0}, false, true, 7.668f, 1.565f, 3.195f},
        {"start above", "NAV_JUMPER", 4.0f, {0.1f, 0, 0}, false, true, 0.1f, 0.2f / 9.8f, 0.1f / (0.2f / 9.8f)},
        {"no gravity", "NAV_FLOATER", 0.0f, {5, 0, 0}, false, false, 0, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CVector3 start(kAt.x, c.startHeight, kAt.z);
        const CHandle<CEntity> jumper = Spawn(c.archetype, start);
        // Starts at -1 so that a refused jump has to write the 0 expected below.
        float time = -1.0f;
        Brain(jumper)->JumpTo(start + CVector3(c.goal.x, c.goal.y - c.startHeight, c.goal.z), true, c.doubleReach,
                              &time);
        const CVector3 v = Velocity(jumper);
        if (!c.jumps) {
            EXPECT_FLOAT_EQ(time, 0.0f);
            EXPECT_FLOAT_EQ(v.Length(), 0.0f);
            continue;
        }
        EXPECT_NEAR(v.y, c.vy, 1e-3f);
        EXPECT_NEAR(time, c.time, 1e-3f);
        EXPECT_NEAR(v.x, c.vx, 2e-3f);
        // The jump also turns the jumper towards its goal: +x is a yaw of 90 degrees.
        EXPECT_NEAR(jumper.Get()->GetYaw(), DegToRad(90.0f), 1e-3f);
    }
}

// Shuts six of the seven ways with pillars, so that the flight has to get as far as the last
// angle, and then shuts that one as well.
TEST_F(BrainOperationsTest, FleeTakesTheFirstOfSevenFreeRaysAwayFromTheTarget)
{
    // The threat stands 3 units north (+z): the first ray points south.
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt + CVector3(0, 1, 0));
    const CHandle<CEntity> threat = Spawn("NAV_THREAT", kAt + CVector3(0, 1, 3));
    const float angles[] = {0.0f, 45.0f, -45.0f, -90.0f, 90.0f, -135.0f, 135.0f};
    std::vector<CHandle<CEntity>> pillars;
    for (const float angle : angles) {
        if (angle == 135.0f)
            continue;
        // A pillar 1.5 units out stands inside the two-unit way it is meant to shut.
        const CVector3 at = kAt + CVector3(0, 1, 0) + RotatedAroundY(CVector3(0, 0, -1.5f), DegToRad(angle));
        pillars.push_back(Spawn("NAV_PILLAR", at));
    }
    CVector3 out;
    // Starts true, so the false expected below must have been written by the call.
    bool retreat = true;
    CComponentBrain* brain = Brain(fighter);
    ASSERT_TRUE(brain->Flee(threat, true, out, retreat, false));
    EXPECT_FALSE(retreat);
    // Code 3 from rest: the two-unit way itself, below MOVEMENT_SPEED.
    const CVector3 expected = RotatedAroundY(CVector3(0, 0, -2), DegToRad(135.0f));
    // The z part is -2 * cos(135) = +1.414: the one free way leads diagonally back on the threat's
    // side, and it is taken all the same.
    EXPECT_NEAR(Velocity(fighter).x, expected.x, 1e-3f);
    EXPECT_NEAR(Velocity(fighter).z, expected.z, 1e-3f);

    // The last way shut too: no flight, the velocity kept.
    pillars.push_back(
        Spawn("NAV_PILLAR", kAt + CVector3(0, 1, 0) + RotatedAroundY(CVector3(0, 0, -1.5f), DegToRad(135.0f))));
    // A velocity other than zero, so that keeping it can be told from stopping.
    Physic(fighter)->SetLinearVelocity(CVector3(1, 0, 0));
    EXPECT_FALSE(brain->Flee(threat, true, out, retreat, false));
    EXPECT_FLOAT_EQ(Velocity(fighter).x, 1.0f);
    EXPECT_FLOAT_EQ(Velocity(fighter).z, 0.0f);
}

// The two allies stand evenly to either side of x 21, so the way from the threat through their
// centroid runs straight along +z.
TEST_F(BrainOperationsTest, FleeGoesToTheRetreatPointBeyondItsAllies)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", CVector3(21, 1, 4));
    Spawn("NAV_ALLY", CVector3(20, 1, 5));
    Spawn("NAV_ALLY", CVector3(22, 1, 5));
    Spawn("NAV_THREAT", CVector3(21, 1, 3));
    Tick();
    CVector3 out;
    bool retreat = false;
    // Straight walking to the point: the navigation reports it moves.
    EXPECT_TRUE(Brain(fighter)->Flee({}, false, out, retreat, true));
    EXPECT_TRUE(retreat);
    // 8 units from the allies' centroid (21, 5) directly away from (21, 3).
    EXPECT_NEAR(out.x, 21.0f, 1e-4f);
    EXPECT_NEAR(out.z, 13.0f, 1e-4f);
    EXPECT_TRUE(Navigation(fighter)->IsMovingStraight());
    EXPECT_FLOAT_EQ(Velocity(fighter).Length(), 0.0f);
}

TEST_F(BrainOperationsTest, EvadeSidestepsAwayFromTheAimingPlayer)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(0);
    // West of the fighter, aiming along +z past it: the side is (1, 0, 0)
    // or its opposite, and away from the player is +x.
    player->GetEntityHandle().Get()->Teleport(kAt + CVector3(-1, 0, -5));
    world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
    SPlayerInput aim;
    aim.fireAmount = 255;
    player->SetInput(aim);
    Brain(fighter)->Evade();
    // Seen from the player the fighter lies at (1, 0, 5). Its part along (1, 0, 0) is positive, so
    // the step goes to +x, at a speed of 6.
    EXPECT_NEAR(Velocity(fighter).x, 6.0f, 1e-4f);
    EXPECT_NEAR(Velocity(fighter).z, 0.0f, 1e-4f);
}

TEST_F(BrainOperationsTest, ParabolicAndPredictedShotsAim)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    const CHandle<CEntity> target = Spawn("NAV_THREAT", kAt + CVector3(10, 0, 0));
    CComponentBrain* brain = Brain(fighter);
    brain->SetTarget(target);
    // Emptied after the spawns and before the event, so the count below covers this one shot.
    SpawnLog().clear();
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_PARABOLIC_SHOOT));
    ASSERT_EQ(Shots().size(), 1u);
    // NAV_SHOT weighs 1.
    CVector3 v = LastShot();
    // The launch speed for a range d at angle a is sqrt(g * d / sin(2a)). With 9.8, 10 units and
    // 60 degrees that is sqrt(98 / sin(120)), about 10.64.
    EXPECT_NEAR(v.Length(), std::sqrt(98.0f / std::sin(DegToRad(120.0f))), 1e-3f);
    EXPECT_NEAR(std::atan2(v.y, v.x), DegToRad(60.0f), 1e-4f);

    SpawnLog().clear();
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_PREDICTED_SHOOT));
    ASSERT_EQ(Shots().size(), 1u);
    v = LastShot();
    // Against a target at rest the shot flies straight at it, at a speed of 10.
    EXPECT_NEAR(v.x, 10.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);

    // A moving target is led by its velocity over the flight time.
    Physic(target)->SetLinearVelocity(CVector3(0, 0, 5));
    SpawnLog().clear();
    brain->ShootPredicted();
    ASSERT_EQ(Shots().size(), 1u);
    v = LastShot();
    // Ten units at speed 10 take one second, in which the target moves 5 along z. The aim is
    // therefore (10, 0, 5), about 26.6 degrees off the x axis.
    EXPECT_NEAR(std::atan2(v.z, v.x), std::atan2(5.0f, 10.0f), 1e-4f);
}

// Whether a second volley goes backwards depends on what the first one left alive, so a shooter
// with a lasting projectile is compared with one that leaves none.
TEST_F(BrainOperationsTest, TwoSidedShootingFiresBackOnlyWithoutALiveShot)
{
    // The fighter's forward shot lives on, so nothing goes back.
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CComponentBrain* brain = Brain(fighter);
    brain->SetTwoSidedShooting(true);
    SpawnLog().clear();
    EXPECT_TRUE(brain->ShootAt(CVector3(0, 0, 3), true, true));
    ASSERT_EQ(Shots().size(), 1u);
    EXPECT_FLOAT_EQ(LastShot().z, 3.0f);
    // Unforced, just after a shot: the rate refuses it, and nothing goes back.
    SpawnLog().clear();
    EXPECT_FALSE(brain->ShootAt(CVector3(0, 0, 3), false, true));
    EXPECT_TRUE(Shots().empty());

    // A volley that leaves no projectile is followed by one backwards; the
    // shooter faces the way of its last shot.
    const CHandle<CEntity> blank = Spawn("NAV_BLANK", kAt + CVector3(3, 0, 0));
    Brain(blank)->SetTwoSidedShooting(true);
    // This shooter leaves no entity to count, so its SHOOT events and its final facing are the
    // evidence of how often and which way it fired.
    DamageTest::SeenEvents().clear();
    EXPECT_TRUE(Brain(blank)->ShootAt(CVector3(0, 0, 3), true, true));
    EXPECT_EQ(ShootEvents(blank), 2);
    EXPECT_EQ(blank.Get()->GetDirectionIndex(), GetDominantDirection(CVector3(0, 0, -3)));
    // The same call with the switch off gives one event and a forward facing, which ties the
    // second volley to the switch.
    Brain(blank)->SetTwoSidedShooting(false);
    DamageTest::SeenEvents().clear();
    EXPECT_TRUE(Brain(blank)->ShootAt(CVector3(0, 0, 3), true, true));
    EXPECT_EQ(ShootEvents(blank), 1);
    EXPECT_EQ(blank.Get()->GetDirectionIndex(), GetDominantDirection(CVector3(0, 0, 3)));

    // No SHOOT, no shot.
    EXPECT_FALSE(Brain(Spawn("NAV_JUMPER", kAt + CVector3(0, 0, 3)))->ShootAt(CVector3(0, 0, 3), true, true));
}

TEST_F(BrainOperationsTest, ExtraProjectilesFanOutBesideEachShot)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CComponentBrain* brain = Brain(fighter);
    // Two extras make three shots in all, the plain one in the middle and one turned 15 degrees to
    // either side.
    brain->AddExtraProjectiles(2);
    SpawnLog().clear();
    EXPECT_TRUE(brain->ShootAt(CVector3(0, 0, 3), true, true));
    const std::vector<CEntity*> shots = Shots();
    ASSERT_EQ(shots.size(), 3u);
    std::vector<float> angles;
    for (const CEntity* shot : shots) {
        const CVector3 v = shot->GetVelocity();
        // The extras are turned, not slowed: each keeps the speed of the shot asked for.
        EXPECT_NEAR(v.Length(), 3.0f, 1e-3f);
        angles.push_back(RadToDeg(std::atan2(v.x, v.z)));
    }
    // Sorted because the order in which the fan is spawned is not part of what is checked.
    std::sort(angles.begin(), angles.end());
    EXPECT_NEAR(angles[0], -15.0f, 1e-2f);
    EXPECT_NEAR(angles[1], 0.0f, 1e-2f);
    EXPECT_NEAR(angles[2], 15.0f, 1e-2f);
    // Taken back, one shot again; never fewer than none.
    brain->AddExtraProjectiles(-5);
    EXPECT_EQ(brain->GetExtraProjectiles(), 0);
    SpawnLog().clear();
    EXPECT_TRUE(brain->ShootAt(CVector3(0, 0, 3), true, true));
    EXPECT_EQ(Shots().size(), 1u);
}

TEST_F(BrainOperationsTest, ReactionsPushBuffRainAndCreate)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    // The fighter faces +x while its target stands at +z, so results that follow the facing can be
    // told from results that follow the target.
    fighter.Get()->SetYawImmediate(DegToRad(90.0f));
    const CHandle<CEntity> target = Spawn("NAV_AIMER", kAt + CVector3(0, 0, 4));
    CComponentBrain* brain = Brain(fighter);
    brain->SetTarget(target);

    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_PUSH));
    // The push runs along the line from the fighter to the target, not along the fighter's facing.
    EXPECT_NEAR(Velocity(target).z, 25.0f, 1e-4f);

    // The buffs are read back by index below, so this order has to match the order of the expected
    // table.
    for (const auto type : {Anim::ANIM_EVENT_BUFF_DAMAGE, Anim::ANIM_EVENT_BUFF_SPEED, Anim::ANIM_EVENT_BUFF_THORNS})
        brain->OnAnimEvent(Event(type));
    const auto* buffs = dynamic_cast<CComponentBuffs*>(target.Get()->GetComponent(COMPONENT_BUFFS));
    ASSERT_NE(buffs, nullptr);
    ASSERT_EQ(buffs->GetBuffs().size(), 3u);
    const CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
    struct SExpected {
        const char* name;
        float duration;
        bool hasModifier;
        float modifier;
    };
    const SExpected expected[] = {{"DAMAGE_UP", 4.0f, true, 1.0f}, {"SPEED_UP", -1.0f, true, 0.75f},
                                  {"THORNS", 3.0f, false, 0.0f}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const CBuff& buff = *buffs->GetBuffs()[i];
        EXPECT_EQ(buff.GetDefinition(), info->FindBuffDef(expected[i].name)->index);
        EXPECT_FLOAT_EQ(buff.GetRemaining(), expected[i].duration);
        EXPECT_EQ(buff.GetSourceId(), fighter.Get()->GetId());
        // Stays 0 for THORNS, which carries no MODIFIER; the count of parameters then shows that
        // nothing else was attached either.
        float modifier = 0.0f;
        EXPECT_EQ(buff.GetParams().TryGetFloat("MODIFIER", modifier), expected[i].hasModifier);
        EXPECT_FLOAT_EQ(modifier, expected[i].modifier);
        EXPECT_EQ(buff.GetParams().GetCount(), expected[i].hasModifier ? 1u : 0u);
    }

    // The rain falls from above the target onto a point within 8 units of it.
    SpawnLog().clear();
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_SPECIAL_PROJ_RAIN));
    ASSERT_EQ(Shots().size(), 1u);
    const CEntity* drop = Shots()[0];
    EXPECT_EQ(drop->GetParentHandle().Get(), fighter.Get());
    const CVector3 from = drop->GetPosition();
    // No tick has run since the push, so the target still stands where it was spawned, at z 4.5 +
    // 4 = 8.5.
    EXPECT_NEAR(from.x, 4.5f, 1e-4f);
    EXPECT_NEAR(from.z, 8.5f, 1e-4f);
    EXPECT_GE(from.y, 20.0f);
    EXPECT_LE(from.y, 25.0f);
    // The velocity covers the whole fall in one second: a drop made at height 22 has a y velocity
    // of -22. Adding it once to the start therefore gives the landing point.
    const CVector3 landing = from + drop->GetVelocity();
    EXPECT_NEAR(landing.y, 0.0f, 1e-3f);
    EXPECT_LE(std::abs(landing.x - 4.5f), 8.0f);
    EXPECT_LE(std::abs(landing.z - 8.5f), 8.0f);

    // The offset (0, 0, 2) turned by the yaw: 2 units east.
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_CREATE_ENTITY, "NAV_ALLY"));
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_CREATE_ENTITY_FROM_ARCHETYPE_SET, "ENEMIES"));
    // A set name that resolves to nothing must pass without harm.
    brain->OnAnimEvent(Event(Anim::ANIM_EVENT_CREATE_ENTITY_FROM_ARCHETYPE_SET, "NO_SET"));
    Tick();
    CHandle<CEntity> ally, pillar;
    Entities().FindEntityByName(kAt, "NAV_ALLY", 10.0f, ally);
    Entities().FindEntityByName(kAt, "NAV_PILLAR", 10.0f, pillar);
    ASSERT_TRUE(ally.IsValid());
    EXPECT_NEAR(ally.Get()->GetPosition().x, kAt.x + 2.0f, 1e-4f);
    EXPECT_EQ(ally.Get()->GetParentHandle().Get(), fighter.Get());
    EXPECT_EQ(ally.Get()->GetTeam(), fighter.Get()->GetTeam());
    ASSERT_TRUE(pillar.IsValid());
    EXPECT_NEAR(pillar.Get()->GetPosition().x, kAt.x + 2.0f, 1e-4f);
    // The entity created by archetype name takes the fighter as its parent; the one drawn from a
    // set gets none.
    EXPECT_FALSE(pillar.Get()->GetParentHandle().IsValid());
}

TEST_F(BrainOperationsTest, KamikazeDiesTellsTheWorldAndIsDestroyed)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    // Copied now, because the handle no longer resolves once the entity is destroyed.
    const std::uint16_t id = fighter.Get()->GetId();
    world.events.clear();
    Brain(fighter)->OnAnimEvent(Event(Anim::ANIM_EVENT_SPECIAL_KAMIKAZE));
    const std::vector<SWorldEvent> dead = world.Events(WORLD_EVENT_ENTITY_DEAD);
    ASSERT_FALSE(dead.empty());
    EXPECT_EQ(dead.back().param, id);
    // Destruction is deferred: the death event is already out, but the handle is checked only
    // after the flush has removed the entity.
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(fighter.IsValid());
}

// With both at one point the direction to the target has no length, and normalising it would
// divide by zero. The shots and the flight use the facing instead, here +x, and the push does
// nothing.
TEST_F(BrainOperationsTest, ATargetOnTheEntityFallsBackToForwardOrNothing)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt + CVector3(0, 1, 0));
    fighter.Get()->SetYawImmediate(DegToRad(90.0f));
    const CHandle<CEntity> target = Spawn("NAV_AIMER", kAt + CVector3(0, 1, 0));
    CComponentBrain* brain = Brain(fighter);
    brain->SetTarget(target);

    SpawnLog().clear();
    brain->ShootStraight();
    ASSERT_EQ(Shots().size(), 1u);
    CVector3 v = LastShot();
    EXPECT_NEAR(v.x, 10.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.0f, 1e-4f);

    SpawnLog().clear();
    brain->ShootParabolic(false);
    ASSERT_EQ(Shots().size(), 1u);
    v = LastShot();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    // At distance 0 the range formula gives speed 0, for which atan2 would return 0. Finding 60
    // degrees thus also shows that the shot does move.
    EXPECT_NEAR(std::atan2(v.y, v.x), DegToRad(60.0f), 1e-4f);

    brain->PushTarget();
    EXPECT_FLOAT_EQ(Velocity(target).Length(), 0.0f);

    CVector3 out;
    bool retreat = false;
    ASSERT_TRUE(brain->Flee(target, false, out, retreat, false));
    const CVector3 fled = Velocity(fighter);
    EXPECT_TRUE(std::isfinite(fled.x) && std::isfinite(fled.z));
    // The usual two-unit way, taken along the facing because there is no direction away from the
    // target.
    EXPECT_NEAR(fled.x, 2.0f, 1e-3f);
}

TEST_F(BrainOperationsTest, RandomPositionsComeFromTheRingsNearHome)
{
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kAt);
    CComponentBrain* brain = Brain(fighter);
    CVector3 out;
    ASSERT_TRUE(brain->FindRandomNearbyPosition(out));
    // The position is drawn at random, so only the bounds of its distance from home can be
    // checked.
    const float away = (out - kAt).Length();
    EXPECT_GE(away, 1.0f);
    EXPECT_LE(away, 20.0f);
    ASSERT_TRUE(brain->GoToRandomPosition(true));
    EXPECT_TRUE(Navigation(fighter)->IsMovingStraight());
    brain->StopMoving();
    EXPECT_FALSE(Navigation(fighter)->IsMovingStraight());

    const CHandle<CEntity> jumper = Spawn("NAV_JUMPER", kAt);
    float time = 0.0f;
    // The landing point is random too; a flight time above its initial 0 shows that a jump was
    // made.
    ASSERT_TRUE(Brain(jumper)->JumpToRandomPosition(false, false, &time));
    EXPECT_GT(time, 0.0f);

    // Casting and charging live in the special state.
    brain->StartCasting();
    EXPECT_EQ(brain->GetSpecialState()->GetState(), SPECIAL_STATE_CASTING);
    brain->StopCasting();
    EXPECT_EQ(brain->GetSpecialState()->GetState(), SPECIAL_STATE_IDLE);
    brain->Charge(1.0f, 5.0f);
    EXPECT_EQ(brain->GetSpecialState()->GetState(), SPECIAL_STATE_CHARGING);

    // The attack component's rate: the first unforced attack starts, the next
    // one straight after is refused, and a forced one starts again.
    const auto* attack = dynamic_cast<CComponentAttack*>(fighter.Get()->GetComponent(COMPONENT_ATTACK));
    ASSERT_NE(attack, nullptr);
    EXPECT_FALSE(attack->IsAttacking());
    EXPECT_TRUE(brain->StartAttack(false));
    EXPECT_TRUE(attack->IsAttacking());
    EXPECT_FLOAT_EQ(attack->GetTimeSinceAttack(), 0.0f);
    // One tick is too short for the attack rate, so the next unforced attack is refused. It also
    // moves the time since the attack on from 0, so reading 0 again after the forced one shows a
    // real restart.
    Tick();
    EXPECT_FALSE(brain->StartAttack(false));
    EXPECT_TRUE(brain->StartAttack(true));
    EXPECT_FLOAT_EQ(attack->GetTimeSinceAttack(), 0.0f);
    // Forcing overrides the rate, but it does not give a NAV_JUMPER an attack to start.
    EXPECT_FALSE(Brain(jumper)->StartAttack(true));
}

} // namespace
