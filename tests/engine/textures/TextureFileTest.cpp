/*
 * Checks the texture file layout from both sides: texc compiles TGA images and ParseTextureFile
 * reads the result, while hand-made payloads show what the reader refuses. A file is a 32-byte
 * resource header followed by a payload of eight words, a table of level sizes and the levels,
 * face by face. Payload removes the header, since the reader takes only what comes after it.
 * MakePayload builds a valid payload, and the refusal cases then change one thing in it.
 */
#include "core/files/Resource.h"
#include "engine/device/TextureFile.h"
#include "tests/engine/textures/TexturesTestUtil.h"

#include <gtest/gtest.h>

using namespace Engine;
using TexturesTest::Bytes;

namespace {

// An empty file, which is what a failed compile gives, becomes an empty payload, so no iterator
// goes past the end.
Bytes Payload(const Bytes& file) { return file.size() < 32 ? Bytes{} : Bytes(file.begin() + 32, file.end()); }

void PutWord(Bytes& bytes, std::size_t offset, std::uint32_t value) { WriteLittleEndian32(bytes.data() + offset, value); }

// A hand-made payload: the words, the computed level sizes, zero filler and zero levels.
Bytes MakePayload(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                  std::uint32_t faces = 1)
{
    // Words by byte offset: format at 0, width at 4, height at 8, usage at 12, level count at 28,
    // and one size per level from 32 on.
    Bytes payload(32 + 4 * levels, 0);
    PutWord(payload, 0, format);
    PutWord(payload, 4, width);
    PutWord(payload, 8, height);
    PutWord(payload, 16, 1);
    PutWord(payload, 28, levels);
    // Sides halve per level but stop at 1, so 8 x 4 goes on to 4 x 2, 2 x 1 and 1 x 1.
    for (std::uint32_t level = 0; level < levels; ++level)
        PutWord(payload, 32 + 4 * level,
                static_cast<std::uint32_t>(GetTextureLevelBytes(format, std::max(1u, width >> level),
                                                                std::max(1u, height >> level))));
    // Four levels give 32 + 16 = 48 bytes of words, filled up to 64 so that the first level starts
    // on a multiple of 32.
    payload.resize(AlignTo32(payload.size()), 0);
    // Each level is padded on its own, while the size table keeps the unpadded sizes. All levels
    // of one face come before the next face.
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t level = 0; level < levels; ++level)
            payload.resize(payload.size() + AlignTo32(GetTextureLevelBytes(format, std::max(1u, width >> level),
                                                                             std::max(1u, height >> level))),
                           0);
    return payload;
}

} // namespace

TEST(TextureFile, LevelSizesFollowFormatAndDimensions)
{
    struct SCase {
        std::uint32_t format, width, height;
        std::uint64_t bytes;
    };
    // Formats 12, 14 and 16 are counted in 4 x 4 blocks, rounded up: 5 x 5 in format 14 is 2 x 2
    // blocks of 16 bytes, and 1 x 1 in format 12 still takes a whole 8-byte block. A size of 0
    // marks a format without pixel data.
    const SCase cases[] = {
        {6, 128, 128, 65536}, {2, 5, 3, 15}, {10, 3, 3, 18},  {22, 1, 1, 2},   {11, 4, 2, 32},
        {12, 4, 4, 8},        {12, 1, 1, 8}, {16, 8, 4, 32},  {14, 5, 5, 64},  {21, 2, 2, 32},
        {0, 4, 4, 0},         {5, 2, 1, 6},  {30, 4, 4, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GetTextureLevelBytes(c.format, c.width, c.height), c.bytes) << c.format << " " << c.width;
    EXPECT_EQ(GetFullMipChain(1, 1), 1u);
    EXPECT_EQ(GetFullMipChain(128, 128), 8u);
    // The larger side sets the length: 256 down to 1 is nine levels.
    EXPECT_EQ(GetFullMipChain(256, 4), 9u);
}

TEST(TextureFile, TexcWritesTheLayoutTheReaderAccepts)
{
    FilesTest::CScratch scratch;
    const Bytes file = TexturesTest::CompileTexture(scratch, TexturesTest::MakeSolidTga(128, 128, 0xFF336699));
    ASSERT_GE(file.size(), 32u);
    EXPECT_TRUE(IsResourceHeaderValid(file.data(), kResourceTexture2D));
    // The header's word at 12 holds the payload size, without the header itself.
    EXPECT_EQ(ReadLittleEndian32(file.data() + 12), file.size() - 32);

    const Bytes payload = Payload(file);
    STextureFileInfo info;
    ASSERT_TRUE(ParseTextureFile(payload.data(), payload.size(), false, info));
    EXPECT_EQ(info.format, 6u);
    EXPECT_EQ(info.width, 128u);
    EXPECT_EQ(info.levelCount, 8u);
    EXPECT_EQ(info.usage, 1u);
    EXPECT_EQ(info.minFilter, 8u);
    // 32 bytes of words and 32 of sizes: the first level starts at once, 65536 bytes long.
    EXPECT_EQ(info.GetLevelOffset(0, 0), 64u);
    EXPECT_EQ(info.levelSizes[0], 65536u);
    EXPECT_EQ(info.GetLevelOffset(0, 1), 64u + 65536u);
    // The 1 x 1 level (4 bytes) still takes 32.
    EXPECT_EQ(payload.size(), info.GetLevelOffset(0, 7) + 32);
    // 0xFF336699 is stored as blue, green, red, alpha.
    EXPECT_EQ(Bytes(payload.begin() + 64, payload.begin() + 68), (Bytes{0x99, 0x66, 0x33, 0xFF}));
}

TEST(TextureFile, TexcConvertsFormatsAndBoxFiltersTheChain)
{
    FilesTest::CScratch scratch;
    // 2 x 2: white, black / black, white (top-down) averages to grey 127 at level 1.
    const Bytes tga = TexturesTest::MakeTgaFromRows(2, 2, {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF});
    struct SCase {
        const char* options;
        std::uint32_t format;
        Bytes firstPixel;
        Bytes level1;
    };
    // Level 1 averages two white and two black pixels: 510 / 4 = 127.5, cut to 127. The 16-bit
    // formats pack that value: 15, 31, 15 in 5, 6 and 5 bits is 0x7BEF, and a set top bit with 15
    // three times in 5 bits is 0xBDEF, both stored low byte first. Grey input cannot reveal
    // swapped colour channels.
    const SCase cases[] = {
        {"", 6, {255, 255, 255, 255}, {127, 127, 127, 255}},
        {"--format 2", 2, {255}, {127}},
        {"--format 10", 10, {255, 255}, {127, 255}},
        {"--format 11", 11, {255, 255, 255, 255}, {127, 127, 127, 255}},
        {"--format 22", 22, {0xFF, 0xFF}, {0xEF, 0x7B}},
        {"--format 23", 23, {0xFF, 0xFF}, {0xEF, 0xBD}},
    };
    for (const SCase& c : cases) {
        const Bytes payload = Payload(TexturesTest::CompileTexture(scratch, tga, c.options));
        STextureFileInfo info;
        ASSERT_TRUE(ParseTextureFile(payload.data(), payload.size(), false, info)) << c.options;
        EXPECT_EQ(info.format, c.format);
        ASSERT_EQ(info.levelCount, 2u);
        const auto level0 = payload.begin() + static_cast<std::ptrdiff_t>(info.GetLevelOffset(0, 0));
        const auto level1 = payload.begin() + static_cast<std::ptrdiff_t>(info.GetLevelOffset(0, 1));
        EXPECT_EQ(Bytes(level0, level0 + static_cast<std::ptrdiff_t>(c.firstPixel.size())), c.firstPixel) << c.options;
        EXPECT_EQ(Bytes(level1, level1 + static_cast<std::ptrdiff_t>(c.level1.size())), c.level1) << c.options;
    }

    const Bytes single = Payload(TexturesTest::CompileTexture(scratch, tga, "--no-mipmaps --clamp"));
    STextureFileInfo info;
    ASSERT_TRUE(ParseTextureFile(single.data(), single.size(), false, info));
    EXPECT_EQ(info.levelCount, 1u);
    EXPECT_EQ(info.usage, 0u);
    EXPECT_EQ(info.addressMode, 0u);
    EXPECT_EQ(info.minFilter, 6u);

    // The reader accepts format 12, as a later test shows, but texc does not write it.
    EXPECT_TRUE(TexturesTest::CompileTexture(scratch, tga, "--format 12").empty());
    EXPECT_TRUE(TexturesTest::CompileTexture(scratch, Bytes{1, 2, 3}).empty());
}

TEST(TextureFile, TexcBuildsCubesFromSixFaces)
{
    FilesTest::CScratch scratch;
    // The face number times 40 goes into the blue byte, at most 200, so every face can be told
    // apart by its first byte.
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
        scratch.Write(std::string("sky") + kCubeFaceSuffixes[face] + ".tga",
                      TexturesTest::MakeSolidTga(4, 4, 0xFF000000u | (face * 40)));
    ASSERT_EQ(TexturesTest::RunTexc("--cube '" + scratch.Path("sky") + "' '" + scratch.Path("sky.tex") + "'"), 0);
    const Bytes payload = Payload(scratch.Read("sky.tex"));
    STextureFileInfo info;
    ASSERT_TRUE(ParseTextureFile(payload.data(), payload.size(), true, info));
    EXPECT_EQ(info.faceCount, 6u);
    EXPECT_EQ(info.levelCount, 3u);
    // Level 2 of a 4 x 4 face is its single last pixel. Finding each face's colour there proves
    // that the offsets step over whole chains, padding included.
    for (std::uint32_t face = 0; face < kCubeFaceCount; ++face)
        EXPECT_EQ(payload[info.GetLevelOffset(face, 2)], face * 40) << face;
    // Read as 2D, the same bytes are one face followed by data nobody reads.
    EXPECT_TRUE(ParseTextureFile(payload.data(), payload.size(), false, info));

    scratch.Write("bad_NEG_Z.tga", TexturesTest::MakeSolidTga(2, 2, 0));
    // Stops before the last suffix, which has to be _NEG_Z, so that the 2 x 2 face written above
    // is not replaced and the six sizes disagree.
    for (std::uint32_t face = 0; face + 1 < kCubeFaceCount; ++face)
        scratch.Write(std::string("bad") + kCubeFaceSuffixes[face] + ".tga", TexturesTest::MakeSolidTga(4, 4, 0));
    EXPECT_NE(TexturesTest::RunTexc("--cube '" + scratch.Path("bad") + "' '" + scratch.Path("bad.tex") + "'"), 0);
}

TEST(TextureFile, RefusesLayoutsThatDisagreeWithTheirFormat)
{
    const Bytes good = MakePayload(6, 8, 4, 4);
    STextureFileInfo info;
    ASSERT_TRUE(ParseTextureFile(good.data(), good.size(), false, info));
    const Bytes compressed = MakePayload(12, 8, 8, 4);
    ASSERT_TRUE(ParseTextureFile(compressed.data(), compressed.size(), false, info));
    // 8 x 8 is four blocks of 8 bytes.
    EXPECT_EQ(info.levelSizes[0], 32u);
    Bytes everyUsage = good;
    // Shows that the whole known set is accepted, so the 0x20 case below fails for the unknown bit
    // alone.
    PutWord(everyUsage, 12, kTextureFileUsageBits);
    ASSERT_TRUE(ParseTextureFile(everyUsage.data(), everyUsage.size(), false, info));

    struct SCase {
        const char* what;
        Bytes payload;
        bool cube;
    };
    Bytes wrongSize = good;
    // The true size is 8 * 4 * 4 = 128. The reader compares the table with the size it computes
    // and does not take the file's word for it.
    PutWord(wrongSize, 32, 128 + 4);
    Bytes bigCompressed = compressed;
    PutWord(bigCompressed, 32, 0x7FFFFFFF);
    Bytes tooManyLevels = MakePayload(6, 8, 4, 4);
    // An 8 x 4 chain ends after four levels. The fifth table entry would still lie inside the
    // padding, at 48, so the count itself is what gets refused.
    PutWord(tooManyLevels, 28, 5);
    Bytes zeroWidth = good;
    PutWord(zeroWidth, 4, 0);
    Bytes hugeWidth = good;
    PutWord(hugeWidth, 4, 1u << 20);
    Bytes unknownFormat = good;
    PutWord(unknownFormat, 0, 40);
    // Only the eight words remain, so the four sizes they announce lie past the end.
    Bytes countPastEnd = Bytes(good.begin(), good.begin() + 32);
    PutWord(countPastEnd, 28, 4);
    Bytes unknownUsage = good;
    PutWord(unknownUsage, 12, 0x20);
    // 64 bytes that would make a 1 GiB render target.
    Bytes hugeWithoutLevels = MakePayload(6, 16384, 16384, 0);
    PutWord(hugeWithoutLevels, 12, 0x4);
    // In the cut-short case the missing byte is padding, as the last level has 4 bytes in its 32,
    // so the padding is required too. The first cube case holds one face and would pass as 2D; the
    // second has all six faces but is 8 x 4.
    const SCase cases[] = {
        {"level size from the file", wrongSize, false},
        {"compressed level size from the file", bigCompressed, false},
        {"more levels than the chain", tooManyLevels, false},
        {"zero width", zeroWidth, false},
        {"width above the limit", hugeWidth, false},
        {"format without pixels", unknownFormat, false},
        {"sizes past the end", countPastEnd, false},
        {"no level", MakePayload(6, 8, 4, 0), false},
        {"no level at the largest size", hugeWithoutLevels, false},
        {"usage bit outside the known set", unknownUsage, false},
        {"last level cut short", Bytes(good.begin(), good.end() - 1), false},
        {"a cube needs six faces", MakePayload(6, 8, 8, 4), true},
        {"a cube must be square", MakePayload(6, 8, 4, 1, 6), true},
        {"words cut short", Bytes(good.begin(), good.begin() + 31), false},
    };
    for (const SCase& c : cases)
        EXPECT_FALSE(ParseTextureFile(c.payload.data(), c.payload.size(), c.cube, info)) << c.what;
    // A null pointer is refused even with a size large enough for the words.
    EXPECT_FALSE(ParseTextureFile(nullptr, 64, false, info));
}
