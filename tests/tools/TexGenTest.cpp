// texgen: every recipe kind writes a TGA of its size that the engine reads,
// with pixels that follow the recipe; bad recipes fail with a message and
// leave no file.

#include "engine/device/Image.h"
#include "engine/device/Texture.h"
#include "tests/core/files/FilesTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using FilesTest::CScratch;

// The channels are ints so that the difference of two pixels can be negative, and their order
// allows a pixel to be written as {r, g, b, a}.
struct SPixel {
    int r, g, b, a;
};

// A decoded TGA, rows top first.
struct SImage {
    // Both stay zero when a file cannot be read. The tests assert the size first, which stops them
    // before At would index an empty buffer.
    std::uint32_t width = 0, height = 0;
    std::vector<unsigned char> bytes; // B, G, R, A per pixel

    // Swaps the stored blue-first order into r, g, b, a. Coordinates are not checked. In an image
    // 5 wide, At(2, 1) starts at byte (5 + 2) * 4 = 28.
    SPixel At(std::uint32_t x, std::uint32_t y) const
    {
        const unsigned char* p = bytes.data() + (std::size_t(y) * width + x) * 4;
        return {p[2], p[1], p[0], p[3]};
    }
};

// The exit status together with all that the tool logged, so that a failed check can print the
// reason.
struct SRun {
    int status;
    std::string output;
};

// Make runs a recipe that should succeed and reads the image back through Read; tests of failures
// call Run itself and look at the status and the log.
class TexGenTest : public testing::Test {
protected:
    // The output is a name inside the scratch folder. The recipe is always recipe.txt, a name that
    // one of the tests expects to find in the error message.
    SRun Run(const std::string& recipe, const std::string& output)
    {
        scratch.Write("recipe.txt", recipe);
        const int status = TestSupport::RunTool("texgen",
                                                TestSupport::Quote(scratch.Path("recipe.txt")) + " " +
                                                    TestSupport::Quote(scratch.Path(output)),
                                                scratch.Path("log.txt"));
        return {status, TestSupport::ReadFile(scratch.Path("log.txt"))};
    }
    // Runs the recipe and reads what it wrote; fails the test when either fails.
    SImage Make(const std::string& recipe, const std::string& output = "out.tga")
    {
        const SRun run = Run(recipe, output);
        // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
        // and Read still runs.
        EXPECT_EQ(run.status, 0) << run.output;
        return Read(output);
    }
    // Checks the header bytes by hand before the engine's reader sees the file, so a mistake
    // shared by the tool and the reader can still show up. On failure the image comes back with no
    // size and no pixels.
    SImage Read(const std::string& name)
    {
        SImage image;
        const FilesTest::Bytes file = scratch.Read(name);
        // Uncompressed 32-bit true colour, 18-byte header, no id, no palette.
        EXPECT_GE(file.size(), 18u) << name;
        // The check above only records the failure; this return keeps the header reads below
        // inside the buffer.
        if (file.size() < 18)
            return image;
        EXPECT_EQ(file[2], 2u);
        EXPECT_EQ(file[16], 32u);
        // Width and height are 16-bit, low byte first, at 12 and 14. They are held in 64 bits so
        // that the product below cannot overflow. A 5 x 2 image must be 18 + 40 = 58 bytes.
        const std::uint64_t width = file[12] | (file[13] << 8), height = file[14] | (file[15] << 8);
        EXPECT_EQ(file.size(), 18 + width * height * 4) << name;
        Engine::SImageInfo info;
        void* pixels = nullptr;
        const bool read = Engine::ReadTGA(file.data(), file.size(), info, pixels);
        EXPECT_TRUE(read) << name;
        if (read) {
            image.width = info.width;
            image.height = info.height;
            const auto* begin = static_cast<const unsigned char*>(pixels);
            // The pixels are copied because the reader's buffer is released just below.
            image.bytes.assign(begin, begin + std::size_t(info.width) * info.height * 4);
        }
        // Reached whether or not the read succeeded, which is why the pointer starts as null.
        Engine::FreeImagePixels(pixels);
        return image;
    }
    // True for a folder of that name as well, which matters to the sky test that blocks a face
    // with one.
    bool Exists(const std::string& name) const { return std::filesystem::exists(scratch.Path(name)); }

    CScratch scratch;
};

// The tolerance applies to each channel by itself, and its default of 0 asks for an exact match.
void ExpectPixel(const SPixel& got, const SPixel& expected, int tolerance = 0)
{
    EXPECT_NEAR(got.r, expected.r, tolerance);
    EXPECT_NEAR(got.g, expected.g, tolerance);
    EXPECT_NEAR(got.b, expected.b, tolerance);
    EXPECT_NEAR(got.a, expected.a, tolerance);
}

// Turns 0 to 1 into 0 to 255, rounding to nearest: the cast cuts off the fraction, so a half is
// added first. 0.5 gives 127.5 + 0.5 = 128. This holds for values that are not negative.
int Level(float v) { return static_cast<int>(v * 255.0f + 0.5f); }

} // namespace

TEST_F(TexGenTest, RampsFollowTheirFunctionAcrossTheWidthAndRepeatDownTheRows)
{
    struct SCase {
        const char* function;
        float power;
        float at0, atHalf, at1;
    };
    // Expected values at the left end, the middle and the right end. Rim falls as (1 - t) cubed,
    // 0.125 halfway; highlight is 0.35 + 0.65 * (1 - t) squared, 0.5125 halfway; pow is t squared,
    // 0.25. Linear and smooth are both a half there, whatever the power.
    const SCase cases[] = {
        {"linear", 2, 0, 0.5f, 1},
        {"smooth", 2, 0, 0.5f, 1},
        {"rim", 3, 1, 0.125f, 0},
        {"highlight", 2, 1, 0.35f + 0.65f * 0.25f, 0.35f},
        {"pow", 2, 0, 0.25f, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.function);
        // The end colours differ in each channel's course: for a ramp value f, red is f, green f /
        // 2, blue stays 0 and alpha falls as 1 - f / 2. A channel mixed up with another would
        // therefore show.
        const SImage image = Make(std::string("# a ramp\nkind ramp\nsize 5 2\nfunction ") + c.function + "\npower " +
                                  std::to_string(c.power) + "\ncolor0 0 0 0 1\ncolor1 1 0.5 0 0.5\n");
        ASSERT_EQ(image.width, 5u);
        ASSERT_EQ(image.height, 2u);
        const float at[3] = {c.at0, c.atHalf, c.at1};
        // In a width of 5 the columns 0, 2 and 4 lie exactly at 0, a half and 1, since the last
        // column is the far end. The tolerance of 1 below leaves room for rounding.
        const std::uint32_t xs[3] = {0, 2, 4};
        for (int i = 0; i < 3; ++i)
            for (std::uint32_t y = 0; y < 2; ++y)
                ExpectPixel(image.At(xs[i], y), {Level(at[i]), Level(at[i] * 0.5f), 0, Level(1 - at[i] * 0.5f)}, 1);
    }
    // Between the ends a linear ramp climbs evenly.
    const SImage linear = Make("kind ramp\nsize 5 1\n");
    // This recipe names no function and no colours, so it also pins the defaults: linear, with red
    // going from 0 to full. Column 1 is a quarter of the way, level 64.
    for (std::uint32_t x = 0; x < 5; ++x)
        EXPECT_NEAR(linear.At(x, 0).r, Level(x / 4.0f), 1) << x;
}

TEST_F(TexGenTest, NoiseIsGreyVariesAndFollowsItsSeed)
{
    const std::string recipe = "kind noise\nsize 16 8\ncells 4\noctaves 2\n";
    const SImage first = Make(recipe + "seed 3\n", "a.tga");
    ASSERT_EQ(first.width, 16u);
    ASSERT_EQ(first.height, 8u);
    std::set<int> levels;
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const SPixel p = first.At(x, y);
            EXPECT_EQ(p.r, p.g);
            EXPECT_EQ(p.r, p.b);
            EXPECT_EQ(p.a, 255);
            levels.insert(p.r);
        }
    // The 128 pixels must show more than 8 different greys.
    EXPECT_GT(levels.size(), 8u) << "noise, not a flat fill";
    // The same recipe and seed must give the same bytes on a second run, as a build needs, while
    // another seed must change them.
    EXPECT_EQ(Make(recipe + "seed 3\n", "b.tga").bytes, first.bytes);
    EXPECT_NE(Make(recipe + "seed 4\n", "c.tga").bytes, first.bytes);
}

TEST_F(TexGenTest, RadialGoesFromTheCentreColourToTheEdgeColour)
{
    // Distances are taken from pixel centres. The middle pixel is at distance 0 and has the first
    // colour exactly; a corner is at about 1.13, beyond the edge, and must hold the second colour
    // instead of running past it.
    const SImage image = Make("kind radial\nsize 5 5\npower 2\ncolor0 1 1 1 1\ncolor1 0 0 0 1\n");
    ASSERT_EQ(image.width, 5u);
    ExpectPixel(image.At(2, 2), {255, 255, 255, 255});
    ExpectPixel(image.At(0, 0), {0, 0, 0, 255});
    // Half a pixel in from the edge the distance is 0.8; squared, 0.64 of the way.
    ExpectPixel(image.At(0, 2), {Level(0.36f), Level(0.36f), Level(0.36f), 255}, 1);
    // The blob is symmetric from left to right, and the same across as down.
    EXPECT_EQ(image.At(4, 2).r, image.At(0, 2).r);
    EXPECT_EQ(image.At(2, 0).r, image.At(0, 2).r);
}

TEST_F(TexGenTest, AnAtlasHasOneBlobPerCellEachOfItsOwnSize)
{
    // A 4 x 2 atlas over 32 x 16 pixels gives cells of 8 x 8. The second colour has zero alpha, so
    // alpha shows where a blob reaches.
    const SImage image = Make("kind radial\nsize 32 16\natlas 4 2\nseed 3\ncolor0 1 1 1 1\ncolor1 0 0 0 0\n");
    ASSERT_EQ(image.width, 32u);
    std::vector<std::uint32_t> lit;
    for (std::uint32_t cell = 0; cell < 8; ++cell) {
        // Cells are counted along the rows: cell 5 is column 1 of row 1 and starts at 8, 8.
        const std::uint32_t x0 = (cell % 4) * 8, y0 = (cell / 4) * 8;
        EXPECT_EQ(image.At(x0, y0).a, 0) << "corners stay clear: " << cell;
        EXPECT_GT(image.At(x0 + 4, y0 + 5).a, 128) << "a bright core: " << cell;
        std::uint32_t count = 0;
        for (std::uint32_t y = y0; y < y0 + 8; ++y)
            for (std::uint32_t x = x0; x < x0 + 8; ++x)
                count += image.At(x, y).a > 0;
        lit.push_back(count);
    }
    // Asks that the lit areas are not all equal, not that all eight differ, since two sizes may
    // cover the same number of pixels.
    EXPECT_NE(*std::min_element(lit.begin(), lit.end()), *std::max_element(lit.begin(), lit.end()))
        << "the frames differ";
}

TEST_F(TexGenTest, SolidFillsWithItsColour)
{
    // Times 255 these are whole numbers, 51, 102, 153 and 204, so the match can be exact.
    const SImage image = Make("kind solid\nsize 3 2\ncolor 0.2 0.4 0.6 0.8\n");
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 3; ++x)
            ExpectPixel(image.At(x, y), {51, 102, 153, 204});
}

TEST_F(TexGenTest, SkyWritesSixFacesFromZenithToGround)
{
    // For a sky the output name is a stem, to which each face adds its suffix and .tga. Zenith and
    // horizon both have full blue, so above the horizon red alone tells how near it is, and only
    // the ground has no blue.
    const SRun run = Run("kind sky\nsize 8\nzenith 0 0 1 1\nhorizon 1 1 1 1\nground 0 1 0 1\n", "sky");
    ASSERT_EQ(run.status, 0) << run.output;
    SImage faces[Engine::kCubeFaceCount];
    for (std::uint32_t face = 0; face < Engine::kCubeFaceCount; ++face) {
        faces[face] = Read(std::string("sky") + Engine::kCubeFaceSuffixes[face] + ".tga");
        ASSERT_EQ(faces[face].width, 8u) << face;
        ASSERT_EQ(faces[face].height, 8u) << face;
    }
    // Straight up (+y, face 2) is nearly all zenith, straight down all ground.
    const SPixel up = faces[2].At(4, 4), down = faces[3].At(4, 4);
    EXPECT_LE(up.r, 10);
    EXPECT_EQ(up.b, 255);
    ExpectPixel(down, {0, 255, 0, 255});
    // The side faces: near the horizon across their middle, bluer towards
    // their top row, ground below.
    for (std::uint32_t face : {0u, 1u, 4u, 5u}) {
        SCOPED_TRACE(face);
        // Row 3 is the last one above the horizon, row 0 the highest and row 7 the lowest.
        const SPixel middle = faces[face].At(4, 3), top = faces[face].At(4, 0), bottom = faces[face].At(4, 7);
        EXPECT_GE(middle.r, 150);
        EXPECT_EQ(middle.b, 255);
        EXPECT_LT(top.r, middle.r);
        EXPECT_EQ(bottom.r, 0);
        EXPECT_EQ(bottom.g, 255);
    }
}

TEST_F(TexGenTest, CellsAreUniformBlocksOfTheGrid)
{
    // A grid of 2 over 8 pixels makes four blocks of 4 x 4.
    const SImage image = Make("kind cells\nsize 8 8\ngrid 2\nseed 5\n");
    ASSERT_EQ(image.width, 8u);
    std::set<int> blocks;
    for (std::uint32_t by = 0; by < 2; ++by)
        for (std::uint32_t bx = 0; bx < 2; ++bx) {
            const SPixel first = image.At(bx * 4, by * 4);
            blocks.insert(first.r);
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 4; ++x) {
                    const SPixel p = image.At(bx * 4 + x, by * 4 + y);
                    // All three channels are held against the block's first red value, which
                    // checks at once that the block is flat and that it is grey.
                    EXPECT_EQ(p.r, first.r);
                    EXPECT_EQ(p.g, first.r);
                    EXPECT_EQ(p.b, first.r);
                }
        }
    // Two of the four blocks must differ, so a single flat fill would fail.
    EXPECT_GT(blocks.size(), 1u);
}

TEST_F(TexGenTest, LutHasRedAlongXGreenDownTheRowsAndTheirMeanInBlue)
{
    // Both axes reach full value at the last pixel: red is x / 4 and green is y / 2. At 4, 0 the
    // mean is (1 + 0) / 2, which is level 128. The matches are exact, so the rounding of a half
    // upwards is pinned as well.
    const SImage image = Make("kind lut\nsize 5 3\n");
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    ExpectPixel(image.At(0, 0), {0, 0, 0, 255});
    ExpectPixel(image.At(4, 0), {255, 0, 128, 255});
    ExpectPixel(image.At(0, 2), {0, 255, 128, 255});
    ExpectPixel(image.At(4, 2), {255, 255, 255, 255});
    ExpectPixel(image.At(2, 1), {128, 128, 128, 255});
}

TEST_F(TexGenTest, TwoChannelNoiseHasIndependentRedAndGreenTilingAcross)
{
    const SImage image = Make("kind noise\nsize 16 16\ncells 4\noctaves 2\nseed 7\nchannels 2\n");
    ASSERT_EQ(image.width, 16u);
    std::set<int> reds, greens;
    int unequal = 0;
    for (std::uint32_t y = 0; y < 16; ++y)
        for (std::uint32_t x = 0; x < 16; ++x) {
            const SPixel p = image.At(x, y);
            EXPECT_EQ(p.b, 0);
            EXPECT_EQ(p.a, 255);
            reds.insert(p.r);
            greens.insert(p.g);
            // Counts the pixels whose channels differ; more than half of the 256 must.
            unequal += p.r != p.g;
        }
    EXPECT_GT(reds.size(), 8u);
    EXPECT_GT(greens.size(), 8u);
    EXPECT_GT(unequal, 128) << "two noises, not one copied";
    // Tiling: the last column leads into the first as any two neighbours do.
    int wrapJump = 0, innerJump = 0;
    // Compares the largest step from the last column to the first with the largest step inside a
    // row. A seam would make the first clearly larger; 2 levels of slack are allowed. Only red is
    // compared, and only across.
    for (std::uint32_t y = 0; y < 16; ++y) {
        wrapJump = std::max(wrapJump, std::abs(image.At(15, y).r - image.At(0, y).r));
        for (std::uint32_t x = 0; x + 1 < 16; ++x)
            innerJump = std::max(innerJump, std::abs(image.At(x + 1, y).r - image.At(x, y).r));
    }
    EXPECT_LE(wrapJump, innerJump + 2);
}

TEST_F(TexGenTest, GlyphStripCellsAreInkOnPaperAndRiseInCoverage)
{
    // The strip holds eight cells of 8 x 8. Paper is black and ink is white, so counting red at
    // 255 counts the ink.
    const SImage image = Make("kind glyphs\nsize 64 8\ncolor0 0 0 0 1\ncolor1 1 1 1 1\n");
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 8u);
    // Starts below zero so that the blank first cell, with an ink count of 0, still passes the
    // strict rise.
    int previous = -1;
    for (std::uint32_t cell = 0; cell < 8; ++cell) {
        int ink = 0;
        for (std::uint32_t y = 0; y < 8; ++y)
            for (std::uint32_t x = cell * 8; x < cell * 8 + 8; ++x) {
                const SPixel p = image.At(x, y);
                // Only the two end values are allowed, so the glyph edges may not be smoothed.
                EXPECT_TRUE(p.r == 0 || p.r == 255) << x << ", " << y;
                EXPECT_EQ(p.g, p.r);
                EXPECT_EQ(p.a, 255);
                ink += p.r == 255;
            }
        if (cell == 0) {
            EXPECT_EQ(ink, 0) << "the first cell is blank";
        }
        EXPECT_GT(ink, previous) << "cell " << cell;
        // Even the densest cell must keep some paper: 64 would be a solid block.
        EXPECT_LT(ink, 64) << "cell " << cell;
        previous = ink;
    }
    // A narrower strip is the same cells from the left.
    const SImage two = Make("kind glyphs\nsize 16 8\n", "two.tga");
    ASSERT_EQ(two.width, 16u);
    for (std::uint32_t y = 0; y < 8; ++y)
        for (std::uint32_t x = 0; x < 16; ++x)
            EXPECT_EQ(two.At(x, y).r, image.At(x, y).r) << x << ", " << y;
}

TEST_F(TexGenTest, DitherTilesTheSixteenOrderedThresholds)
{
    const SImage image = Make("kind dither\nsize 8 8\n");
    ASSERT_EQ(image.width, 8u);
    // The set does two jobs: its size shows that no threshold repeats, and its ascending order is
    // what the comparison below walks through.
    std::set<int> levels;
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const SPixel p = image.At(x, y);
            EXPECT_EQ(p.g, p.r);
            EXPECT_EQ(p.b, p.r);
            EXPECT_EQ(p.a, 255);
            levels.insert(p.r);
            // The pattern repeats every 4 pixels; the tile diagonally opposite stands for the
            // others.
            ExpectPixel(image.At(x + 4, y + 4), p);
        }
    ASSERT_EQ(levels.size(), 16u) << "each threshold once per tile";
    // (i + 0.5) / 16 for i = 0 ... 15.
    int i = 0;
    // The lowest is 0.5 / 16, level 8, and the highest 15.5 / 16, level 247. Sampling at half
    // steps keeps the thresholds clear of pure black and pure white.
    for (int level : levels)
        EXPECT_NEAR(level, Level((i++ + 0.5f) / 16.0f), 1);
    // Ordered: the lowest and the next lie apart, diagonally across the tile.
    EXPECT_EQ(image.At(0, 0).r, *levels.begin());
    // Taking the second element relies on the size asserted above.
    EXPECT_EQ(image.At(2, 2).r, *std::next(levels.begin()));
}

TEST_F(TexGenTest, GradingTableHoldsEachColourAtItsSliceTexel)
{
    const SImage image = Make("kind grading\nsize 256 16\n");
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 16u);
    struct SCase {
        int r, g, b;
    };
    // The corners, and two mixed colours whose three parts all differ, which would expose swapped
    // axes.
    const SCase cases[] = {{0, 0, 0}, {15, 0, 0}, {0, 15, 0}, {0, 0, 15}, {15, 15, 15}, {3, 9, 12}, {14, 1, 7}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.g << " " << c.b);
        // Sixteen slices of 16 x 16 lie side by side, one per blue step, with red across a slice
        // and green down it. Since 15 * 17 = 255, a step of 17 spans the full range. The case 3,
        // 9, 12 is at x = 195, y = 9 and holds 51, 153, 204.
        ExpectPixel(image.At(16 * c.b + c.r, c.g), {c.r * 17, c.g * 17, c.b * 17, 255});
    }
}

TEST_F(TexGenTest, BadRecipesFailWithAMessageAndWriteNothing)
{
    struct SCase {
        const char* recipe;
        const char* message;
    };
    // Text such as nan or 1e30 can pass a number parser, so both are tried: the first must be
    // refused as no number, the second as out of range. A glyph strip 12 wide is within 8 to 64
    // but holds no whole number of cells, and a wrong height gets the same message.
    const SCase cases[] = {
        {"size 4 4\n", "needs a kind and a size"},
        {"kind solid\n", "needs a kind and a size"},
        {"kind plasma\nsize 4 4\n", "unknown kind plasma"},
        {"kind\nsize 4 4\n", "kind needs a value"},
        {"kind solid extra\nsize 4 4\n", "kind takes one word"},
        {"kind ramp\nsize 4 4\nfunction wobble\n", "unknown function wobble"},
        {"kind solid\nsize 0 4\n", "size goes from 1 to 4096"},
        {"kind solid\nsize 4 5000\n", "size goes from 1 to 4096"},
        {"kind solid\nsize 2.5 4\n", "size takes whole numbers"},
        {"kind solid\nsize 4 4 4\n", "size takes 1 to 2 numbers"},
        {"kind solid\nsize 4 four\n", "not a number: four"},
        {"kind solid\nsize 4 nan\n", "not a number: nan"},
        {"kind noise\nsize 4 4\nseed\n", "seed takes 1 number"},
        {"kind noise\nsize 4 4\nseed -1\n", "seed goes from"},
        {"kind noise\nsize 4 4\ncells -3\n", "cells goes from 1 to 1024"},
        {"kind noise\nsize 4 4\ncells 1e30\n", "cells goes from 1 to 1024"},
        {"kind noise\nsize 4 4\noctaves 9\n", "octaves goes from 1 to 8"},
        {"kind radial\nsize 4 4\natlas 4\n", "atlas takes 2 numbers"},
        {"kind radial\nsize 4 4\natlas 0 2\n", "atlas goes from 1 to 64"},
        {"kind cells\nsize 4 4\ngrid 0\n", "grid goes from 1 to 4096"},
        {"kind ramp\nsize 4 4\npower 0\n", "power goes from"},
        {"kind solid\nsize 4 4\ncolor 1 0\n", "color takes 3 to 4 numbers"},
        {"kind solid\nsize 4 4\ncolour 1 0 0\n", "unknown key colour"},
        {"kind noise\nsize 4 4\nchannels 3\n", "channels goes from 1 to 2"},
        {"kind glyphs\nsize 12 8\n", "a glyph strip is 8 to 64 wide"},
        {"kind glyphs\nsize 72 8\n", "a glyph strip is 8 to 64 wide"},
        {"kind glyphs\nsize 16 4\n", "a glyph strip is 8 to 64 wide"},
        {"kind grading\nsize 256 8\n", "a grading table is 256 x 16"},
        {"kind grading\nsize 16 16\n", "a grading table is 256 x 16"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.recipe);
        const SRun run = Run(c.recipe, "bad.tga");
        EXPECT_NE(run.status, 0);
        // The tool's name must be in the message, so that the source of an error can be told from
        // a longer build log.
        EXPECT_NE(run.output.find(std::string("texgen: ")), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // The cases share this name, so a file left by one of them would fail those after it too.
        EXPECT_FALSE(Exists("bad.tga"));
    }

    // A line number leads the message.
    EXPECT_NE(Run("kind solid\n\n# size next\nsize 4 x\n", "bad.tga").output.find("recipe.txt:4: not a number: x"),
              std::string::npos);
    // No recipe file, no output folder, wrong arguments.
    const std::string missing = TestSupport::Quote(scratch.Path("missing.txt"));
    // The recipe does not exist, so the tool must fail before it makes any output.
    EXPECT_NE(TestSupport::RunTool("texgen", missing + " " + TestSupport::Quote(scratch.Path("bad.tga"))), 0);
    EXPECT_FALSE(Exists("bad.tga"));
    // The tool is expected to report a missing output folder, not to create it.
    const SRun nowhere = Run("kind solid\nsize 4 4\n", "no/such/folder/out.tga");
    EXPECT_NE(nowhere.status, 0);
    EXPECT_NE(nowhere.output.find("cannot write"), std::string::npos) << nowhere.output;
    // With one argument too few the status must be exactly 2, while the failures above need only
    // be nonzero.
    EXPECT_EQ(TestSupport::RunTool("texgen", missing), 2);
}

// A sky whose third face cannot be written leaves none of the six behind.
TEST_F(TexGenTest, ASkyThatFailsHalfwayLeavesNoFaces)
{
    // A folder with the third face's name stands in the way, so that face cannot be written as a
    // file while the others can.
    std::filesystem::create_directories(scratch.Path(std::string("sky") + Engine::kCubeFaceSuffixes[2] + ".tga"));
    const SRun run = Run("kind sky\nsize 4\n", "sky");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
    // Face 2 is left out because the blocking folder is still there and Exists would find it.
    for (std::uint32_t face : {0u, 1u, 3u, 4u, 5u})
        EXPECT_FALSE(Exists(std::string("sky") + Engine::kCubeFaceSuffixes[face] + ".tga")) << face;
}
