// Debug text, 2D lines and 3D lines drawn on llvmpipe and compared with a
// small golden PNG in golden/. After a deliberate change of what this draws,
// regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/engine_debugdraw_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/math/Color.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/fonts/FontTestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 32;
constexpr int kTolerance = 3;

class DebugDrawGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
    }
    void ExpectGolden(const char* name)
    {
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/debugdraw/golden/" + name + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
    }
};

} // namespace

// The 3D lines go through the line queue inside the vertex-colour material;
// the 2D shapes and the text through the game's own 2D pass.
TEST_F(DebugDrawGlTest, DebugTextAndLines)
{
    ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                             scratch.Path("Arial16.fnt") + "' --size 12 --page 128"),
              0);
    auto files = Draw2DTest::ShaderFiles();
    files.emplace_back("Fonts/Arial16.fnt", FontTest::AsText(scratch.Read("Arial16.fnt")));
    StartFonts(files);
    // The material types again, now over the shipped 2D shaders.
    Engine::CMaterialTypesManager& materials = *rasterizer->GetMaterialTypesManager();
    ASSERT_TRUE(materials.Init());
    Engine::CDbgDraw& dbg = *rasterizer->GetDbgDraw();
    ASSERT_TRUE(dbg.Init());
    ASSERT_TRUE(dbg.IsFontReady());

    rasterizer->SetClearColor(CColor(0.0f, 0.0f, 0.1f, 1.0f));
    ASSERT_TRUE(rasterizer->BeginScene());
    rasterizer->BeginFrame();
    IDbgDraw& draw = dbg;
    // Clip space: a red line across the upper half, a gradient down the right.
    draw.DrawLine(CVector3(-0.9f, 0.5f, 0.5f), CVector3(0.9f, 0.5f, 0.5f), CColor(1, 0, 0, 1));
    draw.DrawLineGradient(CVector3(0.8f, -0.9f, 0.5f), CVector3(0.8f, 0.9f, 0.5f), CColor(0, 0, 1, 1),
                          CColor(1, 1, 0, 1));
    draw.DrawLine2D(CVector2(2, 29), CVector2(60, 29), CColor(0, 1, 0, 1));
    draw.DrawRectOutline2D(CVector2(64, 20), CVector2(72, 28), CColor(1, 1, 1, 1));
    draw.DrawText(CVector2(2, 4), 1.0f, CColor(1, 1, 1, 1), 1, "Hi %d#", 42);

    materials.BeginMaterial(Engine::MATERIAL_TYPE_VCOLOR, 0, 0, 1, 0, 3, false);
    rasterizer->GetPrimitives3D()->Flush();
    materials.EndMaterial();
    rasterizer->GetPrimitives2D()->Render();
    rasterizer->EndFrame();
    rasterizer->EndScene();
    ExpectGolden("DebugTextAndLines");
}
