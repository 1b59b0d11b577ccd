#pragma once
// The graphics device layer: the small set of device operations the rasterizer
// needs, shaped like the device it was written for (objects, render and sampler
// states, streams, locks, event queries, present and reset), with every value
// in the layer's own codes. No GL value crosses this header.
//
// Conventions kept for the code above (docs/gfx-layer.md): depth range 0..1,
// texture v = 0 at the top, y down in viewports and scissor rectangles,
// clockwise front faces, packed colours as A8R8G8B8 words.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Gfx {

// Pixel formats the device knows. The engine maps its own format codes onto these.
enum class EFormat : std::uint32_t {
    Unknown = 0,
    L8,
    A8L8,
    A8R8G8B8,
    A8B8G8R8,
    X8R8G8B8,
    X8B8G8R8,
    R5G6B5,
    X1R5G5B5,
    D32,
    D24X8,
    D24S8,
    D16,
    DXT1,
    DXT2,
    DXT3,
    DXT4,
    DXT5,
    R16F,
    R32F,
    G16R16F,
    G32R32F,
    A16B16G16R16F,
    NullTarget, // a colour target that stores nothing (depth-only passes)
};

enum class EResult : std::int32_t {
    Ok = 0,
    NotReady,       // a query whose commands have not finished
    DeviceLost,     // lost and not resettable yet
    DeviceNotReset, // lost; Reset may now be called
    Error,
};

// Objects are named by typed ids; None (0) is no object.
enum class BufferId : std::uint32_t { None = 0 };
enum class TextureId : std::uint32_t { None = 0 };
enum class SurfaceId : std::uint32_t { None = 0 };
enum class DeclarationId : std::uint32_t { None = 0 };
enum class ShaderId : std::uint32_t { None = 0 };
enum class QueryId : std::uint32_t { None = 0 };

struct SDisplayModeDesc {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0;
    EFormat format = EFormat::X8R8G8B8;
};

struct SPresentParams {
    void* window = nullptr; // SDL_Window for the windowed back end; ignored otherwise
    std::uint32_t backBufferWidth = 0;
    std::uint32_t backBufferHeight = 0;
    EFormat backBufferFormat = EFormat::X8R8G8B8;
    std::uint32_t backBufferCount = 2;
    bool windowed = true;
    bool verticalSync = false;
    bool autoDepthStencil = true;
    EFormat depthStencilFormat = EFormat::D24S8;
};

// Stencil capability bits.
constexpr std::uint32_t kStencilCapKeep = 0x1;
constexpr std::uint32_t kStencilCapZero = 0x2;
constexpr std::uint32_t kStencilCapReplace = 0x4;
constexpr std::uint32_t kStencilCapIncrSat = 0x8;
constexpr std::uint32_t kStencilCapDecrSat = 0x10;
constexpr std::uint32_t kStencilCapInvert = 0x20;
constexpr std::uint32_t kStencilCapIncr = 0x40;
constexpr std::uint32_t kStencilCapDecr = 0x80;
constexpr std::uint32_t kStencilCapTwoSided = 0x100;
// Raster capability bits.
constexpr std::uint32_t kRasterCapScissorTest = 0x1000;
constexpr std::uint32_t kRasterCapAnisotropy = 0x20000;
// Primitive miscellaneous capability bits.
constexpr std::uint32_t kMiscCapColorWriteEnable = 0x80;
constexpr std::uint32_t kMiscCapIndependentWriteMasks = 0x4000;
constexpr std::uint32_t kMiscCapMrtPostPixelShaderBlending = 0x80000;

struct SCaps {
    std::uint32_t vertexShaderVersion = 0; // major in bits 8..15, minor in 0..7
    std::uint32_t pixelShaderVersion = 0;
    std::uint32_t maxSimultaneousTextures = 0;
    std::uint32_t numSimultaneousRTs = 0;
    std::uint32_t maxUserClipPlanes = 0;
    std::uint32_t maxAnisotropy = 1;
    std::uint32_t maxTextureSize = 0;
    std::uint32_t stencilCaps = 0;
    std::uint32_t rasterCaps = 0;
    std::uint32_t primitiveMiscCaps = 0;
    bool nonPow2Conditional = false;
    bool compressedTextures = false; // DXT1..DXT5 can be created
};

constexpr std::uint32_t MakeShaderVersion(std::uint32_t major, std::uint32_t minor)
{
    return (major << 8) | minor;
}

// Buffers --------------------------------------------------------------------

enum class EBufferKind : std::uint8_t { Vertex, Index };
enum class EIndexFormat : std::uint8_t { U16, U32 };

struct SBufferDesc {
    EBufferKind kind = EBufferKind::Vertex;
    std::uint32_t bytes = 0;
    bool dynamic = false; // rewritten often; the contents do not survive a reset
    EIndexFormat indexFormat = EIndexFormat::U16;
};

// Lock flags for buffers and texture levels.
constexpr std::uint32_t kLockDiscard = 0x1;     // the old contents may go
constexpr std::uint32_t kLockNoOverwrite = 0x2; // the caller writes only what no pending draw reads
constexpr std::uint32_t kLockReadOnly = 0x4;

// Textures and surfaces ----------------------------------------------------------

enum class ETextureType : std::uint8_t { Texture2D, Cube };

// Cube faces in the device's order.
enum class ECubeFace : std::uint32_t { PositiveX = 0, NegativeX, PositiveY, NegativeY, PositiveZ, NegativeZ };

constexpr std::uint32_t kUsageRenderTarget = 0x1;
constexpr std::uint32_t kUsageDepthStencil = 0x2;
constexpr std::uint32_t kUsageDynamic = 0x4;
constexpr std::uint32_t kUsageAutoMipmap = 0x8;

struct STextureDesc {
    ETextureType type = ETextureType::Texture2D;
    std::uint32_t width = 0;
    std::uint32_t height = 0; // equal to the width for a cube
    std::uint32_t levels = 1; // 0: the whole chain down to 1x1
    EFormat format = EFormat::A8R8G8B8;
    std::uint32_t usage = 0;
};

struct SLockedRect {
    void* bits = nullptr;
    std::uint32_t pitch = 0; // bytes per row; per row of 4x4 blocks for DXT formats
};

struct SRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The largest texture side either back end offers: what the recording device
// accepts, the GL device accepts too.
constexpr std::uint32_t kMaxTextureSize = 16384;
// The most bytes one buffer or one texture level may hold on either back end.
constexpr std::uint64_t kMaxObjectBytes = 0x7FFFFFFF;

// Pitch and size of one level in bytes, computed in 64 bits; 0 for an unknown format.
std::uint64_t GetLevelPitch(EFormat format, std::uint32_t width);
std::uint64_t GetLevelBytes(EFormat format, std::uint32_t width, std::uint32_t height);
bool IsCompressedFormat(EFormat format);
bool IsDepthFormat(EFormat format);
std::uint32_t GetMipLevelCount(std::uint32_t width, std::uint32_t height);
// Bytes of every level of every face (levels 0: the whole chain), in 64 bits; 0 for an unknown format.
std::uint64_t GetTextureBytes(const STextureDesc& desc);

// Vertex declarations --------------------------------------------------------------

enum class EDeclType : std::uint8_t { Float1, Float2, Float3, Float4, Color, UByte4, UByte4N, Short2, Short4 };

// Semantics; a vertex shader input named a_<SEMANTIC><index> (a_POSITION0,
// a_TEXCOORD3, a_COLOR1 ...) reads the element of that usage and index.
enum class EDeclUsage : std::uint8_t {
    Position,
    BlendWeight,
    BlendIndices,
    Normal,
    TexCoord,
    Tangent,
    Binormal,
    Color,
    Count
};
const char* GetSemanticName(EDeclUsage usage);
constexpr std::uint32_t kMaxUsageIndex = 8;
constexpr std::uint32_t kMaxVertexElements = 16;
constexpr std::uint32_t kMaxStreams = 4;

struct SVertexElement {
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    EDeclType type = EDeclType::Float3;
    EDeclUsage usage = EDeclUsage::Position;
    std::uint8_t usageIndex = 0;
};

// Stream frequency words (SetStreamSourceFreq): stream 0 with kStreamIndexedData | n
// draws n instances; streams with kStreamInstanceData | 1 advance once per instance.
constexpr std::uint32_t kStreamIndexedData = 1u << 30;
constexpr std::uint32_t kStreamInstanceData = 2u << 30;

// Shaders --------------------------------------------------------------------------

enum class EShaderStage : std::uint8_t { Vertex, Pixel };
constexpr std::uint32_t kVertexConstantCount = 256; // float4 registers
constexpr std::uint32_t kPixelConstantCount = 224;
constexpr std::uint32_t kIntConstantCount = 16; // int4 registers per stage
constexpr std::uint32_t kBoolConstantCount = 16;
constexpr std::uint32_t kMaxTextureStages = 8;
constexpr std::uint32_t kMaxRenderTargets = 4;
constexpr std::uint32_t kMaxClipPlanes = 6;

// Render and sampler states ------------------------------------------------------

enum class ERenderState : std::uint32_t {
    ZEnable,            // bool
    ZWriteEnable,       // bool
    ZFunc,              // ECompare
    CullMode,           // ECull
    FillMode,           // EFill
    AlphaTestEnable,    // bool
    AlphaFunc,          // ECompare
    AlphaRef,           // 0..255
    AlphaBlendEnable,   // bool
    SrcBlend,           // EBlend
    DestBlend,          // EBlend
    BlendOp,            // EBlendOp
    ScissorTestEnable,  // bool
    StencilEnable,      // bool
    TwoSidedStencilMode, // bool
    StencilFail,        // EStencilOp, clockwise (front) faces
    StencilZFail,
    StencilPass,
    StencilFunc,        // ECompare
    CcwStencilFail,     // the same for counter-clockwise faces
    CcwStencilZFail,
    CcwStencilPass,
    CcwStencilFunc,
    StencilRef,         // 0..255
    StencilMask,
    StencilWriteMask,
    DepthBias,           // float bits, in depth units
    SlopeScaleDepthBias, // float bits
    ClipPlaneEnable,     // bit i enables plane i
    ColorWriteEnable,    // kColorWrite* bits, render target 0
    ColorWriteEnable1,
    ColorWriteEnable2,
    ColorWriteEnable3,
    Count
};

enum class ECompare : std::uint32_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class EStencilOp : std::uint32_t { Keep, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };
enum class EBlend : std::uint32_t {
    Zero,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor
};
enum class EBlendOp : std::uint32_t { Add, Subtract, RevSubtract, Min, Max };
enum class ECull : std::uint32_t { None, Clockwise, CounterClockwise };
enum class EFill : std::uint32_t { Solid, Wireframe };

constexpr std::uint32_t kColorWriteRed = 0x1;
constexpr std::uint32_t kColorWriteGreen = 0x2;
constexpr std::uint32_t kColorWriteBlue = 0x4;
constexpr std::uint32_t kColorWriteAlpha = 0x8;
constexpr std::uint32_t kColorWriteAll = 0xF;

enum class ESamplerState : std::uint32_t {
    AddressU,      // ETextureAddress
    AddressV,
    AddressW,
    MagFilter,     // ETextureFilter
    MinFilter,
    MipFilter,
    MaxAnisotropy, // 1..caps
    MipLodBias,    // float bits
    MaxMipLevel,   // most detailed level used
    Count
};
enum class ETextureAddress : std::uint32_t { Wrap, Mirror, Clamp, Border };
enum class ETextureFilter : std::uint32_t { None, Point, Linear, Anisotropic };

std::uint32_t FloatBits(float value);
float BitsToFloat(std::uint32_t bits);

// Draws ----------------------------------------------------------------------------

enum class EPrimitive : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip, TriangleFan };
// Vertices (or indices) a draw of primitiveCount primitives reads.
std::uint64_t GetPrimitiveVertexCount(EPrimitive primitive, std::uint32_t primitiveCount);

struct SViewport {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

constexpr std::uint32_t kClearTarget = 0x1;
constexpr std::uint32_t kClearDepth = 0x2;
constexpr std::uint32_t kClearStencil = 0x4;

// A context for a loader thread, sharing objects with the device. Made on the
// main thread; MakeCurrent and ReleaseCurrent run on the loader thread. Objects
// created while it is current are complete before their id is returned.
class ILoaderContext {
public:
    virtual ~ILoaderContext() = default;
    virtual bool MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
};

// The device. Every call is made on the thread that created it, except object
// creation (buffers with data, textures and their locks, shaders, queries),
// which a thread holding a current loader context may also do.
class IDevice {
public:
    virtual ~IDevice() = default;

    virtual bool GetCaps(SCaps& caps) = 0;
    virtual const char* GetRendererName() = 0;

    // Scene, present and loss.
    virtual bool BeginScene() = 0;
    virtual bool EndScene() = 0;
    virtual EResult Present() = 0;
    virtual EResult TestCooperativeLevel() = 0;
    // Every object survives; the back buffer and its depth take the new size.
    virtual EResult Reset(const SPresentParams& params) = 0;
    // Reports the device lost at the next Present, as a mode change would (tests).
    virtual void ForceLost() = 0;
    virtual void Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) = 0;

    // Surfaces: each id returned holds a reference that ReleaseSurface gives back.
    virtual SurfaceId GetRenderTarget(std::uint32_t index) = 0;
    virtual SurfaceId GetDepthStencilSurface() = 0;
    virtual SurfaceId GetTextureSurface(TextureId texture, ECubeFace face, std::uint32_t level) = 0;
    virtual SurfaceId CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, EFormat format) = 0;
    virtual void ReleaseSurface(SurfaceId surface) = 0;
    virtual bool SetRenderTarget(std::uint32_t index, SurfaceId surface) = 0;
    virtual bool SetDepthStencilSurface(SurfaceId surface) = 0;
    // Copies a rectangle of a colour surface as A8R8G8B8 rows, top row first.
    virtual bool ReadSurface(SurfaceId surface, const SRect& rect, void* pixels, std::uint32_t pitch) = 0;
    // Copies (and scales) between colour surfaces, or between depth surfaces of one size.
    virtual bool StretchRect(SurfaceId source, const SRect* sourceRect, SurfaceId dest, const SRect* destRect,
                             ETextureFilter filter) = 0;

    // Buffers. bytes 0 in a lock means up to the end.
    virtual BufferId CreateBuffer(const SBufferDesc& desc, const void* initialData) = 0;
    virtual void* LockBuffer(BufferId buffer, std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags) = 0;
    virtual bool UnlockBuffer(BufferId buffer) = 0;
    virtual void ReleaseBuffer(BufferId buffer) = 0;

    // Textures. A lock covers one whole level of one face.
    virtual TextureId CreateTexture(const STextureDesc& desc) = 0;
    virtual bool LockTexture(TextureId texture, ECubeFace face, std::uint32_t level, std::uint32_t flags,
                             SLockedRect& locked) = 0;
    virtual bool UnlockTexture(TextureId texture, ECubeFace face, std::uint32_t level) = 0;
    virtual bool GetTextureDesc(TextureId texture, STextureDesc& desc) = 0;
    virtual void GenerateMipmaps(TextureId texture) = 0;
    virtual void ReleaseTexture(TextureId texture) = 0;

    virtual DeclarationId CreateVertexDeclaration(const SVertexElement* elements, std::uint32_t count) = 0;
    virtual void ReleaseVertexDeclaration(DeclarationId declaration) = 0;

    // Shaders from GLSL source without #version; defines is a block of "#define"
    // lines put in front of it. The log receives the compiler's complaints.
    virtual ShaderId CompileShader(EShaderStage stage, const char* source, std::size_t length, const char* defines,
                                   std::string* log) = 0;
    // The code of a compiled shader as CreateShaderFromCode takes it back (caches).
    virtual bool GetShaderCode(ShaderId shader, std::vector<std::uint8_t>& code) = 0;
    virtual ShaderId CreateShaderFromCode(EShaderStage stage, const void* code, std::size_t bytes) = 0;
    virtual void ReleaseShader(ShaderId shader) = 0;
    virtual void SetVertexShader(ShaderId shader) = 0;
    virtual void SetPixelShader(ShaderId shader) = 0;

    // Constant registers; false when the range leaves the register file.
    virtual bool SetShaderConstantF(EShaderStage stage, std::uint32_t start, const float* values,
                                    std::uint32_t vec4Count) = 0;
    virtual bool SetShaderConstantI(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                    std::uint32_t int4Count) = 0;
    virtual bool SetShaderConstantB(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                    std::uint32_t count) = 0;

    virtual void SetRenderState(ERenderState state, std::uint32_t value) = 0;
    virtual void SetSamplerState(std::uint32_t stage, ESamplerState state, std::uint32_t value) = 0;
    virtual void SetTexture(std::uint32_t stage, TextureId texture) = 0;
    // A plane in clip space (a, b, c, d): points with a x + b y + c z + d w < 0 are clipped.
    virtual void SetClipPlane(std::uint32_t index, const float plane[4]) = 0;
    virtual void SetViewport(const SViewport& viewport) = 0;
    virtual void SetScissorRect(const SRect& rect) = 0;

    virtual void SetStreamSource(std::uint32_t stream, BufferId buffer, std::uint32_t offset, std::uint32_t stride) = 0;
    virtual void SetStreamSourceFreq(std::uint32_t stream, std::uint32_t frequency) = 0;
    virtual void SetIndices(BufferId buffer) = 0;
    virtual void SetVertexDeclaration(DeclarationId declaration) = 0;

    virtual bool DrawPrimitive(EPrimitive primitive, std::uint32_t startVertex, std::uint32_t primitiveCount) = 0;
    virtual bool DrawIndexedPrimitive(EPrimitive primitive, std::int32_t baseVertex, std::uint32_t minIndex,
                                      std::uint32_t vertexCount, std::uint32_t startIndex,
                                      std::uint32_t primitiveCount) = 0;
    virtual bool DrawPrimitiveUP(EPrimitive primitive, std::uint32_t primitiveCount, const void* vertices,
                                 std::uint32_t stride) = 0;

    // Event queries: Issue puts an end marker; GetQueryData says whether the
    // commands before it have finished (Ok) or not (NotReady).
    virtual QueryId CreateEventQuery() = 0;
    virtual bool IssueQuery(QueryId query) = 0;
    virtual EResult GetQueryData(QueryId query, bool flush) = 0;
    virtual void ReleaseQuery(QueryId query) = 0;

    // Null when this back end cannot share objects with another thread.
    virtual ILoaderContext* CreateLoaderContext() = 0;
};

// The adapter: display modes and device creation.
class ISystem {
public:
    virtual ~ISystem() = default;
    virtual bool GetDesktopMode(SDisplayModeDesc& mode) = 0;
    virtual std::uint32_t GetModeCount(EFormat format) = 0;
    virtual bool GetMode(EFormat format, std::uint32_t index, SDisplayModeDesc& mode) = 0;
    virtual bool CheckRenderTargetFormat(EFormat adapterFormat, EFormat format) = 0;
    // Null on failure.
    virtual IDevice* CreateDevice(const SPresentParams& params) = 0;
};

enum class EBackend : std::uint8_t {
    OpenGLWindow,      // a GL 3.3 core context on the SDL window of the present parameters
    OpenGLSurfaceless, // EGL without any surface (tools, render tests)
    Recording,         // no GPU: records every call (unit tests)
};

ISystem* CreateSystem(EBackend backend);

// What CreateDefaultSystem makes; tests and tools choose before the engine starts.
using SystemFactory = ISystem* (*)();
void SetSystemFactory(SystemFactory factory); // null: the windowed GL back end
ISystem* CreateDefaultSystem();

} // namespace Platform::Gfx
