/*
 * Tests how animation graph text becomes a loaded graph, what a loaded graph answers, and how
 * references to graphs and clips are given back. Small builders nest strings from node keys up to
 * states, layers and a whole graph. The fixture packs that text and acquires it through the graph
 * manager. It shares the managers with the tests and keeps a list of held handles, released before
 * the base fixture is torn down. Pointers read from a graph are therefore good only while its
 * handle is held.
 */
#include "anim/AnimGraph.h"
#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimManager.h"
#include "anim/SingleAnimNode.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace AnimTest;

namespace {

// Gives only the keys of a node, without braces, so the same text fits inside a state block or
// inside a child block of a MULTI node. The extra text lands after the clip, where a test adds
// keys such as SPEED or EVENTS.
std::string Single(const std::string& clip, const std::string& extra = "")
{
    return "*TYPE \"SINGLE\" *ANIM \"" + clip + "\" " + extra;
}

// An empty name still writes a NAME key with an empty string, unlike Layer, which leaves the key
// out. Without further keys the state has no TYPE.
std::string State(const std::string& name, const std::string& keys = "")
{
    return "{ *NAME \"" + name + "\" " + keys + " }\n";
}

// Empty states still produce a NODES block with nothing in it, which is a different case from a
// layer that has no NODES block at all.
std::string Layer(const std::string& name, const std::string& states, const std::string& keys = "")
{
    return "{ " + (name.empty() ? std::string() : "*NAME \"" + name + "\" ") + keys + " *NODES {\n" + states + "} }\n";
}

std::string Graph(const std::string& layers) { return "*ANIM_LAYERS {\n" + layers + "}\n"; }

// Names run from S0 to S(count - 1) and never repeat, so a graph built from them can't be refused
// for a repeated name when the count is what is being tested.
std::string ManyStates(int count)
{
    std::string states;
    for (int i = 0; i < count; ++i)
        states += State("S" + std::to_string(i));
    return states;
}

} // namespace

class AnimGraphs : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        // 31 frames at 30 per second (1 s); the short clip has 16 (0.5 s).
        const Bytes walk = Compile("frames 31\nbone\npos 0 0 0 0\npos 30 3 0 0\nbone\n");
        const Bytes shortClip = Compile("frames 16\nbone\nbone\n");
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which
        // then finds an empty list of handles.
        ASSERT_FALSE(walk.empty() || shortClip.empty());
        PackClips({{"Anims/Walk.anim", walk}, {"Anims/Short.anim", shortClip}});
    }
    void TearDown() override
    {
        // Each entry stands for one reference taken by Load, so a test that releases a handle
        // itself must first take it off this list.
        for (std::int32_t handle : held)
            graphs.Release(handle);
        AnimFixture::TearDown();
    }
    // Packs the graph under AnimGraphs/ and acquires it; -1 when it does not load.
    std::int32_t Load(const std::string& name, const std::string& text)
    {
        const std::string path = "AnimGraphs/" + name + ".ang";
        WritePack({{path, text}});
        const std::int32_t handle = graphs.Acquire(path.c_str());
        // Only handles that loaded are kept, so TearDown never passes -1 to Release.
        if (handle != -1)
            held.push_back(handle);
        return handle;
    }
    // The pointer is borrowed: the handle stays in the held list, and that reference keeps the
    // graph loaded until TearDown.
    const Anim::CAnimGraph* Loaded(const std::string& name, const std::string& text)
    {
        const std::int32_t handle = Load(name, text);
        return handle == -1 ? nullptr : graphs.GetResource(handle);
    }

    std::vector<std::int32_t> held;
};

TEST_F(AnimGraphs, LayerAndStateLimits)
{
    const std::string one = Layer("L", State("S"));
    struct SCase {
        const char* name;
        std::string text;
        bool loads;
    };
    // The accepted ranges are 1 to 3 layers and 1 to 256 states in a layer, tried on both sides of
    // each end. In the last case the first layer is good, which shows that one bad layer refuses
    // the whole graph.
    const SCase cases[] = {
        {"OneOfOne", Graph(one), true},
        {"ThreeLayers", Graph(Layer("A", State("S")) + Layer("B", State("S")) + Layer("C", State("S"))), true},
        {"FourLayers", Graph(Layer("A", State("S")) + Layer("B", State("S")) + Layer("C", State("S")) + Layer("D", State("S"))),
         false},
        {"NoLayers", Graph(""), false},
        {"NoLayerBlock", "*OTHER 1\n", false},
        {"NoStates", Graph(Layer("L", "")), false},
        {"NoNodesBlock", Graph("{ *NAME \"L\" }\n"), false},
        {"States256", Graph(Layer("L", ManyStates(256))), true},
        {"States257", Graph(Layer("L", ManyStates(257))), false},
        {"SecondLayerBroken", Graph(one + Layer("M", ManyStates(257))), false},
    };
    for (const SCase& c : cases) {
        const std::int32_t handle = Load(c.name, c.text);
        EXPECT_EQ(handle != -1, c.loads) << c.name;
    }
    EXPECT_EQ(graphs.Acquire("AnimGraphs/Missing.ang"), -1);
    EXPECT_EQ(graphs.Acquire(nullptr), -1);

    // Find takes no reference of its own; the graph is still there because the loop above left its
    // handle in the held list.
    const Anim::CAnimGraph* graph256 = graphs.GetResource(graphs.Find("AnimGraphs/States256.ang"));
    ASSERT_NE(graph256, nullptr);
    EXPECT_EQ(graph256->GetLayer(0)->states.GetCount(), 256u);
    // The last of 256 states has index 255, and looking it up by name or by index must reach the
    // same object. Index 256 and layer 1 are the first ones out of range.
    EXPECT_EQ(graph256->FindState(0, "S255"), graph256->GetState(0, 255));
    EXPECT_EQ(graph256->GetState(0, 256), nullptr);
    EXPECT_EQ(graph256->GetState(1, 0), nullptr);
    EXPECT_EQ(graph256->GetKind(), 19);
    EXPECT_STREQ(GetResourceKindTag(graph256->GetKind()), "ANIG");
    EXPECT_EQ(graph256->GetName(), "AnimGraphs/States256.ang");
}

TEST_F(AnimGraphs, RepeatedNamesFailWithinTheirScope)
{
    // Stored names keep at most 63 characters, so whatever is appended to this string is lost and
    // two names built on it become equal.
    const std::string cut63(63, 'x');
    struct SCase {
        const char* name;
        std::string text;
        bool loads;
    };
    // Layer names must differ within a graph and state names within a layer. An empty or absent
    // name counts as a name, so two of them clash. TwoLayersOneName uses different states, S and
    // T, to leave the layer name as the only repeat.
    const SCase cases[] = {
        {"TwoUnnamedLayers", Graph(Layer("", State("S")) + Layer("", State("S"))), false},
        {"TwoLayersOneName", Graph(Layer("L", State("S")) + Layer("L", State("T"))), false},
        {"SameStateTwoLayers", Graph(Layer("A", State("Idle")) + Layer("B", State("Idle"))), true},
        {"SameStateOneLayer", Graph(Layer("A", State("Idle") + State("Idle"))), false},
        {"TwoUnnamedStates", Graph(Layer("A", State("") + State(""))), false},
        // Equal once cut to 63 characters.
        {"CutNamesRepeat", Graph(Layer("A", State(cut63 + "1") + State(cut63 + "2"))), false},
        {"CutLayerNamesRepeat", Graph(Layer(cut63 + "a", State("S")) + Layer(cut63 + "b", State("S"))), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Load(c.name, c.text) != -1, c.loads) << c.name;

    const Anim::CAnimGraph* graph = Loaded("LongName", Graph(Layer(cut63 + "Tail", State(cut63 + "More"))));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(std::string(graph->GetLayer(0)->name), cut63);
    EXPECT_EQ(std::string(graph->GetState(0, 0)->name), cut63);
    EXPECT_EQ(graph->FindState(0, (cut63 + "Other").c_str()), graph->GetState(0, 0)) << "looked up as cut";

    // An out transition to a long name is found under the same cut, and so is its state.
    const Anim::CAnimGraph* withTransition = Loaded(
        "LongTransition",
        Graph(Layer("A", State("Idle", "*OUT_TRANSITIONS { { *NAME \"" + cut63 + "Run\" *TRANSITION_TIME 0.5 } }") +
                             State(cut63 + "Run"))));
    ASSERT_NE(withTransition, nullptr);
    const Anim::SAnimStateDef* idle = withTransition->FindState(0, "Idle");
    ASSERT_NE(idle, nullptr);
    // The names asked for are 63, 64, 66 and 67 characters long and all cut to the same 63, so
    // even one ending in Walk finds the Run state and its transition.
    for (const std::string& asked : {cut63, cut63 + "R", cut63 + "Run", cut63 + "Walk"}) {
        EXPECT_NE(withTransition->FindState(0, asked.c_str()), nullptr) << asked.size();
        const Anim::SAnimTransitionDef* transition = idle->FindOutTransition(asked.c_str());
        ASSERT_NE(transition, nullptr) << asked.size();
        EXPECT_FLOAT_EQ(transition->time, 0.5f);
    }
    // With 62 characters nothing is cut and the name is one short of the stored one: a lookup
    // compares whole cut names and does not accept a prefix.
    EXPECT_EQ(idle->FindOutTransition(std::string(62, 'x').c_str()), nullptr);
}

TEST_F(AnimGraphs, DefaultsAndTransitionKeys)
{
    // The four entries cover a repeated target whose second copy has another time, a missing name
    // with a mode in the wrong case, and a negative time. Repeats are allowed here, unlike
    // repeated state names in a layer.
    const std::string transitions = "*OUT_TRANSITIONS { { *NAME \"Run\" *TRANSITION_MODE \"REPLACE\" } "
                                    "{ *NAME \"Run\" *TRANSITION_TIME 0.7 } { *TRANSITION_MODE \"replace\" } "
                                    "{ *NAME \"Jump\" *TRANSITION_TIME -2 } }";
    const Anim::CAnimGraph* graph = Loaded(
        "Defaults", Graph(Layer("Base",
                                State("Idle", transitions) +
                                    State("Run", "*IN_TRANSITION_MODE \"REPLACE\" *IN_TRANSITION_TIME 0.5 *ALLOW_LOOP 1 "
                                                 "*AUTOMATIC_TRANSITION \"Idle\"") +
                                    State("Jump", "*IN_TRANSITION_MODE \"Fade\" *IN_TRANSITION_TIME -1"))));
    ASSERT_NE(graph, nullptr);
    const Anim::SAnimLayerDef* layer = graph->GetLayer(0);
    EXPECT_STREQ(layer->firstBone, "");
    EXPECT_EQ(layer->weight, 1.0f);

    const Anim::SAnimStateDef* idle = graph->FindState(0, "Idle");
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->inMode, Anim::ANIM_TRANSITION_FADE);
    EXPECT_FLOAT_EQ(idle->inTime, 0.2f);
    EXPECT_FALSE(idle->allowLoop);
    EXPECT_STREQ(idle->automaticTransition, "");
    ASSERT_NE(idle->node, nullptr);
    EXPECT_EQ(idle->node->GetType(), Anim::ANIM_NODE_NULL) << "no TYPE: a null node";
    ASSERT_EQ(idle->outTransitions.size(), 4u);

    // The first of two transitions to the same state.
    const Anim::SAnimTransitionDef* run = idle->FindOutTransition("Run");
    ASSERT_NE(run, nullptr);
    // The first entry sets no time, so its 0.2 is the default; 0.7 would mean that the second
    // entry had won or been merged in.
    EXPECT_EQ(run, &idle->outTransitions[0]);
    EXPECT_EQ(run->mode, Anim::ANIM_TRANSITION_REPLACE);
    EXPECT_FLOAT_EQ(run->time, 0.2f);
    // Without NAME: the empty name, with an unknown mode read as FADE.
    const Anim::SAnimTransitionDef* unnamed = idle->FindOutTransition("");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed, &idle->outTransitions[2]);
    EXPECT_EQ(unnamed->mode, Anim::ANIM_TRANSITION_FADE);
    EXPECT_EQ(idle->FindOutTransition("Walk"), nullptr);
    // Null is not treated as the empty name, which would have matched the third entry.
    EXPECT_EQ(idle->FindOutTransition(nullptr), nullptr);
    // A negative fade time reads as 0, which fades at once.
    EXPECT_EQ(idle->FindOutTransition("Jump")->time, 0.0f);

    const Anim::SAnimStateDef* runState = graph->FindState(0, "Run");
    EXPECT_EQ(runState->inMode, Anim::ANIM_TRANSITION_REPLACE);
    EXPECT_FLOAT_EQ(runState->inTime, 0.5f);
    EXPECT_TRUE(runState->allowLoop);
    EXPECT_STREQ(runState->automaticTransition, "Idle");
    const Anim::SAnimStateDef* jump = graph->FindState(0, "Jump");
    EXPECT_EQ(jump->inMode, Anim::ANIM_TRANSITION_FADE) << "names are exact";
    EXPECT_EQ(jump->inTime, 0.0f);
    EXPECT_EQ(graph->FindState(0, "idle"), nullptr);
    EXPECT_EQ(graph->FindState(0, nullptr), nullptr);
    EXPECT_EQ(graph->FindState(5, "Idle"), nullptr);

    struct SName {
        const char* name;
        std::int32_t value;
    };
    // The fallback 7 is neither mode's value, so a result of 7 can only mean that the name was not
    // recognised.
    const SName modes[] = {{"REPLACE", 0}, {"FADE", 1}, {"Replace", 7}, {"", 7}, {nullptr, 7}};
    for (const SName& m : modes)
        EXPECT_EQ(Anim::AnimTransitionModeFromName(m.name, 7), m.value) << (m.name ? m.name : "null");
}

// Separates two cases that are easily confused: a state of type NULL has a node object that does
// nothing, while a state whose clip can't be read has a null node pointer. The second does not
// stop the graph from loading, so code using a state must check its node.
TEST_F(AnimGraphs, StatesWithoutReadableNodesLoadWithoutOne)
{
    const Anim::CAnimGraph* graph =
        Loaded("Nodes", Graph(Layer("Base", State("Idle", "*TYPE \"NULL\"") + State("Broken", Single("Anims/Missing.anim")) +
                                                State("Walk", Single("Anims/Walk.anim")))));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(graph->FindState(0, "Idle")->node, nullptr);
    EXPECT_EQ(graph->FindState(0, "Idle")->node->GetType(), Anim::ANIM_NODE_NULL);
    EXPECT_EQ(graph->FindState(0, "Broken")->node, nullptr);
    EXPECT_EQ(graph->GetStateDuration("Broken"), 0.0f);
    ASSERT_NE(graph->FindState(0, "Walk")->node, nullptr);
    EXPECT_EQ(graph->FindState(0, "Walk")->node->GetOwner(), graph);
}

TEST_F(AnimGraphs, DurationsEventsAndNodeNumbers)
{
    const std::string stepEvents = "*EVENTS { { *TYPE \"STEP_LEFT\" *PARAMS \"left\" *FRAME 3 } "
                                   "{ *TYPE \"PLAY_SOUND\" *PARAMS \"thud\" } }";
    // Each child sits in its own braces inside NODES. The event belongs to the first child, so
    // finding it later needs a walk into the multi node.
    const std::string multi = "*TYPE \"MULTI\" *NODES { { " + Single("Anims/Short.anim", "*EVENTS { { *TYPE \"PLAY_SOUND\" "
                                                                                       "*PARAMS \"whoosh\" } }") +
                              " } { " + Single("Anims/Walk.anim") + " } }";
    const Anim::CAnimGraph* graph = Loaded(
        "Durations",
        Graph(Layer("Legs", State("Walk", Single("Anims/Walk.anim", stepEvents)) + State("Move", multi) + State("Empty")) +
              Layer("Arms", State("Walk", Single("Anims/Short.anim", "*SPEED 0.25")) +
                                State("Wave", Single("Anims/Short.anim")))));
    ASSERT_NE(graph, nullptr);
    // 31 frames at 30 per second, against 16 frames at a quarter speed.
    EXPECT_FLOAT_EQ(graph->GetStateDuration("Walk"), 16.0f / 30.0f / 0.25f);
    EXPECT_FLOAT_EQ(graph->GetStateDuration("Wave"), 16.0f / 30.0f);
    // The children last 0.533 s and 1.033 s; the result is that of the longer child, not their
    // sum.
    EXPECT_FLOAT_EQ(graph->GetStateDuration("Move"), 31.0f / 30.0f);
    // A state without a clip and a name no layer has both give 0, so the duration can't tell
    // whether a state exists.
    EXPECT_EQ(graph->GetStateDuration("Empty"), 0.0f);
    EXPECT_EQ(graph->GetStateDuration("Nowhere"), 0.0f);

    std::vector<std::string> sounds;
    graph->CollectEventParams(Anim::ANIM_EVENT_PLAY_SOUND, sounds);
    // The params come in reading order, with the STEP_LEFT event's "left" filtered out by type.
    EXPECT_EQ(sounds, (std::vector<std::string>{"thud", "whoosh"}));
    EXPECT_TRUE(graph->HasEventType(Anim::ANIM_EVENT_STEP_LEFT));
    EXPECT_FALSE(graph->HasEventType(Anim::ANIM_EVENT_SHOOT));

    // Single nodes are numbered across layers and inside multi nodes, in reading order.
    auto index = [&](std::uint32_t layer, const char* state) {
        return static_cast<const Anim::CSingleAnimNodeDef*>(graph->FindState(layer, state)->node.get())->GetNodeIndex();
    };
    // Legs/Walk takes 0 and the two children of Move take 1 and 2. The multi node itself and Empty
    // take no number, so Arms/Walk gets 3 and Wave 4.
    EXPECT_EQ(index(0, "Walk"), 0);
    EXPECT_EQ(index(1, "Walk"), 3);
    EXPECT_EQ(index(1, "Wave"), 4);
}

TEST_F(AnimGraphs, UnloadGivesTheClipsBack)
{
    const std::int32_t handle = Load("Clips", Graph(Layer("L", State("Walk", Single("Anims/Walk.anim")))));
    ASSERT_NE(handle, -1);
    const std::int32_t clip = clips->Find("Anims/Walk.anim");
    ASSERT_NE(clip, -1);
    // The graph's node holds the one reference to the clip, since Find adds none.
    EXPECT_EQ(clips->GetResource(clip)->GetRefCount(), 1);
    // The test releases the handle itself, so it must leave the list or TearDown would release it
    // a second time.
    held.clear();
    EXPECT_EQ(graphs.Release(handle), 0);
    EXPECT_EQ(clips->Find("Anims/Walk.anim"), -1);
    EXPECT_EQ(graphs.Find("AnimGraphs/Clips.ang"), -1);
}

TEST_F(AnimGraphs, HandlesAreNullForGraphsThatDoNotLoad)
{
    EXPECT_EQ(graphs.CreateGraphHandle("AnimGraphs/Missing.ang", nullptr), nullptr);
    // This file can be read but has no layers, so it fails in a different place from the missing
    // one above.
    WritePack({{"AnimGraphs/Bad.ang", Graph("")}});
    EXPECT_EQ(graphs.CreateGraphHandle("AnimGraphs/Bad.ang", nullptr), nullptr);
    EXPECT_EQ(graphs.CreateGraphHandleById(-1, nullptr), nullptr);
    EXPECT_EQ(graphs.CreateInstance(-1, nullptr), nullptr);
    EXPECT_EQ(graphs.CreateInstance(42, nullptr), nullptr) << "a handle the manager does not hold";

    WritePack({{"AnimGraphs/Good.ang", Graph(Layer("L", State("S")))}});
    Anim::CAnimGraphHandle* handle = graphs.CreateGraphHandle("AnimGraphs/Good.ang", nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->IsValid());
    ASSERT_NE(handle->GetInstance(), nullptr);
    EXPECT_EQ(handle->GetInstance()->GetRefCount(), 1) << "the handle holds the only reference";
    const std::int32_t graph = graphs.Find("AnimGraphs/Good.ang");
    ASSERT_NE(graph, -1);
    EXPECT_EQ(graphs.GetResource(graph)->GetRefCount(), 1) << "the instance's own reference";
    // Ownership runs from the handle to its instance and from the instance to the graph, so
    // destroying the handle unloads all three. Nothing was added to the held list, and the handle
    // pointer must not be used after this.
    handle->Destroy();
    EXPECT_EQ(graphs.Find("AnimGraphs/Good.ang"), -1) << "the last reference went with the instance";
}

TEST_F(AnimGraphs, ManagerStartsAgainWithANewClipManager)
{
    Anim::CAnimManager* first = graphs.GetAnimManager();
    ASSERT_NE(first, nullptr);
    graph.Unload();
    ASSERT_TRUE(graphs.Init());
    clips = graphs.GetAnimManager();
    ASSERT_NE(clips, nullptr);
    EXPECT_TRUE(clips->IsInitialised());
    graphs.Unload();
    EXPECT_EQ(graphs.GetAnimManager(), nullptr);
    EXPECT_FALSE(graphs.IsInitialised());
    // After the last Unload the graph manager has no clip manager, so the fixture's shared pointer
    // is cleared instead of still naming the old one.
    clips = nullptr;
}

TEST_F(AnimGraphs, MultiNodesNestedPastTheParsersBoundAreRefusedAndTheDeepestThatFitRuns)
{
    // A state sits four blocks down; each MULTI level adds its NODES block
    // and the child's.
    auto nested = [](int levels) {
        std::string text = "*ANIM_LAYERS {\n{ *NAME \"L\" *NODES {\n{ *NAME \"S\" ";
        // One level needs 29 characters for its opening and closing text, so 40 a level plus 200
        // for the fixed parts lets even 100000 levels be built without growing the string again.
        text.reserve(static_cast<std::size_t>(levels) * 40 + 200);
        for (int i = 0; i < levels; ++i)
            text += "*TYPE \"MULTI\" *NODES {\n{ ";
        text += Single("Anims/Walk.anim");
        for (int i = 0; i < levels; ++i)
            text += "}\n}\n";
        return text + "}\n} }\n}\n";
    };
    testing::internal::CaptureStderr();
    EXPECT_EQ(Load("Deep", nested(100000)), -1);
    const std::string printed = testing::internal::GetCapturedStderr();
    // Exactly one line is expected: the error is reported once, not again for each enclosing block
    // as the parser backs out.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_NE(printed.find("\"AnimGraphs/Deep.ang\": blocks nested deeper than 256"), std::string::npos) << printed;

    // 126 levels take the file to the bound: read, built and advanced.
    testing::internal::CaptureStderr();
    // The depth is 4 + 2 x 126 = 256 blocks, which still fits; one more level would make 258.
    const Anim::CAnimGraph* graph = Loaded("Deepest", nested(126));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(graph, nullptr);
    const Anim::SAnimStateDef* state = graph->FindState(0, "S");
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->node, nullptr);
    // The created node belongs to the caller, and the unique_ptr deletes it at the end of the
    // test, before TearDown releases the graph it was built from.
    std::unique_ptr<Anim::CAnimNode> node(Anim::CreateAnimNode(state->node.get(), nullptr));
    ASSERT_NE(node, nullptr);
    std::vector<CTransform> pose(3);
    const std::vector<Anim::SBoneWeight> weights = {{0, 1.0f}, {1, 1.0f}};
    Anim::SAnimAdvanceInfo info;
    info.dt = 0.25f;
    // Three steps of 0.25 s reach 0.75 s, inside the clip's 31 / 30 s. The pose is not compared;
    // the point is that advancing and blending get through all 126 levels.
    for (int i = 0; i < 3; ++i) {
        node->Advance(info);
        node->Blend(pose, weights, 1.0f);
    }
    // The clip's 31 frames, found through every level.
    EXPECT_FLOAT_EQ(graph->GetStateDuration("S"), 31.0f / 30.0f);
}
