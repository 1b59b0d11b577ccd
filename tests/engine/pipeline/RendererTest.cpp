// The renderer on the recording device: its targets by back-buffer size and
// light level, Init in order with a failing step, Release twice, the light
// quality change that builds FULL_RT again in the new format behind both
// frame buffers, and the switches.

#include "engine/device/Buffers.h"
#include "engine/device/Texture.h"
#include "engine/pipeline/filters/Filter.h"
#include "engine/pipeline/filters/HDRFilter.h"
#include "engine/pipeline/layers/LightPrePassBuffer.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/pipeline/layers/DeferredLayer.h"
#include "engine/scene/nodes/QuadTree.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Checks what the renderer holds and not what it draws: its targets, frame buffers, layers,
// switches and quality levels. StartWith brings up the device at a given size and runs Init with
// the fixture's settings, which later calls to Init in the same test use again. Several checks
// rest on the texture manager finding textures by name: a name that is no longer found means that
// nobody holds the texture any more. The switches are tried on a renderer built without a
// rasterizer.
class RendererTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        keepRenderer = true;
    }
    // Returns false at the first step that fails. Other fields of the settings, such as the SSAO
    // level, must be filled in before the call, because Init reads them here.
    bool StartWith(std::uint32_t width, std::uint32_t height, std::uint32_t lightLevel)
    {
        if (!Start(width, height))
            return false;
        renderer = rasterizer->GetRenderer();
        settings.lightLevel = lightLevel;
        return renderer && renderer->Init(settings);
    }
    const CTexture* Target(std::uint32_t index) { return textures->GetResource(renderer->GetTargetTexture(index)); }
    // Gives 0 when there is no full-size texture, so a comparison fails instead of reading through
    // a null pointer.
    std::uint32_t FullFormat() { return Target(TARGET_FULL) ? Target(TARGET_FULL)->GetFormat() : 0; }

    CRenderer* renderer = nullptr;
    SGraphicsSettings settings;
};

// The frame buffer of each target but the depth texture.
constexpr std::uint32_t kFrameOf[TARGET_COUNT] = {FRAME_TEMP_1,    FRAME_TEMP_2,    FRAME_FULL,  FRAME_COUNT,
                                                  FRAME_HALF_1,    FRAME_HALF_2,    FRAME_QUARTER_1,
                                                  FRAME_QUARTER_2, FRAME_OCT_1,     FRAME_OCT_2};

} // namespace

TEST_F(RendererTest, TargetsFollowTheBackBufferAndTheLightLevel)
{
    ASSERT_TRUE(StartWith(1366, 768, 1));
    // Halves, quarters and eighths are rounded down, which is why the width is 1366: 1366 / 4 is
    // 341.5 and gives 341, 1366 / 8 is 170.75 and gives 170. The height of 768 divides evenly to
    // 384, 192 and 96. The pair of zeros belongs to the depth target and is skipped.
    const std::uint32_t sizes[TARGET_COUNT][2] = {{1366, 768}, {1366, 768}, {1366, 768}, {0, 0},   {683, 384},
                                                  {683, 384},  {341, 192},  {341, 192},  {170, 96}, {170, 96}};
    for (std::uint32_t level : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(level);
        settings.lightLevel = level;
        // Init runs here on a renderer that is already initialised, with no Release in between,
        // and must leave the targets in the format of the new level.
        ASSERT_TRUE(renderer->Init(settings));
        EXPECT_EQ(renderer->GetTargetTexture(TARGET_DEPTH), -1) << "the device's depth-stencil surface";
        for (std::uint32_t i = 0; i < TARGET_COUNT; ++i) {
            if (i == TARGET_DEPTH)
                continue;
            SCOPED_TRACE(CRenderer::kTargetNames[i]);
            const CTexture* texture = Target(i);
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(textures->Find(CRenderer::kTargetNames[i]), renderer->GetTargetTexture(i));
            EXPECT_EQ(texture->GetWidth(), sizes[i][0]);
            EXPECT_EQ(texture->GetHeight(), sizes[i][1]);
            // Only the full-size target changes format, and only from level 2 up; the temporary
            // and reduced ones stay at 8 bits per channel on every level.
            const bool wide = i == TARGET_FULL && level >= 2;
            EXPECT_EQ(texture->GetFormat(), wide ? TEXFMT_A16B16G16R16F : TEXFMT_A8R8G8B8);
            EXPECT_EQ(texture->GetUsage(), kTextureRenderTarget | kTextureBackBufferRatio);
            EXPECT_EQ(texture->GetAddressU(), 0u);
            EXPECT_EQ(texture->GetAddressV(), 0u);
            EXPECT_EQ(texture->GetMinFilter(), 0u);
            EXPECT_EQ(texture->GetMagFilter(), 0u);
            const CFrameBuffer* frameBuffer = renderer->GetTargetFrameBuffer(kFrameOf[i]);
            ASSERT_NE(frameBuffer, nullptr);
            EXPECT_EQ(frameBuffer->GetColorTarget(0), renderer->GetTargetTexture(i));
            // Each of these frame buffers has a single colour target and no depth texture of its
            // own.
            EXPECT_EQ(frameBuffer->GetColorTarget(1), -1);
            EXPECT_EQ(frameBuffer->GetDepthTarget(), -1);
        }
        // The G-buffer's forward frame buffer draws into the same texture as the renderer's
        // full-size one, so both have to follow when it is made again.
        EXPECT_EQ(renderer->GetGBuffer()->GetForwardFrameBuffer()->GetColorTarget(0),
                  renderer->GetTargetTexture(TARGET_FULL));
        EXPECT_EQ(renderer->GetLayer(LAYER_AMBIENT)->GetQuality(), level);
        EXPECT_EQ(renderer->GetLayer(LAYER_APPLY_ALBEDO)->GetQuality(), level);
        EXPECT_EQ(renderer->GetLightPrePassBuffer()->GetQuality(), level);
    }
}

TEST_F(RendererTest, InitMakesEverythingAndReleaseTwiceIsHarmless)
{
    // Must stand before StartWith, which runs Init with these settings.
    settings.ssaoLevel = 2;
    ASSERT_TRUE(StartWith(64, 32, 1));
    // The second round repeats every check on the renderer that was initialised again after two
    // releases, so something left over from the first life would show.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(renderer->IsReady());
        EXPECT_NE(renderer->GetGBuffer(), nullptr);
        EXPECT_TRUE(renderer->GetGBuffer()->IsReady());
        EXPECT_TRUE(renderer->GetLightPrePassBuffer()->IsInitialised());
        EXPECT_EQ(renderer->GetLayer(LAYER_SSAO)->GetQuality(), 2u);
        EXPECT_EQ(renderer->GetSSAOQuality(), 2u);
        // The fog layer is at 3 although the settings ask for light level 1 and SSAO level 2, so
        // it follows neither of them.
        EXPECT_EQ(renderer->GetLayer(LAYER_FOG)->GetQuality(), 3u);
        for (std::uint32_t i = 0; i < FILTER_COUNT; ++i)
            EXPECT_NE(renderer->GetFilter(i), nullptr) << i;
        EXPECT_NE(renderer->GetSimpleVertexShader(), -1);
        EXPECT_NE(renderer->GetSilhouettePixelShader(), -1);
        for (std::uint32_t i = 0; i < CRenderer::kInstancingBufferCount; ++i) {
            ASSERT_NE(renderer->GetInstancingBuffer(i), nullptr);
            // Together with the next line this fixes the capacity exactly: the full number of
            // instances fits and one more does not.
            EXPECT_TRUE(renderer->GetInstancingBuffer(i)->HasRoom(CRenderer::kInstancesPerBuffer));
            EXPECT_FALSE(renderer->GetInstancingBuffer(i)->HasRoom(CRenderer::kInstancesPerBuffer + 1));
        }
        ASSERT_NE(renderer->GetQuadTree(), nullptr);
        // Init builds a tree by itself; nothing in this test has called BuildQuadTree.
        EXPECT_TRUE(renderer->GetQuadTree()->IsBuilt());
        EXPECT_EQ(renderer->GetQuadTree()->GetDepth(), 6);
        for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i) {
            // The room is reserved in advance, so filling a list up to these sizes does not move
            // its elements in memory.
            EXPECT_GE(renderer->GetRenderList(i).Elements.capacity(), 1024u);
            EXPECT_GE(renderer->GetRenderList(i).Groups.capacity(), 64u);
        }

        // The second pass calls Release on a renderer that is already empty and expects exactly
        // the same end state.
        for (int release = 0; release < 2; ++release) {
            renderer->Release();
            EXPECT_FALSE(renderer->IsReady());
            EXPECT_EQ(renderer->GetGBuffer(), nullptr);
            EXPECT_EQ(renderer->GetLightPrePassBuffer(), nullptr);
            EXPECT_EQ(renderer->GetQuadTree(), nullptr);
            for (std::uint32_t i = 0; i < LAYER_COUNT; ++i)
                EXPECT_EQ(renderer->GetLayer(i), nullptr);
            for (std::uint32_t i = 0; i < FILTER_COUNT; ++i)
                EXPECT_EQ(renderer->GetFilter(i), nullptr);
            for (std::uint32_t i = 0; i < TARGET_COUNT; ++i)
                EXPECT_EQ(renderer->GetTargetTexture(i), -1);
            for (std::uint32_t i = 0; i < FRAME_COUNT; ++i)
                EXPECT_EQ(renderer->GetTargetFrameBuffer(i), nullptr);
            for (std::uint32_t i = 0; i < CRenderer::kInstancingBufferCount; ++i)
                EXPECT_EQ(renderer->GetInstancingBuffer(i), nullptr);
            EXPECT_EQ(renderer->GetSimpleVertexShader(), -1);
            EXPECT_EQ(renderer->GetSilhouettePixelShader(), -1);
            // Nothing holds the targets or the shaders any more.
            EXPECT_EQ(textures->Find("FULL_RT"), -1);
            EXPECT_EQ(textures->Find("OCT_RT_2"), -1);
            // The shader is looked up by name, because the renderer's own handle being -1 would
            // not show whether its reference was given back.
            EXPECT_EQ(rasterizer->GetPixelShaderManager()->Find(CRenderer::kSilhouettePixelShader), -1);
        }
        ASSERT_TRUE(renderer->Init(settings)) << "a second Init after Release";
    }
}

// A target name already taken by a texture that is no render target: its
// frame buffer cannot be made, Init stops there and keeps what was made.
TEST_F(RendererTest, AFailingStepStopsInitAndKeepsWhatWasMade)
{
    ASSERT_TRUE(StartWith(64, 32, 1));
    // The names must be free first, or the texture created below could not take the place of a
    // target.
    renderer->Release();
    const std::uint32_t white = 0xFFFFFFFFu;
    // One failure late and one early. With QUARTER_2 taken, all the other frame buffers already
    // exist; with FULL_RT taken, not even the first temporary target does.
    const struct {
        std::uint32_t target;
        std::uint32_t frame;
    } cases[] = {{TARGET_QUARTER_2, FRAME_QUARTER_2}, {TARGET_FULL, FRAME_FULL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CRenderer::kTargetNames[c.target]);
        // A plain 1 by 1 texture under the target's name. The test keeps this reference until the
        // end of the round, so the name stays taken while Init runs.
        const std::int32_t taken =
            textures->CreateTextureFromData(CRenderer::kTargetNames[c.target], &white, 1, 1, TEXFMT_A8R8G8B8);
        ASSERT_NE(taken, -1);
        EXPECT_FALSE(renderer->Init(settings));
        EXPECT_FALSE(renderer->IsReady());
        EXPECT_EQ(renderer->GetTargetFrameBuffer(c.frame), nullptr);
        EXPECT_EQ(renderer->GetGBuffer(), nullptr) << "stopped before the G-buffer";
        EXPECT_EQ(renderer->GetQuadTree(), nullptr);
        if (c.target == TARGET_QUARTER_2) {
            for (std::uint32_t frame : {FRAME_FULL, FRAME_TEMP_1, FRAME_TEMP_2, FRAME_HALF_1, FRAME_HALF_2,
                                        FRAME_QUARTER_1, FRAME_OCT_1, FRAME_OCT_2})
                EXPECT_NE(renderer->GetTargetFrameBuffer(frame), nullptr) << frame;
        } else {
            EXPECT_EQ(renderer->GetTargetTexture(TARGET_TEMP_1), -1) << "nothing after FULL_RT";
        }
        // Release has to cope with a renderer that Init left half made, and must clear the part
        // that exists.
        renderer->Release();
        EXPECT_EQ(renderer->GetTargetTexture(TARGET_TEMP_1), -1);
        // Only when this reference is gown can the name be used for a real target, so it must be
        // dropped before the next Init.
        textures->Release(taken);
        EXPECT_TRUE(renderer->Init(settings));
        renderer->Release();
    }
}

// The texture manager hands out a texture that still has a reference by its
// name: unless every holder of the old FULL_RT lets go of it first (the
// bindings, the renderer's frame buffer and the G-buffer's forward one), the
// "new" FULL_RT would be the old one in the old format.
TEST_F(RendererTest, LightQualityMakesFullTargetAgainBehindBothFrameBuffers)
{
    ASSERT_TRUE(StartWith(64, 32, 1));
    EXPECT_EQ(FullFormat(), TEXFMT_A8R8G8B8);
    // Starting from level 1, each step crosses the border between the two formats: 8 bits to half
    // floats at 2, back at 1, up again at 3 and back at 0. An old texture that was kept would
    // therefore show in every round.
    for (std::uint32_t level : {2u, 1u, 3u, 0u}) {
        SCOPED_TRACE(level);
        // Bound as the target and on a stage, as after a frame.
        rasterizer->SetRenderTarget(renderer->GetGBuffer()->GetForwardFrameBuffer());
        // A texture stage is one more place that can hold on to the old FULL_RT, besides the
        // render target bound above.
        rasterizer->SetTexture(2, renderer->GetTargetTexture(TARGET_FULL));
        EXPECT_TRUE(renderer->SetLightQuality(level));
        const std::int32_t full = renderer->GetTargetTexture(TARGET_FULL);
        EXPECT_EQ(FullFormat(), level >= 2 ? TEXFMT_A16B16G16R16F : TEXFMT_A8R8G8B8);
        // The name must lead to the very texture the renderer now uses, not to an older one that
        // is still registered.
        EXPECT_EQ(textures->Find("FULL_RT"), full);
        EXPECT_EQ(renderer->GetTargetFrameBuffer(FRAME_FULL)->GetColorTarget(0), full);
        const CFrameBuffer* forward = renderer->GetGBuffer()->GetForwardFrameBuffer();
        ASSERT_NE(forward, nullptr);
        EXPECT_EQ(forward->GetColorTarget(0), full);
        // The second colour target is the G-buffer's depth, and it must still be attached after
        // the first one was replaced.
        EXPECT_EQ(forward->GetColorTarget(1), renderer->GetGBuffer()->GetDepth());
        EXPECT_EQ(renderer->GetLayer(LAYER_AMBIENT)->GetQuality(), level);
        EXPECT_EQ(renderer->GetLayer(LAYER_APPLY_ALBEDO)->GetQuality(), level);
        EXPECT_EQ(renderer->GetLayer(LAYER_SSAO)->GetQuality(), 3u) << "SSAO keeps its own level";
        EXPECT_EQ(renderer->GetLightPrePassBuffer()->GetQuality(), level);
    }
}

TEST_F(RendererTest, SwitchesStartOnAndEachSetterReachesItsGetter)
{
    // There is no rasterizer behind this renderer, so the switches must work as plain state,
    // without touching a device.
    CRenderer fresh(nullptr);
    struct SSwitch {
        const char* name;
        void (CRenderer::*set)(std::uint8_t);
        bool (CRenderer::*get)() const;
        std::uint32_t index;
    };
    // Each row ties a setter, a getter and an index together, so the three can be checked against
    // each other.
    const SSwitch switches[] = {
        {"fog", &CRenderer::SetFog, &CRenderer::IsFogEnabled, SWITCH_FOG},
        {"bloom", &CRenderer::SetBloom, &CRenderer::IsBloomEnabled, SWITCH_BLOOM},
        {"edge AA", &CRenderer::SetEdgeAA, &CRenderer::IsEdgeAAEnabled, SWITCH_EDGE_AA},
        {"sun rays", &CRenderer::SetSunRays, &CRenderer::IsSunRaysEnabled, SWITCH_SUN_RAYS},
        {"motion blur", &CRenderer::SetMotionBlur, &CRenderer::IsMotionBlurEnabled, SWITCH_MOTION_BLUR},
        {"depth of field", &CRenderer::SetDOF, &CRenderer::IsDOFEnabled, SWITCH_DEPTH_OF_FIELD},
        {"soft alpha", &CRenderer::SetSoftAlpha, &CRenderer::IsSoftAlpha, SWITCH_SOFT_ALPHA},
        {"heat", &CRenderer::SetHeatDistortion, &CRenderer::IsHeatDistortionEnabled, SWITCH_HEAT_DISTORTION},
        {"colour grading", &CRenderer::SetColorGrading, &CRenderer::IsColorGradingEnabled, SWITCH_COLOR_GRADING},
        {"fog of war", &CRenderer::SetFogOfWar, &CRenderer::IsFogOfWarEnabled, SWITCH_FOG_OF_WAR},
        {"instancing", &CRenderer::SetInstancing, &CRenderer::IsInstancingEnabled, SWITCH_INSTANCING},
        {"z-fill", &CRenderer::SetForwardZFill, &CRenderer::IsForwardZFillEnabled, SWITCH_FORWARD_Z_FILL},
    };
    // One switch at a time goes off while all the others must stay on, which catches a setter that
    // writes its neighbour's entry. It is turned on again at the end, so the next round starts
    // from the same state.
    for (const SSwitch& s : switches) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE((fresh.*s.get)());
        (fresh.*s.set)(0);
        EXPECT_FALSE((fresh.*s.get)());
        EXPECT_EQ(fresh.GetSwitch(s.index), 0u);
        for (const SSwitch& other : switches) {
            if (&other != &s) {
                EXPECT_TRUE((fresh.*other.get)()) << other.name;
            }
        }
        (fresh.*s.set)(1);
    }
    EXPECT_FALSE(fresh.IsDeferredDisabled());
    // The value 2 is kept as it is and not reduced to 1, while the yes-or-no question treats it as
    // on.
    fresh.SetForwardPath(2);
    EXPECT_TRUE(fresh.IsDeferredDisabled());
    EXPECT_EQ(fresh.GetForwardPath(), 2u);
    // Before Init there are no layers and no quad tree to act on, so these calls report failure by
    // returning false.
    EXPECT_FALSE(fresh.SetSSAOQuality(1)) << "no layer before Init";
    EXPECT_FALSE(fresh.SetLightQuality(1));
    EXPECT_FALSE(fresh.BuildQuadTree(CVector2(0, 0), CVector2(10, 10), 0));
    // Release must also work on a renderer that was never initialised.
    fresh.Release();
}

TEST_F(RendererTest, QualityLevelsQuadTreeAndUpdate)
{
    ASSERT_TRUE(StartWith(64, 32, 1));
    EXPECT_TRUE(renderer->SetSSAOQuality(1));
    EXPECT_EQ(renderer->GetSSAOQuality(), 1u);
    EXPECT_TRUE(renderer->BuildQuadTree(CVector2(-400, -400), CVector2(400, 400), 2.0f));
    // The expected depth comes from the same sizing function, here for an area of 800 by 800, so
    // the check is that the tree was built again for the given corners.
    EXPECT_EQ(renderer->GetQuadTree()->GetDepth(), QuadTreeDepthForSize(CVector2(-400, -400), CVector2(400, 400)));
    EXPECT_EQ(renderer->GetQuadTree()->GetFloorHeight(), 2.0f);
    // Read before Update, because only the step counts: one Update must advance the stamp by
    // exactly one.
    const std::uint32_t stamp = renderer->GetQuadTree()->GetVisibilityStamp();
    renderer->Update(0.016f);
    EXPECT_EQ(renderer->GetQuadTree()->GetVisibilityStamp(), stamp + 1);
    // The exposure adapts on the frame time the renderer is given, not on the clock.
    const auto* hdr = static_cast<const CHDRFilter*>(renderer->GetFilter(FILTER_HDR));
    ASSERT_NE(hdr, nullptr);
    // Exact equality is right for this float, since the value must arrive unchanged and not as the
    // result of a calculation.
    EXPECT_EQ(hdr->GetFrameSeconds(), 0.016f);
    // The frame's target: BuildRenderLists binds FULL_RT and clears it.
    Recording().ClearCalls();
    renderer->BuildRenderLists();
    EXPECT_EQ(rasterizer->GetRenderTarget(), renderer->GetTargetFrameBuffer(FRAME_FULL));
    // Exactly one clear: a second one would be wasted work, and none would leave the last frame's
    // image in the target.
    EXPECT_EQ(Recording().Count("Clear"), 1u);
    // No elements were added, so building the lists must not produce any groups.
    for (std::uint32_t i = 0; i < RENDER_LIST_COUNT; ++i)
        EXPECT_TRUE(renderer->GetRenderList(i).Groups.empty());
}
