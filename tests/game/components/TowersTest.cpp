// The laser tower's sensors, sweep, tracking, sight and snapshot, and the
// rotative tower's arms.

#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentBrainLaserTower.h"
#include "game/components/combat/ComponentBrainRotativeTower.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/PhysicBody.h"
#include "tests/game/components/TowersTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using namespace TowersTest;

// Drives the two tower brains directly: a contact on a chosen sensor goes into OnCollision, a tick
// lets the brain act on it, and the test reads back aim, beam, watcher, arms and world events. A
// contact counts for one update only, so Show or Wake has to be repeated before each tick in which
// the tower should see or wake. Handles are copied before a tick or a destruction when a test must
// check afterwards whether that entity is gone. Tests that place several towers keep them 40 units
// apart along z, so that one case does not disturb the next.
class Towers : public TowersWorld {
protected:
    static CComponentBrainLaserTower* Laser(const CHandle<CEntity>& e)
    {
        return Get<CComponentBrainLaserTower>(e, COMPONENT_BRAIN);
    }
    static CComponentBrainRotativeTower* Rotative(const CHandle<CEntity>& e)
    {
        return Get<CComponentBrainRotativeTower>(e, COMPONENT_BRAIN);
    }
    // The foe is seen on the attack sphere for the next update.
    static void Show(const CHandle<CEntity>& tower, const CHandle<CEntity>& foe)
    {
        // The contact differs from the one in Wake only by the sensor body, which is how the brain
        // can tell a sighting from a wake-up. The getters hand out const bodies, hence the cast.
        Laser(tower)->OnCollision(Touch(foe, const_cast<CPhysicBody*>(Laser(tower)->GetAttackSensor())));
    }
    static void Wake(const CHandle<CEntity>& tower, const CHandle<CEntity>& other)
    {
        Laser(tower)->OnCollision(Touch(other, const_cast<CPhysicBody*>(Laser(tower)->GetAwakeSensor())));
    }
};

TEST_F(Towers, LaserTowerSensorsMeetCharactersOnlyAndLeaveTheWorldWhenOff)
{
    const CHandle<CEntity> tower = Place("TWR_LASER", kHere);
    CComponentBrainLaserTower* laser = Laser(tower);
    ASSERT_NE(laser, nullptr);
    for (const CPhysicBody* sensor : {laser->GetAwakeSensor(), laser->GetAttackSensor()}) {
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->GetCollisionMask(), 1u);
        EXPECT_FALSE(sensor->IsDynamic());
        EXPECT_TRUE(sensor->IsNonSolid());
        EXPECT_EQ(sensor->GetOwner(), tower.Get());
        EXPECT_TRUE(sensor->IsInWorld());
    }
    // 513 is 0x201: the awake sensor has bit 0x200 on top of the bit 1 that both carry.
    EXPECT_EQ(laser->GetAwakeSensor()->GetFlags(), 513u);
    EXPECT_EQ(laser->GetAttackSensor()->GetFlags(), 1u);
    // At rest the beam points at the ground where the field of view's lower
    // edge meets it: 2 tan(atan2(10, 2) - pi/4).
    EXPECT_NEAR(laser->GetRestDistance(), 2.0f * std::tan(std::atan2(10.0f, 2.0f) - kPi / 4.0f), 1e-5f);
    // With 10 / 2 = 5 as the tangent, the difference of the angles has the tangent (5 - 1) / (1 +
    // 5) = 2/3, so the beam rests about 1.333 units from the tower along +x.
    EXPECT_NEAR(DistSq(laser->GetAimPoint(), kHere + CVector3(laser->GetRestDistance(), 0, 0)), 0.0f, 1e-8f);
    ASSERT_TRUE(Alive(laser->GetWatcher()));
    EXPECT_EQ(laser->GetWatcher().Get()->GetParentHandle(), tower);

    // Being disabled and being inactive each take the sensors out on their own, so both are undone
    // before the sensors are expected back.
    laser->SetEnabled(false);
    EXPECT_FALSE(laser->GetAwakeSensor()->IsInWorld());
    EXPECT_FALSE(laser->GetAttackSensor()->IsInWorld());
    laser->SetEnabled(true);
    laser->OnActiveChanged(false, 0.0f);
    EXPECT_FALSE(laser->GetAttackSensor()->IsInWorld());
    laser->OnActiveChanged(true, 0.0f);
    EXPECT_TRUE(laser->GetAwakeSensor()->IsInWorld());
    EXPECT_TRUE(laser->GetAttackSensor()->IsInWorld());

    const CHandle<CEntity> watcher = laser->GetWatcher();
    Entities().DestroyEntityByHandle(tower, true, false);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(Alive(watcher));
}

TEST_F(Towers, ASleepingTowerStandsStillUntilSomeoneComesNear)
{
    const CHandle<CEntity> tower = Place("TWR_LASER_SLEEPY", kHere);
    const CHandle<CEntity> hero = Place("TWR_HERO", kHere + CVector3(15, 0, 0));
    CComponentBrainLaserTower* laser = Laser(tower);
    const float yaw = laser->GetAimYaw();
    const CVector3 aim = laser->GetAimPoint();
    TickFor(1.0f);
    EXPECT_FALSE(laser->IsAwake());
    // Compared exactly: asleep, the tower must not move its aim at all.
    EXPECT_EQ(laser->GetAimYaw(), yaw);
    EXPECT_EQ(DistSq(laser->GetAimPoint(), aim), 0.0f);
    // The tower touching its own sensor does not wake it.
    Wake(tower, tower);
    Tick();
    EXPECT_FALSE(laser->IsAwake());
    // One touch keeps the tower awake for one update, so it is sent again before every tick for
    // the sweep to go on.
    for (int i = 0; i < 10; ++i) {
        Wake(tower, hero);
        Tick();
    }
    EXPECT_TRUE(laser->IsAwake());
    EXPECT_GT(DistSq(laser->GetAimPoint(), aim), 0.0f);
    // Awake for one update only per touch.
    Tick();
    EXPECT_FALSE(laser->IsAwake());
}

TEST_F(Towers, OnlyAFoeInTheOpenAndInTheFieldOfViewIsTracked)
{
    struct SCase {
        const char* name;
        CVector3 foe; // from the tower; the beam starts aimed along +x
        bool wall;
        bool tracked;
    };
    // The wall is placed at x 3, halfway to the foe at 6. The foe off to the side stands about 85
    // degrees away from the beam's starting direction.
    const SCase cases[] = {
        {"in view", {6, 0, 0}, false, true},
        {"behind a wall", {6, 0, 0}, true, false},
        {"behind the tower", {-6, 0, 0}, false, false},
        {"off to the side", {0.5f, 0, 6}, false, false},
    };
    int index = 0;
    for (const SCase& c : cases) {
        const CVector3 at = kHere + CVector3(0, 0, 40.0f * static_cast<float>(index++));
        const CHandle<CEntity> tower = Place("TWR_LASER", at);
        const CHandle<CEntity> hero = Place("TWR_HERO", at + c.foe);
        if (c.wall)
            Place("TWR_WALL", at + CVector3(3, 0, 0));
        Settle();
        // Comes after Settle and right before the tick, since a sighting holds for the next update
        // only.
        Show(tower, hero);
        Tick();
        EXPECT_EQ(Alive(Laser(tower)->GetLaser()), c.tracked) << c.name;
        EXPECT_EQ(world.Events(WORLD_EVENT_SPOTTED).size(), c.tracked ? 1u : 0u) << c.name;
        // All cases share one world and its event list; without this the next count would include
        // this case's event.
        world.events.clear();
    }
}

TEST_F(Towers, TheNearerOfTwoVisibleFoesIsTracked)
{
    // The foes are reported in both orders, so a brain that simply kept the first or the last
    // sighting would fail one of the passes.
    for (const bool nearerFirst : {true, false}) {
        const CVector3 at = kHere + CVector3(0, 0, nearerFirst ? 0.0f : 40.0f);
        const CHandle<CEntity> tower = Place("TWR_LASER", at);
        const CHandle<CEntity> nearer = Place("TWR_HERO", at + CVector3(4, 0, -1));
        const CHandle<CEntity> farther = Place("TWR_HERO", at + CVector3(7, 0, 1));
        CComponentBrainLaserTower* laser = Laser(tower);
        const CVector3 aim = laser->GetAimPoint();
        Show(tower, nearerFirst ? nearer : farther);
        Show(tower, nearerFirst ? farther : nearer);
        Tick();
        // Seen from the resting aim point the two foes lie about 31 degrees apart, while a dot
        // product above 0.9999 allows less than one degree. Heading for the farther foe, or
        // between the two, would fail.
        const CVector3 towards = (At(nearer) - aim) / (At(nearer) - aim).Length();
        const CVector3 moved = laser->GetAimVelocity() / laser->GetAimVelocity().Length();
        EXPECT_GT(moved.Dot(towards), 0.9999f) << nearerFirst;
        // One event per seeing update, however many foes it saw.
        EXPECT_EQ(world.Events(WORLD_EVENT_SPOTTED).size(), 1u);
        world.events.clear();
    }
}

TEST_F(Towers, TheAimSlowsDownWithinAUnitOfItsTarget)
{
    struct SCase {
        float distance; // of the foe from the aim point
        float speed;
    };
    // Full speed is 2.5 from one unit outwards; closer in it is 2.5 times the distance, so 0.5
    // gives 1.25 and 0.2 gives 0.5.
    const SCase cases[] = {{3.0f, 2.5f}, {1.0f, 2.5f}, {0.5f, 1.25f}, {0.2f, 0.5f}};
    int index = 0;
    for (const SCase& c : cases) {
        const CVector3 at = kHere + CVector3(0, 0, 40.0f * static_cast<float>(index++));
        const CHandle<CEntity> tower = Place("TWR_LASER", at);
        CComponentBrainLaserTower* laser = Laser(tower);
        // Placed from the aim point and not from the tower, because the distance the aim still has
        // to go sets its speed.
        const CHandle<CEntity> hero = Place("TWR_HERO", laser->GetAimPoint() + CVector3(c.distance, 0, 0));
        Show(tower, hero);
        Tick();
        EXPECT_NEAR(laser->GetAimVelocity().Length(), c.speed, 1e-4f) << c.distance;
        // The laser starts at the aim point and the watcher follows it.
        ASSERT_TRUE(Alive(laser->GetLaser()));
        EXPECT_NEAR(DistSq(At(laser->GetWatcher()), laser->GetAimPoint()), 0.0f, 1e-8f);
    }
}

TEST_F(Towers, EverySeeingUpdateTellsTheWorldAndTheSnapshotCarriesTheBeam)
{
    const CHandle<CEntity> tower = Place("TWR_LASER", kHere);
    const CHandle<CEntity> hero = Place("TWR_HERO", kHere + CVector3(6, 0, 0));
    CComponentBrainLaserTower* laser = Laser(tower);
    for (int i = 0; i < 3; ++i) {
        Show(tower, hero);
        Tick();
    }
    const std::vector<SWorldEvent> spotted = world.Events(WORLD_EVENT_SPOTTED);
    ASSERT_EQ(spotted.size(), 3u);
    for (const SWorldEvent& event : spotted)
        EXPECT_EQ(event.param, tower.Get()->GetId());

    SNetEntityState state;
    state.flags = 0;
    state.flags2 = 0;
    laser->WriteSnapshot(state);
    EXPECT_EQ(state.value46, laser->GetWatcher().Get()->GetId());
    EXPECT_EQ(state.flags2 & SnapshotLayout::kWord1LaserAlerted, SnapshotLayout::kWord1LaserAlerted);
    EXPECT_EQ(state.flags & 0x200u, 0u);

    // Nobody seen: the laser goes and its bit with it.
    const CHandle<CEntity> beam = laser->GetLaser();
    Tick();
    EXPECT_FALSE(Alive(beam));
    // The same state is written again with the alerted bit still set from before, so WriteSnapshot
    // has to clear the bit itself and not merely leave it unset.
    laser->WriteSnapshot(state);
    EXPECT_EQ(state.flags2 & SnapshotLayout::kWord1LaserAlerted, 0u);

    // A watcher gone early leaves the tower running, with no id to send.
    Entities().DestroyEntityByHandle(laser->GetWatcher(), true, false);
    Entities().FlushPendingDestructions();
    TickFor(0.5f);
    laser->WriteSnapshot(state);
    EXPECT_EQ(state.value46, CComponentBrainLaserTower::kNoWatcher);
    ASSERT_TRUE(Alive(tower));
}

TEST_F(Towers, TowersOfOneArchetypeSweepBothWays)
{
    std::set<bool> directions;
    for (int i = 0; i < 12; ++i) {
        const CHandle<CEntity> tower = Place("TWR_LASER", kHere + CVector3(0, 0, 40.0f * static_cast<float>(i)));
        const float speed = Laser(tower)->GetRotationSpeed();
        // The speed is in radians a second: its size lies between 30 and 60 degrees, with 0.1
        // percent of slack, and its sign is the direction.
        EXPECT_GE(std::fabs(speed), 30.0f * kPi / 180.0f * 0.999f);
        EXPECT_LE(std::fabs(speed), 60.0f * kPi / 180.0f * 1.001f);
        directions.insert(speed > 0.0f);
        // Once the aim has caught up with the rest point, the tower turns
        // the way of its speed.
        TickFor(1.0f);
        const float before = Laser(tower)->GetAimYaw();
        TickFor(0.5f);
        const float turned = AngleBetween(before, Laser(tower)->GetAimYaw());
        // A positive product means that both have the same sign. Half a second turns the tower by
        // 15 to 30 degrees, far from the half turn at which a signed angle would become ambiguous.
        EXPECT_GT(turned * speed, 0.0f) << i;
        EXPECT_NEAR(tower.Get()->GetYaw(), Laser(tower)->GetAimYaw(), 1e-5f);
    }
    // The set holds one entry per sign, so two entries mean that both directions occurred among
    // the twelve towers.
    EXPECT_EQ(directions.size(), 2u);
}

TEST_F(Towers, ArmsSpreadOverHalfATurnWhenTheyReachBothWays)
{
    struct SCase {
        const char* name;
        float second; // the second arm's offset
    };
    // Arms that reach both ways share half a turn, pi / 2 for each of two; arms that reach one way
    // share the full turn, 2 pi / 2 = pi.
    const SCase cases[] = {{"TWR_ROTATIVE_DUAL", kPi / 2.0f}, {"TWR_ROTATIVE_SINGLE", kPi}};
    int index = 0;
    for (const SCase& c : cases) {
        const CVector3 at = kHere + CVector3(0, 0, 40.0f * static_cast<float>(index++));
        const CHandle<CEntity> tower = Place(c.name, at);
        CComponentBrainRotativeTower* brain = Rotative(tower);
        ASSERT_EQ(brain->GetParts().size(), 2u) << c.name;
        EXPECT_EQ(brain->GetParts()[0].value, 0.0f);
        EXPECT_NEAR(brain->GetParts()[1].value, c.second, 1e-6f) << c.name;
        const float start = brain->GetBaseAngle();
        for (const SRotativeTowerPart& part : brain->GetParts()) {
            EXPECT_NEAR(AngleBetween(part.entity.Get()->GetYaw(), start + part.value), 0.0f, 1e-5f);
            EXPECT_EQ(part.entity.Get()->GetParentHandle(), tower);
        }
        // A quarter turn a second, the arms carried along at the offset.
        TickFor(1.0f - 0.5f / 30.0f);
        // A quarter turn takes exactly 30 ticks. One more would add pi / 60, about 0.052, far over
        // the 1e-3 allowed, so the wait above is half a tick short of a second to stay clear of
        // that edge.
        EXPECT_NEAR(AngleBetween(start, brain->GetBaseAngle()), kPi / 2.0f, 1e-3f) << c.name;
        for (const SRotativeTowerPart& part : brain->GetParts()) {
            EXPECT_NEAR(AngleBetween(part.entity.Get()->GetYaw(), brain->GetBaseAngle() + part.value), 0.0f, 1e-4f);
            EXPECT_NEAR(DistSq(At(part.entity), at + CVector3(0, 0.5f, 0)), 0.0f, 1e-8f);
        }
    }
}

TEST_F(Towers, ATowerWithoutArmsTurnsAndALostArmIsNotReplaced)
{
    const CHandle<CEntity> bare = Place("TWR_ROTATIVE_BARE", kHere);
    EXPECT_TRUE(Rotative(bare)->GetParts().empty());
    const float start = Rotative(bare)->GetBaseAngle();
    Tick();
    EXPECT_NEAR(AngleBetween(start, Rotative(bare)->GetBaseAngle()), kPi / 2.0f / 30.0f, 1e-5f);

    const CHandle<CEntity> tower = Place("TWR_ROTATIVE_DUAL", kHere + CVector3(0, 0, 40));
    EXPECT_EQ(Rotative(tower)->GetParts().size(), 2u);
    EXPECT_EQ(Rotative(Place("TWR_ROTATIVE_ONE", kHere + CVector3(0, 0, 80)))->GetParts().size(), 1u);
    const CHandle<CEntity> lost = Rotative(tower)->GetParts()[0].entity;
    const CHandle<CEntity> kept = Rotative(tower)->GetParts()[1].entity;
    Entities().DestroyEntityByHandle(lost, true, false);
    Entities().FlushPendingDestructions();
    // Counted after the flush, with the lost arm already gone, so a replacement spawned during the
    // next half second would show.
    const std::size_t count = Entities().GetEntityCount();
    TickFor(0.5f);
    EXPECT_EQ(Entities().GetEntityCount(), count);
    // The lost arm keeps its place in the list. Had its entry been removed, the surviving arm
    // would have moved to index 0 and this would fail.
    EXPECT_FALSE(Alive(Rotative(tower)->GetParts()[0].entity));
    // The surviving arm stays at its quarter-turn offset; the arms are not spread anew when one is
    // lost.
    EXPECT_NEAR(AngleBetween(kept.Get()->GetYaw(), Rotative(tower)->GetBaseAngle() + kPi / 2.0f), 0.0f, 1e-4f);

    Entities().DestroyEntityByHandle(tower, true, false);
    Entities().FlushPendingDestructions();
    EXPECT_FALSE(Alive(kept));
}

} // namespace
