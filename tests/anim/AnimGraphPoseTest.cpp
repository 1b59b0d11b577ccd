/*
 * Compares the poses a graph produces, bone by bone, with a reference worked out from the same
 * clips, and checks that the rasterizer starts the graph manager. For the poses, a graph with a
 * full-body layer and a half-weight layer above it drives a four-bone skeleton; after each frame
 * the expected pose is rebuilt by blending the samples of the playing nodes in layer order. The
 * reference reads each node's own time, so it must be computed after the frame, not before. The
 * second test runs the engine on a recording device and loads the same graph through the manager
 * the engine made.
 */
#include "anim/AnimGraphInstance.h"
#include "anim/AnimGraphManager.h"
#include "anim/AnimManager.h"
#include "anim/Animation.h"
#include "anim/SingleAnimNode.h"
#include "engine/device/Rasterizer.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/anim/AnimModelTestUtil.h"
#include "tests/anim/AnimTestUtil.h"
#include "tests/support/MaterialShaders.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace AnimTest;

namespace {

// Root, Spine under it, Head under Spine, Leg under Root.
const std::vector<CTestSkeleton::SBone> kBones = {{"Root", -1}, {"Spine", 0}, {"Head", 1}, {"Leg", 0}};

// Base plays Stand or Walk on every bone; Upper lays Aim over the spine and
// the head at half weight. Broken's clip has too few tracks for the skeleton.
constexpr const char* kGraph = R"(
*ANIM_LAYERS {
  { *NAME "Base" *NODES {
    { *NAME "Stand" *TYPE "SINGLE" *ANIM "Anims/Stand.anim" }
    { *NAME "Walk" *TYPE "SINGLE" *ANIM "Anims/Walk.anim" *IN_TRANSITION_TIME 0.2 }
    { *NAME "Broken" *TYPE "SINGLE" *ANIM "Anims/Short.anim" *IN_TRANSITION_MODE "REPLACE" }
  } }
  { *NAME "Upper" *FIRST_BONE "Spine" *WEIGHT 0.5 *NODES {
    { *NAME "Aim" *TYPE "SINGLE" *ANIM "Anims/Aim.anim" }
  } }
}
)";

// Each pos line holds a frame and then x, y and z. The bones differ in y, so a sample applied to
// the wrong bone shows up.
constexpr const char* kStand = "frames 2\nbone\npos 0 0 1 0\nbone\npos 0 0 2 0\nbone\npos 0 0 3 0\nbone\npos 0 0 -1 0\n";
// Moves the root from x 0 to 6 over 30 frames, which puts it near 3 after 0.5 s at 30 frames per
// second. Head is scaled by 2 to exercise the scale blend, and Leg moves in z.
constexpr const char* kWalk =
    "frames 31\nbone\npos 0 0 1 0\npos 30 6 1 0\nbone\npos 0 0 2 0\nbone\npos 0 0 3 0\nscale 0 2 2 2\nbone\n"
    "pos 0 0 -1 0\npos 15 0 -1 3\n";
// Root and Leg sit at 9 9 9 although the upper layer does not cover them; if its mask leaked,
// these values would appear in the pose.
constexpr const char* kAim = "frames 2\nbone\npos 0 9 9 9\nbone\npos 0 4 2 0\nbone\npos 0 0 3 -2\nbone\npos 0 9 9 9\n";
// Two tracks for a skeleton of four bones, the mismatch the Broken state needs.
constexpr const char* kShort = "frames 2\nbone\nbone\n";

} // namespace

// Packs the clips and the graph for both tests; each test makes its own handle, from its own graph
// manager.
class AnimGraphPoses : public AnimFixture {
protected:
    void SetUp() override
    {
        AnimFixture::SetUp();
        const Bytes stand = Compile(kStand), walk = Compile(kWalk), aim = Compile(kAim), shortClip = Compile(kShort);
        ASSERT_FALSE(stand.empty() || walk.empty() || aim.empty() || shortClip.empty());
        WritePack({{"Anims/Stand.anim", AsText(stand)},
                   {"Anims/Walk.anim", AsText(walk)},
                   {"Anims/Aim.anim", AsText(aim)},
                   {"Anims/Short.anim", AsText(shortClip)},
                   {"AnimGraphs/Pose.ang", kGraph}});
    }

    // Where a layer's bone goes: toward the clip's sample by the weight.
    static void Toward(CTransform& bone, const Anim::CAnimNode* node, std::uint32_t index, float weight)
    {
        // The cast is unchecked: the node must be a single-clip node and not null, so the Broken
        // step leaves the base layer out.
        const auto* single = static_cast<const Anim::CSingleAnimNode*>(node);
        CTransform sample;
        single->GetInstance()->GetClip()->SampleBone(sample, index, single->GetInstance()->GetTime());
        // Moves the bone part of the way to the sample: from 0 toward 4 at weight 0.5 gives 2, and
        // weight 1 gives the sample itself. Rotation is left alone, as the clips have no rotation
        // keys.
        bone.position += (sample.position - bone.position) * weight;
        bone.scale += (sample.scale - bone.scale) * weight;
    }
    static void ExpectPose(const std::vector<CTransform>& pose, const std::vector<CTransform>& expected, const char* when)
    {
        // A failed assertion here returns from this helper only; it also keeps the loop from
        // reading past the shorter list.
        ASSERT_EQ(pose.size(), expected.size());
        for (std::size_t bone = 0; bone < pose.size(); ++bone) {
            EXPECT_NEAR(pose[bone].position.x, expected[bone].position.x, 1e-3f) << when << " bone " << bone;
            EXPECT_NEAR(pose[bone].position.y, expected[bone].position.y, 1e-3f) << when << " bone " << bone;
            EXPECT_NEAR(pose[bone].position.z, expected[bone].position.z, 1e-3f) << when << " bone " << bone;
            // Comparing x is enough for these clips, since the only scale key is the same on all
            // axes.
            EXPECT_NEAR(pose[bone].scale.x, expected[bone].scale.x, 1e-3f) << when << " bone " << bone;
            // No clip turns a bone, so blending must leave the rotation at the identity.
            EXPECT_NEAR(pose[bone].rotation.w, 1.0f, 1e-5f) << when << " bone " << bone;
        }
    }
};

TEST_F(AnimGraphPoses, AGraphDrivesTheSkeletonBoneByBone)
{
    CTestSkeleton skeleton(kBones);
    CTestModelInstance model(&skeleton);
    CTestWrapper wrapper(&model);
    CTestProvider provider;
    Anim::CAnimGraphHandle* handle = graphs.CreateGraphHandle("AnimGraphs/Pose.ang", &provider);
    ASSERT_NE(handle, nullptr);
    handle->SetModel(&wrapper);
    ASSERT_EQ(model.GetLayerCount(), 2u);

    // The update applies state requests before the model advances and builds its pose; swapped, a
    // new state would appear a frame late.
    auto frame = [&](float dt) {
        handle->Update(dt, 0.0f);
        model.Frame(dt);
    };
    // Stand at full weight, then Aim halfway over the spine and the head.
    frame(0.1f);
    {
        // Starts from identity transforms, onto which the layers are laid in order.
        std::vector<CTransform> expected(4);
        const Anim::CAnimNode* stand = model.GetLayerNode(0);
        const Anim::CAnimNode* aim = model.GetLayerNode(1);
        for (std::uint32_t bone = 0; bone < 4; ++bone)
            Toward(expected[bone], stand, bone, 1.0f);
        for (std::uint32_t bone : {1u, 2u})
            Toward(expected[bone], aim, bone, 0.5f);
        // Checks the helper against a number worked out by hand, so that a mistake in it cannot go
        // unnoticed by agreeing with the model.
        EXPECT_NEAR(expected[1].position.x, 2.0f, 1e-5f) << "the reference itself: from 0 halfway to 4";
        ExpectPose(model.pose, expected, "standing");
    }

    // Walk fades in over 0.2 s: a quarter after 0.05 s, laid over Stand.
    ASSERT_TRUE(handle->SetStateByName("Walk"));
    const float steps[] = {0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.25f};
    // Elapsed time divided by the 0.2 s fade: 0.05 gives 0.25 and 0.15 gives 0.75. From 0.2 s on
    // the weight stays at 1.
    const float walkWeights[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        frame(steps[i]);
        const auto& entries = model.Layer(0)->GetNodes();
        ASSERT_FALSE(entries.empty());
        EXPECT_FLOAT_EQ(entries.back().weight, walkWeights[i]) << i;
        std::vector<CTransform> expected(4);
        for (std::uint32_t bone = 0; bone < 4; ++bone) {
            // While the fade lasts, Stand comes first and Walk is laid over it, so the order of
            // the two calls matters. Once Walk is at full weight it may be the only entry.
            if (entries.size() > 1)
                Toward(expected[bone], entries[0].node, bone, entries[0].weight);
            Toward(expected[bone], entries.back().node, bone, entries.back().weight);
        }
        for (std::uint32_t bone : {1u, 2u})
            Toward(expected[bone], model.GetLayerNode(1), bone, 0.5f);
        ExpectPose(model.pose, expected, ("walking " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(model.Layer(0)->GetNodes().size(), 1u) << "Stand faded out";
    // The walk's time moves its root along x.
    EXPECT_GT(model.pose[0].position.x, 0.5f);

    // A clip with too few tracks leaves an empty slot: the base layer's bones
    // go to the identity, and Aim still lays over them.
    ASSERT_TRUE(handle->SetStateByName("Broken"));
    // One short frame is enough: Broken comes in by replacing, so no remainder of Walk blends into
    // the pose.
    frame(0.05f);
    EXPECT_EQ(model.GetLayerNode(0), nullptr);
    {
        // With the base slot empty, Spine is blended from the identity: halfway to Aim's 4 2 0 is
        // 2 1 0.
        std::vector<CTransform> expected(4);
        for (std::uint32_t bone : {1u, 2u})
            Toward(expected[bone], model.GetLayerNode(1), bone, 0.5f);
        ExpectPose(model.pose, expected, "broken");
    }
    handle->Destroy();
    // The model must drop its nodes before the fixture tears down the clip manager whose clips
    // they hold.
    model.ClearLayers();
}

TEST_F(AnimGraphPoses, TheRasterizerStartsTheGraphManagerTheAnimationHookRegisters)
{
    Platform::SetMessageBoxHeadless(true);
    Platform::Gfx::SetSystemFactory([]() -> Platform::Gfx::ISystem* {
        auto* system = new Platform::Gfx::CRecordingSystem();
        // The only mode on offer; the display mode requested below has the same width and height.
        system->modes = {{1280, 720, 60, Platform::Gfx::EFormat::X8R8G8B8}};
        return system;
    });
    TestSupport::CHeadlessWindow window;
    WritePack(TestSupport::MaterialShaderStubs()); // what the material types check for
    Engine::SRasterizerSettings settings;
    settings.window = &window;
    settings.displayMode = SDisplayMode(1280, 720, 11);

    // Without the hook the engine alone makes none.
    Engine::SetAnimGraphManagerFactory({});
    ASSERT_TRUE(Engine::CreateRasterizer());
    ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
    EXPECT_EQ(Engine::GetRasterizer()->GetAnimGraphManager(), nullptr);
    // The rasterizer is made anew for the second half, because the manager is created while it
    // initialises.
    Engine::DestroyRasterizer();

    // Has to come before Init, which is where the registered factory is put to use.
    ASSERT_TRUE(InitAnimation());
    ASSERT_TRUE(Engine::CreateRasterizer());
    ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
    Anim::CAnimGraphManager* startedManager = Engine::GetRasterizer()->GetAnimGraphManager();
    ASSERT_NE(startedManager, nullptr);
    ASSERT_NE(startedManager->GetAnimManager(), nullptr);
    EXPECT_TRUE(startedManager->IsInitialised());

    // Graphs load from text through it, and their clips through its own clip manager.
    CTestProvider provider;
    Anim::CAnimGraphHandle* handle = startedManager->CreateGraphHandle("AnimGraphs/Pose.ang", &provider);
    ASSERT_NE(handle, nullptr);
    // Creating the handle also loads the clips the graph names, into the clip manager that belongs
    // to this graph manager.
    EXPECT_NE(startedManager->GetAnimManager()->Find("Anims/Walk.anim"), -1);
    EXPECT_EQ(clips->Find("Anims/Walk.anim"), -1) << "not the test's own clip manager";
    // 31 frames at 30 per second, read through the engine's own manager.
    EXPECT_FLOAT_EQ(handle->GetStateDuration("Walk"), 31.0f / 30.0f);
    handle->Destroy();
    // With its only handle destroyed, the graph is no longer found in the manager.
    EXPECT_EQ(startedManager->Find("AnimGraphs/Pose.ang"), -1);

    Engine::GetRasterizer()->Shutdown();
    // Shutdown alone ends the manager; the rasterizer object still exists at this point and
    // returns null for it.
    EXPECT_EQ(Engine::GetRasterizer()->GetAnimGraphManager(), nullptr);
    Engine::DestroyRasterizer();
    ShutdownAnimation();
    // The factory is global, so it is reset to keep the recording system out of later tests.
    Platform::Gfx::SetSystemFactory(nullptr);
}
