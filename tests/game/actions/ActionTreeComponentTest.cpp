// The action-tree brain on the navigation world: its operands and
// variables, the special states that hold the tree, the switch to the
// alternative tree, the active zone, and the acting kinds on real entities.

#include "game/actions/ComponentActionTree.h"
#include "game/actions/SpecialBrainState.h"
#include "game/components/ComponentStats.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/WorldEvent.h"
#include "tests/game/components/NavigationTestUtil.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Room 1 of the drawn level (x 18..30, z 2..14, a pit at x 24..26, z 6..8).
constexpr CVector3 kHere{19.0f, 0.0f, 12.0f};

// Fixture for the tests below. A test normally replaces the actors' tree with UseTree, spawns,
// runs the world with Tick or Step, and then reads the result through Var, Tree and Only. UseTree
// comes before Spawn in these tests, so the actor's brain is built from the new text.
class ActionTreeComponentTest : public NavigationTest::NavigationWorld {
protected:
    ActionTreeComponentTest() { UseGameClasses(COMPONENT_BRAIN_ACTION_TREE); }

    // The actors' tree from now on: the file is replaced and reloaded.
    void UseTree(const std::string& text)
    {
        // The increment happens before the multiplication, so the first call in a test passes 10
        // and a second would pass 20. Two rewrites in one test therefore never carry the same
        // number.
        Rewrite("AI/Acting/Current.at", text, ++edits * 10);
        CArchetypeManager* archetypes = world.GetArchetypeManager();
        archetypes->MarkChangedArchetypes();
        // A fatal assertion returns from UseTree alone. The calling test goes on after a failed
        // reload, so its later failures may be mere consequences of this one.
        ASSERT_TRUE(archetypes->ReloadChangedArchetypes());
    }
    // Null when the entity is gone, has no brain, or has a brain of another class, since
    // dynamic_cast passes a null component through. Tests that dereference the result directly
    // rely on the actor being alive.
    static CComponentActionTree* Tree(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentActionTree*>(entity.Get()->GetComponent(COMPONENT_BRAIN)) : nullptr;
    }
    // GetOperandValue answers 0 for an unknown name, which could also be a real value. The -999
    // returned here keeps "never set" apart from "set to 0", so no tree in these tests may store
    // -999 itself. The entity must still have its action-tree brain, because the result of Tree is
    // not checked.
    static float Var(const CHandle<CEntity>& entity, const std::string& name)
    {
        bool found = false;
        const float value = Tree(entity)->GetOperandValue(name, found);
        return found ? value : -999.0f;
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    // Gone, or waiting for the flush.
    bool IsGone(const CHandle<CEntity>& entity)
    {
        // The null check has to come first, because the second half reads the id through the
        // handle. Without the second half an entity destroyed but not yet flushed would still
        // count as present.
        return entity.Get() == nullptr || Entities().IsPendingDestruction(entity.Get()->GetId());
    }
    // Finds an entity by name by trying the ids in turn. Without a match the returned handle is
    // empty, which callers use to check that nothing was spawned. With more than one match the
    // expectation fails and the last one found is returned.
    CHandle<CEntity> Only(const std::string& name)
    {
        CHandle<CEntity> found;
        int count = 0;
        // The bound must stay strict: a 16-bit id can never exceed 0xFFFF, so with <= the counter
        // would wrap to 0 and the loop would not end. The last id tried is 0xFFFE.
        for (std::uint16_t id = 0; id < 0xFFFF; ++id) {
            const CHandle<CEntity> handle = Entities().GetEntityById(id);
            if (handle.Get() && handle.Get()->GetName() == name && !Entities().IsPendingDestruction(id)) {
                found = handle;
                ++count;
            }
        }
        EXPECT_LE(count, 1) << name;
        return found;
    }

    // Number of tree rewrites so far. It starts at 0 in each test, because the test framework
    // builds a new fixture object per test.
    int edits = 0;
};

TEST_F(ActionTreeComponentTest, OperandsReadConditionsFirstAndVariablesWriteStatsButNoConditions)
{
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere, {{"HEALTH", 100.0f}});
    ASSERT_NE(Tree(actor), nullptr);
    CComponentActionTree& tree = *Tree(actor);
    Health(actor)->SetHealth(50.0f);
    bool found = false;
    // Health 50 out of 100 is 50 percent, and the inverse of 50 is 0.02. The value is thus one
    // over the percentage, not one over the fraction, which would give 2.
    EXPECT_NEAR(tree.GetOperandValue("INV_HEALTH_PERCENT", found), 0.02f, 1e-6f);
    EXPECT_TRUE(found);

    // HEALTH names a stat, so the write must reach the entity's own stat and not a tree variable
    // that merely shares its name.
    tree.SetVariable("HEALTH", 70.0f);
    EXPECT_FLOAT_EQ(Stats(actor)->GetStat(STAT_HEALTH), 70.0f);
    tree.SetVariable("DIST_TO_FOE", 3.0f);
    // The 3 written just before must not show: DIST_TO_FOE is a condition, and its computed value
    // wins over anything set under that name.
    EXPECT_GT(tree.GetOperandValue("DIST_TO_FOE", found), 1000.0f); // nobody near: the largest distance
    tree.SetVariable("SPEED_GOAL", 8.0f);
    // The prefix is part of the operand text: a minus sign and a half applied to the variable give
    // -(8 / 2) = -4.
    EXPECT_FLOAT_EQ(tree.GetOperandValue("-1/2_SPEED_GOAL", found), -4.0f);
    EXPECT_TRUE(found);
    // The flag is still true from the previous read, so the call has to clear it for the next
    // check to pass.
    EXPECT_FLOAT_EQ(tree.GetOperandValue("NOT_SET", found), 0.0f);
    EXPECT_FALSE(found);
}

// An operand parsed when its tree loaded answers as its text read anew.
TEST_F(ActionTreeComponentTest, AnOperandReadOnceAnswersAsItsText)
{
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere, {{"HEALTH", 100.0f}});
    ASSERT_NE(Tree(actor), nullptr);
    CComponentActionTree& tree = *Tree(actor);
    Health(actor)->SetHealth(50.0f);
    tree.SetVariable("SPEED_GOAL", 8.0f);
    for (const char* text : {"INV_HEALTH_PERCENT", "HEALTH", "-1/2_SPEED_GOAL", "SPEED_GOAL", "DIST_TO_FOE",
                             "NOT_SET", "-NOT_SET"}) {
        SCOPED_TRACE(text);
        SResolvedOperand operand;
        operand.Resolve(text);
        // The two flags start with opposite values on purpose. If neither call wrote its flag,
        // true would be compared with false and the test would fail.
        bool foundResolved = true;
        bool foundText = false;
        const float resolved = tree.GetResolvedOperandValue(operand, foundResolved);
        EXPECT_FLOAT_EQ(resolved, tree.GetOperandValue(text, foundText));
        EXPECT_EQ(foundResolved, foundText);
    }
}

TEST_F(ActionTreeComponentTest, AStunStopsTheTreeAndRestoresGravityAndTheTreeStartsAgainWithItsVariables)
{
    // RUNS counts how often the tree has started from the top. The long WAIT at the end keeps the
    // sequence from finishing and looping by itself, so a growing RUNS can come only from a
    // restart.
    UseTree(R"({ *TYPE "ADD_VAR" *VAR "RUNS" *VALUE 1 } { *TYPE "JUMP" *ATTACK_LAND 1 *ATTACK_LAND_GRAVITY_MOD 4 }
               { *TYPE "WAIT" *TIME 1000 })");
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    CComponentActionTree& tree = *Tree(actor);
    Tick();
    EXPECT_FLOAT_EQ(Var(actor, "RUNS"), 1.0f);
    tree.SetGravity(3.0f);
    EXPECT_FLOAT_EQ(Physic(actor)->GetGravityFactor(), 3.0f);

    // Charging and casting do not hold the tree.
    for (const ESpecialBrainState state : {SPECIAL_STATE_CHARGING, SPECIAL_STATE_CASTING}) {
        tree.GetSpecialState()->SetState(state, true);
        Tick();
        EXPECT_TRUE(tree.GetRoot()->IsRunning()) << state;
        tree.GetSpecialState()->SetState(SPECIAL_STATE_IDLE, true);
    }
    EXPECT_FLOAT_EQ(Var(actor, "RUNS"), 1.0f);

    tree.GetSpecialState()->SetState(SPECIAL_STATE_STUNNED, true);
    Tick();
    EXPECT_FALSE(tree.GetRoot()->IsRunning());
    // The 0.5 is neither the 3 set above nor the 4 named in the JUMP, so stopping the tree must
    // have put the actor's normal gravity factor back.
    EXPECT_FLOAT_EQ(Physic(actor)->GetGravityFactor(), 0.5f);
    Ticks(3);
    EXPECT_FLOAT_EQ(Var(actor, "RUNS"), 1.0f);
    tree.GetSpecialState()->SetState(SPECIAL_STATE_IDLE, true);
    Tick();
    EXPECT_TRUE(tree.GetRoot()->IsRunning());
    // A count of 2 proves two things at once: the sequence ran again from its first node, and the
    // earlier 1 was kept. Had the restart cleared the variables, the result would be 1.
    EXPECT_FLOAT_EQ(Var(actor, "RUNS"), 2.0f);
}

TEST_F(ActionTreeComponentTest, TheChangeEventSwitchesOnceWithinItsRadiusKeepingTheVariables)
{
    UseTree(R"({ *TYPE "SET_VAR" *VAR "KEPT" *VALUE 5 } { *TYPE "WAIT" *TIME 1000 })");
    // The distances bracket the switch radius: the threat 3 away must trigger the switch and the
    // one 8 away must not. The walker is only 1 away, so when its event is ignored the reason is
    // its kind and not its distance.
    const CHandle<CEntity> near = Spawn("AT_ACTOR", kHere);
    const CHandle<CEntity> anywhere = Spawn("AT_ANYWHERE", kHere + CVector3(0.0f, 0.0f, -4.0f));
    const CHandle<CEntity> far = Spawn("NAV_THREAT", kHere + CVector3(8.0f, 0.0f, 0.0f));
    const CHandle<CEntity> close = Spawn("NAV_THREAT", kHere + CVector3(3.0f, 0.0f, 0.0f));
    const CHandle<CEntity> wrongKind = Spawn("NAV_WALKER", kHere + CVector3(1.0f, 0.0f, 0.0f));
    // A world step makes the new listeners active.
    Step();
    const auto ambushEnd = [&](const CHandle<CEntity>& by) {
        world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_AMBUSH_FINISHED, by.Get()->GetId()));
    };
    ambushEnd(far);
    EXPECT_FALSE(Tree(near)->HasSwitched());
    EXPECT_TRUE(Tree(anywhere)->HasSwitched()); // no radius: any distance
    ambushEnd(wrongKind);
    EXPECT_FALSE(Tree(near)->HasSwitched());
    // Same sender as the successful case below but another event type, so nothing except the type
    // can be what holds the switch back.
    world.BroadcastWorldEvent(SWorldEvent(WORLD_EVENT_ROOM_COMPLETE, close.Get()->GetId()));
    EXPECT_FALSE(Tree(near)->HasSwitched());
    ambushEnd(close);
    ASSERT_TRUE(Tree(near)->HasSwitched());
    // Remembered so that the last lines can tell a second switch from none: HasSwitched would stay
    // true either way, but a rebuilt tree would have another root.
    const CActionTreeNode* switchedRoot = Tree(near)->GetRoot();
    Step();
    EXPECT_FLOAT_EQ(Var(near, "SWITCHED"), 1.0f);
    EXPECT_FLOAT_EQ(Var(near, "KEPT"), 5.0f);
    ambushEnd(close);
    EXPECT_EQ(Tree(near)->GetRoot(), switchedRoot);
}

TEST_F(ActionTreeComponentTest, OutsideTheActiveZoneNothingRuns)
{
    UseTree(R"({ *TYPE "SET_VAR" *VAR "RAN" *VALUE 1 } { *TYPE "WAIT" *TIME 1000 })");
    const CHandle<CEntity> actor =
        Entities().SpawnEntityWithDefaultTeam("AT_ACTOR", kHere, {}, {}, 7, {}, 0, false, 0, 0);
    ASSERT_NE(Tree(actor), nullptr);
    // Guards the premise of the test. If the spawn arguments ever put the actor inside the active
    // zone, this stops here instead of failing on the tree.
    ASSERT_FALSE(actor.Get()->IsInActiveZone());
    Ticks(5);
    EXPECT_FALSE(Tree(actor)->GetRoot()->IsRunning());
    EXPECT_FLOAT_EQ(Var(actor, "RAN"), -999.0f);
}

TEST_F(ActionTreeComponentTest, MoveFollowsTheTargetWithItsSpeedModifierUntilTheTargetDies)
{
    UseTree(R"({ *TYPE "SET_TARGET" *TARGET "FOE" }
               { *TYPE "MOVE" *SPEED_MODIFIER 0.5 *DESTINATION_EPSILON 0.1 }
               { *TYPE "SET_VAR" *VAR "DONE" *VALUE 1 } { *TYPE "WAIT" *TIME 1000 })");
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    const CHandle<CEntity> foe = Spawn("NAV_THREAT", kHere + CVector3(6.0f, 0.0f, 0.0f));
    Tick();
    // The modifier adds a share of the base speed: 4 * (1 + 0.5) = 6. The last line expects the
    // plain 4 again once the move has ended.
    EXPECT_FLOAT_EQ(Stats(actor)->GetStat(STAT_MOVEMENT_SPEED), 6.0f);
    const float before = (foe.Get()->GetPosition() - actor.Get()->GetPosition()).Length();
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_LT((foe.Get()->GetPosition() - actor.Get()->GetPosition()).Length(), before - 1.0f);
    // MOVE is still running after 20 steps, since the node that follows it has not set DONE.
    EXPECT_FLOAT_EQ(Var(actor, "DONE"), -999.0f);
    Entities().DestroyEntityByHandle(foe, false, false);
    Tick();
    Tick();
    EXPECT_FLOAT_EQ(Var(actor, "DONE"), 1.0f);
    EXPECT_FLOAT_EQ(Stats(actor)->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
}

TEST_F(ActionTreeComponentTest, ACancelledMoveGivesItsSpeedModifierBack)
{
    // The time-out of 100 is far longer than the test runs, so the speed can return only through
    // the cancellation.
    UseTree(R"({ *TYPE "MOVE" *POS_X 20 *SPEED_MODIFIER 0.5 *TIME_OUT 100 })");
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    Tick();
    EXPECT_FLOAT_EQ(Stats(actor)->GetStat(STAT_MOVEMENT_SPEED), 6.0f);
    Tree(actor)->OnEvadeChanged(true);
    // No tick lies between the evade call and this check, so the modifier has to be removed during
    // the call itself.
    EXPECT_FLOAT_EQ(Stats(actor)->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
}

TEST_F(ActionTreeComponentTest, SpawnKeepsTheEntityForALaterDestroy)
{
    // SPAWN and DESTROY are linked only by the variable MARK: the first stores the spawned entity
    // under it and the second looks it up after the wait.
    UseTree(R"({ *TYPE "SPAWN" *SPAWN_ARCH "AT_MARK" *ENTITY_ID_VAR "MARK" *OFFSET_X 1 *INHERIT_DAMAGE 1 *DAMAGE_FACTOR 2 }
               { *TYPE "WAIT" *TIME 0.5 }
               { *TYPE "DESTROY" *ENTITY_ID_VAR "MARK" }
               { *TYPE "WAIT" *TIME 1000 })");
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    Tick();
    const CHandle<CEntity> mark = Only("AT_MARK");
    ASSERT_NE(mark.Get(), nullptr);
    EXPECT_TRUE(mark.Get()->GetPosition().IsEqual(kHere + CVector3(1.0f, 0.0f, 0.0f), 1e-3f));
    EXPECT_EQ(mark.Get()->GetParentHandle().Get(), actor.Get());
    // DAMAGE_FACTOR 2 doubles the damage of 6 inherited from the actor.
    EXPECT_FLOAT_EQ(Stats(mark)->GetStat(STAT_DAMAGE), 12.0f);
    Ticks(20);
    EXPECT_TRUE(IsGone(mark));
}

TEST_F(ActionTreeComponentTest, SpawnAtTheInitialPositionNeedsALiveTarget)
{
    UseTree(R"({ *TYPE "SET_TARGET" *TARGET "FOE" }
               { *TYPE "SPAWN" *SPAWN_ARCH "AT_MARK" *USE_TARGET_POS 1 *USE_INITIAL_POS 1 }
               { *TYPE "WAIT" *TIME 1000 })");
    const CHandle<CEntity> alone = Spawn("AT_ACTOR", kHere);
    Tick();
    EXPECT_EQ(Only("AT_MARK").Get(), nullptr);
    // The first actor has to go before the second is spawned. Its tree is still running, and a
    // mark made by it would confuse the search for the single mark below.
    Entities().DestroyEntityByHandle(alone, false, false);
    Tick();

    Spawn("NAV_THREAT", kHere + CVector3(5.0f, 0.0f, 0.0f));
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    // Moves the actor before its tree has run for the first time. The mark expected at kHere then
    // shows that the initial position is the place of the spawn, not where the actor stands now
    // and not the foe's place 5 away.
    actor.Get()->Teleport(kHere + CVector3(2.0f, 0.0f, 0.0f));
    Tick();
    const CHandle<CEntity> mark = Only("AT_MARK");
    ASSERT_NE(mark.Get(), nullptr);
    EXPECT_TRUE(mark.Get()->GetPosition().IsEqual(kHere, 1e-3f));
}

TEST_F(ActionTreeComponentTest, PhysicParamMapsTheTreeKindsToThePhysicsChanges)
{
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    CComponentActionTree& tree = *Tree(actor);
    CComponentPhysic& physic = *Physic(actor);
    tree.SetPhysicParam(ACTION_TREE_PHYSIC_RESTITUTION, 0.8f);
    tree.SetPhysicParam(ACTION_TREE_PHYSIC_LINEAR_DAMPING, 0.3f);
    EXPECT_FLOAT_EQ(physic.GetRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(physic.GetLinearDamping(), 0.3f);
    // NONE and kinds outside the table change nothing.
    for (const std::int32_t kind : {0, 5, 9, 11, -1})
        tree.SetPhysicParam(kind, 0.9f);
    EXPECT_FLOAT_EQ(physic.GetRestitution(), 0.8f);
    EXPECT_FLOAT_EQ(physic.GetLinearDamping(), 0.3f);
    tree.SetPhysicParam(ACTION_TREE_PHYSIC_RESTORE_RESTITUTION, 0.0f);
    tree.SetPhysicParam(ACTION_TREE_PHYSIC_RESTORE_LINEAR_DAMPING, 0.0f);
    // The 0 passed to the restoring kinds is not used as a value: restitution and damping return
    // to 0.2 and 0.1, not to 0.
    EXPECT_FLOAT_EQ(physic.GetRestitution(), 0.2f);
    EXPECT_FLOAT_EQ(physic.GetLinearDamping(), 0.1f);
}

TEST_F(ActionTreeComponentTest, ShootWithAnAbsoluteAngleFliesAlongZWhateverTheYaw)
{
    UseTree(R"({ *TYPE "SHOOT" *PROJ_ARCH "AT_MARK" *RELATIVE_ANGLE_Y 0 } { *TYPE "WAIT" *TIME 1000 })");
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    // A quarter turn, so that a shot aimed relative to the actor would leave along x and could not
    // be mistaken for one along z.
    actor.Get()->SetYawImmediate(1.5707963f);
    Tick();
    const CHandle<CEntity> shot = Only("AT_MARK");
    ASSERT_NE(shot.Get(), nullptr);
    // The offsets are the defaults of SHOOT: an origin 1 above the entity, then 1 along the shot's
    // direction, which gives (0, 1, 1). The speed of 10 checked next is a default too.
    EXPECT_TRUE(shot.Get()->GetPosition().IsEqual(kHere + CVector3(0.0f, 1.0f, 1.0f), 1e-3f));
    EXPECT_TRUE(Velocity(shot).IsEqual(CVector3(0.0f, 0.0f, 10.0f), 1e-3f));
}

TEST_F(ActionTreeComponentTest, AJumpAtTheTargetLeavesTheGroundTowardsItAndLandsElseNothingHappens)
{
    UseTree(R"({ *TYPE "SET_TARGET" *TARGET "FOE" } { *TYPE "JUMP" *ATTACK_JUMP_GRAVITY_MOD 1 }
               { *TYPE "SET_VAR" *VAR "LANDED" *VALUE 1 } { *TYPE "WAIT" *TIME 1000 })");
    // No target: nothing happens, and the entity at rest has landed.
    const CHandle<CEntity> alone = Spawn("AT_ACTOR", kHere);
    Ticks(2);
    EXPECT_FLOAT_EQ(Var(alone, "LANDED"), 1.0f);
    EXPECT_TRUE(alone.Get()->GetPosition().IsEqual(kHere, 0.1f));
    Entities().DestroyEntityByHandle(alone, false, false);
    Tick();

    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    Spawn("NAV_THREAT", kHere + CVector3(4.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_FLOAT_EQ(Physic(actor)->GetGravityFactor(), 1.0f);
    EXPECT_GT(Velocity(actor).y, 0.1f);
    EXPECT_GT(Velocity(actor).x, 0.1f);
    float highest = 0.0f;
    int steps = 0;
    // LANDED is read before each step, so the loop ends as soon as the jump node has finished. The
    // limit of 90 keeps a jump that never lands from hanging the test, and the check after the
    // loop then reports it.
    for (; steps < 90 && Var(actor, "LANDED") != 1.0f; ++steps) {
        Step();
        highest = std::max(highest, actor.Get()->GetPosition().y - kHere.y);
    }
    EXPECT_FLOAT_EQ(Var(actor, "LANDED"), 1.0f);
    EXPECT_GT(highest, 0.3f);
    EXPECT_GT(actor.Get()->GetPosition().x, kHere.x + 1.0f);
}

// The definition's root is an infinite loop, so the two nodes repeat and RUNS counts completed
// runs of the ACTION node.
TEST_F(ActionTreeComponentTest, OnceADodgeOfAnActionNodeHasEndedEveryLaterRunEndsAtItsFirstUpdate)
{
    UseTree(R"({ *TYPE "ACTION" *TIME -1 *ACTIONS { { *TYPE "BEHAVIOUR" *BEHAVIOUR_TYPE "DODGE" *TIME 0.5 *SPEED 5 } } }
               { *TYPE "ADD_VAR" *VAR "RUNS" *VALUE 1 })");
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    CComponentActionTree& tree = *Tree(actor);
    Tick();
    ASSERT_TRUE(tree.GetSpecialState()->IsCharging());
    // The first run lasts as long as the dodge.
    int steps = 1;
    for (; steps < 60 && Var(actor, "RUNS") != 1.0f; ++steps)
        Tick();
    EXPECT_GE(steps, 10);
    EXPECT_FLOAT_EQ(Var(actor, "RUNS"), 1.0f);
    // The latch: the next runs start a dodge and end at their first update
    // while it still goes on.
    Ticks(4);
    // Four ticks must add at least two more runs to the first. If each run still waited for its
    // dodge, as the first did for 10 ticks or more, RUNS would remain at 1.
    EXPECT_GE(Var(actor, "RUNS"), 3.0f);
}

// A broad check with a foe in reach: after 120 steps of the tree from EveryKind.at, the actor must
// still exist and its tree must still be running. Results of single kinds are left to the tests
// above.
TEST_F(ActionTreeComponentTest, EveryActingKindRunsOnARealEntity)
{
    UseTree(TestSupport::ReadFile(std::string(FJT_SOURCE_DIR) + "/tests/game/data/DataCommon/AI/Acting/EveryKind.at"));
    const CHandle<CEntity> actor = Spawn("AT_ACTOR", kHere);
    Spawn("NAV_THREAT", kHere + CVector3(4.0f, 0.0f, 0.0f));
    for (int i = 0; i < 120; ++i)
        Step();
    ASSERT_NE(actor.Get(), nullptr);
    EXPECT_TRUE(Tree(actor)->GetRoot()->IsRunning());
}

} // namespace
