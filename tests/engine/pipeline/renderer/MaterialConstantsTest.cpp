// The values the material types place in the constant registers, read back
// from the recording device with the environment, the camera and the light
// manager set to values no default has; and the registers the types share
// with the texture-coordinate animations and the environment's wind.

#include "engine/device/Texture.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/MaterialTypes.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/DirectionalLight.h"
#include "engine/scene/nodes/EngineLightWrapper.h"

#include <gtest/gtest.h>

#include <set>

using namespace Engine;
using Platform::Gfx::EShaderStage;

namespace {

using Registers = std::set<std::uint32_t>;

// A quarter turn about y; the sky is turned back by as much, so that the sky
// matrix (inverse sky rotation x camera world) is the camera's translation alone.
const CMatrix44 kTurn(0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1);
const CMatrix44 kTurnBack(0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1);
// View (x, y, z) -> (z, y, 5 - x): the camera stands at (5, 0, 0) in the world.
const CMatrix44 kView = CMatrix44::MakeTranslation({0, 0, 5}) * kTurn;
const CMatrix44 kSky = CMatrix44::MakeTranslation({0, 0, -5});

struct SValue {
    float x, y, z, w;
};

class MaterialConstantsTest : public TexturesTest::TextureManagerFixture {
protected:
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        ASSERT_TRUE(Start());
        // The test's own DEPTH_RT, not the renderer's G-buffer's.
        rasterizer->GetRenderer()->Release();
        types = rasterizer->GetMaterialTypesManager();
        ASSERT_NE(types, nullptr);
        rasterizer->SetDefaultStates();

        environment = rasterizer->GetEnvironmentManager();
        environment->ambientColor = CColor(0.2f, 0.3f, 0.4f, 0.5f);
        environment->addPassAmbientColor = CColor(0.6f, 0.7f, 0.8f, 0.9f);
        environment->ambientScale = 1.5f;
        environment->skyBoxMultiplier = 2.0f;
        environment->fogType = 1;
        environment->fogColor = CColor(0.1f, 0.2f, 0.3f, 0.4f);
        const float fog[4] = {10, 50, 0.25f, 0.75f};
        std::copy(fog, fog + 4, environment->fogParams);
        environment->SetSunEnabled(true);
        environment->SetSunDirection(CVector3(0, 0, 1));
        environment->SetSunLightColor(CColor(1, 1, 1, 1));
        environment->SetSunLightIntensity(1.0f);
        environment->GetSun()->SetDiffuseTint(CColor(1, 0.5f, 0.25f, 1));
        environment->GetSun()->SetSpecularTint(CColor(0.5f, 0.25f, 0.125f, 1));
        environment->lightningFlash = 0.8f;
        environment->rainIntensity = 0.3f;
        environment->SetSkyRotation(-90.0f);
        for (int i = 0; i < 16; ++i)
            ASSERT_NEAR(environment->GetSkyRotation().m[i], kTurnBack.m[i], 1e-6f) << i;
        pointLight = rasterizer->GetLightManager()->CreatePointLight(0, 0);
        spotLight = rasterizer->GetLightManager()->CreateSpotLight(0, 0);
        ASSERT_TRUE(pointLight && spotLight);
        CLight& light = *pointLight->GetNode();
        light.SetDiffuseTint(CColor(1, 0.5f, 0.25f, 1));
        light.SetSpecularTint(CColor(0.2f, 0.4f, 0.6f, 1));
        light.SetIntensity(2.0f);
        light.SetDissolve(0.25f, false);
        light.SetPosition(CVector3(1, 2, 3));
        light.SetRadius(7.0f);
        environment->SetCustomLight(pointLight);
        rasterizer->GetLightManager()->SetLightScale(2.0f);

        dissolve = textures->CreateTexture("Test/Dissolve", 4, 4, 6, kTextureDynamic);
        rim = textures->CreateTexture("Test/Rim", 4, 4, 6, kTextureDynamic);
        highlight = textures->CreateTexture("Test/Highlight", 4, 4, 6, kTextureDynamic);
        // The sky box's two variants of the engine's cube map.
        envCube = environment->GetEnvCubeMap();
        ambientCube = environment->GetAmbientCubeMap();
        ASSERT_NE(envCube, -1);
        ASSERT_NE(ambientCube, -1);
        // The light manager's start-up takes the texture under the attenuation name.
        attenuation = textures->CreateTexture(Engine::CLightManager::kAttenuationTexture, 4, 4, 6, kTextureDynamic);
        environment->dissolveTexture = dissolve;
        environment->rimTexture = rim;
        environment->highlightTexture = highlight;
        ASSERT_TRUE(rasterizer->GetLightManager()->Init(3, 3));
        ASSERT_EQ(rasterizer->GetLightManager()->GetAttenuationTexture(), attenuation);
        normals = textures->CreateTexture("NORMAL_RT", 640, 360, 6, kTextureRenderTarget);
        props = textures->CreateTexture("MATERIAL_PROPS_RT", 640, 360, 6, kTextureRenderTarget);
        depth = textures->CreateTexture("DEPTH_RT", 320, 180, 6, kTextureRenderTarget);

        rasterizer->SetViewMatrix(kView);
        rasterizer->SetProjection(CMatrix44(), 1, 0.5f, 250.0f);
        Recording().ClearCalls();
    }
    void TearDown() override
    {
        if (rasterizer) {
            rasterizer->UnbindAll();
            // The test's handles go back with the fixture's release of every texture.
            for (std::int32_t* handle :
                 {&environment->dissolveTexture, &environment->rimTexture, &environment->highlightTexture})
                *handle = -1;
            environment->ClearCustomLight(pointLight);
            environment->ClearCustomLight(spotLight);
        }
        delete pointLight;
        delete spotLight;
        pointLight = nullptr;
        spotLight = nullptr;
        if (rasterizer) {
        }
        TextureManagerFixture::TearDown();
    }

    // Every register of the stage a constant upload reached since the last ClearCalls.
    Registers Written(EShaderStage stage) const
    {
        Registers out;
        for (const auto& call : static_cast<Platform::Gfx::CRecordingDevice*>(device)->GetCalls())
            if (call.name == "SetShaderConstantF" && call.args[0] == static_cast<std::uint64_t>(stage))
                for (std::uint64_t reg = call.args[1]; reg < call.args[1] + call.args[2]; ++reg)
                    out.insert(static_cast<std::uint32_t>(reg));
        return out;
    }
    static Registers Range(std::uint32_t first, std::uint32_t last)
    {
        Registers out;
        for (std::uint32_t reg = first; reg <= last; ++reg)
            out.insert(reg);
        return out;
    }
    void ExpectRegister(EShaderStage stage, std::uint32_t reg, SValue value) const
    {
        const float* got = Recording().GetConstantF(stage, reg);
        ASSERT_NE(got, nullptr);
        const float expected[4] = {value.x, value.y, value.z, value.w};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f)
                << (stage == EShaderStage::Vertex ? "vertex c" : "pixel c") << reg << "." << i;
    }
    void ExpectRows(EShaderStage stage, std::uint32_t reg, const CMatrix44& matrix, int rows = 4) const
    {
        for (int row = 0; row < rows; ++row)
            ExpectRegister(stage, reg + row, {matrix(row, 0), matrix(row, 1), matrix(row, 2), matrix(row, 3)});
    }
    void ExpectVS(std::uint32_t reg, SValue value) const { ExpectRegister(EShaderStage::Vertex, reg, value); }
    void ExpectPS(std::uint32_t reg, SValue value) const { ExpectRegister(EShaderStage::Pixel, reg, value); }
    void ExpectTextures(std::initializer_list<std::int32_t> stages) const
    {
        std::uint32_t stage = 0;
        for (std::int32_t handle : stages) {
            EXPECT_EQ(rasterizer->GetTexture(stage), handle) << "stage " << stage;
            ++stage;
        }
    }
    Platform::Gfx::CRecordingDevice& Recording() const { return *static_cast<Platform::Gfx::CRecordingDevice*>(device); }
    void Begin(std::uint32_t type, std::uint32_t flags = 0)
    {
        Recording().ClearCalls();
        types->BeginMaterial(type, flags, 0, 1, 0, 3, false);
    }

    CMaterialTypesManager* types = nullptr;
    CEnvironmentManager* environment = nullptr;
    CEnginePointLightWrapper* pointLight = nullptr;
    CEngineSpotLightWrapper* spotLight = nullptr;
    std::int32_t dissolve = -1, rim = -1, highlight = -1, envCube = -1, ambientCube = -1, attenuation = -1;
    std::int32_t normals = -1, props = -1, depth = -1;
};

// Ambient term: colour x ambient scale 1.5 x sky-box multiplier 2.
constexpr SValue kAddPassAmbientTerm = {1.8f, 2.1f, 2.4f, 2.7f};
constexpr SValue kAmbientTerm = {0.6f, 0.9f, 1.2f, 1.5f};
constexpr SValue kFogColor = {0.1f, 0.2f, 0.3f, 0.4f};
// Linear fog from 10 to 50: (start, 1 / (end - start), start amount, end amount).
constexpr SValue kFogA = {10, 0.025f, 0.25f, 0.75f};
constexpr SValue kZero = {0, 0, 0, 0};
// Lightning flash x 0.5, 0.6, 1, rain intensity.
constexpr SValue kWeather = {0.4f, 0.6f, 1.0f, 0.3f};

} // namespace

TEST_F(MaterialConstantsTest, DeferredAddTakesTheNormalTargetsScreenMatrixTheSkyAndTheAddPassAmbient)
{
    Begin(MATERIAL_TYPE_DEFERRED_ADD);
    ExpectTextures({normals, props, envCube, rim, highlight, dissolve});
    EXPECT_EQ(Written(EShaderStage::Vertex), Range(70, 73));
    ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(640, 360));
    EXPECT_EQ(Written(EShaderStage::Pixel), Range(0, 5));
    ExpectRows(EShaderStage::Pixel, 0, kSky);
    ExpectPS(4, kAddPassAmbientTerm);
    ExpectPS(5, {3, 0, 0, 0});
    types->EndMaterial();

    // The forward additive pass: the same, and the weather at c6.
    Begin(MATERIAL_TYPE_FORWARD_ADD);
    ExpectTextures({envCube, rim, highlight, dissolve});
    EXPECT_EQ(Written(EShaderStage::Vertex), Range(70, 73));
    ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(640, 360));
    EXPECT_EQ(Written(EShaderStage::Pixel), Range(0, 6));
    ExpectRows(EShaderStage::Pixel, 0, kSky);
    ExpectPS(4, kAddPassAmbientTerm);
    ExpectPS(5, {3, 0, 0, 0});
    ExpectPS(6, kWeather);
    types->EndMaterial();
}

TEST_F(MaterialConstantsTest, ForwardTakesTheDepthTargetFogFarDistanceAndTheSilhouetteFlag)
{
    struct SCase {
        std::uint32_t flags;
        float notSilhouette;
    };
    for (const SCase c : {SCase{0, 1.0f}, SCase{MATERIAL_SILHOUETTE, 0.0f}, SCase{MATERIAL_SILHOUETTE | 0x21, 0.0f}}) {
        SCOPED_TRACE(c.flags);
        Begin(MATERIAL_TYPE_FORWARD, c.flags);
        ExpectTextures({depth, envCube, rim});
        EXPECT_EQ(Written(EShaderStage::Vertex), Range(70, 76));
        ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(320, 180));
        ExpectVS(74, kFogColor);
        ExpectVS(75, kFogA);
        ExpectVS(76, kZero);
        EXPECT_EQ(Written(EShaderStage::Pixel), Range(0, 5));
        ExpectRows(EShaderStage::Pixel, 0, kSky);
        ExpectPS(4, {500, c.notSilhouette, 0, 0});
        // The add-pass ambient colour as it stands, unscaled.
        ExpectPS(5, {0.6f, 0.7f, 0.8f, 0.9f});
        types->EndMaterial();
    }
}

TEST_F(MaterialConstantsTest, ForwardSolidTakesTheSunAndTheCustomLightInViewSpaceTimesTheLightScale)
{
    Begin(MATERIAL_TYPE_FORWARD_SOLID);
    ExpectTextures({dissolve, ambientCube, attenuation});
    EXPECT_EQ(Written(EShaderStage::Vertex), Range(70, 72));
    ExpectVS(70, kFogColor);
    ExpectVS(71, kFogA);
    ExpectVS(72, kZero);
    EXPECT_EQ(Written(EShaderStage::Pixel), Range(0, 11));
    ExpectPS(0, kAmbientTerm);
    ExpectRows(EShaderStage::Pixel, 1, kSky);
    // The sun's world z axis (0, 0, 1) turned into view space.
    ExpectPS(5, {1, 0, 0, 1});
    ExpectPS(6, {2, 1, 0.5f, 2});
    ExpectPS(7, {1, 0.5f, 0.25f, 2});
    // The custom light at (1, 2, 3) is (3, 2, 4) in view space, range 7;
    // its colours x flicker 1 x intensity 2 x opacity 0.75 x on x scale 2.
    ExpectPS(8, {3, 2, 4, 7});
    ExpectPS(9, {3.0f, 1.5f, 0.75f, 3.0f});
    ExpectPS(10, {0.6f, 1.2f, 1.8f, 3.0f});
    ExpectPS(11, kWeather);
    types->EndMaterial();

    // Without the sun its colours are 0; a switched-off point light gives
    // black, a light that is not a point light, or none, the neutral values.
    environment->SetSunEnabled(false);
    pointLight->GetNode()->SetOn(false);
    Begin(MATERIAL_TYPE_FORWARD_SOLID);
    ExpectPS(6, kZero);
    ExpectPS(7, kZero);
    ExpectPS(8, {3, 2, 4, 7});
    ExpectPS(9, kZero);
    ExpectPS(10, kZero);
    types->EndMaterial();
    for (CEngineLightWrapper* custom : {static_cast<CEngineLightWrapper*>(spotLight), static_cast<CEngineLightWrapper*>(nullptr)}) {
        environment->ClearCustomLight(pointLight);
        environment->SetCustomLight(custom);
        Begin(MATERIAL_TYPE_FORWARD_SOLID);
        ExpectPS(8, kZero);
        ExpectPS(9, {0, 0, 0, 1});
        ExpectPS(10, {0, 0, 0, 1});
        types->EndMaterial();
    }
}

TEST_F(MaterialConstantsTest, WaterTypesPutTheTimeAtC0AndForwardSolidsValuesOneRegisterUp)
{
    rasterizer->GetFrameStats().UpdateStats(12.5f);
    const float time = rasterizer->GetFrameStats().GetRunningTime();
    ASSERT_GT(time, 0.0f);

    Begin(MATERIAL_TYPE_FORWARD_SOLID);
    std::vector<std::vector<float>> solid;
    for (std::uint32_t reg = 0; reg < 12; ++reg) {
        const float* v = Recording().GetConstantF(EShaderStage::Pixel, reg);
        solid.emplace_back(v, v + 4);
    }
    types->EndMaterial();

    Begin(MATERIAL_TYPE_FORWARD_SOLID_WATER);
    ExpectTextures({dissolve, ambientCube, attenuation});
    EXPECT_EQ(Written(EShaderStage::Vertex), Range(70, 72));
    EXPECT_EQ(Written(EShaderStage::Pixel), Range(0, 12));
    ExpectPS(0, {time * 0.01f, 0, 0, 0});
    for (std::uint32_t reg = 0; reg < 12; ++reg)
        ExpectPS(reg + 1, {solid[reg][0], solid[reg][1], solid[reg][2], solid[reg][3]});
    types->EndMaterial();

    Begin(MATERIAL_TYPE_SOLID_WATER);
    ExpectTextures({dissolve});
    EXPECT_EQ(Written(EShaderStage::Vertex), Registers{});
    EXPECT_EQ(Written(EShaderStage::Pixel), Registers{0});
    ExpectPS(0, {time * 0.01f, 0, 0, 0});
    types->EndMaterial();
}

TEST_F(MaterialConstantsTest, DepthOnlyDeferredAndPrimitiveTypesUploadNoConstants)
{
    for (std::uint32_t type : {MATERIAL_TYPE_ZFILL, MATERIAL_TYPE_DEFERRED, MATERIAL_TYPE_VCOLOR,
                               MATERIAL_TYPE_VCOLOR_TEXTURE, MATERIAL_TYPE_SILHOUETTE}) {
        SCOPED_TRACE(type);
        Begin(type, MATERIAL_DISSOLVE | MATERIAL_SILHOUETTE);
        EXPECT_EQ(Recording().Count("SetShaderConstantF"), 0u);
        if (type == MATERIAL_TYPE_ZFILL || type == MATERIAL_TYPE_DEFERRED) {
            EXPECT_EQ(rasterizer->GetTexture(0), dissolve);
        }
        types->EndMaterial();
    }
}

// The values are kept between binds only while what they come from stays.
TEST_F(MaterialConstantsTest, SkyAndScreenMatricesFollowTheViewTheSkyAndTheTargets)
{
    Begin(MATERIAL_TYPE_FORWARD);
    types->EndMaterial();

    // Another camera: the sky matrix is its translation alone again.
    rasterizer->SetViewMatrix(CMatrix44::MakeTranslation({0, 0, 2}) * kTurn);
    Begin(MATERIAL_TYPE_FORWARD);
    ExpectRows(EShaderStage::Pixel, 0, CMatrix44::MakeTranslation({0, 0, -2}));
    types->EndMaterial();
    // A sky turned with the camera leaves the camera's world matrix.
    environment->SetSkyRotation(0.0f);
    Begin(MATERIAL_TYPE_FORWARD);
    CMatrix44 cameraWorld;
    ASSERT_TRUE(rasterizer->GetViewMatrix().Inverse(cameraWorld));
    ExpectRows(EShaderStage::Pixel, 0, cameraWorld);
    types->EndMaterial();

    // The depth target made again at another size, in the same frame.
    rasterizer->SetTexture(0, -1);
    textures->Release(depth);
    depth = textures->CreateTexture("DEPTH_RT", 200, 100, 6, kTextureRenderTarget);
    Begin(MATERIAL_TYPE_FORWARD);
    EXPECT_EQ(rasterizer->GetTexture(0), depth);
    ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(200, 100));
    types->EndMaterial();

    // Gone, and its slot given to another texture: nothing is bound and the
    // back buffer's size stands in.
    rasterizer->SetTexture(0, -1);
    textures->Release(depth);
    const std::int32_t other = textures->CreateTexture("Test/Other", 16, 16, 6, kTextureDynamic);
    EXPECT_EQ(other, depth) << "the freed slot is reused";
    Begin(MATERIAL_TYPE_FORWARD);
    EXPECT_EQ(rasterizer->GetTexture(0), -1);
    ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(1280, 720));
    types->EndMaterial();

    // A target made later is found from the next frame on.
    depth = textures->CreateTexture("DEPTH_RT", 160, 90, 6, kTextureRenderTarget);
    rasterizer->AdvanceFrame();
    Begin(MATERIAL_TYPE_FORWARD);
    EXPECT_EQ(rasterizer->GetTexture(0), depth);
    ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(160, 90));
    types->EndMaterial();
}

// The texture-coordinate animation of every stage, the wind the environment
// uploads (c56 this frame, c57 the last, c59) and the types' own vertex
// constants at c70 to c76 each keep their registers.
TEST_F(MaterialConstantsTest, AnimatedStagesTheWindAndTheTypesConstantsDoNotOverwriteEachOther)
{
    const SValue wind[3] = {{1, 0, 0.5f, 2}, {1, 0, 0.5f, 1.5f}, {1, 0, 0.25f, 0.75f}};
    rasterizer->SetVSConstant(56, wind[0].x, wind[0].y, wind[0].z, wind[0].w);
    rasterizer->SetVSConstant(57, wind[1].x, wind[1].y, wind[1].z, wind[1].w);
    rasterizer->SetVSConstant(59, wind[2].x, wind[2].y, wind[2].z, wind[2].w);
    auto animation = [](std::uint32_t stage, float shift) {
        STexCoordAnim anim;
        anim.kind = 5; // offset (p0, p1), scale (p2, p3)
        anim.p[0] = 0.1f * stage + shift;
        anim.p[1] = -0.2f * stage;
        anim.p[2] = 1.0f + stage;
        anim.p[3] = 2.0f + stage;
        return anim;
    };
    auto expectAnimations = [&](float shift) {
        for (std::uint32_t stage = 0; stage < 8; ++stage) {
            SCOPED_TRACE(testing::Message() << "stage " << stage);
            ExpectRows(EShaderStage::Vertex, kRegTexAnimMatrices + 3 * stage,
                       rasterizer->EvalAnimatedParam(animation(stage, shift)), 3);
        }
    };
    auto expectForward = [&] {
        ExpectRows(EShaderStage::Vertex, 70, CRasterizerStateCache::MakeScreenToTextureMatrix(320, 180));
        ExpectVS(74, kFogColor);
        ExpectVS(75, kFogA);
        ExpectVS(76, kZero);
    };
    auto expectWind = [&] {
        ExpectVS(56, wind[0]);
        ExpectVS(57, wind[1]);
        ExpectVS(59, wind[2]);
    };

    for (std::uint32_t stage = 0; stage < 8; ++stage)
        rasterizer->SetTexCoordAnimation(stage, animation(stage, 0.0f));
    expectWind();
    types->BeginMaterial(MATERIAL_TYPE_FORWARD, 0, 0, 1, 0, 3, false);
    expectForward();
    expectAnimations(0.0f);
    // New animations while the type is bound, as a material's stages get them.
    for (std::uint32_t stage = 0; stage < 8; ++stage)
        rasterizer->SetTexCoordAnimation(stage, animation(stage, 0.5f));
    expectForward();
    expectAnimations(0.5f);
    expectWind();
    types->EndMaterial();

    types->BeginMaterial(MATERIAL_TYPE_FORWARD_SOLID, 0, 0, 1, 0, 3, false);
    ExpectVS(70, kFogColor);
    ExpectVS(71, kFogA);
    expectAnimations(0.5f);
    types->EndMaterial();
}
