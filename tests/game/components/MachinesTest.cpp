// The contact movers and traps and the synchronization component on the
// damage world: bumps and their repeat delay, the accelerator, magnets, the
// electric fence, the energy ball's catch, the wall bouncer, and the
// synchronization groups.

#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentAccelerator.h"
#include "game/components/combat/ComponentBumper.h"
#include "game/components/combat/ComponentElectricFence.h"
#include "game/components/combat/ComponentEnergyBall.h"
#include "game/components/combat/ComponentMagnet.h"
#include "game/components/combat/ComponentSynchronization.h"
#include "game/components/combat/ComponentWallBounce.h"
#include "game/world/GameDefs.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/PhysicBody.h"
#include "tests/game/components/MachinesTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace MachinesTest;

// The bits the magnet and the ball write; the record's own stay as they are.
constexpr std::uint32_t kMachineBits = CComponentMagnet::kFlagOn | CComponentMagnet::kFlagOff;

// Fixture for the machines that act on touch. The tests hand contacts to OnCollision themselves,
// so each one decides which entity touches which body and how much time passes between touches.
class MachinesMovers : public MachinesWorld {
protected:
    static CComponentBumper* Bumper(const CHandle<CEntity>& e) { return Get<CComponentBumper>(e, COMPONENT_BUMPER); }
    static CComponentMagnet* Magnet(const CHandle<CEntity>& e) { return Get<CComponentMagnet>(e, COMPONENT_MAGNET); }
    static void Still(const CHandle<CEntity>& e) { e.Get()->SetVelocity(CVector3()); }
};

// The walker stands one unit along +z from the bumper, so the throw must be 20 along z and nothing
// along x. The delay is counted by the component's own Update: the first 0.6 of it is too little
// for a second throw, while 0.6 + 0.6 = 1.2 of it is enough.
TEST_F(MachinesMovers, BumperThrowsAwayAtMostOncePerRepeatDelayAndNotFromUnderItsCentre)
{
    const CHandle<CEntity> bumper = Place("MCH_BUMPER", kHere);
    const CHandle<CEntity> walker = Place("MCH_WALKER", kHere + CVector3(0.0f, 0.0f, 1.0f));
    CComponentBumper* component = Bumper(bumper);
    ASSERT_NE(component, nullptr);

    component->OnCollision(Touch(walker));
    EXPECT_NEAR(Velocity(walker).z, 20.0f, 1e-3f);
    EXPECT_NEAR(Velocity(walker).x, 0.0f, 1e-4f);
    // Still touching within the delay: no second throw.
    Still(walker);
    component->Update(BumperRepeatDelay * 0.6f);
    component->OnCollision(Touch(walker));
    EXPECT_NEAR(Velocity(walker).LengthSquared(), 0.0f, 1e-6f);
    component->Update(BumperRepeatDelay * 0.6f);
    component->OnCollision(Touch(walker));
    EXPECT_NEAR(Velocity(walker).z, 20.0f, 1e-3f);

    // Straight above the centre there is no horizontal way out: nothing
    // happens, and nothing is shown as a bump.
    const CHandle<CEntity> above = Place("MCH_WALKER", kHere + CVector3(0.0f, 2.0f, 0.0f));
    // Kept to compare, since a refused touch must leave no trace: no velocity, no bump for the
    // snapshot and no entry in the repeat delay.
    const std::uint32_t before = component->GetBumpState();
    component->OnCollision(Touch(above));
    EXPECT_NEAR(Velocity(above).LengthSquared(), 0.0f, 1e-6f);
    EXPECT_EQ(component->GetBumpState(), before);
    EXPECT_FALSE(component->IsWaiting(above.Get()->GetId()));

    // Nothing static is thrown.
    const CHandle<CEntity> wall = Place("MCH_WALL", kHere + CVector3(5.0f, 0.0f, 0.0f));
    component->OnCollision(Touch(wall));
    EXPECT_FALSE(component->IsWaiting(wall.Get()->GetId()));
}

// The bump state holds the id of the last entity thrown in the upper 16 bits and a repeat count in
// the lower 16. The count starts over at 0 when the entity changes and goes up when the same one
// is thrown again, so a repeated throw still changes the word. Before the first bump the id half
// is 0xFFFF.
TEST_F(MachinesMovers, BumpsInTurnAlternateTheIdAndTheRecordKeepsTheEntityBits)
{
    const CHandle<CEntity> bumper = Place("MCH_BUMPER", kHere);
    const CHandle<CEntity> a = Place("MCH_WALKER", kHere + CVector3(1.0f, 0.0f, 0.0f));
    const CHandle<CEntity> b = Place("MCH_WALKER", kHere + CVector3(-1.0f, 0.0f, 0.0f));
    CComponentBumper* component = Bumper(bumper);
    const std::uint32_t idA = a.Get()->GetId();
    const std::uint32_t idB = b.Get()->GetId();
    EXPECT_EQ(component->GetBumpState(), 0xFFFF0000u);

    // The first three turns give count 0, because the entity differs from the one before. The last
    // two throw a again and give 1 and 2.
    const struct {
        const CHandle<CEntity>* who;
        std::uint32_t state;
    } turns[] = {{&a, idA << 16}, {&b, idB << 16}, {&a, idA << 16}, {&a, (idA << 16) | 1u}, {&a, (idA << 16) | 2u}};
    for (const auto& turn : turns) {
        component->OnCollision(Touch(*turn.who));
        EXPECT_EQ(component->GetBumpState(), turn.state);
        // Runs the delay out after each turn. Without it the repeated touches by a would be
        // refused and the count would stay at 0.
        component->Update(BumperRepeatDelay + 0.01f);
    }

    // The client finds the bump in its own word; the entity's active,
    // visible and physics bits stay as the entity wrote them.
    SNetEntityState state{};
    const std::uint32_t entityBits =
        SnapshotLayout::kWord0Active | SnapshotLayout::kWord0Visible | SnapshotLayout::kWord0PhysicEnabled;
    state.flags = entityBits;
    component->WriteSnapshot(state);
    EXPECT_EQ(state.flags, entityBits);
    EXPECT_EQ(state.*SnapshotLayout::kBumpState, (idA << 16) | 2u);
}

TEST_F(MachinesMovers, AcceleratorLaunchesAlongItsYaw)
{
    const CHandle<CEntity> pad = Place("MCH_ACCELERATOR", kHere);
    // With yaw 0 facing +z, a quarter turn faces the pad to +x. The walker stands at -z, so a
    // speed of 30 along x shows that the yaw sets the direction, and not the side from which the
    // entity touches.
    pad.Get()->SetYawImmediate(HALF_PI);
    const CHandle<CEntity> walker = Place("MCH_WALKER", kHere + CVector3(0.0f, 0.0f, -1.0f));
    auto* component = Get<CComponentAccelerator>(pad, COMPONENT_ACCELERATOR);
    ASSERT_NE(component, nullptr);
    component->OnCollision(Touch(walker));
    EXPECT_NEAR(Velocity(walker).x, 30.0f, 1e-3f);
    EXPECT_NEAR(Velocity(walker).z, 0.0f, 1e-3f);
    // Every touch launches again: the accelerator keeps no delay.
    Still(walker);
    component->OnCollision(Touch(walker));
    EXPECT_NEAR(Velocity(walker).x, 30.0f, 1e-3f);
}

TEST_F(MachinesMovers, MagnetPullsInsideItsConeOrAllAroundAndNeverBeyondItsLimit)
{
    // A full angle of 1.57 leaves about 45 degrees to each side of +z, so atan(1 / 3) = 18 degrees
    // is inside and atan(3 / 2.5) = 50 degrees is outside. The round magnet gets the two offsets
    // the cone refuses and must pull at both.
    struct SCase {
        const char* magnet;
        CVector3 offset; // of the walker
        bool pulled;
    };
    // The cone magnet faces +z with a full angle of 1.57.
    const SCase cases[] = {
        {"MCH_MAGNET_CONE", {1.0f, 0.0f, 3.0f}, true},   // 18 degrees off
        {"MCH_MAGNET_CONE", {3.0f, 0.0f, 2.5f}, false},  // 50 degrees off
        {"MCH_MAGNET_CONE", {0.0f, 0.0f, -3.0f}, false}, // behind
        {"MCH_MAGNET_ROUND", {3.0f, 0.0f, 2.5f}, true},
        {"MCH_MAGNET_ROUND", {0.0f, 0.0f, -3.0f}, true},
    };
    int index = 0;
    for (const SCase& c : cases) {
        const CVector3 at = kHere + CVector3(20.0f * static_cast<float>(index++), 0.0f, 0.0f);
        const CHandle<CEntity> magnet = Place(c.magnet, at);
        magnet.Get()->SetYawImmediate(0.0f);
        const CHandle<CEntity> walker = Place("MCH_WALKER", at + c.offset);
        CComponentMagnet* component = Magnet(magnet);
        ASSERT_TRUE(component->IsActive());
        component->OnCollision(Touch(walker, component->GetSphere()));
        component->Update(kTick);
        const CVector3 v = Velocity(walker);
        EXPECT_EQ(v.LengthSquared() > 1e-6f, c.pulled) << c.magnet << " " << c.offset.x << "," << c.offset.z;
        if (c.pulled) {
            // A positive dot product with the way to the magnet means that the walker is drawn
            // toward it, not pushed off.
            EXPECT_GT(v.Dot(at - walker.Get()->GetPosition()), 0.0f);
            EXPECT_LE(v.Length(), 4.0f + 1e-3f);
        }
    }

    // Pulls add up to ATTRACTION at most, and a faster entity keeps its speed.
    const CHandle<CEntity> magnet = Place("MCH_MAGNET_ROUND", kHere + CVector3(0.0f, 0.0f, 30.0f));
    const CHandle<CEntity> slow = Place("MCH_WALKER", kHere + CVector3(0.0f, 0.0f, 33.0f));
    const CHandle<CEntity> fast = Place("MCH_WALKER", kHere + CVector3(3.0f, 0.0f, 30.0f));
    // This walker crosses the pull at a right angle, moving along +z while the magnet lies along
    // -x. It is already above the limit of 4. Only the length is checked, so the pull may turn it
    // but must not slow it down to 4.
    fast.Get()->SetVelocity(CVector3(0.0f, 0.0f, 10.0f));
    CComponentMagnet* component = Magnet(magnet);
    for (int i = 0; i < 10; ++i) {
        component->OnCollision(Touch(slow, component->GetSphere()));
        component->OnCollision(Touch(fast, component->GetSphere()));
        component->Update(kTick);
    }
    EXPECT_NEAR(Velocity(slow).Length(), 4.0f, 1e-3f);
    EXPECT_NEAR(Velocity(fast).Length(), 10.0f, 1e-3f);
    // A contact with another body of the entity is not the sphere's.
    Still(slow);
    component->OnCollision(Touch(slow, nullptr));
    component->Update(kTick);
    EXPECT_NEAR(Velocity(slow).LengthSquared(), 0.0f, 1e-6f);
}

// The synchronized magnet starts off and waits for a signal, while the ignoring one starts on and
// must stay so. A tick event is not a switch itself: the entity's synchronization turns it into an
// on or off signal, and the magnet follows that.
TEST_F(MachinesMovers, MagnetFollowsItsSynchronizationAndItsRoom)
{
    const CHandle<CEntity> synced = Place("MCH_MAGNET_SYNC", kHere);
    const CHandle<CEntity> ignoring = Place("MCH_MAGNET_IGNORE_SYNC", kHere + CVector3(20.0f, 0.0f, 0.0f));
    CComponentMagnet* magnet = Magnet(synced);
    EXPECT_FALSE(magnet->IsActive());
    EXPECT_TRUE(Magnet(ignoring)->IsActive());

    SNetEntityState off{};
    magnet->WriteSnapshot(off);
    EXPECT_EQ(off.flags & kMachineBits, CComponentMagnet::kFlagOff);

    // The first tick switches it on (one group, always on), after its delay.
    const CHandle<CEntity> walker = Place("MCH_WALKER", kHere + CVector3(0.0f, 0.0f, 2.0f));
    for (const CHandle<CEntity>& e : {synced, ignoring})
        e.Get()->SendEntityEvent(SEntityEvent(ENTITY_EVENT_SYNCHRONIZED_TICK, 0));
    EXPECT_TRUE(magnet->IsActive());
    // Switching on only arms the magnet: it is active and reports on to the client at once, but
    // pulls nothing until the delay has run out.
    EXPECT_NEAR(magnet->GetDelayLeft(), 0.2f, 1e-6f);
    SNetEntityState on{};
    magnet->WriteSnapshot(on);
    EXPECT_EQ(on.flags & kMachineBits, CComponentMagnet::kFlagOn);
    // -1 means no pull yet. The loop ends at the first step that moves the walker, or after 12, so
    // a magnet that doesn't pull fails the check below. Steps count from 0, which makes the
    // seventh step number 6.
    int pulledAfter = -1;
    for (int step = 0; step < 12 && pulledAfter < 0; ++step) {
        magnet->OnCollision(Touch(walker, magnet->GetSphere()));
        magnet->Update(kTick);
        if (Velocity(walker).LengthSquared() > 1e-6f)
            pulledAfter = step;
    }
    // Six steps of 1/30 s run the 0.2 s down; the seventh pulls.
    EXPECT_EQ(pulledAfter, 6);

    for (const CHandle<CEntity>& e : {synced, ignoring})
        e.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SYNCHRONIZED_OFF));
    EXPECT_FALSE(magnet->IsActive());
    EXPECT_TRUE(Magnet(ignoring)->IsActive());

    // CHECK_ROOM: off outside the active zone, and ON does not switch it there.
    const CHandle<CEntity> roomed = Place("MCH_MAGNET_ROOM", kHere + CVector3(40.0f, 0.0f, 0.0f), 0, 7);
    // Zone 7 must really lie outside the active zone, otherwise the checks after this would say
    // nothing about the room rule.
    ASSERT_FALSE(roomed.Get()->IsInActiveZone());
    EXPECT_FALSE(Magnet(roomed)->IsActive());
    roomed.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SYNCHRONIZED_ON));
    EXPECT_FALSE(Magnet(roomed)->IsActive());
    EXPECT_TRUE(Magnet(Place("MCH_MAGNET_ROOM", kHere + CVector3(60.0f, 0.0f, 0.0f)))->IsActive());
}

TEST_F(MachinesMovers, DynamicMagnetSphereFollowsItsEntity)
{
    const CHandle<CEntity> magnet = Place("MCH_MAGNET_MOVING", kHere);
    CComponentMagnet* component = Magnet(magnet);
    ASSERT_NE(component->GetSphere(), nullptr);
    EXPECT_TRUE(component->GetSphere()->IsDynamic());
    magnet.Get()->MoveTo(kHere + CVector3(3.0f, 0.0f, 0.0f));
    component->Update(kTick);
    EXPECT_NEAR(component->GetSphere()->GetPosition().x, kHere.x + 3.0f, 1e-4f);
    // Switched off, the sphere leaves the world.
    component->SetEnabled(false);
    // Disabling takes the sphere out of the world but keeps the body: GetSphere still returns it,
    // and enabling puts it back in.
    EXPECT_FALSE(component->GetSphere()->IsInWorld());
    component->SetEnabled(true);
    EXPECT_TRUE(component->GetSphere()->IsInWorld());
}

// A fence works together with a pylon. Connect joins the two and switches the pylon's own physics
// off; the switch-off event undoes both and deactivates the fence entity. The test takes one fence
// through unconnected, connected and taken down.
TEST_F(MachinesMovers, ElectricFenceZapsPlayersOnlyWhileConnectedAndGoesOffOnItsEvent)
{
    const CHandle<CEntity> fence = Place("MCH_FENCE", kHere);
    const CHandle<CEntity> hero = Place("MCH_HERO", kHere + CVector3(1.0f, 0.0f, 0.0f));
    const CHandle<CEntity> pylon = Place("MCH_WALKER", kHere + CVector3(3.0f, 0.0f, 0.0f));
    const CHandle<CEntity> walker = Place("MCH_WALKER", kHere + CVector3(-1.0f, 0.0f, 0.0f));
    auto* component = Get<CComponentElectricFence>(fence, COMPONENT_ELECTRIC_FENCE);
    ASSERT_NE(component, nullptr);
    ASSERT_NE(component->GetBody(), nullptr);
    EXPECT_TRUE(component->GetBody()->IsNonSolid());
    // This has to come before the broadcasts: a fence not yet listening would stay active for the
    // wrong reason, and the check on the unconnected fence would prove nothing.
    Step(); // the world's listeners join
    const std::uint32_t full = Health(hero)->GetHealth();

    // Unconnected, as every fence the game builds: it neither zaps nor goes off.
    component->OnCollision(Touch(hero));
    EXPECT_EQ(Health(hero)->GetHealth(), full);
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_SWITCH_OFF));
    EXPECT_TRUE(fence.Get()->IsActive());

    component->Connect(pylon);
    EXPECT_TRUE(component->IsConnected());
    IComponent* pylonPhysic = pylon.Get()->GetComponent(COMPONENT_PHYSIC);
    EXPECT_FALSE(pylonPhysic->IsEnabled());
    component->OnCollision(Touch(hero));
    EXPECT_EQ(Health(hero)->GetHealth(), full - 1);
    // Only players are zapped.
    const std::uint32_t walkerHealth = Health(walker)->GetHealth();
    component->OnCollision(Touch(walker));
    EXPECT_EQ(Health(walker)->GetHealth(), walkerHealth);

    // Another world event leaves it on; its own takes it down.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE));
    EXPECT_TRUE(component->IsConnected());
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_SWITCH_OFF));
    EXPECT_FALSE(component->IsConnected());
    EXPECT_TRUE(pylonPhysic->IsEnabled());
    EXPECT_FALSE(fence.Get()->IsActive());

    // A gone entity connects nothing.
    const CHandle<CEntity> other = Place("MCH_FENCE", kHere + CVector3(0.0f, 0.0f, 10.0f));
    auto* second = Get<CComponentElectricFence>(other, COMPONENT_ELECTRIC_FENCE);
    second->Connect(CHandle<CEntity>());
    EXPECT_FALSE(second->IsConnected());
}

// A catch needs four things at once: the contact is on the ball's sensor, the other entity is the
// one that threw it, the catch delay has passed, and the ball moves. The test withholds them in
// turn and lets all four hold only at the end. A Tick runs between the contacts and the look at
// the handle, so that a caught ball has left the world by then.
TEST_F(MachinesMovers, EnergyBallIsCaughtByItsOwnerOnlyAfterItsDelayAndWhileMoving)
{
    const CHandle<CEntity> thrower = Place("MCH_HERO", kHere);
    const CHandle<CEntity> stranger = Place("MCH_HERO", kHere + CVector3(5.0f, 0.0f, 0.0f));
    const CHandle<CEntity> ball =
        Place("MCH_ENERGY_BALL", kHere + CVector3(0.0f, 0.0f, 2.0f), 0, -1, CVector3(0.0f, 0.0f, 5.0f), thrower);
    auto* component = Get<CComponentEnergyBall>(ball, COMPONENT_ENERGYBALL);
    ASSERT_NE(component, nullptr);
    ball.Get()->SetVelocity(CVector3(0.0f, 0.0f, 5.0f));
    Tick();
    EXPECT_TRUE(component->IsActive());
    EXPECT_TRUE(component->GetSphere()->IsInWorld());
    component->OnCollision(Touch(thrower, component->GetSphere()));
    Tick();
    EXPECT_TRUE(ball.IsValid()) << "caught before its delay";

    TickFor(CComponentEnergyBall::kCatchDelay);
    // Two contacts that must be refused: the wrong entity on the right body, then the right entity
    // with no body named.
    component->OnCollision(Touch(stranger, component->GetSphere()));
    component->OnCollision(Touch(thrower, nullptr));
    Tick();
    ASSERT_TRUE(ball.IsValid()) << "only the owner catches it, on the ball's sensor";

    // Still, it is no sensor and cannot be caught.
    ball.Get()->SetVelocity(CVector3());
    // The ball takes note of its velocity in the tick, so the sensor and the snapshot bit are
    // checked only after this.
    Tick();
    EXPECT_FALSE(component->IsActive());
    EXPECT_FALSE(component->GetSphere()->IsInWorld());
    SNetEntityState still{};
    component->WriteSnapshot(still);
    EXPECT_EQ(still.flags & kMachineBits, CComponentEnergyBall::kFlagStill);
    component->OnCollision(Touch(thrower, component->GetSphere()));
    Tick();
    ASSERT_TRUE(ball.IsValid());

    // Moving again makes the ball catchable after a single tick: the catch delay is not waited out
    // a second time after a stop.
    ball.Get()->SetVelocity(CVector3(0.0f, 0.0f, -5.0f));
    Tick();
    SNetEntityState moving{};
    component->WriteSnapshot(moving);
    EXPECT_EQ(moving.flags & kMachineBits, CComponentEnergyBall::kFlagMoving);
    component->OnCollision(Touch(thrower, component->GetSphere()));
    Tick();
    EXPECT_FALSE(ball.IsValid());
}

// The velocity given at spawn, (3, 0, 4), becomes the reference. Turning x over to -3, as a bounce
// off a wall would, and running a tick must leave it unchanged.
TEST_F(MachinesMovers, WallBouncerKeepsTheVelocityItStartedWith)
{
    const CHandle<CEntity> bouncer = Place("MCH_WALL_BOUNCER", kHere, 0, -1, CVector3(3.0f, 0.0f, 4.0f));
    auto* brain = Get<CComponentWallBounce>(bouncer, COMPONENT_BRAIN);
    ASSERT_NE(brain, nullptr);
    EXPECT_NEAR(brain->GetInitialVelocity().x, 3.0f, 1e-4f);
    EXPECT_NEAR(brain->GetInitialVelocity().z, 4.0f, 1e-4f);
    bouncer.Get()->SetVelocity(CVector3(-3.0f, 0.0f, 4.0f));
    Tick();
    EXPECT_NEAR(brain->GetInitialVelocity().x, 3.0f, 1e-4f);
}

// Fixture for the synchronization groups. The log of seen events is shared by all entities, so
// Switches picks out one of them by its id, and the tests clear the log before they start
// counting.
class MachinesSync : public MachinesWorld {
protected:
    // The synchronization events one entity received, in order: 1 on, 0 off.
    static std::vector<int> Switches(const CHandle<CEntity>& entity)
    {
        std::vector<int> out;
        for (const DamageTest::SSeenEvent& seen : DamageTest::SeenEvents()) {
            if (seen.entity != entity.Get()->GetId())
                continue;
            if (seen.type == ENTITY_EVENT_SYNCHRONIZED_ON)
                out.push_back(1);
            else if (seen.type == ENTITY_EVENT_SYNCHRONIZED_OFF)
                out.push_back(0);
        }
        return out;
    }
};

// The table fits tick / div % mod == reference: ticks 0 and 1 give 0 and are on, 2 to 5 give 1 or
// 2 and are off, and 6 gives 3 % 3 = 0 and is on again. The period is 2 * 3 = 6 ticks, and the
// twelve entries cover it twice.
TEST_F(MachinesSync, GroupPatternIsTwoTicksOnAndFourOff)
{
    SSyncGroup group;
    group.div = 2;
    group.mod = 3;
    group.reference = 0;
    const bool expected[] = {true, true, false, false, false, false, true, true, false, false, false, false};
    for (std::uint32_t tick = 0; tick < std::size(expected); ++tick)
        EXPECT_EQ(group.IsOn(tick), expected[tick]) << tick;
    group.inverse = true;
    // Inverse swaps on and off without moving the pattern in time, so tick 0 is off and tick 2 is
    // on.
    EXPECT_FALSE(group.IsOn(0));
    EXPECT_TRUE(group.IsOn(2));
}

// The two groups are opposite, so the second entity's list is the first's turned over. Eight ticks
// bring only three events each, since a tick that leaves the state as it was sends nothing. The
// first tick has no earlier state to compare with and reports even when the answer is off.
TEST_F(MachinesSync, TwoEntitiesOfTheTwoGroupsAlternateAndTheFirstTickAlwaysTells)
{
    const CHandle<CEntity> first = Place("MCH_SYNC_PAIR", kHere, 0);
    const CHandle<CEntity> second = Place("MCH_SYNC_PAIR", kHere + CVector3(2.0f, 0.0f, 0.0f), 1);
    // Sync index 2 picks the first group again.
    const CHandle<CEntity> third = Place("MCH_SYNC_PAIR", kHere + CVector3(4.0f, 0.0f, 0.0f), 2);
    DamageTest::SeenEvents().clear();
    for (std::int32_t tick = 0; tick < 8; ++tick) {
        for (const CHandle<CEntity>& e : {first, second, third})
            e.Get()->SendEntityEvent(SEntityEvent(ENTITY_EVENT_SYNCHRONIZED_TICK, tick));
    }
    // Ticks 0, 2 and 6 change the state; the first tells even "off".
    EXPECT_EQ(Switches(first), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Switches(second), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Switches(third), Switches(first));
    auto* sync = Get<CComponentSynchronization>(second, COMPONENT_SYNCHRONIZATION);
    EXPECT_EQ(sync->GetLastState(), 0);
    // Other events are not ticks.
    DamageTest::SeenEvents().clear();
    second.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_DEAD));
    EXPECT_TRUE(Switches(second).empty());
}

// No tick is sent by hand here; running the world is enough. Six ticks in three seconds is one
// each half second. The list ends with the off of tick 2, because the next change comes with tick
// 6, which must not have arrived yet.
TEST_F(MachinesSync, TheEntityManagersHeartbeatDrivesTheGroups)
{
    const CHandle<CEntity> first = Place("MCH_SYNC_PAIR", kHere, 0);
    DamageTest::SeenEvents().clear();
    // Three seconds: six ticks, 0 to 5 (on, on, off, off, off, off).
    TickFor(3.0f);
    EXPECT_EQ(Switches(first), (std::vector<int>{1, 0}));
}

} // namespace
