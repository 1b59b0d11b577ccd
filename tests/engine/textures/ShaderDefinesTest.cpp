/*
 * Checks how a bit mask becomes the #define lines put before a shader's source, and how the same
 * mask names its cache file. GetShaderDefinesLength gives the text length without the terminator,
 * and WriteShaderDefines needs room for one byte more.
 */
#include "engine/device/Shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// The buffer has exactly the needed size, so each call also checks that length and writer agree.
std::string Defines(std::uint32_t mask)
{
    std::vector<char> buffer(GetShaderDefinesLength(mask) + 1, 'x');
    EXPECT_TRUE(WriteShaderDefines(buffer.data(), static_cast<std::uint32_t>(buffer.size()), mask));
    return std::string(buffer.data());
}

} // namespace

TEST(ShaderDefines, LinesFollowTheMaskInBitOrder)
{
    EXPECT_EQ(Defines(0), "");
    // 0x21 is bits 0 and 5, so two lines appear, lowest bit first.
    EXPECT_EQ(Defines(0x21), "#define _POINT_LIGHT\n#define _DIFFUSE_MAP\n");
    EXPECT_EQ(Defines(0x80000000u), "");
    EXPECT_EQ(Defines(0xE00000), "#define _QUALITY 0\n#define _QUALITY 1\n#define _QUALITY 2\n");
    EXPECT_EQ(Defines(0x40000000), "#define _NEEDS_TANGENT_SPACE\n");
    const std::string all = Defines(0xFFFFFFFFu);
    // Bit 31 has no line, so a full mask yields 31 lines and the length for 0x7FFFFFFF.
    EXPECT_EQ(all.size(), GetShaderDefinesLength(0x7FFFFFFF));
    EXPECT_EQ(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')), 31u);
    EXPECT_EQ(all.rfind("#define _POINT_LIGHT\n#define _SPOT_LIGHT\n", 0), 0u);
}

TEST(ShaderDefines, CapacityMustHoldTheTerminator)
{
    const std::uint32_t length = GetShaderDefinesLength(0x21);
    // Both lines take 8 + 12 + 1 = 21 characters.
    ASSERT_EQ(length, 42u);
    std::vector<char> buffer(64, 'x');
    EXPECT_FALSE(WriteShaderDefines(buffer.data(), length, 0x21));
    // A refused write must not have started.
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(WriteShaderDefines(buffer.data(), length + 1, 0x21));
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_FALSE(WriteShaderDefines(nullptr, 64, 0));
}

TEST(ShaderDefines, QualityFlagsAndCacheNames)
{
    // Qualities 1 to 3 map to bits 21 to 23, the bits that write _QUALITY 0 to 2; other values
    // give no flag.
    const std::pair<std::uint32_t, std::uint32_t> qualities[] = {
        {0, 0}, {1, 0x200000}, {2, 0x400000}, {3, 0x800000}, {4, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& [quality, flag] : qualities)
        EXPECT_EQ(QualityToShaderFlag(quality), flag) << quality;

    EXPECT_EQ(GetShaderCacheName("Shaders/Deferred.ps", 0x1a0), "Shaders/Deferred.ps.1a0.cache");
    EXPECT_EQ(GetShaderCacheName("Shaders/Deferred.ps", 0), "Shaders/Deferred.ps.0.cache");
    EXPECT_EQ(GetShaderCacheName("Shaders/Deferred.ps", 0x80000000u), "Shaders/Deferred.ps.80000000.cache");
    // 250 characters plus the 10 of ".1a0.cache" are too long, and the result is an empty name,
    // not a cut one.
    EXPECT_EQ(GetShaderCacheName(std::string(250, 'a').c_str(), 0x1a0), "");
}
