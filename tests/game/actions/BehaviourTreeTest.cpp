/*
 * Spawns characters driven by behaviour trees in a small drawn level and checks what the trees
 * decide, how long they wait and how the characters move. The fixture writes one archetype per
 * brain setting before the world starts; tests then spawn an entity, place a foe at a chosen
 * distance and tick. Most trees count their evaluations in the variable PASSES, so a tick that
 * slept, waited, idled or walked home shows as a count that did not grow. Other tests skip the
 * tree and call brain actions, operands or idle states directly.
 */
#include "game/actions/BehaviourTree.h"
#include "game/actions/ComponentBehaviourTree.h"
#include "game/actions/IdleState.h"
#include "game/components/ComponentStats.h"
#include "game/world/Archetype.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "tests/game/components/NavigationTestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

// Room 1 of the drawn level: x 18..30, z 2..14; room 0: x 2..14, with a
// wall at x 8..10, z 6..10.
constexpr CVector3 kRoom1{19.0f, 0.0f, 12.0f};

// One row becomes one archetype. The name serves both as the archetype's name and as its file
// name, so it must be unique; brainParams is pasted unchanged into the parameters of the brain
// component.
struct SBrainKind {
    const char* name;
    const char* brainParams;
    // Written into the body as GRAVITY_MOD. Only BT_JUMPER, the archetype of the chase jump test,
    // has it at 1.
    float gravity;
};

// One test archetype per brain setting, all with the same body.
constexpr SBrainKind kBrainKinds[] = {
    {"BT_NODES", R"(*BEHAVIOUR_TREE "AI/Behaviour/Nodes.bt" *IGNORE_INACTIVE 1)", 0.0f},
    {"BT_COUNT", R"(*BEHAVIOUR_TREE "AI/Behaviour/Count.bt")", 0.0f},
    {"BT_AWAKE", R"(*BEHAVIOUR_TREE "AI/Behaviour/Count.bt" *IGNORE_INACTIVE 1)", 0.0f},
    {"BT_RADII", R"(*BEHAVIOUR_TREE "AI/Behaviour/Count.bt" *ACTIVATE_RADIUS 5 *DEFENSE_RADIUS 8
                    *DEFAULT_IDLE "PATROL")",
     0.0f},
    {"BT_DELAY", R"(*BEHAVIOUR_TREE "AI/Behaviour/Count.bt" *INITIAL_DELAY 2 *IGNORE_INACTIVE 1)", 0.0f},
    {"BT_WAIT", R"(*BEHAVIOUR_TREE "AI/Behaviour/Wait.bt" *IGNORE_INACTIVE 1)", 0.0f},
    {"BT_JUMPER", R"(*BEHAVIOUR_TREE "AI/Behaviour/Wait.bt")", 1.0f},
};

// Reads relative to the source directory, not the working directory. A file that cannot be opened
// gives an empty string and no error here, so a wrong path only shows later, when the definition
// is missing.
std::string ReadSource(const std::string& path)
{
    std::ifstream in(std::string(FJT_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BehaviourTreeTest : public NavigationTest::NavigationWorld {
protected:
    // The constructor runs before SetUp, so the choice of the real behaviour tree brain is in
    // place by the time the fixture sets up its world.
    BehaviourTreeTest() { UseGameClasses(COMPONENT_BRAIN_BEHAVIOUR_TREE); }
    void RegisterMoreClasses() override
    {
        NavigationWorld::RegisterMoreClasses();
        // The existing test index is kept and extended, so that archetypes such as NAV_THREAT and
        // NAV_FIGHTER can still be spawned beside the new ones.
        std::string index = ReadSource("tests/game/data/DataCommon/Archetypes/Index.def");
        for (const SBrainKind& kind : kBrainKinds) {
            const std::string path = std::string("Archetypes/BehaviourTree/") + kind.name + ".def";
            Rewrite(path, std::string("*NAME \"") + kind.name + R"("
*ENTITY_PROFILE "CHARACTERS"
*DEFAULT_ENTITY_TEAM "ENEMIES"
*ALLWAYS_UPDATE 1
*COMPONENTS
{
    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "CAPSULE" *RADIUS 0.4 *HEIGHT 2 *LINEAR_DAMPING 0 *GRAVITY_MOD )" +
                              std::to_string(kind.gravity) + R"( } }
    { *COMPONENT "STATS" *PARAMS { *HEALTH 100 *MOVEMENT_SPEED 4 *JUMP_HEIGHT 3 } }
    { *COMPONENT "TAKE_DAMAGE" }
    { *COMPONENT "NAVIGATION" }
    { *COMPONENT "BRAIN_BEHAVIOUR_TREE" *PARAMS { )" + kind.brainParams +
                              " } }\n}\n");
            // An archetype file needs its entry in the index as well; each one written here is
            // therefore added to the list.
            index += "{ *FILE \"" + path + "\" }\n";
        }
        // The shipped enemy, its tree and its stroke as they stand.
        Rewrite("AI/Grunt.bt", ReadSource("data/AI/Grunt.bt"));
        // Deeper than any tree needs: refused, not recursed into.
        std::string deep = "{ *TYPE \"ASSIGN\" *PARAMS { *VAR \"DEEP\" *VALUE 1 } }";
        // Each round wraps the text in one more MULTI. After 65 rounds the ASSIGN lies deeper than
        // the 64 levels the loader's message names, so this file goes over the limit by nesting
        // alone and has no other fault.
        for (int i = 0; i < 65; ++i)
            deep = "{ *TYPE \"MULTI\" *PARAMS { " + deep + " } }";
        Rewrite("AI/Behaviour/TooDeep.bt", deep);
        // The drawn level has no zones to wake it: it updates always.
        Rewrite("Archetypes/BehaviourTree/EnemyBt.def", ReadSource("data/Archetypes/EnemyBt.def") + "*ALLWAYS_UPDATE 1\n");
        Rewrite("Archetypes/BehaviourTree/EnemyAttack.def", ReadSource("data/Archetypes/EnemyAttack.def"));
        index += "{ *FILE \"Archetypes/BehaviourTree/EnemyAttack.def\" }\n";
        index += "{ *FILE \"Archetypes/BehaviourTree/EnemyBt.def\" }\n";
        // Written last, when the index text has gathered all its entries.
        Rewrite("Archetypes/Index.def", index);
    }

    // Gives null both for a destroyed entity and for one whose brain is of another kind, so tests
    // that depend on the tree assert it first.
    static CComponentBehaviourTree* Tree(const CHandle<CEntity>& entity)
    {
        return entity.Get() ? dynamic_cast<CComponentBehaviourTree*>(
                                  entity.Get()->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_BEHAVIOUR_TREE))
                            : nullptr;
    }
    // Looks without touching: GetOperandValue would create a missing variable, while this reports
    // -1 for it. Names that begin with TIMER are looked up among the timers, the same split
    // SetVariable makes. A variable that really holds -1 cannot be told from a missing one.
    static float Var(CComponentBehaviourTree* tree, const std::string& name)
    {
        const auto& store = name.rfind("TIMER", 0) == 0 ? tree->GetTimers() : tree->GetVariables();
        const auto found = store.find(name);
        return found == store.end() ? -1.0f : found->second;
    }
    // A player-side character that stands still.
    CHandle<CEntity> Foe(const CVector3& at) { return Spawn("NAV_THREAT", at); }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    static DefinitionBlock::CDefNodeRef Block(const std::string& text)
    {
        DefinitionBlock::CDefNodeRef block;
        EXPECT_TRUE(block.LoadDefFromMemory("test", text.data(), text.size(), -1));
        return block;
    }
    // A tree definition read from a component block.
    std::unique_ptr<CComponentBehaviourTreeDef> LoadDef(const std::string& params, bool& ok)
    {
        // The result of Load is handed back apart from the definition, so a test can also inspect
        // what a failed load left behind.
        auto def = std::make_unique<CComponentBehaviourTreeDef>(world.GetArchetypeManager());
        ok = def->Load(Block(params), "HOLDER");
        return def;
    }
};

TEST_F(BehaviourTreeTest, NamesReadByTheirTables)
{
    EXPECT_EQ(BehaviourNodeTypeFromName("CONDITION"), BEHAVIOUR_NODE_CONDITION);
    EXPECT_EQ(BehaviourNodeTypeFromName("MULTI"), BEHAVIOUR_NODE_MULTI);
    EXPECT_EQ(BehaviourNodeTypeFromName("SEQUENCE"), BEHAVIOUR_NODE_UNKNOWN);
    EXPECT_EQ(BehaviourComparerFromName("GREATER_OR_EQUAL"), BEHAVIOUR_COMPARER_GREATER_OR_EQUAL);
    // Comparers differ from the other tables: an unknown name falls back to LESS, where unknown
    // nodes, actions and idle states give a value of their own.
    EXPECT_EQ(BehaviourComparerFromName("ABOUT"), BEHAVIOUR_COMPARER_LESS);
    EXPECT_EQ(BrainActionFromName("ANIM"), BRAIN_ACTION_ANIM);
    EXPECT_EQ(BrainActionFromName("WAIT"), BRAIN_ACTION_WAIT);
    EXPECT_EQ(BrainActionFromName("wait"), BRAIN_ACTION_NONE);
    EXPECT_FALSE(BrainActionEndsIdle(BRAIN_ACTION_IDLE));
    // Even an action that merely stops the movement ends an idle state; IDLE itself must not, or a
    // repeated IDLE would restart the patrol it asks for.
    EXPECT_TRUE(BrainActionEndsIdle(BRAIN_ACTION_STOP_MOVEMENT));
    EXPECT_EQ(IdleStateTypeFromName("PATROL"), IDLE_STATE_PATROL);
    EXPECT_EQ(IdleStateTypeFromName("EXAMPLE"), IDLE_STATE_EXAMPLE);
    EXPECT_EQ(IdleStateTypeFromName("ROAM"), IDLE_STATE_NONE);
}

TEST_F(BehaviourTreeTest, EveryNodeKindRunsInFileOrderAndInitRunsOnce)
{
    const CHandle<CEntity> entity = Spawn("BT_NODES", kRoom1);
    CComponentBehaviourTree* tree = Tree(entity);
    ASSERT_NE(tree, nullptr);
    // No tick has passed yet, so these values come from the INIT nodes, which run while the entity
    // is spawned. INC_FALSE starts at 3 so that its later 0 is visibly a change, and PASSES at -1
    // means that it does not exist yet.
    EXPECT_EQ(Var(tree, "INIT_RUNS"), 1.0f);
    EXPECT_EQ(Var(tree, "INC_FALSE"), 3.0f);
    EXPECT_EQ(Var(tree, "PASSES"), -1.0f);

    Ticks(3);
    EXPECT_EQ(Var(tree, "PASSES"), 3.0f);
    EXPECT_EQ(Var(tree, "INIT_RUNS"), 1.0f);
    // The INIT of a node inside an INIT list never runs.
    EXPECT_EQ(Var(tree, "NESTED_INIT"), -1.0f);
    // 5 and 5.000001 are equal within the tolerance.
    EXPECT_EQ(Var(tree, "EQUAL_YES"), 3.0f);
    // Still missing after three passes: the branch for unequal values was not taken even once.
    EXPECT_EQ(Var(tree, "EQUAL_NO"), -1.0f);
    // The condition sees the assignment made earlier in the same pass.
    EXPECT_EQ(Var(tree, "SAME_PASS"), 3.0f);
    // A variable that did not exist counts from 0, so three decrements give -3.
    EXPECT_EQ(Var(tree, "DOWN"), -3.0f);
    // INC present but false: VALUE is not read, the variable becomes 0.
    EXPECT_EQ(Var(tree, "INC_FALSE"), 0.0f);
    // The value is random, so only its bounds can be checked.
    const float ten = Var(tree, "RANDOM_TEN");
    EXPECT_GE(ten, 0.0f);
    EXPECT_LE(ten, 10.0f);
    // The bound is the health percentage: at full health, up to 100.
    const float health = Var(tree, "RANDOM_HEALTH");
    EXPECT_GE(health, 0.0f);
    EXPECT_LE(health, 100.0f);
    // An unknown comparer is LESS: 3 < 2 fails.
    EXPECT_EQ(Var(tree, "READ_AS_LESS"), 0.0f);
}

TEST_F(BehaviourTreeTest, AMalformedNodeAnywhereFailsTheWholeTreeWithOneLine)
{
    // Each file carries one fault, paired with a piece of the message it must cause. BadInit and
    // BadNo expect the same messages as NoValue and NoAction, which shows that INIT lists and NO
    // branches are checked as strictly as the rest.
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"NoAction.bt", "ACTION without ACTION"},
        {"UnknownAction.bt", "unknown brain action \"DANCE\""},
        {"NoVar.bt", "ASSIGN without VAR"},
        {"NoValue.bt", "without INC, DEC or VALUE"},
        {"NoComparer.bt", "CONDITION without"},
        {"BadType.bt", "unknown TYPE \"SEQUENCE\""},
        {"BadInit.bt", "without INC, DEC or VALUE"},
        {"BadNo.bt", "ACTION without ACTION"},
        {"NoRoot.bt", "no tree block"},
        {"Missing.bt", "cannot read"},
        {"TooDeep.bt", "nested deeper than 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Starts as true, so the false below can only come from Load.
        bool ok = true;
        // The capture encloses the load alone, because the test counts line breaks and other
        // output would spoil the count.
        testing::internal::CaptureStderr();
        const auto def = LoadDef(std::string("*BEHAVIOUR_TREE \"AI/Behaviour/") + c.file + "\" *INITIAL_DELAY 3", ok);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(def->IsLoaded());
        EXPECT_EQ(def->GetRoot(), nullptr);
        // The later keys are not read.
        EXPECT_EQ(def->GetInitialDelay(), 0.0f);
        EXPECT_NE(printed.find(c.fault), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.file), std::string::npos) << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    }
    bool ok = false;
    // The counterpart with a sound tree: the same INITIAL_DELAY is now read as 3, so the 0 above
    // was due to the failure and not to the key.
    const auto good = LoadDef(R"(*BEHAVIOUR_TREE "AI/Behaviour/Nodes.bt" *INITIAL_DELAY 3)", ok);
    EXPECT_TRUE(ok);
    ASSERT_NE(good->GetRoot(), nullptr);
    EXPECT_EQ(good->GetRoot()->GetType(), BEHAVIOUR_NODE_MULTI);
    EXPECT_EQ(good->GetRoot()->GetInitNodeCount(), 2u);
    EXPECT_EQ(good->GetInitialDelay(), 3.0f);
}

TEST_F(BehaviourTreeTest, OperandsReadConditionsTimersAndVariablesWithTheirModifiers)
{
    // BT_AWAKE ignores inactivity, so its timers run although the test has no foe.
    const CHandle<CEntity> entity = Spawn("BT_AWAKE", kRoom1);
    CComponentBehaviourTree* tree = Tree(entity);
    ASSERT_NE(tree, nullptr);
    tree->SetVariable("X", 4.0f);
    // With X at 4 the inverse is 1/4 = 0.25 and the sign makes it -0.25; the half of 4 is 2.
    EXPECT_FLOAT_EQ(tree->GetOperandValue("-INV_X"), -0.25f);
    EXPECT_FLOAT_EQ(tree->GetOperandValue("1/2_X"), 2.0f);
    EXPECT_FLOAT_EQ(tree->GetOperandValue("-X"), -4.0f);
    // Read before written: 0, and made.
    EXPECT_EQ(tree->GetOperandValue("NEVER"), 0.0f);
    EXPECT_EQ(Var(tree, "NEVER"), 0.0f);
    EXPECT_EQ(tree->GetOperandValue("INV_NEVER"), 0.0f);
    // A condition wins over a variable of its name.
    tree->SetVariable("HEALTH_PERCENT", 7.0f);
    EXPECT_FLOAT_EQ(tree->GetOperandValue("HEALTH_PERCENT"), 100.0f);
    // TIMER names go to the timers, which grow while awake.
    tree->SetVariable("TIMER_T", 1.0f);
    // SetVariable sorts by name as well: a TIMER name must not leave a second copy among the
    // variables, where it would stand still.
    EXPECT_EQ(tree->GetVariables().count("TIMER_T"), 0u);
    Tick();
    EXPECT_NEAR(tree->GetOperandValue("TIMER_T"), 1.0f + kTick, 1e-5f);
    // Only timers grow with time; an ordinary variable keeps its value through the tick.
    EXPECT_EQ(Var(tree, "X"), 4.0f);
}

// An operand parsed when its file loaded answers as its text read anew.
TEST_F(BehaviourTreeTest, AnOperandReadOnceAnswersAsItsText)
{
    const CHandle<CEntity> entity = Spawn("BT_AWAKE", kRoom1);
    CComponentBehaviourTree* tree = Tree(entity);
    ASSERT_NE(tree, nullptr);
    tree->SetVariable("X", 4.0f);
    tree->SetVariable("HEALTH_PERCENT", 7.0f);
    tree->SetVariable("TIMER_T", 2.0f);
    // The names cover conditions, a timer, a set variable and unset ones, with and without
    // modifiers. HEALTH_PERCENT also exists as a variable with 7, yet "-1/4_HEALTH_PERCENT" must
    // come from the condition: at full health 100 / 4, negated to -25.
    for (const char* text : {"X", "-INV_X", "1/2_X", "HEALTH_PERCENT", "-1/4_HEALTH_PERCENT", "DIST_TO_FOE",
                             "TIMER_T", "INV_NEVER_SET", "HEALTH"}) {
        SCOPED_TRACE(text);
        // Resolved from the text alone, without an entity. Only the lookup is left to the tree, so
        // one operand can be parsed once and evaluated often.
        SResolvedOperand operand;
        operand.Resolve(text);
        EXPECT_FLOAT_EQ(tree->GetOperandValue(operand), tree->GetOperandValue(std::string(text)));
    }
    // The unknown name was made a variable by the first read, as by the text.
    EXPECT_EQ(tree->GetVariables().count("NEVER_SET"), 1u);
}

TEST_F(BehaviourTreeTest, FarFromEveryFoeTheBrainSleepsAndItsTimersStandStill)
{
    // No foe at all: asleep.
    const CHandle<CEntity> sleeper = Spawn("BT_COUNT", kRoom1);
    const CHandle<CEntity> awake = Spawn("BT_AWAKE", kRoom1 + CVector3(0.0f, 0.0f, -8.0f));
    Ticks(3);
    EXPECT_EQ(Var(Tree(sleeper), "PASSES"), -1.0f);
    // The timer exists and has stayed at 0, which is different from the -1 of a missing one.
    EXPECT_EQ(Var(Tree(sleeper), "TIMER_AWAKE"), 0.0f);
    // IGNORE_INACTIVE thinks without a foe.
    EXPECT_EQ(Var(Tree(awake), "PASSES"), 3.0f);
    EXPECT_NEAR(Var(Tree(awake), "TIMER_AWAKE"), 3 * kTick, 1e-5f);

    // A foe exactly 15 units away wakes it; one a little farther does not.
    const CHandle<CEntity> foe = Foe(kRoom1 + CVector3(15.01f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(Var(Tree(sleeper), "PASSES"), -1.0f);
    // The offsets 9 and 12 give a distance of sqrt(81 + 144) = 15 exactly, while the 15.01 before
    // was just too far. The limit itself therefore still wakes the brain.
    foe.Get()->Teleport(kRoom1 + CVector3(0.0f, 0.0f, 0.0f) + CVector3(9.0f, 0.0f, -12.0f));
    ASSERT_FLOAT_EQ(Tree(sleeper)->GetOperandValue("DIST_TO_FOE"), 15.0f);
    Tick();
    EXPECT_EQ(Var(Tree(sleeper), "PASSES"), 1.0f);
    // One tick's worth only: the four ticks spent asleep were not added afterwards.
    EXPECT_NEAR(Var(Tree(sleeper), "TIMER_AWAKE"), kTick, 1e-5f);
}

TEST_F(BehaviourTreeTest, TheRadiiIdleTheBrainAndCallItHome)
{
    const CHandle<CEntity> entity = Spawn("BT_RADII", kRoom1);
    CComponentBehaviourTree* tree = Tree(entity);
    ASSERT_NE(tree, nullptr);
    // Home is where the entity was spawned; it stays there when the test teleports the entity
    // later.
    EXPECT_EQ((tree->GetHome() - kRoom1).LengthSquared(), 0.0f);
    // Exactly at the activate radius counts as beyond it: idle, patrolling.
    const CHandle<CEntity> foe = Foe(kRoom1 + CVector3(5.0f, 0.0f, 0.0f));
    Tick();
    EXPECT_EQ(Var(tree, "PASSES"), -1.0f);
    EXPECT_FALSE(tree->IsEngaged());
    ASSERT_NE(tree->GetIdleState(), nullptr);
    EXPECT_EQ(tree->GetIdleState()->GetType(), IDLE_STATE_PATROL);

    // Inside: engaged and deciding; the tree's action ends the patrol only
    // through a brain action, which Count.bt has none of.
    foe.Get()->Teleport(kRoom1 + CVector3(3.0f, 0.0f, 0.0f));
    Tick();
    // Being engaged is remembered from here on. It is what lets the brain walk home later instead
    // of idling as soon as the foe is out of reach.
    EXPECT_TRUE(tree->IsEngaged());
    EXPECT_EQ(Var(tree, "PASSES"), 1.0f);

    // At the defense radius, away from home: walks back instead of deciding.
    entity.Get()->Teleport(kRoom1 + CVector3(4.0f, 0.0f, 0.0f));
    foe.Get()->Teleport(kRoom1 + CVector3(4.0f, 0.0f, -8.0f));
    ASSERT_FLOAT_EQ(tree->GetOperandValue("DIST_TO_FOE"), 8.0f);
    Tick();
    EXPECT_EQ(Var(tree, "PASSES"), 1.0f);
    EXPECT_TRUE(tree->IsEngaged());
    EXPECT_LT(Velocity(entity).x, -1.0f);
    // Home within a unit: no longer engaged, so idle again.
    entity.Get()->Teleport(kRoom1 + CVector3(0.5f, 0.0f, 0.0f));
    Tick();
    EXPECT_FALSE(tree->IsEngaged());
    EXPECT_EQ(Var(tree, "PASSES"), 1.0f);
}

TEST_F(BehaviourTreeTest, WithTheDefaultRadiiTheBrainNeverIdlesNorGoesHome)
{
    const CHandle<CEntity> entity = Spawn("BT_AWAKE", kRoom1);
    const CHandle<CEntity> foe = Foe(kRoom1 + CVector3(10.0f, 0.0f, 0.0f));
    CComponentBehaviourTree* tree = Tree(entity);
    // Now 5 units from home and 5 from the foe, a distance at which BT_RADII idles. Without radii
    // the tree is evaluated on each of the four ticks, and nothing pulls the entity back.
    entity.Get()->Teleport(kRoom1 + CVector3(5.0f, 0.0f, 0.0f));
    Ticks(4);
    EXPECT_EQ(Var(tree, "PASSES"), 4.0f);
    EXPECT_EQ(tree->GetIdleState(), nullptr);
    EXPECT_NEAR(Velocity(entity).x, 0.0f, 1e-4f);
}

TEST_F(BehaviourTreeTest, AnInitialDelayRunsOutBeforeTheFirstEvaluationWhichComesAFrameLater)
{
    const CHandle<CEntity> entity = Spawn("BT_DELAY", kRoom1);
    const CHandle<CEntity> foe = Foe(kRoom1 + CVector3(3.0f, 0.0f, 0.0f));
    CComponentBehaviourTree* tree = Tree(entity);
    // The delay is stored as an ordinary wait, there from the moment of spawning.
    EXPECT_EQ(tree->GetWaitTime(), 2.0f);
    // Set by hand only so that its clearing can be seen when the wait ends.
    tree->SetTarget(foe);
    int frames = 0;
    // The bound of 100 keeps the test from hanging if the wait does not run down.
    while (tree->GetWaitTime() > 0.0f && frames < 100) {
        Tick();
        ++frames;
    }
    // At about a thirtieth of a second per tick, 2 seconds take 60 ticks; rounding in the repeated
    // subtraction may shift that by one.
    EXPECT_NEAR(frames, 60, 1);
    // The frame the wait ran out: no evaluation, the target cleared.
    EXPECT_EQ(Var(tree, "PASSES"), -1.0f);
    EXPECT_FALSE(tree->GetTarget().IsValid());
    Tick();
    EXPECT_EQ(Var(tree, "PASSES"), 1.0f);
}

TEST_F(BehaviourTreeTest, AWaitHoldsItsTargetAndAZeroDurationClearsItAtOnce)
{
    // The tree's WAIT has no TARGET: the entity itself.
    const CHandle<CEntity> entity = Spawn("BT_WAIT", kRoom1);
    const CHandle<CEntity> foe = Foe(kRoom1 + CVector3(3.0f, 0.0f, 0.0f));
    CComponentBehaviourTree* tree = Tree(entity);
    Tick();
    EXPECT_EQ(Var(tree, "PASSES"), 1.0f);
    EXPECT_EQ(tree->GetTarget().Get(), entity.Get());
    // The tick that starts the wait already uses up its own share, so 0.5 less one tick is left.
    EXPECT_NEAR(tree->GetWaitTime(), 0.5f - kTick, 1e-5f);
    // Fourteen ticks have passed now, a little under 0.5 seconds, and the target is still held.
    // The fifteenth ends the wait and clears it but does not evaluate the tree; the next pass
    // comes one tick later.
    Ticks(13);
    EXPECT_EQ(tree->GetTarget().Get(), entity.Get());
    Tick();
    EXPECT_FALSE(tree->GetTarget().IsValid());
    EXPECT_EQ(Var(tree, "PASSES"), 1.0f);
    Tick();
    EXPECT_EQ(Var(tree, "PASSES"), 2.0f);

    // The return value is the time the action takes: the TIME of its block, or 1 second when a
    // WAIT has none.
    EXPECT_FLOAT_EQ(tree->RunBrainAction("WAIT", "FOE", "", Block("*TIME 2")), 2.0f);
    EXPECT_EQ(tree->GetTarget().Get(), foe.Get());
    EXPECT_FLOAT_EQ(tree->RunBrainAction("WAIT", "SELF", "", {}), 1.0f);
    // A duration of 0 also cancels the 1 second wait set just before, so no old wait or target
    // outlives the new action.
    EXPECT_EQ(tree->RunBrainAction("STOP_MOVEMENT", "FOE", "", {}), 0.0f);
    EXPECT_FALSE(tree->GetTarget().IsValid());
    EXPECT_EQ(tree->GetWaitTime(), 0.0f);
}

TEST_F(BehaviourTreeTest, BrainActionsMoveTurnAndSwitchTheEntity)
{
    const CHandle<CEntity> entity = Spawn("BT_AWAKE", kRoom1);
    const CHandle<CEntity> foe = Foe(kRoom1 + CVector3(4.0f, 0.0f, 0.0f));
    CComponentBehaviourTree* tree = Tree(entity);
    Tick();
    // Targets that need one do nothing without it.
    for (const char* action : {"ANIM", "FLEE", "CHASE", "FACE", "CHASE_JUMP"}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(tree->RunBrainAction(action, "NULL", "Attack", {}), 0.0f);
    }
    // FACE takes no time and only states the wish to turn; the yaw is reached during the following
    // tick.
    EXPECT_EQ(tree->RunBrainAction("FACE", "FOE", "", {}), 0.0f);
    Tick();
    EXPECT_NEAR(entity.Get()->GetYaw(), CVector3(1.0f, 0.0f, 0.0f).GetYaw(), 0.05f);

    tree->RunBrainAction("CHASE", "FOE", "", {});
    Tick();
    EXPECT_GT(Velocity(entity).x, 1.0f);
    tree->RunBrainAction("STOP_MOVEMENT", "SELF", "", {});
    // A chase may go straight or along a path, so both have to be gone after the stop.
    EXPECT_FALSE(Navigation(entity)->IsMovingStraight() || Navigation(entity)->GetPath().IsValid());

    tree->RunBrainAction("GOD_MODE", "SELF", "", {});
    EXPECT_TRUE(Health(entity)->IsGodMode());
    // Without the ENABLE parameter the action switches the body off; the same action with it
    // switches the body on again.
    tree->RunBrainAction("SOFT_DISABLE", "SELF", "", {});
    EXPECT_FALSE(Physic(entity)->IsEnabled());
    tree->RunBrainAction("SOFT_DISABLE", "SELF", "ENABLE", {});
    EXPECT_TRUE(Physic(entity)->IsEnabled());
    // A player west of it firing along +z: EVADE sidesteps it east, away
    // from the line, at its EVADE_SPEED.
    CPlayer* player = world.GetPlayerManager()->GetPlayerInSlot(0);
    ASSERT_NE(player, nullptr);
    player->GetEntityHandle().Get()->Teleport(entity.Get()->GetPosition() + CVector3(-1.0f, 0.0f, -5.0f));
    world.GetPlayerManager()->SetPlayerState(0, PLAYER_STATE_ACTIVE);
    SPlayerInput aim;
    aim.fireAmount = 255;
    player->SetInput(aim);
    // Clears what earlier actions left, so the velocity measured below comes from EVADE alone.
    Physic(entity)->SetLinearVelocity(CVector3());
    EXPECT_EQ(tree->RunBrainAction("EVADE", "SELF", "", {}), 0.0f);
    EXPECT_NEAR(Velocity(entity).x, Stats(entity)->GetStat(STAT_EVADE_SPEED), 1e-3f);
    // Casting is left without effect.
    EXPECT_EQ(tree->RunBrainAction("CAST", "FOE", "", {}), 0.0f);
    EXPECT_EQ(tree->RunBrainAction("ANIM_CAST", "FOE", "", {}), 0.0f);
}

TEST_F(BehaviourTreeTest, IdleOfTheRunningKindKeepsItsProgressAndAnyOtherActionEndsIt)
{
    const CHandle<CEntity> entity = Spawn("BT_AWAKE", kRoom1);
    CComponentBehaviourTree* tree = Tree(entity);
    CComponentStats* stats = Stats(entity);
    // The wait of 5 seconds is long enough to keep the patrol in its first phase during the ticks
    // below, so its phase time can only grow.
    tree->RunBrainAction("IDLE", "SELF", "PATROL", Block("*WAIT_TIME 5"));
    const auto* patrol = dynamic_cast<const CIdleStatePatrol*>(tree->GetIdleState());
    ASSERT_NE(patrol, nullptr);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 2.0f);
    Ticks(3);
    const float progress = patrol->GetPhaseTime();
    EXPECT_GT(progress, 0.0f);
    // The second request carries no WAIT_TIME, yet the same object goes on with its phase time and
    // its 5 seconds: parameters count only when the state is created.
    tree->RunBrainAction("IDLE", "SELF", "PATROL", {});
    EXPECT_EQ(tree->GetIdleState(), patrol);
    EXPECT_EQ(patrol->GetPhaseTime(), progress);
    EXPECT_EQ(patrol->GetWaitTime(), 5.0f);

    tree->RunBrainAction("IDLE", "SELF", "EXAMPLE", {});
    ASSERT_NE(tree->GetIdleState(), nullptr);
    EXPECT_EQ(tree->GetIdleState()->GetType(), IDLE_STATE_EXAMPLE);
    // The patrol's halved speed went with the patrol; another kind of idle state does not inherit
    // it.
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
    // An unknown kind creates nothing but still ends the running state.
    tree->RunBrainAction("IDLE", "SELF", "ROAM", {});
    EXPECT_EQ(tree->GetIdleState(), nullptr);
    tree->RunBrainAction("IDLE", "SELF", "PATROL", {});
    tree->RunBrainAction("WAIT", "SELF", "", {});
    EXPECT_EQ(tree->GetIdleState(), nullptr);
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
}

TEST_F(BehaviourTreeTest, AChaseJumpNeedsAFreeLineAtHipHeight)
{
    // Room 0, either side of its wall; then along the open floor.
    const CVector3 west(5.0f, 0.0f, 8.0f);
    const CHandle<CEntity> entity = Spawn("BT_JUMPER", west);
    const CHandle<CEntity> foe = Foe(CVector3(13.0f, 0.0f, 8.0f));
    CComponentBehaviourTree* tree = Tree(entity);
    // The straight line from x 5 to x 13 at z 8 passes through the wall at x 8 to 10, so the jump
    // is refused: no duration and no upward speed.
    EXPECT_EQ(tree->RunBrainAction("CHASE_JUMP", "FOE", "", {}), 0.0f);
    EXPECT_NEAR(Velocity(entity).y, 0.0f, 1e-3f);
    foe.Get()->Teleport(CVector3(5.0f, 0.0f, 12.0f));
    Tick();
    const float flight = tree->RunBrainAction("CHASE_JUMP", "FOE", "", {});
    EXPECT_GT(flight, 0.0f);
    // The flight time becomes the wait time, so the tree makes no new decision while the entity is
    // in the air, and the target is held for as long.
    EXPECT_EQ(tree->GetWaitTime(), flight);
    EXPECT_EQ(tree->GetTarget().Get(), foe.Get());
}

TEST_F(BehaviourTreeTest, APatrolWaitsChoosesWalksAndGivesUp)
{
    const CHandle<CEntity> walker = Spawn("BT_WAIT", kRoom1);
    // Created by hand and not through a brain, so its phases advance only when the test calls
    // Update.
    std::unique_ptr<IIdleState> patrol(CreateIdleState(IDLE_STATE_PATROL, walker, {}));
    ASSERT_NE(patrol, nullptr);
    auto* state = static_cast<CIdleStatePatrol*>(patrol.get());
    // WAIT_TIME 0: the first update ends the wait, the next chooses.
    patrol->Update(kTick);
    EXPECT_EQ(state->GetPhase(), CIdleStatePatrol::kChoosing);
    patrol->Update(kTick);
    EXPECT_EQ(state->GetPhase(), CIdleStatePatrol::kWalking);
    EXPECT_GT(state->GetPatrolPoint().LengthSquared(), 0.0f);
    // Update in the walking phase asks for the movement; the tick lets the entity carry it out,
    // which is when the velocity appears.
    patrol->Update(kTick);
    Tick();
    EXPECT_GT(Velocity(walker).LengthSquared(), 0.1f);

    // A plain brain chooses but never walks: after 10 s it waits again.
    const CHandle<CEntity> fighter = Spawn("NAV_FIGHTER", kRoom1 + CVector3(0.0f, 0.0f, -6.0f));
    std::unique_ptr<IIdleState> stuck(CreateIdleState(IDLE_STATE_PATROL, fighter, Block("*WAIT_TIME 1")));
    auto* stuckState = static_cast<CIdleStatePatrol*>(stuck.get());
    // Half of the 1 second wait is not enough; the second half reaches it exactly, and reaching it
    // ends the wait.
    stuck->Update(0.5f);
    EXPECT_EQ(stuckState->GetPhase(), CIdleStatePatrol::kWaiting);
    stuck->Update(0.5f);
    EXPECT_EQ(stuckState->GetPhase(), CIdleStatePatrol::kChoosing);
    stuck->Update(0.1f);
    ASSERT_EQ(stuckState->GetPhase(), CIdleStatePatrol::kWalking);
    // 99 steps of 0.1 make 9.9 seconds, still under the 10 allowed for a walk. The next step
    // reaches the limit, and the phase time starts again at 0.
    for (int i = 0; i < 99; ++i)
        stuck->Update(0.1f);
    EXPECT_EQ(stuckState->GetPhase(), CIdleStatePatrol::kWalking);
    stuck->Update(0.1f);
    EXPECT_EQ(stuckState->GetPhase(), CIdleStatePatrol::kWaiting);
    EXPECT_EQ(stuckState->GetPhaseTime(), 0.0f);

    // No brain at all: never leaves choosing.
    const CHandle<CEntity> dummy = Foe(kRoom1 + CVector3(6.0f, 0.0f, 0.0f));
    std::unique_ptr<IIdleState> lost(CreateIdleState(IDLE_STATE_PATROL, dummy, {}));
    for (int i = 0; i < 5; ++i)
        lost->Update(1.0f);
    EXPECT_EQ(static_cast<CIdleStatePatrol*>(lost.get())->GetPhase(), CIdleStatePatrol::kChoosing);
    // The factory may return null, so its callers must be ready for having no state.
    EXPECT_EQ(CreateIdleState(IDLE_STATE_NONE, dummy, {}), nullptr);
}

TEST_F(BehaviourTreeTest, APatrolHalvesTheSpeedWhileItLives)
{
    const CHandle<CEntity> walker = Spawn("NAV_FIGHTER", kRoom1);
    CComponentStats* stats = Stats(walker);
    ASSERT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
    std::unique_ptr<IIdleState> patrol(CreateIdleState(IDLE_STATE_PATROL, walker, {}));
    EXPECT_TRUE(static_cast<CIdleStatePatrol*>(patrol.get())->IsModifierRegistered());
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 2.0f);
    // The speed change is tied to the life of the object: registered when it is created, taken
    // back when it is destroyed.
    patrol.reset();
    EXPECT_FLOAT_EQ(stats->GetStat(STAT_MOVEMENT_SPEED), 4.0f);
    // A patrol that outlives its owner lets go quietly.
    patrol.reset(CreateIdleState(IDLE_STATE_PATROL, walker, {}));
    Entities().DestroyEntity(walker.Get(), false, false);
    // The tick lets the world finish the removal, so the Update and the destruction below both
    // meet an owner that is gone.
    Tick();
    patrol->Update(kTick);
    patrol.reset();
}

// The shipped enemy against a player-side character moved by the test (the
// test world moves bodies only when told, so the test carries the enemy
// where its velocity points).
TEST_F(BehaviourTreeTest, TheContentEnemyPatrolsChasesStrikesAndReturnsHome)
{
    const CHandle<CEntity> enemy = Spawn("ENEMY_BT", kRoom1);
    CComponentBehaviourTree* tree = Tree(enemy);
    ASSERT_NE(tree, nullptr);
    const CHandle<CEntity> player = Foe(CVector3(5.0f, 0.0f, 4.0f));
    // Already 0 before the first tick, so the tree's INIT has set it; the loop below counts on a
    // number that starts under 1.
    EXPECT_EQ(Var(tree, "STRIKES"), 0.0f);

    // Far away: patrols at half speed.
    Ticks(30);
    // The player is about 16 units away, sqrt(14 * 14 + 8 * 8). The speed of 1.75 is half of the
    // enemy's 3.5.
    ASSERT_NE(tree->GetIdleState(), nullptr);
    EXPECT_EQ(tree->GetIdleState()->GetType(), IDLE_STATE_PATROL);
    EXPECT_FLOAT_EQ(Stats(enemy)->GetStat(STAT_MOVEMENT_SPEED), 1.75f);
    EXPECT_GT(Velocity(enemy).LengthSquared(), 0.1f);
    EXPECT_FALSE(tree->IsEngaged());

    // Near: the patrol ends and the enemy runs at the player.
    const CVector3 away = kRoom1 + CVector3(6.0f, 0.0f, 0.0f);
    enemy.Get()->Teleport(away);
    // Places the player 6 units east and 4 south, about 7.2 units away, so a chase has to show as
    // positive x and negative z.
    player.Get()->Teleport(away + CVector3(6.0f, 0.0f, -4.0f));
    Ticks(2);
    EXPECT_TRUE(tree->IsEngaged());
    EXPECT_EQ(tree->GetIdleState(), nullptr);
    EXPECT_FLOAT_EQ(Stats(enemy)->GetStat(STAT_MOVEMENT_SPEED), 3.5f);
    EXPECT_GT(Velocity(enemy).x, 1.0f);
    EXPECT_LT(Velocity(enemy).z, -0.5f);

    // Within two units: strikes.
    enemy.Get()->Teleport(player.Get()->GetPosition() + CVector3(-1.5f, 0.0f, 0.0f));
    int frames = 0;
    // A strike may need several ticks to begin. The limit of 30 ends the loop, and the check after
    // it then reports a missing strike.
    while (Var(tree, "STRIKES") < 1.0f && frames < 30) {
        Tick();
        ++frames;
    }
    EXPECT_EQ(Var(tree, "STRIKES"), 1.0f);

    // The player gone, the enemy walks home, and patrols once there.
    Entities().DestroyEntity(player.Get(), false, false);
    Ticks(10);
    // Losing the foe does not end the engagement; only arriving home does. The enemy is far east
    // of its home, hence the westward velocity.
    EXPECT_TRUE(tree->IsEngaged());
    EXPECT_LT(Velocity(enemy).x, -1.0f);
    // Carried to within one unit of home, since the test world would not move the body there by
    // itself.
    enemy.Get()->Teleport(kRoom1 + CVector3(0.5f, 0.0f, 0.0f));
    Ticks(2);
    EXPECT_FALSE(tree->IsEngaged());
    ASSERT_NE(tree->GetIdleState(), nullptr);
}

} // namespace
