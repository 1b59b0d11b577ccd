// Action lists over recording kinds: loading, the seeded subset, selection
// by tag, random performs and stops, and the finished latch.

#include "core/math/Random.h"
#include "game/actions/ActionList.h"
#include "tests/game/actions/RecordingActions.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ActionTest::Log;

// A definition side and a runtime side made from it with the seed.
class CList : public IActionDefHandler, public IActionHandler {
public:
    ~CList() override
    {
        // An action points back to its definition, so the actions have to go before the
        // definitions are deleted.
        IActionHandler::ClearActions();
        IActionDefHandler::ClearActions();
    }
    void Load(const std::string& text)
    {
        const DefinitionBlock::CDefNodeRef root = ComponentTest::ParseBlock("*ACTIONS { " + text + " }");
        // No archetype manager is passed: the recording kinds used here load without one.
        LoadActions(root.GetChild("ACTIONS"), nullptr);
    }
    // Kept apart from Load so that a test can look at the definitions alone, or choose the seed
    // that decides which of them become actions.
    void Create(std::uint32_t seed)
    {
        std::vector<IActionDef*> defs;
        CopyActionDefs(defs);
        CreateActions(defs, seed);
        SetDefHandler(this);
    }
    // The cast is only valid while the recording kinds are registered, because they are what makes
    // every definition a CRecordingActionDef.
    std::vector<std::string> DefIds()
    {
        std::vector<IActionDef*> defs;
        CopyActionDefs(defs);
        std::vector<std::string> ids;
        for (IActionDef* def : defs)
            ids.push_back(static_cast<ActionTest::CRecordingActionDef*>(def)->id);
        return ids;
    }
    std::vector<std::string> ActionIds() const
    {
        std::vector<std::string> ids;
        // The id is read from the action's definition, which must therefore still exist. The
        // result shows which definitions became actions, and in what order.
        for (IAction* action : GetActions())
            ids.push_back(static_cast<const ActionTest::CRecordingActionDef*>(action->GetDef())->id);
        return ids;
    }
};

// n children of kind SPAWN with the IDs "0" .. "n-1".
std::string Children(int n)
{
    // The ids equal the positions in the list, so a list of expected ids can be read directly as
    // the chosen indices.
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "{ *TYPE \"SPAWN\" *ID \"" + std::to_string(i) + "\" } ";
    return text;
}

// Every test starts with the program-wide generator seeded with 0 and with the recording kinds
// registered. A test that depends on another generator state sets it itself.
class ActionListTest : public ::testing::Test {
protected:
    TestSupport::CGlobalRandomSeed globalRandom{0};
    ActionTest::CScopedRecordingKinds kinds;
};

TEST(ActionTypeNames, ExactNamesGiveTheirKindsAndEverythingElseNone)
{
    // The match is exact: lower case, a trailing space or an extra underscore gives ACTION_NONE.
    // HURT_SELF fails because the text name is HURTSELF, although the constant has the underscore.
    // A null name is allowed and also gives ACTION_NONE.
    const std::vector<std::pair<const char*, EActionType>> cases = {
        {"SPAWN", ACTION_SPAWN},
        {"SHOOT", ACTION_SHOOT},
        {"BUFF", ACTION_BUFF},
        {"STAT", ACTION_STAT},
        {"HURTSELF", ACTION_HURT_SELF},
        {"REGISTER", ACTION_REGISTER},
        {"BEHAVIOUR", ACTION_BEHAVIOUR},
        {"DRAIN_HEALTH", ACTION_DRAIN_HEALTH},
        {"TELEPORT", ACTION_TELEPORT},
        {"DAMAGE_HEAL_ENTITIES", ACTION_DAMAGE_HEAL_ENTITIES},
        {"IMPULSE_FORCE", ACTION_IMPULSE_FORCE},
        {"DECOY", ACTION_DECOY},
        {"SEND_EVENT", ACTION_SEND_EVENT},
        {"spawn", ACTION_NONE},
        {"SPAWN ", ACTION_NONE},
        {"HURT_SELF", ACTION_NONE},
        {"", ACTION_NONE},
        {nullptr, ACTION_NONE},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(ActionTypeFromName(name), kind) << (name ? name : "(null)");
}

TEST(ActionKinds, FactoriesRefuseUnknownAndUnregisteredKinds)
{
    // Valid kinds run from 1 to 13, so this takes both neighbours of the range, a negative number
    // and one far outside.
    for (std::int32_t kind : {-1, 0, 14, 1000})
        EXPECT_EQ(CreateActionDef(kind, nullptr), nullptr) << kind;
    // Registering outside 1..13 changes nothing.
    EXPECT_EQ(RegisterActionKind(14, {&ActionTest::MakeRecordingDef<ACTION_SPAWN>, nullptr}).def, nullptr);
    EXPECT_EQ(CreateActionDef(14, nullptr), nullptr);
    CList list;
    // The runtime factory has to refuse the same kinds as the definition factory, and the null
    // definition must not matter to it.
    EXPECT_EQ(list.CreateAction(0, nullptr), nullptr);
    EXPECT_EQ(list.CreateAction(14, nullptr), nullptr);
}

TEST_F(ActionListTest, LoadingKeepsTheChildrenOfKnownKindsThatLoaded)
{
    struct SCase {
        const char* name;
        std::string text;
        std::vector<std::string> ids;
        bool random;
    };
    // The cases with a bad child also hold a good one with the id "0". Finding just that one shows
    // that a bad child is dropped alone and does not end the loading. *FAIL 1 makes a recording
    // definition refuse to load.
    const std::vector<SCase> cases = {
        {"empty", "", {}, false},
        {"random flag", "*RANDOM 1 " + Children(1), {"0"}, true},
        {"file order, two kinds", "{ *TYPE \"STAT\" *ID \"s\" } " + Children(2), {"s", "0", "1"}, false},
        {"lower-case kind", "{ *TYPE \"spawn\" *ID \"x\" } " + Children(1), {"0"}, false},
        {"no kind", "{ *ID \"x\" } " + Children(1), {"0"}, false},
        {"unregistered kind", "{ *TYPE \"REGISTER\" *ID \"x\" } " + Children(1), {"0"}, false},
        {"failed load", Children(1) + "{ *TYPE \"SPAWN\" *ID \"x\" *FAIL 1 }", {"0"}, false},
    };
    // REGISTER taken out of the table for the unregistered case.
    const SActionKindMakers kept = RegisterActionKind(ACTION_REGISTER, {});
    for (const SCase& test : cases) {
        CList list;
        list.Load(test.text);
        EXPECT_EQ(list.DefIds(), test.ids) << test.name;
        EXPECT_EQ(list.IsRandom(), test.random) << test.name;
    }
    // The table of kinds is shared, so without this REGISTER would stay unknown after the test.
    // The checks in the loop are EXPECTs, which carry on after a failure, so this line is still
    // reached.
    RegisterActionKind(ACTION_REGISTER, kept);
}

TEST_F(ActionListTest, LoadingAgainAppendsAndClearingEmpties)
{
    CList list;
    list.Load(Children(2));
    // A second load goes behind the first, with no check for what is already there.
    list.Load("{ *TYPE \"STAT\" *ID \"s\" }");
    EXPECT_EQ(list.DefIds(), (std::vector<std::string>{"0", "1", "s"}));
    // Both bases have a ClearActions, and this one empties the definitions. No actions were
    // created, so none can be left pointing at them.
    list.IActionDefHandler::ClearActions();
    EXPECT_TRUE(list.DefIds().empty());
}

// Whoever was released was asked first, so a refusal never makes a release
// give back a reference that was not taken.
TEST_F(ActionListTest, AcquiringAsksEveryoneAfterARefusalAndReleasingGivesEachBack)
{
    CList list;
    list.Load("{ *TYPE \"SPAWN\" *ID \"a\" } { *TYPE \"SPAWN\" *ID \"refuse\" } { *TYPE \"SPAWN\" *ID \"c\" }");
    // The result is false because one definition refused, yet the log has to show "acquire c" as
    // well. Stopping at the refusal would leave c released without ever having been asked.
    EXPECT_FALSE(list.AcquireResources());
    list.IActionDefHandler::ReleaseResources();
    EXPECT_EQ(Log(), (std::vector<std::string>{"acquire a", "acquire refuse", "acquire c", "release a",
                                               "release refuse", "release c"}));

    CList good;
    good.Load(Children(2));
    EXPECT_TRUE(good.AcquireResources());
}

// The subset a seed chooses, by list size: the draws of a generator set to
// the low 16 bits of the seed, whatever the program-wide generator holds.
TEST_F(ActionListTest, SeedsChooseTheirSubsetByTheExactDrawOrder)
{
    struct SCase {
        std::uint32_t seed;
        int size;
        std::vector<std::string> ids;
    };
    // Each row gives the seed, the list size and the ids created. 0x10000 + 1234 has the same low
    // 16 bits as 1234 and so must choose the same two. The ids ascend in every row, because the
    // chosen actions keep the order of the list even though the picks are shuffled.
    const std::vector<SCase> cases = {
        {1, 1, {"0"}},         {1, 2, {"0", "1"}},       {1, 3, {"1", "2"}},      {1, 5, {"1", "3"}},
        {7, 2, {"0"}},         {7, 5, {"0"}},            {1234, 3, {"0", "2"}},   {1234, 5, {"2", "3"}},
        {40000, 3, {"0", "1", "2"}}, {40000, 5, {"0", "1", "2"}}, {65535, 2, {"0"}}, {65535, 5, {"4"}},
        {0x10000 + 1234, 5, {"2", "3"}},
        // Only the low 16 bits count: these create everything.
        {0, 5, {"0", "1", "2", "3", "4"}},     {0x10000, 5, {"0", "1", "2", "3", "4"}},
        // A list of one is always created, and an empty one creates nothing.
        {9, 1, {"0"}},         {5, 0, {}},
    };
    // Any state other than the test's seeds will do. Finding it unchanged at the end proves that
    // the choice uses a generator of its own.
    GetGlobalRandom().SetSeed(99);
    for (const SCase& test : cases) {
        CList list;
        list.Load(Children(test.size));
        list.Create(test.seed);
        EXPECT_EQ(list.ActionIds(), test.ids) << "seed " << test.seed << ", " << test.size << " actions";
    }
    EXPECT_EQ(GetGlobalRandom().GetState(), 99u);
}

TEST_F(ActionListTest, CountAndIndicesFollowTheirDrawsStepByStep)
{
    // Below two nothing is drawn.
    CRandom random(77);
    // The count is 1 even for an empty list. The index picker has to cope with that, which the
    // last check of this test covers.
    EXPECT_EQ(PickRandomActionCount(0, random), 1u);
    EXPECT_EQ(PickRandomActionCount(1, random), 1u);
    EXPECT_EQ(random.GetState(), 77u);

    // A list of two: one draw in [0, 1], then RangeInt(1, 2) unless the draw is above 0.9.
    for (std::uint32_t seed = 1; seed < 200; ++seed) {
        // Replays the expected draws by hand on a second generator with the same seed. Equal end
        // states show that the function makes the same draws and no extra one.
        CRandom expected(seed);
        const float draw = RandomRange(expected, 0.0f, 1.0f);
        // Above 0.9 the count is fixed at 2, but RangeInt(2, 2) is called all the same so that
        // whatever it does to the generator's state is replayed too. Both bounds of RangeInt are
        // inclusive.
        const std::uint32_t count = draw > 0.9f ? expected.RangeInt(2, 2) : expected.RangeInt(1, 2);
        CRandom actual(seed);
        ASSERT_EQ(PickRandomActionCount(2, actual), count) << seed;
        EXPECT_EQ(actual.GetState(), expected.GetState()) << seed;
    }

    // The shuffle swaps forwards from element 1 and keeps the first count.
    CRandom shuffle(3);
    CRandom expected(3);
    std::vector<std::uint32_t> order = {0, 1, 2, 3};
    // Element k changes places with one from 0 to k, itself included. The direction matters: going
    // backwards would use the same generator but give another order.
    for (std::uint32_t k = 1; k < 4; ++k)
        std::swap(order[k], order[expected.RangeInt(0, k)]);
    // The 9 is there to show that the function appends to the vector and does not replace its
    // contents.
    std::vector<std::uint32_t> out = {9};
    PickRandomActionIndices(out, 4, 3, shuffle);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{9, order[0], order[1], order[2]}));
    out.clear();
    // Size 0 with count 1 is what an empty list produces, and it must yield no index.
    PickRandomActionIndices(out, 0, 1, shuffle);
    EXPECT_TRUE(out.empty());
}

TEST_F(ActionListTest, AnActionWhoseInitFailsIsDeletedAndTheRestCreated)
{
    CList list;
    // *NO_INIT 1 makes the first action fail after it was created, and seed 0 makes sure that both
    // are tried.
    list.Load("{ *TYPE \"SPAWN\" *ID \"a\" *NO_INIT 1 } { *TYPE \"STAT\" *ID \"b\" }");
    list.Create(0);
    EXPECT_EQ(list.ActionIds(), (std::vector<std::string>{"b"}));
    // The failed action is deleted at once and never enters the list, so nothing can perform it
    // later.
    EXPECT_EQ(Log(), (std::vector<std::string>{"delete a"}));
}

TEST_F(ActionListTest, TagsSelectTheirActionsInListOrder)
{
    CList list;
    list.Load("{ *TYPE \"SPAWN\" *ID \"a1\" *TAG \"A\" } { *TYPE \"STAT\" *ID \"b\" *TAG \"B\" } "
              "{ *TYPE \"SPAWN\" *ID \"a2\" *TAG \"A\" }");
    list.Create(0);
    struct SCase {
        const char* tag;
        std::vector<std::string> performed;
    };
    // The empty tag selects everything. Any other tag has to match exactly, so "a" does not find
    // the actions tagged "A". The two A actions keep their list order although b stands between
    // them.
    const std::vector<SCase> cases = {
        {"A", {"perform a1", "perform a2"}},
        {"", {"perform a1", "perform b", "perform a2"}},
        {"B", {"perform b"}},
        {"a", {}},
        {"C", {}},
    };
    for (const SCase& test : cases) {
        // The log is shared by all lists and rounds, so it is emptied before each step whose
        // entries are compared.
        Log().clear();
        list.PerformActions({}, {}, nullptr, nullptr, test.tag);
        EXPECT_EQ(Log(), test.performed) << test.tag;
        EXPECT_EQ(list.HasActionsNamed(test.tag), !test.performed.empty()) << test.tag;
        Log().clear();
        list.StopActions({}, {}, test.tag);
        ASSERT_EQ(Log().size(), test.performed.size()) << test.tag;
        // "perform" has 7 letters, so cutting them from "perform a1" leaves " a1", and the
        // expected entry becomes "stop a1".
        for (std::size_t i = 0; i < Log().size(); ++i)
            EXPECT_EQ(Log()[i], "stop" + test.performed[i].substr(7)) << test.tag;
    }
}

TEST_F(ActionListTest, ARandomListPerformsOneOfTheSelectionAndStopsThatOne)
{
    CList list;
    list.Load("*RANDOM 1 { *TYPE \"SPAWN\" *ID \"a1\" *TAG \"A\" } { *TYPE \"STAT\" *ID \"b\" *TAG \"B\" } "
              "{ *TYPE \"SPAWN\" *ID \"a2\" *TAG \"A\" }");
    list.Create(0);
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        GetGlobalRandom().SetSeed(seed);
        // A second generator with the same seed predicts the pick: one draw from 0 to 1, for the
        // two actions tagged A.
        CRandom expected(seed);
        const std::uint32_t pick = expected.RangeInt(0, 1);
        // The pick is an index into the selection and not into the whole list: 1 means a2, which
        // is the third action of the list.
        const std::string id = pick == 0 ? "a1" : "a2";
        Log().clear();
        list.PerformActions({}, {}, nullptr, nullptr, "A");
        list.StopActions({}, {}, "A");
        EXPECT_EQ(Log(), (std::vector<std::string>{"perform " + id, "stop " + id})) << seed;
        EXPECT_EQ(list.GetLastPick(), pick);
        // Equal states after both calls mean that performing drew once and stopping drew nothing,
        // as it uses the remembered pick.
        EXPECT_EQ(GetGlobalRandom().GetState(), expected.GetState());
    }

    // The last pick indexes the selection of a later stop: pick 1 of A, then
    // a stop of B (one action) finds nothing; a pick of B (0) stops A's first.
    std::uint32_t seed = 1;
    // Looks for a seed whose first draw is 1, so the test does not depend on a particular number
    // that happens to give it.
    for (;; ++seed) {
        CRandom probe(seed);
        if (probe.RangeInt(0, 1) == 1)
            break;
    }
    GetGlobalRandom().SetSeed(seed);
    list.PerformActions({}, {}, nullptr, nullptr, "A");
    Log().clear();
    list.StopActions({}, {}, "B");
    // Index 1 lies beyond B's single action, so the stop must do nothing and not read past the
    // selection.
    EXPECT_TRUE(Log().empty());
    list.PerformActions({}, {}, nullptr, nullptr, "B");
    Log().clear();
    list.StopActions({}, {}, "A");
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop a1"}));

    // An empty selection draws nothing and keeps the last pick.
    const std::uint32_t state = GetGlobalRandom().GetState();
    Log().clear();
    list.PerformActions({}, {}, nullptr, nullptr, "C");
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(GetGlobalRandom().GetState(), state);
    // The 0 comes from performing B above. The perform of C found no action and so left it alone.
    EXPECT_EQ(list.GetLastPick(), 0u);
}

TEST_F(ActionListTest, TheFinishedFlagLatchesOnceAnyActionEnds)
{
    CList list;
    // With *FINISH 2 the first action reports its end from its second update on. The second action
    // never ends, and the list counts as finished all the same.
    list.Load("{ *TYPE \"SPAWN\" *ID \"a\" *FINISH 2 } { *TYPE \"SPAWN\" *ID \"b\" }");
    list.Create(0);
    EXPECT_FALSE(list.IsFinished());
    list.UpdateActions({}, 0.1f);
    EXPECT_FALSE(list.IsFinished());
    list.UpdateActions({}, 0.1f);
    EXPECT_TRUE(list.IsFinished());
    // Ended for good: later updates keep it set even though nothing reports so.
    auto* first = static_cast<ActionTest::CRecordingAction*>(list.GetActions()[0]);
    // Sets the counter far back so that the action no longer reports an end. A flag worked out
    // anew in each update would become false here.
    first->updates = -100;
    list.UpdateActions({}, 0.1f);
    EXPECT_TRUE(list.IsFinished());
    // Every action is updated, in order, each step.
    EXPECT_EQ(static_cast<ActionTest::CRecordingAction*>(list.GetActions()[1])->updates, 3);
}

TEST_F(ActionListTest, ClearingDeletesTheActionsAndTheDefinitionsOutliveThem)
{
    CList list;
    list.Load(Children(2));
    list.Create(0);
    // Only the runtime side is cleared. The definitions belong to the other base and are still
    // there to be counted at the end.
    list.IActionHandler::ClearActions();
    EXPECT_EQ(Log(), (std::vector<std::string>{"delete 0", "delete 1"}));
    EXPECT_TRUE(list.GetActions().empty());
    EXPECT_EQ(list.DefIds().size(), 2u);
}

} // namespace
