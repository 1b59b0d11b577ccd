// The menu frame at 1280 x 720 reaches the screen's edges whole: the columns
// at the left and right edges look like the columns just inside them, with
// no background showing through the floor at the frame's sides.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace {

int Brightness(std::uint32_t pixel)
{
    return static_cast<int>(((pixel >> 16) & 255u) + ((pixel >> 8) & 255u) + (pixel & 255u));
}

using ScreenEdges = ContentTest::CScratchTest;

} // namespace

TEST_F(ScreenEdges, TheEdgeColumnsOfTheMenuFrameFollowTheColumnsInside)
{
    ContentTest::CGameHarness game(scratch, "*FULLSCREEN 0\n*WIDTH 1280\n*HEIGHT 720\n*VSYNC 0\n");
    ASSERT_EQ(game.GetFailure(), "");
    TestSupport::SImage image;
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(game.RunFrame(1.0f / 60.0f, frame == 2 ? &image : nullptr)) << "frame " << frame;
    ASSERT_EQ(image.width, 1280u);
    ASSERT_EQ(image.height, 720u);
    // Four pixels in, the scene is smooth: a step of more than a fifth of
    // full brightness there is something missing at the edge.
    constexpr int kMaxStep = 150;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint32_t* row = image.pixels.data() + std::size_t{y} * image.width;
        EXPECT_LE(std::abs(Brightness(row[0]) - Brightness(row[4])), kMaxStep) << "left edge, row " << y;
        EXPECT_LE(std::abs(Brightness(row[image.width - 1]) - Brightness(row[image.width - 5])), kMaxStep)
            << "right edge, row " << y;
    }
}
