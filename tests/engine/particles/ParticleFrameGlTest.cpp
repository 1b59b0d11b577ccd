// A billboard and a trail emitter in the renderer's own frame on llvmpipe:
// stepped with a fixed seed and fixed frame times, handed to the render
// lists by the instance itself, drawn by BuildRenderLists, RenderFrame and
// ApplyPostFilters to the back buffer with the game's materials, and compared
// with golden PNGs in golden/. After a deliberate change of what they draw,
// regenerate the goldens once with FJT_UPDATE_GOLDENS=1.

#include "core/math/Random.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/resources/EffectDefs.h"
#include "tests/engine/particles/ParticleTestUtil.h"
#include "tests/engine/pipeline/FrameGlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

class ParticleFrameGlTest : public PipelineTest::CFrameGlFixture {
protected:
    void SetUp() override
    {
        CFrameGlFixture::SetUp();
        goldenFolder = "tests/engine/particles/golden";
        SGraphicsSettings settings;
        settings.lightLevel = 1;
        settings.ssaoLevel = 0;
        ASSERT_NO_FATAL_FAILURE(StartRenderer(256, 144, settings));
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        // The particles over the clear colour, without the sky or bloom.
        environment.SetSkyBoxEnabled(false);
        environment.bloomOn = false;
        environment.ambientColor = CColor(0.5f, 0.5f, 0.5f, 1.0f);
        environment.fogType = 0;
        manager = rasterizer->GetParticleSystemManager();
        ASSERT_NE(manager, nullptr);
        system = std::make_unique<CParticleSystem>(rasterizer, manager, 0);
        MakeCamera(50.0f);
        camera->SetPosition(CVector3(0.0f, 0.0f, -10.0f));
        camera->Update(1.0f / 30.0f);
        camera->Apply();
    }
    void TearDown() override
    {
        if (emitter)
            emitter->Release();
        emitter = nullptr;
        definition.reset();
        if (renderer)
            renderer->ResetFrame();
        camera.reset();
        system.reset();
        CFrameGlFixture::TearDown();
    }

    // The emitter of the text, made by the rasterizer's own manager so that
    // its material and renderer are the game's.
    bool Make(const std::string& text)
    {
        definition.reset(manager->CreateEmitterDef(system.get(),
                                                   ParticleTest::Parse("*EMITTERS { " + text + " }").GetChild("EMITTERS")));
        if (!definition)
            return false;
        GetGlobalRandom().SetSeed(12345);
        emitter = static_cast<CParticleEmitterInst*>(CreateEmitterInstance(nullptr, definition.get()));
        return emitter != nullptr;
    }

    // One frame as the application's render step draws it, the emitter
    // handing the renderer its own element.
    void DrawFrame()
    {
        rasterizer->AdvanceFrame();
        renderer->ResetFrame();
        // What Submit does before it: the trail's order by age.
        emitter->SortParticles();
        emitter->SubmitRenderElem();
        renderer->BuildRenderLists();
        const SRenderList& blended = renderer->GetRenderList(RENDER_LIST_BLENDED);
        ASSERT_EQ(blended.Elements.size(), 1u);
        EXPECT_EQ(blended.Elements[0].Renderable, &emitter->GetRenderable());
        renderer->RenderFrame();
        renderer->ApplyPostFilters();
        renderer->ResetFrame();
        manager->ResetRenderers();
    }
    CParticleSystemManager* manager = nullptr;
    std::unique_ptr<CParticleSystem> system;
    std::unique_ptr<CBaseEmitter> definition;
    CParticleEmitterInst* emitter = nullptr;
};

} // namespace

TEST_F(ParticleFrameGlTest, BillboardsInTheFrame)
{
    ASSERT_TRUE(Make("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 40 *EMIT_RATE 20 "
                     "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 3 *START_VELOCITY_Y 1.5 "
                     "*VELOCITY_JITTER_X 1 *START_SIZE_X 0.6 *SIZE_JITTER_X 0.2 *ROTATION_JITTER_Z 3 } } "
                     "{ *NAME RANDOM_COLOR *PARAMS { *START_COLOR_A 0.8 *COLOR_JITTER_A 0 } } } "
                     "*MODIFIERS { { *NAME UPDATE_POS } } }"));
    for (int i = 0; i < 40; ++i) {
        CTransform place;
        place.position = CVector3(-2.0f, -1.0f, 0.0f);
        emitter->Update(1.0f / 20.0f, place);
    }
    EXPECT_GT(emitter->GetParticleCount(), 30u);
    DrawFrame();
    const TestSupport::SImage picture = ReadBack();
    EXPECT_GT(Lit(picture), 500u) << "the quads reached the back buffer";
    ExpectGolden(picture, "FrameBillboards");
}

TEST_F(ParticleFrameGlTest, ATrailInTheFrame)
{
    ASSERT_TRUE(Make("{ *EMITTER_TYPE PARTICLES *RENDERER TRAIL *SORT AGE *MAX_PARTICLES 64 "
                     "*EMIT_MODE SPACE *EMIT_RATE 4 "
                     "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 5 *START_SIZE_X 0.5 } } "
                     "{ *NAME RANDOM_COLOR *PARAMS { *COLOR_JITTER_R 0 *COLOR_JITTER_G 0.5 *COLOR_JITTER_B 0 "
                     "*COLOR_JITTER_A 0 } } } }"));
    // A sine path: the emitter climbs and falls as it crosses the view.
    for (int i = 0; i <= 40; ++i) {
        CTransform place;
        const float x = -3.0f + 0.15f * static_cast<float>(i);
        place.position = CVector3(x, std::sin(x * 1.5f), 0.0f);
        emitter->Update(0.05f, place);
    }
    EXPECT_GT(emitter->GetParticleCount(), 10u);
    DrawFrame();
    const TestSupport::SImage picture = ReadBack();
    EXPECT_GT(Lit(picture), 300u) << "the ribbon reached the back buffer";
    ExpectGolden(picture, "FrameTrail");
}
