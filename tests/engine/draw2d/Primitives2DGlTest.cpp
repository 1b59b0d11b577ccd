// The 2D pass on llvmpipe through the shipped shaders and material types,
// compared with small golden PNGs in golden/. After a deliberate change of
// what these draw, regenerate the goldens once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/engine_draw2d_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "core/math/Color.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextureManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <set>

using namespace Engine;

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 128;
constexpr std::uint32_t kHeight = 64;
constexpr int kTolerance = 4;

const CVector2 kNoOffset(0, 0);
const CVector2 kUnit(1, 1);

class Primitives2DGlTest : public Draw2DTest::CDraw2DFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        CDraw2DFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        // The material types again, now over the shipped 2D shaders.
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
    }
    void BeginScene()
    {
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
    }
    void ExpectGolden(const char* name)
    {
        primitives->Render();
        rasterizer->EndFrame();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/engine/draw2d/golden/" + name + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
        rasterizer->EndScene();
    }
    // 4 x 4 texels in four 2 x 2 quadrants, sampled by point: red top-left,
    // green top-right, blue bottom-left, white bottom-right; alpha falls
    // from the left column to the right.
    std::int32_t MakeQuadrants()
    {
        std::uint32_t texels[16];
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 4; ++x) {
                const std::uint32_t colour = y < 2 ? (x < 2 ? 0x00FF0000u : 0x0000FF00u)
                                                   : (x < 2 ? 0x000000FFu : 0x00FFFFFFu);
                texels[y * 4 + x] = colour | (0xFFu - x * 0x50u) << 24;
            }
        const std::int32_t handle = textures->CreateTextureFromData("Quadrants", texels, 4, 4, 6);
        if (handle != -1)
            textures->SetFilter(handle, 0, 0);
        return handle;
    }
};

} // namespace

TEST_F(Primitives2DGlTest, Rectangles)
{
    BeginScene();
    primitives->DrawRect(CVector2(4, 4), CVector2(28, 20), CColor(1, 0, 0, 1), 4, 5);
    // Turned by 90 degrees: 20 across, 40 down.
    primitives->AddRect(CVector2(48, 32), CVector2(40, 20), 90, CColor(0, 1, 0, 0.5f), 4, 5);
    primitives->AddRectOutline(CVector2(88, 32), CVector2(30, 20), 30, CColor(1, 1, 0, 1));
    // Additive over the red one.
    primitives->DrawRect(CVector2(16, 12), CVector2(40, 28), CColor(0, 0, 1, 1), 4, 1);
    primitives->DrawLine(CVector2(4, 60), CVector2(124, 44), CColor(0, 1, 1, 1));
    primitives->AddLine(CVector2(110, 4), CVector2(110, 28), CColor(1, 0, 1, 1), CColor(1, 1, 1, 1));
    ExpectGolden("Rectangles");
}

TEST_F(Primitives2DGlTest, FlaggedAndRotatedSprites)
{
    const std::int32_t quadrants = MakeQuadrants();
    ASSERT_NE(quadrants, -1);
    BeginScene();
    const CColor white(1, 1, 1, 1);
    // Plain, flipped, turned on the screen, the texture turned about its corner.
    primitives->DrawTexturedRect(CVector2(4, 4), CVector2(28, 28), quadrants, kNoOffset, kUnit, 0, white, 0, 4, 5);
    primitives->DrawTexturedRect(CVector2(34, 4), CVector2(58, 28), quadrants, kNoOffset, kUnit, 0, white, 1, 4, 5);
    primitives->AddSprite(CVector2(76, 16), CVector2(20, 20), 45, quadrants, kNoOffset, kUnit, 0, white, 0, 4, 5);
    primitives->DrawTexturedRect(CVector2(96, 4), CVector2(120, 28), quadrants, CVector2(0, 0), CVector2(0.5f, 0.5f),
                                 90, white, 8, 4, 5);
    // The texture's alpha as colour, tinted; half the texture, about the middle.
    primitives->DrawTexturedRect(CVector2(4, 36), CVector2(28, 60), quadrants, kNoOffset, kUnit, 0,
                                 CColor(1, 0.5f, 0, 1), 2, 4, 5);
    primitives->DrawTexturedRect(CVector2(34, 36), CVector2(58, 60), quadrants, kNoOffset, CVector2(0.5f, 0.5f), 90,
                                 white, 0, 4, 5);
    // No texture: white, tinted by the colour.
    primitives->DrawTexturedRect(CVector2(64, 36), CVector2(88, 60), -1, kNoOffset, kUnit, 0, CColor(0, 0.6f, 1, 1), 0,
                                 4, 5);
    textures->Release(quadrants);
    ExpectGolden("FlaggedAndRotatedSprites");
}

TEST_F(Primitives2DGlTest, AViewportPushMovesTheOriginUntilItsPop)
{
    BeginScene();
    primitives->DrawRect(CVector2(0, 0), CVector2(16, 16), CColor(1, 0, 0, 1), 4, 5);
    primitives->PushViewport(SViewport{64, 16, 48, 40, 0.0f, 1.0f, 0});
    primitives->DrawRect(CVector2(0, 0), CVector2(16, 16), CColor(0, 1, 0, 1), 4, 5);
    // Clipped to the pushed rectangle.
    primitives->DrawRect(CVector2(40, 32), CVector2(80, 80), CColor(1, 1, 0, 1), 4, 5);
    primitives->PopViewport();
    primitives->DrawRect(CVector2(20, 40), CVector2(36, 56), CColor(0, 0, 1, 1), 4, 5);
    ExpectGolden("ViewportPush");
}

TEST_F(Primitives2DGlTest, ShadowedTextOverTwoGlyphPagesWithATagPicture)
{
    // Pages of 64 texels: the digits and letters need more than one.
    ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" + scratch.Path("Two.fnt") +
                                             "' --size 14 --page 64 --range 32-126"),
              0);
    WritePack({{"Fonts/Two.fnt", FontTest::AsText(scratch.Read("Two.fnt"))}});
    const std::int32_t two = fonts->Acquire("Fonts/Two.fnt");
    ASSERT_NE(two, -1);
    const CFont& face = *fonts->GetResource(two);
    ASSERT_GE(face.GetPageCount(), 2u);

    const std::u16string text = u"Key <%KEY%> 42\nxyz 7";
    CTextTagSpanMap tags;
    ParseTextTags(text.c_str(), tags);
    CGlyphQuadArray quads;
    face.LayoutText(0, CVector2(4, 2), kUnit, 0, text.c_str(), -1, quads, tags);
    std::set<std::int32_t> pages;
    for (const SGlyphQuad& quad : quads)
        if (quad.glyph)
            pages.insert(quad.texture);
    ASSERT_GE(pages.size(), 2u) << "the text must need two pages";

    BeginScene();
    primitives->AddTextW(0, CVector2(4, 2), kUnit, 0, text.c_str(), two, CColor(1, 0.9f, 0.3f, 1), true,
                         CColor(0, 0, 0, 1), CVector2(1, 1), -1, tags);
    primitives->AddText(0, CVector2(70, 30), CVector2(1.5f, 1.5f), 20, "Aq", two, CColor(0.5f, 1, 1, 1), false,
                        CColor(0, 0, 0, 0), kNoOffset, -1);
    fonts->Release(two); // the commands keep the font until the frame ends
    ExpectGolden("ShadowedText");
}
