#pragma once
// Source images in memory: TGA decoding to A8R8G8B8, box-filter downscaling
// and a BMP writer for debug pictures. Pixel blocks come from the global
// allocator; callers free them with FreeImagePixels whatever the result.

#include <cstdint>

class IFile;

namespace Engine {

struct SImageInfo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0; // ETextureFormat code
    std::uint32_t bitsPerPixel = 0;
};

// Largest width or height a TGA may declare; bigger files are refused.
constexpr std::uint32_t kMaxImageDimension = 16384;

bool ReadTGA(const void* data, std::uint64_t size, SImageInfo& info, void*& pixels);
// sizeLimit 0: none; -n: about 2^n pixels along the longer side; n > 0: n halvings.
bool DecodeImage(const void* data, std::uint64_t size, SImageInfo& info, void*& pixels, std::uint32_t imageCount,
                 std::int32_t sizeLimit);
bool DecodeImageFromMemory(const void* data, std::uint64_t size, SImageInfo& info, void*& pixels,
                           std::int32_t sizeLimit);
// From the pack archives.
bool LoadImageFile(const char* path, SImageInfo& info, void*& pixels, std::uint32_t imageCount,
                   std::int32_t sizeLimit);
bool LoadImageFromFile(IFile* file, SImageInfo& info, void*& pixels, std::uint32_t imageCount,
                       std::int32_t sizeLimit);
// Halves s times (1..8) by averaging 2^s x 2^s blocks; formats 2, 5, 6, 10 and 11.
bool DownscaleImage(const SImageInfo& sourceInfo, const void* sourcePixels, SImageInfo& info, void*& pixels,
                    std::uint32_t s);
// 24-bit BMP of an image of format 2, 5 or 6; the first row ends at the bottom.
bool WriteBMP(const char* path, const void* pixels, const SImageInfo& info);
std::uint32_t GetImageFormat(std::uint32_t channels, std::uint32_t bits);
// Halvings that bring the longer side to about 2^n pixels (limit -n).
std::uint32_t GetSizeLimitHalvings(std::uint32_t width, std::uint32_t height, std::int32_t sizeLimit);

void* AllocImagePixels(std::uint64_t bytes);
void FreeImagePixels(void* pixels);

} // namespace Engine
