// Debug text, 2D lines and 3D lines drawn on llvmpipe and compared with a
// small golden PNG in golden/. After a deliberate change of what this draws,
// regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/engine_debugdraw_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/math/Color.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/draw2d/Draw2DStandins.h"
#include "tests/engine/fonts/FontTestUtil.h"
#include "tests/support/GlDevice.h"
#include "tests/support/GlStateCache.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 32;
constexpr int kTolerance = 3;

// The page's alpha is the glyph's coverage.
const char* const kTextPixelShader =
    "in vec4 v_color;\n"
    "in vec2 v_uv;\n"
    "uniform sampler2D s0;\n"
    "void main() { o_COLOR0 = vec4(v_color.rgb, v_color.a * texture(s0, v_uv).a); }\n";

class DebugDrawGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        // A cache of the test's own over the rasterizer's device, binding the
        // test's shaders and the font's pages through a stand-in table.
        ASSERT_TRUE(cache.Start(device, kWidth, kHeight, CColor(0.0f, 0.0f, 0.1f, 1.0f)));
        colorShader = cache.MakeShaders(TestSupport::kColorVertexShader, TestSupport::kColorPixelShader);
        textShader = cache.MakeShaders(TestSupport::kColorUvVertexShader, kTextPixelShader);
    }
    void TearDown() override
    {
        cache.Stop();
        FontFixture::TearDown();
    }
    // Makes the font's page textures known to the state cache, sampled by point.
    void RegisterPages(const Engine::CFont& font)
    {
        for (std::uint32_t page = 0; page < font.GetPageCount(); ++page) {
            Engine::CTexture* texture = textures->GetResource(font.GetTexture(page));
            ASSERT_NE(texture, nullptr);
            Engine::SStateCacheTexture entry;
            entry.texture = texture->GetDeviceTexture();
            entry.minKind = entry.magKind = 0;
            entry.addressU = entry.addressV = entry.addressW = 0;
            entry.width = texture->GetWidth();
            entry.height = texture->GetHeight();
            cache.resources.AddTexture(font.GetTexture(page), entry);
        }
    }
    void ExpectGolden(const char* name)
    {
        device->EndScene();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/debugdraw/golden/" + name + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
    }

    TestSupport::CGlStateCache cache;
    std::int32_t colorShader = -1;
    std::int32_t textShader = -1;
};

} // namespace

TEST_F(DebugDrawGlTest, DebugTextAndLines)
{
    ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                             scratch.Path("Arial16.fnt") + "' --size 12 --page 128"),
              0);
    StartFonts({{"Fonts/Arial16.fnt", FontTest::AsText(scratch.Read("Arial16.fnt"))}});
    Engine::CPrimitives3D lines(nullptr, cache.Get());
    ASSERT_TRUE(lines.Init());
    Engine::CDraw2DStandin draw2D(cache.Get(), fonts);
    Engine::CDbgDraw dbg(nullptr, cache.Get(), &lines, fonts, &draw2D);
    ASSERT_TRUE(dbg.Init());
    ASSERT_TRUE(dbg.IsFontReady());
    RegisterPages(*fonts->GetResource(dbg.GetFontHandle()));

    IDbgDraw& draw = dbg;
    // Clip space: a red line across the upper half, a gradient down the right.
    draw.DrawLine(CVector3(-0.9f, 0.5f, 0.5f), CVector3(0.9f, 0.5f, 0.5f), CColor(1, 0, 0, 1));
    draw.DrawLineGradient(CVector3(0.8f, -0.9f, 0.5f), CVector3(0.8f, 0.9f, 0.5f), CColor(0, 0, 1, 1),
                          CColor(1, 1, 0, 1));
    draw.DrawLine2D(CVector2(2, 29), CVector2(60, 29), CColor(0, 1, 0, 1));
    draw.DrawRectOutline2D(CVector2(64, 20), CVector2(72, 28), CColor(1, 1, 1, 1));
    draw.DrawText(CVector2(2, 10), 1.0f, CColor(1, 1, 1, 1), 0, "Hi %d#", 42);

    cache.UseShaders(colorShader);
    lines.Flush();
    draw2D.FlushShapes();
    cache.UseShaders(textShader);
    draw2D.FlushText();
    ExpectGolden("DebugTextAndLines");
}
