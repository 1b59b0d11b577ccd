/*
 * Holds the process-wide rasterizer pointer and answers format queries from a table indexed by
 * format code.
 */
#include "engine/device/TextureStandins.h"

namespace Engine {

namespace {

// Null until SetRasterizerStandin is called. Nothing here deletes the object, so whoever sets it
// must keep it alive while it is in use.
CRasterizer* standinRasterizer = nullptr;

struct SFormatEntry {
    Platform::Gfx::EFormat device;
    std::uint32_t bits;
};

using Platform::Gfx::EFormat;
// The row position is the format code; the bound 24 is repeated in both lookups below and must
// change together with the table.
constexpr SFormatEntry kFormats[24] = {
    {EFormat::Unknown, 0},  {EFormat::Unknown, 4},  {EFormat::L8, 8},       {EFormat::Unknown, 16},
    {EFormat::Unknown, 16}, {EFormat::Unknown, 24}, {EFormat::A8R8G8B8, 32}, {EFormat::D32, 32},
    {EFormat::D24X8, 32},   {EFormat::D16, 16},     {EFormat::A8L8, 16},     {EFormat::X8R8G8B8, 32},
    {EFormat::DXT1, 4},     {EFormat::DXT2, 8},     {EFormat::DXT3, 8},      {EFormat::DXT4, 8},
    {EFormat::DXT5, 8},     {EFormat::R16F, 16},    {EFormat::R32F, 32},     {EFormat::G16R16F, 32},
    {EFormat::G32R32F, 64}, {EFormat::A16B16G16R16F, 64}, {EFormat::R5G6B5, 16}, {EFormat::X1R5G5B5, 16},
};

} // namespace

CRasterizer* GetRasterizer() { return standinRasterizer; }
void SetRasterizerStandin(CRasterizer* rasterizer) { standinRasterizer = rasterizer; }

Platform::Gfx::EFormat ToDeviceFormat(std::uint32_t code) { return code < 24 ? kFormats[code].device : EFormat::Unknown; }
std::uint32_t GetTextureFormatBits(std::uint32_t code) { return code < 24 ? kFormats[code].bits : 0; }
// Codes 7, 8 and 9 are the D32, D24X8 and D16 rows of the table.
bool IsDepthFormat(std::uint32_t code) { return code == 7 || code == 8 || code == 9; }

} // namespace Engine
