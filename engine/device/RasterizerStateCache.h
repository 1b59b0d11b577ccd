#pragma once
// The rasterizer's mirror of the device: every cached setter compares with
// what the device was last given and calls it only on a change; bindings hold
// one reference each; the draws refuse without their minimum state; vertex
// declarations are built once per key. Also the transforms and the constant
// registers they fill, and the factories of device buffers and fences.
// The cache is valid between SetDefaultStates and UnbindAll.

#include "core/math/Color.h"
#include "core/math/Matrix44.h"
#include "core/math/Plane.h"
#include "engine/device/GraphicsSettings.h"
#include "engine/device/StateCacheResources.h"
#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

class IFile;

namespace Engine {

class CRasterizer;
class CVertexDeclaration;
class CVertexBuffer;
class CIndexBuffer;
class CPrimitiveBuffer;
class CInstancingBuffer;
class CFence;
class CFrameBuffer;
class IEngineManaged;

// The engine's primitive codes.
enum EPrimitiveCode : std::uint32_t {
    PRIM_QUAD = 128,
    PRIM_TRIANGLE_LIST = 144,
    PRIM_TRIANGLE_STRIP = 152,
    PRIM_TRIANGLE_FAN = 160,
    PRIM_LINE_LIST = 168,
    PRIM_LINE_STRIP = 176,
    PRIM_POINT_LIST = 184,
};

// Code translations; out-of-range codes take the documented fallbacks.
Platform::Gfx::EPrimitive ToDevicePrimitive(std::uint32_t code);
// Vertices per primitive of the list codes; 0 for strips, fans and unknown codes.
std::uint32_t GetVerticesPerPrimitive(std::uint32_t code);
// Primitives that n vertices (or indices) make for the code; strips and fans share vertices.
std::uint32_t GetPrimitiveCountForVertices(std::uint32_t code, std::uint32_t n);
Platform::Gfx::ECompare ToDeviceCompare(std::uint32_t code);
Platform::Gfx::EStencilOp ToDeviceStencilOp(std::uint32_t code);
Platform::Gfx::EBlend ToDeviceSourceBlend(std::uint32_t code);
Platform::Gfx::EBlend ToDeviceDestBlend(std::uint32_t code);
Platform::Gfx::ECull ToDeviceCull(std::uint32_t mode);
// The engine's 8 red, 4 green, 2 blue, 1 alpha into the device's bits.
std::uint32_t ToDeviceColorWrite(std::uint32_t mask);
Platform::Gfx::ETextureFilter ToDeviceFilter(std::uint32_t kind);
Platform::Gfx::ETextureFilter ToDeviceMipFilter(std::uint32_t kind);
Platform::Gfx::ETextureAddress ToDeviceAddress(std::uint32_t code);

// Fail, depth-fail and pass operations and the compare function.
struct SStencilOps {
    std::uint32_t fail = 0;
    std::uint32_t depthFail = 0;
    std::uint32_t pass = 0;
    std::uint32_t function = 7;
    bool operator==(const SStencilOps&) const = default;
};

struct SScissorRect {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    bool operator==(const SScissorRect&) const = default;
};

struct SSamplerCache {
    std::uint32_t addressU = 1;
    std::uint32_t addressV = 1;
    std::uint32_t addressW = 1;
    std::uint32_t minKind = 8;
    std::uint32_t magKind = 1;
};

// A texture-coordinate animation: kind 0 to 7, or 9 for none.
struct STexCoordAnim {
    std::uint32_t kind = 9;
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
constexpr std::uint32_t kTexCoordAnimNone = 9;

// Vertex registers the transforms and animations fill.
constexpr std::uint32_t kRegWorldViewProjection = 0;
constexpr std::uint32_t kRegWorldView = 4;
constexpr std::uint32_t kRegDepthRange = 8;
constexpr std::uint32_t kRegReprojection = 9;
constexpr std::uint32_t kRegSecondWorldView = 13;
constexpr std::uint32_t kRegProjection = 17;
constexpr std::uint32_t kRegIntConstant = 22;
constexpr std::uint32_t kRegTexAnimFlags = 23;    // one per stage, c23 to c30
constexpr std::uint32_t kRegWorld = 48;
constexpr std::uint32_t kRegSecondWorld = 52;
// Above every register the environment and the material types fill (the
// wind at c56, c57 and c59; the material types and the G-buffer clear at c70
// to c78).
constexpr std::uint32_t kRegTexAnimMatrices = 80; // three per stage, c80 to c103
constexpr std::uint32_t kMaxActiveClipPlanes = 4;
constexpr std::uint32_t kInstanceStride = 68;

class CRasterizerStateCache {
public:
    explicit CRasterizerStateCache(CRasterizer* owner = nullptr);
    virtual ~CRasterizerStateCache();
    CRasterizerStateCache(const CRasterizerStateCache&) = delete;
    CRasterizerStateCache& operator=(const CRasterizerStateCache&) = delete;

    // The device the cache mirrors; a change forgets the default surfaces it took.
    void SetDevice(Platform::Gfx::IDevice* device);
    Platform::Gfx::IDevice* GetDevice() const { return device; }
    void SetResources(IStateCacheResources* resources) { this->resources = resources; }
    CRasterizer* GetRasterizer() const { return owner; }
    // The screen (back-buffer) size that target resets fall back to; the
    // rasterizer answers with its display mode's.
    void SetScreenSize(std::uint32_t width, std::uint32_t height);
    virtual std::uint32_t GetScreenWidth() const { return screenWidth; }
    virtual std::uint32_t GetScreenHeight() const { return screenHeight; }

    // Waits until the card has run every command issued so far.
    virtual void ForceSync();
    // The current viewport's size and the viewport a bound target gets; the
    // rasterizer replaces them with its viewport stack.
    virtual std::uint32_t GetTargetWidth() const { return targetWidth; }
    virtual std::uint32_t GetTargetHeight() const { return targetHeight; }
    virtual void SetTargetViewport(std::uint32_t width, std::uint32_t height);
    // The back buffer's surfaces; by default taken from the device once.
    virtual Platform::Gfx::SurfaceId GetDefaultColorSurface() const;
    virtual Platform::Gfx::SurfaceId GetDefaultDepthSurface() const;

    // Frame defaults and unbinding.
    void SetDefaultStates(std::uint32_t maxAnisotropy);
    void UnbindAll();
    void ResetScissorState(std::uint32_t width, std::uint32_t height);
    void ResetStencilState();

    // Render states.
    void SetBlendFunc(std::uint32_t source, std::uint32_t dest);
    void SetDepthState(bool test, bool write, std::uint32_t function);
    void SetCullMode(std::uint32_t mode);
    void SetAlphaTest(bool enable, std::uint8_t reference);
    void SetWireframe(bool on);
    void SetColorWriteMask(std::uint32_t target, std::uint32_t mask);
    void SetScissorEnable(bool on);
    void SetScissorRect(const SScissorRect& rect);
    void SetStencilEnable(bool on);
    void SetTwoSidedStencil(bool on);
    void SetStencilOps(const SStencilOps& ops);
    void SetBackStencilOps(const SStencilOps& ops);
    void SetStencilRef(std::uint8_t value);
    void SetStencilMask(std::uint8_t value);
    void SetStencilWriteMask(std::uint8_t value);
    void SetDepthBias(float bias);
    void SetSlopeScaleDepthBias(float bias);
    void SetVSIntConstant(std::uint32_t value);

    std::uint32_t GetBlendSource() const { return blendSource; }
    std::uint32_t GetBlendDest() const { return blendDest; }
    bool GetDepthTest() const { return depthTest; }
    bool GetDepthWrite() const { return depthWrite; }
    std::uint32_t GetDepthFunction() const { return depthFunction; }
    std::uint32_t GetCullMode() const { return cullMode; }
    bool GetAlphaTest() const { return alphaTest; }
    std::uint8_t GetAlphaRef() const { return alphaRef; }
    bool GetWireframe() const { return wireframe; }
    std::uint32_t GetColorWriteMask(std::uint32_t target) const { return target < 4 ? colorWriteMasks[target] : 0; }
    bool GetScissorEnable() const { return scissorEnable; }
    const SScissorRect& GetScissorRect() const { return scissorRect; }
    bool GetStencilEnable() const { return stencilEnable; }
    bool GetTwoSidedStencil() const { return twoSidedStencil; }
    const SStencilOps& GetStencilOps() const { return stencilFront; }
    const SStencilOps& GetBackStencilOps() const { return stencilBack; }
    std::uint8_t GetStencilRef() const { return stencilRef; }
    std::uint8_t GetStencilMask() const { return stencilMask; }
    std::uint8_t GetStencilWriteMask() const { return stencilWriteMask; }
    float GetDepthBias() const { return depthBias; }
    float GetSlopeScaleDepthBias() const { return slopeScaleDepthBias; }
    std::uint32_t GetVSIntConstant() const { return vsIntConstant; }
    const SSamplerCache& GetSamplerCache(std::uint32_t stage) const { return samplers[stage & 7]; }

    // Bindings.
    void SetTexture(std::uint32_t stage, std::int32_t handle);
    void SetPixelShader(std::int32_t handle);
    void SetVertexShader(std::int32_t handle);
    void SetStreamSources(CVertexBuffer* stream0, CVertexBuffer* stream1, CVertexBuffer* stream2);
    void SetInstancedStreams(CVertexBuffer* vertices, CInstancingBuffer* instances);
    void SetIndexBuffer(CIndexBuffer* indices);
    void SetVertexDeclaration(CVertexDeclaration* declaration);
    void SetRenderTarget(CFrameBuffer* frameBuffer);

    std::int32_t GetTexture(std::uint32_t stage) const { return stage < 8 ? textures[stage] : -1; }
    std::int32_t GetPixelShader() const { return pixelShader; }
    std::int32_t GetVertexShader() const { return vertexShader; }
    CVertexBuffer* GetStreamSource(std::uint32_t stream) const { return stream < 3 ? streams[stream] : nullptr; }
    CInstancingBuffer* GetInstanceStream() const { return instanceStream; }
    CIndexBuffer* GetIndexBuffer() const { return indexBuffer; }
    CVertexDeclaration* GetBoundDeclaration() const { return declaration; }
    CFrameBuffer* GetRenderTarget() const { return frameBuffer; }

    // Draws: 0 when the device drew, 1 when it failed, -1 when refused without a call.
    std::int32_t DrawIndexed(std::uint32_t startIndex, std::uint32_t indexCount);
    std::int32_t DrawPrimitive(std::uint32_t code, std::uint32_t startVertex, std::uint32_t primitiveCount);
    std::int32_t DrawUP(std::uint32_t code, const void* vertices, std::uint32_t vertexCount);
    // Clears the selected parts of the current target: color, depth 1 and stencil 0.
    void Clear(const CColor& color, bool clearTarget, bool clearDepth, bool clearStencil);
    // The colour a new scene is cleared to.
    void SetClearColor(const CColor& color) { clearColor = color; }
    std::uint32_t GetDrawCallCount() const { return drawCallCount; }
    bool IsScreenProjectionValid() const { return screenProjectionValid; }
    void ResetDrawCallCount() { drawCallCount = 0; }

    // Declarations, owned by the cache until Shutdown.
    CVertexDeclaration* GetVertexDeclaration(std::uint32_t vertexMask, std::uint32_t streamMask, bool duplicate);
    CVertexDeclaration* GetInstancedVertexDeclaration(std::uint32_t vertexMask, std::uint32_t instanceMask);
    std::size_t GetDeclarationCacheSize() const { return declarations.size(); }
    void DeleteDeclarations();

    // Factories: null on failure, else the object with one reference held by the caller.
    CVertexBuffer* CreateVertexBufferForFormat(std::uint32_t mask, std::uint32_t vertexCount);
    // The buffer owns data (a global-allocator block) from then on, also on failure.
    CVertexBuffer* CreateVertexBuffer(std::uint32_t mask, void* data, std::uint32_t vertexCount);
    CVertexBuffer* CreateVertexBufferFromFile(IFile* file);
    CIndexBuffer* CreateIndexBuffer(std::uint32_t indexType, std::uint32_t primitive, void* data,
                                    std::uint32_t indexCount);
    CIndexBuffer* CreateIndexBufferFromFile(IFile* file);
    CPrimitiveBuffer* CreatePrimitiveBuffer(std::uint32_t primitive, std::uint32_t mask, std::uint32_t vertexCount);
    CInstancingBuffer* CreateInstancingBuffer(std::uint32_t instanceCount);
    CFence* CreateFence();

    // The buffer and fence lists a device reset walks, each under its own lock.
    void AddBuffer(IEngineManaged* buffer);
    void RemoveBuffer(IEngineManaged* buffer);
    void AddFence(IEngineManaged* fence);
    void RemoveFence(IEngineManaged* fence);
    void OnListedDeviceLost();
    void OnListedDeviceReset();
    std::size_t GetBufferCount();
    std::size_t GetFenceCount();

    // Transforms and their vertex registers.
    void SetProjection(const CMatrix44& matrix, std::uint32_t kind, float nearValue, float farValue);
    void SetViewMatrix(const CMatrix44& matrix);
    void SetWorldMatrix(const CMatrix44& matrix);
    void SetReprojectionMatrix(const CMatrix44& matrix);
    void SetSecondViewMatrix(const CMatrix44& matrix);
    void SetSecondWorldMatrix(const CMatrix44& matrix);
    const CMatrix44& GetProjection() const { return projection; }
    const CMatrix44& GetViewMatrix() const { return view; }
    const CMatrix44& GetWorldMatrix() const { return world; }
    const CMatrix44& GetViewWorld() const { return viewWorld; }
    const CMatrix44& GetClipMatrix() const { return clip; }
    std::uint32_t GetProjectionKind() const { return projectionKind; }
    float GetNear() const { return nearValue; }
    float GetFar() const { return farValue; }

    void SetVSConstant(std::uint32_t reg, float x, float y, float z, float w);
    void SetPSConstant(std::uint32_t reg, float x, float y, float z, float w);
    void SetVSConstantMatrix(std::uint32_t reg, const CMatrix44& matrix);
    void SetPSConstantMatrix(std::uint32_t reg, const CMatrix44& matrix);
    void SetVSConstants(std::uint32_t reg, const float* data, std::uint32_t count);
    void SetPSConstants(std::uint32_t reg, const float* data, std::uint32_t count);

    void SetTexCoordAnimation(std::uint32_t stage, const STexCoordAnim& anim);
    const STexCoordAnim& GetTexCoordAnimation(std::uint32_t stage) const { return texAnims[stage & 7]; }
    // Frame time, running time (which drives the animations) and frame rate.
    CFrameStats& GetFrameStats() { return frameStats; }
    const CFrameStats& GetFrameStats() const { return frameStats; }
    CMatrix44 EvalAnimatedParam(const STexCoordAnim& anim) const;

    void PushClipPlane(const CPlane& plane);
    void PopClipPlane();
    std::uint32_t GetClipPlaneCount() const { return clipPlaneCount; }

    // Pixel coordinates (y down) to clip space for the current viewport.
    const CMatrix44& GetScreenProjection();
    void InvalidateScreenProjection() { screenProjectionValid = false; }
    static CMatrix44 MakeScreenToTextureMatrix(float width, float height);
    static CMatrix44 MakeViewportToTextureMatrix(float offsetX, float offsetY, float scaleX, float scaleY, float width,
                                                 float height);
    // The caller's shaders draw; these only set the states, matrices and geometry.
    void DrawFullScreenQuad(float fieldOfView, float aspect, float distance);
    void DrawScreenQuad(const CColor& color);

protected:
    void UploadTexCoordAnimation(std::uint32_t stage, const STexCoordAnim& anim);
    void UploadMatrix(std::uint32_t reg, const CMatrix44& matrix, std::uint32_t rows = 4);
    void UpdateClipMatrix();
    void UploadWorldView();
    void UploadSecondWorldView();
    void ApplySamplerState(std::uint32_t stage, std::int32_t handle);
    bool CanDraw() const;
    void CountDraw() { ++drawCallCount; }
    void DrawQuadFromMemory(CVertexDeclaration* quadDeclaration, const void* vertices);
    void ReleaseDefaultSurfaces();
    void SetRenderStateValue(Platform::Gfx::ERenderState state, std::uint32_t value);
    // Sends a state only when its cached value changes.
    template <class T>
    void SetCachedState(T& cached, T value, Platform::Gfx::ERenderState state, std::uint32_t deviceValue)
    {
        if (value == cached)
            return;
        cached = value;
        SetRenderStateValue(state, deviceValue);
    }
    // One face's four stencil states.
    void SendStencilOps(const SStencilOps& ops, Platform::Gfx::ERenderState fail, Platform::Gfx::ERenderState depthFail,
                        Platform::Gfx::ERenderState pass, Platform::Gfx::ERenderState function);

    CRasterizer* owner;
    Platform::Gfx::IDevice* device = nullptr;
    IStateCacheResources* resources = nullptr;
    std::uint32_t screenWidth = 0;
    std::uint32_t screenHeight = 0;
    std::uint32_t targetWidth = 0;
    std::uint32_t targetHeight = 0;
    mutable Platform::Gfx::SurfaceId defaultColor = Platform::Gfx::SurfaceId::None;
    mutable Platform::Gfx::SurfaceId defaultDepth = Platform::Gfx::SurfaceId::None;
    Platform::Gfx::QueryId syncQuery = Platform::Gfx::QueryId::None;

    CVertexDeclaration* declaration = nullptr;
    std::uint32_t blendSource = 1;
    std::uint32_t blendDest = 0;
    bool depthTest = true;
    bool depthWrite = true;
    std::uint32_t depthFunction = 3;
    std::uint32_t cullMode = 2;
    bool alphaTest = false;
    std::uint8_t alphaRef = 0;
    std::uint32_t vsIntConstant = 1;
    std::int32_t textures[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t pixelShader = -1;
    std::int32_t vertexShader = -1;
    CVertexBuffer* streams[3] = {};
    CInstancingBuffer* instanceStream = nullptr;
    // The device's streams differ from the cache of SetStreamSources: after
    // SetInstancedStreams, or after UnbindAll forgot bound streams.
    bool streamsInvalid = false;
    CIndexBuffer* indexBuffer = nullptr;
    bool stencilEnable = false;
    bool twoSidedStencil = false;
    SStencilOps stencilFront;
    SStencilOps stencilBack;
    std::uint8_t stencilRef = 0;
    std::uint8_t stencilMask = 255;
    std::uint8_t stencilWriteMask = 255;
    float depthBias = 0.0f;
    float slopeScaleDepthBias = 0.0f;
    SScissorRect scissorRect;
    // False while the device may hold another rectangle than the cache (after a reset of the cache).
    bool scissorRectSent = false;
    bool scissorEnable = false;
    CFrameBuffer* frameBuffer = nullptr;
    // The device still holds the targets of a frame buffer the cache forgot.
    bool targetsInvalid = false;
    std::uint32_t colorWriteMasks[4] = {15, 15, 15, 15};
    SSamplerCache samplers[8];
    bool wireframe = false;
    std::uint32_t drawCallCount = 0;
    CColor clearColor{0.0f, 0.0f, 0.0f, 1.0f};

    using SDeclarationKey = std::tuple<std::uint32_t, std::uint32_t, std::uint8_t, std::uint8_t>;
    std::map<SDeclarationKey, std::unique_ptr<CVertexDeclaration>> declarations;

    std::mutex bufferLock;
    std::vector<IEngineManaged*> buffers;
    std::mutex fenceLock;
    std::vector<IEngineManaged*> fences;

    CMatrix44 projection;
    CMatrix44 view;
    CMatrix44 world;
    CMatrix44 viewWorld;
    CMatrix44 reprojection;
    CMatrix44 secondView;
    CMatrix44 secondWorld;
    CMatrix44 secondViewWorld;
    CMatrix44 clip;
    std::uint32_t projectionKind = 1;
    float nearValue = 1.0f;
    float farValue = 10.0f;
    STexCoordAnim texAnims[8];
    CFrameStats frameStats;
    std::uint32_t clipPlaneCount = 0;
    CMatrix44 screenProjection;
    CMatrix44 quadProjection;
    bool screenProjectionValid = false;
};

} // namespace Engine
