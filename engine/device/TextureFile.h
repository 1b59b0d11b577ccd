#pragma once
// The payload of a compiled texture (kind "TEXT"): eight words, the level
// sizes, filler to 32 bytes, then every level of every face, each padded to
// 32 bytes. Level sizes are computed from the format and the dimensions; a
// file whose sizes disagree, that declares no level, or whose levels do not
// fit, is refused: the device texture is never larger than the bytes that
// fill it.

#include <cstdint>
#include <vector>

namespace Engine {

constexpr std::uint32_t kTextureFileWords = 8;
constexpr std::uint32_t kMaxTextureFileDimension = 16384;
constexpr std::uint32_t kMaxTextureFileLevels = 15; // 16384 down to 1
// Mipmaps, dynamic, render target, size follows the back buffer, depth with a colour surface.
constexpr std::uint32_t kTextureFileUsageBits = 0x1F;
// The smallest complete compiled texture: header, words, one level size and one level, each in 32 bytes.
constexpr std::uint32_t kMinTextureFileBytes = 32 + 32 + 32 + 32;

struct STextureFileInfo {
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t usage = 0;
    std::uint32_t addressMode = 1;
    std::uint32_t minFilter = 3;
    std::uint32_t magFilter = 1;
    std::uint32_t levelCount = 0;
    std::uint32_t faceCount = 1;
    // Offset in the payload of each face's levels, face after face.
    std::vector<std::uint64_t> levelOffsets;
    std::vector<std::uint32_t> levelSizes;

    std::uint64_t GetLevelOffset(std::uint32_t face, std::uint32_t level) const
    {
        return levelOffsets[std::size_t(face) * levelCount + level];
    }
};

bool IsBlockCompressedFormat(std::uint32_t format);
// Bytes of one level of an engine format; 0 for a format without pixels.
std::uint64_t GetTextureLevelBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height);
// Bytes of one row (of 4x4 blocks for the compressed formats).
std::uint64_t GetTextureRowBytes(std::uint32_t format, std::uint32_t width);
std::uint32_t GetTextureLevelRows(std::uint32_t format, std::uint32_t height);
std::uint32_t GetFullMipChain(std::uint32_t width, std::uint32_t height);
inline std::uint64_t AlignTo32(std::uint64_t value) { return (value + 31) & ~std::uint64_t(31); }

// Checks the payload (after the 32-byte resource header) and fills info.
bool ParseTextureFile(const void* payload, std::uint64_t size, bool cube, STextureFileInfo& info);

} // namespace Engine
