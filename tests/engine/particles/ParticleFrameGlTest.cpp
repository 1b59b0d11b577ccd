// A billboard and a trail emitter in the renderer's own frame on llvmpipe:
// stepped with a fixed seed and fixed frame times, handed to the render
// lists by the instance itself, drawn by BuildRenderLists, RenderFrame and
// ApplyPostFilters to the back buffer with the game's materials, and compared
// with golden PNGs in golden/. After a deliberate change of what they draw,
// regenerate the goldens once with FJT_UPDATE_GOLDENS=1.

#include "core/math/Random.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/pipeline/lights/LightManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/nodes/Camera.h"
#include "tests/engine/particles/ParticleTestUtil.h"
#include "tests/engine/pipeline/PipelineTestUtil.h"
#include "tests/support/Png.h"
#include "engine/pipeline/environment/EnvironmentManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;
constexpr int kTolerance = 3;

class ParticleFrameGlTest : public PipelineTest::CPipelineFixture {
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
        settings.ssaoLevel = 0;
        ASSERT_TRUE(renderer->Init(settings));
        rasterizer->GetLightManager()->SetLightQuality(1);
        CEnvironmentManager& environment = *rasterizer->GetEnvironmentManager();
        // The particles over the clear colour, without the sky or bloom.
        environment.SetSkyBoxEnabled(false);
        environment.bloomOn = false;
        environment.ambientColor = CColor(0.5f, 0.5f, 0.5f, 1.0f);
        environment.fogType = 0;
        manager = rasterizer->GetParticleSystemManager();
        ASSERT_NE(manager, nullptr);
        system = std::make_unique<CParticleSystem>(rasterizer, manager, 0);
        camera = std::make_unique<CCamera>(rasterizer);
        camera->SetFieldOfView(0.9f);
        camera->SetNearPlane(0.5f);
        camera->SetFarPlane(50.0f);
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
        CPipelineFixture::TearDown();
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
    TestSupport::SImage ReadBack()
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
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/particles/golden/" + name + ".png";
        std::string report;
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }
    // Pixels that differ from the top-left corner, which no particle reaches.
    static std::size_t Lit(const TestSupport::SImage& picture)
    {
        std::size_t count = 0;
        const std::uint32_t background = picture.pixels.empty() ? 0 : picture.pixels[0] & 0x00FFFFFFu;
        for (std::uint32_t p : picture.pixels)
            count += (p & 0x00FFFFFFu) != background;
        return count;
    }

    CRenderer* renderer = nullptr;
    CParticleSystemManager* manager = nullptr;
    std::unique_ptr<CParticleSystem> system;
    std::unique_ptr<CCamera> camera;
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
