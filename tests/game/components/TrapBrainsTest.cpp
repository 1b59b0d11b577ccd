// The cannon and spike trap brains on the damage world: lines of fire
// against walls and teams, reloading, aiming, bomb turns, the active room,
// the spiked block's attacks and return, and floor spikes.

#include "game/components/ComponentAnimation.h"
#include "game/components/combat/ComponentBrainCannon.h"
#include "game/components/combat/ComponentBrainSpikes.h"
#include "game/components/combat/ComponentBrainSpikesBlock.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/game/components/MachinesTestUtil.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace MachinesTest;

// Two clocks drive these tests. A direct Update(kTick) advances one brain's timers and nothing
// else, while Tick and TickFor run the whole world. Rays are cast against the broadphase, so after
// Place or MoveTo a test calls Settle when a brain has to see the bodies before a world step has
// run.
class TrapBrains : public MachinesWorld {
protected:
    // A machine facing +z.
    CHandle<CEntity> Facing(const std::string& name, const CVector3& at, std::int32_t zone = -1)
    {
        // The third argument is the synchronization index, 0 here; FloorSpikes passes its own. The
        // yaw is then set at once, so tests can compare later yaws with exactly 0.
        const CHandle<CEntity> placed = Place(name, at, 0, zone);
        placed.Get()->SetYawImmediate(0.0f);
        return placed;
    }
    // The broadphase learns where bodies moved to without a step.
    void Settle() { world.GetPhysicWorld()->GetDynamicsWorld()->updateAabbs(); }
    // The tests dereference the result unchecked, so the entity must carry a cannon brain.
    // Cannons, blocks and floor spikes all sit under COMPONENT_BRAIN, and the caller picks the
    // class.
    static CComponentBrainCannon* Cannon(const CHandle<CEntity>& e)
    {
        return Get<CComponentBrainCannon>(e, COMPONENT_BRAIN);
    }
    static CComponentBrainSpikesBlock* Block(const CHandle<CEntity>& e)
    {
        return Get<CComponentBrainSpikesBlock>(e, COMPONENT_BRAIN);
    }
    static CComponentPhysic* Physic(const CHandle<CEntity>& e) { return Get<CComponentPhysic>(e, COMPONENT_PHYSIC); }
    // Sent through the entity rather than handed to the brain, so the delivery from entity to
    // brain is covered too.
    static void SyncOn(const CHandle<CEntity>& e)
    {
        e.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SYNCHRONIZED_ON));
    }
};

TEST(CannonTypes, NamesAndTheFallback)
{
    EXPECT_EQ(CannonTypeFromName("ALIGNED"), CANNON_ALIGNED);
    EXPECT_EQ(CannonTypeFromName("SYNC"), CANNON_SYNC);
    EXPECT_EQ(CannonTypeFromName("SYNC_AIM"), CANNON_SYNC_AIM);
    EXPECT_EQ(CannonTypeFromName("SYNC_BOMB"), CANNON_SYNC_BOMB);
    // Names match by exact case, so the lower-case "sync" counts as unknown. Unknown names and
    // null both end at CANNON_ALIGNED, the type that looks for its own line of fire.
    EXPECT_EQ(CannonTypeFromName("sync"), CANNON_ALIGNED);
    EXPECT_EQ(CannonTypeFromName(nullptr), CANNON_ALIGNED);
}

TEST_F(TrapBrains, AlignedCannonFiresOnlyAtAFoeInTheOpenAlongAnyOfItsThreeRays)
{
    struct SCase {
        const char* name;
        const char* target;
        float x; // across the line of fire
        bool wall;
        bool fires;
    };
    // The cannon faces +z with the target 8 units ahead and the wall, if present, halfway at 4.
    // Moved 0.75 sideways the hero misses the middle ray but still meets a side one; at 1.5 it is
    // past all three.
    const SCase cases[] = {
        {"in line", "MCH_HERO", 0.0f, false, true},
        {"behind a wall", "MCH_HERO", 0.0f, true, false},
        {"own team", "MCH_WALKER", 0.0f, false, false},
        {"crossed by a side ray only", "MCH_HERO", 0.75f, false, true},
        {"crossed by no ray", "MCH_HERO", 1.5f, false, false},
    };
    int index = 0;
    for (const SCase& c : cases) {
        // Cases stand 30 units apart across the line of fire, because the bodies of earlier cases
        // stay in the world and must not cross a later cannon's rays.
        const CVector3 at = kHere + CVector3(30.0f * static_cast<float>(index++), 0.0f, 0.0f);
        const CHandle<CEntity> cannon = Facing("MCH_CANNON_ALIGNED", at);
        Place(c.target, at + CVector3(c.x, 0.0f, 8.0f));
        if (c.wall)
            Place("MCH_WALL", at + CVector3(0.0f, 0.0f, 4.0f));
        // No world step runs in this test, so without this the rays would not meet the bodies just
        // placed.
        Settle();
        // Shots counts from this mark. The fourth case expects 1 although the first case has
        // already fired.
        MarkShots();
        Cannon(cannon)->Update(kTick);
        EXPECT_EQ(Shots(), c.fires ? 1u : 0u) << c.name;
        // The reload timer starts only with a real shot; a cannon that found no foe stays ready to
        // fire in its next update.
        EXPECT_EQ(Cannon(cannon)->GetReloadTimer() > 0.0f, c.fires) << c.name;
    }
}

TEST_F(TrapBrains, AlignedCannonStaysSilentWhileReloading)
{
    const CHandle<CEntity> cannon = Facing("MCH_CANNON_ALIGNED", kHere);
    Place("MCH_HERO", kHere + CVector3(0.0f, 0.0f, 8.0f));
    Settle();
    MarkShots();
    CComponentBrainCannon* brain = Cannon(cannon);
    // The first update fires at once, as a fresh cannon starts with nothing to reload.
    brain->Update(kTick);
    ASSERT_EQ(Shots(), 1u);
    // RELOAD_TIME is 1 s: 29 more steps are silent, the 31st fires.
    for (int step = 0; step < 29; ++step)
        brain->Update(kTick);
    EXPECT_EQ(Shots(), 1u);
    // The 30th step is not checked on its own: thirty rounded ticks may add up to just under or
    // just over one second. Whichever of the two steps fires, the second shot starts a new reload,
    // so the total is 2.
    brain->Update(kTick);
    brain->Update(kTick);
    EXPECT_EQ(Shots(), 2u);
}

TEST_F(TrapBrains, AimingCannonTurnsOnlyTowardsATargetWithinItsDistance)
{
    const CHandle<CEntity> cannon = Facing("MCH_CANNON_AIM", kHere);
    const CHandle<CEntity> hero = Place("MCH_HERO", kHere + CVector3(6.0f, 0.0f, 0.0f));
    CComponentBrainCannon* brain = Cannon(cannon);
    MarkShots();
    // The world's steps run the cannon: the hero is found, but out of reach.
    for (int step = 0; step < 10; ++step)
        Tick();
    // Taking a target and reaching it are separate decisions. At 6 units the hero is taken as
    // target, yet the cannon neither turns nor answers the event, since its distance is 5.
    EXPECT_TRUE(brain->GetTarget().IsValid());
    EXPECT_NEAR(cannon.Get()->GetYaw(), 0.0f, 1e-6f);
    SyncOn(cannon);
    EXPECT_EQ(Shots(), 0u) << "out of reach";

    // Within 5: 3 rad/s, a tenth of a radian per step, until it faces +x.
    hero.Get()->MoveTo(kHere + CVector3(4.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_NEAR(cannon.Get()->GetYaw(), 0.1f, 1e-4f);
    // A quarter turn is about 1.571 rad, so at 0.1 per step it takes 16 steps. The 31 run in total
    // also show that the cannon stops on the target's direction instead of swinging past it.
    for (int step = 0; step < 30; ++step)
        Tick();
    EXPECT_NEAR(cannon.Get()->GetYaw(), HALF_PI, 1e-4f);
    SyncOn(cannon);
    EXPECT_EQ(Shots(), 1u);
    // The shot clears the target; the next update takes one again.
    EXPECT_FALSE(brain->GetTarget().IsValid());
    Tick();
    EXPECT_TRUE(brain->GetTarget().IsValid());
}

TEST_F(TrapBrains, SynchronizedCannonsFireOnTheirEventOnlyAndBombsTurnAfterEachShot)
{
    const CHandle<CEntity> sync = Facing("MCH_CANNON_SYNC", kHere);
    const CHandle<CEntity> bomb = Facing("MCH_CANNON_BOMB", kHere + CVector3(10.0f, 0.0f, 0.0f));
    Place("MCH_HERO", kHere + CVector3(0.0f, 0.0f, 8.0f));
    Settle();
    MarkShots();
    // The hero stands straight ahead, where an aligned cannon would fire. Neither the update nor
    // the OFF event may do so here.
    Cannon(sync)->Update(kTick);
    Cannon(sync)->HandleEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SYNCHRONIZED_OFF));
    EXPECT_EQ(Shots(), 0u) << "a synchronized cannon has no line of fire of its own";
    SyncOn(sync);
    EXPECT_EQ(Shots(), 1u);
    EXPECT_NEAR(sync.Get()->GetYaw(), 0.0f, 1e-6f);

    CComponentBrainCannon* brain = Cannon(bomb);
    // A bomb cannon starts with a turn pending. It is used up here, so that the loop begins with a
    // settled yaw.
    brain->Update(kTick); // the first update picks a direction
    EXPECT_FALSE(brain->WantsRandomFacing());
    float yaw = bomb.Get()->GetYaw();
    for (int shot = 0; shot < 3; ++shot) {
        brain->Update(kTick);
        // Compared exactly, not within a tolerance: an update without a shot before it must leave
        // the yaw untouched.
        EXPECT_EQ(bomb.Get()->GetYaw(), yaw) << "no turn without a shot";
        SyncOn(bomb);
        // The shot only records that a turn is wanted, and the next update carries it out. The
        // bomb therefore leaves along the old direction.
        EXPECT_TRUE(brain->WantsRandomFacing());
        brain->Update(kTick);
        EXPECT_NE(bomb.Get()->GetYaw(), yaw);
        yaw = bomb.Get()->GetYaw();
    }
    // One shot from the synchronized cannon and three from the bomb cannon, all counted from the
    // single mark above.
    EXPECT_EQ(Shots(), 4u);
}

TEST_F(TrapBrains, CannonOutsideTheActiveRoomNeitherTurnsNorFires)
{
    const CHandle<CEntity> cannon = Facing("MCH_CANNON_ROOM", kHere, 9);
    // A precondition: if zone 9 were active, the checks below would say nothing about the room
    // rule.
    ASSERT_FALSE(cannon.Get()->IsInActiveZone());
    // The hero stands to the side, at +x, so that any turning would show in the yaw.
    Place("MCH_HERO", kHere + CVector3(3.0f, 0.0f, 0.0f));
    MarkShots();
    for (int step = 0; step < 10; ++step)
        Tick();
    SyncOn(cannon);
    EXPECT_NEAR(cannon.Get()->GetYaw(), 0.0f, 1e-6f);
    EXPECT_FALSE(Cannon(cannon)->GetTarget().IsValid());
    EXPECT_EQ(Shots(), 0u);
}

// Needs the animation component's playing: the Shoot state plays, and the
// shot comes from its event rather than at once.
TEST_F(TrapBrains, DISABLED_CannonWithAShootAnimationFiresThroughIt)
{
    const CHandle<CEntity> cannon = Facing("MCH_CANNON_ANIMATED", kHere);
    auto* animation = Get<CComponentAnimation>(cannon, COMPONENT_ANIMATION);
    ASSERT_NE(animation, nullptr);
    // Without a Shoot state of some length the cannon would shoot at once, and the wait below
    // would prove nothing.
    EXPECT_GT(animation->GetAnimationLength("Shoot"), 0.0f);
    MarkShots();
    SyncOn(cannon);
    EXPECT_EQ(Shots(), 0u);
    // One tick more than the animation's length, so that an event at its very end is still
    // reached.
    TickFor(animation->GetAnimationLength("Shoot") + kTick);
    EXPECT_EQ(Shots(), 1u);
}

TEST_F(TrapBrains, CannonWithAnAnimationNameButNoAnimationShootsAtOnce)
{
    // The archetype names an animation, but none is available to play. The shot must not wait for
    // an event that would never come.
    const CHandle<CEntity> cannon = Facing("MCH_CANNON_ANIMATED", kHere);
    MarkShots();
    SyncOn(cannon);
    EXPECT_EQ(Shots(), 1u);
}

TEST_F(TrapBrains, SpikesBlockBetweenWallsKeepsStillWithAFoeBehindOne)
{
    const CHandle<CEntity> block = Facing("MCH_SPIKES_BLOCK", kHere);
    Place("MCH_WALL", kHere + CVector3(0.0f, 0.0f, 2.0f));
    Place("MCH_WALL", kHere + CVector3(0.0f, 0.0f, -2.0f));
    Place("MCH_HERO", kHere + CVector3(0.0f, 0.0f, 6.0f));
    Settle();
    for (int step = 0; step < 20; ++step)
        Tick();
    // The walls at 2 units end the block's view before the hero at 6. Twenty ticks give it many
    // chances to attack wrongly.
    EXPECT_EQ(Block(block)->GetPhase(), CComponentBrainSpikesBlock::PHASE_WATCHING);
    EXPECT_NEAR(Velocity(block).LengthSquared(), 0.0f, 1e-6f);
}

TEST_F(TrapBrains, SpikesBlockRamsRenewsNoFasterThanTheDistanceAndSlidesHome)
{
    const CHandle<CEntity> block = Facing("MCH_SPIKES_BLOCK", kHere);
    const CHandle<CEntity> hero = Place("MCH_HERO", kHere + CVector3(6.0f, 0.0f, 0.0f));
    Settle();
    CComponentBrainSpikesBlock* brain = Block(block);
    // One step is enough to see the foe and set off at the full 10 units per second.
    Tick();
    ASSERT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_ATTACKING);
    EXPECT_NEAR(Velocity(block).x, 10.0f, 1e-3f);
    EXPECT_NEAR(brain->GetMoveDirection().x, 1.0f, 1e-5f);

    // Stopped against the foe 2.5 units on: after a second it strikes again,
    // at the distance to the foe's body per second at most.
    block.Get()->MoveTo(kHere + CVector3(2.5f, 0.0f, 0.0f));
    // Clearing the velocity stands in for the collision: the brain takes a block that no longer
    // moves as stopped.
    block.Get()->SetVelocity(CVector3());
    Settle();
    Tick();
    EXPECT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_STOPPED);
    TickFor(1.0f);
    ASSERT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_ATTACKING);
    // The hero's centre is 6 - 2.5 = 3.5 units away and its body begins about half a unit sooner,
    // leaving 3. That caps the speed at 3 instead of 10, so a close foe is not rammed at full
    // force.
    EXPECT_NEAR(Velocity(block).x, 3.0f, 0.05f);

    // The foe leaves the line: the renewed attack fails and the block slides
    // home at RETURN_VELOCITY.
    hero.Get()->MoveTo(kHere + CVector3(6.0f, 0.0f, 80.0f));
    block.Get()->SetVelocity(CVector3());
    Settle();
    Tick();
    TickFor(1.0f);
    EXPECT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_RETURNING);
    // The phase changes first and the velocity is read a step later. Home lies towards -x from
    // 2.5, hence the negative sign.
    Tick();
    EXPECT_NEAR(Velocity(block).x, -2.5f, 1e-3f);

    // On its way back a foe in line starts a new attack at once.
    hero.Get()->MoveTo(kHere + CVector3(6.0f, 0.0f, 0.0f));
    Settle();
    Tick();
    EXPECT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_ATTACKING);
    EXPECT_NEAR(Velocity(block).x, 10.0f, 1e-3f);
}

TEST_F(TrapBrains, SpikesBlockGivesUpAfterTenSecondsAndComesToRestAtHome)
{
    const CHandle<CEntity> block = Facing("MCH_SPIKES_BLOCK", kHere);
    const CHandle<CEntity> hero = Place("MCH_HERO", kHere + CVector3(0.0f, 0.0f, -6.0f));
    Settle();
    CComponentBrainSpikesBlock* brain = Block(block);
    Tick();
    ASSERT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_ATTACKING);
    // It never comes to rest, and the foe goes away.
    hero.Get()->MoveTo(kHere + CVector3(90.0f, 0.0f, 90.0f));
    block.Get()->MoveTo(kHere + CVector3(0.0f, 0.0f, -3.0f));
    Settle();
    // Together with the next 0.2 s this brackets the limit: still attacking just before ten
    // seconds, returning at about 10.1.
    TickFor(9.9f);
    EXPECT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_ATTACKING);
    TickFor(0.2f);
    ASSERT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_RETURNING);
    // The attack went towards -z, so the way home is +z.
    EXPECT_NEAR(Velocity(block).z, 2.5f, 1e-3f);

    // Back past home along its line it is put exactly home, still, watching.
    block.Get()->MoveTo(kHere + CVector3(0.0f, 0.0f, 0.5f));
    // Returning towards +z, the block at 0.5 has already passed home. Passing counts as arriving,
    // because at 2.5 units per second a step covers about 0.08 and would rarely end exactly on the
    // spot.
    Tick();
    EXPECT_EQ(brain->GetPhase(), CComponentBrainSpikesBlock::PHASE_WATCHING);
    EXPECT_NEAR((block.Get()->GetPosition() - kHere).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR(Velocity(block).LengthSquared(), 0.0f, 1e-6f);
}

class FloorSpikes : public TrapBrains {
protected:
    // Zone and index differ on purpose. Synchronized world events carry an index and room events a
    // zone, so 2 and 3 can never be mistaken for 7 and 8.
    static constexpr std::int32_t kZone = 2;
    static constexpr std::uint32_t kIndex = 7;

    void SetUp() override
    {
        TrapBrains::SetUp();
        spikes = Place("MCH_SPIKES", kHere, kIndex, kZone);
        Step(); // the world's listeners join
    }
    CComponentBrainSpikes* Brain() const { return Get<CComponentBrainSpikes>(spikes, COMPONENT_BRAIN); }
    CComponentPhysic* Body() const { return Physic(spikes); }
    // Addresses the spikes directly, without the index check that broadcast events go through.
    void Send(std::int32_t type) { spikes.Get()->SendEntityEvent(SEntityEvent::FromType(type)); }

    CHandle<CEntity> spikes;
};

TEST_F(FloorSpikes, StateFollowsTheEventsAndOnlyOutHasPhysicsAfterItsDelay)
{
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_IN);
    EXPECT_FALSE(Body()->IsEnabled());
    Send(ENTITY_EVENT_SYNCHRONIZED_WARNING);
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_WARNING);
    EXPECT_FALSE(Body()->IsEnabled());
    Send(ENTITY_EVENT_SYNCHRONIZED_ON);
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_OUT);
    EXPECT_TRUE(Body()->IsEnabled());
    // Going out enables the body at once but holds its activation back for a moment; 0.3 s is
    // enough for that delay to pass.
    EXPECT_TRUE(Body()->IsActivationPending());
    TickFor(0.3f);
    EXPECT_FALSE(Body()->IsActivationPending());
    // Out again: nothing is replayed, so no new delay.
    Send(ENTITY_EVENT_SYNCHRONIZED_ON);
    EXPECT_FALSE(Body()->IsActivationPending());
    EXPECT_TRUE(Body()->IsEnabled());
    // Special states are not a spike's business.
    spikes.Get()->SendEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_CHANGE_SPECIAL_STATE, "STUNNED"));
    EXPECT_FALSE(Brain()->IsInSpecialState());
    Send(ENTITY_EVENT_SYNCHRONIZED_OFF);
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_IN);
    EXPECT_FALSE(Body()->IsEnabled());
}

TEST_F(FloorSpikes, WorldEventsOfTheirRoomAndIndexSwitchThem)
{
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_SYNCHRONIZED_ON, static_cast<std::int32_t>(kIndex + 1)));
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_IN);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_SYNCHRONIZED_ON, static_cast<std::int32_t>(kIndex)));
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_OUT);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, kZone + 1));
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_OUT);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, kZone));
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_IN);
    EXPECT_FALSE(Body()->IsEnabled());
    // A completed room draws the spikes in but does not switch them off for good: a later warning
    // still reaches them.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_SYNCHRONIZED_WARNING, static_cast<std::int32_t>(kIndex)));
    EXPECT_EQ(Brain()->GetState(), CComponentBrainSpikes::STATE_WARNING);
}

} // namespace
