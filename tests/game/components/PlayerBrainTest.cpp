// The player brain and the frenzy on the navigation world, driven by the
// owning slot's input record: moving, the three firing modes, replayed
// steps, the frenzy combo, emotes, idling and the snapshot bits.

#include "core/math/MathUtils.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentBrainPlayer.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "core/BitStream.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using DamageTest::SeenEvents;

// Where the avatar starts. Positions and directions in the tests are read against it, with +x at
// 90 degrees and +z at 0.
constexpr CVector3 kAt{4.5f, 1.0f, 4.5f};
// Thirty steps make one second, so the step counts in the tests are times: 59 steps are just under
// two seconds and 80 are about 2.67.
constexpr float kStep = 1.0f / 30.0f;

using DamageTest::MakeSpawnProbe;
using DamageTest::SpawnLog;

// Fixture with one avatar owned by player slot 0. A test writes the slot's record with Input,
// advances with Steps or Ticks, and then reads the outcome from the components, from SpawnLog
// through Made and from SeenEvents through HeroEvents. Both logs live outside the fixture and keep
// growing until they are cleared, so a test that wants to count only its own entries has to mind
// when that happens.
class PlayerBrainTest : public NavigationTest::NavigationWorld {
protected:
    PlayerBrainTest()
    {
        // Done in the constructor because gtest runs it before SetUp, and SetUp already spawns the
        // hero that needs these four classes.
        for (const EComponentType type : {COMPONENT_BRAIN_PLAYER, COMPONENT_TAVORAK, COMPONENT_LOA, COMPONENT_SHOOTINFO})
            UseGameClasses(type);
    }
    void SetUp() override
    {
        // The base world must exist first: everything below registers with it, loads through it or
        // spawns into it.
        NavigationWorld::SetUp();
        probe = std::make_unique<ComponentTest::CScopedComponentClass>(COMPONENT_ANIMATION, &MakeSpawnProbe);
        CGameInfo* info = world.GetArchetypeManager()->GetGameInfo();
        SWeaponInfo lobber;
        // The aimed lob test expects this same 7 back from GetWeaponByte.
        lobber.index = 7;
        lobber.name = "PB_LOBBER";
        info->AddWeapon(lobber);
        info->AddGod("PB_GOD");
        for (const char* file : {"Archetypes/PlayerBrain/Hero.def", "Archetypes/Rules/FrenzyTarget.def",
                                 "Archetypes/Rules/TavorakExplosion.def"}) {
            // A failed ASSERT leaves SetUp early and gtest then skips the test body but still runs
            // TearDown, which therefore has to cope with a half-built fixture.
            CArchetype* archetype = world.GetArchetypeManager()->LoadArchetypeFile(file);
            ASSERT_NE(archetype, nullptr) << file;
            ASSERT_TRUE(archetype->ResolveBase()) << file;
        }
        // The slot is active before the avatar is handed to it, so the step below already runs
        // with a valid owner.
        world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
        hero = Spawn("PB_HERO", kAt);
        ASSERT_TRUE(hero.IsValid());
        hero.Get()->SetOwnerPlayerIndex(0);
        // A world step takes the brain into the world's listeners.
        Step(kStep);
        // Drops what spawning and the first step logged. That step still counts for the brain's
        // timers, which the idle test allows for.
        SpawnLog().clear();
        SeenEvents().clear();
    }
    void TearDown() override
    {
        // The world goes first, while the probe class is still registered, so no entity outlives
        // the class of its component. The log is emptied last, so no handle into this world
        // reaches the next test.
        NavigationWorld::TearDown();
        probe.reset();
        SpawnLog().clear();
    }

    CComponentBrainPlayer& Brain() const
    {
        // Looks the brain up by the general COMPONENT_BRAIN type and casts it. The result is not
        // checked, so the hero must be alive and carry a player brain.
        return *dynamic_cast<CComponentBrainPlayer*>(hero.Get()->GetComponent(COMPONENT_BRAIN));
    }
    CComponentTavorak& Frenzy() const
    {
        return *dynamic_cast<CComponentTavorak*>(hero.Get()->GetComponent(COMPONENT_TAVORAK));
    }
    // The slot's record: a stick at the angle (degrees) beyond the dead zone
    // when move is set, the trigger held when fire is set.
    void Input(bool move, float moveAngle, bool fire, float facing = 0.0f)
    {
        // Starts from a fresh record on each call, so whatever is not passed returns to its
        // default. Input(true, 90, false) after a firing call releases the trigger and also turns
        // the facing back to 0.
        SPlayerInput input;
        input.moveAmount = move ? 255 : 0;
        input.moveAngle = FloatToHalf(moveAngle);
        input.fireAmount = fire ? 255 : 0;
        input.facingAngle = FloatToHalf(facing);
        // The record stays in the slot until the next call, which is how one Input holds the stick
        // or the trigger through many steps.
        world.GetPlayerManager()->GetPlayerInSlot(0)->SetInput(input);
    }
    // World steps, with physics.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step(kStep);
    }
    // The entity passes only: shots keep the velocity they were given.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick(kStep);
    }
    // A god whose value outlasts any test.
    void GiveGod(float value = 1000.0f)
    {
        // A god has to be given before Frenzy().Activate() in any test that steps on, because a
        // frenzy on an empty loa component ends on the next step. The burn test uses up 10 in
        // about two seconds; at that rate 1000 lasts some 200 seconds.
        auto* loa = dynamic_cast<CComponentLoa*>(hero.Get()->GetComponent(COMPONENT_LOA));
        loa->CreateLoa(0);
        loa->StartLoa(value);
    }
    // The first flags word of an untouched state. Comparing with it shows that a component wrote
    // nothing there, without assuming that the default is zero.
    static std::uint32_t Word0() { return SNetEntityState{}.flags; }
    // The weapon carried, announced as the inventory does.
    void Arm(const char* weapon)
    {
        // The weapon is spawned six units away on -z, clear of the avatar and of the directions
        // the tests move and fire in.
        const CHandle<CEntity> item = Spawn(weapon, kAt + CVector3(0, 0, -6));
        auto* inventory = dynamic_cast<CComponentInventory*>(hero.Get()->GetComponent(COMPONENT_INVENTORY));
        inventory->EquipWeapon(item);
        // Sent by hand because EquipWeapon is called directly here. The brain hears it only as a
        // world listener, which is why SetUp runs a step first.
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_WEAPON_CHANGED, hero.Get()->GetId()));
        Tick(kStep);
        // Removes what arming spawned, so that Made finds only later entities. SeenEvents is left
        // alone, so hero events raised while arming stay in HeroEvents.
        SpawnLog().clear();
    }
    // Returns the logged entities of that name in spawn order, leaving out those that no longer
    // exist. An empty result can thus also mean that a shot was made and is already gone. The
    // pointers are plain, so use them before the next step can destroy an entity.
    static std::vector<CEntity*> Made(const std::string& name)
    {
        std::vector<CEntity*> found;
        for (const CHandle<CEntity>& handle : SpawnLog()) {
            if (handle.Get() != nullptr && handle.Get()->GetName() == name)
                found.push_back(handle.Get());
        }
        return found;
    }
    // Event types sent to the hero, oldest first, since SeenEvents was last cleared. Events of
    // shots, weapons and other entities are filtered out by id.
    std::vector<std::int32_t> HeroEvents() const
    {
        std::vector<std::int32_t> types;
        for (const DamageTest::SSeenEvent& seen : SeenEvents()) {
            if (seen.entity == hero.Get()->GetId())
                types.push_back(seen.type);
        }
        return types;
    }
    // Both components write into one state, as their bits share the same words. A writer that
    // assigned a word instead of setting its bits would wipe the other's, and the frenzy and emote
    // checks would notice.
    SNetEntityState Snapshot() const
    {
        SNetEntityState state{};
        Brain().WriteSnapshot(state);
        Frenzy().WriteSnapshot(state);
        return state;
    }
    // Builds the logic-channel events that the combo test feeds to the brain itself, so the end of
    // a stroke comes exactly when the test decides.
    static Anim::SAnimEvent AnimEvent(std::int32_t type)
    {
        Anim::SAnimEvent event;
        event.type = type;
        event.channel = Anim::ANIM_CHANNEL_LOGIC;
        return event;
    }
    // Passes the raw bytes straight to the message handler, bypassing the network, so that empty
    // and out-of-range payloads can be tried too.
    void Emote(const std::vector<std::uint8_t>& payload)
    {
        CBitReader reader(payload.data(), payload.size());
        Brain().HandleMessage(CComponentBrainPlayer::kEmoteMessage, 0, reader);
    }

    std::unique_ptr<ComponentTest::CScopedComponentClass> probe;
    CHandle<CEntity> hero;
};

TEST_F(PlayerBrainTest, TheStickTurnsAndMovesTheAvatar)
{
    Input(true, 90.0f, false);
    Steps(30);
    const CVector3 moved = hero.Get()->GetPosition();
    // At a movement speed of 4.5 a second could cover up to 4.5 units. Asking for only one leaves
    // room for the time spent getting up to speed.
    EXPECT_GT(moved.x - kAt.x, 1.0f);
    EXPECT_NEAR(moved.z, kAt.z, 0.05f);
    EXPECT_NEAR(hero.Get()->GetYaw(), DegToRad(90.0f), 1e-3f);
    // Letting go steers towards the own position, which adds no speed.
    Input(false, 0.0f, false);
    Steps(10);
    EXPECT_LE(Velocity(hero).Length(), 4.5f + 1e-3f);
}

TEST_F(PlayerBrainTest, WithoutARecordTheAvatarNeitherMovesNorFiresAndIdles)
{
    Arm("PB_GUN");
    // The record asks for moving and firing all through the test, so standing still can only come
    // from the slot not being served.
    Input(true, 90.0f, true);
    // Two ways to have no record: an owner index of 255, which names no slot, and a valid slot
    // that is inactive.
    for (const std::uint8_t owner : {std::uint8_t(255), std::uint8_t(0)}) {
        SCOPED_TRACE(int(owner));
        hero.Get()->SetOwnerPlayerIndex(owner);
        if (owner == 0)
            world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_INACTIVE); // the slot left
        const CVector3 before = hero.Get()->GetPosition();
        Steps(30);
        EXPECT_NEAR((hero.Get()->GetPosition() - before).Length(), 0.0f, 1e-3f);
        EXPECT_TRUE(Made("PB_SHOT").empty());
        EXPECT_FALSE(Brain().IsFiring());
        // The same value is expected after thirty and after sixty steps without input, so idle
        // time must not keep growing past one second.
        EXPECT_FLOAT_EQ(Brain().GetIdleTime(), 1.0f);
    }
}

TEST_F(PlayerBrainTest, NormalModeFiresAlongTheFacingAtTheFireRateAndSlowsOncePerPress)
{
    Arm("PB_GUN");
    CComponentStats* stats = CComponentStats::Of(hero.Get());
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 4.5f);
    Input(false, 0.0f, true, 90.0f);
    Ticks(30);
    const std::vector<CEntity*> shots = Made("PB_SHOT");
    ASSERT_FALSE(shots.empty());
    // The trigger is held for thirty ticks, so a brain that ignored the fire rate would make far
    // more than three shots.
    EXPECT_LE(shots.size(), 3u);
    EXPECT_NEAR(shots.front()->GetVelocity().x, 20.0f, 1e-3f);
    EXPECT_NEAR(shots.front()->GetVelocity().z, 0.0f, 1e-3f);
    // Held for a second: one ATTACK_START and one slow modifier.
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 3.5f);
    Input(false, 0.0f, false);
    Ticks(2);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 4.5f);
    const std::vector<std::int32_t> events = HeroEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), ENTITY_EVENT_ATTACK_START), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), ENTITY_EVENT_ATTACK_END), 1);
}

TEST_F(PlayerBrainTest, TheAimedLobMovesItsMarkerOutAndLeavesAtSeventyFiveDegrees)
{
    Arm("PB_LOBBER");
    EXPECT_EQ(Brain().GetShootMode(), SHOOT_MODE_PARABOLIC_CHARGING);
    EXPECT_EQ(Brain().GetWeaponByte(), 7);
    CEntity* mark = Brain().GetTargetMark().Get();
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->IsActive());
    Input(false, 0.0f, true, 0.0f);
    Ticks(1);
    // The first tick already gives the full minimum of 3 instead of growing from zero, so the
    // marker never starts at the avatar's feet.
    EXPECT_NEAR(Brain().GetCharge(), 3.0f, 1e-4f);
    EXPECT_TRUE(mark->IsActive());
    // The charge is also the marker's distance: 3 units of charge put it 3 units from the avatar.
    EXPECT_NEAR((mark->GetPosition() - hero.Get()->GetPosition()).Length(), 3.0f, 1e-3f);
    Ticks(60);
    // Sixty more ticks are ample to reach the cap of 10. Nothing leaves while the trigger is held;
    // the release fires.
    EXPECT_NEAR(Brain().GetCharge(), 10.0f, 1e-4f);
    EXPECT_TRUE(Made("PB_SHOT").empty());
    Input(false, 0.0f, false);
    Ticks(2);
    const std::vector<CEntity*> shots = Made("PB_SHOT");
    ASSERT_EQ(shots.size(), 1u);
    const CVector3 v = shots.front()->GetVelocity();
    // Under a gravity of 9.8 the level range is 14 * 14 * sin(150°) / 9.8 = 10, so this speed at
    // 75 degrees lands where a full charge puts the marker.
    EXPECT_NEAR(v.Length(), 14.0f, 1e-2f);
    EXPECT_NEAR(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)), DegToRad(75.0f), 1e-3f);
    EXPECT_FLOAT_EQ(Brain().GetCharge(), 0.0f);
    EXPECT_FALSE(mark->IsActive());
}

TEST_F(PlayerBrainTest, AChargedShotIsAsFastAsItsChargeWithAFloor)
{
    Arm("PB_CHARGER");
    struct SCase {
        int heldSteps;
        float speed;
    };
    // Thirty held steps reach the top speed of 45 and sixty add nothing. Three steps are a tenth
    // of that time, yet the shot leaves at 11.25, a quarter of the top speed, because the floor
    // applies.
    for (const SCase c : {SCase{3, 11.25f}, SCase{30, 45.0f}, SCase{60, 45.0f}}) {
        SCOPED_TRACE(c.heldSteps);
        // Without this, the shot of the previous case would be counted again and the size check
        // below would fail.
        SpawnLog().clear();
        Input(false, 0.0f, true, 0.0f);
        Ticks(c.heldSteps);
        EXPECT_TRUE(Made("PB_SHOT").empty());
        Input(false, 0.0f, false);
        Ticks(2);
        const std::vector<CEntity*> shots = Made("PB_SHOT");
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_NEAR(shots.front()->GetVelocity().Length(), c.speed, 1e-2f);
    }
}

TEST_F(PlayerBrainTest, ReplayedStepsTurnAndMoveButNeverFireNorCharge)
{
    Arm("PB_CHARGER");
    Input(true, 90.0f, true, 90.0f);
    // One real step builds up a charge, so the release replayed further down has something it
    // could wrongly fire.
    Steps(1);
    const float charge = Brain().GetCharge();
    const CVector3 before = Velocity(hero);
    for (int i = 0; i < 20; ++i)
        Brain().UpdateExtrapolate(3, kStep);
    EXPECT_FLOAT_EQ(Brain().GetCharge(), charge);
    // Releasing the trigger is what fires a charger. Replaying that moment must only steer, or
    // each correction from the network would add another shot.
    Input(true, 90.0f, false);
    Brain().UpdateExtrapolate(3, kStep);
    EXPECT_TRUE(Made("PB_SHOT").empty());
    EXPECT_GT(Velocity(hero).x, before.x - 1e-3f);
    EXPECT_GT(Velocity(hero).x, 0.0f);
}

TEST_F(PlayerBrainTest, TheSpecialStateHistorySkipsReplayedTicksAndEarlyTicksAreNotSpecial)
{
    Input(true, 90.0f, false);
    // No tick recorded yet: a rewind of 8 still replays the movement.
    Physic(hero)->SetLinearVelocity(CVector3());
    Brain().UpdateExtrapolate(8, kStep);
    EXPECT_GT(Velocity(hero).x, 0.0f);
    // Stunned for the last ticks: replaying them does nothing.
    Brain().GetSpecialState()->SetState(SPECIAL_STATE_STUNNED, false);
    // Records the stun for three network ticks. A rewind of 1 falls inside them and a rewind of 5
    // before them.
    for (int i = 0; i < 3; ++i)
        Brain().OnNetworkTick();
    Physic(hero)->SetLinearVelocity(CVector3());
    Brain().UpdateExtrapolate(1, kStep);
    EXPECT_FLOAT_EQ(Velocity(hero).x, 0.0f);
    // Further back than the stun: before it, so replayed.
    Brain().UpdateExtrapolate(5, kStep);
    EXPECT_GT(Velocity(hero).x, 0.0f);
}

TEST_F(PlayerBrainTest, TheFrenzyComboStepsOnlyAfterEachAnimationEnds)
{
    GiveGod();
    Frenzy().Activate();
    ASSERT_TRUE(Brain().IsTavorakMode());
    Input(false, 0.0f, true, 90.0f);
    std::vector<std::int32_t> starts;
    // Moves the attack starts out of the shared log and empties it, so each one is counted once.
    // The range test relies on the three start events having consecutive values.
    auto collect = [&] {
        for (const std::int32_t type : HeroEvents()) {
            if (type >= ENTITY_EVENT_ATTACK_START && type <= ENTITY_EVENT_ATTACK_START3)
                starts.push_back(type);
        }
        SeenEvents().clear();
    };
    // Four rounds for a combo of three, so that the last one shows it wrapping to the first
    // stroke. The trigger is held for three ticks a round; a stroke that did not wait for its
    // animation would add extra entries.
    for (int stroke = 0; stroke < 4; ++stroke) {
        Ticks(3);
        collect();
        Brain().OnAnimEvent(AnimEvent(Anim::ANIM_EVENT_END_ANIM));
    }
    EXPECT_EQ(starts, (std::vector<std::int32_t>{ENTITY_EVENT_ATTACK_START, ENTITY_EVENT_ATTACK_START2,
                                                 ENTITY_EVENT_ATTACK_START3, ENTITY_EVENT_ATTACK_START}));
    EXPECT_NEAR(hero.Get()->GetYaw(), DegToRad(90.0f), 1e-3f);
    // The stroke appears 1.5 ahead with the avatar's frenzied DAMAGE.
    Brain().OnAnimEvent(AnimEvent(Anim::ANIM_EVENT_SPAWN_ENTITY));
    const std::vector<CEntity*> strokes = Made("ATTACK");
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_NEAR(strokes.front()->GetPosition().x, hero.Get()->GetPosition().x + 1.5f, 1e-3f);
    // The base DAMAGE of 10 times the frenzy's 4, handed on to the stroke.
    EXPECT_FLOAT_EQ(CComponentStats::Of(strokes.front())->GetStat(STAT_DAMAGE), 40.0f);
    EXPECT_TRUE(Made("PB_SHOT").empty());
}

TEST_F(PlayerBrainTest, FrenzyMultipliesDamageBurnsTheGodsValueAndSetsItsBit)
{
    CComponentStats* stats = CComponentStats::Of(hero.Get());
    auto* loa = dynamic_cast<CComponentLoa*>(hero.Get()->GetComponent(COMPONENT_LOA));
    ASSERT_NE(loa, nullptr);
    loa->CreateLoa(0);
    loa->StartLoa(10.0f);
    EXPECT_EQ(Snapshot().*SnapshotLayout::kFlags2 & SnapshotLayout::kWord1Frenzy, 0u);
    Frenzy().Activate();
    // The second call must change nothing: DAMAGE goes from 10 to 40, and multiplying twice would
    // give 160.
    Frenzy().Activate();
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), 40.0f);
    EXPECT_NE(Snapshot().*SnapshotLayout::kFlags2 & SnapshotLayout::kWord1Frenzy, 0u);
    EXPECT_EQ(Snapshot().*SnapshotLayout::kFlags, Word0());
    // A value of 10 burnt at 5 a second lasts sixty steps. Checking after 59 and after 61 leaves a
    // step of slack for rounding on either side.
    Steps(59);
    EXPECT_TRUE(Frenzy().IsActive());
    Steps(2);
    EXPECT_FALSE(Frenzy().IsActive());
    EXPECT_FLOAT_EQ(loa->GetLoaValue(), 0.0f);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_DAMAGE), 10.0f);
    EXPECT_FALSE(Brain().IsTavorakMode());
    EXPECT_EQ(Snapshot().*SnapshotLayout::kFlags2 & SnapshotLayout::kWord1Frenzy, 0u);
}

TEST_F(PlayerBrainTest, WithoutALoaComponentTheFrenzyNeverEndsByItself)
{
    const CHandle<CEntity> godless = Spawn("BUFF_FRENZY_TARGET", kAt + CVector3(3, 0, 0));
    auto* frenzy = dynamic_cast<CComponentTavorak*>(godless.Get()->GetComponent(COMPONENT_TAVORAK));
    ASSERT_NE(frenzy, nullptr);
    frenzy->Activate();
    // Three seconds, longer than the frenzy above lasts on a value of 10.
    Steps(90);
    EXPECT_TRUE(frenzy->IsActive());
    frenzy->Deactivate();
    EXPECT_FALSE(frenzy->IsActive());
}

TEST_F(PlayerBrainTest, ALoaComponentWithoutAGodEndsTheFrenzyAtOnce)
{
    Frenzy().Activate();
    // Unlike the target without the component, the hero has one but was given no god, so there is
    // no value to burn and the first step restores DAMAGE.
    Steps(1);
    EXPECT_FALSE(Frenzy().IsActive());
    EXPECT_FLOAT_EQ(CComponentStats::Of(hero.Get())->GetStat(STAT_DAMAGE), 10.0f);
}

TEST_F(PlayerBrainTest, EmotesShowForThreeSecondsAndBadRequestsAreIgnored)
{
    using namespace SnapshotLayout;
    // 4 is past the last emote and the empty payload has no number to read. Both must leave the
    // current emote at 0.
    Emote({4});
    EXPECT_EQ(Brain().GetEmote(), 0);
    Emote({});
    EXPECT_EQ(Brain().GetEmote(), 0);
    Emote({2});
    EXPECT_EQ(Brain().GetEmote(), 2);
    EXPECT_NE(Snapshot().*kFlags2 & kWord1EmoteOmg, 0u);
    // 80 steps are 2.67 seconds and the emote still shows; twelve more make 3.07 and it is gone.
    Steps(80);
    EXPECT_EQ(Brain().GetEmote(), 2);
    Steps(12);
    EXPECT_EQ(Brain().GetEmote(), 0);
    Emote({1});
    // Changing the dungeon cuts the emote short at once, with no step in between.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_DUNGEON_CHANGED, hero.Get()->GetId()));
    EXPECT_EQ(Brain().GetEmote(), 0);
    EXPECT_EQ(Snapshot().*kFlags2 & (kWord1EmoteLol | kWord1EmoteOmg | kWord1EmoteWtf), 0u);
}

TEST_F(PlayerBrainTest, IdleAndPvpBitsGoIntoTheSecondWord)
{
    using namespace SnapshotLayout;
    // The set-up's step counted already: 28 more are short of the second.
    Input(false, 0.0f, false);
    Steps(28);
    EXPECT_EQ(Snapshot().*kFlags2 & kWord1PlayerHidden, 0u);
    Steps(2);
    EXPECT_NE(Snapshot().*kFlags2 & kWord1PlayerHidden, 0u);
    EXPECT_EQ(Snapshot().*kFlags, Word0());
    SNetOwnerEntry owner;
    Brain().WriteOwnerData(owner);
    EXPECT_NE(owner.flags & SNetOwnerEntry::kFlagHidden, 0);
    // Being hit counts as activity and clears the idle bit within the event itself, before any
    // further step.
    hero.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_BEING_DAMAGED));
    EXPECT_EQ(Snapshot().*kFlags2 & kWord1PlayerHidden, 0u);
    // The hit count travels as a two-bit number: one hit sets bit 0, two set bit 1 alone, and
    // three set both.
    for (int hits = 1; hits <= 3; ++hits) {
        hero.Get()->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_PVP_HIT));
        const std::uint32_t bits = Snapshot().*kFlags2 & (kWord1PvpHit0 | kWord1PvpHit1);
        EXPECT_EQ(bits, (hits & 1 ? kWord1PvpHit0 : 0u) | (hits & 2 ? kWord1PvpHit1 : 0u)) << hits;
    }
    // The dead state is read from the slot when the snapshot is written, so no step is needed for
    // the bit to appear.
    world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_DEAD);
    EXPECT_NE(Snapshot().*kFlags2 & kWord1WaitingDead, 0u);
    EXPECT_EQ(Snapshot().*kFlags, Word0());
}

} // namespace
