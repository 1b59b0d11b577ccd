// The first frames of the game on the built content, read back from the
// back buffer before they are presented: the menu scene ("Scenes/Menu2.txt")
// against a golden image, with fixed frame times.
//
// The golden image is made by the test itself:
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/e2e_content_tests --gtest_filter='FirstFrames.*'

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "app/MainApp.h"
#include "core/math/Random.h"
#include "net/Client.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A window of the overlay's size, and a frame rate that does not depend on the machine.
const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n";
constexpr float kFrameSeconds = 1.0f / 60.0f;
const std::string kGolden = FJT_SOURCE_DIR "/tests/e2e/content/golden/MenuScene.png";
// Particles and flickering lights follow fixed seeds and times; the rest is
// the drivers' rounding.
constexpr int kTolerance = 8;

using FirstFrames = ContentTest::CScratchTest;

} // namespace

TEST_F(FirstFrames, ShowTheMenuSceneAsTheGolden)
{
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_EQ(game.GetFailure(), "");
    // The scene comes with the menus: straight to them, past the intro. Its
    // particles draw from the main thread's generator.
    GetGlobalRandom().SetSeed(36);
    ASSERT_NE(GetMainApp().GetClient(), nullptr);
    GetMainApp().GetClient()->RequestGameModeImmediate(MODE_MENU);
    ASSERT_TRUE(game.RunFrame(kFrameSeconds));
    TestSupport::SImage image;
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, frame == 29 ? &image : nullptr)) << "frame " << frame;
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    std::size_t drawn = 0;
    for (std::uint32_t pixel : image.pixels)
        drawn += pixel != 0xFF000000u;
    EXPECT_GT(drawn, image.pixels.size() / 2) << "the scene covers the frame";

    const std::string actual = FJT_BINARY_DIR "/MenuScene.actual.png";
    EXPECT_TRUE(TestSupport::WritePng(actual, image));
    std::string report;
    EXPECT_TRUE(TestSupport::MatchesGolden(image, kGolden, kTolerance, &report)) << report << " (the frame: " << actual
                                                                                 << ")";
}
