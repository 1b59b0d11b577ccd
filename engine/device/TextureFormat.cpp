/*
 * Translates between the engine's format codes and device formats, and gives the bits per pixel of
 * a code. Lookups by code index one table and fall back to Unknown or 0 when the code is out of
 * range. The reverse direction is a separate switch, because several device formats share a code
 * and some codes have no device format.
 */
#include "engine/device/TextureFormat.h"

namespace Engine {

using Platform::Gfx::EFormat;

namespace {
struct SFormatRow {
    EFormat device;
    std::uint32_t bits;
};

// The row position is the code, so the order must follow ETextureFormat. For the DXT rows the bits
// are an average over the block: 4 bits times 16 pixels is the 8-byte DXT1 block.
constexpr SFormatRow kFormats[TEXFMT_COUNT] = {
    {EFormat::Unknown, 0},        {EFormat::Unknown, 4},       {EFormat::L8, 8},
    {EFormat::Unknown, 16},       {EFormat::Unknown, 16},      {EFormat::Unknown, 24},
    {EFormat::A8R8G8B8, 32},      {EFormat::D32, 32},          {EFormat::D24X8, 32},
    {EFormat::D16, 16},           {EFormat::A8L8, 16},         {EFormat::X8R8G8B8, 32},
    {EFormat::DXT1, 4},           {EFormat::DXT2, 8},          {EFormat::DXT3, 8},
    {EFormat::DXT4, 8},           {EFormat::DXT5, 8},          {EFormat::R16F, 16},
    {EFormat::R32F, 32},          {EFormat::G16R16F, 32},      {EFormat::G32R32F, 64},
    {EFormat::A16B16G16R16F, 64}, {EFormat::R5G6B5, 16},       {EFormat::X1R5G5B5, 16},
};
} // namespace

EFormat ToDeviceFormat(std::uint32_t code)
{
    return code < TEXFMT_COUNT ? kFormats[code].device : EFormat::Unknown;
}

// Not an exact inverse of ToDeviceFormat: A8B8G8R8 becomes TEXFMT_A8R8G8B8, which maps back to
// A8R8G8B8, so the channel order is lost.
std::uint32_t FromDeviceFormat(EFormat format)
{
    switch (format) {
    case EFormat::A8R8G8B8:
    case EFormat::A8B8G8R8:
        return TEXFMT_A8R8G8B8;
    case EFormat::X8R8G8B8:
    case EFormat::X8B8G8R8:
        return TEXFMT_X8R8G8B8;
    case EFormat::R5G6B5:
        return TEXFMT_R5G6B5;
    case EFormat::X1R5G5B5:
        return TEXFMT_X1R5G5B5;
    case EFormat::L8:
        return TEXFMT_L8;
    case EFormat::A8L8:
        return TEXFMT_A8L8;
    case EFormat::D32:
        return TEXFMT_D32;
    case EFormat::D24X8:
        return TEXFMT_D24X8;
    case EFormat::D16:
        return TEXFMT_D16;
    case EFormat::R16F:
        return TEXFMT_R16F;
    case EFormat::G16R16F:
        return TEXFMT_G16R16F;
    case EFormat::R32F:
        return TEXFMT_R32F;
    case EFormat::G32R32F:
        return TEXFMT_G32R32F;
    case EFormat::DXT1:
        return TEXFMT_DXT1;
    case EFormat::DXT3:
        return TEXFMT_DXT3;
    case EFormat::DXT5:
        return TEXFMT_DXT5;
    default:
        return TEXFMT_NONE;
    }
}

std::uint32_t GetTextureFormatBits(std::uint32_t code)
{
    return code < TEXFMT_COUNT ? kFormats[code].bits : 0;
}

bool IsDepthFormat(std::uint32_t code)
{
    return code == TEXFMT_D32 || code == TEXFMT_D24X8 || code == TEXFMT_D16;
}

} // namespace Engine
