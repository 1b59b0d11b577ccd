/*
 * Turns vertex format masks into element sizes, offsets and device vertex declarations.
 * BuildElements walks the set bits from lowest to highest, gives each a stream and an offset, and
 * Create converts the list into a device object through the cache's device. The free functions are
 * lookups from a bit to its size, kind and usage. GetMeshDeclarations then asks the cache for the
 * set of declarations one mesh needs.
 */
#include "engine/device/VertexFormat.h"

#include "engine/device/RasterizerStateCache.h"

#include <algorithm>
#include <bit>

namespace Engine {

namespace Gfx = Platform::Gfx;

// The wide flags in the mask enlarge an element from 12 to 16 bytes, so the size depends on the
// whole mask and not just on the bit.
std::uint32_t GetVertexElementSize(std::uint32_t mask, std::uint32_t bit)
{
    if ((mask & bit) == 0)
        return 0;
    switch (bit) {
    case VF_POSITION: return (mask & VF_WIDE_POSITION) ? 16 : 12;
    case VF_NORMAL: return (mask & VF_WIDE_NORMAL) ? 16 : 12;
    case VF_TANGENT: return (mask & VF_WIDE_TANGENT) ? 16 : 12;
    case VF_BINORMAL: return (mask & VF_WIDE_BINORMAL) ? 16 : 12;
    case VF_BLEND_WEIGHTS: return 16;
    case VF_BLEND_INDICES:
    case VF_COLOR0:
    case VF_COLOR1: return 4;
    case VF_TEXCOORD0:
    case VF_TEXCOORD1:
    case VF_TEXCOORD2:
    case VF_TEXCOORD3: return 8;
    case VF_TEXCOORD4:
    case VF_TEXCOORD5:
    case VF_TEXCOORD6:
    case VF_TEXCOORD7: return 16;
    default: return 0;
    }
}

std::uint32_t GetVertexSize(std::uint32_t mask)
{
    std::uint32_t size = 0;
    // Visits single bits up to VF_COLOR1, so a new element bit must lie within this range to be
    // counted. Position, normal and one two-float coordinate give 12 + 12 + 8 = 32.
    for (std::uint32_t bit = VF_POSITION; bit <= VF_COLOR1; bit <<= 1)
        size += GetVertexElementSize(mask, bit);
    return size;
}

std::uint32_t GetVertexElementCount(std::uint32_t mask)
{
    // The wide flags are masked out because they alter elements and are not elements themselves.
    return static_cast<std::uint32_t>(std::popcount(mask & VF_ELEMENT_BITS));
}

std::uint32_t GetNthFormatBit(std::uint32_t mask, std::uint32_t n)
{
    std::uint32_t rest = mask & VF_ELEMENT_BITS;
    // Each step clears the lowest set bit, and the return isolates the lowest one left. For 10110
    // in binary and n = 1, the first step leaves 10100 and the result is 00100. When n is past the
    // last element the result is 0.
    for (; rest != 0; rest &= rest - 1) {
        if (n-- == 0)
            return rest & (~rest + 1);
    }
    return 0;
}

std::uint32_t GetVertexElementKind(std::uint32_t bit)
{
    switch (bit) {
    case VF_BLEND_WEIGHTS: return VEK_BLEND_WEIGHTS;
    case VF_BLEND_INDICES: return VEK_BLEND_INDICES;
    case VF_NORMAL: return VEK_NORMAL;
    case VF_TANGENT: return VEK_TANGENT;
    case VF_BINORMAL: return VEK_BINORMAL;
    case VF_COLOR0:
    case VF_COLOR1: return VEK_COLOR;
    case VF_TEXCOORD0:
    case VF_TEXCOORD1:
    case VF_TEXCOORD2:
    case VF_TEXCOORD3: return VEK_TEXCOORD2;
    case VF_TEXCOORD4:
    case VF_TEXCOORD5:
    case VF_TEXCOORD6:
    case VF_TEXCOORD7: return VEK_TEXCOORD4;
    default: return VEK_POSITION;
    }
}

// Separates elements that share a usage: both texture coordinate kinds map to TexCoord, so their
// indices run through 0 to 7 without a clash.
std::uint32_t GetVertexElementUsageIndex(std::uint32_t bit)
{
    switch (bit) {
    case VF_TEXCOORD1:
    case VF_COLOR1: return 1;
    case VF_TEXCOORD2: return 2;
    case VF_TEXCOORD3: return 3;
    case VF_TEXCOORD4: return 4;
    case VF_TEXCOORD5: return 5;
    case VF_TEXCOORD6: return 6;
    case VF_TEXCOORD7: return 7;
    default: return 0;
    }
}

Gfx::EDeclType GetDeclType(std::uint32_t kind)
{
    switch (kind) {
    case VEK_BLEND_WEIGHTS:
    case VEK_TEXCOORD4: return Gfx::EDeclType::Float4;
    case VEK_BLEND_INDICES: return Gfx::EDeclType::UByte4;
    case VEK_COLOR: return Gfx::EDeclType::Color;
    case VEK_TEXCOORD2: return Gfx::EDeclType::Float2;
    // Position, normal, tangent and binormal are read as three floats even when a wide flag gives
    // them 16 bytes; the flag affects only offsets and stride.
    default: return Gfx::EDeclType::Float3;
    }
}

Gfx::EDeclUsage GetDeclUsage(std::uint32_t kind)
{
    switch (kind) {
    case VEK_BLEND_WEIGHTS: return Gfx::EDeclUsage::BlendWeight;
    case VEK_BLEND_INDICES: return Gfx::EDeclUsage::BlendIndices;
    case VEK_NORMAL: return Gfx::EDeclUsage::Normal;
    case VEK_TANGENT: return Gfx::EDeclUsage::Tangent;
    case VEK_BINORMAL: return Gfx::EDeclUsage::Binormal;
    case VEK_COLOR: return Gfx::EDeclUsage::Color;
    case VEK_TEXCOORD2:
    case VEK_TEXCOORD4: return Gfx::EDeclUsage::TexCoord;
    default: return Gfx::EDeclUsage::Position;
    }
}

CVertexDeclaration::CVertexDeclaration(CRasterizerStateCache* cache)
    : IEngineManaged(cache ? cache->GetRasterizer() : nullptr), cache(cache)
{
}

CVertexDeclaration::~CVertexDeclaration()
{
    ReleaseDeviceDeclaration();
}

// Safe to repeat, since the id is reset to None. Without a cache or device the id is just
// forgotten.
void CVertexDeclaration::ReleaseDeviceDeclaration()
{
    if (declaration != Gfx::DeclarationId::None) {
        if (Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr)
            device->ReleaseVertexDeclaration(declaration);
        declaration = Gfx::DeclarationId::None;
    }
}

bool CVertexDeclaration::BuildElements(std::uint32_t vertexMask, std::uint32_t streamMask, bool duplicate)
{
    const std::uint32_t unionMask = vertexMask | streamMask;
    const std::uint32_t unionCount = GetVertexElementCount(unionMask);
    // With duplicate set, each stream 1 element appears a second time for stream 2 and counts
    // towards the limit.
    const std::uint32_t count = unionCount + (duplicate ? GetVertexElementCount(streamMask) : 0);
    elements.clear();
    if (count > kMaxDeclarationElements) {
        valid = false;
        return false;
    }
    elements.reserve(count);
    // The size of the combined vertex, counting shared elements once; it is not the stride of a
    // single stream.
    stride = GetVertexSize(unionMask);
    std::uint32_t offset0 = 0;
    std::uint32_t offset1 = 0;
    for (std::uint32_t n = 0; n < unionCount; ++n) {
        const std::uint32_t bit = GetNthFormatBit(unionMask, n);
        // The stream mask wins: with position and VF_COLOR1 in vertexMask and position in
        // streamMask, position comes from stream 1 at offset 0 and the colour from stream 0 at
        // offset 12.
        const bool fromStream1 = (streamMask & bit) != 0;
        SVertexDeclElement element;
        element.kind = GetVertexElementKind(bit);
        element.stream = fromStream1 ? 1 : 0;
        element.offset = fromStream1 ? offset1 : offset0;
        element.usageIndex = GetVertexElementUsageIndex(bit);
        elements.push_back(element);
        // The copy keeps the offset but reads stream 2 under the next usage index, so a shader
        // sees position 0 and position 1 from two buffers of the same layout.
        if (duplicate && fromStream1) {
            SVertexDeclElement previous = element;
            previous.stream = 2;
            previous.usageIndex += 1;
            elements.push_back(previous);
        }
        // A bit in both masks is read from stream 1 but keeps its room in stream 0.
        offset0 += GetVertexElementSize(vertexMask, bit);
        offset1 += GetVertexElementSize(streamMask, bit);
    }
    // Groups the elements by stream. The sort must be stable to keep the offsets rising within
    // each stream.
    std::stable_sort(elements.begin(), elements.end(),
                     [](const SVertexDeclElement& a, const SVertexDeclElement& b) { return a.stream < b.stream; });
    return true;
}

bool CVertexDeclaration::Build(std::uint32_t vertexMask, std::uint32_t streamMask, bool duplicate)
{
    if (!BuildElements(vertexMask, streamMask, duplicate))
        return false;
    // The element list is kept even when the device object could not be created; valid tells the
    // two cases apart.
    valid = Create();
    return valid;
}

bool CVertexDeclaration::BuildInstanced(std::uint32_t vertexMask, std::uint32_t instanceMask)
{
    // An element in both masks would be taken from the instance stream instead of the vertex
    // stream, so overlap is refused. Shared wide flags do not count as overlap.
    if ((vertexMask & instanceMask & VF_ELEMENT_BITS) != 0 || !BuildElements(vertexMask, instanceMask, false)) {
        elements.clear();
        valid = false;
        return false;
    }
    valid = Create();
    return valid;
}

bool CVertexDeclaration::Create()
{
    // Releasing first lets a declaration be built again without leaking the earlier device object.
    ReleaseDeviceDeclaration();
    Gfx::IDevice* device = cache ? cache->GetDevice() : nullptr;
    // The size check also keeps the loop below within the fixed array.
    if (!device || elements.size() > kMaxDeclarationElements)
        return false;
    Gfx::SVertexElement deviceElements[kMaxDeclarationElements];
    std::uint32_t count = 0;
    for (const SVertexDeclElement& element : elements) {
        Gfx::SVertexElement& out = deviceElements[count++];
        out.stream = static_cast<std::uint16_t>(element.stream);
        out.offset = static_cast<std::uint16_t>(element.offset);
        out.type = GetDeclType(element.kind);
        out.usage = GetDeclUsage(element.kind);
        out.usageIndex = static_cast<std::uint8_t>(element.usageIndex);
    }
    declaration = device->CreateVertexDeclaration(deviceElements, count);
    return declaration != Gfx::DeclarationId::None;
}

bool GetMeshDeclarations(CRasterizerStateCache& cache, std::uint32_t meshMask, bool skinned, SMeshDeclarations& out)
{
    constexpr std::uint32_t kSkinRequired =
        VF_POSITION | VF_BLEND_WEIGHTS | VF_BLEND_INDICES | VF_NORMAL | VF_TANGENT | VF_BINORMAL;
    out = SMeshDeclarations();
    // Every required bit must be present; extra ones are allowed. On failure the caller gets the
    // default-constructed set.
    if (skinned && (meshMask & kSkinRequired) != kSkinRequired)
        return false;
    if (skinned) {
        // Slot 0 passes duplicate, so the skinned elements are read from streams 1 and 2, while
        // slot 3 reads them from stream 1 alone.
        out.declarations[0] = cache.GetVertexDeclaration(meshMask, kFormatSkin, true);
        out.declarations[3] = cache.GetVertexDeclaration(meshMask, kFormatSkin, false);
        out.declarations[4] = cache.GetVertexDeclaration(kFormatSkin, 0, false);
        out.declarations[6] = cache.GetInstancedVertexDeclaration(kFormatSkin, kFormatInstance);
    } else {
        out.declarations[0] = cache.GetVertexDeclaration(meshMask, 0, false);
        // Without skinning there is no second stream, so slots 0 and 3 share one declaration.
        out.declarations[3] = out.declarations[0];
        out.declarations[4] = cache.GetVertexDeclaration(kFormatPosition, 0, false);
        out.declarations[6] = cache.GetInstancedVertexDeclaration(kFormatPosition, kFormatInstance);
    }
    out.declarations[1] = cache.GetVertexDeclaration(meshMask, 0, false);
    out.declarations[2] = cache.GetVertexDeclaration(kFormatPosition, 0, false);
    out.declarations[5] = cache.GetInstancedVertexDeclaration(meshMask, kFormatInstance);
    // All or nothing: a single missing declaration empties the whole set, so a true result means
    // that no slot is null.
    for (CVertexDeclaration* declaration : out.declarations) {
        if (!declaration) {
            out = SMeshDeclarations();
            return false;
        }
    }
    return true;
}

} // namespace Engine
