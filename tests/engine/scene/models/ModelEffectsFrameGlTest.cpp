// Skinning, attachments and merged shadows through the renderer's frame on
// llvmpipe, with the game's shaders and models from the shipped pack: the
// figure posed by its skinning with its shadow, the wall torch with its
// flame and light, a block of props whose merged shadow matches their own,
// and the forward path's instanced draws matching the one-by-one ones.
// After a deliberate change of what these draw, regenerate the goldens once
// with FJT_UPDATE_GOLDENS=1.

#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/AggregatedShadowModel.h"
#include "engine/scene/models/EngineModelWrapper.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/engine/scene/models/SwingLayers.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr int kTolerance = 3;

class ModelEffectsFrameGlTest : public PipelineTest::CPipelineFixture {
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
        settings.motionBlur = 0;
        settings.bloom = 0;
        settings.depthOfField = 0;
        settings.sunRays = 0;
        settings.heatDistortion = 0;
        ASSERT_TRUE(renderer->Init(settings));
        rasterizer->GetLightManager()->SetLightQuality(1);
        ASSERT_TRUE(renderer->BuildQuadTree({-16, -16}, {16, 16}, 0.0f));
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        environment.ambientColor = CColor(0.35f, 0.35f, 0.35f, 1.0f);
        environment.fogType = 0;
        PipelineTest::UseSceneLightsOnly(environment);
        environment.SetFogOfWarEnabled(false);
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(60.0f);
        models = rasterizer->GetModelManager();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->ResetFrame();
        if (rasterizer)
            rasterizer->GetLightManager()->GetCasterElements().clear();
        if (merged) {
            merged->RemoveFromQuadTree();
            merged->Release();
        }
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
        SetAnimLayerOps(SAnimLayerOps{});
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
    CModelInstance* Place(const char* path, const CVector3& at, float turn = 0.0f,
                          std::uint32_t nodeFlags = CDrawableEngineNode::kStatic)
    {
        CModelInstance* instance = models->CreateInstanceByName(path, nodeFlags);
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
    void Floor(int halfWidth, int depth)
    {
        for (int x = -halfWidth; x <= halfWidth; ++x)
            for (int z = 0; z <= depth; ++z)
                Place("Models/FloorTile.mdl", {2.0f * x, 0.0f, 2.0f * z});
    }
    void SpotLight(const CVector3& at, const CVector3& target)
    {
        light = rasterizer->GetLightManager()->CreateLightNode(LIGHT_SPOT, 0, 0);
        ASSERT_NE(light, nullptr);
        CQuaternion down;
        down.SetLookAt(at, target);
        light->SetPosition(at);
        light->SetRotation(down);
        light->SetColor({1.0f, 0.9f, 0.75f, 1.0f});
        light->SetIntensity(1.5f);
        light->SetRadius(16.0f);
        light->SetCastShadows(true);
        light->SetFlicker(false);
        light->Update(1.0f / 30.0f);
        light->AddToQuadTree();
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
        rasterizer->EndFrameResets();
        rasterizer->AdvanceFrame();
        return draws;
    }
    TestSupport::SImage Picture()
    {
        TestSupport::SImage picture;
        picture.width = kWidth;
        picture.height = kHeight;
        picture.pixels.resize(std::size_t(kWidth) * kHeight);
        const Gfx::SRect rect{0, 0, static_cast<std::int32_t>(kWidth), static_cast<std::int32_t>(kHeight)};
        rasterizer->UnbindAll();
        EXPECT_TRUE(rasterizer->GetDevice()->ReadSurface(rasterizer->GetDefaultColorSurface(), rect,
                                                         picture.pixels.data(), kWidth * 4));
        return picture;
    }
    void ExpectGolden(const TestSupport::SImage& picture, const char* name)
    {
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/scene/models/golden/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }
    // Pixels whose channels differ by more than the tolerance.
    static std::size_t Differing(const TestSupport::SImage& a, const TestSupport::SImage& b)
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int((a.pixels[i] >> shift) & 0xFF) - int((b.pixels[i] >> shift) & 0xFF)) > kTolerance) {
                    ++count;
                    break;
                }
        return count;
    }
    static std::uint64_t Brightness(const TestSupport::SImage& picture)
    {
        std::uint64_t sum = 0;
        for (std::uint32_t pixel : picture.pixels)
            sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
        return sum;
    }

    CRenderer* renderer = nullptr;
    CModelManager* models = nullptr;
    std::unique_ptr<CCamera> camera;
    std::vector<CModelInstance*> instances;
    CLight* light = nullptr;
    CAggregatedShadowModel* merged = nullptr;
};

} // namespace

TEST_F(ModelEffectsFrameGlTest, TheFigureDrawsItsSkinnedPoseAndShadow)
{
    Floor(2, 3);
    Look({0.0f, 4.0f, -1.5f}, {0.0f, 0.8f, 3.0f});
    SpotLight({-1.5f, 6.0f, 0.5f}, {0.0f, 0.0f, 3.0f});
    CModelInstance* figure = Place("Models/Character.mdl", {0.0f, 0.0f, 2.5f}, 0.4f, 0);
    ASSERT_NE(figure, nullptr);
    DrawFrame();
    const TestSupport::SImage bindPose = Picture();

    SetAnimLayerOps(ModelInstanceTest::SwingOps());
    ASSERT_EQ(figure->AddAnimLayerAtBone(figure->FindBone("chest"), 1.0f), 0);
    figure->Update(0.4f);
    DrawFrame();
    const TestSupport::SImage posed = Picture();
    ExpectGolden(posed, "SkinnedFigure");
    // The upper body and its shadow moved: a good part of the figure's pixels changed.
    EXPECT_GT(Differing(bindPose, posed), 200u);
    const SMeshInstanceData& record = *figure->GetMeshInstance(0);
    EXPECT_EQ(record.SkinnedFrames.load(), 2);
}

TEST_F(ModelEffectsFrameGlTest, TheWallTorchBurnsAndLightsItsWall)
{
    // Lights of models are drawn from light quality 2 on.
    rasterizer->GetLightManager()->SetLightQuality(2);
    Floor(1, 2);
    for (float x : {-1.5f, 0.0f, 1.5f})
        Place("Models/Pillar.mdl", {x, 0.0f, 4.0f});
    Look({0.0f, 2.4f, 0.0f}, {0.0f, 1.4f, 4.0f});
    CModelInstance* torch = Place("Models/WallTorch.mdl", {0.0f, 1.2f, 3.7f}, 3.14159265f, 0);
    ASSERT_NE(torch, nullptr);
    ASSERT_EQ(torch->GetParticleAttachmentCount(), 1u);
    ASSERT_NE(torch->GetParticleAttachment(0), nullptr);
    ASSERT_NE(torch->GetLightAttachment(0), nullptr);
    EXPECT_TRUE(torch->GetLightAttachment(0)->IsFlickering());
    // A steady flame for the picture: a fixed run of updates, the flicker held.
    torch->GetLightAttachment(0)->SetFlicker(false);
    for (int frame = 0; frame < 30; ++frame) {
        rasterizer->GetParticleSystemManager()->Update(1.0f / 30.0f);
        torch->Update(1.0f / 30.0f);
    }
    DrawFrame();
    const TestSupport::SImage lit = Picture();
    ExpectGolden(lit, "WallTorch");

    torch->SetEffectsActive(false);
    for (int frame = 0; frame < 60; ++frame) {
        rasterizer->GetParticleSystemManager()->Update(1.0f / 30.0f);
        torch->Update(1.0f / 30.0f);
    }
    DrawFrame();
    EXPECT_GT(Brightness(lit), Brightness(Picture()) + 2000) << "the flame and its light brighten the wall";
}

TEST_F(ModelEffectsFrameGlTest, AMergedShadowLooksLikeThePropsOwnWithFewerDraws)
{
    Floor(3, 3);
    Look({0.0f, 7.0f, -3.0f}, {0.0f, 0.0f, 3.0f});
    SpotLight({-3.0f, 7.0f, 0.0f}, {0.5f, 0.0f, 3.5f});
    std::vector<CModelInstance*> props;
    const char* kinds[] = {"Models/Crate.mdl", "Models/Barrel.mdl", "Models/Pillar.mdl"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (CModelInstance* prop = Place(kinds[(row + column) % 3], {-2.0f + 2.0f * column, 0.0f, 1.5f + 2.0f * row},
                                             0.3f * column))
                props.push_back(prop);
    ASSERT_EQ(props.size(), 9u);
    const std::uint32_t ownDraws = DrawFrame();
    const TestSupport::SImage own = Picture();
    ExpectGolden(own, "PropShadows");

    merged = new CAggregatedShadowModel(rasterizer, 10);
    merged->Reset();
    std::vector<std::unique_ptr<CEngineModelWrapper>> wrappers;
    for (CModelInstance* prop : props) {
        prop->SetAggregatable(true);
        auto wrapper = std::make_unique<CEngineModelWrapper>(rasterizer);
        ASSERT_TRUE(wrapper->Attach(prop));
        ASSERT_TRUE(merged->AddModel(wrapper.get()));
        prop->SetCastShadows(false); // as the dungeon does through the wrapper
        wrappers.push_back(std::move(wrapper));
    }
    ASSERT_TRUE(merged->Build());
    merged->Update(0.0f);
    merged->AddToQuadTree();
    const std::uint32_t mergedDraws = DrawFrame();
    const TestSupport::SImage mergedPicture = Picture();
    EXPECT_LT(Differing(own, mergedPicture), 40u);
    EXPECT_LT(mergedDraws, ownDraws);
    for (auto& wrapper : wrappers)
        wrapper->Detach();
}

TEST_F(ModelEffectsFrameGlTest, ForwardInstancedCratesLookLikeOneByOne)
{
    renderer->SetForwardPath(1);
    Look({0, 9, -7}, {0, 0, 3});
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 8; ++column)
            if (CModelInstance* crate = Place("Models/Crate.mdl", {-5.25f + 1.5f * column, 0.0f, 1.5f * row}))
                crate->SetInstancingAllowed(true);
    ASSERT_EQ(instances.size(), 40u);
    renderer->SetInstancing(0);
    const std::uint32_t oneByOne = DrawFrame();
    const TestSupport::SImage single = Picture();
    renderer->SetInstancing(1);
    const std::uint32_t instanced = DrawFrame();
    EXPECT_LT(instanced, oneByOne);
    EXPECT_LT(Differing(single, Picture()), 8u);
}
