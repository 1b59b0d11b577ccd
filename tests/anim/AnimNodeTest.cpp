/*
 * Checks node definitions read from text blocks, the nodes made from them and the clip instances
 * that keep their playing time. A block goes through CreateAnimNodeDef to a definition, which
 * takes its clip from the manager, and through CreateAnimNode to a node, which is advanced and
 * then blended into a pose. The fixture packs small clips whose frame counts and motion give round
 * numbers, so expected times can be worked out by hand. It holds one reference to the walk clip
 * during each test, and reference counts in the tests include it.
 */
#include "anim/AnimInstance.h"
#include "anim/AnimNode.h"
#include "anim/SingleAnimNode.h"
#include "tests/anim/AnimTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace AnimTest;

namespace {

// 31 frames at 30 per second, moving 2 units along z per pass.
constexpr const char* kWalk = "frames 31\nfps 30\nmotion 0 0 2\nbone\npos 0 0 0 0\npos 30 30 0 0\nbone\n";

// Advances by time alone; the motion and the distance flag keep the record's defaults.
Anim::SAnimAdvanceInfo Seconds(float dt)
{
    Anim::SAnimAdvanceInfo info;
    info.dt = dt;
    return info;
}

// Advances by movement alone, for instances in SPACE mode. With distanceOnly set, the length of
// the movement counts and its direction does not.
Anim::SAnimAdvanceInfo Moved(float x, float y, float z, bool distanceOnly = false)
{
    Anim::SAnimAdvanceInfo info;
    info.motion.position = {x, y, z};
    info.distanceOnly = distanceOnly;
    return info;
}

} // namespace

// Packs a 31-frame walk with motion, a two-frame clip without motion and a one-frame clip, then
// acquires the walk. The base SetUp has to run first because it creates the clip manager that
// Acquire is called on.
class AnimNodes : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        const Bytes walk = Compile(kWalk);
        const Bytes still = Compile("frames 2\nbone\n");
        const Bytes single = Compile("frames 1\nbone\n");
        // Compile returns empty bytes when the tool fails. A failed ASSERT in SetUp makes
        // GoogleTest skip the test body, so no test runs on a pack with a clip left out.
        ASSERT_FALSE(walk.empty() || still.empty() || single.empty());
        PackClips({{"Anims/Walk.anim", walk}, {"Anims/Still.anim", still}, {"Anims/One.anim", single}});
        walkHandle = clips->Acquire("Anims/Walk.anim");
        ASSERT_NE(walkHandle, -1);
    }
    void TearDown() override
    {
        // The fixture's own reference goes back before the base TearDown, which releases whatever
        // is still held in the table and then unloads the manager.
        clips->Release(walkHandle);
        AnimFixture::TearDown();
    }
    // The counter belongs to the caller, so several reads can share one and number their SINGLE
    // nodes in a row. The result is null when the definition can't be created.
    std::unique_ptr<Anim::CAnimNodeDef> Read(const std::string& text, std::int32_t& counter)
    {
        const DefinitionBlock::CDefNodeRef block = DefTest::Parse(text);
        return std::unique_ptr<Anim::CAnimNodeDef>(Anim::CreateAnimNodeDef(&graph, block, "AnimGraphs/Test.ang", counter));
    }
    // Instances are given back with Release, not delete, hence the custom deleter. The lambda
    // captures nothing and so converts to the plain function pointer in the return type.
    std::unique_ptr<Anim::CAnimInstance, void (*)(Anim::CAnimInstance*)> Instance(std::int32_t playMode,
                                                                                 std::int32_t advanceMode = 0,
                                                                                 float speed = 1.0f)
    {
        return {clips->CreateInstance(walkHandle, playMode, advanceMode, speed), [](Anim::CAnimInstance* i) {
                    if (i)
                        i->Release();
                }};
    }

    std::int32_t walkHandle = -1;
};

// A type name has to match exactly: lower case, a trailing space, an unknown word or no name at
// all still gives a loaded definition, but of the null type.
TEST_F(AnimNodes, OnlyExactTypeNamesMakeASingleNode)
{
    struct SCase {
        const char* block;
        std::int32_t type;
    };
    const SCase cases[] = {
        {"*ANIM \"Anims/Walk.anim\"", Anim::ANIM_NODE_NULL},
        {"*TYPE \"\" *ANIM \"Anims/Walk.anim\"", Anim::ANIM_NODE_NULL},
        {"*TYPE \"single\" *ANIM \"Anims/Walk.anim\"", Anim::ANIM_NODE_NULL},
        {"*TYPE \"SINGLE \" *ANIM \"Anims/Walk.anim\"", Anim::ANIM_NODE_NULL},
        {"*TYPE \"BLEND\"", Anim::ANIM_NODE_NULL},
        {"*TYPE \"NULL\"", Anim::ANIM_NODE_NULL},
        {"*TYPE \"MULTI\"", Anim::ANIM_NODE_MULTI},
        {"*TYPE \"DIRECTIONAL\"", Anim::ANIM_NODE_DIRECTIONAL},
        {"*TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\"", Anim::ANIM_NODE_SINGLE},
    };
    for (const SCase& c : cases) {
        std::int32_t counter = 0;
        auto definition = Read(c.block, counter);
        ASSERT_NE(definition, nullptr) << c.block;
        EXPECT_TRUE(definition->IsLoaded());
        EXPECT_EQ(definition->GetType(), c.type) << c.block;
        // None of these types needs a provider to be created, so null is passed.
        std::unique_ptr<Anim::CAnimNode> node(Anim::CreateAnimNode(definition.get(), nullptr));
        ASSERT_NE(node, nullptr) << c.block;
        EXPECT_EQ(node->GetType(), c.type);
        if (c.type == Anim::ANIM_NODE_NULL) {
            // Plays nothing and never finishes.
            EXPECT_EQ(counter, 0);
            EXPECT_EQ(definition->GetDuration(), 0.0f);
            // A null node has no clip whose track count could fall short, so it accepts any number
            // of bones.
            EXPECT_TRUE(node->CoversTracks(100000));
            node->Advance(Seconds(100.0f));
            EXPECT_EQ(node->IsFinished(), 0);
            CTransform pose[1];
            // The pose starts away from zero so that a Blend that wrote anything at full weight
            // would show.
            pose[0].position = {1.0f, 2.0f, 3.0f};
            const Anim::SBoneWeight weights[] = {{0, 1.0f}};
            node->Blend(pose, weights, 1.0f);
            EXPECT_EQ(pose[0].position.y, 2.0f);
        }
    }
    // Starts as true so that the false expected after a null name must have been written by the
    // call.
    bool found = true;
    EXPECT_EQ(Anim::AnimNodeTypeFromName(nullptr, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(Anim::AnimNodeTypeFromName("DIRECTIONAL", &found), 3);
    EXPECT_TRUE(found);
    // DIRECTIONAL is 3, so 4 is the first value past the known types; it and negative values give
    // null, not a null-type definition.
    EXPECT_EQ(Anim::NewAnimNodeDef(&graph, 4), nullptr);
    EXPECT_EQ(Anim::NewAnimNodeDef(&graph, -1), nullptr);
}

// Each SINGLE block takes an index even when its definition fails. The walk gets 0, the NULL block
// takes none, the missing clip uses 1, the block without a clip name uses 2, and the last walk
// gets 3. A clip that can't be found therefore doesn't shift the indices of the nodes after it.
TEST_F(AnimNodes, NodeIndicesCountSingleNodesEvenWithoutTheirClip)
{
    std::int32_t counter = 0;
    auto first = Read("*TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\"", counter);
    auto none = Read("*TYPE \"NULL\"", counter);
    auto missing = Read("*TYPE \"SINGLE\" *ANIM \"Anims/Missing.anim\"", counter);
    auto noName = Read("*TYPE \"SINGLE\"", counter);
    auto third = Read("*TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\"", counter);
    EXPECT_NE(none, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(noName, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(static_cast<Anim::CSingleAnimNodeDef*>(first.get())->GetNodeIndex(), 0);
    EXPECT_EQ(static_cast<Anim::CSingleAnimNodeDef*>(third.get())->GetNodeIndex(), 3);
    EXPECT_EQ(counter, 4);
}

TEST_F(AnimNodes, SingleDefinitionReadsItsKeysAndHoldsOneClipReference)
{
    std::int32_t counter = 0;
    auto definition = Read("*TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\" *PLAY_MODE \"ONE_TIME_REVERSE\" "
                           "*ADV_MODE \"SPACE\" *SPEED -2",
                           counter);
    ASSERT_NE(definition, nullptr);
    auto* single = static_cast<Anim::CSingleAnimNodeDef*>(definition.get());
    EXPECT_EQ(single->GetClipHandle(), walkHandle);
    EXPECT_EQ(single->GetPlayMode(), Anim::ANIM_PLAY_ONE_TIME_REVERSE);
    EXPECT_EQ(single->GetAdvanceMode(), Anim::ANIM_ADVANCE_SPACE);
    // The sign of *SPEED is dropped, since the direction comes from the play mode. The duration is
    // divided by this positive speed: 31 / 30 / 2, about 0.52 seconds.
    EXPECT_EQ(single->GetSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(single->GetDuration(), 31.0f / 30.0f / 2.0f);
    // One reference is the fixture's and one the definition's.
    EXPECT_EQ(Clip(walkHandle)->GetRefCount(), 2);
    // A re-read gives the earlier reference back first.
    EXPECT_TRUE(single->ReadDefinition(DefTest::Parse("*ANIM \"Anims/Walk.anim\" *PLAY_MODE \"loop\""), "", counter));
    EXPECT_EQ(Clip(walkHandle)->GetRefCount(), 2);
    EXPECT_EQ(single->GetPlayMode(), Anim::ANIM_PLAY_LOOP);
    // A key absent from the second block goes back to its default instead of keeping the value
    // read before, so the speed is 1 and not 2.
    EXPECT_EQ(single->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(single->GetDuration(), 31.0f / 30.0f);
    // The second read took another index, although it was made on the same definition.
    EXPECT_EQ(counter, 2);
    definition.reset();
    EXPECT_EQ(Clip(walkHandle)->GetRefCount(), 1);
}

// A definition may name a clip of one frame, but no node or instance can be made from it. The
// two-frame clip is the shortest that plays.
TEST_F(AnimNodes, SingleNodeNeedsAClipOfTwoFramesThatCoversTheBones)
{
    std::int32_t counter = 0;
    auto walk = Read("*TYPE \"SINGLE\" *ANIM \"Anims/Walk.anim\"", counter);
    auto still = Read("*TYPE \"SINGLE\" *ANIM \"Anims/Still.anim\"", counter);
    auto one = Read("*TYPE \"SINGLE\" *ANIM \"Anims/One.anim\"", counter);
    ASSERT_TRUE(walk && still && one);
    std::unique_ptr<Anim::CAnimNode> node(Anim::CreateAnimNode(walk.get(), nullptr));
    ASSERT_NE(node, nullptr);
    // The walk has two bones, so it covers two tracks and no more.
    EXPECT_TRUE(node->CoversTracks(2));
    EXPECT_FALSE(node->CoversTracks(3));
    EXPECT_NE(std::unique_ptr<Anim::CAnimNode>(Anim::CreateAnimNode(still.get(), nullptr)), nullptr);
    EXPECT_EQ(std::unique_ptr<Anim::CAnimNode>(Anim::CreateAnimNode(one.get(), nullptr)), nullptr);
    EXPECT_EQ(clips->CreateInstanceByName("Anims/One.anim", 0, 0, 1.0f), nullptr);
    EXPECT_EQ(clips->CreateInstanceByName("Anims/Missing.anim", 0, 0, 1.0f), nullptr);
    EXPECT_EQ(clips->CreateInstance(-1, 0, 0, 1.0f), nullptr);

    // The node moves the weighted bones toward its clip at frame 15.
    node->Advance(Seconds(0.5f));
    CTransform pose[3];
    // Bone 7 lies beyond the clip's two tracks and also beyond the three-element pose, so Blend
    // has to skip it instead of writing to it.
    const Anim::SBoneWeight weights[] = {{0, 1.0f}, {2, 1.0f}, {7, 1.0f}};
    node->Blend(pose, weights, 0.5f);
    // After half a second at 30 frames per second the clip is at frame 15, where bone 0 has x =
    // 15. Half weight from 0 gives 0 + (15 - 0) x 0.5 = 7.5.
    EXPECT_NEAR(pose[0].position.x, 7.5f, 1e-4f);
    EXPECT_EQ(pose[2].position.x, 0.0f); // no track for bone 2
}

TEST_F(AnimNodes, PlayModesStartAndEndAsTheyShould)
{
    struct SStart {
        std::int32_t mode;
        float time;
        float rate;
    };
    // Mode 2 runs backwards but starts at 0, while mode 3 starts on the last frame. An unknown
    // mode such as 9 behaves like mode 0.
    for (const SStart& s : {SStart{0, 0.0f, 1.5f}, SStart{1, 0.0f, 1.5f}, SStart{2, 0.0f, -1.5f},
                            SStart{3, 30.0f, -1.5f}, SStart{9, 0.0f, 1.5f}}) {
        auto instance = Instance(s.mode, 0, 1.5f);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetTime(), s.time) << s.mode;
        EXPECT_EQ(instance->GetPreviousTime(), s.time) << s.mode;
        EXPECT_EQ(instance->GetRate(), s.rate) << s.mode;
        EXPECT_EQ(instance->GetLastFrame(), 30.0f);
        EXPECT_EQ(instance->GetWeight(), 1.0f);
        EXPECT_EQ(instance->GetLoops(), 0);
    }

    // LOOP: one second of 31 frames at 30 per second comes back to frame 0.
    auto loop = Instance(Anim::ANIM_PLAY_LOOP);
    // The loop is 30 frames long, from 0 to the last frame, not 31. Thirty steps of one frame land
    // on frame 30, which counts as frame 0 of the next pass.
    for (int i = 0; i < 30; ++i)
        loop->Advance(Seconds(1.0f / 30.0f));
    EXPECT_NEAR(loop->GetTime(), 0.0f, 1e-4f);
    EXPECT_EQ(loop->GetLoops(), 1);
    EXPECT_EQ(loop->IsFinished(), 0);

    // LOOP_REVERSE: the first step wraps below the last frame.
    auto reverse = Instance(Anim::ANIM_PLAY_LOOP_REVERSE);
    // A step of 3 frames back from 0 gives -3, which wraps to 27 and counts as loop -1. The
    // previous loop count still shows the state before the step.
    reverse->Advance(Seconds(0.1f));
    EXPECT_NEAR(reverse->GetTime(), 27.0f, 1e-4f);
    EXPECT_EQ(reverse->GetLoops(), -1);
    EXPECT_EQ(reverse->GetPreviousLoops(), 0);

    // ONE_TIME: landing on the last frame is not the end; passing it is.
    auto once = Instance(Anim::ANIM_PLAY_ONE_TIME);
    once->Advance(Seconds(1.0f));
    EXPECT_EQ(once->GetTime(), 30.0f);
    EXPECT_EQ(once->IsFinished(), 0);
    once->Advance(Seconds(0.1f));
    EXPECT_EQ(once->GetTime(), 30.0f);
    EXPECT_EQ(once->IsFinished(), 1);
    // A finished instance ignores further time, even backwards. Its previous time catches up with
    // its time, so the two no longer span any movement.
    once->Advance(Seconds(-5.0f));
    EXPECT_EQ(once->GetTime(), 30.0f);
    EXPECT_EQ(once->GetPreviousTime(), 30.0f);
    // Half a frame past the last one already ends it, not the frame after.
    auto half = Instance(Anim::ANIM_PLAY_ONE_TIME);
    half->Advance(Seconds(29.5f / 30.0f));
    EXPECT_EQ(half->IsFinished(), 0);
    half->Advance(Seconds(1.0f / 30.0f));
    EXPECT_EQ(half->IsFinished(), 1);
    EXPECT_EQ(half->GetTime(), 30.0f);

    // ONE_TIME_REVERSE ends below 0.
    auto back = Instance(Anim::ANIM_PLAY_ONE_TIME_REVERSE);
    back->Advance(Seconds(1.0f));
    EXPECT_EQ(back->GetTime(), 0.0f);
    EXPECT_EQ(back->IsFinished(), 0);
    // The first second ran from frame 30 exactly to 0, which isn't the end yet. Another 0.3 frames
    // go below 0, so the time is held at 0 and the instance finishes.
    back->Advance(Seconds(0.01f));
    EXPECT_EQ(back->GetTime(), 0.0f);
    EXPECT_EQ(back->IsFinished(), 1);
}

// The walk moves 2 units in 30 frames, so one unit along z is 15 frames. Only the part of the
// movement along the clip's motion counts: 0.5 units give 7.5 frames, and -0.5 gives -7.5, which
// wraps to 22.5. By distance, (0, 0.6, -0.8) has length 1 and gives 15 frames forwards.
TEST_F(AnimNodes, SpaceAdvanceFollowsTheClipsMotion)
{
    struct SCase {
        const char* what;
        Anim::SAnimAdvanceInfo info;
        float time;
    };
    const SCase cases[] = {
        {"along the motion", Moved(0.0f, 0.0f, 0.5f), 7.5f},
        {"at right angles", Moved(3.0f, 0.0f, 0.0f), 0.0f},
        {"against the motion", Moved(0.0f, 0.0f, -0.5f), 22.5f},
        {"by distance only", Moved(0.0f, 0.6f, -0.8f, true), 15.0f},
    };
    for (const SCase& c : cases) {
        auto instance = Instance(Anim::ANIM_PLAY_LOOP, Anim::ANIM_ADVANCE_SPACE);
        instance->Advance(c.info);
        EXPECT_NEAR(instance->GetTime(), c.time, 1e-4f) << c.what;
    }
    // A clip without motion never moves by space.
    auto still = clips->CreateInstanceByName("Anims/Still.anim", Anim::ANIM_PLAY_LOOP, Anim::ANIM_ADVANCE_SPACE, 1.0f);
    ASSERT_NE(still, nullptr);
    still->Advance(Moved(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(still->GetTime(), 0.0f);
    // This instance is held by a raw pointer, outside the Instance helper, so it must be released
    // by hand.
    still->Release();
}

TEST_F(AnimNodes, HugeAndNonFiniteAdvancesWrapInOneStep)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase {
        const char* what;
        Anim::SAnimAdvanceInfo info;
        // A negative value means that the exact time isn't checked, only its range.
        float time;
        std::int32_t loops;
    };
    // 15 frames per unit along z: 2e8 units are 3e9 frames, 1e8 passes.
    const SCase cases[] = {
        {"far forward", Moved(0.0f, 0.0f, 2.0e8f), 0.0f, 100000000},
        {"far backward", Moved(0.0f, 0.0f, -2.0e8f), 0.0f, -100000000},
        {"far and a bit", Moved(0.0f, 0.0f, 1000001.0f), 15.0f, 500000},
        {"beyond the counter", Moved(0.0f, 0.0f, 1.0e30f), -1.0f, std::numeric_limits<std::int32_t>::max()},
        {"infinite", Moved(0.0f, 0.0f, inf), 0.0f, 0},
        {"not a number", Moved(nan, 0.0f, nan), 0.0f, 0},
        {"by distance, infinite", Moved(inf, 0.0f, 0.0f, true), 0.0f, 0},
    };
    // For 1000001 units the step is 15000015 frames, which is 500000 passes and 15 frames. A count
    // too large for the loop counter stops at its maximum, and a step that isn't finite leaves
    // time and loops as they were.
    for (const SCase& c : cases) {
        auto instance = Instance(Anim::ANIM_PLAY_LOOP, Anim::ANIM_ADVANCE_SPACE);
        instance->Advance(c.info);
        // Comparisons with NaN are false, so this also fails when the time has become NaN.
        EXPECT_TRUE(instance->GetTime() >= 0.0f && instance->GetTime() < 30.0f) << c.what << " " << instance->GetTime();
        if (c.time >= 0.0f) {
            EXPECT_NEAR(instance->GetTime(), c.time, 1e-3f) << c.what;
        }
        EXPECT_EQ(instance->GetLoops(), c.loops) << c.what;
        EXPECT_EQ(instance->GetPreviousLoops(), 0);
    }
    // The same rule holds for time: an infinite or NaN step doesn't move a reverse loop from its
    // start.
    auto timed = Instance(Anim::ANIM_PLAY_LOOP_REVERSE);
    timed->Advance(Seconds(inf));
    EXPECT_EQ(timed->GetTime(), 0.0f);
    timed->Advance(Seconds(nan));
    EXPECT_EQ(timed->GetTime(), 0.0f);
    EXPECT_EQ(timed->GetLoops(), 0);
}
