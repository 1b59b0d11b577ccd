// The demo effects from the built pack, made and stepped by the rasterizer's
// own particle-system manager with a fixed seed and fixed frame times, drawn
// by the renderer's frame to the back buffer and compared with golden PNGs
// in golden/. Wrapped effects are stepped through their wrapper; the burst
// is spawned and left to the manager. After a deliberate change of what
// they draw, regenerate the goldens once with FJT_UPDATE_GOLDENS=1.

#include "core/math/Random.h"
#include "engine/particles/EngineParticleWrapper.h"
#include "engine/particles/ParticleSysInst.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/resources/EffectDefs.h"
#include "tests/engine/pipeline/FrameGlFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Engine;

namespace {

constexpr float kFrame = 1.0f / 30.0f;

struct SEffect {
    const char* golden;
    const char* file;
    bool spawned;
    int frames;
    std::size_t elements; // blended render elements in the frame: one per drawing emitter instance
};

void PrintTo(const SEffect& effect, std::ostream* out) { *out << effect.golden; }

class ParticleEffectsGlTest : public PipelineTest::CFrameGlFixture, public ::testing::WithParamInterface<SEffect> {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/particles/golden";
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 0;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(192, 144, settings));
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        // The effects over the clear colour, without the sky or bloom.
        environment.SetSkyBoxEnabled(false);
        environment.bloomOn = false;
        environment.ambientColor = CColor(0.5f, 0.5f, 0.5f, 1.0f);
        environment.fogType = 0;
        manager = rasterizer->GetParticleSystemManager();
        ASSERT_NE(manager, nullptr);
        MakeCamera(50.0f);
        camera->SetPosition(CVector3(0.0f, 1.0f, -6.0f));
        camera->Update(kFrame);
        camera->Apply();
    }
    void TearDown() override
    {
        delete wrapper;
        wrapper = nullptr;
        if (manager)
            manager->DestroyAll();
        CFrameGlFixture::TearDown();
    }

    CParticleSystemManager* manager = nullptr;
    CEngineParticleWrapper* wrapper = nullptr;
};

} // namespace

TEST_P(ParticleEffectsGlTest, PlaysFromTheBuiltPackThroughTheManagerInTheFrame)
{
    const SEffect& effect = GetParam();
    GetGlobalRandom().SetSeed(4242);
    CParticleSysInst* system = nullptr;
    if (effect.spawned) {
        // Filed in the renderer's quad tree, whose query finds it in the frame.
        ASSERT_TRUE(manager->SpawnParticleSystemByName(effect.file, 0, CVector3(0.0f, 0.5f, 0.0f),
                                                       CVector3(1.0f, 1.0f, 1.0f), CQuaternion(),
                                                       CColor(1.0f, 1.0f, 1.0f, 1.0f), -1.0f));
        ASSERT_EQ(manager->GetFreeRunningCount(), 1u);
        system = manager->GetFreeRunning(0);
    } else {
        wrapper = manager->CreateParticleWrapperByName(effect.file, CDrawableEngineNode::kAlwaysVisible);
        ASSERT_NE(wrapper, nullptr) << effect.file;
        wrapper->SetPositionImmediate(CVector3(0.0f, 0.0f, 0.0f));
        system = wrapper->GetNode();
    }
    for (int i = 0; i < effect.frames; ++i) {
        rasterizer->Update(kFrame); // the engine update steps the free-running effects
        if (wrapper) {
            // The sparks' source sways, so the trails curve.
            wrapper->SetPosition(CVector3(0.3f * std::sin(0.2f * static_cast<float>(i)), 0.0f, 0.0f));
            wrapper->Flush();
            wrapper->Interpolate(kFrame, 1.0f);
        }
        // Rings rotate once per frame, as at the end of every scene.
        manager->ResetRenderers();
    }
    ASSERT_EQ(manager->GetFreeRunningCount(), effect.spawned ? 1u : 0u) << "still alive";
    EXPECT_GT(system->GetParticleCount(), 0u);

    rasterizer->AdvanceFrame();
    renderer->ResetFrame();
    if (wrapper)
        wrapper->Submit();
    manager->SubmitAll();
    renderer->BuildRenderLists();
    EXPECT_EQ(renderer->GetRenderList(RENDER_LIST_BLENDED).Elements.size(), effect.elements);
    renderer->RenderFrame();
    renderer->ApplyPostFilters();
    renderer->ResetFrame();
    manager->ResetRenderers();

    const TestSupport::SImage picture = ReadBack();
    EXPECT_GT(Lit(picture), 200u) << "the effect reached the back buffer";
    ExpectGolden(picture, effect.golden);
}

INSTANTIATE_TEST_SUITE_P(DemoEffects, ParticleEffectsGlTest,
                         ::testing::Values(SEffect{"EffectTorchFlame", "ParticleSystems/TorchFlame.ps", false, 45, 1},
                                           SEffect{"EffectDriftingSmoke", "ParticleSystems/DriftingSmoke.ps", false, 90, 1},
                                           SEffect{"EffectTrailSparks", "ParticleSystems/TrailSparks.ps", false, 30, 8},
                                           // Its dots are gone by now: what is left is the on-death puff.
                                           SEffect{"EffectPuffBurst", "ParticleSystems/PuffBurst.ps", true, 24, 2}),
                         [](const ::testing::TestParamInfo<SEffect>& info) { return std::string(info.param.golden); });
