/*
 * Exercises the brain component in a small simulated world: what it answers about its
 * surroundings, which targets it picks, and how its special state changes. Each test spawns
 * entities from test definitions and drives a brain through direct calls, entity and world events,
 * contacts, animation events or messages. It then reads back the state, the velocity, the sent
 * events or the snapshot. Tests that search for the nearest entity run a Tick between spawning and
 * searching, and the brain and state pointers they hold are good only while the entity lives.
 */
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/session/PlayerInput.h"
#include "game/session/VectorPacking.h"
#include "game/world/Player.h"
#include "game/world/PersistentEvent.h"
#include "game/world/PlayerList.h"
#include "game/world/SnapshotRecords.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicContact.h"
#include "core/BitStream.h"
#include "tests/game/components/TakeDamageTestUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Compares exactly, with no tolerance, so it fits values that are copied or zeroed, such as a flee
// goal or a stopped velocity. Computed directions are compared with EXPECT_NEAR instead.
bool Same(const CVector3& a, const CVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }


// The damage world with the game's brain class, which the test data's BRAIN
// definitions get by default, and a watcher of the stand-in operations.
class BrainWorldTest : public DamageTest::DamageWorld {
protected:
    // Away from the avatars the world makes at the origin.
    static constexpr CVector3 kHere{50.0f, 0.0f, 50.0f};

    void SetUp() override
    {
        DamageWorld::SetUp();
    }
    void TearDown() override
    {
        DamageWorld::TearDown();
    }

    // Offsets are laid out on the ground plane with y at 0. At(0, 4) is (50, 0, 54), so the
    // distance to an entity at kHere can be read straight from the arguments.
    static CVector3 At(float x, float z) { return CVector3(kHere.x + x, 0.0f, kHere.z + z); }
    // Spawns with an explicit team byte. The callers pass 0x01 and 0x11, which share the low digit
    // and differ in the high one. A failed spawn is reported but not fatal, so the caller goes on
    // with the invalid handle.
    CHandle<CEntity> SpawnTeam(const std::string& name, std::uint8_t team, const CVector3& at)
    {
        const CHandle<CEntity> spawned =
            Entities().SpawnEntity(team, name, at, {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        EXPECT_TRUE(spawned.IsValid()) << name;
        return spawned;
    }
    // Gives null for a dead handle, for an entity without a brain and for a brain of another
    // class. Callers that are not sure of the definition must check before use.
    static CComponentBrain* Brain(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentBrain*>(entity.Get()->GetComponent(COMPONENT_BRAIN)) : nullptr;
    }
    // Dereferences the brain without a check, so the entity must be alive and have one. The
    // reference points into the component and dies with the entity.
    static CSpecialBrainState& State(const CHandle<CEntity>& entity) { return *Brain(entity)->GetSpecialState(); }
    static void Send(const CHandle<CEntity>& entity, std::int32_t type, const char* name)
    {
        entity.Get()->SendEntityEvent(SEntityEvent::FromTypeAndName(type, name));
    }
    // Builds the event as the logic channel would deliver it. A params text longer than the field
    // is cut and still terminated.
    static Anim::SAnimEvent AnimEvent(std::int32_t type, const char* params = "")
    {
        Anim::SAnimEvent event;
        event.type = type;
        event.channel = Anim::ANIM_CHANNEL_LOGIC;
        std::snprintf(event.params, sizeof event.params, "%s", params);
        return event;
    }
    // The one point fills both position arguments and the vector between them stays zero. Contacts
    // with static walls and ground pass an empty handle for the other entity.
    static SPhysicContactEx Contact(const CHandle<CEntity>& other, std::int32_t group, const CVector3& point)
    {
        return SPhysicContactEx(other, nullptr, nullptr, group, false, point, CVector3(), false, point);
    }

};

TEST_F(BrainWorldTest, ConditionsAnswerFromAStagedScene)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> foe = Spawn("BRN_FOE", At(0, 4));
    const CHandle<CEntity> friendly = Spawn("BRN_FRIEND", At(3, 0));
    // Parented to the enemy, like the next spawn. Both count in SPAWNED_ENTITIES, giving 2, but
    // only this one counts in SPAWNED_ENEMIES, giving 1. Its distance of 6 also keeps it behind
    // the friend at 3.
    const CHandle<CEntity> child = Spawn("BRN_CHILD", At(0, -6), {}, enemy);
    // A brain of its own, without health or physics.
    const CHandle<CEntity> fearless = Spawn("BRN_FEARLESS", At(0, -7), {}, enemy);
    enemy.Get()->SetYawImmediate(0.0f); // facing the foe
    // The single step accounts for the ELAPSED row: one thirtieth of a second, 0.0333. A second
    // Tick here would break that row.
    Tick();
    ASSERT_NE(Brain(enemy), nullptr);
    // Read from the stats instead of written as a number, so the MOVEMENT_SPEED row holds whatever
    // the definition sets.
    const float movement = Stats(enemy)->GetStat(STAT_MOVEMENT_SPEED);

    struct SCase {
        const CHandle<CEntity>* entity;
        const char* name;
        float value;
        // Tells an answer of 0 from no answer: HAS_TARGET is 0 and known, while a misspelt name is
        // 0 and unknown.
        bool known;
    };
    // Without a target or an owner the distances are FLT_MAX and known, but the target's health is
    // unknown. Names are case-sensitive, as the lower-case row shows. GRAVITY_MOD has no condition
    // of its own kind here and is answered from the stats, even for the entity without health.
    const SCase cases[] = {
        {&enemy, "HEALTH_PERCENT", 100, true},
        {&enemy, "TARGET_HEALTH_PERCENT", 0, false},
        {&enemy, "DIST_TO_FOE", 4, true},
        {&enemy, "DIST_TO_FRIEND", 3, true},
        {&enemy, "DIST_TO_OWNER", FLT_MAX, true},
        {&enemy, "DIST_TO_TARGET", FLT_MAX, true},
        {&enemy, "IN_SHOT_LINE", 0, true},
        {&enemy, "BEING_HIT", 0, true},
        {&enemy, "FOE_AT_SIGHT", 1, true},
        {&enemy, "TARGET_AT_SIGHT", 0, true},
        {&enemy, "HAS_TARGET", 0, true},
        {&enemy, "HAS_OWNER", 0, true},
        {&enemy, "SPAWNED_ENTITIES", 2, true},
        {&enemy, "SPAWNED_ENEMIES", 1, true},
        {&enemy, "ORBIT_ENTITIES", 0, true},
        {&enemy, "ELAPSED", 0.033333335f, true},
        {&enemy, "CAN_MOVE_STRAIGHT_TO_TARGET", 0, true},
        {&enemy, "MOVEMENT_SPEED", movement, true},
        {&enemy, "Q3_POISON_DISABLED", 0, true},
        {&enemy, "NONE", 0, false},
        {&enemy, "health_percent", 0, false},
        {&fearless, "DIST_TO_OWNER", 7, true},
        {&fearless, "HAS_OWNER", 1, true},
        // No TAKE_DAMAGE: neither a stat nor a persistent event either.
        {&fearless, "HEALTH_PERCENT", 0, false},
        {&fearless, "GRAVITY_MOD", 1, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        CComponentBrain* brain = Brain(*c.entity);
        ASSERT_NE(brain, nullptr);
        // Starts as the opposite of what is expected, so an evaluation that forgets to write the
        // flag fails the row.
        bool known = !c.known;
        EXPECT_FLOAT_EQ(brain->EvaluateCondition(c.name, known), c.value);
        EXPECT_EQ(known, c.known);
        // The name resolved once answers the same.
        bool resolvedKnown = !c.known;
        EXPECT_FLOAT_EQ(brain->EvaluateCondition(CComponentBrain::ResolveCondition(c.name), resolvedKnown), c.value);
        EXPECT_EQ(resolvedKnown, c.known);
    }

    // With a target the target rows answer.
    Brain(enemy)->SetTarget(foe);
    // From here the foe at offset 4 is the target. The same rows that gave unknown, FLT_MAX and 0
    // above now give 100, 4 and 1.
    bool known = false;
    EXPECT_FLOAT_EQ(Brain(enemy)->EvaluateCondition("TARGET_HEALTH_PERCENT", known), 100.0f);
    EXPECT_TRUE(known);
    EXPECT_FLOAT_EQ(Brain(enemy)->EvaluateCondition("DIST_TO_TARGET", known), 4.0f);
    EXPECT_FLOAT_EQ(Brain(enemy)->EvaluateCondition("CAN_MOVE_STRAIGHT_TO_TARGET", known), 1.0f);
    world.AddPersistentEvent(PERSISTENT_EVENT_Q3_POISON_DISABLED);
    EXPECT_FLOAT_EQ(Brain(enemy)->EvaluateCondition("Q3_POISON_DISABLED", known), 1.0f);
    // A dead child is no longer a spawned enemy.
    Health(child)->SetHealth(0);
    EXPECT_FLOAT_EQ(Brain(enemy)->EvaluateCondition("SPAWNED_ENEMIES", known), 0.0f);
    // Still 3 after the child's death, since the nearest friend was the one at offset 3 all along.
    EXPECT_FLOAT_EQ(Brain(enemy)->EvaluateCondition("DIST_TO_FRIEND", known), 3.0f);
    EXPECT_TRUE(friendly.IsValid());
}

// With a maximum of zero a percentage has no quotient, so the brain must answer a plain 0 and not
// NaN or infinity. It stays known because the health exists. That differs from an entity with no
// health at all, whose percentage is unknown.
TEST_F(BrainWorldTest, HealthPercentOfAZeroHealthStatIsZeroAndKnown)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> foe = Spawn("BRN_FOE", At(0, 4));
    ASSERT_TRUE(Stats(enemy)->SetStatBase(STAT_HEALTH, 0));
    ASSERT_TRUE(Stats(foe)->SetStatBase(STAT_HEALTH, 0));
    Brain(enemy)->SetTarget(foe);
    for (const char* name : {"HEALTH_PERCENT", "TARGET_HEALTH_PERCENT"}) {
        SCOPED_TRACE(name);
        // Starts false, so the expected true can only come from the evaluation.
        bool known = false;
        const float value = Brain(enemy)->EvaluateCondition(name, known);
        EXPECT_EQ(value, 0.0f);
        EXPECT_TRUE(known);
    }
}

// FOE and FRIEND pick the nearest entity of the wanted side whose health is within the ceiling. At
// 100 the foe at 4 wins. At 50 it is passed over for the one at 8 with 40 health, and at 10
// neither qualifies. The friend at 3 is nearer than the child at 9, so FRIEND gives the friend.
TEST_F(BrainWorldTest, TargetKeywordsFollowTheSidesAndTheHealthCeiling)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    // At distance zero it would win any plain nearest search, so the FOE row expecting the entity
    // at 4 already depends on it being skipped.
    const CHandle<CEntity> onTop = Spawn("BRN_FOE", kHere);
    const CHandle<CEntity> near = Spawn("BRN_FOE", At(0, 4));
    const CHandle<CEntity> hurt = Spawn("BRN_FOE", At(0, 8));
    const CHandle<CEntity> friendly = Spawn("BRN_FRIEND", At(0, -3));
    const CHandle<CEntity> child = Spawn("BRN_CHILD", At(0, -9), {}, enemy);
    Tick();
    Health(hurt)->SetHealth(40);

    struct SCase {
        const char* keyword;
        float ceiling;
        const CHandle<CEntity>* expected; // null for empty
    };
    // Rows that expect nothing point at this empty handle, so the loop can dereference expected
    // without a check.
    const CHandle<CEntity> none;
    const SCase cases[] = {
        {"SELF", 100, &enemy},  {"FOE", 100, &near},   {"FOE", 50, &hurt},  {"FOE", 10, &none},
        {"FRIEND", 100, &friendly}, {"OWNER", 100, &none}, {"HITTER", 100, &none}, {"NULL", 100, &none},
        {"foe", 100, &none},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyword << " " << c.ceiling);
        // Begins as a valid entity, so a row that expects nothing passes only when the lookup
        // clears its output.
        CHandle<CEntity> found = enemy; // overwritten
        Brain(enemy)->FindTargetByName(found, c.keyword, c.ceiling);
        EXPECT_EQ(found.Get(), c.expected->Get());
    }
    // The one standing on the searcher is never chosen, even as the last foe.
    Entities().DestroyEntityNow(near.Get()->GetId(), false);
    // Both other foes are removed at once, not at the next step, because the search follows
    // without a Tick.
    Entities().DestroyEntityNow(hurt.Get()->GetId(), false);
    CHandle<CEntity> found;
    Brain(enemy)->FindTargetByName(found, "FOE", 100);
    EXPECT_EQ(found.Get(), nullptr);
    EXPECT_TRUE(onTop.IsValid());
    EXPECT_EQ(child.Get()->GetParentHandle().Get(), enemy.Get());
}

// The teams 0x01 and 0x11 are opposed or allied depending on the searcher's definition. A rival on
// 0x01 takes the one on 0x11 as a foe, while an ally with the same pair of teams takes it as a
// friend. The two pairs stand 20 apart and 2 within each pair, so the partner is the nearest
// candidate.
TEST_F(BrainWorldTest, PlayersOfTwoTeamIndexesAreFoesOnlyWithoutMainTeamWise)
{
    const CHandle<CEntity> rival = SpawnTeam("BRN_RIVAL", 0x01, kHere);
    const CHandle<CEntity> otherRival = SpawnTeam("BRN_RIVAL", 0x11, At(2, 0));
    const CHandle<CEntity> ally = SpawnTeam("BRN_ALLY", 0x01, At(0, 20));
    const CHandle<CEntity> otherAlly = SpawnTeam("BRN_ALLY", 0x11, At(2, 20));
    Tick();
    CHandle<CEntity> found;
    Brain(rival)->FindTargetByName(found, "FOE", 100);
    EXPECT_EQ(found.Get(), otherRival.Get());
    Brain(rival)->FindTargetByName(found, "FRIEND", 100);
    // Only rules out the other rival. The ally on team 0x01 is also in the world, and the test
    // does not fix who is returned.
    EXPECT_NE(found.Get(), otherRival.Get());
    Brain(ally)->FindTargetByName(found, "FRIEND", 100);
    EXPECT_EQ(found.Get(), otherAlly.Get());
    Brain(ally)->FindTargetByName(found, "FOE", 100);
    // The handle still held the other ally from the search before, so null also shows that a
    // failed search clears it.
    EXPECT_EQ(found.Get(), nullptr);
}

// Each foe isolates one rule. The ones at 4 and -4 are equally near, so only the cone tells them
// apart. The one at 10.5 is straight ahead, so only the radius can reject it.
TEST_F(BrainWorldTest, SightHasARadiusAConeAndWallsButNotHoles)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> ahead = Spawn("BRN_FOE", At(0, 4));
    const CHandle<CEntity> behind = Spawn("BRN_FOE", At(0, -4));
    const CHandle<CEntity> far = Spawn("BRN_FOE", At(0, 10.5f));
    CComponentBrain* brain = Brain(enemy);
    enemy.Get()->SetYawImmediate(0.0f); // facing +z
    EXPECT_TRUE(brain->IsAtSight(ahead));
    EXPECT_FALSE(brain->IsAtSight(behind));
    EXPECT_FALSE(brain->IsAtSight(far));
    // An empty handle is simply not in sight, so callers need no check of their own.
    EXPECT_FALSE(brain->IsAtSight(CHandle<CEntity>()));

    // SIGHT_FOV 0 sees all around, within the radius.
    ASSERT_TRUE(Stats(enemy)->SetStatBase(STAT_SIGHT_FOV, 0));
    EXPECT_TRUE(brain->IsAtSight(behind));
    EXPECT_FALSE(brain->IsAtSight(far));

    // Placed halfway between the searcher and the foe behind it, on the line that has just been
    // found free.
    const CHandle<CEntity> hole = Spawn("BRN_HOLE", At(0, -2));
    EXPECT_TRUE(brain->IsAtSight(behind));
    // Stands halfway to the foe ahead and blocks that line only. The foe behind stays visible, so
    // the wall does not blind the searcher as a whole.
    const CHandle<CEntity> wall = Spawn("BRN_WALL", At(0, 2));
    EXPECT_FALSE(brain->IsAtSight(ahead));
    EXPECT_TRUE(brain->IsAtSight(behind));
    EXPECT_TRUE(hole.IsValid() && wall.IsValid());
}

// An unforced change succeeds only when the new state ranks above the current one. The rows show
// STUNNED and CHARMED above FEARED, USING above CASTING and CHARGING above SPEAKING. IDLE can't
// replace STUNNED without force, so code that ends a state has to force it.
TEST_F(BrainWorldTest, StatesGiveWayOnlyToHigherPrioritiesUnlessForced)
{
    struct SCase {
        ESpecialBrainState from;
        ESpecialBrainState to;
        bool force;
        ESpecialBrainState after;
    };
    const SCase cases[] = {
        {SPECIAL_STATE_IDLE, SPECIAL_STATE_STUNNED, false, SPECIAL_STATE_STUNNED},
        {SPECIAL_STATE_STUNNED, SPECIAL_STATE_FEARED, false, SPECIAL_STATE_STUNNED},
        {SPECIAL_STATE_FEARED, SPECIAL_STATE_STUNNED, false, SPECIAL_STATE_STUNNED},
        {SPECIAL_STATE_CHARMED, SPECIAL_STATE_FEARED, false, SPECIAL_STATE_CHARMED},
        {SPECIAL_STATE_FEARED, SPECIAL_STATE_CHARMED, false, SPECIAL_STATE_CHARMED},
        {SPECIAL_STATE_CASTING, SPECIAL_STATE_USING, false, SPECIAL_STATE_USING},
        {SPECIAL_STATE_USING, SPECIAL_STATE_CASTING, false, SPECIAL_STATE_USING},
        {SPECIAL_STATE_SPEAKING, SPECIAL_STATE_CHARGING, false, SPECIAL_STATE_CHARGING},
        {SPECIAL_STATE_FEARED, SPECIAL_STATE_FEARED, false, SPECIAL_STATE_FEARED},
        {SPECIAL_STATE_STUNNED, SPECIAL_STATE_IDLE, false, SPECIAL_STATE_STUNNED},
        {SPECIAL_STATE_STUNNED, SPECIAL_STATE_IDLE, true, SPECIAL_STATE_IDLE},
        {SPECIAL_STATE_STUNNED, SPECIAL_STATE_CASTING, true, SPECIAL_STATE_CASTING},
    };
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    CSpecialBrainState& state = State(enemy);
    auto* navigation = static_cast<CComponentNavigation*>(enemy.Get()->GetComponent(COMPONENT_NAVIGATION));
    ASSERT_NE(navigation, nullptr);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << SpecialBrainStateName(c.from) << " -> " << SpecialBrainStateName(c.to));
        // Forced, so each row starts from its own state whatever the previous row left behind.
        state.SetState(c.from, true);
        // The walk starts after the first state is set, because entering STUNNED would stop it. It
        // gives the second change something to stop.
        ASSERT_TRUE(navigation->MoveTo(At(0, 30), true, 0.0f, false));
        state.SetState(c.to, c.force);
        EXPECT_EQ(state.GetState(), c.after);
        // Stopping belongs to entering STUNNED from another state.
        const bool stopped = !navigation->IsMovingStraight();
        // Example: FEARED to STUNNED stops the walk. STUNNED to FEARED is refused and ends in
        // STUNNED too, but nothing was entered, so the walk goes on. Leaving STUNNED by force does
        // not stop it either.
        EXPECT_EQ(stopped, c.to == SPECIAL_STATE_STUNNED && c.after == SPECIAL_STATE_STUNNED && c.from != c.to);
    }
    EXPECT_EQ(SpecialBrainStateFromName("CHARGING"), SPECIAL_STATE_CHARGING);
    // The lookup is case-sensitive, and a wrong or null name falls back to IDLE. A caller
    // therefore can't tell a bad name from a real IDLE.
    EXPECT_EQ(SpecialBrainStateFromName("charging"), SPECIAL_STATE_IDLE);
    EXPECT_EQ(SpecialBrainStateFromName(nullptr), SPECIAL_STATE_IDLE);
}

// Named events go through the same priorities as direct changes. A revert carries the name of the
// state it wants to end and acts only if that state is the current one.
TEST_F(BrainWorldTest, EntityAndWorldEventsChangeAndRevertTheState)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> fearless = Spawn("BRN_FEARLESS", At(5, 0));
    // This definition refuses FEARED alone. The CHARMED event that follows is accepted, so the
    // refusal is not a general deafness to state events.
    Send(fearless, ENTITY_EVENT_CHANGE_SPECIAL_STATE, "FEARED");
    EXPECT_EQ(State(fearless).GetState(), SPECIAL_STATE_IDLE);
    Send(fearless, ENTITY_EVENT_CHANGE_SPECIAL_STATE, "CHARMED");
    EXPECT_EQ(State(fearless).GetState(), SPECIAL_STATE_CHARMED);

    Send(enemy, ENTITY_EVENT_CHANGE_SPECIAL_STATE, "FEARED");
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_FEARED);
    Send(enemy, ENTITY_EVENT_CHANGE_SPECIAL_STATE, "CHARMED");
    // CHARMED has replaced FEARED by now, so the revert for FEARED finds another state and does
    // nothing. Without that match, the end of the weaker effect would also cancel the stronger
    // one.
    Send(enemy, ENTITY_EVENT_REVERT_SPECIAL_STATE, "FEARED");
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_CHARMED);
    Send(enemy, ENTITY_EVENT_REVERT_SPECIAL_STATE, "BOGUS");
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_CHARMED);
    Send(enemy, ENTITY_EVENT_REVERT_SPECIAL_STATE, "CHARMED");
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_IDLE);

    // A level change ends every state.
    Send(enemy, ENTITY_EVENT_CHANGE_SPECIAL_STATE, "STUNNED");
    // Handed to the brain directly. The change to IDLE gets through although IDLE ranks below
    // STUNNED, which an ordinary unforced change could not do.
    Brain(enemy)->OnWorldEvent(SWorldEvent(WORLD_EVENT_DUNGEON_CHANGED));
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_IDLE);
    Send(enemy, ENTITY_EVENT_CHANGE_SPECIAL_STATE, "STUNNED");
    // The counter-example: another world event, sent through the world, leaves the stun in place.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ENTITY_DEAD));
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_STUNNED);
}

// Entering FEARED draws a goal up to 5 units away on x and on z, at the same height. The timer
// then builds up over the updates. At one second a new goal is drawn around the current position
// and the timer returns to 0.
TEST_F(BrainWorldTest, AFearedBrainWalksToANewGoalEverySecond)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    CSpecialBrainState& state = State(enemy);
    state.SetState(SPECIAL_STATE_FEARED, false);
    // Kept as a copy, because the second update replaces the stored goal and the two are compared
    // afterwards.
    const CVector3 first = state.GetFleeGoal();
    EXPECT_LE(std::fabs(first.x - kHere.x), 5.0f);
    EXPECT_LE(std::fabs(first.z - kHere.z), 5.0f);
    EXPECT_EQ(first.y, kHere.y);
    // Moves the entity 20 units so that the two draws can't overlap. The first goal has x between
    // 45 and 55, the second between 65 and 75. They differ whatever the random numbers are, and
    // the second range proves that the draw uses the new position.
    enemy.Get()->SetPosition(At(20, 0));
    // Half a second is short of the limit, so the goal stays even though the entity has moved. The
    // update also sends the navigation straight to it.
    state.Update(0.5f);
    EXPECT_TRUE(Same(state.GetFleeGoal(), first));
    const auto* navigation = static_cast<CComponentNavigation*>(enemy.Get()->GetComponent(COMPONENT_NAVIGATION));
    EXPECT_TRUE(Same(navigation->GetDestination(), first));
    EXPECT_TRUE(navigation->IsMovingStraight());
    state.Update(0.5f);
    const CVector3 second = state.GetFleeGoal();
    EXPECT_FALSE(Same(second, first));
    EXPECT_LE(std::fabs(second.x - (kHere.x + 20)), 5.0f);
    EXPECT_LE(std::fabs(second.z - kHere.z), 5.0f);
    EXPECT_FLOAT_EQ(state.GetTimer(), 0.0f);
}

// StartCharging takes the duration, the speed and the damage flag, and fixes the direction from
// the facing. Updates then move the entity at that speed until the timer reaches the duration. The
// end returns to IDLE, zeroes the velocity and sends END_ACTION once.
TEST_F(BrainWorldTest, ChargesKeepTheirTimerTakeNewValuesAndEndAfterTheirDuration)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    // Yaw 0 faces +z, so a quarter turn faces +x. That is why the direction is expected to be (1,
    // 0).
    enemy.Get()->SetYawImmediate(static_cast<float>(M_PI / 2));
    CSpecialBrainState& state = State(enemy);
    state.StartCharging(1.0f, 5.0f, false, false);
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_CHARGING);
    EXPECT_NEAR(state.GetChargeDirection().x, 1.0f, 1e-5f);
    EXPECT_NEAR(state.GetChargeDirection().z, 0.0f, 1e-5f);
    EXPECT_EQ(EventsOf(enemy, ENTITY_EVENT_DODGE).size(), 1u);
    state.Update(0.5f);
    EXPECT_NEAR(enemy.Get()->GetVelocity().x, 5.0f, 1e-4f);

    // A second dodge is refused by priority but replaces the values.
    state.StartCharging(2.0f, 9.0f, true, false);
    EXPECT_EQ(EventsOf(enemy, ENTITY_EVENT_DODGE).size(), 2u);
    EXPECT_FLOAT_EQ(state.GetChargeDuration(), 2.0f);
    EXPECT_FLOAT_EQ(state.GetChargeSpeed(), 9.0f);
    EXPECT_TRUE(state.GetChargeDamages());
    EXPECT_FLOAT_EQ(state.GetTimer(), 0.5f);
    // 0.5 + 1.4 = 1.9, just short of the new duration of 2. The next 0.1 reaches it. Had the
    // second call restarted the timer, the charge would still be running then.
    state.Update(1.4f);
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_CHARGING);
    EXPECT_TRUE(EventsOf(enemy, ENTITY_EVENT_END_ACTION).empty());
    state.Update(0.1f);
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_IDLE);
    EXPECT_EQ(EventsOf(enemy, ENTITY_EVENT_END_ACTION).size(), 1u);
    EXPECT_TRUE(Same(enemy.Get()->GetVelocity(), CVector3()));

    // Duration 0 ends on the first update; a charge refused while stunned
    // still sends DODGE.
    state.StartCharging(0.0f, 5.0f, false, false);
    state.Update(1.0f / 30.0f);
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_IDLE);
    EXPECT_EQ(EventsOf(enemy, ENTITY_EVENT_END_ACTION).size(), 2u);
    EXPECT_TRUE(Same(enemy.Get()->GetVelocity(), CVector3()));
    state.SetState(SPECIAL_STATE_STUNNED, false);
    state.StartCharging(3.0f, 1.0f, false, false);
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_STUNNED);
    // One DODGE per StartCharging call: the first charge, the repeated one, the one of duration 0
    // and the one refused by the stun. The event says that a charge was asked for, not that it
    // began.
    EXPECT_EQ(EventsOf(enemy, ENTITY_EVENT_DODGE).size(), 4u);
}

TEST_F(BrainWorldTest, APlayersChargeFollowsItsOwnersStickAndGoesAheadWithoutOne)
{
    CPlayerList* players = world.GetPlayerManager();
    ASSERT_NE(players, nullptr);
    SPlayerInput input;
    // The stick angle travels as a half float in degrees. 90 points to +x, the same direction as a
    // yaw of a quarter turn.
    input.moveAngle = FloatToHalf(90.0f);
    input.moveAmount = 255;
    players->SetPlayerInput(1, input);
    players->SetPlayerState(1, PLAYER_STATE_ACTIVE);
    // Slot 6 gets the same stick as slot 1 but is inactive, so its row shows that the slot's state
    // decides and not a lack of input.
    players->SetPlayerInput(6, input);
    players->SetPlayerState(6, PLAYER_STATE_INACTIVE);

    struct SCase {
        std::uint8_t owner;
        float x;
        float z;
    };
    // Slot 6 has left, 9 and 255 name no slot: straight ahead.
    const SCase cases[] = {{1, 1, 0}, {6, 0, 1}, {9, 0, 1}, {255, 0, 1}};
    for (const SCase& c : cases) {
        // Widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.owner});
        const CHandle<CEntity> ally = SpawnTeam("BRN_ALLY", 0x01, kHere);
        ally.Get()->SetOwnerPlayerIndex(c.owner);
        ally.Get()->SetYawImmediate(0.0f);
        CSpecialBrainState& state = State(ally);
        state.StartCharging(1.0f, 5.0f, false, false);
        EXPECT_NEAR(state.GetChargeDirection().x, c.x, 1e-5f);
        EXPECT_NEAR(state.GetChargeDirection().z, c.z, 1e-5f);
        // Removed at once, so the next row's avatar does not share the spot with this one. The
        // state reference above is dead from here on.
        Entities().DestroyEntityNow(ally.Get()->GetId(), false);
    }
}

// Contacts are handed to the brain by hand, so each one can differ in group and position alone.
// Characters are hurt only by a charge with the damage flag, and only a wall in the charge's
// direction ends it.
TEST_F(BrainWorldTest, AChargingPlayerHurtsWhatItRunsIntoAndStopsAtWallsAhead)
{
    const CHandle<CEntity> ally = SpawnTeam("BRN_ALLY", 0x01, kHere);
    const CHandle<CEntity> victim = Victim("DMG_VICTIM", At(0, 1));
    ally.Get()->SetYawImmediate(0.0f); // charging towards +z
    CComponentBrain* brain = Brain(ally);
    CSpecialBrainState& state = State(ally);
    const std::uint32_t before = Health(victim)->GetHealth();

    // A dodge (no damage flag) hurts nobody.
    state.StartCharging(5.0f, 4.0f, false, false);
    brain->OnCollision(Contact(victim, COLLISION_GROUP_CHARACTERS, At(0, 1)));
    EXPECT_EQ(Health(victim)->GetHealth(), before);
    // Back to IDLE by force, so the next charge is entered afresh instead of being refused as a
    // repeat.
    state.SetState(SPECIAL_STATE_IDLE, true);

    state.StartCharging(5.0f, 4.0f, true, false);
    state.Update(1.0f / 30.0f);
    brain->OnCollision(Contact(victim, COLLISION_GROUP_CHARACTERS, At(0, 1)));
    // Three times DAMAGE 3.
    EXPECT_EQ(Health(victim)->GetHealth(), before - 9);
    // A contact in the projectile group does not end the charge, although it lies ahead just as
    // the wall below does.
    brain->OnCollision(Contact(victim, COLLISION_GROUP_PROJECTILES, At(0, 1)));
    EXPECT_EQ(State(ally).GetState(), SPECIAL_STATE_CHARGING);

    // A wall behind leaves the charge running; one ahead ends it.
    brain->OnCollision(Contact({}, COLLISION_GROUP_STATIC_WALL, At(0, -1)));
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_CHARGING);
    // The ground contact is ahead, at the same point as the final wall. The charge goes on, so the
    // group matters as well as the side. Otherwise running over the floor could end a charge.
    brain->OnCollision(Contact({}, COLLISION_GROUP_STATIC_GROUND, At(0, 1)));
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_CHARGING);
    brain->OnCollision(Contact({}, COLLISION_GROUP_STATIC_WALL, At(0, 1)));
    EXPECT_EQ(state.GetState(), SPECIAL_STATE_IDLE);
}

// Writes a snapshot for each state and checks that only the special state bits of the second word
// follow it. The first word must match the idle snapshot throughout.
TEST_F(BrainWorldTest, TheSpecialStateGoesToTheSecondFlagWord)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    SNetEntityState idle;
    enemy.Get()->WriteSnapshot(idle);
    EXPECT_EQ(idle.flags2 & SnapshotLayout::kWord1SpecialStateMask, 0u);
    // Indexed by state. The values are not in order, with 4 before 2, and the last four states
    // share 8, so these bits alone can't tell them apart. If a state is added, its missing entry
    // is filled with 0 here and needs a value.
    const std::uint32_t expected[SPECIAL_STATE_COUNT] = {0, 1, 4, 2, 8, 8, 8, 8};
    for (std::int32_t s = 0; s < SPECIAL_STATE_COUNT; ++s) {
        SCOPED_TRACE(SpecialBrainStateName(s));
        State(enemy).SetState(static_cast<ESpecialBrainState>(s), true);
        // A fresh record for each state, so that bits from the previous one can't linger.
        SNetEntityState state;
        enemy.Get()->WriteSnapshot(state);
        EXPECT_EQ(state.flags2 & SnapshotLayout::kWord1SpecialStateMask, expected[s]);
        EXPECT_EQ(state.flags, idle.flags);
        EXPECT_EQ(SpecialStateSyncFlags(s), expected[s]);
    }
    // Shows that the first word was really written. Comparing it above would mean little if it
    // were empty.
    EXPECT_NE(idle.flags & SnapshotLayout::kWord0Active, 0u);
}

TEST_F(BrainWorldTest, AnimationEventsOutsideTheTableLeaveTheBrainAlone)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> foe = Spawn("BRN_FOE", At(0, 4));
    CComponentBrain* brain = Brain(enemy);
    for (const std::int32_t type : {Anim::ANIM_EVENT_PLAY_SOUND, Anim::ANIM_EVENT_SPAWN_ENTITY}) {
        SCOPED_TRACE(Anim::AnimEventTypeName(type));
        brain->OnAnimEvent(AnimEvent(type, "BRN_CHILD"));
        EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_IDLE);
    }
    // ATTACK without an ATTACK component does nothing, with or without target.
    brain->SetTarget(foe);
    brain->OnAnimEvent(AnimEvent(Anim::ANIM_EVENT_ATTACK));
    // The params text names the state, and the change obeys the usual priorities: CHARMED is taken
    // from IDLE, and the FEARED that follows is refused.
    brain->OnAnimEvent(AnimEvent(Anim::ANIM_EVENT_SPECIAL_STATE, "CHARMED"));
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_CHARMED);
    brain->OnAnimEvent(AnimEvent(Anim::ANIM_EVENT_SPECIAL_STATE, "FEARED"));
    EXPECT_EQ(State(enemy).GetState(), SPECIAL_STATE_CHARMED);
}

// GetTarget prefers a foe set with SetFoe. If neither a foe nor a target is set, the second
// argument decides whether the nearest foe is searched for or the result stays empty.
TEST_F(BrainWorldTest, ATauntingFoeWinsOverTheTargetAndATeamChangeForgetsBoth)
{
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> near = Spawn("BRN_FOE", At(0, 4));
    const CHandle<CEntity> taunter = Spawn("BRN_FOE", At(0, 8));
    const CHandle<CEntity> second = Spawn("BRN_FOE", At(0, 9));
    Tick();
    CComponentBrain* brain = Brain(enemy);
    CHandle<CEntity> out;
    brain->GetTarget(out, false);
    EXPECT_EQ(out.Get(), nullptr);
    brain->GetTarget(out, true);
    EXPECT_EQ(out.Get(), near.Get());

    brain->SetFoe(taunter);
    // Ignored, because a set foe holds until it is cleared with an empty handle. The target
    // therefore stays the one at 8, and DIST_TO_FOE measures to it although another foe stands at
    // 4.
    brain->SetFoe(second);
    EXPECT_EQ(brain->GetTarget().Get(), taunter.Get());
    bool known = false;
    EXPECT_FLOAT_EQ(brain->EvaluateCondition("DIST_TO_FOE", known), 8.0f);
    brain->SetFoe({});
    brain->SetFoe(second);
    EXPECT_EQ(brain->GetTarget().Get(), second.Get());

    // The old foe would otherwise outlive the change of sides and could leave the brain attacking
    // its new friends.
    enemy.Get()->SetTeam(0x01);
    EXPECT_EQ(brain->GetTarget().Get(), nullptr);
    EXPECT_EQ(brain->GetFoe().GetData(), nullptr);
    Tick();
    // On the players' side the nearest foe is now an enemy, and there is none.
    brain->GetTarget(out, true);
    EXPECT_EQ(out.Get(), nullptr);
}

TEST_F(BrainWorldTest, TheNearestOfANameWithinTheRadiusSkipsTheDead)
{
    const CHandle<CEntity> far = Spawn("BRN_CHILD", At(0, 5));
    const CHandle<CEntity> dead = Spawn("BRN_CHILD", At(0, 2));
    const CHandle<CEntity> near = Spawn("BRN_CHILD", At(0, -3));
    const CHandle<CEntity> other = Spawn("BRN_FRIEND", At(0, 1));
    Tick();
    // At 2 units this is the nearest of its name, so the rows give the one at 3 only because the
    // dead are passed over. The row with radius 2.5 has just the dead one in reach and finds
    // nothing.
    Health(dead)->SetHealth(0);
    struct SCase {
        const char* name;
        float radius;
        const CHandle<CEntity>* expected;
    };
    const CHandle<CEntity> none;
    // The radius is inclusive: an entity at exactly 3 is found with radius 3, and one at exactly 1
    // with radius 1.
    const SCase cases[] = {
        {"BRN_CHILD", 10, &near}, {"BRN_CHILD", 2.5f, &none}, {"BRN_CHILD", 3, &near},
        {"BRN_FRIEND", 1, &other}, {"BRN_NOBODY", 100, &none},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.radius);
        CHandle<CEntity> found;
        // The return value and the output handle must agree, so both are checked against the same
        // expectation.
        EXPECT_EQ(Entities().FindNearestByName(kHere, c.name, c.radius, found), c.expected->Get() != nullptr);
        EXPECT_EQ(found.Get(), c.expected->Get());
    }
    // An inactive entity is skipped like a dead one, which leaves the one at 5.
    near.Get()->SetActive(false, 0.0f);
    CHandle<CEntity> found;
    EXPECT_TRUE(Entities().FindNearestByName(kHere, "BRN_CHILD", 10, found));
    EXPECT_EQ(found.Get(), far.Get());
}

// Asks for the component by type and subtype. It gives null when the usable is of another kind,
// but the entity itself must be alive.
CComponentUsableCompound* Compound(const CHandle<CEntity>& entity)
{
    return dynamic_cast<CComponentUsableCompound*>(
        entity.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND));
}

TEST_F(BrainWorldTest, OnlyAPlayersAvatarUsesWhatItTouchesAndStaysInRangeUpToTwoUnits)
{
    // At exactly 2 units from the avatar, the last distance that still counts as in range.
    const CHandle<CEntity> lever = Spawn("BRN_LEVER", At(0, 2));
    const CHandle<CEntity> automatic = Spawn("BRN_AUTO_LEVER", At(5, 0));
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", kHere);
    const CHandle<CEntity> ally = SpawnTeam("BRN_ALLY", 0x01, kHere);
    ASSERT_NE(Compound(lever), nullptr);
    ASSERT_NE(Compound(automatic), nullptr);

    // An enemy touching a usable leaves it alone.
    Brain(enemy)->OnCollision(Contact(automatic, COLLISION_GROUP_STATIC, At(5, 0)));
    Brain(enemy)->OnCollision(Contact(lever, COLLISION_GROUP_STATIC, At(0, 2)));
    EXPECT_EQ(Compound(automatic)->GetChargesLeft(), 5);
    EXPECT_EQ(Brain(enemy)->GetUsableInRange().Get(), nullptr);

    // A player uses an automatic one at once, without keeping it in range.
    Brain(ally)->OnCollision(Contact(automatic, COLLISION_GROUP_STATIC, At(5, 0)));
    EXPECT_EQ(Compound(automatic)->GetChargesLeft(), 4);
    EXPECT_EQ(Brain(ally)->GetUsableInRange().Get(), nullptr);

    // Touching an ordinary usable only registers the avatar and shows the prompt. No charge is
    // spent until a use is requested, so the count stays at 5.
    Brain(ally)->OnCollision(Contact(lever, COLLISION_GROUP_STATIC, At(0, 2)));
    EXPECT_EQ(Brain(ally)->GetUsableInRange().Get(), lever.Get());
    EXPECT_EQ(Compound(lever)->GetUsersInRange(), 1);
    EXPECT_TRUE(Compound(lever)->IsPromptShown());
    EXPECT_EQ(Compound(lever)->GetChargesLeft(), 5);

    // Exactly 2 units away it stays; at 2.01 the use stops and the range is left.
    Brain(ally)->Update(1.0f / 30.0f);
    EXPECT_EQ(Brain(ally)->GetUsableInRange().Get(), lever.Get());
    EXPECT_EQ(Compound(lever)->GetUsersInRange(), 1);
    ally.Get()->SetPosition(At(0, -0.01f));
    // Set by hand so that the next update has a use to end. Leaving the range must clear the
    // usable, the user count, the prompt and the USING state together.
    State(ally).SetState(SPECIAL_STATE_USING, false);
    Brain(ally)->Update(1.0f / 30.0f);
    EXPECT_EQ(Brain(ally)->GetUsableInRange().Get(), nullptr);
    EXPECT_EQ(Compound(lever)->GetUsersInRange(), 0);
    EXPECT_FALSE(Compound(lever)->IsPromptShown());
    EXPECT_EQ(State(ally).GetState(), SPECIAL_STATE_IDLE);
}

TEST_F(BrainWorldTest, UseRequestsCountOnlyFromTheOwningPlayer)
{
    const CHandle<CEntity> lever = Spawn("BRN_LEVER", At(0, 1));
    const CHandle<CEntity> ally = SpawnTeam("BRN_ALLY", 0x01, kHere);
    ally.Get()->SetOwnerPlayerIndex(1);
    CComponentBrain* brain = Brain(ally);
    // The lever has to be in range first, because a use request carries no target and acts on what
    // is in range.
    brain->OnCollision(Contact(lever, COLLISION_GROUP_STATIC, At(0, 1)));
    ASSERT_EQ(brain->GetUsableInRange().Get(), lever.Get());

    // The reader is empty because the messages used here, 8 to begin a use and 9 to end it, are
    // sent without a payload.
    CBitReader empty(nullptr, 0);
    // The second argument is the sending player. Player 2 does not own this avatar, so the charge
    // and the state stay as they were. The same message from player 1 takes the charges from 5 to
    // 4.
    ally.Get()->HandleMessage(8, 2, empty);
    EXPECT_EQ(Compound(lever)->GetChargesLeft(), 5);
    EXPECT_EQ(State(ally).GetState(), SPECIAL_STATE_IDLE);
    ally.Get()->HandleMessage(8, 1, empty);
    EXPECT_EQ(Compound(lever)->GetChargesLeft(), 4);
    EXPECT_EQ(State(ally).GetState(), SPECIAL_STATE_USING);

    // Ending is guarded by the sender too, or another player could interrupt the use.
    ally.Get()->HandleMessage(9, 2, empty);
    EXPECT_EQ(State(ally).GetState(), SPECIAL_STATE_USING);
    ally.Get()->HandleMessage(9, 1, empty);
    EXPECT_EQ(State(ally).GetState(), SPECIAL_STATE_IDLE);
    EXPECT_TRUE(Compound(lever)->GetUser().Get() == nullptr) << "released";

    // A brain that is not a player's takes no requests.
    const CHandle<CEntity> enemy = Spawn("BRN_ENEMY", At(0, 2));
    // Gives the enemy the same owner index as the ally had, so the sender of the next request
    // matches its owner.
    enemy.Get()->SetOwnerPlayerIndex(1);
    Brain(enemy)->HandleMessage(8, 1, empty);
    EXPECT_EQ(Compound(lever)->GetChargesLeft(), 4);
}

} // namespace
