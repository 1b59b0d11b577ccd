// The G-buffer on llvmpipe: what the clear writes into each target, channel
// by channel, the per-target colour masks of the decal bindings, and the
// depth down-sample into a half-size target over the device's depth surface.

#include "core/math/Quaternion.h"
#include "engine/pipeline/filters/SampleFilters.h"
#include "engine/pipeline/renderer/GBuffer.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Engine;
using PipelineTest::Channel;
using PipelineTest::kAlpha;
using PipelineTest::kBlue;
using PipelineTest::kGreen;
using PipelineTest::kRed;

namespace {

constexpr std::uint32_t kWidth = 16;
constexpr std::uint32_t kHeight = 8;
constexpr float kByte = 1.5f / 255.0f;

// Writes one value into every colour target it is drawn into.
const char* const kConstantPixelShader = "void main() { o_COLOR0 = pc[0]; o_COLOR1 = pc[0]; o_COLOR2 = pc[0]; }\n";

class GBufferGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        full = Target("FULL_RT", kWidth, kHeight);
        gbuffer = std::make_unique<CGBuffer>(rasterizer);
        ASSERT_TRUE(gbuffer->Init(full, -1));
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
        camera->SetPosition(CVector3(2.0f, 1.0f, -4.0f));
        camera->Update(1.0f / 30.0f);
    }
    void TearDown() override
    {
        camera.reset();
        gbuffer.reset();
        CPipelineFixture::TearDown();
    }

    std::int32_t full = -1;
    std::unique_ptr<CGBuffer> gbuffer;
    std::unique_ptr<CCamera> camera;
};

} // namespace

TEST_F(GBufferGlTest, ClearDeferredWritesTheBackgroundIntoEachChannel)
{
    // Since the last update the camera turned a little to the side and up, and moved.
    CQuaternion turn;
    turn.FromAxisAngle(CVector3(0.3f, 1.0f, 0.0f).GetNormalized(), 0.1f);
    camera->TurnTo(turn);
    camera->MoveTo(CVector3(7.0f, 3.0f, 0.0f));
    camera->Update(1.0f / 30.0f);
    gbuffer->ClearDeferred(*camera);
    gbuffer->RestoreTarget();

    const std::vector<std::uint32_t> albedo = ReadTarget(gbuffer->GetAlbedo());
    const std::vector<std::uint32_t> material = ReadTarget(gbuffer->GetMaterialProps());
    const std::vector<std::uint32_t> normal = ReadTarget(gbuffer->GetNormal());
    const std::vector<std::uint32_t> depth = ReadTarget(gbuffer->GetDepth());
    const std::size_t pixels = kWidth * kHeight;
    ASSERT_EQ(albedo.size(), pixels);
    ASSERT_EQ(material.size(), pixels);
    ASSERT_EQ(normal.size(), pixels);
    ASSERT_EQ(depth.size(), pixels);

    const CMatrix44 projection = camera->GetProjectionMatrix();
    const CMatrix44 reprojection = CGBuffer::ComputeDirectionReprojection(
        camera->GetPreviousProjectionMatrix(), camera->GetPreviousViewMatrix(), camera->GetViewMatrix());
    const float farPlane = camera->GetFarPlane();
    const float e = farPlane * std::tan(camera->GetFieldOfView() / 2.0f);
    const float f = e * camera->ComputeAspectRatio();
    float largest = 0.0f;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const std::size_t i = std::size_t(y) * kWidth + x;
            EXPECT_EQ(albedo[i], 0u);
            // Specular and gloss (red, green) are zero.
            EXPECT_EQ(Channel(material[i], kRed), 0.0f);
            EXPECT_EQ(Channel(material[i], kGreen), 0.0f);
            // Blue and alpha: the move of the view ray through this pixel.
            const float u = (static_cast<float>(x) + 0.5f) / kWidth;
            const float v = (static_cast<float>(y) + 0.5f) / kHeight;
            const CVector4 ray((2.0f * u - 1.0f) * f, (1.0f - 2.0f * v) * e, farPlane, 0.0f);
            const CVector4 now = projection.TransformVector4(ray);
            const CVector4 before = reprojection.TransformVector4(ray);
            const float vx = std::clamp((now.x / now.w - before.x / before.w) * 0.25f + 0.5f, 0.0f, 1.0f);
            const float vy = std::clamp((now.y / now.w - before.y / before.w) * 0.25f + 0.5f, 0.0f, 1.0f);
            largest = std::max(largest, std::fabs(vx - 0.5f));
            EXPECT_NEAR(Channel(material[i], kBlue), vx, kByte);
            EXPECT_NEAR(Channel(material[i], kAlpha), vy, kByte);
            // The normal faces the camera; the depth is the far plane's.
            EXPECT_EQ(Channel(normal[i], kRed), 1.0f);
            EXPECT_EQ(Channel(normal[i], kGreen), 1.0f);
            EXPECT_EQ(Channel(depth[i], kRed), 1.0f);
        }
    }
    // The turn shows: the background moved.
    EXPECT_GT(largest, 0.01f);
}

TEST_F(GBufferGlTest, AStillCameraLeavesTheBackgroundAtRest)
{
    // It moved without turning.
    camera->MoveTo(CVector3(0.0f, 0.0f, -3.0f));
    camera->Update(1.0f / 30.0f);
    gbuffer->ClearDeferred(*camera);
    const std::vector<std::uint32_t> material = ReadTarget(gbuffer->GetMaterialProps());
    ASSERT_EQ(material.size(), kWidth * kHeight);
    for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
        EXPECT_NEAR(Channel(material[i], kBlue), 0.5f, kByte) << i;
        EXPECT_NEAR(Channel(material[i], kAlpha), 0.5f, kByte) << i;
    }
}

TEST_F(GBufferGlTest, DecalMasksKeepWhatTheyProtect)
{
    WritePack("Shaders/TestConstant.ps", kConstantPixelShader);
    const std::int32_t vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/Simple.vs", 0);
    const std::int32_t pixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/TestConstant.ps", 0);
    ASSERT_NE(vertexShader, -1);
    ASSERT_NE(pixelShader, -1);
    auto drawOnes = [&] {
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->SetPSConstant(0, 1.0f, 1.0f, 1.0f, 1.0f);
        rasterizer->DrawScreenQuad(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    };

    gbuffer->ClearDeferred(*camera);
    gbuffer->RestoreTarget();
    gbuffer->BeginDecals(3);
    drawOnes();
    gbuffer->BindForDecals(3);
    drawOnes();
    gbuffer->EndDecals();

    const std::vector<std::uint32_t> albedo = ReadTarget(gbuffer->GetAlbedo());
    const std::vector<std::uint32_t> material = ReadTarget(gbuffer->GetMaterialProps());
    const std::vector<std::uint32_t> normal = ReadTarget(gbuffer->GetNormal());
    ASSERT_EQ(albedo.size(), kWidth * kHeight);
    ASSERT_EQ(material.size(), kWidth * kHeight);
    ASSERT_EQ(normal.size(), kWidth * kHeight);
    for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
        // Albedo: colour written, alpha kept.
        EXPECT_EQ(albedo[i], 0x00FFFFFFu) << i;
        // Material: red and green written (in both passes), the velocity kept.
        EXPECT_EQ(Channel(material[i], kRed), 1.0f);
        EXPECT_EQ(Channel(material[i], kGreen), 1.0f);
        EXPECT_NEAR(Channel(material[i], kBlue), 0.5f, kByte);
        EXPECT_NEAR(Channel(material[i], kAlpha), 0.5f, kByte);
        // Normals take the whole write.
        EXPECT_EQ(Channel(normal[i], kRed), 1.0f);
        EXPECT_EQ(Channel(normal[i], kGreen), 1.0f);
    }
    rasterizer->UnbindAll();
    rasterizer->GetVertexShaderManager()->Release(vertexShader);
    rasterizer->GetPixelShaderManager()->Release(pixelShader);
}

TEST_F(GBufferGlTest, DepthDownSampleKeepsTheNearestOfFour)
{
    // A depth pattern written through the lock: each 2 x 2 block holds four
    // values whose smallest sits in a different corner.
    std::vector<float> values(kWidth * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            // Whole steps of 1/255, which the 8-bit read-back gives exactly.
            values[y * kWidth + x] = static_cast<float>(50 + 13 * ((x * 3 + y * 5) % 7) + 3 * (x / 2 + y / 2)) / 255.0f;
    const std::int32_t source = textures->CreateTextureFromData("DepthPattern", values.data(), kWidth, kHeight,
                                                                TEXFMT_R32F);
    ASSERT_NE(source, -1);
    handles.push_back(source);

    // The half-size target binds over the full-size depth-stencil surface.
    CDownSampleDepthFilter filter(rasterizer);
    ASSERT_TRUE(filter.Create());
    filter.Run(source, gbuffer->GetHalfDepthFrameBuffer());
    const std::vector<std::uint32_t> half = ReadTarget(gbuffer->GetHalfDepth());
    ASSERT_EQ(half.size(), (kWidth / 2) * (kHeight / 2));
    for (std::uint32_t y = 0; y < kHeight / 2; ++y)
        for (std::uint32_t x = 0; x < kWidth / 2; ++x) {
            const float nearest =
                std::min(std::min(values[(2 * y) * kWidth + 2 * x], values[(2 * y) * kWidth + 2 * x + 1]),
                         std::min(values[(2 * y + 1) * kWidth + 2 * x], values[(2 * y + 1) * kWidth + 2 * x + 1]));
            EXPECT_EQ(Channel(half[y * (kWidth / 2) + x], kRed), std::round(nearest * 255.0f) / 255.0f)
                << x << ", " << y;
        }
}

// A lock of a render target starts from what was drawn into it.
TEST_F(GBufferGlTest, ARenderTargetLockReadsWhatWasDrawn)
{
    gbuffer->ClearDeferred(*camera);
    gbuffer->RestoreTarget();
    std::uint32_t pitch = 0;
    const auto* depth = static_cast<const float*>(textures->LockTexture(gbuffer->GetDepth(), pitch));
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth[0], 1.0f);
    textures->UnlockTexture(gbuffer->GetDepth());
}
