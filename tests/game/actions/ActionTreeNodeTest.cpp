// Runtime action-tree nodes over a fake performer: starting, stepping,
// finishing and cancelling the control kinds, the reload timer and
// ONLY_ONE_TIME, parallel nodes, and the variable kinds.

#include "core/math/Random.h"
#include "game/actions/ActionTreeNode.h"
#include "tests/game/actions/ActionTreeTestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using ActionTreeTest::AiFile;
using ActionTreeTest::STree;

// Builds small action trees from script text, advances them by fixed time steps and checks what
// they did through the fake performer's variables, write count and read counts. The root loop
// restarts a finished body within the same step, so expected counts include that restart unless a
// long wait holds the tree. Where a test needs the node's own state, it casts the body or a child
// to its runtime class. Random results are checked against a second generator given the same seed,
// which works as long as the tree draws in the same order. The last test swaps an entry in the
// table of node makers and has to put it back.
constexpr float kStep = 1.0f / 30.0f;
// A step that adds up without rounding.
constexpr float kQuarter = 0.25f;

// Changes the first match only. A missing pattern records a failure but returns the text
// unchanged, so the caller carries on with the unedited script.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The node once, then a long wait, so that the root loop does not start it
// again within the step.
std::string Once(const std::string& node)
{
    // The two braced blocks become a sequence, so the node under test is child 0 of the tree's
    // body, not the body itself.
    return "{ " + node + " } { *TYPE \"WAIT\" *TIME 1000 }";
}

// Gives null both for a null node and for one of another class, so callers assert on the result
// before using it.
template <class T> const T* As(const CActionTreeNode* node)
{
    return dynamic_cast<const T*>(node);
}

TEST(ActionTreeNode, CompareOperandsUsesTheTolerance)
{
    struct SCase {
        EActionTreeComparer comparer;
        float a;
        float b;
        bool holds;
    };
    // The near pairs differ by about one millionth and count as equal: 2 is not less than
    // 2.000001, yet 2.000001 is less than or equal to 2. A gap of 0.1 is a real difference. The
    // last row passes a value outside the listed comparers and expects the comparison to hold.
    const SCase cases[] = {
        {ACTION_TREE_LESS, 1.0f, 2.0f, true},
        {ACTION_TREE_LESS, 2.0f, 2.000001f, false},
        {ACTION_TREE_LESS_OR_EQUAL, 2.000001f, 2.0f, true},
        {ACTION_TREE_LESS_OR_EQUAL, 3.0f, 2.0f, false},
        {ACTION_TREE_EQUAL, 5.0f, 5.000001f, true},
        {ACTION_TREE_EQUAL, 5.0f, 5.1f, false},
        {ACTION_TREE_NOT_EQUAL, 5.0f, 5.000001f, false},
        {ACTION_TREE_NOT_EQUAL, 0.0f, 1.0f, true},
        {ACTION_TREE_GREATER, 2.0f, 1.0f, true},
        {ACTION_TREE_GREATER, 2.000001f, 2.0f, false},
        {ACTION_TREE_GREATER_OR_EQUAL, 2.0f, 2.000001f, true},
        {ACTION_TREE_GREATER_OR_EQUAL, 1.0f, 2.0f, false},
        {static_cast<EActionTreeComparer>(17), 1.0f, 2.0f, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CompareOperands(c.comparer, c.a, c.b), c.holds) << c.comparer << " " << c.a << " " << c.b;
}

TEST(ActionTreeNode, ASequenceCompletesEveryChildThatFinishesAtOnceInOneStep)
{
    STree five("{ *TYPE \"SET_VAR\" *VAR \"A\" *VALUE 1 } { *TYPE \"SET_VAR\" *VAR \"B\" *VALUE 2 }"
               "{ *TYPE \"SET_VAR\" *VAR \"C\" *VALUE 3 } { *TYPE \"SET_VAR\" *VAR \"D\" *VALUE 4 }"
               "{ *TYPE \"SET_VAR\" *VAR \"E\" *VALUE 5 }");
    ASSERT_NE(five.root, nullptr);
    five.Step();
    // All five, then the first again: the root loop starts the finished
    // sequence anew within the step.
    EXPECT_EQ(five.performer.writes, 6);
    // The write count alone would not show which children ran; E is set by the last child, so 5
    // proves the sequence got to its end.
    EXPECT_FLOAT_EQ(five.performer.Var("E"), 5.0f);

    STree waitThenSet(AiFile("WaitThenSet.def"));
    ASSERT_NE(waitThenSet.root, nullptr);
    waitThenSet.Step();
    EXPECT_FLOAT_EQ(waitThenSet.performer.Var("DONE"), 1.0f);
    // One write, not two: the restarted sequence stops at its wait and does not reach the
    // assignment again in this step.
    EXPECT_EQ(waitThenSet.performer.writes, 1);
    // The root loop has started the sequence again, at its wait.
    const auto* seq = As<CActionTreeNodeSeq>(waitThenSet.Body());
    ASSERT_NE(seq, nullptr);
    EXPECT_TRUE(seq->IsRunning());
    EXPECT_EQ(seq->GetIndex(), 0u);
}

TEST(ActionTreeNode, ALaterChildStartedWithinAStepIsUpdatedInThatStep)
{
    STree tree("{ *TYPE \"SET_VAR\" *VAR \"A\" } { *TYPE \"WAIT\" *TIME 1 }");
    ASSERT_NE(tree.root, nullptr);
    tree.Step(kStep);
    const auto* seq = As<CActionTreeNodeSeq>(tree.Body());
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(seq->GetIndex(), 1u);
    EXPECT_TRUE(seq->GetChild(1)->IsRunning());
    // The wait starts midway through the step, after the assignment has finished, yet it is
    // charged the whole step and not a remainder.
    EXPECT_FLOAT_EQ(seq->GetChild(1)->GetElapsedTime(), kStep);
    EXPECT_FALSE(seq->GetChild(1)->IsFinished());
}

TEST(ActionTreeNode, AWaitEvaluatesItsTimeAtEveryStart)
{
    STree tree("*TYPE \"WAIT\" *TIME \"PAUSE\"");
    ASSERT_NE(tree.root, nullptr);
    // Reads of PAUSE count the starts of the wait, since the time is evaluated once per start and
    // not at each update.
    tree.performer.variables["PAUSE"] = 0.5f;
    tree.Step(kQuarter);
    EXPECT_EQ(tree.performer.Reads("PAUSE"), 1);
    tree.performer.variables["PAUSE"] = 0.25f;
    tree.Step(kQuarter); // the first run ends at 0.5 s; the second starts
    const auto* wait = As<CActionTreeNodeWait>(tree.Body());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(tree.performer.Reads("PAUSE"), 2);
    // The second run took the new value when it started. It has had no time yet, so it ends in the
    // next step at 0.25 s, and the run after it makes the third read.
    EXPECT_FLOAT_EQ(wait->GetDuration(), 0.25f);
    tree.Step(kQuarter);
    EXPECT_EQ(tree.performer.Reads("PAUSE"), 3);

    // A random time is drawn below the evaluated one.
    STree random(Once("*TYPE \"WAIT\" *TIME 4 *RANDOM_TIME 1"), 77);
    ASSERT_NE(random.root, nullptr);
    // A twin generator with the tree's seed. The match holds only if the wait's draw is the first
    // one the tree makes and uses the same range call, so an added draw during building or
    // starting would break it.
    CRandom expected(77);
    random.Step();
    // The wait under test is child 0 of the sequence that Once builds.
    const auto* drawn = As<CActionTreeNodeWait>(As<CActionTreeNodeSeq>(random.Body())->GetChild(0));
    ASSERT_NE(drawn, nullptr);
    EXPECT_FLOAT_EQ(drawn->GetDuration(), RandomRange(expected, 0.0f, 4.0f));
}

TEST(ActionTreeNode, ForRunsItsBodyTheRoundedNumberOfTimes)
{
    struct SCase {
        const char* iterations;
        float runs;
    };
    // Counts round to the nearest whole number with halves going up here: 2.5 gives 3 runs and 0.4
    // gives none. Negative counts also give none.
    const SCase cases[] = {{"2.5", 3.0f}, {"3", 3.0f}, {"1", 1.0f}, {"0.4", 0.0f}, {"-4", 0.0f}, {"0", 0.0f}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.iterations);
        STree tree(std::string("{ *TYPE \"FOR\" *ITERATIONS ") + c.iterations +
                   " *FOR { *TYPE \"ADD_VAR\" *VAR \"COUNT\" *VALUE 1 } }"
                   "{ *TYPE \"SET_VAR\" *VAR \"DONE\" *VALUE 1 } { *TYPE \"WAIT\" *TIME 1000 }");
        ASSERT_NE(tree.root, nullptr);
        int steps = 0;
        // The cap of 20 turns a loop that does not finish into a failed check instead of a hanging
        // test. DONE is written after the FOR has ended, so COUNT is complete when the loop here
        // exits.
        while (tree.performer.Var("DONE") == 0.0f && steps < 20) {
            tree.Step();
            ++steps;
        }
        EXPECT_FLOAT_EQ(tree.performer.Var("COUNT"), c.runs);
        // No run: finished at the first update.
        if (c.runs == 0.0f) {
            // The number of steps is fixed only for the empty case: the FOR ends and DONE is
            // written within the first step.
            EXPECT_EQ(steps, 1);
        }
    }

    STree nested(AiFile("NestedFor.def"));
    ASSERT_NE(nested.root, nullptr);
    // The fake performer answers names from conditions as well as variables, so an iteration count
    // can come from a condition.
    nested.performer.conditions["INNER"] = 3.0f;
    for (int i = 0; i < 30 && nested.performer.Var("DONE") == 0.0f; ++i)
        nested.Step();
    EXPECT_FLOAT_EQ(nested.performer.Var("COUNT"), 6.0f);
}

TEST(ActionTreeNode, ReloadTimeAndOnlyOneTimeSkipANodeInsideTheRootLoop)
{
    STree tree(AiFile("Reload.def"));
    ASSERT_NE(tree.root, nullptr);
    tree.performer.conditions["ONCE_TIME"] = 0.5f;
    // Reloads in 2 s (8 steps) after its stop in the first step.
    tree.Steps(8, kQuarter);
    EXPECT_FLOAT_EQ(tree.performer.Var("RELOADED"), 1.0f);
    tree.Step(kQuarter);
    EXPECT_FLOAT_EQ(tree.performer.Var("RELOADED"), 2.0f);
    tree.Steps(8, kQuarter);
    EXPECT_FLOAT_EQ(tree.performer.Var("RELOADED"), 3.0f);
    // The wait started once in all that time.
    EXPECT_EQ(tree.performer.Reads("ONCE_TIME"), 1);
}

// A loop's body that could not start when it was restarted (its reload timer
// still ran) starts when the loop next updates it; an idle wait would never
// count as finished otherwise, and the loop would wait on it for ever.
TEST(ActionTreeNode, ALoopStartsABodyThatCouldNotStartOnceItCan)
{
    // The same reloading wait is placed directly under the root loop and inside a FOR, WHILE,
    // SELECT and sequence, because each parent has its own way of restarting a child.
    const char* bodies[] = {
        "*TYPE \"WAIT\" *TIME \"T\" *RELOAD_TIME 0.5",
        "*TYPE \"FOR\" *ITERATIONS 100 *FOR { *TYPE \"WAIT\" *TIME \"T\" *RELOAD_TIME 0.5 }",
        "*TYPE \"WHILE\" *OPERAND1 1 *WHILE { *TYPE \"WAIT\" *TIME \"T\" *RELOAD_TIME 0.5 }",
        "*TYPE \"SELECT\" *SELECT { { *TYPE \"WAIT\" *TIME \"T\" *RELOAD_TIME 0.5 } }",
        "{ *TYPE \"WAIT\" *TIME \"T\" *RELOAD_TIME 0.5 }",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        STree tree(body);
        ASSERT_NE(tree.root, nullptr);
        tree.performer.variables["T"] = 0.25f;
        // Runs of 0.25 s, each followed by 0.5 s of reload: one start per
        // 0.75 s or so, never none.
        tree.Steps(24, kQuarter);
        // 24 steps make 6 s. At 0.75 s per cycle that would be 8 starts; if each cycle loses one
        // more step it takes 1 s, which still gives 6.
        EXPECT_GE(tree.performer.Reads("T"), 6);
    }
}

TEST(ActionTreeNode, IfKeepsABranchThatMayNotBeCancelledAndSwitchesFromOneThatMay)
{
    STree kept(AiFile("IfElse.def"));
    ASSERT_NE(kept.root, nullptr);
    kept.performer.variables["FLAG"] = 1.0f;
    kept.Step(kQuarter);
    EXPECT_FLOAT_EQ(kept.performer.Var("IF_RUNS"), 1.0f);
    kept.performer.variables["FLAG"] = 0.0f;
    // These steps bring the total to 1 s. The condition already fails in the first of them, but
    // the running branch is left to finish.
    kept.Steps(3, kQuarter); // the if-branch's wait ends: the IF ends with it
    EXPECT_FLOAT_EQ(kept.performer.Var("ELSE_RUNS"), 0.0f);
    const auto* branch = As<CActionTreeNodeIf>(kept.Body());
    ASSERT_NE(branch, nullptr);
    // The IF picks its branch when updated, not when started, so after its restart it has no
    // current child until the next step.
    EXPECT_EQ(branch->GetCurrent(), nullptr);
    kept.Step(kQuarter); // the root loop's next run of the IF
    EXPECT_FLOAT_EQ(kept.performer.Var("ELSE_RUNS"), 1.0f);
    EXPECT_FLOAT_EQ(kept.performer.Var("IF_RUNS"), 1.0f);

    // Flipping the key in the same script leaves cancelability as the only difference between the
    // two trees.
    STree switched(Replace(AiFile("IfElse.def"), "*CANCELABLE 0", "*CANCELABLE 1"));
    ASSERT_NE(switched.root, nullptr);
    switched.performer.variables["FLAG"] = 1.0f;
    switched.Step(kQuarter);
    switched.performer.variables["FLAG"] = 0.0f;
    // Here the switch takes a single step: the update that sees the condition fail drops the first
    // branch and runs the other.
    switched.Step(kQuarter);
    EXPECT_FLOAT_EQ(switched.performer.Var("IF_RUNS"), 1.0f);
    EXPECT_FLOAT_EQ(switched.performer.Var("ELSE_RUNS"), 1.0f);
}

TEST(ActionTreeNode, IfWithoutElseFinishesAtOnceWhenItsConditionFails)
{
    STree tree(AiFile("IfWithoutElse.def"));
    ASSERT_NE(tree.root, nullptr);
    tree.Step();
    EXPECT_FLOAT_EQ(tree.performer.Var("RAN"), 0.0f);
    // Each step adds one pass, with the branch skipped or run, so a failed condition does not hold
    // up what follows the IF.
    EXPECT_FLOAT_EQ(tree.performer.Var("PASSES"), 1.0f);
    tree.performer.variables["FLAG"] = 1.0f;
    tree.Step();
    EXPECT_FLOAT_EQ(tree.performer.Var("RAN"), 1.0f);
    EXPECT_FLOAT_EQ(tree.performer.Var("PASSES"), 2.0f);
}

TEST(ActionTreeNode, WhileLoopsItsBodyUntilItsOwnTimeOut)
{
    STree tree(AiFile("WhileTimeOut.def"));
    ASSERT_NE(tree.root, nullptr);
    // Body runs start at 0, 1, 2, 3 and 4 s, and once more in the step that
    // ends at 5 s.
    tree.Steps(20, kQuarter);
    // Restarting reuses the node objects, so this pointer stays good across the loop's later runs.
    const CActionTreeNode* loop = tree.Body();
    EXPECT_FLOAT_EQ(tree.performer.Var("RUNS"), 6.0f);
    // The step that reaches the limit still counts as part of this run and even restarts the body.
    // The time-out takes effect at the next update, when the elapsed time goes back to 0.
    EXPECT_FLOAT_EQ(loop->GetElapsedTime(), 5.0f);
    // Timed out: the body may be cancelled, so the WHILE ends and the root
    // loop runs it anew.
    tree.Step(kQuarter);
    EXPECT_FLOAT_EQ(loop->GetElapsedTime(), 0.0f);
    EXPECT_FLOAT_EQ(tree.performer.Var("RUNS"), 7.0f);
}

TEST(ActionTreeNode, WhileLetsABodyThatMayNotBeCancelledFinishAfterItsConditionFails)
{
    STree tree(Replace(AiFile("WhileTimeOut.def"), "*CANCELABLE 1", "*CANCELABLE 0"));
    ASSERT_NE(tree.root, nullptr);
    // Step 21 is where the cancellable version above started over; here the loop is still in its
    // first run after it.
    tree.Steps(21, kQuarter);
    // The body's last run started in step 20 and ends in step 24; it is
    // updated, not restarted, meanwhile.
    tree.Steps(2, kQuarter);
    const CActionTreeNode* loop = tree.Body();
    EXPECT_FLOAT_EQ(tree.performer.Var("RUNS"), 6.0f);
    // 5.75 s, well past the time-out, shows that the loop's own clock keeps running while it waits
    // for the body. Multiples of a quarter are exact in a float.
    EXPECT_FLOAT_EQ(loop->GetElapsedTime(), 23 * kQuarter);
    // Step 24 ends the body, and with it the WHILE. The root loop starts both again in that same
    // step, hence the seventh run.
    tree.Step(kQuarter);
    EXPECT_FLOAT_EQ(loop->GetElapsedTime(), 0.0f);
    EXPECT_FLOAT_EQ(tree.performer.Var("RUNS"), 7.0f);
}

TEST(ActionTreeNode, SelectRunsTheRoundedCaseOrTheDefault)
{
    const std::string cases = " *SELECT { { *TYPE \"SET_VAR\" *VAR \"PICK\" *VALUE 0 }"
                              " { *TYPE \"SET_VAR\" *VAR \"PICK\" *VALUE 1 }"
                              " { *TYPE \"SET_VAR\" *VAR \"PICK\" *VALUE 2 } }";
    const std::string fallback = " *DEFAULT { *TYPE \"SET_VAR\" *VAR \"PICK\" *VALUE 9 }";
    struct SCase {
        const char* value;
        bool withDefault;
        int writes;
        float pick;
    };
    // Halves round away from zero: 1.5 picks case 2, and -0.5 becomes -1, which is outside the
    // list and falls to the default, while -0.4 becomes 0. The value 3 is one past the last case.
    // Without a default, an index outside the list runs nothing.
    const SCase table[] = {
        {"1.5", true, 1, 2.0f}, {"-0.4", true, 1, 0.0f}, {"-0.5", true, 1, 9.0f}, {"2.4", false, 1, 2.0f},
        {"7", true, 1, 9.0f},   {"7", false, 0, 0.0f},   {"3", false, 0, 0.0f},
    };
    for (const SCase& c : table) {
        SCOPED_TRACE(std::string(c.value) + (c.withDefault ? " with default" : ""));
        STree tree("{ *TYPE \"SELECT\" *VALUE " + std::string(c.value) + cases + (c.withDefault ? fallback : "") +
                   " } { *TYPE \"ADD_VAR\" *VAR \"AFTER\" *VALUE 1 } { *TYPE \"WAIT\" *TIME 1000 }");
        ASSERT_NE(tree.root, nullptr);
        tree.Step();
        EXPECT_FLOAT_EQ(tree.performer.Var("PICK"), c.pick);
        // Finished at the first update either way.
        EXPECT_FLOAT_EQ(tree.performer.Var("AFTER"), 1.0f);
        // The extra write is the one to AFTER. The count tells a PICK that was set to 0 from a
        // PICK that was not written, which also reads as 0.
        EXPECT_EQ(tree.performer.writes, c.writes + 1);
    }

    // An empty case list leaves nothing to draw from, so even a random SELECT goes to its default.
    STree none(Once("*TYPE \"SELECT\" *RANDOM 1 *SELECT { }" + fallback));
    ASSERT_NE(none.root, nullptr);
    none.Step();
    EXPECT_FLOAT_EQ(none.performer.Var("PICK"), 9.0f);

    for (std::uint32_t seed : {1u, 2u, 3u, 99u}) {
        STree random(Once(AiFile("SelectRandom.def")), seed);
        ASSERT_NE(random.root, nullptr);
        CRandom expected(seed);
        random.Step();
        // PICK has to equal the index that the twin generator draws. Several seeds make a chance
        // match with a fixed case unlikely.
        EXPECT_FLOAT_EQ(random.performer.Var("PICK"), static_cast<float>(expected.RangeInt(0, 2))) << seed;
    }
}

TEST(ActionTreeNode, SetVarDrawsWithinItsBounds)
{
    // With the bounds the wrong way round, the result is the minimum, 3, and the bounds are not
    // swapped.
    STree reversed(Once("*TYPE \"SET_VAR\" *VAR \"V\" *RANDOM 1 *INTEGER 1 *MIN_VALUE 3 *MAX_VALUE 1"));
    ASSERT_NE(reversed.root, nullptr);
    reversed.Step();
    EXPECT_FLOAT_EQ(reversed.performer.Var("V"), 3.0f);

    // Integer bounds are rounded before the draw, 1.4 to 1, and a bound may be a name that the
    // performer resolves, here TOP at 6.
    STree integer(Once("*TYPE \"SET_VAR\" *VAR \"V\" *RANDOM 1 *INTEGER 1 *MIN_VALUE 1.4 *MAX_VALUE \"TOP\""), 5);
    ASSERT_NE(integer.root, nullptr);
    integer.performer.conditions["TOP"] = 6.0f;
    CRandom expected(5);
    integer.Step();
    EXPECT_FLOAT_EQ(integer.performer.Var("V"), static_cast<float>(expected.RangeInt(1, 6)));

    // With RANDOM set the fixed value of 100 plays no part, and without INTEGER the draw is a real
    // number between the bounds.
    STree real(Once("*TYPE \"SET_VAR\" *VAR \"V\" *RANDOM 1 *MIN_VALUE 2 *MAX_VALUE 4 *VALUE 100"), 8);
    ASSERT_NE(real.root, nullptr);
    CRandom same(8);
    real.Step();
    EXPECT_FLOAT_EQ(real.performer.Var("V"), RandomRange(same, 2.0f, 4.0f));

    // A condition is not overwritten, and an unknown name reads as 0.
    STree plain("{ *TYPE \"SET_VAR\" *VAR \"HEALTH\" *VALUE 5 } { *TYPE \"SET_VAR\" *VAR \"V\" *VALUE \"NOTHING\" }");
    ASSERT_NE(plain.root, nullptr);
    plain.performer.conditions["HEALTH"] = 50.0f;
    // Starting V at 4 makes the final 0 proof of a write, since an absent variable would read as 0
    // too.
    plain.performer.variables["V"] = 4.0f;
    plain.Step();
    EXPECT_EQ(plain.performer.variables.count("HEALTH"), 0u);
    EXPECT_FLOAT_EQ(plain.performer.Var("V"), 0.0f);
}

TEST(ActionTreeNode, ArithmeticKindsCombineTheCurrentValue)
{
    struct SCase {
        const char* kind;
        float start;
        const char* value;
        float expected;
    };
    // A leading minus negates a named value: 2 plus -4 gives -2. MOD_VAR rounds both operands to
    // integers and the remainder takes the sign of the left one: -7 by 3 gives -1, 7 by -3 gives
    // 1, and 7.6 by 2.5 becomes 8 by 3, which gives 2. A divisor that rounds to 0 leaves the
    // variable as it was.
    const SCase cases[] = {
        {"ADD_VAR", 2.0f, "3", 5.0f},
        {"ADD_VAR", 2.0f, "\"-STEP\"", -2.0f},
        {"MUL_VAR", 2.0f, "1.5", 3.0f},
        {"MUL_VAR", 2.0f, "\"STEP\"", 8.0f},
        {"MOD_VAR", -7.0f, "3", -1.0f},
        {"MOD_VAR", 7.0f, "-3", 1.0f},
        {"MOD_VAR", 7.6f, "2.5", 2.0f},
        {"MOD_VAR", 5.0f, "0.4", 5.0f}, // rounds to 0: unchanged
        {"MOD_VAR", -7.0f, "0", -7.0f},
        // The lowest integer by -1 has no quotient; its remainder is 0.
        {"MOD_VAR", -3.0e9f, "-1", 0.0f},
        {"MOD_VAR", static_cast<float>(INT_MIN), "-1", 0.0f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.start) + " " + c.value);
        STree tree(Once(std::string("*TYPE \"") + c.kind + "\" *VAR \"X\" *VALUE " + c.value));
        ASSERT_NE(tree.root, nullptr);
        tree.performer.variables["X"] = c.start;
        tree.performer.conditions["STEP"] = 4.0f;
        tree.Step();
        EXPECT_FLOAT_EQ(tree.performer.Var("X"), c.expected);
    }
    // An absent variable counts as 0.
    STree fresh(Once("*TYPE \"ADD_VAR\" *VAR \"NEW\" *VALUE 2"));
    ASSERT_NE(fresh.root, nullptr);
    fresh.Step();
    EXPECT_FLOAT_EQ(fresh.performer.Var("NEW"), 2.0f);
}

TEST(ActionTreeNode, AParallelWaitRunsUntilItsOwnerStops)
{
    STree tree(AiFile("ParallelWait.def"));
    ASSERT_NE(tree.root, nullptr);
    tree.Steps(3, kQuarter);
    const CActionTreeNode* seq = tree.Body();
    const CActionTreeNode* parallel = seq->GetParallel();
    ASSERT_NE(parallel, nullptr);
    EXPECT_TRUE(parallel->IsRunning());
    EXPECT_FLOAT_EQ(parallel->GetElapsedTime(), 0.75f);
    // A parallel node can be running and finished at once: reaching its time does not stop it, and
    // its clock goes on until the owner ends.
    EXPECT_TRUE(parallel->IsFinished());
    // The sequence ends with its wait; the root runs it anew.
    tree.Step(kQuarter);
    EXPECT_TRUE(parallel->IsRunning());
    // The fourth step completes 1 s. The owner's restart stops the parallel node and starts it
    // again, so its clock is back at 0.
    EXPECT_FLOAT_EQ(parallel->GetElapsedTime(), 0.0f);
    // HasRun keeps its value over a restart; it tells of an earlier run, not of the present one.
    EXPECT_TRUE(parallel->HasRun());
}

TEST(ActionTreeNode, AParallelNodesTimersRunOnlyInsideItsOwner)
{
    STree tree("*TYPE \"SEQUENCE\" *PARALLEL { *TYPE \"WAIT\" *TIME 0 *RELOAD_TIME 2 } { *TYPE \"WAIT\" *TIME 0.5 }");
    ASSERT_NE(tree.root, nullptr);
    tree.Steps(2, kQuarter); // the sequence ends and starts again: its parallel wait reloads
    const CActionTreeNode* parallel = tree.Body()->GetParallel();
    ASSERT_NE(parallel, nullptr);
    EXPECT_FALSE(parallel->IsRunning());
    // The timer is set when the owner stops the node, in this same step, and is not counted down
    // until the next one. That is why it reads the full 2 s.
    EXPECT_FLOAT_EQ(parallel->GetReloadTimer(), 2.0f);
    tree.Step(kQuarter);
    EXPECT_FLOAT_EQ(parallel->GetReloadTimer(), 1.75f);
    // Once its owner stops, nothing counts it down.
    tree.root->Stop();
    tree.root->UpdateTimers(kQuarter);
    EXPECT_FLOAT_EQ(parallel->GetReloadTimer(), 1.75f);
}

TEST(ActionTreeNode, ANodeThatCannotRunIsFinishedCancellableAndRefusesToStart)
{
    const auto def = ActionTreeTest::LoadTree("*TYPE \"WAIT\" *TIME 5 *RELOAD_TIME \"COOL\" *CANCELABLE 0");
    ASSERT_NE(def, nullptr);
    TestSupport::CFakeActionPerformer performer;
    performer.variables["COOL"] = 1.0f;
    // Built without a root loop, so no parent restarts the node and a refused start can be seen.
    // The node is declared after the definition and the performer that it was given, so it is
    // destroyed before them.
    std::unique_ptr<CActionTreeNode> wait(
        CreateActionTreeNode(&performer, ActionTreeTest::Body(def.get()), nullptr));
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->GetName(), "ROOT-WAIT");
    EXPECT_TRUE(wait->Start());
    EXPECT_FALSE(wait->IsFinished());
    EXPECT_FALSE(wait->CanBeCancelled()); // the key decides
    wait->Stop();
    EXPECT_FLOAT_EQ(wait->GetReloadTimer(), 1.0f); // evaluated at the stop
    EXPECT_FALSE(wait->CanRun());
    EXPECT_FALSE(wait->Start());
    EXPECT_FALSE(wait->IsRunning());
    // While it reloads, the node counts as finished and cancellable even with CANCELABLE 0, so a
    // parent is not blocked by a child that cannot run.
    EXPECT_TRUE(wait->IsFinished());
    EXPECT_TRUE(wait->CanBeCancelled());
    // This leaves about 0.000005 s on the timer, which CanRun treats as nothing left.
    wait->UpdateTimers(0.999995f); // within the tolerance of 0
    EXPECT_TRUE(wait->CanRun());
    // Counting down by more than what is left stops at 0 and does not go negative.
    wait->UpdateTimers(5.0f);
    EXPECT_FLOAT_EQ(wait->GetReloadTimer(), 0.0f);
    // Update and Stop do nothing while idle.
    wait->Update(1.0f);
    EXPECT_FLOAT_EQ(wait->GetElapsedTime(), 0.0f);
}

TEST(ActionTreeNode, CancellingIsAskedOfTheCurrentChildUnlessTheKeyIsGiven)
{
    struct SCase {
        const char* text;
        bool cancellable;
    };
    // A plain wait refuses to be cancelled unless its key allows it. Sequences, FOR, IF and WHILE
    // pass the question to the child they are running, but a key on the sequence itself wins over
    // its child's answer, as the fourth row shows.
    const SCase cases[] = {
        {"*TYPE \"WAIT\" *TIME 5", false},
        {"*TYPE \"WAIT\" *TIME 5 *CANCELABLE 1", true},
        {"{ *TYPE \"WAIT\" *TIME 5 *CANCELABLE 1 } { *TYPE \"WAIT\" }", true},
        {"*CANCELABLE 0 { *TYPE \"WAIT\" *TIME 5 *CANCELABLE 1 } { *TYPE \"WAIT\" }", false},
        {"*TYPE \"FOR\" *ITERATIONS 2 *FOR { *TYPE \"WAIT\" *TIME 5 }", false},
        {"*TYPE \"FOR\" *ITERATIONS 2 *FOR { *TYPE \"WAIT\" *TIME 5 *CANCELABLE 1 }", true},
        {"*TYPE \"IF\" *OPERAND1 1 *IF { *TYPE \"WAIT\" *TIME 5 *CANCELABLE 1 }", true},
        {"*TYPE \"WHILE\" *OPERAND1 1 *WHILE { *TYPE \"NULL\" }", true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        STree tree(c.text);
        ASSERT_NE(tree.root, nullptr);
        // One step is needed before asking, because the IF has no current child until its first
        // update.
        tree.Step();
        EXPECT_EQ(tree.Body()->CanBeCancelled(), c.cancellable);
        // The root loop has no key of its own here, so it gives the same answer as its body.
        EXPECT_EQ(tree.root->CanBeCancelled(), c.cancellable);
    }
}

TEST(ActionTreeNode, StoppingTheRootStopsEveryRunningNode)
{
    STree tree("*TYPE \"IF\" *OPERAND1 1 *IF { { *TYPE \"SET_VAR\" } { *TYPE \"WAIT\" *TIME 5 } }");
    ASSERT_NE(tree.root, nullptr);
    tree.Step();
    const auto* branch = As<CActionTreeNodeIf>(tree.Body());
    ASSERT_NE(branch, nullptr);
    // Taken before the stop because GetCurrent is null afterwards. The node itself stays alive, so
    // its state can still be checked.
    const CActionTreeNode* current = branch->GetCurrent();
    ASSERT_NE(current, nullptr);
    const CActionTreeNode* wait = As<CActionTreeNodeSeq>(current)->GetChild(1);
    EXPECT_TRUE(wait->IsRunning());
    tree.root->Stop();
    EXPECT_FALSE(tree.root->IsRunning());
    EXPECT_FALSE(branch->IsRunning());
    EXPECT_FALSE(current->IsRunning());
    EXPECT_FALSE(wait->IsRunning());
    EXPECT_EQ(branch->GetCurrent(), nullptr);
    // Started again, the tree begins from its start.
    tree.Step();
    // The second write shows that the inner sequence began at its first child again and did not
    // resume at the wait where it was stopped.
    EXPECT_EQ(tree.performer.writes, 2);
}

// A runtime class whose kind differs from its definition's fails Init.
class CMismatchedNode final : public CActionTreeNode {
public:
    using CActionTreeNode::CActionTreeNode;
    // The class is registered below for STOP definitions but reports NULL, and that disagreement
    // is what Init rejects.
    EActionTreeNodeType GetType() const override { return ACTION_TREE_NULL; }

protected:
    bool OnStart() override { return true; }
    bool HasFinished() const override { return true; }
    bool IsCancelable() const override { return true; }
};

CActionTreeNode* MakeMismatched(IActionPerformer* performer, const CActionTreeNodeDef* def, CActionTreeNode* parent)
{
    return new CMismatchedNode(performer, def, parent);
}

TEST(ActionTreeNode, ANodeThatFailsItsInitIsLeftOutOfAListAndFailsAnyOtherParent)
{
    // Registering returns the maker it replaces, which is kept so that it can be restored at the
    // end.
    const FActionTreeNodeMaker previous = RegisterActionTreeNodeKind(ACTION_TREE_STOP, &MakeMismatched);
    struct SCase {
        const char* text;
        bool builds;
        std::uint32_t children;
    };
    // Only lists drop the bad node: a sequence keeps its other child, and a SELECT builds with no
    // cases left. A single slot such as a FOR body, an ELSE, a DEFAULT or a PARALLEL makes its
    // parent fail, and the failure goes up to the root.
    const SCase cases[] = {
        {"*TYPE \"STOP\"", false, 0},
        {"{ *TYPE \"STOP\" } { *TYPE \"WAIT\" }", true, 1},
        {"*TYPE \"FOR\" *FOR { *TYPE \"STOP\" }", false, 0},
        {"*TYPE \"IF\" *ELSE { *TYPE \"STOP\" }", false, 0},
        {"*TYPE \"SELECT\" *DEFAULT { *TYPE \"STOP\" }", false, 0},
        {"*TYPE \"SELECT\" *SELECT { { *TYPE \"STOP\" } }", true, 0},
        {"*TYPE \"WAIT\" *PARALLEL { *TYPE \"STOP\" }", false, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.text);
        STree tree(c.text);
        // The definition has to load in each row, so that a missing root is due to building the
        // runtime nodes and not to parsing.
        ASSERT_NE(tree.def, nullptr);
        EXPECT_EQ(tree.root != nullptr, c.builds);
        // The root is tested first because there is no body to ask about when building failed. The
        // child count is checked for sequences only.
        if (tree.root && tree.Body()->GetType() == ACTION_TREE_SEQUENCE) {
            EXPECT_EQ(As<CActionTreeNodeSeq>(tree.Body())->GetChildCount(), c.children);
        }
    }
    // The table of makers is shared by the whole program, so leaving the replacement in place
    // would break STOP nodes in tests that run later.
    RegisterActionTreeNodeKind(ACTION_TREE_STOP, previous);
    // Also covers a kind value outside the table, for which registration hands back null.
    EXPECT_EQ(RegisterActionTreeNodeKind(static_cast<EActionTreeNodeType>(40), &MakeMismatched), nullptr);
}

} // namespace
