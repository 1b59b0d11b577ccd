/*
 * Computes the byte layout of texture levels and checks a compiled texture against it.
 * ParseTextureFile reads the header words, then compares each stored level size with the one the
 * size helpers derive from format and dimensions, and lays out the level offsets. The helpers take
 * their pixel sizes from the format table, except for block-compressed codes, which are measured
 * in 4x4 blocks.
 */
#include "engine/device/TextureFile.h"

#include "core/StringUtils.h"
#include "engine/device/TextureFormat.h"

#include <algorithm>

namespace Engine {

bool IsBlockCompressedFormat(std::uint32_t format) { return format >= 12 && format <= 16; }

std::uint64_t GetTextureRowBytes(std::uint32_t format, std::uint32_t width)
{
    // A partial block takes a whole one: width 5 in format 12 gives (5 + 3) / 4 = 2 blocks, 16
    // bytes.
    if (IsBlockCompressedFormat(format))
        return (std::uint64_t(std::max(width, 1u)) + 3) / 4 * (format == 12 ? 8 : 16);
    return std::uint64_t(width) * GetTextureFormatBits(format) / 8;
}

std::uint32_t GetTextureLevelRows(std::uint32_t format, std::uint32_t height)
{
    return IsBlockCompressedFormat(format) ? (std::max(height, 1u) + 3) / 4 : height;
}

std::uint64_t GetTextureLevelBytes(std::uint32_t format, std::uint32_t width, std::uint32_t height)
{
    return GetTextureRowBytes(format, width) * GetTextureLevelRows(format, height);
}

std::uint32_t GetFullMipChain(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t levels = 1;
    // Halves the longer side until it reaches 1: 16x4 runs 16, 8, 4, 2, 1 and gives 5 levels.
    for (std::uint32_t side = std::max(width, height); side > 1; side >>= 1)
        ++levels;
    return levels;
}

bool ParseTextureFile(const void* payload, std::uint64_t size, bool cube, STextureFileInfo& info)
{
    const auto* bytes = static_cast<const unsigned char*>(payload);
    if (!bytes || size < kTextureFileWords * 4)
        return false;
    // Filled locally, so info stays untouched on every failure path.
    STextureFileInfo read;
    read.format = ReadLittleEndian32(bytes + 0);
    read.width = ReadLittleEndian32(bytes + 4);
    read.height = ReadLittleEndian32(bytes + 8);
    read.usage = ReadLittleEndian32(bytes + 12);
    read.addressMode = ReadLittleEndian32(bytes + 16);
    read.minFilter = ReadLittleEndian32(bytes + 20);
    read.magFilter = ReadLittleEndian32(bytes + 24);
    read.levelCount = ReadLittleEndian32(bytes + 28);
    read.faceCount = cube ? 6 : 1;
    if (read.width == 0 || read.height == 0 || read.width > kMaxTextureFileDimension ||
        read.height > kMaxTextureFileDimension || (cube && read.width != read.height))
        return false;
    // One pixel must take at least one byte, which refuses unknown codes and also the 4-bit code,
    // since 4 / 8 rounds to 0.
    if (GetTextureLevelBytes(read.format, 1, 1) == 0 || (read.usage & ~kTextureFileUsageBits) != 0)
        return false;
    // Level 0 must be present: its bytes are what justify the texture's size.
    if (read.levelCount == 0 || read.levelCount > GetFullMipChain(read.width, read.height))
        return false;

    const std::uint64_t sizesEnd = 32 + 4ull * read.levelCount;
    if (sizesEnd > size)
        return false;
    for (std::uint32_t level = 0; level < read.levelCount; ++level) {
        const std::uint32_t stored = ReadLittleEndian32(bytes + 32 + 4 * level);
        // The shorter side stops at 1 while the longer keeps halving: level 3 of 16x4 is 2x1.
        const std::uint64_t expected = GetTextureLevelBytes(read.format, std::max(1u, read.width >> level),
                                                            std::max(1u, read.height >> level));
        if (stored != expected)
            return false;
        read.levelSizes.push_back(stored);
    }
    // With five levels the sizes end at 32 + 20 = 52, so the first level starts at 64.
    std::uint64_t offset = AlignTo32(sizesEnd);
    read.levelOffsets.reserve(std::size_t(read.faceCount) * read.levelCount);
    for (std::uint32_t face = 0; face < read.faceCount; ++face) {
        for (std::uint32_t level = 0; level < read.levelCount; ++level) {
            read.levelOffsets.push_back(offset);
            offset += AlignTo32(read.levelSizes[level]);
        }
    }
    // The offset now includes the last level's padding, so that padding must be in the payload
    // too.
    if (offset > size)
        return false;
    info = std::move(read);
    return true;
}

} // namespace Engine
