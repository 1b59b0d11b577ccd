// The game on the built content with the statistics overlay switched on and
// debug text and shapes drawn through a debug drawer: a chosen frame's back
// buffer against a golden image. The debug drawer draws with the shipped
// font ("Fonts/Arial16.fnt") and the shipped shaders ("Shaders/VColor.*" for
// lines and shapes, "Shaders/VColorTexture.*" for glyphs).
//
// Until the 2D pass exists the game's own debug drawer drops 2D shapes and
// text, and nothing binds shaders for the debug passes; the test makes a
// drawer over the 2D stand-in and binds the shaders itself, after the
// application's render and before the present.
//
// The golden image is made by the test itself:
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/e2e_content_tests --gtest_filter='DebugOverlay.*'

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "app/DbgApp.h"
#include "core/math/BoundingBox.h"
#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Draw2DStandins.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/ShaderManager.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n";
const std::string kGolden = FJT_SOURCE_DIR "/tests/e2e/content/golden/DebugOverlay.png";
constexpr int kFrames = 140; // more than the overlay's 120 samples of history
constexpr int kTolerance = 6;

// Where the frame rate's digits go: "%.1f FPS" at (540, 50) in the 16-pixel font.
constexpr std::uint32_t kMaskLeft = 536, kMaskTop = 44, kMaskRight = 720, kMaskBottom = 76;

// A frame time that makes the history a wave between 30 and 60 frames per second.
float FrameSeconds(int frame)
{
    return 1.0f / (45.0f + 15.0f * std::sin(static_cast<float>(frame) * 0.2f));
}

SDebugMenuEntry* FindEntry(SDebugMenuNode* node, const std::string& name)
{
    if (!node)
        return nullptr;
    for (SDebugMenuEntry* entry : node->entries)
        if (entry->name == name)
            return entry;
    for (SDebugMenuNode* child : node->children)
        if (SDebugMenuEntry* entry = FindEntry(child, name))
            return entry;
    return nullptr;
}

using DebugOverlay = ContentTest::CScratchTest;

// The debug passes' shaders as the game's managers load them from the pack.
class CDebugShaders {
public:
    explicit CDebugShaders(Engine::CRasterizer& rasterizer) : rasterizer(rasterizer)
    {
        colorVS = rasterizer.GetVertexShaderManager()->Acquire("Shaders/VColor.vs", 0);
        colorPS = rasterizer.GetPixelShaderManager()->Acquire("Shaders/VColor.ps", 0);
        textVS = rasterizer.GetVertexShaderManager()->Acquire("Shaders/VColorTexture.vs", 0);
        textPS = rasterizer.GetPixelShaderManager()->Acquire("Shaders/VColorTexture.ps", 0);
    }
    ~CDebugShaders()
    {
        rasterizer.SetVertexShader(-1);
        rasterizer.SetPixelShader(-1);
        rasterizer.GetVertexShaderManager()->Release(colorVS);
        rasterizer.GetPixelShaderManager()->Release(colorPS);
        rasterizer.GetVertexShaderManager()->Release(textVS);
        rasterizer.GetPixelShaderManager()->Release(textPS);
    }
    bool IsReady() const { return colorVS != -1 && colorPS != -1 && textVS != -1 && textPS != -1; }
    void UseColor()
    {
        rasterizer.SetVertexShader(colorVS);
        rasterizer.SetPixelShader(colorPS);
    }
    void UseText()
    {
        rasterizer.SetVertexShader(textVS);
        rasterizer.SetPixelShader(textPS);
    }

private:
    Engine::CRasterizer& rasterizer;
    std::int32_t colorVS, colorPS, textVS, textPS;
};

void DrawScene(IDbgDraw& draw)
{
    draw.DrawText(CVector2(40, 40), 1.0f, CColor(1, 1, 1, 1), 0, "Full Juvo Tavorak %d", 2026);
    draw.DrawText(CVector2(40, 70), 2.0f, CColor(1, 0.8f, 0.2f, 1), 0, "Debug text, scale %.1f", 2.0);
    draw.DrawRect2D(CVector2(40, 130), CVector2(240, 230), CColor(0.2f, 0.4f, 1, 0.5f));
    draw.DrawRectOutline2D(CVector2(30, 120), CVector2(250, 240), CColor(1, 1, 0, 1));
    draw.DrawLine2DGradient(CVector2(40, 260), CVector2(480, 300), CColor(1, 0, 0, 1), CColor(0, 0, 1, 1));
    draw.DrawWireSphere(CVector3(-2, 0, 0), 1.5f, CColor(0, 1, 1, 1));
    draw.DrawBox(CBoundingBox(CVector3(1, -1, -1), CVector3(3, 1, 1)), CColor(1, 0, 1, 1));
    CQuaternion turn;
    turn.FromAxisAngle(CVector3(0, 1, 0), 0.6f);
    draw.DrawOrientedBoxSize(CVector3(0, 2.5f, 0), CVector3(1.5f, 0.5f, 1), turn, CColor(1, 0.5f, 0, 1));
    draw.DrawLine(CVector3(-4, -2, 0), CVector3(4, -2, 0), CColor(1, 1, 1, 1));
}

} // namespace

TEST_F(DebugOverlay, StatisticsAndDebugDrawingOnTheGameFrameMatchTheGolden)
{
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_EQ(game.GetFailure(), "");
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    ASSERT_TRUE(rasterizer);
    Engine::CFontManager* fonts = rasterizer->GetFontManager();
    ASSERT_NE(fonts->Find("Fonts/Arial16.fnt", 0), -1) << "the preloaded debug font";

    // The debug menu's "Draw FPS" entry when the menu has it, else its switch.
    Engine::CFrameStats& stats = rasterizer->GetFrameStats();
    if (SDebugMenuEntry* entry = FindEntry(GetDbgApp() ? GetDbgApp()->GetRoot() : nullptr, "Draw FPS");
        entry && entry->action)
        entry->action(true);
    else
        stats.SetDrawEnabled(true);
    ASSERT_TRUE(stats.IsDrawEnabled());

    CDebugShaders shaders(*rasterizer);
    ASSERT_TRUE(shaders.IsReady());
    Engine::CDraw2DStandin draw2D(rasterizer, fonts);
    Engine::CDbgDraw draw(rasterizer, rasterizer, rasterizer->GetPrimitives3D(), fonts, &draw2D);
    ASSERT_TRUE(draw.Init());
    ASSERT_TRUE(draw.IsFontReady());

    TestSupport::SImage image;
    for (int frame = 0; frame < kFrames; ++frame) {
        const float dt = FrameSeconds(frame);
        const float runningBefore = stats.GetRunningTime();
        auto queue = [&] {
            // The statistics are the application's to update; do it while it does not.
            if (stats.GetRunningTime() == runningBefore)
                stats.UpdateStats(dt);
            stats.DrawStats(draw);
            DrawScene(draw);
        };
        auto flush = [&] {
            // The camera's placement, and the view matrix as its inverse.
            CMatrix44 projection, camera, view;
            projection.SetPerspectiveFov(0.9f, 1280.0f / 720.0f, 0.5f, 50.0f);
            camera.SetLookAtDefaultUp(CVector3(0, 4, -10), CVector3(0, 2.2f, 0));
            camera.InverseAffine(view);
            rasterizer->SetProjection(projection, 0, 0.5f, 50.0f);
            rasterizer->SetViewMatrix(view);
            shaders.UseColor();
            rasterizer->GetPrimitives3D()->Flush();
            draw2D.FlushShapes();
            shaders.UseText();
            draw2D.FlushText();
            draw2D.Clear();
        };
        ASSERT_TRUE(game.RunFrame(dt, frame == kFrames - 1 ? &image : nullptr, queue, flush)) << "frame " << frame;
    }
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);

    // The digits change with the machine's rounding at most, but they must be there.
    std::size_t lit = 0;
    for (std::uint32_t y = kMaskTop; y < kMaskBottom; ++y)
        for (std::uint32_t x = kMaskLeft; x < kMaskRight; ++x) {
            std::uint32_t& pixel = image.pixels[y * image.width + x];
            lit += (pixel & 0x00FF00) > 0x008000;
            pixel = 0xFF000000u;
        }
    EXPECT_GT(lit, 20u) << "no frame rate text where the overlay writes it";

    // The frame as a file beside the build, to look at when the comparison fails.
    const std::string actual = FJT_BINARY_DIR "/DebugOverlay.actual.png";
    EXPECT_TRUE(TestSupport::WritePng(actual, image));
    std::string report;
    EXPECT_TRUE(TestSupport::MatchesGolden(image, kGolden, kTolerance, &report)) << report << " (the frame: " << actual
                                                                                 << ")";
    draw.Release();
}
