#pragma once
// Model instances from the shipped pack placed on a floor of tiles, under
// one spot light, drawn by the renderer's frame as the application's render
// step draws it, with the goldens in tests/engine/scene/models/golden/.

#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/lights/Light.h"
#include "engine/resources/Model.h"
#include "engine/scene/models/ModelInstance.h"
#include "engine/scene/nodes/DrawableEngineNode.h"
#include "tests/engine/pipeline/FrameGlFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ModelSceneTest {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

class CModelSceneGlFixture : public PipelineTest::CFrameGlFixture {
protected:
    // The renderer for single frames over a 32 x 32 quad tree, lit by the
    // scene's own lights and this ambient colour, without fog.
    void StartScene(const ::CColor& ambient)
    {
        goldenFolder = "tests/engine/scene/models/golden";
        ASSERT_NO_FATAL_FAILURE(StartRenderer(kWidth, kHeight, PipelineTest::SingleFrameSettings()));
        ASSERT_TRUE(renderer->BuildQuadTree({-16, -16}, {16, 16}, 0.0f));
        Engine::CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        environment.ambientColor = ambient;
        environment.fogType = 0;
        PipelineTest::UseSceneLightsOnly(environment);
        MakeCamera(60.0f);
        models = rasterizer->GetModelManager();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->ResetFrame();
        if (rasterizer)
            rasterizer->GetLightManager()->GetCasterElements().clear();
        for (Engine::CModelInstance* instance : instances) {
            instance->RemoveFromQuadTree();
            instance->Release();
        }
        instances.clear();
        if (light) {
            light->RemoveFromQuadTree();
            light->Release();
        }
        CFrameGlFixture::TearDown();
    }

    Engine::CModelInstance* Place(const char* path, const ::CVector3& at, float turn = 0.0f,
                                  std::uint32_t nodeFlags = Engine::CDrawableEngineNode::kStatic)
    {
        Engine::CModelInstance* instance = models->CreateInstanceByName(path, nodeFlags);
        EXPECT_NE(instance, nullptr) << path;
        if (!instance)
            return nullptr;
        ::CQuaternion rotation;
        rotation.SetEuler(turn, 0.0f, 0.0f);
        instance->SetPosition(at);
        instance->SetRotation(rotation);
        instance->Update(1.0f / 30.0f);
        instance->AddToQuadTree();
        instances.push_back(instance);
        return instance;
    }
    // Two-metre tiles from -halfWidth to halfWidth across and 0 to depth ahead.
    void Floor(int halfWidth, int depth)
    {
        for (int x = -halfWidth; x <= halfWidth; ++x)
            for (int z = 0; z <= depth; ++z)
                Place("Models/FloorTile.mdl", {2.0f * x, 0.0f, 2.0f * z});
    }
    // A warm, steady, shadowing spot light at a, aimed at the target.
    void SpotLight(const ::CVector3& at, const ::CVector3& target, float radius)
    {
        light = rasterizer->GetLightManager()->CreateLightNode(Engine::LIGHT_SPOT, 0, 0);
        ASSERT_NE(light, nullptr);
        ::CQuaternion down;
        down.SetLookAt(at, target);
        light->SetPosition(at);
        light->SetRotation(down);
        light->SetColor({1.0f, 0.9f, 0.75f, 1.0f});
        light->SetIntensity(1.5f);
        light->SetRadius(radius);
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

    Engine::CModelManager* models = nullptr;
    std::vector<Engine::CModelInstance*> instances;
    Engine::CLight* light = nullptr;
};

} // namespace ModelSceneTest
