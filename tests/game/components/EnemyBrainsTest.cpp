/*
 * Runs enemy brains through whole world ticks in a drawn level and judges them by their effects:
 * movement, shots, modes and chat lines. Enemies and targets are spawned by archetype name, turned
 * by hand where facing matters, and then ticked thirty times to the second. Shots are counted from
 * a spawn log that a probe component fills, so the probe must be in place before anything is
 * spawned and the log emptied for each test. The tests of the compound brain also reach its
 * sub-brains through the entity, to see them switched on and off with the mode.
 */
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/combat/ComponentAttack.h"
#include "game/components/combat/ComponentAttackEnemy.h"
#include "game/components/combat/ComponentChaseEnemy.h"
#include "game/components/combat/ComponentIdle.h"
#include "game/components/combat/ComponentShootEnemy.h"
#include "game/world/EntityEvent.h"
#include "game/world/GameDefs.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/PhysicContact.h"
#include "tests/game/components/NavigationTestUtil.h"
#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Room 1 of the drawn level: x 18..30, z 2..14, a pit at x 24..26, z 6..8;
// the tests stand along z 12.
constexpr CVector3 kWest{19.0f, 0.0f, 12.0f};

using DamageTest::MakeSpawnProbe;
using DamageTest::SpawnLog;

// Fixture that adds the spawn log and short helpers for targets, facing and touches to the
// navigation world. The log is shared between tests, so it is cleared on both sides of each one.
class EnemyBrainsTest : public NavigationTest::NavigationWorld {
protected:
    // Chosen before SetUp, so that enemies get the game's brains and the casts in Component
    // succeed.
    EnemyBrainsTest()
    {
        for (const EComponentType type : {COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY,
                                          COMPONENT_BRAIN_ATTACK_ENEMY, COMPONENT_BRAIN_COMPOUND_BASICENEMY,
                                          COMPONENT_BRAIN_IDLE})
            UseGameClasses(type);
    }
    // The base goes first and the log is cleared last, so entities made while the world was set up
    // are not taken for a test's own.
    void SetUp() override
    {
        NavigationWorld::SetUp();
        probe = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &MakeSpawnProbe);
        SpawnLog().clear();
    }
    // The world goes before the probe, because its entities may still hold components the probe
    // made. Clearing the log last leaves no handle of the old world for the next test.
    void TearDown() override
    {
        NavigationWorld::TearDown();
        probe.reset();
        SpawnLog().clear();
    }

    // The live entities of an archetype made since the log was emptied.
    static std::vector<CEntity*> Made(const char* name)
    {
        // Kept in log order, so back() is the newest. Handles whose entity is gone are skipped.
        std::vector<CEntity*> found;
        for (const CHandle<CEntity>& handle : SpawnLog()) {
            if (handle.Get() != nullptr && handle.Get()->GetName() == name)
                found.push_back(handle.Get());
        }
        return found;
    }
    // Counts shots that still exist. A shot that has hit something and vanished drops out, so the
    // waits in these tests are short enough to keep the earlier ones in the count.
    static std::size_t Shots() { return Made("NAV_SHOT").size(); }
    // The sub-brains share the type COMPONENT_BRAIN, so the specific type picks one of them. Null
    // if it is missing or of another class; the entity itself must be alive.
    template <class T> static T* Component(const CHandle<CEntity>& entity, EComponentType type)
    {
        return dynamic_cast<T*>(entity.Get()->FindComponent(COMPONENT_BRAIN, type));
    }
    // A player-side target that stands still.
    CHandle<CEntity> Target(const CVector3& at) { return Spawn("NAV_THREAT", at); }
    // The avatar of the first slot, moved to a place.
    CEntity* Avatar(const CVector3& at)
    {
        // Returns null if the slot has no player or the player no avatar. Otherwise the player is
        // made active before the move, and calling it again simply moves the same avatar.
        CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(0);
        CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        if (avatar != nullptr) {
            player->SetState(PLAYER_STATE_ACTIVE);
            avatar->Teleport(at);
        }
        return avatar;
    }
    // The small slack absorbs the rounding of the summed ticks: half a second is 15 ticks, and a
    // sum just below 0.5 would otherwise add a sixteenth. A time between two ticks rounds up, so
    // 0.95 s runs 29 ticks.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kTick)
            Tick();
    }
    // The turn is immediate, so the next tick already sees it. HALF_PI looks along positive x,
    // where the tests put their targets.
    static void Face(const CHandle<CEntity>& entity, float yaw) { entity.Get()->SetYawImmediate(yaw); }
    // Empties the slot's reliable queue and drops whatever is not chat, so a second call sees just
    // what was sent in between.
    std::vector<TestSupport::SRecordedMessage> Chats(int slot)
    {
        std::vector<TestSupport::SRecordedMessage> out;
        SQueuedMessage queued;
        while (server->GetSlot(slot)->PopReliable(queued)) {
            TestSupport::SRecordedMessage m = TestSupport::DecodeQueuedMessage(queued);
            if (m.Is(ENetMessage::CHAT))
                out.push_back(m);
        }
        return out;
    }
    // Hands the brain a contact directly, without the physics. Just the other entity is filled in,
    // and so the test depends on nothing else in the contact.
    static void Touch(const CHandle<CEntity>& enemy, const CHandle<CEntity>& by)
    {
        SPhysicContactEx contact;
        contact.otherEntity = by;
        enemy.Get()->GetComponent(COMPONENT_BRAIN)->OnCollision(contact);
    }

    // A pointer, so that TearDown can end the registration after the world is gone.
    std::unique_ptr<ComponentTest::CScopedComponentClass> probe;
};

// Covers two reasons to stop, a dead target and a hold, and each must take effect within one tick.
TEST_F(EnemyBrainsTest, AChaserRunsAtItsTargetAndStopsTheStepItDies)
{
    const CHandle<CEntity> chaser = Spawn("ENM_CHASER", kWest);
    const CHandle<CEntity> target = Target(kWest + CVector3(6.0f, 0.0f, 0.0f));
    // The chaser may run straight or follow a path, and the test does not care which.
    const auto moving = [&] {
        return Navigation(chaser)->IsMovingStraight() || Navigation(chaser)->GetPath().IsValid();
    };
    Tick();
    EXPECT_GT(Velocity(chaser).x, 1.0f);
    EXPECT_TRUE(moving());
    // Damage far beyond any health here, so one certain hit kills.
    Hit(target, chaser, 100000, Certain());
    ASSERT_TRUE(Health(target)->IsDead());
    Tick();
    EXPECT_FALSE(moving());

    // Held, it stands although the target lives.
    const CHandle<CEntity> other = Target(kWest + CVector3(6.0f, 0.0f, 0.0f));
    Tick();
    ASSERT_TRUE(moving());
    // The new target is alive and was being chased a tick ago, so the hold is what stops the
    // movement.
    Component<CComponentChaseEnemy>(chaser, COMPONENT_BRAIN_CHASE_ENEMY)->SetHold(true);
    Tick();
    EXPECT_FALSE(moving());
}

// The turret is never turned by the test, so it has to find its direction itself.
TEST_F(EnemyBrainsTest, ASingleTargetTurretFiresOnlyInRangeThenPausesOneSecond)
{
    const CHandle<CEntity> turret = Spawn("ENM_TURRET", kWest);
    const CHandle<CEntity> target = Target(kWest + CVector3(9.0f, 0.0f, 0.0f));
    // Fifteen ticks at nine units bring no shot, while one tick at seven does, so the range ends
    // somewhere between them.
    Run(0.5f);
    EXPECT_EQ(Shots(), 0u);
    target.Get()->Teleport(kWest + CVector3(7.0f, 0.0f, 0.0f));
    Tick();
    ASSERT_EQ(Shots(), 1u);
    auto* brain = Component<CComponentShootEnemy>(turret, COMPONENT_BRAIN_SHOOT_ENEMY);
    EXPECT_TRUE(brain->IsCoolingDown());
    EXPECT_GT(Made("NAV_SHOT").back()->GetVelocity().x, 0.0f);
    // The pause is 30 ticks. These 29 end just before it is over, and the six after them pass it
    // without reaching a third shot.
    Run(0.95f);
    EXPECT_EQ(Shots(), 1u);
    Run(0.2f);
    EXPECT_EQ(Shots(), 2u);
}

TEST_F(EnemyBrainsTest, AThreeTargetTurretFiresThreeForcedShotsInOneStep)
{
    const CHandle<CEntity> turret = Spawn("ENM_TURRET3", kWest);
    // Five targets from two to six units away, more than the turret may shoot at, so the three
    // shots show its limit and not the number of targets. The sideways offset keeps them from
    // standing in one line.
    for (int i = 0; i < 5; ++i)
        Target(kWest + CVector3(2.0f + float(i), 0.0f, -0.5f * float(i)));
    Tick();
    EXPECT_EQ(Shots(), 3u);
    EXPECT_TRUE(Component<CComponentShootEnemy>(turret, COMPONENT_BRAIN_SHOOT_ENEMY)->IsCoolingDown());
}

// Both enemies have a target two units ahead, so the choice between striking and shooting comes
// from their own range and not from the distance.
TEST_F(EnemyBrainsTest, BelowFiveUnitsOfRangeItStrikesFromFiveItShoots)
{
    const CHandle<CEntity> striker = Spawn("ENM_STRIKER", kWest);
    // Four units aside, so that each enemy has its own target straight in front.
    const CHandle<CEntity> gunner = Spawn("ENM_GUNNER", kWest + CVector3(0.0f, 0.0f, -4.0f));
    Target(kWest + CVector3(2.0f, 0.0f, 0.0f));
    Target(kWest + CVector3(2.0f, 0.0f, -4.0f));
    Face(striker, HALF_PI);
    Face(gunner, HALF_PI);
    Tick();
    auto* attack = dynamic_cast<CComponentAttack*>(striker.Get()->GetComponent(COMPONENT_ATTACK));
    EXPECT_TRUE(attack->IsAttacking());
    // The single shot is the gunner's: the striker is attacking with its own component and the
    // gunner is not.
    ASSERT_EQ(Shots(), 1u);
    // The straight shot flies at PROJECTILE_SPEED.
    EXPECT_NEAR(Made("NAV_SHOT")[0]->GetVelocity().Length(), 10.0f, 1e-3f);
    EXPECT_FALSE(dynamic_cast<CComponentAttack*>(gunner.Get()->GetComponent(COMPONENT_ATTACK))->IsAttacking());
    // Both cool down for 1 / ATTACK_RATE.
    EXPECT_TRUE(Component<CComponentAttackEnemy>(gunner, COMPONENT_BRAIN_ATTACK_ENEMY)->IsCoolingDown());
    // These 14 ticks and the five that follow put the second shot between 0.47 s and 0.63 s after
    // the first, which fits a pause of half a second.
    Run(0.45f);
    EXPECT_EQ(Shots(), 1u);
    Run(0.15f);
    EXPECT_EQ(Shots(), 2u);
}

// Without drag, a throw at 45 degrees lands at v * v / g. For ten units and a gravity of 9.8 that
// makes v * v = 98, so v is about 9.9 and each component about 7.
TEST_F(EnemyBrainsTest, ALobAtFortyFiveDegreesLaunchesAtTheRootOf98)
{
    const CHandle<CEntity> lobber = Spawn("ENM_LOBBER", kWest);
    Target(kWest + CVector3(10.0f, 0.0f, 0.0f));
    Face(lobber, HALF_PI);
    Tick();
    ASSERT_EQ(Shots(), 1u);
    const CVector3 v = Made("NAV_SHOT")[0]->GetVelocity();
    EXPECT_NEAR(v.Length(), std::sqrt(98.0f), 1e-3f);
    EXPECT_NEAR(v.y, v.x, 1e-3f);
}

// The exact tick of each shot is recorded, because the spacing inside the burst and the pause
// after it are measured in ticks.
TEST_F(EnemyBrainsTest, ABurstFiresThreeTimesApartThenCoolsDown)
{
    const CHandle<CEntity> blaster = Spawn("ENM_BLASTER", kWest);
    Target(kWest + CVector3(6.0f, 0.0f, 0.0f));
    Face(blaster, HALF_PI);
    auto* brain = Component<CComponentAttackEnemy>(blaster, COMPONENT_BRAIN_ATTACK_ENEMY);
    std::vector<int> shotTicks;
    for (int tick = 0; tick < 30; ++tick) {
        // Comparing the count before and after one tick tells which tick fired.
        const std::size_t before = Shots();
        Tick();
        const bool shot = Shots() > before;
        if (shot)
            shotTicks.push_back(tick);
        // Read on the very tick of the third shot: the burst counter must already be back at zero
        // and the pause begun.
        if (shot && shotTicks.size() == 3) {
            EXPECT_TRUE(brain->IsCoolingDown());
            EXPECT_EQ(brain->GetBurstCount(), 0u);
        }
    }
    // 0.2 s is six ticks; the cool-down of 0.5 s follows the third shot.
    ASSERT_GE(shotTicks.size(), 3u);
    EXPECT_EQ(shotTicks[1] - shotTicks[0], 6);
    EXPECT_EQ(shotTicks[2] - shotTicks[1], 6);
    // The fourth shot may come after the loop's 30 ticks, since a first shot at tick 0 puts it at
    // 27 or later. It is checked when it is there and not required.
    if (shotTicks.size() > 3)
        EXPECT_GE(shotTicks[3] - shotTicks[2], 15);
}

TEST_F(EnemyBrainsTest, TheSpecialShotFallsFromAboveAndTheKamikazeDestroysItself)
{
    const CHandle<CEntity> rainer = Spawn("ENM_RAINER", kWest);
    // The shot is expected above this spot and not at the shooter, so height and ground distance
    // are checked apart: about 20 up, and within 2.5 units when height is ignored.
    const CVector3 spot = kWest + CVector3(6.0f, 0.0f, 0.0f);
    Target(spot);
    Face(rainer, HALF_PI);
    Tick();
    ASSERT_EQ(Shots(), 1u);
    const CVector3 from = Made("NAV_SHOT")[0]->GetPosition();
    EXPECT_NEAR(from.y, 20.0f, 0.5f);
    EXPECT_LE(std::hypot(from.x - spot.x, from.z - spot.z), 2.5f);

    const CHandle<CEntity> kamikaze = Spawn("ENM_KAMIKAZE", kWest + CVector3(0.0f, 0.0f, -6.0f));
    Target(kWest + CVector3(2.0f, 0.0f, -6.0f));
    Face(kamikaze, HALF_PI);
    // The attack and the enemy's own end may fall on different ticks, so two are allowed. The
    // handle must then be stale and a death reported.
    Tick();
    Tick();
    EXPECT_FALSE(kamikaze.IsValid());
    EXPECT_FALSE(world.Events(WORLD_EVENT_ENTITY_DEAD).empty());
}

TEST_F(EnemyBrainsTest, ATargetIsInReachOnlyWithin45DegreesOfTheFacingAndInSight)
{
    const CHandle<CEntity> striker = Spawn("ENM_STRIKER", kWest);
    const CHandle<CEntity> target = Target(kWest + CVector3(3.0f, 0.0f, 0.0f));
    auto* brain = Component<CComponentAttackEnemy>(striker, COMPONENT_BRAIN_ATTACK_ENEMY);
    // Lets the brain pick its target. After that the enemy is turned without ticking, so the
    // answer has to follow the current yaw and not one stored in the tick.
    Tick();
    struct SCase {
        float degreesOff;
        bool inReach;
    };
    // Both signs are tried because the limit holds to either side: 30 degrees is within 45, 60 is
    // not.
    for (const SCase c : {SCase{0, true}, SCase{30, true}, SCase{-30, true}, SCase{60, false}, SCase{-60, false},
                          SCase{90, false}, SCase{180, false}}) {
        SCOPED_TRACE(c.degreesOff);
        Face(striker, HALF_PI + DegToRad(c.degreesOff));
        EXPECT_EQ(brain->IsTargetInReach(), c.inReach);
    }
    // Faced squarely again, so that distance is the one thing wrong in the next check.
    Face(striker, HALF_PI);
    target.Get()->Teleport(kWest + CVector3(5.0f, 0.0f, 0.0f));
    EXPECT_FALSE(brain->IsTargetInReach()); // beyond 4.9
    // Across the wall between the rooms: out of sight.
    const CHandle<CEntity> walled = Spawn("ENM_STRIKER", CVector3(18.5f, 0.0f, 4.0f));
    Face(walled, -HALF_PI);
    // From x 18.5 to 13.8 is 4.7 units, inside the reach of 4.9, and the enemy faces it, which
    // leaves the wall as the reason.
    Target(CVector3(13.8f, 0.0f, 4.0f)); // 4.7 away
    Tick();
    // Set again in case the brain turned during the tick; a wrong facing would also give false and
    // hide what is being tested.
    Face(walled, -HALF_PI);
    EXPECT_FALSE(Component<CComponentAttackEnemy>(walled, COMPONENT_BRAIN_ATTACK_ENEMY)->IsTargetInReach());
}

// The mode is read straight after the spawn, without a tick, so it has to be set when the enemy is
// made. Awake runs chase, attack and navigation, waiting runs the idle brain alone, and asleep
// runs none of the four.
TEST_F(EnemyBrainsTest, TheStartModeFollowsWaitAndTheActivateRadius)
{
    struct SCase {
        const char* archetype;
        std::int32_t mode;
    };
    for (const SCase c : {SCase{"ENM_BRUTE", CComponentBrainBasicEnemy::kAwake},
                          SCase{"ENM_ZERO_RADIUS", CComponentBrainBasicEnemy::kAwake},
                          SCase{"ENM_WAITER", CComponentBrainBasicEnemy::kWaiting},
                          SCase{"ENM_SLEEPER", CComponentBrainBasicEnemy::kAsleep}}) {
        SCOPED_TRACE(c.archetype);
        const CHandle<CEntity> enemy = Spawn(c.archetype, kWest);
        auto* brain = dynamic_cast<CComponentBrainBasicEnemy*>(enemy.Get()->GetComponent(COMPONENT_BRAIN));
        ASSERT_NE(brain, nullptr);
        EXPECT_EQ(brain->GetMode(), c.mode);
        const bool awake = c.mode == CComponentBrainBasicEnemy::kAwake;
        // The sub-brains are reached through the entity.
        EXPECT_EQ(Component<IComponent>(enemy, COMPONENT_BRAIN_CHASE_ENEMY)->IsEnabled(), awake);
        EXPECT_EQ(Component<IComponent>(enemy, COMPONENT_BRAIN_ATTACK_ENEMY)->IsEnabled(), awake);
        EXPECT_EQ(Component<IComponent>(enemy, COMPONENT_BRAIN_IDLE)->IsEnabled(),
                  c.mode == CComponentBrainBasicEnemy::kWaiting);
        EXPECT_EQ(Navigation(enemy)->IsEnabled(), awake);
        // The next archetype uses the same place, so this enemy is removed and a tick lets the
        // world settle.
        Entities().DestroyEntity(enemy.Get(), false, false);
        Tick();
    }
}

TEST_F(EnemyBrainsTest, AWaiterWakesOnAPlayerWithinItsRadius)
{
    const CHandle<CEntity> waiter = Spawn("ENM_WAITER", kWest);
    auto* brain = dynamic_cast<CComponentBrainBasicEnemy*>(waiter.Get()->GetComponent(COMPONENT_BRAIN));
    ASSERT_NE(Avatar(kWest + CVector3(8.0f, 0.0f, 0.0f)), nullptr);
    // At eight units nothing happens and at five the enemy wakes, so the radius lies between the
    // two.
    Tick();
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kWaiting);
    Avatar(kWest + CVector3(5.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAwake);
}

TEST_F(EnemyBrainsTest, OnlyATouchOfTheFirstPlayerTeamWakesASleeperWithOneChatLine)
{
    const CHandle<CEntity> sleeper = Spawn("ENM_SLEEPER", kWest);
    auto* brain = dynamic_cast<CComponentBrainBasicEnemy*>(sleeper.Get()->GetComponent(COMPONENT_BRAIN));
    // The radius does not count while asleep.
    Avatar(kWest + CVector3(1.0f, 0.0f, 0.0f));
    // The player is one unit away, which would wake a waiting enemy.
    Tick();
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAsleep);
    // The chat lines are counted later, so what is already queued must go first.
    DrainAll();

    const CHandle<CEntity> toucher = Target(kWest + CVector3(1.0f, 0.0f, 0.0f));
    // The second value is the players' faction with one more bit set. It must not wake the enemy
    // either, so the team has to match as a whole and not by its faction bits.
    for (const std::uint8_t team : {std::uint8_t(2), std::uint8_t(FACTION_PLAYERS | 0x10)}) {
        toucher.Get()->SetTeam(team);
        Touch(sleeper, toucher);
        EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAsleep) << int(team);
    }
    toucher.Get()->SetTeam(1);
    Touch(sleeper, toucher);
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAwake);
    // The enemy is awake now, so this touch must not send the line again.
    Touch(sleeper, toucher);
    const std::vector<TestSupport::SRecordedMessage> chats = Chats(0);
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].chatText, std::u16string(CComponentBrainBasicEnemy::kWakeUpLine));
}

TEST_F(EnemyBrainsTest, AttackEventsSwitchTheModeAndNoOtherEventGetsThrough)
{
    const CHandle<CEntity> brute = Spawn("ENM_BRUTE", kWest);
    auto* brain = dynamic_cast<CComponentBrainBasicEnemy*>(brute.Get()->GetComponent(COMPONENT_BRAIN));
    auto* chase = Component<CComponentChaseEnemy>(brute, COMPONENT_BRAIN_CHASE_ENEMY);
    const CHandle<CEntity> target = Target(kWest + CVector3(1.0f, 0.0f, 0.0f));
    Face(brute, HALF_PI);
    Tick();
    // In reach: the chase is held, and its first strike has told the brain
    // it attacks.
    EXPECT_TRUE(chase->IsHeld());
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAttacking);

    // The event is handed to the brain directly and must change neither the special state nor the
    // mode.
    brain->HandleEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_CHANGE_SPECIAL_STATE, "STUNNED"));
    EXPECT_FALSE(brain->IsInSpecialState());
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAttacking);

    // A second start while attacking leaves the mode as it is, so one end is enough to return to
    // awake.
    brain->HandleEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_ATTACK_START, ""));
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAttacking);
    brain->HandleEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_ATTACK_END, ""));
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAwake);

    // Attacking, the target steps out of reach: awake again, chasing.
    brain->HandleEntityEvent(SEntityEvent::FromTypeAndName(ENTITY_EVENT_ATTACK_START, ""));
    target.Get()->Teleport(kWest + CVector3(6.0f, 0.0f, 0.0f));
    // Takes two ticks: in the first the brain sees the target out of reach and drops back to
    // awake, and by the second the chase is released and the enemy runs.
    Tick();
    EXPECT_EQ(brain->GetMode(), CComponentBrainBasicEnemy::kAwake);
    Tick();
    EXPECT_FALSE(chase->IsHeld());
    EXPECT_GT(Velocity(brute).Length(), 1.0f);
}

// The values are drawn at random for each enemy, so the test checks their bounds and that two
// enemies differ, not exact numbers.
TEST_F(EnemyBrainsTest, WanderersCircleAtTheirSpawnHeightEachInItsOwnWay)
{
    const CVector3 high = kWest + CVector3(0.0f, 2.5f, 0.0f);
    const CHandle<CEntity> still = Spawn("ENM_STILL", high);
    const CHandle<CEntity> a = Spawn("ENM_WANDERER", high);
    const CHandle<CEntity> b = Spawn("ENM_WANDERER", high + CVector3(4.0f, 0.0f, 0.0f));
    auto* idleA = Component<CComponentIdle>(a, COMPONENT_BRAIN_IDLE);
    auto* idleB = Component<CComponentIdle>(b, COMPONENT_BRAIN_IDLE);
    for (const CComponentIdle* idle : {idleA, idleB}) {
        // The rate may lie 0.2 to either side of 1.5; the tiny extra term allows for rounding at
        // the edges.
        EXPECT_NEAR(idle->GetTurnRate(), 1.5f, 0.2f + 1e-5f);
        EXPECT_NEAR(idle->GetSpeed(), 2.0f, 0.2f + 1e-5f);
        EXPECT_EQ(std::fabs(idle->GetTurnDirection()), 1.0f);
    }
    // One difference is enough. The direction has just two values and will often agree, so the
    // rate and speed are compared as well.
    EXPECT_TRUE(idleA->GetTurnRate() != idleB->GetTurnRate() || idleA->GetSpeed() != idleB->GetSpeed() ||
                idleA->GetTurnDirection() != idleB->GetTurnDirection());

    const CVector3 startA = a.Get()->GetPosition();
    Run(1.0f);
    EXPECT_FLOAT_EQ(still.Get()->GetPosition().x, high.x);
    EXPECT_FLOAT_EQ(still.Get()->GetPosition().z, high.z);
    // The circle's radius is speed / turn rate, about 1.33. In one second the enemy turns about
    // 1.5 radians, which puts it roughly 1.8 units from its start.
    EXPECT_GT((a.Get()->GetPosition() - startA).Length(), 1.0f);
    EXPECT_FLOAT_EQ(a.Get()->GetPosition().y, 2.5f);
}

// A circle is up to 3.4 units across and may lie on any side of the spawn
// point; an enemy whose circle crosses off the floor is removed by the
// world's out-of-level rule after a second, so these stand mid-room.
TEST_F(EnemyBrainsTest, AWandererWrapsItsAngleOnceAt2PiAndKeepsCirclingForTenSeconds)
{
    std::vector<CHandle<CEntity>> wanderers;
    CComponentIdle* up = nullptr;
    CComponentIdle* down = nullptr;
    // The direction is random, so enemies are spawned until one of each kind is found, eight at
    // most. The asserts below stop the test if one kind did not turn up.
    for (int i = 0; i < 8 && (up == nullptr || down == nullptr); ++i) {
        const CHandle<CEntity> made = Spawn("ENM_WANDERER", CVector3(22.0f + float(i % 2) * 4.0f, 1.0f, 8.0f));
        auto* idle = Component<CComponentIdle>(made, COMPONENT_BRAIN_IDLE);
        // A reference to the pointer, so the assignment below fills up or down directly.
        CComponentIdle*& slot = idle->GetTurnDirection() > 0.0f ? up : down;
        if (slot == nullptr) {
            slot = idle;
            wanderers.push_back(made);
        } else {
            // A second enemy of a direction already found is not needed and is removed.
            Entities().DestroyEntity(made.Get(), false, false);
        }
    }
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    ASSERT_EQ(wanderers.size(), 2u);

    int wraps = 0;
    float upBefore = up->GetAngle();
    float downBefore = down->GetAngle();
    std::vector<CVector3> before = {wanderers[0].Get()->GetPosition(), wanderers[1].Get()->GetPosition()};
    for (int tick = 0; tick < 300; ++tick) {
        Tick();
        // Checked before the positions are read, because an enemy that left the level is removed
        // by the world.
        ASSERT_TRUE(wanderers[0].IsValid() && wanderers[1].IsValid()) << "tick " << tick;
        const float step = kTick * up->GetTurnRate();
        // A positive turn makes the angle smaller only at the wrap. From 6.27 a step of 0.05 gives
        // 6.32, and less 2 pi that is about 0.037.
        if (up->GetAngle() < upBefore) {
            ++wraps;
            EXPECT_NEAR(up->GetAngle(), upBefore + step - TWO_PI, 1e-4f);
        } else {
            EXPECT_NEAR(up->GetAngle(), upBefore + step, 1e-4f);
        }
        EXPECT_GE(up->GetAngle(), 0.0f);
        EXPECT_LT(up->GetAngle(), TWO_PI);
        // Turning the other way the angle is never wrapped.
        EXPECT_NEAR(down->GetAngle(), downBefore - kTick * down->GetTurnRate(), 1e-4f);
        upBefore = up->GetAngle();
        downBefore = down->GetAngle();
        // No jump at the wrap: every step covers speed x dt at the spawn height.
        for (std::size_t i = 0; i < 2; ++i) {
            const CVector3 now = wanderers[i].Get()->GetPosition();
            const float speed = i == 0 ? up->GetSpeed() : down->GetSpeed();
            EXPECT_NEAR((now - before[i]).Length(), speed * kTick, 1e-3f) << "tick " << tick;
            EXPECT_FLOAT_EQ(now.y, 1.0f);
            before[i] = now;
        }
    }
    // Ten seconds at about 1.5 radians a second pass 2 pi twice.
    EXPECT_EQ(wraps, 2);
    EXPECT_LT(down->GetAngle(), -2.0f * TWO_PI);
}

} // namespace
