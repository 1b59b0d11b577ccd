// The deferred light pass on llvmpipe through the renderer's frame: a room
// with three boxes lit by one point, spot or directional light, with and
// without shadows at shadow qualities 1 to 3 and light qualities 1 to 3 (the
// room's surfaces are shiny, so the higher qualities' highlights show), read
// from the back buffer and compared with golden images; a dissolving light's
// share of the picture; and the stencil after the volume lights.
// After a deliberate change of what these draw, regenerate the goldens once
// with FJT_UPDATE_GOLDENS=1 and look at every one.

#include "engine/device/FrameBuffer.h"
#include "engine/device/RenderState.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/pipeline/lights/PointLight.h"
#include "engine/pipeline/lights/SpotLight.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/effects/DecalManager.h"
#include "tests/engine/pipeline/FrameGlFixture.h"
#include "tests/engine/pipeline/lights/LightRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

// The room's boxes take no materials of their own.
class CNoMaterials : public IRenderListMaterials {
public:
    std::int32_t BeginMaterial(const SRenderElemProperties&, bool) override { return 4; }
    void EndMaterial() override {}
    std::int32_t ApplyMaterial(CMultiMaterial*, CMultiMaterialInstance*, std::int32_t) override { return 4; }
    void RestoreMaterial(CMultiMaterial*) override {}
};

struct SLightCase {
    const char* golden;
    std::int32_t type;
    bool shadows;
    std::uint32_t shadowQuality;
    std::uint32_t lightQuality = 1;
};

void PrintTo(const SLightCase& c, std::ostream* out) { *out << c.golden; }

class LightPassGlTest : public PipelineTest::CFrameGlFixture, public ::testing::WithParamInterface<SLightCase> {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/pipeline/lights/golden";
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 0;
        settings.decalLevel = 0;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(kWidth, kHeight, settings));
        lights = rasterizer->GetLightManager();
        rasterizer->GetDecalManager()->SetOption(0);
        renderer->SetRenderListMaterials(&materials);
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        environment.ambientColor = CColor(0.12f, 0.12f, 0.14f, 1.0f);
        environment.fogType = 0;
        PipelineTest::UseSceneLightsOnly(environment);
        camera = std::make_unique<CCamera>(rasterizer);
        LightRoom::PlaceCamera(*camera);
        room = std::make_unique<LightRoom::CRoom>(rasterizer);
        ASSERT_TRUE(room->IsReady());
        casters = std::make_unique<LightRoom::CRoomCasters>(rasterizer, room.get());
    }
    void TearDown() override
    {
        if (renderer) {
            renderer->ResetFrame();
            renderer->SetRenderListMaterials(nullptr);
        }
        if (lights)
            lights->ResetFrame();
        if (light)
            light->Release();
        casters.reset();
        room.reset();
        CFrameGlFixture::TearDown();
    }

    CLight* MakeLight(std::int32_t type, bool shadows)
    {
        CLight* made = lights->CreateLightNode(type, 0, 0);
        if (!made)
            return nullptr;
        made->SetCastShadows(shadows);
        if (type == LIGHT_POINT) {
            made->SetPosition(CVector3(-0.4f, 3.2f, 7.6f));
            made->SetRadius(9.0f);
            made->SetColor(CColor(1.0f, 0.85f, 0.6f, 1.0f));
            made->SetIntensity(1.6f);
        } else if (type == LIGHT_SPOT) {
            made->SetPosition(CVector3(-5.0f, 6.0f, 2.0f));
            made->AimAtDefaultUp(CVector3(-1.5f, 0.0f, 8.0f));
            made->SetRadius(14.0f);
            static_cast<CSpotLight*>(made)->SetFallOff(0.9f);
            made->SetColor(CColor(0.7f, 0.85f, 1.0f, 1.0f));
            made->SetIntensity(1.8f);
        } else {
            made->SetDirection(CVector3(0.5f, -1.0f, 0.6f));
            made->SetColor(CColor(1.0f, 0.95f, 0.85f, 1.0f));
            made->SetIntensity(1.0f);
        }
        made->Update(0.0f);
        return made;
    }

    // One frame as the application's render step draws it, with the light
    // visible and the boxes linked to it as casters.
    void DrawFrame(bool postFilters = true)
    {
        room->AddToFrame(*renderer);
        renderer->BuildRenderLists();
        if (light) {
            if (light->GetCastShadows())
                light->AddShadowCaster(casters.get());
            lights->AddVisibleLight(light);
        }
        renderer->RenderFrame();
        if (postFilters)
            renderer->ApplyPostFilters();
        renderer->ResetFrame();
        lights->ResetFrame();
    }
    // How many pixels of the frame's depth-stencil pass a not-equal-to-0
    // test under the mask: a quad through that test colours a black target.
    std::size_t StencilPixels(std::uint8_t mask)
    {
        const std::int32_t probe = Target("STENCIL_PROBE", kWidth, kHeight);
        CFrameBuffer* frameBuffer = FrameBuffer(probe);
        const std::int32_t vertexShader = rasterizer->GetVertexShaderManager()->Acquire("Shaders/Simple.vs", 0);
        const std::int32_t pixelShader = rasterizer->GetPixelShaderManager()->Acquire("Shaders/VColor.ps", 0);
        EXPECT_TRUE(probe != -1 && frameBuffer && vertexShader != -1 && pixelShader != -1);
        rasterizer->SetRenderTarget(frameBuffer);
        rasterizer->Clear(CColor(0, 0, 0, 0), true, false, false);
        rasterizer->SetDepthState(false, false, 7);
        rasterizer->SetStencilEnable(true);
        rasterizer->SetStencilOps(SStencilOps{0, 0, 0, 5});
        rasterizer->SetStencilRef(0);
        rasterizer->SetStencilMask(mask);
        rasterizer->SetStencilWriteMask(0);
        rasterizer->SetVertexShader(vertexShader);
        rasterizer->SetPixelShader(pixelShader);
        rasterizer->DrawScreenQuad(CColor(1, 1, 1, 1));
        rasterizer->SetStencilEnable(false);
        rasterizer->SetRenderTarget(nullptr);
        rasterizer->GetVertexShaderManager()->Release(vertexShader);
        rasterizer->GetPixelShaderManager()->Release(pixelShader);
        std::size_t marked = 0;
        for (std::uint32_t argb : ReadTarget(probe))
            marked += (argb & 0x00FFFFFFu) != 0;
        return marked;
    }

    CLightManager* lights = nullptr;
    CLight* light = nullptr;
    std::unique_ptr<LightRoom::CRoom> room;
    std::unique_ptr<LightRoom::CRoomCasters> casters;
    CNoMaterials materials;
};

} // namespace

TEST_P(LightPassGlTest, MatchesItsGolden)
{
    const SLightCase& c = GetParam();
    ASSERT_TRUE(lights->SetShadowQuality(c.shadowQuality));
    ASSERT_TRUE(lights->SetLightQuality(c.lightQuality));
    light = MakeLight(c.type, c.shadows);
    ASSERT_NE(light, nullptr);
    DrawFrame();
    ExpectGolden(c.golden);
}

INSTANTIATE_TEST_SUITE_P(Lights, LightPassGlTest,
                         ::testing::Values(SLightCase{"PointLit", LIGHT_POINT, false, 1},
                                           SLightCase{"PointShadowLow", LIGHT_POINT, true, 1},
                                           SLightCase{"PointShadowHigh", LIGHT_POINT, true, 3},
                                           SLightCase{"SpotLit", LIGHT_SPOT, false, 1},
                                           SLightCase{"SpotShadowLow", LIGHT_SPOT, true, 1},
                                           SLightCase{"SpotShadowHigh", LIGHT_SPOT, true, 3},
                                           SLightCase{"DirectionalLit", LIGHT_DIRECTIONAL, false, 1},
                                           SLightCase{"DirectionalShadowLow", LIGHT_DIRECTIONAL, true, 1},
                                           SLightCase{"DirectionalShadowHigh", LIGHT_DIRECTIONAL, true, 3},
                                           // Shadow quality 2 blurs the mask: soft edges.
                                           SLightCase{"SpotShadowBlurred", LIGHT_SPOT, true, 2},
                                           SLightCase{"PointShadowBlurred", LIGHT_POINT, true, 2},
                                           // Quality 2 keeps the highlights' strength, 3 their colour.
                                           SLightCase{"PointLitQuality2", LIGHT_POINT, false, 1, 2},
                                           SLightCase{"PointLitQuality3", LIGHT_POINT, false, 1, 3},
                                           SLightCase{"SpotShadowQuality3", LIGHT_SPOT, true, 3, 3},
                                           SLightCase{"DirectionalLitQuality3", LIGHT_DIRECTIONAL, false, 1, 3}),
                         [](const ::testing::TestParamInfo<SLightCase>& info) { return info.param.golden; });

// A light's share of the frame shrinks with its dissolve amount: fully
// dissolved it adds nothing, half dissolved it lights as at half intensity.
TEST_F(LightPassGlTest, DissolvingLightFadesItsShare)
{
    ASSERT_TRUE(lights->SetShadowQuality(1));
    for (std::uint32_t quality : {1u, 3u}) {
        ASSERT_TRUE(lights->SetLightQuality(quality));
        DrawFrame();
        const TestSupport::SImage unlit = ReadBack();
        for (std::int32_t type : {LIGHT_POINT, LIGHT_DIRECTIONAL}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " type " << type);
            light = MakeLight(type, false);
            ASSERT_NE(light, nullptr);
            const float intensity = light->GetIntensity();
            DrawFrame();
            const TestSupport::SImage lit = ReadBack();
            EXPECT_GT(Differing(lit, unlit), lit.pixels.size() / 4);

            light->SetDissolve(1.0f, false);
            DrawFrame();
            EXPECT_EQ(Differing(ReadBack(), unlit), 0u);

            light->SetDissolve(0.5f, false);
            DrawFrame();
            const TestSupport::SImage halfDissolved = ReadBack();
            light->SetDissolve(0.0f, false);
            light->SetIntensity(intensity * 0.5f);
            light->Update(0.0f);
            DrawFrame();
            EXPECT_EQ(Differing(halfDissolved, ReadBack()), 0u);
            EXPECT_GT(Differing(halfDissolved, lit), lit.pixels.size() / 4);
            light->Release();
            light = nullptr;
        }
    }
}

// The point light's floor around z = 4.4 lies where its -y and -z cube faces
// meet (and the +x face at x = 2.8), and no box shadows it: its mask is
// white there. Filter taps that reach into a neighbouring cell of the atlas
// compare against another face's depths and draw a dark line along the seam.
TEST_F(LightPassGlTest, PointShadowMaskHasNoSeamBetweenCubeFaces)
{
    for (std::uint32_t quality : {1u, 3u}) {
        SCOPED_TRACE(quality);
        ASSERT_TRUE(lights->SetShadowQuality(quality));
        light = MakeLight(LIGHT_POINT, true);
        ASSERT_NE(light, nullptr);
        DrawFrame(false);
        const std::vector<std::uint32_t> mask = ReadTarget(lights->GetShadowMask()->GetMaskTexture());
        ASSERT_EQ(mask.size(), std::size_t(kWidth) * kHeight);
        std::size_t looked = 0;
        std::size_t dark = 0;
        std::uint32_t darkest = 255;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                CVector3 floor;
                const float sx = ((static_cast<float>(x) + 0.5f) / kWidth - 0.5f) * 2.0f;
                const float sy = (0.5f - (static_cast<float>(y) + 0.5f) / kHeight) * 2.0f;
                if (!camera->ScreenPointToPlane(sx, sy, CPlane(CVector3(0, 1, 0), 0.0f), floor))
                    continue;
                if (floor.x < -0.3f || floor.x > 4.5f || floor.z < 3.6f || floor.z > 5.2f)
                    continue;
                ++looked;
                const std::uint32_t red = (mask[std::size_t(y) * kWidth + x] >> 16) & 0xFFu;
                dark += red < 250;
                darkest = std::min(darkest, red);
            }
        }
        EXPECT_GT(looked, 200u);
        EXPECT_EQ(dark, 0u) << "darkest " << darkest << " of " << looked;
        light->Release();
        light = nullptr;
    }
}

// The volume marking counts faces in bits 0-1 and the lighting draw clears
// them again; a pixel left marked would let the next volume light through.
TEST_F(LightPassGlTest, VolumeLightsLeaveStencilBitsZeroAndOneClear)
{
    ASSERT_TRUE(lights->SetShadowQuality(3));
    light = MakeLight(LIGHT_POINT, true);
    ASSERT_NE(light, nullptr);
    CLight* spot = MakeLight(LIGHT_SPOT, false);
    // A light around the camera: its front faces fall behind the near plane.
    CLight* around = MakeLight(LIGHT_POINT, false);
    ASSERT_TRUE(spot && around);
    around->SetPosition(CVector3(0.0f, 8.0f, -2.0f));
    around->SetRadius(6.0f);
    around->Update(0.0f);
    room->AddToFrame(*renderer);
    renderer->BuildRenderLists();
    light->AddShadowCaster(casters.get());
    for (CLight* visible : {light, spot, around})
        lights->AddVisibleLight(visible);
    renderer->RenderFrame();

    // The probe sees the scene's bits, so it reads the frame's stencil.
    EXPECT_GT(StencilPixels(0x7C), std::size_t(kWidth) * kHeight / 2);
    EXPECT_EQ(StencilPixels(0x03), 0u);
    renderer->ResetFrame();
    lights->ResetFrame();
    spot->Release();
    around->Release();
}

// A light whose volume holds the camera is marked by its volume's back faces
// alone: the picture is the one the two-sided marking and the screen quad
// drew (the golden was made by them), its light ends where the range does
// (the room is larger than it), and the stencil bits are clear afterwards.
TEST_F(LightPassGlTest, LightAroundTheCameraDrawsTheMarkedPicture)
{
    ASSERT_TRUE(lights->SetShadowQuality(1));
    light = MakeLight(LIGHT_POINT, false);
    ASSERT_NE(light, nullptr);
    light->SetPosition(CVector3(0.0f, 6.0f, 1.0f));
    light->SetRadius(8.0f);
    light->Update(0.0f);
    room->AddToFrame(*renderer);
    renderer->BuildRenderLists();
    lights->AddVisibleLight(light);
    renderer->RenderFrame();
    EXPECT_EQ(StencilPixels(0x03), 0u);
    renderer->ApplyPostFilters();
    renderer->ResetFrame();
    lights->ResetFrame();
    ExpectGolden("PointAroundCamera");
}

// An unshadowed light behind the tall blue box marks, with its back faces
// alone, also the box's front pixels in front of its volume: the light adds
// exactly nothing there (they are out of its range), while it lights the
// floor beside the box.
TEST_F(LightPassGlTest, PixelsInFrontOfAVolumeKeepTheirColour)
{
    ASSERT_TRUE(lights->SetShadowQuality(1));
    for (std::int32_t type : {LIGHT_POINT, LIGHT_SPOT}) {
        SCOPED_TRACE(type);
        DrawFrame();
        const TestSupport::SImage unlit = ReadBack();
        light = MakeLight(type, false);
        ASSERT_NE(light, nullptr);
        if (type == LIGHT_POINT) {
            light->SetPosition(CVector3(0.9f, 1.3f, 12.4f));
            light->SetRadius(1.9f);
        } else {
            light->SetPosition(CVector3(0.9f, 2.5f, 11.6f));
            light->AimAtDefaultUp(CVector3(0.9f, 0.0f, 13.0f));
            light->SetRadius(3.0f);
        }
        light->Update(0.0f);
        DrawFrame();
        const TestSupport::SImage lit = ReadBack();
        EXPECT_GT(Differing(lit, unlit), 50u) << "the light shows";

        // The inner part of the box's front face (z = 10, x -0.5 to 0.5, y 0 to 2.6).
        const CMatrix44& toClip = camera->GetViewProjectionMatrix();
        auto pixel = [&](const CVector3& p) {
            const CVector4 c = toClip.TransformVector4(CVector4(p.x, p.y, p.z, 1.0f));
            return CVector3((c.x / c.w * 0.5f + 0.5f) * kWidth, (0.5f - c.y / c.w * 0.5f) * kHeight, 0.0f);
        };
        const CVector3 low = pixel(CVector3(-0.35f, 0.3f, 10.0f));
        const CVector3 high = pixel(CVector3(0.35f, 2.3f, 10.0f));
        std::size_t checked = 0;
        for (std::uint32_t y = static_cast<std::uint32_t>(high.y); y <= static_cast<std::uint32_t>(low.y); ++y)
            for (std::uint32_t x = static_cast<std::uint32_t>(low.x); x <= static_cast<std::uint32_t>(high.x); ++x) {
                const std::size_t i = std::size_t(y) * kWidth + x;
                EXPECT_EQ(lit.pixels[i], unlit.pixels[i]) << x << ", " << y;
                ++checked;
            }
        EXPECT_GT(checked, 20u);
        light->Release();
        light = nullptr;
    }
}
