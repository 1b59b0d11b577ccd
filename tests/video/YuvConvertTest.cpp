/*
 * Checks the conversion of planar YCbCr frames to 32-bit pixels on each of its three paths and in
 * several chroma layouts. Each test builds a frame in memory, fills its planes with flat, random
 * or per-block samples, converts it and looks at the bytes. Flat colours are held against fixed
 * values, random ones compare the paths with each other, and per-block chroma is compared with
 * small flat frames. The conversion tables have to be built before the first frame is converted.
 */
#include "video/YuvConvert.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Planes for one frame of a layout: shiftX and shiftY of the two chroma planes.
struct SFrame {
    th_info info{};
    std::vector<std::uint8_t> planes[3];
    // Its data pointers lead into the planes above, so a copied frame would still point at the
    // samples of the one it was copied from.
    th_ycbcr_buffer buffer{};

    SFrame(std::uint32_t width, std::uint32_t height, int shiftX, int shiftY)
    {
        // Only the frame size is set afterwards. The pixel format stays at its initial value for
        // every layout, so the plane sizes are what tells the layouts apart.
        th_info_init(&info);
        info.frame_width = width;
        info.frame_height = height;
        for (int p = 0; p < 3; ++p) {
            // Chroma sizes round up, so that an odd last column or row still has a sample: 18 wide
            // gives 9 when halved, and 17 would give 9 too.
            const int w = p == 0 ? static_cast<int>(width) : static_cast<int>((width + (1u << shiftX) - 1) >> shiftX);
            const int h = p == 0 ? static_cast<int>(height) : static_cast<int>((height + (1u << shiftY) - 1) >> shiftY);
            // A stride wider than the plane, as decoders hand them out.
            const int stride = w + 16;
            planes[p].assign(static_cast<std::size_t>(stride) * h, 0);
            buffer[p].width = w;
            buffer[p].height = h;
            buffer[p].stride = stride;
            buffer[p].data = planes[p].data();
        }
    }
    // Writes the stride padding as well as the visible samples, as Randomise does.
    void Fill(std::uint8_t y, std::uint8_t cb, std::uint8_t cr)
    {
        for (auto& v : planes[0])
            v = y;
        for (auto& v : planes[1])
            v = cb;
        for (auto& v : planes[2])
            v = cr;
    }
    void Randomise(std::uint32_t seed)
    {
        std::mt19937 random(seed);
        for (auto& plane : planes)
            for (auto& v : plane)
                v = static_cast<std::uint8_t>(random() & 0xFF);
    }
    // Converted pixels, pitch = width * 4 + 8 (padding left untouched).
    std::vector<std::uint8_t> Convert(EYuvConvertPath path, bool* ok = nullptr)
    {
        // The 8 spare bytes end each row, and the 0xCD fill makes a write into them visible. A
        // 16-pixel row has a pitch of 72.
        const std::uint32_t pitch = info.frame_width * 4 + 8;
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch) * info.frame_height, 0xCD);
        const bool converted = ConvertFrame(info, buffer, bits.data(), pitch, path);
        if (ok)
            *ok = converted;
        return bits;
    }
};

struct SLayout {
    const char* name;
    int shiftX, shiftY;
};
// A shift of 1 halves the chroma in that direction, 0 keeps it at full size.
const SLayout kLayouts[] = {{"4:2:0", 1, 1}, {"4:2:2", 1, 0}, {"4:4:4", 0, 0}};
const EYuvConvertPath kPaths[] = {EYuvConvertPath::Fast, EYuvConvertPath::Portable, EYuvConvertPath::General};

class YuvConvert : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildYuvTables(); }
};

TEST_F(YuvConvert, StudioRangeSamplesGiveTheTableColours)
{
    struct SCase {
        const char* what;
        std::uint8_t y, cb, cr;
        std::array<int, 3> fastRgb;    // the fixed-point tables
        std::array<int, 3> generalRgb; // the integer tables
    };
    // Luma 16 to 235 is stretched to the full range: 126 gives (126 - 16) * 255 / 219, about 128.
    // Luma 255 still gives 254 on the fast paths, just as 235 does, so luma is limited before the
    // conversion and not only by the final clamp.
    const SCase cases[] = {
        {"black", 16, 128, 128, {0, 0, 0}, {0, 0, 0}},
        // The arithmetic shift rounds down: white is 254 on the fast paths.
        {"white", 235, 128, 128, {254, 254, 254}, {255, 255, 255}},
        {"grey", 126, 128, 128, {128, 128, 128}, {128, 128, 128}},
        {"luma below the range", 0, 128, 128, {0, 0, 0}, {0, 0, 0}},
        {"luma above the range", 255, 128, 128, {254, 254, 254}, {255, 255, 255}},
        {"studio red", 81, 90, 240, {254, 0, 0}, {255, 0, 0}},
        // Both chroma samples at an end: two components saturate each way.
        {"chroma at 16", 126, 16, 16, {0, 255, 0}, {0, 255, 0}},
        {"chroma below the range", 126, 0, 0, {0, 255, 0}, {0, 255, 0}},
        {"chroma at 240", 126, 240, 240, {255, 0, 255}, {255, 0, 255}},
        {"chroma above the range", 126, 255, 255, {255, 0, 255}, {255, 0, 255}},
        // One chroma sample off centre: blue from Cb alone, red from Cr alone.
        {"blue from Cb", 126, 200, 128, {128, 99, 255}, {128, 100, 255}},
        {"red from Cr", 126, 128, 200, {242, 69, 128}, {243, 69, 128}},
    };
    for (const SLayout& layout : kLayouts) {
        for (const SCase& c : cases) {
            SFrame frame(16, 8, layout.shiftX, layout.shiftY);
            frame.Fill(c.y, c.cb, c.cr);
            for (const EYuvConvertPath path : kPaths) {
                bool ok = false;
                const std::vector<std::uint8_t> bits = frame.Convert(path, &ok);
                ASSERT_TRUE(ok);
                // Fast and Portable share one set of expected values. The second offset checked
                // below is 7 * 72 + 15 * 4 = 564, the pixel at the bottom right.
                const auto& rgb = path == EYuvConvertPath::General ? c.generalRgb : c.fastRgb;
                // Memory order blue, green, red, alpha; the last pixel of the last row too.
                for (const std::size_t at : {std::size_t{0}, std::size_t{7} * (16 * 4 + 8) + 15 * 4}) {
                    EXPECT_EQ(bits[at + 2], rgb[0]) << layout.name << " " << c.what << " path " << int(path);
                    EXPECT_EQ(bits[at + 1], rgb[1]) << layout.name << " " << c.what << " path " << int(path);
                    EXPECT_EQ(bits[at + 0], rgb[2]) << layout.name << " " << c.what << " path " << int(path);
                    EXPECT_EQ(bits[at + 3], 255) << layout.name << " " << c.what;
                }
                // The row padding is not written.
                EXPECT_EQ(bits[16 * 4], 0xCD);
            }
        }
    }
}

TEST_F(YuvConvert, VectorAndPortableFastPathsWriteTheSameBytesAndTheGeneralPathStaysClose)
{
    for (const SLayout& layout : kLayouts) {
        // Sizes that exercise the pair loops' ends.
        for (const std::uint32_t width : {16u, 18u, 64u}) {
            SFrame frame(width, 10, layout.shiftX, layout.shiftY);
            // A fixed seed for each width and layout gives the same samples on every run, so a
            // failure can be repeated.
            frame.Randomise(width * 7 + static_cast<std::uint32_t>(layout.shiftY));
            const std::vector<std::uint8_t> fast = frame.Convert(EYuvConvertPath::Fast);
            const std::vector<std::uint8_t> portable = frame.Convert(EYuvConvertPath::Portable);
            const std::vector<std::uint8_t> general = frame.Convert(EYuvConvertPath::General);
            // The comparison takes in the row padding too, so neither path may write there unless
            // both write the same.
            EXPECT_EQ(fast, portable) << layout.name << " width " << width;
            int worst = 0;
            for (std::size_t i = 0; i < fast.size(); ++i)
                worst = std::max(worst, std::abs(int(fast[i]) - int(general[i])));
            // The two table kinds round differently, by a few steps at most.
            EXPECT_LE(worst, 3) << layout.name << " width " << width;
        }
    }
}

TEST_F(YuvConvert, EveryPixelReadsTheChromaOfItsOwnBlock)
{
    // Chroma differs per block: a path that strays to a neighbour's samples shows.
    for (const SLayout& layout : kLayouts) {
        SFrame frame(16, 4, layout.shiftX, layout.shiftY);
        // Luma and Cr stay constant, so differences in blue can come from Cb alone.
        frame.Fill(126, 128, 128);
        // Neighbouring columns differ by 20 and rows by 7. In 4:4:4 the sum passes 255 and wraps:
        // column 10 of row 0 is 260, stored as 4.
        for (int row = 0; row < frame.buffer[1].height; ++row)
            for (int column = 0; column < frame.buffer[1].width; ++column)
                frame.planes[1][static_cast<std::size_t>(row) * frame.buffer[1].stride + column] =
                    static_cast<std::uint8_t>(60 + 20 * column + 7 * row);
        // Has to match the pitch that Convert uses, since it indexes the bytes Convert returns.
        const std::uint32_t pitch = 16 * 4 + 8;
        for (const EYuvConvertPath path : kPaths) {
            const std::vector<std::uint8_t> bits = frame.Convert(path);
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 16; ++x) {
                    // The expected blue comes from a flat frame holding just this pixel's Cb,
                    // converted by the same path, so differences in rounding between paths cannot
                    // matter. In 4:2:0, pixel (5, 3) reads column 2 of row 1, which is 60 + 40 + 7
                    // = 107. Exact equality also rules out blending between neighbouring chroma
                    // samples.
                    SFrame single(2, 2, 0, 0);
                    single.Fill(126, frame.planes[1][(y >> layout.shiftY) * frame.buffer[1].stride + (x >> layout.shiftX)],
                                128);
                    const std::vector<std::uint8_t> expected = single.Convert(path);
                    EXPECT_EQ(bits[y * pitch + x * 4 + 0], expected[0])
                        << layout.name << " path " << int(path) << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(YuvConvert, OtherLayoutsTakeTheGeneralPathAndShortPlanesAreRefused)
{
    // Chroma halved vertically only: no fast path, the general one serves.
    SFrame tall(16, 8, 0, 1);
    tall.Fill(81, 90, 240);
    bool ok = false;
    const std::vector<std::uint8_t> bits = tall.Convert(EYuvConvertPath::Fast, &ok);
    ASSERT_TRUE(ok);
    // Red 255 shows that the general path ran although Fast was asked for: the fast tables give
    // 254 for this colour.
    EXPECT_EQ(bits[2], 255);
    EXPECT_EQ(bits[1], 0);

    SFrame shortLuma(16, 8, 1, 1);
    // Only the declared height shrinks, the samples stay in place, so the refusal rests on the
    // plane's size against the frame's.
    shortLuma.buffer[0].height = 7;
    EXPECT_FALSE(ConvertFrame(shortLuma.info, shortLuma.buffer, shortLuma.planes[0].data(), 16 * 4));
    SFrame noChroma(16, 8, 1, 1);
    noChroma.buffer[2].data = nullptr;
    std::vector<std::uint8_t> out(16 * 8 * 4);
    EXPECT_FALSE(ConvertFrame(noChroma.info, noChroma.buffer, out.data(), 16 * 4));
    SFrame narrowPitch(16, 8, 1, 1);
    // A row of 16 pixels takes 64 bytes, so a pitch of 63 is one byte too short.
    EXPECT_FALSE(ConvertFrame(narrowPitch.info, narrowPitch.buffer, out.data(), 16 * 4 - 1));
}

} // namespace
