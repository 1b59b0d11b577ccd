// The acting action-tree kinds over a recording performer: what each asks
// of the entity, when it counts as finished and what it leaves behind.

#include "game/actions/ActionTreeNodeEffect.h"
#include "game/actions/ActionTreeNodeMove.h"
#include "tests/game/actions/ActionTreeTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The expected step counts below follow from this: 2 s are 60 steps and 10 s are 300, give or take
// one or two for the starting step and float rounding.
constexpr float kStep = 1.0f / 30.0f;

// Answers from fields and writes down every acting call.
class CRecordingPerformer : public TestSupport::CFakeActionPerformer {
public:
    void GetVelocity(CVector3& out) override { out = velocity; }
    CVector3 GetPosition() override { return position; }
    CVector3 GetInitialPosition() override { return initialPosition; }
    float GetYaw() override { return yaw; }
    void SetPhysicParam(std::int32_t kind, float value) override
    {
        Log("physic " + std::to_string(kind) + " " + Num(value));
    }
    // Accepts the move but leaves the position alone, so a node arrives only when the test sets
    // the position itself.
    bool MoveTo(const CVector3& to, bool) override
    {
        Log("move " + Num(to.x) + " " + Num(to.y) + " " + Num(to.z));
        return true;
    }
    void StopMoving() override { Log("stop"); }
    void Evade() override { Log("evade"); }
    // Writes the value back so that the next GetYaw sees the turn so far. Yaws go to their own
    // list, so they do not show up in calls.
    void SetYaw(float value) override
    {
        yaw = value;
        yaws.push_back(value);
    }
    // WAVE is the one animation that exists here, lasting 0.5 s. For other names the length is
    // left as the caller set it.
    bool PlayAnimation(const std::string& name, float& length) override
    {
        Log("anim " + name);
        if (name != "WAVE")
            return false;
        length = 0.5f;
        return true;
    }
    // Leaves the output arguments untouched, so a flee that is accepted still has no retreat
    // point.
    bool Flee(bool, CVector3&, bool&, bool) override
    {
        Log("flee");
        return fleeing;
    }
    bool JumpToRandomPosition(bool, bool) override
    {
        Log("jump random");
        return true;
    }
    // Answers that no target was set; the SET_TARGET node is expected to finish all the same.
    bool SetTargetByName(const std::string& keyword, float ceiling) override
    {
        Log("target " + keyword + " " + Num(ceiling));
        return false;
    }
    // Only the archetype goes into the log; the other arguments are kept in fields because vectors
    // are compared with a tolerance. The direction is stored as a velocity since its length
    // carries the speed.
    bool Spawn(const std::string& archetype, const CVector3& offset, const CVector3& direction, bool addDamage,
               float factor, bool inside) override
    {
        Log("spawn " + archetype);
        spawnOffset = offset;
        spawnVelocity = direction;
        spawnFlags = {addDamage, inside};
        spawnFactor = factor;
        return true;
    }
    void SetGravity(float factor) override { Log("gravity " + Num(factor)); }
    void RestoreGravity() override { Log("restore gravity"); }
    // Keeps the value as well as logging it, so a node that reads the velocity later in the same
    // step sees what was just set.
    void SetVelocity(const CVector3& v) override
    {
        velocity = v;
        Log("velocity " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z));
    }
    void ShootAtTarget() override { Log("shoot at target"); }
    void ShootFromAbove(const CVector3& offset) override { Log("shoot above " + Num(offset.y) + " " + Num(offset.z)); }
    void SendSelfEvent(const std::string& name, float value) override { Log("self " + name + " " + Num(value)); }
    void SendChildEvent(const std::string& name, float value) override { Log("child " + name + " " + Num(value)); }
    void SendWorldEvent(const std::string& name, float value) override { Log("world " + name + " " + Num(value)); }
    void EnableComponent(EComponentType type, bool enable) override
    {
        Log("enable " + std::to_string(type) + (enable ? " on" : " off"));
    }
    void SoftEnable(bool enable) override { Log(enable ? "soft on" : "soft off"); }

    // Rounds to three decimals so that float noise does not break string comparisons. Adding 0.0f
    // turns a negative zero into a plain one: -0.0001 rounds to -0 and prints as "0".
    static std::string Num(float v)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", std::round(v * 1000.0f) / 1000.0f + 0.0f);
        return text;
    }
    void Log(const std::string& call) { calls.push_back(call); }
    // Matches the whole logged string with its arguments, so "stop" does not count "stop now" and
    // a changed number is a miss.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call ? 1 : 0;
        return n;
    }

    CVector3 position;
    CVector3 initialPosition;
    CVector3 velocity;
    float yaw = 0.0f;
    bool fleeing = false;
    // Holds the calls in the order made, whether they come from a node's start, update or stop.
    std::vector<std::string> calls;
    std::vector<float> yaws;
    CVector3 spawnOffset;
    CVector3 spawnVelocity;
    std::vector<bool> spawnFlags;
    float spawnFactor = 0.0f;
};

// One node of the text under a root loop, stepped as the brain steps it.
struct SNode {
    // Text that fails to load leaves root null. Step and Body dereference it unchecked, so tests
    // of doubtful text assert on root first.
    explicit SNode(const std::string& text) : def(ActionTreeTest::LoadTree(text))
    {
        if (def)
            root.reset(CreateActionTreeNode(&performer, def.get(), nullptr));
    }
    // Timers advance before the start, and the first update follows the start in the same step. A
    // node that ends at once is therefore done after one step.
    void Step(float dt = kStep)
    {
        root->UpdateTimers(dt);
        if (!root->IsRunning())
            root->Start();
        root->Update(dt);
    }
    // The cast is unchecked and relies on the loaded tree having an infinite loop at its root.
    const CActionTreeNode& Body() const { return *static_cast<const CActionTreeNodeInfiniteLoop&>(*root).GetBody(); }
    // The node as the first child of a sequence whose second is a long wait.
    const CActionTreeNode& First() const
    {
        // Valid only when the text has several nodes, as Once produces. With a single node Body is
        // that node itself and not a sequence.
        return *static_cast<const CActionTreeNodeSeq&>(Body()).GetChild(0);
    }
    // Steps until the first child has been stopped; the steps taken, or -1.
    int StepsUntilDone(int limit)
    {
        // Counts from 1, so a node that ends in its first step gives 1. Calling it again continues
        // the same run and counts only the additional steps.
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (First().HasRun())
                return i;
        }
        return -1;
    }

    // Members are destroyed in reverse order, so root goes first, while the performer and the
    // definition it was created with still exist.
    CRecordingPerformer performer;
    std::unique_ptr<CActionTreeNodeDef> def;
    std::unique_ptr<CActionTreeNode> root;
};

// The long wait keeps the sequence from ending, so the loop does not start the tested node again
// and its HasRun and calls stay readable.
std::string Once(const std::string& node)
{
    return "{ " + node + " } { *TYPE \"WAIT\" *TIME 1000 }";
}

TEST(ActionTreeActingNodes, EveryActingKindHasItsRuntimeClass)
{
    // Relies on the acting kinds standing together at the end of the enumeration, from JUMP up to
    // the count, so a kind added there is covered as well.
    for (std::int32_t kind = ACTION_TREE_JUMP; kind < kActionTreeNodeTypeCount; ++kind) {
        const auto type = static_cast<EActionTreeNodeType>(kind);
        std::string extra = type == ACTION_TREE_ENABLE_COMPONENT ? " *COMPONENT \"STATS\"" : "";
        // The node is given without Once, so Body returns it directly and its type can be
        // compared.
        SNode tree(std::string("*TYPE \"") + ActionTreeNodeTypeName(type) + "\"" + extra);
        ASSERT_NE(tree.root, nullptr) << ActionTreeNodeTypeName(type);
        EXPECT_EQ(tree.Body().GetType(), type);
    }
}

TEST(ActionTreeActingNodes, MoveToAPositionGoesFromTheCreationPointAndEndsOnArrivalOrTimeOut)
{
    SNode tree(Once(R"(*TYPE "MOVE" *POS_X 2)"));
    tree.performer.initialPosition = CVector3(10.0f, 0.0f, 5.0f);
    tree.performer.position = CVector3(3.0f, 0.0f, 3.0f);
    tree.Step();
    ASSERT_FALSE(tree.performer.calls.empty());
    // The offset is added to the creation point and not to the current position: (10, 0, 5) plus 2
    // in x gives (12, 0, 5).
    EXPECT_EQ(tree.performer.calls[0], "move 12 0 5");
    EXPECT_FALSE(tree.First().HasRun());
    // Within the default epsilon of 1 it stops and finishes.
    tree.performer.position = CVector3(11.2f, 0.0f, 5.0f);
    EXPECT_EQ(tree.StepsUntilDone(2), 1);
    EXPECT_EQ(tree.performer.Count("stop"), 2); // on arrival, then by the stop

    // Never arriving, the default time-out of 10 s ends it.
    SNode far(Once(R"(*TYPE "MOVE" *POS_X 2)"));
    far.performer.position = CVector3(50.0f, 0.0f, 0.0f);
    const int steps = far.StepsUntilDone(400);
    // 10 s at 30 steps a second are 300 steps; the upper bound leaves room for the starting step
    // and rounding.
    EXPECT_GE(steps, 300);
    EXPECT_LE(steps, 302);
}

TEST(ActionTreeActingNodes, MoveWithoutTargetOrRandomPointStopsAndFinishesAtOnce)
{
    for (const char* text : {R"(*TYPE "MOVE")", R"(*TYPE "MOVE" *RANDOM 1)"}) {
        SNode tree(Once(text));
        EXPECT_EQ(tree.StepsUntilDone(1), 1) << text;
        // One stop comes from finding no destination and one from the node being stopped. The
        // check below makes sure that the missing point is not taken as a move to the origin.
        EXPECT_EQ(tree.performer.Count("stop"), 2) << text;
        EXPECT_EQ(tree.performer.Count("move 0 0 0"), 0) << text;
    }
}

TEST(ActionTreeActingNodes, FleeThatFailsAtStartEndsStopped)
{
    SNode tree(Once(R"(*TYPE "FLEE")"));
    EXPECT_EQ(tree.StepsUntilDone(1), 1);
    // The refusal at the start is final: the update in the same step must not ask again.
    EXPECT_EQ(tree.performer.Count("flee"), 1);
    EXPECT_GE(tree.performer.Count("stop"), 1);

    // A flee that keeps answering without a retreat point asks again each
    // step until it is refused.
    SNode asking(Once(R"(*TYPE "FLEE")"));
    asking.performer.fleeing = true;
    asking.Step();
    asking.Step();
    EXPECT_FALSE(asking.First().HasRun());
    asking.performer.fleeing = false;
    EXPECT_EQ(asking.StepsUntilDone(2), 1);
    EXPECT_EQ(asking.performer.Count("flee"), 4); // start and first update, one more update, the refusal
}

TEST(ActionTreeActingNodes, AttackJumpEndsAtTheApexHangingAndTheLandingJumpThrowsDown)
{
    SNode tree(R"(
        { *TYPE "JUMP" *ATTACK_JUMP 1 *RANDOM 1 }
        { *TYPE "JUMP" *ATTACK_LAND 1 *ATTACK_LAND_VELOCITY 15 *ATTACK_LAND_GRAVITY_MOD 3 }
        { *TYPE "WAIT" *TIME 1000 })");
    CRecordingPerformer& p = tree.performer;
    p.conditions["GRAVITY_MOD"] = 1.0f;
    // Nothing here simulates motion, so the test plays the physics by setting the velocity before
    // each step.
    p.velocity = CVector3(0.0f, 5.0f, 0.0f);
    tree.Step();
    EXPECT_EQ(p.calls[0], "jump random");
    EXPECT_FALSE(tree.First().HasRun());
    // Rising still, then at the top: the jump ends, hanging at gravity 0,
    // and the landing jump starts in the same step.
    p.velocity = CVector3(0.0f, 0.05f, 0.0f);
    p.calls.clear();
    tree.Step();
    ASSERT_TRUE(tree.First().HasRun());
    // The order matters: hanging has to be set before the throw down. If the zero velocity and
    // zero gravity came last, they would cancel the landing jump's -15 and its gravity factor of
    // 3.
    const std::vector<std::string> expected = {"velocity 0 0 0", "gravity 0", "velocity 0 -15 0", "gravity 3",
                                               "restore gravity"};
    // Guards the range of five calls copied below; further calls in the same step are allowed.
    ASSERT_GE(p.calls.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(p.calls.begin(), p.calls.begin() + 5), expected);
    // Falling, then at rest: landed.
    const auto& seq = static_cast<const CActionTreeNodeSeq&>(tree.Body());
    p.velocity = CVector3(0.0f, -15.0f, 0.0f);
    tree.Step();
    // The index is still 1 because the entity is falling. Once the velocity is zero the landing
    // jump ends and the sequence moves on to the wait.
    EXPECT_EQ(seq.GetIndex(), 1u);
    p.velocity = CVector3();
    tree.Step();
    EXPECT_EQ(seq.GetIndex(), 2u);
    // Counted since the log was cleared, so this includes the restore already matched above.
    EXPECT_EQ(p.Count("restore gravity"), 3);
}

TEST(ActionTreeActingNodes, FaceTurnsToAnAbsoluteYawOverItsTime)
{
    SNode now(Once(R"(*TYPE "FACE" *ANGLE 1 *TIME 0)"));
    EXPECT_EQ(now.StepsUntilDone(1), 1);
    // A time of 0 sets the final yaw in a single call, with no steps between.
    ASSERT_EQ(now.performer.yaws.size(), 1u);
    EXPECT_FLOAT_EQ(now.performer.yaws[0], 1.0f);

    SNode slow(Once(R"(*TYPE "FACE" *ANGLE 1 *TIME 2)"));
    // 31 steps are the starting step and about 1 s of turning, half of the 2 s, so the yaw has
    // gone from 0 to about 0.5. One step turns 1/60, which the tolerance of 0.02 covers.
    for (int i = 0; i < 31; ++i)
        slow.Step();
    ASSERT_FALSE(slow.performer.yaws.empty());
    EXPECT_NEAR(slow.performer.yaw, 0.5f, 0.02f);
    EXPECT_FALSE(slow.First().HasRun());
    const int more = slow.StepsUntilDone(40);
    EXPECT_GE(more, 29);
    EXPECT_LE(more, 31);
    // The last step has to land on the angle itself, hence the much tighter tolerance than
    // halfway.
    EXPECT_NEAR(slow.performer.yaw, 1.0f, 1e-4f);
}

TEST(ActionTreeActingNodes, FaceAPointRelativeToTheCreationPointAndFaceNothing)
{
    SNode point(Once(R"(*TYPE "FACE" *POS_X 5 *TIME 0)"));
    point.performer.initialPosition = CVector3(1.0f, 0.0f, 1.0f);
    point.performer.position = CVector3(1.0f, 0.0f, 1.0f);
    EXPECT_EQ(point.StepsUntilDone(1), 1);
    ASSERT_EQ(point.performer.yaws.size(), 1u);
    // The point is (6, 0, 1) seen from (1, 0, 1), straight along +x. That gives a quarter turn, so
    // yaw 0 looks along +z.
    EXPECT_NEAR(point.performer.yaws[0], 1.5707963f, 1e-5f);

    // Without an angle or a point there is nothing to turn to, and the node must not wait out its
    // 3 s.
    SNode nothing(Once(R"(*TYPE "FACE" *TIME 3)"));
    EXPECT_EQ(nothing.StepsUntilDone(1), 1);
    EXPECT_TRUE(nothing.performer.yaws.empty());
}

TEST(ActionTreeActingNodes, AnimLastsItsLengthAndAMissingOneEndsAtTheFirstUpdate)
{
    SNode missing(Once(R"(*TYPE "ANIM" *ANIM "NOPE")"));
    EXPECT_EQ(missing.StepsUntilDone(1), 1);
    EXPECT_EQ(missing.performer.Count("anim NOPE"), 1);

    SNode wave(Once(R"(*TYPE "ANIM" *ANIM "WAVE")"));
    const int steps = wave.StepsUntilDone(30);
    // 0.5 s are 15 steps, with up to two more for the start and rounding.
    EXPECT_GE(steps, 15);
    EXPECT_LE(steps, 17);
}

TEST(ActionTreeActingNodes, ShootTiltsAndTurnsTheProjectileOrFiresTheWeapon)
{
    struct SCase {
        const char* keys;
        CVector3 offset;
        CVector3 velocity;
    };
    const float s = std::sin(0.5f);
    const float c = std::cos(0.5f);
    // Without keys the shot starts 1 up and 1 ahead with speed 10. A tilt of 0.5 gives an offset
    // of about (0, 1.479, 0.878) and a velocity of (0, 4.794, 8.776). The quarter turn swings +z
    // to +x, so distance 2 and speed 4 both end up in x.
    const SCase cases[] = {
        {"", {0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 10.0f}},
        {"*ANGLE_X 0.5", {0.0f, 1.0f + s, c}, {0.0f, 10.0f * s, 10.0f * c}},
        {"*ANGLE_Y 1.5707963 *SPEED 4 *OFFSET_DIST 2 *OFFSET_ORIGIN_Y 0", {2.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}},
    };
    for (const SCase& test : cases) {
        SNode tree(Once(std::string(R"(*TYPE "SHOOT" *PROJ_ARCH "BOLT" *INHERIT_DAMAGE 1 *DAMAGE_FACTOR 2 )") +
                        test.keys));
        tree.Step();
        EXPECT_EQ(tree.performer.Count("spawn BOLT"), 1) << test.keys;
        EXPECT_TRUE(tree.performer.spawnOffset.IsEqual(test.offset, 1e-4f)) << test.keys;
        EXPECT_TRUE(tree.performer.spawnVelocity.IsEqual(test.velocity, 1e-4f)) << test.keys;
        // The first flag follows INHERIT_DAMAGE; the second, for spawning inside, stays off
        // because no key asks for it.
        EXPECT_EQ(tree.performer.spawnFlags, (std::vector<bool>{true, false})) << test.keys;
        EXPECT_FLOAT_EQ(tree.performer.spawnFactor, 2.0f);
    }
    SNode weapon(Once(R"(*TYPE "SHOOT")"));
    weapon.Step();
    // The complete log is compared: with no projectile archetype the weapon is fired and nothing
    // is spawned.
    EXPECT_EQ(weapon.performer.calls, (std::vector<std::string>{"shoot at target"}));
    SNode rain(Once(R"(*TYPE "SHOOT" *SHOOT_RAIN 1)"));
    rain.Step();
    EXPECT_EQ(rain.performer.calls, (std::vector<std::string>{"shoot above 1 1"}));
}

TEST(ActionTreeActingNodes, TheOneStepKindsCallTheirOperation)
{
    struct SCase {
        const char* node;
        const char* call;
    };
    const SCase cases[] = {
        {R"(*TYPE "SET_TARGET" *TARGET "FRIEND" *MAX_HEALTH_PERCENT 40)", "target FRIEND 40"},
        {R"(*TYPE "SELF_EVENT" *EVENT "DEAD" *PARAM 3)", "self DEAD 3"},
        {R"(*TYPE "CHILD_EVENT" *EVENT "HIT" *PARAM "N")", "child HIT 7"},
        {R"(*TYPE "WORLD_EVENT" *EVENT "AMBUSH_FINISHED" *PARAM 2.6)", "world AMBUSH_FINISHED 2.6"},
        {R"(*TYPE "SOFT_ENABLE" *ENABLE 0)", "soft off"},
        {R"(*TYPE "PHYSIC_PARAM" *PHYSIC_PARAM "LINEAR_DAMPING" *VALUE 0.75)", "physic 3 0.75"},
        {R"(*TYPE "EVADE")", "evade"},
        {R"(*TYPE "STOP")", "stop"},
    };
    // The table rows keep bare character pointers, so this string has to be a local that outlives
    // the loop over them.
    const std::string disable = "enable " + std::to_string(COMPONENT_STATS) + " off";
    std::vector<SCase> all(std::begin(cases), std::end(cases));
    all.push_back({R"(*TYPE "ENABLE_COMPONENT" *COMPONENT "STATS" *ENABLE 0)", disable.c_str()});
    for (const SCase& test : all) {
        SNode tree(Once(test.node));
        // CHILD_EVENT names the variable N as its parameter, and the call must carry its value 7.
        // It is set before the first step because the node reads it while running.
        tree.performer.variables["N"] = 7.0f;
        ASSERT_NE(tree.root, nullptr) << test.node;
        EXPECT_EQ(tree.StepsUntilDone(1), 1) << test.node;
        EXPECT_EQ(tree.performer.Count(test.call), 1) << test.node << " made " << tree.performer.calls.size();
    }
}

TEST(ActionTreeActingNodes, ActionNodeTimeBoundsItsRun)
{
    struct SCase {
        const char* time;
        int steps; // -1: still running after ten seconds
    };
    // A time of 0 ends in the first step, 2 s take 60 steps and the starting one, and -1 sets no
    // limit, so the node outlasts the 300 steps tried.
    const SCase cases[] = {{"0", 1}, {"2", 61}, {"-1", -1}};
    for (const SCase& test : cases) {
        SNode tree(Once(std::string(R"(*TYPE "ACTION" *TIME )") + test.time));
        ASSERT_NE(tree.root, nullptr);
        const int steps = tree.StepsUntilDone(300);
        if (test.steps < 0)
            EXPECT_EQ(steps, -1) << test.time;
        else
            EXPECT_NEAR(steps, test.steps, 1) << test.time;
    }
}

TEST(ActionTreeActingNodes, DestroyAndSelfDestroyMayAlwaysBeCancelled)
{
    // Each node is used without Once, so Body is the node itself, and it is asked after one step,
    // when it has been started.
    for (const char* node : {R"(*TYPE "DESTROY")", R"(*TYPE "SELF_DESTROY")"}) {
        SNode tree(node);
        tree.Step();
        EXPECT_TRUE(tree.Body().CanBeCancelled()) << node;
    }
    // SPAWN is the counterexample: with no keys and after the same single step it refuses, so the
    // answer above belongs to the destroying kinds and is not a general default.
    SNode spawn(R"(*TYPE "SPAWN")");
    spawn.Step();
    EXPECT_FALSE(spawn.Body().CanBeCancelled());
}

} // namespace
