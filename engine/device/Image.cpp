/*
 * Decodes TGA data into 32-bit pixels, optionally shrinks them, and writes pixels out as BMP. The
 * load calls narrow down to one path: LoadImageFile opens the file, LoadImageFromFile reads it
 * into a temporary buffer, and DecodeImage runs ReadTGA and then, if the size limit asks for it,
 * DownscaleImage. On success the caller receives a pixel block made by AllocImagePixels and has to
 * hand it to FreeImagePixels.
 */
#include "engine/device/Image.h"

#include "core/StringUtils.h"
#include "core/files/File.h"
#include "core/files/FileSystem.h"
#include "core/math/MathUtils.h"
#include "core/memory/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

constexpr std::uint32_t kTgaHeaderBytes = 18;
constexpr std::uint32_t kTgaTrueColor = 2;
constexpr std::uint32_t kTgaTrueColorRle = 10;

// Low byte first whatever the machine's byte order: 0x00, 0x05 gives 1280. The caller must have
// checked that two bytes are there.
std::uint32_t ReadU16(const unsigned char* at) { return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8); }

// One file pixel (B, G, R[, A]) as B, G, R, A.
inline void CopyTgaPixel(const unsigned char* source, unsigned char* dest, std::uint32_t sourceBytes)
{
    dest[0] = source[0];
    dest[1] = source[1];
    dest[2] = source[2];
    // 24-bit pixels carry no alpha and become opaque.
    dest[3] = sourceBytes == 4 ? source[3] : 255;
}

// Expands packets until exactly pixelCount pixels are written; false when the input ends early.
// Only the total is tracked, so a packet may run across the end of a row.
bool DecodeRle(const unsigned char* at, const unsigned char* end, unsigned char* pixels, std::uint64_t pixelCount,
               std::uint32_t sourceBytes)
{
    std::uint64_t written = 0;
    while (written < pixelCount) {
        if (at >= end)
            return false;
        const unsigned char packet = *at++;
        // The low seven bits hold the count less one, giving 1 to 128. Byte 0x83 repeats the next
        // pixel 4 times, while 0x03 is followed by 4 separate pixels.
        const std::uint64_t count = (packet & 0x7Fu) + 1u;
        // A packet that runs past the last pixel marks a broken file.
        if (count > pixelCount - written)
            return false;
        if (packet & 0x80u) {
            // Compares the bytes left instead of advancing the pointer first, which could move it
            // beyond the buffer.
            if (static_cast<std::uint64_t>(end - at) < sourceBytes)
                return false;
            for (std::uint64_t i = 0; i < count; ++i)
                CopyTgaPixel(at, pixels + (written + i) * 4, sourceBytes);
            at += sourceBytes;
        } else {
            if (static_cast<std::uint64_t>(end - at) < count * sourceBytes)
                return false;
            for (std::uint64_t i = 0; i < count; ++i, at += sourceBytes)
                CopyTgaPixel(at, pixels + (written + i) * 4, sourceBytes);
        }
        written += count;
    }
    return true;
}

void ReverseRows(unsigned char* pixels, std::uint32_t width, std::uint32_t height)
{
    const std::size_t rowBytes = std::size_t(width) * 4;
    // Swaps rows in place from the outside in; the middle row of an odd height stays put. The
    // height must be at least 1, because height - 1 would wrap around for 0.
    for (std::uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels + top * rowBytes, pixels + (top + 1) * rowBytes, pixels + bottom * rowBytes);
}

// DownscaleImage refuses formats outside this list.
bool IsDownscalable(std::uint32_t format)
{
    return format == 2 || format == 5 || format == 6 || format == 10 || format == 11;
}

} // namespace

void* AllocImagePixels(std::uint64_t bytes) { return FileAlloc(bytes, MEMCAT_DEFAULT_MEM2); }

void FreeImagePixels(void* pixels) { FileFree(pixels); }

// Turns a size limit into a number of halvings. Zero or more is the count itself; a negative limit
// -n aims at sides of about 2^n pixels. For 1024 x 512 and -8, the shifted sides are 4 and 2,
// their logarithms 2 and 1, and the larger gives 2 halvings: 256 x 128.
std::uint32_t GetSizeLimitHalvings(std::uint32_t width, std::uint32_t height, std::int32_t sizeLimit)
{
    if (sizeLimit >= 0)
        return static_cast<std::uint32_t>(sizeLimit);
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart.
    const std::uint32_t n = static_cast<std::uint32_t>(-static_cast<std::int64_t>(sizeLimit));
    // Shifting a 32-bit value by 32 or more is undefined, so such limits mean no halving.
    if (n >= 32)
        return 0;
    return static_cast<std::uint32_t>(std::max(CeilLog2(width >> n), CeilLog2(height >> n)));
}

// Accepts only true-colour images of 24 or 32 bits, raw or run-length encoded. The outputs are
// written at the very end, so a failed call leaves the caller's info and pixels as they were.
bool ReadTGA(const void* data, std::uint64_t size, SImageInfo& info, void*& pixels)
{
    if (!data || size < kTgaHeaderBytes)
        return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    const unsigned char* end = bytes + size;
    const std::uint32_t idLength = bytes[0];
    const std::uint32_t colorMapType = bytes[1];
    const std::uint32_t imageType = bytes[2];
    const std::uint32_t width = ReadU16(bytes + 12);
    const std::uint32_t height = ReadU16(bytes + 14);
    const std::uint32_t bits = bytes[16];
    if (imageType != kTgaTrueColor && imageType != kTgaTrueColorRle)
        return false;
    if (bits != 24 && bits != 32)
        return false;
    // The zero check also protects ReverseRows, which needs at least one row.
    if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension)
        return false;

    // Pixel data starts after the header, the optional ID text and the optional colour map.
    std::uint64_t offset = kTgaHeaderBytes + idLength;
    if (colorMapType != 0) {
        const std::uint64_t entries = ReadU16(bytes + 5);
        // Entry sizes in bits round up to whole bytes, so 15 bits take 2 bytes. The map is only
        // stepped over, as true-colour pixels do not index it.
        const std::uint64_t entryBytes = (std::uint64_t(bytes[7]) + 7) / 8;
        offset += entries * entryBytes;
    }
    // Has to come before the subtraction below, which would wrap to a huge unsigned count.
    if (offset > size)
        return false;

    const std::uint32_t sourceBytes = bits / 8;
    const std::uint64_t pixelCount = std::uint64_t(width) * height;
    const std::uint64_t available = size - offset;
    // Reject files too short for what they declare before allocating: raw
    // data needs every pixel, run-length data at least one packet per 128.
    if (imageType == kTgaTrueColor) {
        if (available < pixelCount * sourceBytes)
            return false;
    } else if (available < (pixelCount + 127) / 128 * (1 + sourceBytes)) {
        // For 64 x 64 pixels at 24 bits that is 32 packets of 4 bytes, so fewer than 128 bytes are
        // refused.
        return false;
    }

    auto* block = static_cast<unsigned char*>(AllocImagePixels(pixelCount * 4));
    if (!block)
        return false;
    const unsigned char* at = bytes + offset;
    if (imageType == kTgaTrueColor) {
        for (std::uint64_t i = 0; i < pixelCount; ++i, at += sourceBytes)
            CopyTgaPixel(at, block + i * 4, sourceBytes);
    } else if (!DecodeRle(at, end, block, pixelCount, sourceBytes)) {
        FreeImagePixels(block);
        return false;
    }
    ReverseRows(block, width, height);

    info.width = width;
    info.height = height;
    // The block is four bytes per pixel even for a 24-bit file, and GetImageFormat gives the same
    // code for four channels in 32 bits.
    info.format = 6;
    info.bitsPerPixel = 32;
    pixels = block;
    return true;
}

bool DecodeImage(const void* data, std::uint64_t size, SImageInfo& info, void*& pixels, std::uint32_t imageCount,
                 std::int32_t sizeLimit)
{
    if (imageCount != 1)
        return false;
    if (!ReadTGA(data, size, info, pixels))
        return false;
    const std::uint32_t halvings = GetSizeLimitHalvings(info.width, info.height, sizeLimit);
    // Without halvings the block from ReadTGA goes to the caller as it is.
    if (halvings == 0)
        return true;
    SImageInfo smaller;
    void* smallerPixels = nullptr;
    if (!DownscaleImage(info, pixels, smaller, smallerPixels, halvings))
        return false;
    // The full-size block is freed only once the smaller one exists, and the caller then owns just
    // the smaller one.
    FreeImagePixels(pixels);
    pixels = smallerPixels;
    info = smaller;
    return true;
}

bool DecodeImageFromMemory(const void* data, std::uint64_t size, SImageInfo& info, void*& pixels,
                           std::int32_t sizeLimit)
{
    return DecodeImage(data, size, info, pixels, 1, sizeLimit);
}

bool LoadImageFile(const char* path, SImageInfo& info, void*& pixels, std::uint32_t imageCount,
                   std::int32_t sizeLimit)
{
    CFileSystem* fileSystem = GetFileSystem();
    IFile* file = fileSystem && path ? fileSystem->OpenPacked(path) : nullptr;
    if (!file)
        return false;
    // LoadImageFromFile leaves the file open, so it is closed here on success and failure alike.
    const bool result = LoadImageFromFile(file, info, pixels, imageCount, sizeLimit);
    CloseFile(file);
    return result;
}

bool LoadImageFromFile(IFile* file, SImageInfo& info, void*& pixels, std::uint32_t imageCount,
                       std::int32_t sizeLimit)
{
    if (!file)
        return false;
    const std::uint32_t size = file->GetSize();
    // Rounds the allocation up to a multiple of 32, so 100 bytes become 128. The decoder is given
    // the real size and never parses the padding.
    const std::uint64_t padded = (std::uint64_t(size) + 31) & ~std::uint64_t(31);
    void* block = FileAlloc(padded, MEMCAT_DEFAULT_MEM2);
    if (!block)
        return false;
    bool result = false;
    // A short read counts as failure, and an image count of 0 is taken as 1.
    if (file->Read(block, size) == size)
        result = DecodeImage(block, size, info, pixels, imageCount == 0 ? 1 : imageCount, sizeLimit);
    FileFree(block);
    return result;
}

// Averages each square of 2^s by 2^s source pixels into one, channel by channel. Between 1 and 8
// halvings are allowed, and both sides must stay at least 1 pixel long.
bool DownscaleImage(const SImageInfo& sourceInfo, const void* sourcePixels, SImageInfo& info, void*& pixels,
                    std::uint32_t s)
{
    if (s < 1 || s > 8 || !sourcePixels || !IsDownscalable(sourceInfo.format))
        return false;
    const std::uint32_t pixelBytes = sourceInfo.bitsPerPixel / 8;
    if (pixelBytes == 0 || pixelBytes > 4)
        return false;
    // The shift rounds down: 10 x 6 with s = 2 gives 2 x 1, and the 2 columns and 2 rows left over
    // are not sampled. This also keeps the block reads inside the source.
    const std::uint32_t width = sourceInfo.width >> s;
    const std::uint32_t height = sourceInfo.height >> s;
    if (width == 0 || height == 0)
        return false;
    auto* block = static_cast<unsigned char*>(AllocImagePixels(std::uint64_t(width) * height * pixelBytes));
    if (!block)
        return false;
    const auto* source = static_cast<const unsigned char*>(sourcePixels);
    const std::uint32_t side = 1u << s;
    const float scale = 1.0f / static_cast<float>(side * side);
    const std::size_t sourceRow = std::size_t(sourceInfo.width) * pixelBytes;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::uint32_t channel = 0; channel < pixelBytes; ++channel) {
                float sum = 0.0f;
                for (std::uint32_t dy = 0; dy < side; ++dy) {
                    const unsigned char* row = source + std::size_t(y * side + dy) * sourceRow;
                    for (std::uint32_t dx = 0; dx < side; ++dx)
                        sum += static_cast<float>(row[std::size_t(x * side + dx) * pixelBytes + channel]) / 255.0f;
                }
                // The cast below drops the fraction, so an average of 10.5 is stored as 10; the
                // clamp catches float rounding at the ends.
                const float value = sum * scale * 255.0f;
                block[(std::size_t(y) * width + x) * pixelBytes + channel] =
                    static_cast<unsigned char>(std::clamp(static_cast<int>(value), 0, 255));
            }
        }
    }
    info.width = width;
    info.height = height;
    info.format = sourceInfo.format;
    info.bitsPerPixel = sourceInfo.bitsPerPixel;
    pixels = block;
    return true;
}

// Writes an uncompressed 24-bit BMP. One-byte pixels are repeated into all three channels as grey,
// and the alpha of four-byte pixels is dropped.
bool WriteBMP(const char* path, const void* pixels, const SImageInfo& info)
{
    std::uint32_t pixelBytes = 0;
    switch (info.format) {
    case 2: pixelBytes = 1; break;
    case 5: pixelBytes = 3; break;
    case 6: pixelBytes = 4; break;
    default: return false;
    }
    if (!pixels || !path)
        return false;
    // BMP rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const std::uint64_t rowBytes = (std::uint64_t(info.width) * 3 + 3) & ~std::uint64_t(3);
    const std::uint64_t fileSize = 54 + rowBytes * info.height;
    // The file size field has 32 bits, and width and height are signed in the format.
    if (fileSize > 0xFFFFFFFFull || info.width > 0x7FFFFFFF || info.height > 0x7FFFFFFF)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    unsigned char header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    WriteLittleEndian32(header + 2, static_cast<std::uint32_t>(fileSize));
    // Pixel data begins after the 14-byte file header and the 40-byte info header. The fields not
    // set here stay zero, which for compression means none.
    WriteLittleEndian32(header + 10, 54);
    WriteLittleEndian32(header + 14, 40);
    WriteLittleEndian32(header + 18, info.width);
    WriteLittleEndian32(header + 22, info.height);
    WriteLittleEndian16(header + 26, 1);
    WriteLittleEndian16(header + 28, 24);
    WriteLittleEndian32(header + 38, 3780);
    WriteLittleEndian32(header + 42, 3780);
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header);
    // One zeroed buffer serves all rows; the pixel loop does not touch its padding bytes, so they
    // stay zero.
    std::vector<unsigned char> row(static_cast<std::size_t>(rowBytes), 0);
    const auto* source = static_cast<const unsigned char*>(pixels);
    for (std::uint32_t y = 0; ok && y < info.height; ++y) {
        for (std::uint32_t x = 0; x < info.width; ++x) {
            const unsigned char* pixel = source + (std::size_t(y) * info.width + x) * pixelBytes;
            unsigned char* out = row.data() + std::size_t(x) * 3;
            if (pixelBytes == 1) {
                out[0] = out[1] = out[2] = pixel[0];
            } else {
                out[0] = pixel[0];
                out[1] = pixel[1];
                out[2] = pixel[2];
            }
        }
        ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
    }
    // Closing comes first in the expression so that it happens even after a failed write. Its
    // result counts too, since buffered data may only reach the disk at that point.
    return std::fclose(file) == 0 && ok;
}

// Here bits is the total per pixel, not per channel. The codes are the ones WriteBMP accepts, and
// 0 means no match.
std::uint32_t GetImageFormat(std::uint32_t channels, std::uint32_t bits)
{
    if (channels == 1 && bits == 8)
        return 2;
    if (channels == 3 && bits == 24)
        return 5;
    if (channels == 4 && bits == 32)
        return 6;
    return 0;
}

} // namespace Engine
