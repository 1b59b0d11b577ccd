/*
 * Builds small TGA files in memory, decodes them and compares the resulting pixels byte by byte,
 * then checks the size limit, the averaging downscale and the BMP writer in the same way. Decode
 * serves the checks on pixel content: it copies the pixels out, releases the decoder's buffer and
 * turns a failure into an empty vector. The broken-file and bad-argument checks call the library
 * functions directly, because only there can a test see that the pixel pointer stays null. Many
 * inputs simply count upwards, so a wrong byte in the output points back to the source byte it
 * came from.
 */
#include "engine/device/Image.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Engine;
using TexturesTest::Bytes;
using TexturesTest::MakeTga;

namespace {

// Decodes and copies the pixels out; empty on failure.
Bytes Decode(const Bytes& file, SImageInfo& info, std::int32_t limit = 0)
{
    // Starts null because the release below runs whether or not decoding succeeded.
    void* pixels = nullptr;
    const bool ok = DecodeImage(file.data(), file.size(), info, pixels, 1, limit);
    Bytes result;
    if (ok) {
        const auto* bytes = static_cast<const unsigned char*>(pixels);
        // The cast makes the whole product std::size_t, and the bits are divided by 8 last: 2 x 2
        // x 32 / 8 gives 16 bytes. The info used here is the decoded one, so a size limit has
        // already been applied to it.
        result.assign(bytes, bytes + std::size_t(info.width) * info.height * info.bitsPerPixel / 8);
    }
    // Must come after the copy, since bytes points into this buffer.
    FreeImagePixels(pixels);
    return result;
}

} // namespace

TEST(TgaReader, UncompressedPixelsBecomeBgraWithTheLastFileRowFirst)
{
    // File rows bottom-up: row 0 (bottom) = p0 p1, row 1 (top) = p2 p3.
    const Bytes body = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    SImageInfo info;
    const Bytes pixels = Decode(MakeTga(2, 2, 24, body), info);
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(info.width, 2u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.format, 6u);
    EXPECT_EQ(info.bitsPerPixel, 32u);
    // The bottom file row holds 1 to 6 and the top one 7 to 12, so the output opens with 7, 8, 9.
    // Each 3-byte pixel gains an alpha of 255, which takes the 12 input bytes to 16.
    EXPECT_EQ(pixels, (Bytes{7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}));

    const Bytes body32 = {1, 2, 3, 4, 5, 6, 7, 8};
    // A 32-bit pixel already carries its alpha, and a single row has nothing to swap with, so the
    // bytes come back unchanged.
    EXPECT_EQ(Decode(MakeTga(2, 1, 32, body32), info), body32);
}

// In a packet header the high bit selects a run and the low seven bits hold the pixel count less
// one, so 0x83 is a run of 3 + 1 and 0x03 a list of 3 + 1.
TEST(TgaReader, RunLengthPacketsRepeatOrListPixels)
{
    // 0x83: one pixel four times; 0x03: four pixels in order.
    const Bytes body = {0x83, 9, 8, 7, 0x03, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    SImageInfo info;
    const Bytes pixels = Decode(MakeTga(4, 2, 24, body, 10), info);
    ASSERT_EQ(pixels.size(), 32u);
    // The second file row is the first image row.
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 16), (Bytes{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}));
    // The run was the first file row, so it lands in the second image row, from byte 4 * 4 = 16
    // on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Bytes(pixels.begin() + 16 + 4 * i, pixels.begin() + 20 + 4 * i), (Bytes{9, 8, 7, 255}));
}

TEST(TgaReader, ImageIdAndColourMapAreSkipped)
{
    const Bytes body = {1, 2, 3, 4, 5, 6};
    SImageInfo info;
    const Bytes plain = Decode(MakeTga(2, 1, 24, body), info);
    ASSERT_FALSE(plain.empty());
    // The five id bytes sit between the header and the pixels; if they were not skipped, the first
    // pixel would read as letters.
    EXPECT_EQ(Decode(MakeTga(2, 1, 24, body, 2, Bytes{'a', 'b', 'c', 'd', 'e'}), info), plain);

    // A declared colour map of 3 entries of 24 bits sits before the pixels.
    Bytes mapped = MakeTga(2, 1, 24, Bytes(9, 0xEE));
    // Byte 1 says a map is present, bytes 5 and 6 hold its entry count, low byte first, and byte 7
    // the bits per entry. Three entries of 24 bits take 9 bytes, so the pixels start at 18 + 9 =
    // 27. The 0xEE filler would show up as pixels if the map were read as image data.
    mapped[1] = 1;
    mapped[5] = 3;
    mapped[7] = 24;
    mapped.insert(mapped.end(), body.begin(), body.end());
    EXPECT_EQ(Decode(mapped, info), plain);
}

TEST(TgaReader, RefusesBrokenAndUnsupportedFiles)
{
    const Bytes good = MakeTga(2, 2, 24, Bytes(12, 7));
    struct SCase {
        const char* what;
        Bytes file;
    };
    Bytes colourMapped = good;
    // Byte 2 is the image type and byte 16 the pixel depth; the rest of the file stays valid, so
    // each copy fails for one reason.
    colourMapped[2] = 1;
    Bytes sixteenBits = good;
    sixteenBits[16] = 16;
    // The body is full length, 16385 * 3 bytes, so a lack of data cannot be the cause of the
    // refusal.
    Bytes overLimit = MakeTga(16385, 1, 24, Bytes(16385 * 3, 0));
    Bytes mapPastEnd = good;
    // Declares 0xFFFF entries of 32 bits, 262140 bytes of map in a file of 30.
    mapPastEnd[1] = 1;
    mapPastEnd[5] = 0xFF;
    mapPastEnd[6] = 0xFF;
    mapPastEnd[7] = 32;
    // The packet cases miscount by little: 0x82 and 0x02 give three pixels to an image of two,
    // 0x01 needs 6 bytes and finds 5, and 0x81 with 0x00 fill three pixels of four. In the last
    // case one run of 128 pixels stands against 16384 x 16384, which would take 1 GiB as BGRA.
    const SCase cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 17)},
        {"colour-mapped image type", colourMapped},
        {"16 bits per pixel", sixteenBits},
        {"zero width", MakeTga(0, 2, 24, {})},
        {"width above 16384", overLimit},
        {"raw pixels cut short", Bytes(good.begin(), good.end() - 1)},
        {"colour map past the end", mapPastEnd},
        {"run past the last pixel", MakeTga(2, 1, 24, {0x82, 1, 2, 3}, 10)},
        {"raw packet past the last pixel", MakeTga(2, 1, 24, {0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3}, 10)},
        {"packet data cut short", MakeTga(2, 1, 24, {0x01, 1, 1, 1, 2, 2}, 10)},
        {"packets end before the image", MakeTga(4, 1, 24, {0x81, 1, 1, 1, 0x00, 2, 2}, 10)},
        {"huge image from a tiny run-length file", MakeTga(16384, 16384, 32, {0xFF, 1, 2, 3, 4}, 10)},
    };
    for (const SCase& c : cases) {
        SImageInfo info;
        // Declared afresh for each case, so a non-null value afterwards can only come from this
        // call.
        void* pixels = nullptr;
        EXPECT_FALSE(ReadTGA(c.file.data(), c.file.size(), info, pixels)) << c.what;
        EXPECT_EQ(pixels, nullptr) << c.what;
    }
    SImageInfo info;
    void* pixels = nullptr;
    EXPECT_FALSE(ReadTGA(nullptr, 100, info, pixels));
    // The file itself is good; only the fifth argument differs from the 1 that Decode passes.
    EXPECT_FALSE(DecodeImage(good.data(), good.size(), info, pixels, 2, 0));
    EXPECT_EQ(pixels, nullptr);
}

TEST(TgaReader, SizeLimitHalvesTowardsThePowerOfTwo)
{
    struct SCase {
        std::uint32_t width, height;
        std::int32_t limit;
        std::uint32_t expectedWidth, expectedHeight;
    };
    // A negative limit names a power of two: -8 means 256, and 1024 / 256 = 4 takes two halvings,
    // while 300 / 256 = 1 takes none and leaves 300 as it is. A positive limit is the number of
    // halvings itself, and 0 changes nothing.
    const SCase cases[] = {
        {1024, 512, -8, 256, 128},
        {300, 300, -8, 300, 300},
        {300, 300, 1, 150, 150},
        {64, 64, 0, 64, 64},
    };
    for (const SCase& c : cases) {
        SImageInfo info;
        const Bytes pixels = Decode(TexturesTest::MakeSolidTga(c.width, c.height, 0xFF102030), info, c.limit);
        ASSERT_FALSE(pixels.empty()) << c.width << " " << c.limit;
        EXPECT_EQ(info.width, c.expectedWidth) << c.width << " " << c.limit;
        EXPECT_EQ(info.height, c.expectedHeight) << c.width << " " << c.limit;
        // The colour is written as 0xAARRGGBB but stored as BGRA, so byte 0 is the blue 0x30 and
        // byte 3 the alpha. Averaging equal pixels keeps both.
        EXPECT_EQ(pixels[0], 0x30);
        EXPECT_EQ(pixels[3], 0xFF);
    }
    // Halving a 1-pixel side away fails.
    SImageInfo info;
    EXPECT_TRUE(Decode(TexturesTest::MakeSolidTga(1, 4, 0), info, 1).empty());
}

TEST(ImageHelpers, HalvingsAndFormatCodes)
{
    EXPECT_EQ(GetSizeLimitHalvings(1024, 512, -8), 2u);
    EXPECT_EQ(GetSizeLimitHalvings(257, 16, -8), 0u); // 257 / 256 = 1
    // The larger side decides: 4096 / 1024 = 4 gives two halvings, although the width alone would
    // need none.
    EXPECT_EQ(GetSizeLimitHalvings(1024, 4096, -10), 2u);
    EXPECT_EQ(GetSizeLimitHalvings(16384, 16384, -40), 0u);
    EXPECT_EQ(GetSizeLimitHalvings(16, 16, 3), 3u);
    EXPECT_EQ(GetImageFormat(1, 8), 2u);
    EXPECT_EQ(GetImageFormat(3, 24), 5u);
    EXPECT_EQ(GetImageFormat(4, 32), 6u);
    // 0 is the answer for a pair without a format. Eight bits for each unit of the first argument
    // is not enough to get one, as 2 with 16 shows.
    EXPECT_EQ(GetImageFormat(3, 32), 0u);
    EXPECT_EQ(GetImageFormat(2, 16), 0u);
}

TEST(DownscaleImage, AveragesBlocksAndTruncates)
{
    const unsigned char grey[4] = {0, 1, 2, 3};
    SImageInfo info;
    void* pixels = nullptr;
    ASSERT_TRUE(DownscaleImage(SImageInfo{2, 2, 2, 8}, grey, info, pixels, 1));
    EXPECT_EQ(info.width, 1u);
    EXPECT_EQ(info.height, 1u);
    EXPECT_EQ(info.format, 2u);
    // 0 + 1 + 2 + 3 = 6, and 6 / 4 = 1.5 is cut to 1, not rounded to 2.
    EXPECT_EQ(static_cast<unsigned char*>(pixels)[0], 1);
    FreeImagePixels(pixels);

    // 4 x 4 BGRA by 2: one pixel, each channel the mean of sixteen.
    Bytes block(64);
    // Pixel n holds n * 10 in its three colour bytes, at most 150, so nothing wraps in the cast.
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i % 4 == 3 ? 255 : (i / 4) * 10);
    pixels = nullptr;
    ASSERT_TRUE(DownscaleImage(SImageInfo{4, 4, 6, 32}, block.data(), info, pixels, 2));
    const auto* out = static_cast<unsigned char*>(pixels);
    EXPECT_EQ(out[0], 75); // (0 + 10 + ... + 150) / 16
    EXPECT_EQ(out[3], 255);
    FreeImagePixels(pixels);

    // The buffer was just released; without the reset the null check at the end would look at a
    // stale address.
    pixels = nullptr;
    EXPECT_FALSE(DownscaleImage(SImageInfo{2, 2, 2, 8}, grey, info, pixels, 0));
    // Nine halvings of 512 would still leave one pixel, yet the call is refused. It has to be
    // refused before the source is read, because grey holds only four bytes.
    EXPECT_FALSE(DownscaleImage(SImageInfo{512, 512, 2, 8}, grey, info, pixels, 9));
    EXPECT_FALSE(DownscaleImage(SImageInfo{2, 2, 7, 32}, grey, info, pixels, 1));
    EXPECT_FALSE(DownscaleImage(SImageInfo{2, 2, 2, 8}, nullptr, info, pixels, 1));
    EXPECT_EQ(pixels, nullptr);
}

TEST(BmpWriter, WritesPaddedRowsFirstRowFirst)
{
    FilesTest::CScratch scratch;
    // 5 x 2 BGRA: rows of 15 bytes padded to 16.
    Bytes pixels(5 * 2 * 4);
    // Each byte holds its own offset, so the file shows which source bytes were written and that 3
    // and 7, the alphas, were dropped.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i);
    const std::string path = scratch.Path("out.bmp");
    ASSERT_TRUE(WriteBMP(path.c_str(), pixels.data(), SImageInfo{5, 2, 6, 32}));
    const Bytes file = scratch.Read("out.bmp");
    // 54 is the 14-byte file header plus the 40-byte info header. The fields checked below are the
    // file size at 2, the pixel offset at 10, the info header size at 14, width at 18, height at
    // 22, bit depth at 28 and horizontal pixels per metre at 38.
    ASSERT_EQ(file.size(), 54u + 16u * 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(ReadLittleEndian32(file.data() + 2), 54u + 32u);
    EXPECT_EQ(ReadLittleEndian32(file.data() + 10), 54u);
    EXPECT_EQ(ReadLittleEndian32(file.data() + 14), 40u);
    EXPECT_EQ(ReadLittleEndian32(file.data() + 18), 5u);
    EXPECT_EQ(ReadLittleEndian32(file.data() + 22), 2u);
    EXPECT_EQ(file[28], 24);
    EXPECT_EQ(ReadLittleEndian32(file.data() + 38), 3780u);
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 60), (Bytes{0, 1, 2, 4, 5, 6}));
    EXPECT_EQ(file[54 + 15], 0);
    EXPECT_EQ(file[54 + 16], 20); // second row, first pixel

    const unsigned char grey[2] = {9, 200};
    ASSERT_TRUE(WriteBMP(path.c_str(), grey, SImageInfo{2, 1, 2, 8}));
    const Bytes greyFile = scratch.Read("out.bmp");
    ASSERT_EQ(greyFile.size(), 54u + 8u);
    // Each grey value is written three times, and the 6-byte row is padded to 8.
    EXPECT_EQ(Bytes(greyFile.begin() + 54, greyFile.end()), (Bytes{9, 9, 9, 200, 200, 200, 0, 0}));

    // A separate name, because out.bmp already exists and could not show that a refused call
    // leaves nothing behind.
    const std::string other = scratch.Path("never.bmp");
    EXPECT_FALSE(WriteBMP(other.c_str(), pixels.data(), SImageInfo{5, 2, 7, 32}));
    EXPECT_FALSE(WriteBMP(other.c_str(), nullptr, SImageInfo{5, 2, 6, 32}));
    EXPECT_TRUE(scratch.Read("never.bmp").empty());
    EXPECT_FALSE(WriteBMP((scratch.Path("missing/") + "x.bmp").c_str(), pixels.data(), SImageInfo{5, 2, 6, 32}));
}
