// The G-buffer on the recording device: its targets and frame buffers, the
// decal bindings with their colour masks, the clears and the down-samples.

#include "core/math/Quaternion.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Engine;

namespace {

// Each test drives a CGBuffer through the rasterizer and then reads back the state it left: the
// bound frame buffer, the colour write masks, the shaders and the number of draws. The pixels
// themselves are not looked at here. The fixture builds the G-buffer at 64 x 32 over a full-size
// colour target, with a second frame buffer standing for whatever the caller had bound. Calls that
// bind come in pairs: a clear is followed by RestoreTarget and BeginDecals by EndDecals, and the
// caller's target has to come back. The last test needs no device, since it checks a static matrix
// function alone.
constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 32;

class GBufferTest : public PipelineTest::CPipelineFixture {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, so the
    // members start as -1 or null and TearDown copes with a G-buffer that was never made.
    void SetUp() override
    {
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight));
        full = Target("FULL_RT", kWidth, kHeight);
        outer = FrameBuffer(Target("Outer", kWidth, kHeight));
        gbuffer = std::make_unique<CGBuffer>(rasterizer);
        ASSERT_TRUE(gbuffer->Init(full, -1));
    }
    void TearDown() override
    {
        // The G-buffer was built on the fixture's rasterizer, so it goes before the base class
        // takes its own things down.
        gbuffer.reset();
        CPipelineFixture::TearDown();
    }
    CTexture* Texture(std::int32_t handle) { return textures->GetResource(handle); }
    // Sets slots 0 to 2 only. Slot 3 keeps the mask it had, which the decal test expects to find
    // as 15.
    void SetMasks(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        rasterizer->SetColorWriteMask(0, a);
        rasterizer->SetColorWriteMask(1, b);
        rasterizer->SetColorWriteMask(2, c);
    }

    std::int32_t full = -1;
    // A target foreign to the G-buffer. Finding it bound again shows that the caller's binding was
    // restored and not one of the G-buffer's own.
    CFrameBuffer* outer = nullptr;
    std::unique_ptr<CGBuffer> gbuffer;
};

} // namespace

TEST_F(GBufferTest, TargetsFollowTheBackBufferInTheirFormats)
{
    const struct {
        std::int32_t handle;
        const char* name;
        std::uint32_t width, height, format;
    } cases[] = {
        {gbuffer->GetAlbedo(), "ALBEDO_RT", kWidth, kHeight, TEXFMT_A8R8G8B8},
        {gbuffer->GetMaterialProps(), "MATERIAL_PROPS_RT", kWidth, kHeight, TEXFMT_A8R8G8B8},
        {gbuffer->GetNormal(), "NORMAL_RT", kWidth, kHeight, TEXFMT_G16R16F},
        {gbuffer->GetSpareNormal(), "NORMAL_TMP_RT", kWidth, kHeight, TEXFMT_G16R16F},
        {gbuffer->GetDepth(), "DEPTH_RT", kWidth, kHeight, TEXFMT_R32F},
        {gbuffer->GetHalfDepth(), "DOWNSAMPLED_DEPTH_RT", kWidth / 2, kHeight / 2, TEXFMT_R32F},
        {gbuffer->GetHalfNormal(), "DOWNSAMPLED_NORMAL_RT", kWidth / 2, kHeight / 2, TEXFMT_G16R16F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Find gives -1 for an unknown name, so a target that was never made, with handle -1,
        // would pass this line alone. The null check on the texture is needed as well.
        EXPECT_EQ(textures->Find(c.name), c.handle);
        const CTexture* texture = Texture(c.handle);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.width);
        EXPECT_EQ(texture->GetHeight(), c.height);
        EXPECT_EQ(texture->GetFormat(), c.format);
        EXPECT_EQ(texture->GetUsage(), kTextureRenderTarget | kTextureBackBufferRatio);
        EXPECT_EQ(texture->GetAddressU(), 0u);
        EXPECT_EQ(texture->GetAddressV(), 0u);
        EXPECT_EQ(texture->GetMinFilter(), 0u);
        EXPECT_EQ(texture->GetMagFilter(), 0u);
    }
}

TEST_F(GBufferTest, FrameBuffersBindTheirTargetsInSlotOrder)
{
    const std::int32_t a = gbuffer->GetAlbedo(), m = gbuffer->GetMaterialProps(), n = gbuffer->GetNormal(),
                       d = gbuffer->GetDepth();
    // A target's slot depends on the frame buffer: the material texture sits in slot 1 for the
    // fill, slot 2 beside albedo and normal, and slot 0 on its own. Colour masks go by slot, so
    // changing an order here also moves the mask that protects the texture. -1 marks an empty
    // slot.
    const struct {
        const char* name;
        CFrameBuffer* frameBuffer;
        std::int32_t targets[4];
    } cases[] = {
        {"fill", gbuffer->GetFillFrameBuffer(), {a, m, n, d}},
        {"albedo", gbuffer->GetAlbedoFrameBuffer(), {a, -1, -1, -1}},
        {"albedo and normal", gbuffer->GetAlbedoNormalFrameBuffer(), {a, n, -1, -1}},
        {"albedo, normal and material", gbuffer->GetAlbedoNormalMaterialFrameBuffer(), {a, n, m, -1}},
        {"material", gbuffer->GetMaterialFrameBuffer(), {m, -1, -1, -1}},
        {"material and normal", gbuffer->GetMaterialNormalFrameBuffer(), {m, n, -1, -1}},
        {"depth", gbuffer->GetDepthFrameBuffer(), {d, -1, -1, -1}},
        {"forward", gbuffer->GetForwardFrameBuffer(), {full, d, -1, -1}},
        {"spare normal", gbuffer->GetSpareNormalFrameBuffer(), {gbuffer->GetSpareNormal(), -1, -1, -1}},
        {"half depth", gbuffer->GetHalfDepthFrameBuffer(), {gbuffer->GetHalfDepth(), -1, -1, -1}},
        {"half normal", gbuffer->GetHalfNormalFrameBuffer(), {gbuffer->GetHalfNormal(), -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.frameBuffer, nullptr);
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(c.frameBuffer->GetColorTarget(i), c.targets[i]) << i;
        // The device's depth-stencil surface, also under the half-size targets.
        EXPECT_EQ(c.frameBuffer->GetDepthTarget(), -1);
    }
}

TEST_F(GBufferTest, DecalBindingsByQualityGiveTheMasksBackExactly)
{
    // The starting masks are 3, 5, 9, and only slots that need protection change. Albedo in slot 0
    // gets 14, which leaves out bit 1; at quality 3 the material in slot 2 gets 12, which leaves
    // out bits 1 and 2. The normals in slot 1 keep the caller's 5. Quality 1 binds no normals, so
    // it makes no copy.
    const struct {
        std::uint32_t quality;
        CFrameBuffer* begin;
        std::uint32_t beginMasks[3];
        std::size_t copies;
        CFrameBuffer* material;
    } cases[] = {
        {1, gbuffer->GetAlbedoFrameBuffer(), {14, 5, 9}, 0, gbuffer->GetMaterialFrameBuffer()},
        {2, gbuffer->GetAlbedoNormalFrameBuffer(), {14, 5, 9}, 1, gbuffer->GetMaterialNormalFrameBuffer()},
        {3, gbuffer->GetAlbedoNormalMaterialFrameBuffer(), {14, 5, 12}, 1, gbuffer->GetMaterialNormalFrameBuffer()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quality);
        rasterizer->SetRenderTarget(outer);
        // Three values that differ from each other and from the 14 and 12 set for decals, so a
        // mask restored to the wrong slot, or not restored, shows up.
        SetMasks(3, 5, 9);
        // Draws() keeps counting through the whole test, so only the difference across a call
        // means anything.
        const std::size_t before = Draws();
        gbuffer->BeginDecals(c.quality);
        // The normals are copied to the spare only when decals write them.
        EXPECT_EQ(Draws() - before, c.copies);
        EXPECT_EQ(rasterizer->GetRenderTarget(), c.begin);
        for (std::uint32_t target = 0; target < 3; ++target)
            EXPECT_EQ(rasterizer->GetColorWriteMask(target), c.beginMasks[target]) << target;

        gbuffer->BindForDecals(c.quality);
        EXPECT_EQ(rasterizer->GetRenderTarget(), c.material);
        // The material has moved to slot 0 in this second binding, so its mask of 12 now replaces
        // the 14 that BeginDecals put there for albedo.
        EXPECT_EQ(rasterizer->GetColorWriteMask(0), 12u);

        gbuffer->EndDecals();
        // Two bindings have happened since the caller's, yet one EndDecals must go back past both,
        // to the target and masks found by BeginDecals.
        EXPECT_EQ(rasterizer->GetRenderTarget(), outer);
        EXPECT_EQ(rasterizer->GetColorWriteMask(0), 3u);
        EXPECT_EQ(rasterizer->GetColorWriteMask(1), 5u);
        EXPECT_EQ(rasterizer->GetColorWriteMask(2), 9u);
        EXPECT_EQ(rasterizer->GetColorWriteMask(3), 15u);
    }
}

TEST_F(GBufferTest, ClearsDrawOneQuadAndTheTargetComesBack)
{
    CCamera camera(rasterizer);
    camera.SetFarPlane(100.0f);

    rasterizer->SetRenderTarget(outer);
    std::size_t before = Draws();
    gbuffer->ClearDeferred(camera);
    EXPECT_EQ(Draws() - before, 1u);
    // The clear leaves its own frame buffer bound, so drawing can go on into it until
    // RestoreTarget is called.
    EXPECT_EQ(rasterizer->GetRenderTarget(), gbuffer->GetFillFrameBuffer());
    EXPECT_EQ(rasterizer->GetVertexShader(), gbuffer->GetClearVertexShader());
    EXPECT_EQ(rasterizer->GetPixelShader(), gbuffer->GetClearPixelShader());
    gbuffer->RestoreTarget();
    EXPECT_EQ(rasterizer->GetRenderTarget(), outer);

    // Null is a valid target to come back to. The earlier round saved the outer frame buffer, so
    // this also shows that each clear saves the target afresh.
    rasterizer->SetRenderTarget(nullptr);
    before = Draws();
    gbuffer->ClearForward(camera);
    EXPECT_EQ(Draws() - before, 1u);
    EXPECT_EQ(rasterizer->GetPixelShader(), gbuffer->GetDepthClearPixelShader());
    EXPECT_EQ(rasterizer->GetRenderTarget(), gbuffer->GetForwardFrameBuffer());
    gbuffer->RestoreTarget();
    EXPECT_EQ(rasterizer->GetRenderTarget(), nullptr);
}

TEST_F(GBufferTest, TheForwardPathDownSamplesDepthOnly)
{
    rasterizer->SetRenderTarget(outer);
    std::size_t before = Draws();
    gbuffer->DownSample();
    // One draw for depth and one for the normals; DownSampleDepth below does the first alone.
    EXPECT_EQ(Draws() - before, 2u);
    before = Draws();
    gbuffer->DownSampleDepth();
    EXPECT_EQ(Draws() - before, 1u);
    EXPECT_EQ(rasterizer->GetRenderTarget(), outer);
}

TEST_F(GBufferTest, ReleaseGivesBackEveryTargetAndShader)
{
    const char* const names[] = {"ALBEDO_RT", "MATERIAL_PROPS_RT", "NORMAL_RT", "NORMAL_TMP_RT", "DEPTH_RT",
                                 "DOWNSAMPLED_DEPTH_RT", "DOWNSAMPLED_NORMAL_RT"};
    // Bound targets hold references of their own.
    gbuffer->BeginDecals(3);
    gbuffer->EndDecals();
    // Without this the references held by the bindings would keep some textures alive after
    // Release, and Find would still know their names.
    rasterizer->UnbindAll();
    gbuffer->Release();
    EXPECT_FALSE(gbuffer->IsReady());
    for (const char* name : names)
        EXPECT_EQ(textures->Find(name), -1) << name;
    EXPECT_EQ(rasterizer->GetVertexShaderManager()->Find("Shaders/ClearGBuffer.vs"), -1);
    EXPECT_EQ(rasterizer->GetPixelShaderManager()->Find("Shaders/ClearGBufferZ.ps"), -1);
    EXPECT_EQ(gbuffer->GetFillFrameBuffer(), nullptr);
    // Nothing is drawn or bound once released.
    const std::size_t before = Draws();
    gbuffer->BeginDecals(3);
    gbuffer->DownSample();
    EXPECT_EQ(Draws(), before);
    // And it comes back.
    EXPECT_TRUE(gbuffer->Init(full, -1));
}

TEST(GBufferReprojectionTest, BackgroundMovesWithRotationOnly)
{
    CMatrix44 projection;
    projection.SetPerspectiveFov(0.9f, 1.5f, 0.2f, 300.0f);
    CMatrix44 view;
    view.SetLookAtDefaultUp(CVector3(1.0f, 8.0f, -3.0f), CVector3(0.0f, 0.0f, 0.0f));
    CMatrix44 moved = view;
    // Column 3 holds the translation, so this view differs from the other in position only and the
    // rotations cancel out.
    moved(0, 3) += 5.0f;
    moved(1, 3) -= 2.0f;
    moved(2, 3) += 7.0f;
    // A camera that only moved: the background stays, the reprojection is the projection.
    const CMatrix44 same = CGBuffer::ComputeDirectionReprojection(projection, moved, view);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(same.m[i], projection.m[i], 1e-5f) << i;

    // A quarter turn about Y between the frames: what is straight ahead now
    // was on the side, outside the last frame's view (w = 0).
    CQuaternion quarter;
    quarter.FromAxisAngle(CVector3(0.0f, 1.0f, 0.0f), 1.5707964f);
    CMatrix44 turned;
    turned.SetRotationTranslation(quarter, 0.0f, 0.0f, 0.0f);
    // The turned view is the previous frame's and the identity the current one. The direction (0,
    // 0, 1, 0) turns to plus or minus x, so its z, and with it w, is 0.
    const CMatrix44 reprojection = CGBuffer::ComputeDirectionReprojection(projection, turned, CMatrix44());
    const CVector4 ahead = reprojection.TransformVector4(CVector4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(ahead.w, 0.0f, 1e-5f);
    // The x scale is 1 / tan(0.45) / 1.5, about 1.38, well over 0.5. The absolute value accepts a
    // turn to either side.
    EXPECT_GT(std::fabs(ahead.x), 0.5f);
}
