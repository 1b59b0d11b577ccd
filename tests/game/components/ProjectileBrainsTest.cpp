// The projectile brains (seeker, orbiter, boomerang, circler), the follower
// and the go-to-entity brain on the navigation world; the entity passes run
// without physics, so bodies keep the velocities the brains give them.

#include "game/components/combat/ComponentBrainCircle.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentFollower.h"
#include "game/components/combat/ComponentGoToEntity.h"
#include "game/components/combat/ComponentOrbit.h"
#include "game/components/combat/ComponentShootBoomerang.h"
#include "game/components/combat/ComponentShootSeek.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "tests/game/components/BrainKindsTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Spawn point for most tests. Targets are placed as offsets from it along one axis where possible,
// so the expected velocities have a single non-zero component.
constexpr CVector3 kHere{4.5f, 1.0f, 4.5f};
constexpr float kPi = 3.14159265f;

// Shared base for the projectile, follower and go-to-entity tests. They launch or spawn an entity,
// advance the entity passes and read the velocity that its brain put on the body. As no physics
// pass moves anything, a body stays put unless its brain or the test places it, which keeps
// directions and distances exact.
class ProjectileBrainsTest : public BrainKindsTest::BrainKindsWorld {
protected:
    static CVector3 Velocity(const CHandle<CEntity>& entity) { return Physic(entity)->GetLinearVelocity(); }
    // The tolerance applies to each axis separately, not to the length of the difference. A NaN in
    // any component fails the check.
    static void ExpectNear(const CVector3& actual, const CVector3& expected, float tolerance = 1e-3f)
    {
        EXPECT_NEAR(actual.x, expected.x, tolerance);
        EXPECT_NEAR(actual.y, expected.y, tolerance);
        EXPECT_NEAR(actual.z, expected.z, tolerance);
    }
};

TEST_F(ProjectileBrainsTest, ASeekerWaitsForItsTimerThenRetargetsAndFliesStraightWithoutATarget)
{
    const CHandle<CEntity> near = Spawn("NAV_ALLY", kHere + CVector3(0.0f, 0.0f, 5.0f));
    const CHandle<CEntity> far = Spawn("NAV_ALLY", kHere + CVector3(-8.0f, 0.0f, 0.0f));
    // Launched at 3 but expected to fly at 10: the launch gives only the direction, and the brain
    // uses its own speed.
    const CHandle<CEntity> seeker = Launch("PRJ_SEEKER", kHere, {3.0f, 0.0f, 0.0f});
    auto* brain = Brain<CComponentShootSeek>(seeker, COMPONENT_BRAIN_SHOOTSEEK);
    ASSERT_NE(brain, nullptr);
    ExpectNear(brain->GetBaseDirection(), {1.0f, 0.0f, 0.0f});
    // SEEK_TIMER 0.1: three steps of 1/30 s fly along the launch direction.
    Ticks(3);
    EXPECT_EQ(brain->GetSeekTarget().Get(), nullptr);
    ExpectNear(Velocity(seeker), {10.0f, 0.0f, 0.0f});
    // The fourth step passes the timer. The ally 5 units away is chosen over the one 8 away, and
    // the velocity turns to it within the same step.
    Tick();
    EXPECT_EQ(brain->GetSeekTarget().Get(), near.Get());
    ExpectNear(Velocity(seeker), {0.0f, 0.0f, 10.0f});

    // Destroyed at once and without a step, so the very next Tick meets a target that no longer
    // exists and has to look for another.
    Entities().DestroyEntityNow(near.Get()->GetId(), false);
    Tick();
    EXPECT_EQ(brain->GetSeekTarget().Get(), far.Get());
    ExpectNear(Velocity(seeker), {-10.0f, 0.0f, 0.0f});
    Entities().DestroyEntityNow(far.Get()->GetId(), false);
    Tick();
    // With nobody left it returns to the direction of its launch, +x, and does not carry on along
    // its last heading, -x.
    ExpectNear(Velocity(seeker), {10.0f, 0.0f, 0.0f});
}

TEST_F(ProjectileBrainsTest, TwoBouncesReachThreeTargetsThenTheSeekerGoes)
{
    const CHandle<CEntity> targets[] = {Spawn("NAV_ALLY", kHere + CVector3(0.0f, 0.0f, 3.0f)),
                                        Spawn("NAV_ALLY", kHere + CVector3(2.0f, 0.0f, 3.0f)),
                                        Spawn("NAV_ALLY", kHere + CVector3(-2.0f, 0.0f, 3.0f))};
    const CHandle<CEntity> seeker = Launch("PRJ_SEEKER", kHere, {0.0f, 0.0f, 1.0f});
    auto* brain = Brain<CComponentShootSeek>(seeker, COMPONENT_BRAIN_SHOOTSEEK);
    // Gets past the seek timer, so that the first target is set before the loop reads it.
    Ticks(4);
    for (int arrival = 1; arrival <= 3; ++arrival) {
        const CEntity* target = brain->GetSeekTarget().Get();
        ASSERT_NE(target, nullptr) << arrival;
        const CEntity* before = target;
        // Puts the seeker close to its target in place of the flight, since no physics pass
        // carries it there. The next Tick then handles the arrival.
        seeker.Get()->Teleport(target->GetPosition() + CVector3(0.1f, 0.5f, 0.0f));
        Tick();
        // Two bounces mean three arrivals: the first two raise the count to 1 and 2, and the third
        // has no bounce left and ends the seeker. The brain goes with its entity, so it is read
        // only while the seeker exists.
        if (arrival < 3) {
            ASSERT_FALSE(IsGone(seeker)) << arrival;
            EXPECT_EQ(brain->GetBouncesDone(), static_cast<std::uint32_t>(arrival));
            // The new target is compared only with the one just reached, which is still the
            // nearest and would otherwise be picked again.
            EXPECT_NE(brain->GetSeekTarget().Get(), before) << "a bounce goes elsewhere";
        } else {
            EXPECT_TRUE(IsGone(seeker));
        }
    }
}

TEST_F(ProjectileBrainsTest, ASeekerWithoutBouncesStaysOnItsTargetAndKeepsItsVelocityThere)
{
    const CHandle<CEntity> target = Spawn("NAV_ALLY", kHere + CVector3(0.0f, 0.0f, 3.0f));
    const CHandle<CEntity> seeker = Launch("PRJ_SEEKER_ONCE", kHere, {0.0f, 0.0f, 1.0f});
    Ticks(2);
    // Exactly on it, with no way to head: the last velocity stays, finite.
    seeker.Get()->Teleport(target.Get()->GetPosition());
    const CVector3 before = Velocity(seeker);
    Ticks(3);
    // An arrival does not end this seeker, unlike the one above whose bounces are used up.
    EXPECT_FALSE(IsGone(seeker));
    const CVector3 after = Velocity(seeker);
    EXPECT_TRUE(std::isfinite(after.x) && std::isfinite(after.z));
    ExpectNear(after, before);
}

TEST_F(ProjectileBrainsTest, AnOrbiterCirclesItsOwnerGhostedUntilLaunched)
{
    const CHandle<CEntity> owner = Spawn("NAV_ALLY", kHere);
    // One unit east: d is not normalised, so ORBIT_DIST 2 puts it two out.
    const CHandle<CEntity> orbiter = Launch("PRJ_ORBITER", kHere + CVector3(1.0f, 0.0f, 0.0f), {}, owner);
    auto* brain = Brain<CComponentOrbit>(orbiter, COMPONENT_BRAIN_ORBIT);
    ASSERT_NE(brain, nullptr);
    ExpectNear(orbiter.Get()->GetPosition(), kHere + CVector3(2.0f, 0.0f, 0.0f));
    // Angles are measured from +z towards +x, so an orbiter due east of its owner stands at a
    // quarter turn.
    EXPECT_NEAR(brain->GetAngle(), kPi / 2.0f, 1e-5f);
    // While it circles, the orbiter neither bumps into things nor triggers its collision action.
    // The launch below has to undo both, or the shot would pass through everything.
    EXPECT_TRUE(Physic(orbiter)->IsInGhostMode());
    EXPECT_FALSE(orbiter.Get()->GetComponent(COMPONENT_ACTION_ON_COLLISION)->IsEnabled());

    // A quarter turn a second: after one second it stands behind the owner.
    Ticks(30);
    ExpectNear(orbiter.Get()->GetPosition(), kHere + CVector3(0.0f, 0.0f, -2.0f), 1e-2f);

    // The event's value is the launch speed: 5 along the current angle, straight away from the
    // owner, so about (0, 0, -5) here.
    SEntityEvent launch(ENTITY_EVENT_LAUNCH_ORBIT_ENTITIES, 5);
    orbiter.Get()->SendEntityEvent(launch);
    EXPECT_FALSE(brain->IsOrbiting());
    ExpectNear(Velocity(orbiter), RotatedAroundY(CVector3::UNIT_Z, brain->GetAngle()) * 5.0f);
    EXPECT_FALSE(Physic(orbiter)->IsInGhostMode());
    EXPECT_TRUE(orbiter.Get()->GetComponent(COMPONENT_ACTION_ON_COLLISION)->IsEnabled());
    // A brain that was still orbiting would move the entity on each tick. With physics left out,
    // an unchanged position shows that it has let go.
    const CVector3 flying = orbiter.Get()->GetPosition();
    Ticks(3);
    ExpectNear(orbiter.Get()->GetPosition(), flying);
}

TEST_F(ProjectileBrainsTest, AnOrbiterWithoutAnOwnerStaysWhereItWasSpawnedAndGoesAfterItsDestroyTime)
{
    const CVector3 at = kHere + CVector3(1.0f, 0.0f, 1.0f);
    const CHandle<CEntity> orbiter = Launch("PRJ_ORBITER", at, {});
    ExpectNear(orbiter.Get()->GetPosition(), at);
    // Fourteen steps are 0.47 seconds and the three after them make 0.57, so the destroy time runs
    // out in between. The owned orbiter above is still there after a full second, so this limit
    // only concerns one without an owner.
    Ticks(14);
    ExpectNear(orbiter.Get()->GetPosition(), at);
    EXPECT_FALSE(IsGone(orbiter));
    Ticks(3);
    EXPECT_TRUE(IsGone(orbiter));
}

TEST_F(ProjectileBrainsTest, ABoomerangTurnsBackFromAWallButNotFromAnEntityAndIsCaughtByItsOwner)
{
    const CHandle<CEntity> owner = Spawn("NAV_THREAT", kHere);
    const CHandle<CEntity> victim = Spawn("NAV_ALLY", kHere + CVector3(0.0f, 0.0f, 2.0f));
    const CHandle<CEntity> boomerang = Launch("PRJ_BOOMERANG", kHere + CVector3(0.0f, 0.0f, 3.0f), {0, 0, 10}, owner);
    auto* brain = Brain<CComponentShootBoomerang>(boomerang, COMPONENT_BRAIN_SHOOTBOOMERANG);
    ASSERT_NE(brain, nullptr);
    auto* damage = dynamic_cast<CComponentDamage*>(boomerang.Get()->GetComponent(COMPONENT_DAMAGE));
    // Puts the victim in cooldown as if it had been hit on the way out, so the turn has something
    // to clear.
    damage->RegisterHit(victim);
    ASSERT_TRUE(damage->IsInCooldownFor(victim));

    // A contact with an entity leaves it flying outward; a contact that carries no entity stands
    // for a wall and turns it back.
    brain->OnCollision(Touch(victim));
    EXPECT_EQ(brain->GetState(), CComponentShootBoomerang::STATE_OUTWARD);
    brain->OnCollision(Touch({}));
    EXPECT_EQ(brain->GetState(), CComponentShootBoomerang::STATE_RETURNING);
    EXPECT_FALSE(damage->IsInCooldownFor(victim)) << "it may hit the same victims on the way back";

    Tick();
    // From 3 units out on +z the owner lies towards -z. It comes back at 8, its own return speed,
    // not at the 10 it was launched with.
    ExpectNear(Velocity(boomerang), {0.0f, 0.0f, -8.0f});
    // 0.9 from the owner is close enough to be caught, while the 3 units of the step before were
    // not.
    boomerang.Get()->Teleport(kHere + CVector3(0.0f, 0.0f, 0.9f));
    Tick();
    EXPECT_TRUE(IsGone(boomerang));
}

TEST_F(ProjectileBrainsTest, ABoomerangReturnsAfterItsFlightTime)
{
    const CHandle<CEntity> owner = Spawn("NAV_THREAT", kHere);
    const CHandle<CEntity> boomerang = Launch("PRJ_BOOMERANG", kHere + CVector3(0.0f, 0.0f, 3.0f), {0, 0, 10}, owner);
    auto* brain = Brain<CComponentShootBoomerang>(boomerang, COMPONENT_BRAIN_SHOOTBOOMERANG);
    // 29 steps are 0.97 seconds and 31 are 1.03, so the flight time of one second ends in between.
    // Nothing is hit here, so time alone causes the turn.
    Ticks(29);
    EXPECT_EQ(brain->GetState(), CComponentShootBoomerang::STATE_OUTWARD);
    Ticks(2);
    EXPECT_EQ(brain->GetState(), CComponentShootBoomerang::STATE_RETURNING);
}

TEST_F(ProjectileBrainsTest, ACirclerTightensItsHalfTurnsAndZigzags)
{
    const CHandle<CEntity> circler = Launch("PRJ_CIRCLER", kHere, {0.0f, 0.0f, 10.0f});
    auto* brain = Brain<CComponentBrainCircle>(circler, COMPONENT_BRAIN_CIRCLE);
    ASSERT_NE(brain, nullptr);
    // The quarter turn onto the circle, counter-clockwise.
    ExpectNear(Velocity(circler), {10.0f, 0.0f, 0.0f});
    EXPECT_FALSE(brain->IsClockwise());
    // TIME 2: half a circle in the first second.
    Ticks(15);
    ExpectNear(Velocity(circler), {0.0f, 0.0f, 10.0f}, 1e-2f);
    Ticks(15);
    ExpectNear(Velocity(circler), {-10.0f, 0.0f, 0.0f}, 1e-2f);
    // Then the other way round, twice as fast: half a circle in 0.5 s.
    Ticks(8);
    EXPECT_TRUE(brain->IsClockwise());
    EXPECT_FLOAT_EQ(brain->GetCircleTime(), 1.0f);
    Ticks(7);
    ExpectNear(Velocity(circler), {10.0f, 0.0f, 0.0f}, 1e-2f);
    // And back again in 0.25 s.
    Ticks(8);
    EXPECT_FALSE(brain->IsClockwise());
    EXPECT_FLOAT_EQ(brain->GetCircleTime(), 0.5f);
}

class FollowerTest : public ProjectileBrainsTest {
protected:
    // Counts over the whole world, so callers compare the numbers before and after a step instead
    // of expecting a fixed one.
    int Shots() { return CountNamed("NAV_SHOT"); }
};

TEST_F(FollowerTest, AFollowerShootsNearFoesAndChasesThemOnlyNearItsLeader)
{
    struct SCase {
        float leader; // distance along +x, 0 for none
        float enemy;  // distance along -z
        bool shoots;
        bool chases;
    };
    // Shooting depends on the distance to the foe and chasing on the distance to the leader. Ten
    // units from the leader it shoots at a foe 3 away but walks to the leader; 2 units from the
    // leader it goes after a foe 7 away that is too far to shoot at.
    const SCase cases[] = {
        {10.0f, 3.0f, true, false},
        {2.0f, 3.0f, true, true},
        {2.0f, 7.0f, false, true},
    };
    for (const SCase& c : cases) {
        // For the follower the NAV_THREAT is the friend to follow and the NAV_ALLY is the foe.
        const CHandle<CEntity> leader = Spawn("NAV_THREAT", kHere + CVector3(c.leader, 0.0f, 0.0f));
        const CHandle<CEntity> enemy = Spawn("NAV_ALLY", kHere + CVector3(0.0f, 0.0f, -c.enemy));
        const CHandle<CEntity> follower = Spawn("FOL_FOLLOWER", kHere);
        const int shots = Shots();
        Tick();
        auto* brain = Brain<CComponentFollower>(follower, COMPONENT_BRAIN_FOLLOWER);
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(brain->GetLeader().Get(), leader.Get()) << c.leader;
        EXPECT_EQ(Shots() > shots, c.shoots) << c.leader << " " << c.enemy;
        // One Tick sets both the shot and the destination. Without a chase the destination is the
        // leader.
        const CVector3 goal = c.chases ? enemy.Get()->GetPosition() : leader.Get()->GetPosition();
        ExpectNear(Navigation(follower)->GetDestination(), goal);
        // Clears all three, so that the follower of the next case cannot pick a leader or a foe
        // left over from this one.
        for (const CHandle<CEntity>& gone : {leader, enemy, follower})
            Entities().DestroyEntityNow(gone.Get()->GetId(), false);
        Tick();
    }
}

TEST_F(FollowerTest, AFollowerWithoutAnAllyStops)
{
    const CHandle<CEntity> follower = Spawn("FOL_FOLLOWER", kHere);
    Physic(follower)->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    // Gives it a movement to stop, and the assertion below confirms that it is under way.
    // Otherwise the final check would also pass for a follower that never moved.
    Navigation(follower)->MoveTo(kHere + CVector3(5.0f, 0.0f, 0.0f), true, 1.0f, false);
    ASSERT_TRUE(Navigation(follower)->IsMovingStraight());
    Tick();
    EXPECT_EQ(Brain<CComponentFollower>(follower, COMPONENT_BRAIN_FOLLOWER)->GetLeader().Get(), nullptr);
    EXPECT_FALSE(Navigation(follower)->IsMovingStraight());
}

// Uses the entity that slot 0 provides, so the player is found as the game finds it. The tests
// teleport it to set its distance from the coin.
class GoToEntityTest : public ProjectileBrainsTest {
protected:
    void SetUp() override
    {
        ProjectileBrainsTest::SetUp();
        CPlayerList* players = world.GetPlayerManager();
        // The slot is activated before its entity is asked for, and the assertion stops the test
        // early if there is none.
        players->SetPlayerState(0, PLAYER_STATE_ACTIVE);
        hero = players->GetPlayerInSlot(0)->GetEntityHandle();
        ASSERT_NE(hero.Get(), nullptr);
    }
    static std::uint32_t Flags(CComponentGoToEntity& brain)
    {
        // Each call fills a fresh state, so the bits come from this one write and nothing is
        // carried over from an earlier snapshot.
        SNetEntityState state;
        brain.WriteSnapshot(state);
        return state.flags;
    }
    CHandle<CEntity> hero;
};

TEST_F(GoToEntityTest, ACoinWaitsItsDelayBlinksForANearPlayerAndFliesToOneWithinItsRadius)
{
    const CHandle<CEntity> coin = Spawn("FOL_COIN", kHere);
    auto* brain = Brain<CComponentGoToEntity>(coin, COMPONENT_BRAIN_GOTOENTITY);
    ASSERT_NE(brain, nullptr);
    hero.Get()->Teleport(kHere + CVector3(4.0f, 0.0f, 0.0f));
    // DELAY 0.5: nothing happens for fifteen steps.
    Ticks(15);
    EXPECT_FALSE(brain->IsBlinking());
    EXPECT_EQ(brain->GetGoal().Get(), nullptr);
    Ticks(2);
    // Four units: within RADIUS_BLINK 5, beyond DETECTION_RADIUS 3.
    EXPECT_TRUE(brain->IsBlinking());
    // Clients learn of the blinking through this bit of the first flags word.
    EXPECT_NE(Flags(*brain) & SnapshotLayout::kWord0Invulnerable, 0u);
    EXPECT_FALSE(brain->IsHoming());
    ExpectNear(Velocity(coin), {});

    hero.Get()->Teleport(kHere + CVector3(2.0f, 0.0f, 0.0f));
    // Two units are within the detection radius of 3, so a single step sets the goal and sends the
    // coin off at 15 towards +x.
    Tick();
    EXPECT_TRUE(brain->IsHoming());
    EXPECT_EQ(brain->GetGoal().Get(), hero.Get());
    ExpectNear(Velocity(coin), {15.0f, 0.0f, 0.0f});
    // Homing, it follows however far the player gets.
    hero.Get()->Teleport(kHere + CVector3(0.0f, 0.0f, 20.0f));
    Tick();
    ExpectNear(Velocity(coin), {0.0f, 0.0f, 15.0f}, 0.05f);

    // Drops the goal and the homing state at once, without waiting for a step.
    brain->Restart();
    EXPECT_FALSE(brain->IsHoming());
    EXPECT_EQ(brain->GetGoal().Get(), nullptr);
    // Ten steps are 0.33 seconds, still inside the delay of 0.5.
    Ticks(10);
    EXPECT_EQ(brain->GetGoal().Get(), nullptr) << "the delay runs again";
}

} // namespace
