// Model instances through the renderer's frame on llvmpipe, with the game's
// material types and shaders from the shipped pack: forty crates drawn
// instanced and one by one (the same picture), and the figure in its bind
// pose among the props, lit by a shadowing spot light. After a deliberate
// change of what these draw, regenerate the goldens once with
// FJT_UPDATE_GOLDENS=1.

#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/QuadTree.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr int kTolerance = 3;

class ModelFrameGlTest : public PipelineTest::CPipelineFixture {
protected:
    void SetUp() override
    {
        factory = PipelineTest::MakeGlSystem;
        CPipelineFixture::SetUp();
        keepRenderer = true;
        ASSERT_TRUE(Start(kWidth, kHeight)) << "no GL 3.3 context on EGL surfaceless";
        renderer = rasterizer->GetRenderer();
        ASSERT_NE(renderer, nullptr);
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.shadowLevel = 1;
        settings.ssaoLevel = 0;
        // The picture of one frame alone: no filter that carries over from frame to frame.
        settings.motionBlur = 0;
        settings.bloom = 0;
        settings.depthOfField = 0;
        settings.sunRays = 0;
        settings.heatDistortion = 0;
        ASSERT_TRUE(renderer->Init(settings));
        rasterizer->GetLightManager()->SetLightQuality(1);
        ASSERT_TRUE(renderer->BuildQuadTree({-16, -16}, {16, 16}, 0.0f));
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        environment.ambientColor = CColor(0.5f, 0.5f, 0.5f, 1.0f);
        environment.fogType = 0;
        PipelineTest::UseSceneLightsOnly(environment);
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(60.0f);
        Look({0, 9, -7}, {0, 0, 3});
        models = rasterizer->GetModelManager();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->ResetFrame();
        if (rasterizer)
            rasterizer->GetLightManager()->GetCasterElements().clear();
        for (CModelInstance* instance : instances) {
            instance->RemoveFromQuadTree();
            instance->Release();
        }
        instances.clear();
        if (light) {
            light->RemoveFromQuadTree();
            light->Release();
        }
        camera.reset();
        CCamera::ClearCurrentCamera();
        CPipelineFixture::TearDown();
    }
    void Look(const CVector3& from, const CVector3& to)
    {
        CQuaternion rotation;
        rotation.SetLookAt(from, to);
        camera->SetPosition(from);
        camera->SetRotation(rotation);
        camera->Update(1.0f / 30.0f);
        camera->Apply();
    }
    CModelInstance* Place(const char* path, const CVector3& at, float turn = 0.0f)
    {
        CModelInstance* instance = models->CreateInstanceByName(path, 0);
        EXPECT_NE(instance, nullptr) << path;
        if (!instance)
            return nullptr;
        CQuaternion rotation;
        rotation.SetEuler(turn, 0.0f, 0.0f);
        instance->SetPosition(at);
        instance->SetRotation(rotation);
        instance->Update(1.0f / 30.0f);
        instance->AddToQuadTree();
        instances.push_back(instance);
        return instance;
    }
    // One frame as the application's render step draws it; the draws it made.
    std::uint32_t DrawFrame()
    {
        rasterizer->ResetDrawCallCount();
        renderer->BuildRenderLists();
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        const std::uint32_t draws = rasterizer->CRasterizerStateCache::GetDrawCallCount();
        renderer->ResetFrame();
        rasterizer->GetLightManager()->GetCasterElements().clear();
        return draws;
    }
    void ExpectGolden(const char* name)
    {
        TestSupport::SImage picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.pixels.resize(std::size_t(kWidth) * kHeight);
        const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
        rasterizer->UnbindAll();
        ASSERT_TRUE(rasterizer->GetDevice()->ReadSurface(rasterizer->GetDefaultColorSurface(), rect,
                                                         picture.pixels.data(), kWidth * 4));
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/scene/models/golden/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }

    CRenderer* renderer = nullptr;
    CModelManager* models = nullptr;
    std::unique_ptr<CCamera> camera;
    std::vector<CModelInstance*> instances;
    CLight* light = nullptr;
};

} // namespace

TEST_F(ModelFrameGlTest, FortyCratesLookTheSameInstancedAndOneByOne)
{
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            if (CModelInstance* crate = Place("Models/Crate.mdl", {-5.25f + 1.5f * column, 0.0f, 1.5f * row}))
                crate->SetInstancingAllowed(true);
    ASSERT_EQ(instances.size(), 40u);

    renderer->SetInstancing(0);
    const std::uint32_t oneByOne = DrawFrame();
    ExpectGolden("FortyCrates");
    renderer->SetInstancing(1);
    const std::uint32_t instanced = DrawFrame();
    ExpectGolden("FortyCrates");
    // Each of the two parts in one draw instead of forty.
    EXPECT_EQ(oneByOne - instanced, 2u * 39u);
}

TEST_F(ModelFrameGlTest, TheFigureInItsBindPoseAmongPropsUnderAShadowingLight)
{
    for (int x = -2; x <= 2; ++x)
        for (int z = 0; z <= 3; ++z)
            Place("Models/FloorTile.mdl", {2.0f * x, 0.0f, 2.0f * z});
    Look({0.0f, 4.0f, -1.5f}, {0.0f, 0.8f, 3.0f});
    Place("Models/Character.mdl", {0.0f, 0.0f, 2.5f}, 0.4f);
    Place("Models/Crate.mdl", {-2.0f, 0.0f, 3.5f}, 0.3f);
    Place("Models/Barrel.mdl", {1.8f, 0.0f, 2.0f});
    Place("Models/Pillar.mdl", {2.5f, 0.0f, 5.0f});
    ASSERT_EQ(instances.size(), 24u);

    light = rasterizer->GetLightManager()->CreateLightNode(LIGHT_SPOT, 0, 0);
    ASSERT_NE(light, nullptr);
    CQuaternion down;
    down.SetLookAt({-1.5f, 6.0f, 0.5f}, {0.0f, 0.0f, 3.0f});
    light->SetPosition({-1.5f, 6.0f, 0.5f});
    light->SetRotation(down);
    light->SetColor({1.0f, 0.9f, 0.75f, 1.0f});
    light->SetIntensity(1.5f);
    light->SetRadius(14.0f);
    light->SetCastShadows(true);
    light->SetFlicker(false);
    light->Update(1.0f / 30.0f);
    light->AddToQuadTree();

    DrawFrame();
    ExpectGolden("FigureAmongProps");
}

