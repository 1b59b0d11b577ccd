/*
 * Holds the device layer's backend-independent arithmetic and picks the system that creates
 * devices. The size functions build on each other: block or pixel bytes give a level's pitch, the
 * pitch gives its bytes, and these sum over the mip chain to a texture's total. The only mutable
 * state is the atomic factory pointer that SetSystemFactory stores and CreateDefaultSystem reads.
 */
#include "platform/gfx/GfxDevice.h"

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/RecordingDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Platform::Gfx {

namespace {
std::atomic<SystemFactory> systemFactory{nullptr};

std::uint32_t GetBlockBytes(EFormat format)
{
    // Meaningful only for DXT formats, since everything but DXT1 gets 16; GetLevelPitch checks for
    // compression first.
    return format == EFormat::DXT1 ? 8 : 16;
}
} // namespace

bool IsCompressedFormat(EFormat format)
{
    // Relies on DXT1 to DXT5 being contiguous in EFormat; a format inserted between them would
    // count as compressed.
    return format >= EFormat::DXT1 && format <= EFormat::DXT5;
}

bool IsDepthFormat(EFormat format)
{
    return format == EFormat::D32 || format == EFormat::D24X8 || format == EFormat::D24S8 || format == EFormat::D16;
}

static std::uint32_t GetPixelBytes(EFormat format)
{
    switch (format) {
    case EFormat::L8:
        return 1;
    case EFormat::A8L8:
    case EFormat::R5G6B5:
    case EFormat::X1R5G5B5:
    case EFormat::D16:
    case EFormat::R16F:
        return 2;
    case EFormat::A8R8G8B8:
    case EFormat::A8B8G8R8:
    case EFormat::X8R8G8B8:
    case EFormat::X8B8G8R8:
    case EFormat::D32:
    case EFormat::D24X8:
    case EFormat::D24S8:
    case EFormat::R32F:
    case EFormat::G16R16F:
        return 4;
    case EFormat::G32R32F:
    case EFormat::A16B16G16R16F:
        return 8;
    default:
        // Unknown and NullTarget end here, and the 0 carries through to pitch, level and texture
        // sizes.
        return 0;
    }
}

std::uint64_t GetLevelPitch(EFormat format, std::uint32_t width)
{
    // Partial blocks round up: a DXT1 row 5 pixels wide takes 2 blocks, 16 bytes. Widening before
    // the + 3 keeps large widths from wrapping.
    if (IsCompressedFormat(format))
        return ((std::uint64_t(width) + 3) / 4) * GetBlockBytes(format);
    return std::uint64_t(width) * GetPixelBytes(format);
}

std::uint64_t GetLevelBytes(EFormat format, std::uint32_t width, std::uint32_t height)
{
    if (IsCompressedFormat(format))
        return GetLevelPitch(format, width) * ((std::uint64_t(height) + 3) / 4);
    return GetLevelPitch(format, width) * height;
}

std::uint32_t GetMipLevelCount(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t size = width > height ? width : height;
    std::uint32_t levels = 1;
    // The longer side decides: 256x64 halves eight times, giving 9 levels.
    while (size > 1) {
        size >>= 1;
        ++levels;
    }
    return levels;
}

std::uint64_t GetTextureBytes(const STextureDesc& desc)
{
    if (desc.width == 0 || desc.height == 0)
        return 0;
    const std::uint32_t chain = GetMipLevelCount(desc.width, desc.height);
    // Capping at the full chain also keeps the shifts below under 32 bits.
    const std::uint32_t levels = desc.levels == 0 || desc.levels > chain ? chain : desc.levels;
    std::uint64_t bytes = 0;
    // The shorter side stays at 1 once it runs out: 8x2 in A8R8G8B8 goes 8x2, 4x1, 2x1, 1x1, or 64
    // + 16 + 8 + 4 = 92 bytes.
    for (std::uint32_t level = 0; level < levels; ++level)
        bytes += GetLevelBytes(desc.format, std::max(1u, desc.width >> level), std::max(1u, desc.height >> level));
    return desc.type == ETextureType::Cube ? bytes * 6 : bytes;
}

const char* GetSemanticName(EDeclUsage usage)
{
    static const char* const names[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL",
                                        "TEXCOORD", "TANGENT",     "BINORMAL",     "COLOR"};
    const auto index = static_cast<std::uint32_t>(usage);
    // Count and anything above it give an empty string, not null.
    return index < sizeof(names) / sizeof(names[0]) ? names[index] : "";
}

std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    // Copies the bit pattern without conversion, so 1.0f becomes 0x3F800000.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float BitsToFloat(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::uint64_t GetPrimitiveVertexCount(EPrimitive primitive, std::uint32_t primitiveCount)
{
    // Without this, an empty strip or fan would still report 1 or 2 vertices.
    if (primitiveCount == 0)
        return 0;
    const std::uint64_t count = primitiveCount;
    switch (primitive) {
    case EPrimitive::PointList:
        return count;
    case EPrimitive::LineList:
        return count * 2;
    case EPrimitive::LineStrip:
        return count + 1;
    case EPrimitive::TriangleList:
        return count * 3;
    case EPrimitive::TriangleStrip:
    case EPrimitive::TriangleFan:
        return count + 2;
    }
    return 0;
}

ISystem* CreateSystem(EBackend backend)
{
    switch (backend) {
    case EBackend::OpenGLWindow:
        return CreateGlSystem(false);
    case EBackend::OpenGLSurfaceless:
        return CreateGlSystem(true);
    case EBackend::Recording:
        return new (std::nothrow) CRecordingSystem();
    }
    // Reached only by a value outside the enum.
    return nullptr;
}

void SetSystemFactory(SystemFactory factory)
{
    systemFactory.store(factory);
}

ISystem* CreateDefaultSystem()
{
    // One load serves both the test and the call, so a concurrent SetSystemFactory cannot swap in
    // null between them. A null returned by the factory is passed on, with no fallback to OpenGL.
    if (SystemFactory factory = systemFactory.load())
        return factory();
    return CreateSystem(EBackend::OpenGLWindow);
}

} // namespace Platform::Gfx
