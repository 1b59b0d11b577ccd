/*
 * Drives a two-layer animation graph through its handle and checks which state each layer plays,
 * how nodes are handed to the model and which transition events go out. A request is only recorded
 * at first; the next update hands over the node and sends the event, and the model's frame then
 * advances the nodes. The later tests cover models without a skeleton or instance, and handles and
 * instances that hold nothing. Reference counts on the model and the instance show who still holds
 * them.
 */
#include "anim/AnimGraph.h"
#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "tests/anim/AnimModelTestUtil.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AnimTest;

namespace {

// Base moves every bone; Upper the spine's subtree. Idle has a replacing
// out transition to Run; Attack plays once and then goes back to Idle.
constexpr const char* kGraph = R"(
*ANIM_LAYERS {
  { *NAME "Base" *NODES {
    { *NAME "Idle" *TYPE "SINGLE" *ANIM "Anims/Walk.anim"
      *OUT_TRANSITIONS { { *NAME "Run" *TRANSITION_MODE "REPLACE" } { *NAME "Attack" *TRANSITION_TIME 0.1 } } }
    { *NAME "Run" *TYPE "SINGLE" *ANIM "Anims/Walk.anim" *IN_TRANSITION_TIME 0.3 }
    { *NAME "Attack" *TYPE "SINGLE" *ANIM "Anims/Short.anim" *PLAY_MODE "ONE_TIME" *AUTOMATIC_TRANSITION "Idle" }
    { *NAME "Loop" *TYPE "SINGLE" *ANIM "Anims/Walk.anim" *ALLOW_LOOP 1 *IN_TRANSITION_MODE "REPLACE" }
    { *NAME "Empty" *AUTOMATIC_TRANSITION "Idle" }
  } }
  { *NAME "Upper" *FIRST_BONE "Spine" *WEIGHT 0.5 *NODES {
    { *NAME "Rest" *TYPE "SINGLE" *ANIM "Anims/Short.anim" }
    { *NAME "Wave" *TYPE "SINGLE" *ANIM "Anims/Short.anim" }
  } }
}
)";

} // namespace

// Each test gets a fresh handle on the graph, with a log on the logic channel, but binds a model
// itself, since binding is part of what is tested.
class AnimGraphInstances : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        // Both clips have two tracks, one for each bone of the skeleton below. Without an fps line
        // they play at 30 frames per second.
        const Bytes walk = Compile("frames 31\nbone\npos 0 0 0 0\npos 30 3 0 0\nbone\n");
        const Bytes shortClip = Compile("frames 16\nbone\nbone\n");
        ASSERT_FALSE(walk.empty() || shortClip.empty());
        WritePack({{"Anims/Walk.anim", AsText(walk)}, {"Anims/Short.anim", AsText(shortClip)},
                   {"AnimGraphs/Hero.ang", kGraph}});
        handle = graphs.CreateGraphHandle("AnimGraphs/Hero.ang", &provider);
        ASSERT_NE(handle, nullptr);
        handle->AddEventListener(&log, Anim::ANIM_CHANNEL_LOGIC);
    }
    void TearDown() override
    {
        // The handle is null when an assertion stopped SetUp early; TearDown runs even then.
        if (handle)
            handle->Destroy();
        // The nodes hold clips of the manager the base tears down.
        model.ClearLayers();
        AnimFixture::TearDown();
    }
    // Usable only while the handle holds an instance; after Reset there is nothing to dereference.
    Anim::CAnimGraphInstance& Instance() { return *handle->GetInstance(); }
    const char* Current(std::size_t layer) { return Instance().GetLayerState(layer)->current->name; }
    // The instance's step, then the model's frame.
    void Step(float dt = 0.05f)
    {
        // The update comes first, so a requested state is handed over before the model advances. A
        // state that ends during the frame is therefore noticed by the update of the next step.
        handle->Update(dt, 0.0f);
        model.Frame(dt);
    }

    // Declared in order of use: members are destroyed in reverse, so the skeleton outlives the
    // model that points at it, and the model outlives the wrapper.
    CTestSkeleton skeleton{{{"Root", -1}, {"Spine", 0}}};
    CTestModelInstance model{&skeleton};
    CTestWrapper wrapper{&model};
    CTestProvider provider;
    CEventLog log;
    Anim::CAnimGraphHandle* handle = nullptr;
};

TEST_F(AnimGraphInstances, BindingAModelStartsEveryLayerAtItsFirstStateSilently)
{
    handle->SetModel(&wrapper);
    // One reference is the test's own, the other is held by the instance.
    EXPECT_EQ(model.references, 2);
    EXPECT_EQ(model.clears, 1);
    ASSERT_EQ(model.GetLayerCount(), 2u);
    // Base names no first bone and covers both bones; Upper starts at Spine and covers bone 1
    // alone.
    EXPECT_EQ(model.Layer(0)->GetBoneMask().size(), 2u);
    ASSERT_EQ(model.Layer(1)->GetBoneMask().size(), 1u);
    EXPECT_EQ(model.Layer(1)->GetBoneMask()[0].bone, 1);
    EXPECT_FLOAT_EQ(model.Layer(1)->GetWeight(), 0.5f);
    ASSERT_EQ(model.handOvers.size(), 2u);
    // The first state has nothing to fade from, so both layers are set outright.
    EXPECT_FALSE(model.handOvers[0].faded);
    EXPECT_FALSE(model.handOvers[1].faded);
    EXPECT_NE(model.GetLayerNode(0), nullptr);
    Step();
    Step();
    EXPECT_TRUE(log.events.empty());
    EXPECT_STREQ(Current(0), "Idle");
    EXPECT_STREQ(Current(1), "Rest");

    // A new model: the old one is let go, every layer starts again, no events.
    ASSERT_TRUE(handle->SetLayerState(0, "Run"));
    Step();
    log.events.clear();
    CTestModelInstance other(&skeleton);
    CTestWrapper otherWrapper(&other);
    handle->SetModel(&otherWrapper);
    EXPECT_EQ(model.references, 1);
    EXPECT_EQ(other.references, 2);
    EXPECT_STREQ(Current(0), "Idle");
    EXPECT_EQ(Instance().GetLayerState(0)->previous, nullptr);
    EXPECT_FALSE(Instance().GetLayerState(0)->pending);
    handle->Update(0.05f, 0.0f);
    EXPECT_TRUE(log.events.empty());

    // The same model again, held by the instance alone, stays alive through the swap.
    other.references = 1;
    handle->SetModel(&otherWrapper);
    EXPECT_EQ(other.references, 1);
    EXPECT_EQ(other.deaths, 0);
    // Puts the test's own reference back, so letting the model go below ends at 1 and not at 0.
    other.references = 2;

    // A wrapper without a model instance leaves the instance idle.
    CTestWrapper empty(nullptr);
    handle->SetModel(&empty);
    EXPECT_EQ(other.references, 1);
    EXPECT_EQ(Instance().GetModel(), nullptr);
    // Requests are still accepted without a model, but the update sends no event for them.
    ASSERT_TRUE(handle->SetLayerState(0, "Run"));
    handle->Update(0.05f, 0.0f);
    EXPECT_TRUE(log.events.empty());
    handle->SetModel(nullptr);
    EXPECT_EQ(Instance().GetModel(), nullptr);
}

TEST_F(AnimGraphInstances, RequestsThatAreRefusedChangeNothing)
{
    handle->SetModel(&wrapper);
    EXPECT_FALSE(handle->SetLayerState(0, "Idle")) << "the current state without ALLOW_LOOP";
    EXPECT_FALSE(handle->SetLayerState(0, "Nowhere"));
    EXPECT_FALSE(handle->SetLayerState(0, nullptr));
    EXPECT_FALSE(handle->SetLayerState(2, "Run"));
    EXPECT_FALSE(handle->SetLayerState(-1, "Run"));
    // State names are looked up within the given layer only.
    EXPECT_FALSE(handle->SetLayerState(1, "Run")) << "Run is not in the upper layer";
    EXPECT_FALSE(handle->SetStateByName("Nowhere"));
    EXPECT_FALSE(Instance().GetLayerState(0)->pending);
    Step();
    EXPECT_TRUE(log.events.empty());
    // The two hand-overs are those of the binding; a refused request adds none.
    EXPECT_EQ(model.handOvers.size(), 2u);
}

TEST_F(AnimGraphInstances, TransitionsPickTheirModeAndSendTransitionEvents)
{
    handle->SetModel(&wrapper);
    // Drops the two hand-overs made by the binding, so the counts below cover transitions only.
    model.handOvers.clear();
    struct SCase {
        const char* request;
        bool faded;
        float time;
        const char* event;
    };
    // Idle -> Run by Idle's replacing out transition (Run's own way in would
    // fade); Run -> Idle by Idle's way in; Idle -> Attack by Idle's out
    // transition time; a looping state restarts itself with its own name.
    const SCase cases[] = {
        {"Run", false, 0.0f, "TRANSITION Base/Run Idle"},
        {"Idle", true, 0.2f, "TRANSITION Base/Idle Run"},
        {"Attack", true, 0.1f, "TRANSITION Base/Attack Idle"},
        {"Loop", false, 0.0f, "TRANSITION Base/Loop Attack"},
        {"Loop", false, 0.0f, "TRANSITION Base/Loop Loop"},
        {"Run", true, 0.3f, "TRANSITION Base/Run Loop"},
    };
    // The cases form a chain: each starts in the state the one before it reached, so their order
    // is part of the expected events. Run shows the choice: from Idle it replaces, because Idle's
    // out transition says so, while from Loop it fades over its own 0.3 s. Idle sets no time of
    // its own and gets 0.2 s.
    for (const SCase& c : cases) {
        log.events.clear();
        model.handOvers.clear();
        ASSERT_TRUE(handle->SetLayerState(0, c.request)) << c.request;
        EXPECT_TRUE(log.events.empty()) << "the switch waits for the update";
        Step();
        ASSERT_EQ(model.handOvers.size(), 1u) << c.request;
        EXPECT_EQ(model.handOvers[0].layer, 0);
        EXPECT_EQ(model.handOvers[0].faded, c.faded) << c.request;
        // The time of a replacing hand-over is left unchecked, as it has no fade to measure.
        if (c.faded) {
            EXPECT_FLOAT_EQ(model.handOvers[0].time, c.time) << c.request;
        }
        // The event names the layer and the state entered, then the state that was left.
        EXPECT_EQ(log.Lines(), std::vector<std::string>{c.event});
        EXPECT_EQ(log.events[0].channel, Anim::ANIM_CHANNEL_LOGIC);
        EXPECT_STREQ(log.events[0].params2, "");
        EXPECT_STREQ(Current(0), c.request);
    }
}

TEST_F(AnimGraphInstances, TwoRequestsInOneFrameEndInTheSecond)
{
    handle->SetModel(&wrapper);
    model.handOvers.clear();
    ASSERT_TRUE(handle->SetLayerState(0, "Run"));
    // Run was never played, but it is what the layer leaves: its out
    // transitions (none) are searched, so Attack's own way in applies.
    ASSERT_TRUE(handle->SetLayerState(0, "Attack"));
    Step();
    // Only one event goes out, and it names Run, not Idle, as the state left.
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"TRANSITION Base/Attack Run"});
    ASSERT_EQ(model.handOvers.size(), 1u);
    EXPECT_TRUE(model.handOvers[0].faded);
    // Idle's out transition to Attack would have given 0.1 s; leaving from Run gives 0.2 s
    // instead.
    EXPECT_FLOAT_EQ(model.handOvers[0].time, 0.2f);
}

TEST_F(AnimGraphInstances, AFinishedStateFollowsItsAutomaticTransition)
{
    handle->SetModel(&wrapper);
    ASSERT_TRUE(handle->SetLayerState(0, "Attack"));
    Step(0.05f);
    log.events.clear();
    // 16 frames at 30 per second: finished after 0.5 s of play.
    for (int i = 0; i < 8; ++i)
        Step(0.05f);
    // Nine steps of 0.05 s make 0.45 s of play, just short of the last frame, 15, at 0.5 s.
    EXPECT_TRUE(log.events.empty());
    EXPECT_STREQ(Current(0), "Attack");
    ASSERT_EQ(model.GetLayerNode(0)->IsFinished(), 0);
    // Only the model advances here, to 0.55 s. The node is finished, but the instance has not yet
    // had an update in which to notice.
    model.Frame(0.1f);
    ASSERT_EQ(model.GetLayerNode(0)->IsFinished(), 1);
    Step();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"TRANSITION Base/Idle Attack"});
    EXPECT_STREQ(Current(0), "Idle");
    log.events.clear();
    Step();
    EXPECT_TRUE(log.events.empty()) << "Idle loops and has no automatic transition";

    // A null node never finishes.
    ASSERT_TRUE(handle->SetLayerState(0, "Empty"));
    Step();
    // A state without a type still fills the slot, with a node of the null kind rather than a null
    // pointer.
    ASSERT_NE(model.GetLayerNode(0), nullptr);
    EXPECT_EQ(model.GetLayerNode(0)->GetType(), Anim::ANIM_NODE_NULL);
    log.events.clear();
    // Ten seconds pass, yet the state's automatic transition to Idle is not taken, because it
    // waits for the node to finish.
    for (int i = 0; i < 20; ++i)
        Step(0.5f);
    EXPECT_TRUE(log.events.empty());
    EXPECT_STREQ(Current(0), "Empty");
}

TEST_F(AnimGraphInstances, AStateOfOneLayerSwitchesThatLayerOnly)
{
    handle->SetModel(&wrapper);
    // The duration counts all 16 frames, a little more than the 0.5 s at which a one-time clip
    // reaches its last frame.
    EXPECT_EQ(handle->GetStateDuration("Wave"), 16.0f / 30.0f);
    // No layer is given: the name is found in Upper, and Base gets no pending request.
    EXPECT_TRUE(handle->SetStateByName("Wave"));
    EXPECT_FALSE(Instance().GetLayerState(0)->pending);
    Step();
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"TRANSITION Upper/Wave Rest"});
    EXPECT_STREQ(Current(0), "Idle");
    EXPECT_STREQ(Current(1), "Wave");

    // A listener removed hears nothing; one for another channel neither.
    CEventLog graphics;
    handle->AddEventListener(&graphics, Anim::ANIM_CHANNEL_GRAPHICS);
    handle->RemoveEventListener(&log);
    // Clears the earlier Wave event, so an empty log afterwards proves the removal took effect.
    log.events.clear();
    EXPECT_TRUE(handle->SetStateByName("Rest"));
    Step();
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(graphics.events.empty());
}

TEST_F(AnimGraphInstances, AModelWithoutASkeletonGetsNoLayers)
{
    CTestModelInstance bare(nullptr);
    CTestWrapper bareWrapper(&bare);
    handle->SetModel(&bareWrapper);
    EXPECT_EQ(bare.GetLayerCount(), 0u);
    // The state of a layer can change even though the model has no layer to play it on.
    ASSERT_TRUE(handle->SetLayerState(0, "Run"));
    handle->Update(0.05f, 0.0f);
    bare.Frame(0.05f);
    EXPECT_EQ(bare.GetLayerNode(0), nullptr);
    EXPECT_STREQ(Current(0), "Run");
    // Unbinds the local model before it goes out of scope; the count returns to the test's own
    // reference.
    handle->SetModel(nullptr);
    EXPECT_EQ(bare.references, 1);
}

TEST_F(AnimGraphInstances, HandlesForwardOnlyWhileTheyHoldAnInstance)
{
    Anim::CAnimGraphInstance* instance = handle->GetInstance();
    // The test's own reference keeps the instance alive when the handle lets go of it in Reset.
    instance->AddRef();
    // Handing the held instance again keeps it.
    EXPECT_TRUE(handle->SetInstance(instance));
    // One for the handle and one for the test: setting the held instance again must not change the
    // total.
    EXPECT_EQ(instance->GetRefCount(), 2);
    handle->Reset();
    EXPECT_FALSE(handle->IsValid());
    EXPECT_EQ(instance->GetRefCount(), 1);
    EXPECT_FALSE(handle->SetStateByName("Run"));
    EXPECT_FALSE(handle->SetLayerState(0, "Run"));
    EXPECT_EQ(handle->GetStateDuration("Wave"), 0.0f);
    handle->SetModel(&wrapper);
    handle->Update(0.1f, 0.0f);
    handle->AddEventListener(&log, 1);
    handle->RemoveEventListener(&log);
    // The calls above did nothing on the empty handle; a forwarded SetModel would have raised this
    // to 2.
    EXPECT_EQ(model.references, 1);
    EXPECT_FALSE(handle->SetInstance(nullptr));
    EXPECT_TRUE(handle->SetInstance(instance));
    EXPECT_TRUE(handle->IsValid());
    // Gives back the test's reference. The handle took its own in SetInstance, so the call below
    // still has an instance to reach.
    instance->Release();
    EXPECT_TRUE(handle->SetStateByName("Run"));

    // An instance on an unbound or unloaded graph binds to nothing.
    Anim::CAnimGraphInstance loose(&graphs, &provider);
    EXPECT_FALSE(loose.Bind(-1));
    EXPECT_FALSE(loose.Bind(1234));
    EXPECT_EQ(loose.GetGraph(), nullptr);
    EXPECT_FALSE(loose.SetState("Run"));
    loose.SetModel(&model);
    // The model is taken even though no graph is bound, and Unbind gives it back.
    EXPECT_EQ(model.references, 2);
    loose.Update(0.1f);
    loose.Unbind();
    EXPECT_EQ(model.references, 1);
}
