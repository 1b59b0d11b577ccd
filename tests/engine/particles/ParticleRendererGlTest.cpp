// A billboard and a trail emitter stepped with a fixed seed and fixed frame
// times, drawn on llvmpipe by the manager's own renderers through the
// Forward material type, and compared with golden PNGs in golden/. After a
// deliberate change of what they draw, regenerate the goldens once with
// FJT_UPDATE_GOLDENS=1.

#include "core/math/Random.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RenderState.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/pipeline/renderer/MaterialType.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/pipeline/renderer/RenderList.h"
#include "engine/pipeline/renderer/Renderer.h"
#include "engine/resources/EffectDefs.h"
#include "engine/scene/nodes/Camera.h"
#include "platform/MessageBox.h"
#include "tests/engine/particles/ParticleTestUtil.h"
#include "tests/support/HeadlessWindow.h"
#include "tests/support/MaterialShaders.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Engine;
namespace Gfx = Platform::Gfx;

namespace {

// Side of the window, of the surface read back and of the golden pictures alike; a change here
// makes the stored goldens the wrong size.
constexpr std::uint32_t kSize = 64;
constexpr int kTolerance = 3;

// A plain function because it is handed to SetSystemFactory, through which the rasterizer gets a
// device that needs no window surface.
Gfx::ISystem* MakeSurfacelessSystem() { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); }

// Play builds and steps an emitter, Draw renders it in one frame and returns the pixels, and Lit
// and ExpectGolden judge them. The camera stands at z = -10, so emitters placed around z = 0 lie
// ten units in front of it.
class ParticleRendererGlTest : public ::testing::Test, public ParticleTest::CParticleFixture {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(TestSupport::MountBuiltContent());
        // Set before the rasterizer is created, so that it is this factory that makes its graphics
        // system. TearDown clears it only after the rasterizer is gone.
        Gfx::SetSystemFactory(MakeSurfacelessSystem);
        ASSERT_TRUE(CreateRasterizer());
        SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = SDisplayMode(kSize, kSize, 11);
        ASSERT_TRUE(GetRasterizer()->Init(settings));
        camera = new CCamera(GetRasterizer());
        camera->SetPosition(CVector3(0.0f, 0.0f, -10.0f));
    }
    void TearDown() override
    {
        // The camera was built on the rasterizer, so it goes first. GoogleTest runs TearDown even
        // when an ASSERT in SetUp failed; the pointer is then still null and the delete does
        // nothing.
        delete camera;
        DestroyRasterizer();
        Gfx::SetSystemFactory(nullptr);
        TestSupport::UnmountBuiltContent();
    }

    // The emitter of the text, drawing through the engine manager's renderer
    // of its type, stepped frames times by dt.
    CParticleEmitterInst* Play(CParticleEmitter& definition, std::uint32_t frames, float dt, float speed)
    {
        IParticleRenderer* own = GetRasterizer()->GetParticleSystemManager()->GetRenderer(definition.renderer->GetType());
        EXPECT_NE(own, nullptr);
        EXPECT_TRUE(own && own->IsReady());
        definition.renderer->Release();
        definition.renderer = own;
        // Seeded before the instance exists, so that each random draw from its creation onward
        // repeats from run to run. Seeding later would let earlier draws shift the picture away
        // from its golden.
        GetGlobalRandom().SetSeed(12345);
        auto* emitter = static_cast<CParticleEmitterInst*>(CreateEmitterInstance(nullptr, &definition));
        EXPECT_NE(emitter, nullptr);
        // Step i places the emitter at x = -2 + speed * dt * i, so a speed of zero keeps it at
        // (-2, -1, 0). The null test lets a failed creation come back to the caller, which has to
        // assert on the result and release the emitter when done.
        for (std::uint32_t i = 0; emitter && i < frames; ++i) {
            CTransform place;
            place.position = CVector3(-2.0f + speed * dt * static_cast<float>(i), -1.0f, 0.0f);
            emitter->Update(dt, place);
        }
        return emitter;
    }

    // One frame: clear, the Forward type with alpha blending, the emitter's draw.
    std::vector<std::uint32_t> Draw(CParticleEmitterInst& emitter)
    {
        CRasterizer& raster = *GetRasterizer();
        raster.AdvanceFrame();
        EXPECT_TRUE(raster.BeginScene());
        raster.BeginFrame();
        camera->Apply();
        // This clear colour is the background that Lit compares against; the two values have to
        // change together.
        raster.GetDevice()->Clear(Gfx::kClearTarget | Gfx::kClearDepth, 0xFF102040u, 1.0f, 0);
        CRenderer& renderer = *raster.GetRenderer();
        // Emptied before Submit, so the blended list can hold nothing but this emitter's element
        // when its size is checked.
        renderer.ResetFrame();
        // Submit only queues. The drawing happens further down, through the renderable taken from
        // the queued element, which tests the path from list to draw call as well.
        emitter.Submit();
        // One element, in the blended list, naming the emitter.
        const SRenderList& blended = renderer.GetRenderList(RENDER_LIST_BLENDED);
        EXPECT_EQ(blended.Elements.size(), 1u);
        IRenderable* renderable = blended.Elements.empty() ? nullptr : blended.Elements[0].Renderable;
        EXPECT_EQ(renderable, &emitter.GetRenderable());
        CMaterialTypesManager& types = *raster.GetMaterialTypesManager();
        const std::int32_t firstFree =
            types.BeginMaterial(MATERIAL_TYPE_FORWARD, MATERIAL_BLEND | MATERIAL_NO_DEPTH_WRITE, 0, BlendFactorFromName("SRC_ALPHA"),
                                BlendFactorFromName("INV_SRC_ALPHA"), 3, false);
        EXPECT_GT(firstFree, 0);
        // No fog, an ambient that doubles to one, a white material.
        raster.SetVSConstant(74, 0.0f, 0.0f, 0.0f, 0.0f);
        // Each colour channel is 0.5 because the ambient is doubled: 2 * 0.5 = 1, so the
        // particles' own colours reach the target unscaled.
        raster.SetPSConstant(5, 0.5f, 0.5f, 0.5f, 1.0f);
        raster.SetPSConstant(6, 1.0f, 1.0f, 1.0f, 1.0f);
        if (renderable) {
            // As after the material's own four registers.
            renderable->BeginRender(0, camera->GetWorldMatrix(), false, false, firstFree + 4);
            renderable->Render(0, 0);
            renderable->EndRender(0);
        }
        types.EndMaterial();
        // Drops the queued element, so that no list still names the emitter when the test releases
        // it.
        renderer.ResetFrame();
        raster.EndFrame();
        raster.EndScene();
        EXPECT_TRUE(raster.Present());
        // One 32-bit value per pixel, so a row is kSize * 4 = 256 bytes, the pitch given to
        // ReadSurface.
        std::vector<std::uint32_t> pixels(kSize * kSize);
        EXPECT_TRUE(raster.GetDevice()->ReadSurface(raster.GetDefaultColorSurface(), Gfx::SRect{0, 0, kSize, kSize},
                                                    pixels.data(), kSize * 4));
        GetRasterizer()->GetParticleSystemManager()->ResetRenderers();
        return pixels;
    }

    void ExpectGolden(const std::vector<std::uint32_t>& pixels, const char* name)
    {
        // The path lies in the source tree, not the build tree, so a regenerated golden replaces
        // the file that the next run reads.
        TestSupport::SImage picture{kSize, kSize, pixels};
        std::string report;
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/particles/golden/" + name + ".png";
        EXPECT_TRUE(TestSupport::MatchesGolden(picture, path, kTolerance, &report)) << name << ": " << report;
    }

    // Counts the pixels whose colour differs from the clear colour. Alpha is masked off, so a
    // pixel where only alpha changed does not count as drawn.
    static std::size_t Lit(const std::vector<std::uint32_t>& pixels)
    {
        std::size_t count = 0;
        for (std::uint32_t p : pixels)
            count += (p & 0x00FFFFFFu) != 0x102040u;
        return count;
    }

    // A member, because the rasterizer is given its address in SetUp and is destroyed in TearDown,
    // before the fixture's members go.
    TestSupport::CHeadlessWindow window;
    CCamera* camera = nullptr;
};

} // namespace

TEST_F(ParticleRendererGlTest, BillboardsInCellsAndColours)
{
    auto definition = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 40 *EMIT_RATE 20 "
                               "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 3 *START_VELOCITY_Y 1.5 "
                               "*VELOCITY_JITTER_X 1 *START_SIZE_X 0.6 *SIZE_JITTER_X 0.2 *ROTATION_JITTER_Z 3 } } "
                               "{ *NAME RANDOM_COLOR *PARAMS { *START_COLOR_A 0.8 *COLOR_JITTER_A 0 } } } "
                               "*MODIFIERS { { *NAME UPDATE_POS } } }");
    ASSERT_NE(definition, nullptr);
    // Forty steps of 1/20 make two seconds; at a rate of 20 that is about 40 particles, the
    // maximum. Their life of 3 is longer than the run, so none has expired and a count above 30 is
    // certain to be met.
    CParticleEmitterInst* emitter = Play(static_cast<CParticleEmitter&>(*definition), 40, 1.0f / 20.0f, 0.0f);
    ASSERT_NE(emitter, nullptr);
    EXPECT_GT(emitter->GetParticleCount(), 30u);
    const std::vector<std::uint32_t> pixels = Draw(*emitter);
    // Checked apart from the golden: if the goldens were regenerated from an empty picture, the
    // comparison would pass and only this line would fail.
    EXPECT_GT(Lit(pixels), 200u) << "the quads reached the target";
    ExpectGolden(pixels, "Billboards");
    emitter->Release();
}

TEST_F(ParticleRendererGlTest, ATrailBehindAMovingEmitter)
{
    auto definition = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER TRAIL *SORT AGE *MAX_PARTICLES 64 "
                               "*EMIT_MODE SPACE *EMIT_RATE 4 "
                               "*INITIALIZERS { { *NAME RANDOM *PARAMS { *LIFE 5 *START_SIZE_X 0.5 } } "
                               "{ *NAME RANDOM_COLOR *PARAMS { *COLOR_JITTER_R 0 *COLOR_JITTER_G 0.5 *COLOR_JITTER_B 0 "
                               "*COLOR_JITTER_A 0 } } } }");
    ASSERT_NE(definition, nullptr);
    // A sine path: the emitter climbs and falls as it crosses the view.
    CParticleEmitterInst* emitter = Play(static_cast<CParticleEmitter&>(*definition), 1, 0.05f, 0.0f);
    ASSERT_NE(emitter, nullptr);
    // Starts at 1 since Play made the first step. Forty steps of 0.15 take x from -2.85 to 3.0,
    // and the whole run of about two seconds stays well below the life of 5, so the ribbon loses
    // no particle to age.
    for (int i = 1; i <= 40; ++i) {
        CTransform place;
        const float x = -3.0f + 0.15f * static_cast<float>(i);
        place.position = CVector3(x, std::sin(x * 1.5f), 0.0f);
        emitter->Update(0.05f, place);
    }
    EXPECT_GT(emitter->GetParticleCount(), 10u);
    const std::vector<std::uint32_t> pixels = Draw(*emitter);
    EXPECT_GT(Lit(pixels), 100u) << "the ribbon reached the target";
    ExpectGolden(pixels, "Trail");
    emitter->Release();
}


TEST_F(ParticleRendererGlTest, DebugDrawingQueuesTheEmittersShapes)
{
    auto definition = Emitters("{ *EMITTER_TYPE PARTICLES *RENDERER BILLBOARD *MAX_PARTICLES 8 *EMIT_RATE 20 }");
    ASSERT_NE(definition, nullptr);
    // Four steps of 0.1 at a rate of 20 give 8 particles, which is also the maximum. The exact
    // number matters, as the line counts below are multiplied by it.
    CParticleEmitterInst* emitter = Play(static_cast<CParticleEmitter&>(*definition), 4, 0.1f, 0.0f);
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(emitter->GetParticleCount(), 8u);
    CPrimitives3D& lines = *GetRasterizer()->GetPrimitives3D();
    // Clears before drawing, so each result holds the lines of that one call and not the sum of
    // those before it.
    const auto queued = [&](std::uint32_t flags) {
        lines.Clear();
        emitter->DebugDraw(flags);
        return lines.GetLineCount();
    };
    // The lines in one sphere are measured rather than written down, so the tessellation can
    // change without breaking the comparisons that use it as their unit.
    const std::uint32_t sphere = queued(kEmitterDebugSphere);
    EXPECT_GT(sphere, 0u);
    EXPECT_EQ(queued(kEmitterDebugBounds), 12u) << "a box";
    EXPECT_EQ(queued(kEmitterDebugParticles), 8u * sphere) << "a sphere per particle";
    EXPECT_EQ(queued(13), sphere + 12u) << "what the placed system asks for, without modifier shapes here";
    lines.Clear();
    emitter->Release();
}
