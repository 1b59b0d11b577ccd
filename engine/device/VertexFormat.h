#pragma once
// Vertex format masks: one 32-bit mask names every vertex layout. Elements are
// interleaved in increasing bit order; the top four bits widen position,
// normal, tangent and binormal to 16 bytes without changing their type.
// A declaration turns one or two masks into the device's vertex-array setup
// over up to three streams.

#include "engine/device/EngineManaged.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CRasterizerStateCache;

enum EVertexFormatBits : std::uint32_t {
    VF_POSITION = 0x2,
    VF_BLEND_WEIGHTS = 0x4,
    VF_BLEND_INDICES = 0x8,
    VF_NORMAL = 0x10,
    VF_TANGENT = 0x20,
    VF_BINORMAL = 0x40,
    VF_COLOR0 = 0x80,
    VF_TEXCOORD0 = 0x100,
    VF_TEXCOORD1 = 0x200,
    VF_TEXCOORD2 = 0x400,
    VF_TEXCOORD3 = 0x800,
    VF_TEXCOORD4 = 0x1000,
    VF_TEXCOORD5 = 0x2000,
    VF_TEXCOORD6 = 0x4000,
    VF_TEXCOORD7 = 0x8000,
    VF_COLOR1 = 0x10000,
    VF_ELEMENT_BITS = 0x1FFFE,
    VF_WIDE_POSITION = 0x10000000,
    VF_WIDE_NORMAL = 0x20000000,
    VF_WIDE_TANGENT = 0x40000000,
    VF_WIDE_BINORMAL = 0x80000000,
};

// Layouts with a fixed meaning elsewhere.
constexpr std::uint32_t kFormatPosition = 0x2;
constexpr std::uint32_t kFormatLine = 0x82;          // position, colour 0
constexpr std::uint32_t kFormatScreenQuad = 0x182;   // position, colour 0, texture coordinate 0
constexpr std::uint32_t kFormatViewRayQuad = 0x302;  // position, texture coordinates 0 and 1
constexpr std::uint32_t kFormatInstance = 0x1F000;   // texture coordinates 4 to 7, colour 1
constexpr std::uint32_t kFormatSkin = 0xF0000072;    // position, normal, tangent, binormal, 16 bytes each
constexpr std::uint32_t kMaxDeclarationElements = 16;

// Intermediate element kinds of a build.
enum EVertexElementKind : std::uint32_t {
    VEK_POSITION = 0,
    VEK_BLEND_WEIGHTS = 1,
    VEK_BLEND_INDICES = 2,
    VEK_NORMAL = 3,
    VEK_TANGENT = 4,
    VEK_BINORMAL = 5,
    VEK_COLOR = 6,
    VEK_TEXCOORD2 = 7,
    VEK_TEXCOORD4 = 8,
};

// Bytes of one element bit within mask (its width flag applies); 0 when the bit is not in the mask.
std::uint32_t GetVertexElementSize(std::uint32_t mask, std::uint32_t bit);
std::uint32_t GetVertexSize(std::uint32_t mask);
std::uint32_t GetVertexElementCount(std::uint32_t mask);
// The n-th set element bit counting from bit 0 upward, or 0.
std::uint32_t GetNthFormatBit(std::uint32_t mask, std::uint32_t n);
std::uint32_t GetVertexElementKind(std::uint32_t bit);
std::uint32_t GetVertexElementUsageIndex(std::uint32_t bit);
Platform::Gfx::EDeclType GetDeclType(std::uint32_t kind);
Platform::Gfx::EDeclUsage GetDeclUsage(std::uint32_t kind);

struct SVertexDeclElement {
    std::uint32_t kind = 0;
    std::uint32_t stream = 0;
    std::uint32_t offset = 0;
    std::uint32_t usageIndex = 0;
    bool operator==(const SVertexDeclElement&) const = default;
};

class CVertexDeclaration : public IEngineManaged {
public:
    explicit CVertexDeclaration(CRasterizerStateCache* cache);
    ~CVertexDeclaration() override;
    CVertexDeclaration(const CVertexDeclaration&) = delete;
    CVertexDeclaration& operator=(const CVertexDeclaration&) = delete;

    // Elements of the vertex mask; those also in the stream mask come from
    // stream 1, and with duplicate again from stream 2 with the next usage index.
    bool Build(std::uint32_t vertexMask, std::uint32_t streamMask, bool duplicate);
    // The vertex mask in stream 0, the instance mask in stream 1; the masks must not overlap.
    bool BuildInstanced(std::uint32_t vertexMask, std::uint32_t instanceMask);
    // Turns the element list into the device declaration.
    bool Create();

    bool IsValid() const { return valid; }
    std::uint32_t GetStride() const { return stride; }
    const std::vector<SVertexDeclElement>& GetElements() const { return elements; }
    Platform::Gfx::DeclarationId GetDeviceDeclaration() const { return declaration; }

private:
    bool BuildElements(std::uint32_t vertexMask, std::uint32_t streamMask, bool duplicate);
    void ReleaseDeviceDeclaration();

    CRasterizerStateCache* cache;
    bool valid = false;
    std::vector<SVertexDeclElement> elements;
    std::uint32_t stride = 0;
    Platform::Gfx::DeclarationId declaration = Platform::Gfx::DeclarationId::None;
};

// The seven declarations a model instance takes for one mesh; all must build.
struct SMeshDeclarations {
    CVertexDeclaration* declarations[7] = {};
};
bool GetMeshDeclarations(CRasterizerStateCache& cache, std::uint32_t meshMask, bool skinned, SMeshDeclarations& out);

} // namespace Engine
