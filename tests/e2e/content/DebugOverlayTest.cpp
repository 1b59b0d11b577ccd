// The game on the built content with the statistics overlay switched on and
// debug text and shapes queued through the game's own debug drawer: a chosen
// frame's back buffer against a golden image. The game draws them itself
// with the shipped font ("Fonts/Arial16.fnt") and shaders ("Shaders/VColor.*"
// for lines and shapes, "Shaders/VColorTexture.*" for glyphs).
//
// The golden image is made by the test itself:
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/e2e_content_tests --gtest_filter='DebugOverlay.*'

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "app/MainApp.h"
#include "app/PreloadList.h"
#include "core/math/BoundingBox.h"
#include "core/math/Matrix44.h"
#include "core/math/Quaternion.h"
#include "engine/device/DbgDraw.h"
#include "engine/device/Primitives3D.h"
#include "engine/device/Rasterizer.h"
#include "engine/resources/FontManager.h"
#include "net/Client.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The overlay over the game's frame at its cheapest settings: headless
// llvmpipe draws 140 frames of the menu scene behind it.
const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n*SSAO 0\n*SHADOWS 0\n*LIGHTS 1\n"
                              "*DECALS 0\n*BLOOM 0\n*DOF 0\n*EDGE_AA 0\n*SUN_RAYS 0\n*HEAT_DIST 0\n*SOFT_ALPHA 0\n";
const std::string kGolden = FJT_SOURCE_DIR "/tests/e2e/content/golden/DebugOverlay.png";
constexpr int kFrames = 140; // more than the overlay's 120 samples of history
constexpr int kTolerance = 6;

// A frame time that makes the history a wave between 30 and 60 frames per second.
float FrameSeconds(int frame)
{
    return 1.0f / (45.0f + 15.0f * std::sin(static_cast<float>(frame) * 0.2f));
}

// The rate the overlay shows after the given frames: the frames of the last
// whole window of more than a second, over that window's length.
float ExpectedFramesPerSecond(int frames)
{
    float rate = 0.0f;
    float window = 0.0f;
    int counted = 0;
    for (int frame = 0; frame < frames; ++frame) {
        if (window > 1.0f) {
            rate = static_cast<float>(counted) / window;
            counted = 0;
            window = 0.0f;
        }
        ++counted;
        window += FrameSeconds(frame);
    }
    return rate;
}

using DebugOverlay = ContentTest::CScratchTest;

// The camera's placement, and the view matrix as its inverse; the game has no camera of its own yet.
void PlaceCamera(Engine::CRasterizer& rasterizer)
{
    CMatrix44 projection, camera, view;
    projection.SetPerspectiveFov(0.9f, 1280.0f / 720.0f, 0.5f, 50.0f);
    camera.SetLookAtDefaultUp(CVector3(0, 4, -10), CVector3(0, 2.2f, 0));
    camera.InverseAffine(view);
    rasterizer.SetProjection(projection, 0, 0.5f, 50.0f);
    rasterizer.SetViewMatrix(view);
}

void DrawScene(IDbgDraw& draw)
{
    // A grey ground under the text lines and the frame rate, so that their
    // black shadows show.
    draw.DrawRect2D(CVector2(30, 34), CVector2(720, 108), CColor(0.45f, 0.45f, 0.45f, 1));
    draw.DrawText(CVector2(40, 40), 1.0f, CColor(1, 1, 1, 1), 1, "Full Juvo Tavorak %d", 2026);
    draw.DrawText(CVector2(40, 70), 2.0f, CColor(1, 0.8f, 0.2f, 1), 1, "Debug text, scale %.1f", 2.0);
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
    // Over the menus' scene, from the first frame on.
    ASSERT_NE(GetMainApp().GetClient(), nullptr);
    GetMainApp().GetClient()->RequestGameModeImmediate(MODE_MENU);
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    ASSERT_TRUE(rasterizer);
    Engine::CFontManager* fonts = rasterizer->GetFontManager();
    const std::int32_t font = fonts->Find("Fonts/Arial16.fnt", 0);
    ASSERT_NE(font, -1);
    ASSERT_TRUE(GetMainApp().GetPreloadList(0));
    EXPECT_EQ(GetMainApp().GetPreloadList(0)->GetFonts(0), std::vector<std::int32_t>{font})
        << "the preloaded debug font";

    Engine::CFrameStats& stats = rasterizer->GetFrameStats();
    ASSERT_FALSE(stats.IsDrawEnabled()) << "the overlay is off until its switch is set";
    stats.SetDrawEnabled(true);
    Engine::CDbgDraw* draw = rasterizer->GetDbgDraw();
    ASSERT_TRUE(draw);
    ASSERT_TRUE(draw->IsFontReady());

    TestSupport::SImage image;
    for (int frame = 0; frame < kFrames; ++frame) {
        auto queue = [&] {
            PlaceCamera(*rasterizer);
            DrawScene(*draw);
        };
        ASSERT_TRUE(game.RunFrame(FrameSeconds(frame), frame == kFrames - 1 ? &image : nullptr, queue))
            << "frame " << frame;
    }
    EXPECT_EQ(stats.GetHistory().size(), Engine::CFrameStats::kHistorySize) << "the game updates the statistics";
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);

    // The frame times are fixed, so the rate is known; the golden holds its digits.
    EXPECT_FLOAT_EQ(stats.GetFramesPerSecond(), ExpectedFramesPerSecond(kFrames));
    EXPECT_GT(stats.GetFramesPerSecond(), 30.0f);
    EXPECT_LT(stats.GetFramesPerSecond(), 60.0f);

    // The frame as a file beside the build, to look at when the comparison fails.
    const std::string actual = FJT_BINARY_DIR "/DebugOverlay.actual.png";
    EXPECT_TRUE(TestSupport::WritePng(actual, image));
    std::string report;
    EXPECT_TRUE(TestSupport::MatchesGolden(image, kGolden, kTolerance, &report)) << report << " (the frame: " << actual
                                                                                 << ")";
}
