#pragma once
// The engine's 24 pixel-format codes and their device formats.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace Engine {

enum ETextureFormat : std::uint32_t {
    TEXFMT_NONE = 0,
    TEXFMT_4BIT = 1,
    TEXFMT_L8 = 2,
    TEXFMT_16BIT_A = 3,
    TEXFMT_16BIT_B = 4,
    TEXFMT_24BIT = 5,
    TEXFMT_A8R8G8B8 = 6,
    TEXFMT_D32 = 7,
    TEXFMT_D24X8 = 8,
    TEXFMT_D16 = 9,
    TEXFMT_A8L8 = 10,
    TEXFMT_X8R8G8B8 = 11,
    TEXFMT_DXT1 = 12,
    TEXFMT_DXT2 = 13,
    TEXFMT_DXT3 = 14,
    TEXFMT_DXT4 = 15,
    TEXFMT_DXT5 = 16,
    TEXFMT_R16F = 17,
    TEXFMT_R32F = 18,
    TEXFMT_G16R16F = 19,
    TEXFMT_G32R32F = 20,
    TEXFMT_A16B16G16R16F = 21,
    TEXFMT_R5G6B5 = 22,
    TEXFMT_X1R5G5B5 = 23,
    TEXFMT_COUNT = 24,
};

// The device format of a code (Unknown for the codes without one).
Platform::Gfx::EFormat ToDeviceFormat(std::uint32_t code);
// The code of a device format; formats without one, and DXT2, DXT4 and
// A16B16G16R16F, give 0.
std::uint32_t FromDeviceFormat(Platform::Gfx::EFormat format);
std::uint32_t GetTextureFormatBits(std::uint32_t code);
bool IsDepthFormat(std::uint32_t code);

} // namespace Engine
