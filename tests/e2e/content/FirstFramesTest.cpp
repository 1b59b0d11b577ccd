// The first frames of the game on the built content, read back from the
// back buffer before they are presented.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A window of the overlay's size, and a frame rate that does not depend on the machine.
const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n";
constexpr float kFrameSeconds = 1.0f / 60.0f;

using FirstFrames = ContentTest::CScratchTest;

} // namespace

TEST_F(FirstFrames, ShowOnlyTheClearColourUntilSomethingIsDrawn)
{
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_EQ(game.GetFailure(), "");
    TestSupport::SImage image;
    for (int frame = 0; frame < 10; ++frame)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, frame == 9 ? &image : nullptr)) << "frame " << frame;
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    std::size_t others = 0;
    for (std::uint32_t pixel : image.pixels)
        others += pixel != 0xFF000000u;
    EXPECT_EQ(others, 0u) << "pixels other than the opaque black clear colour";
}
