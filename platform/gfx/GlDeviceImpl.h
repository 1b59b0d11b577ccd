#pragma once
// The OpenGL 3.3 core device, shared by its parts: GlDevice.cpp (creation,
// present, loss and loader contexts), GlBuffers.cpp (buffers and event
// queries), GlTextures.cpp (textures, surfaces and frame buffers),
// GlShaders.cpp (shaders, programs and constant registers), GlStates.cpp
// (render and sampler states) and GlDraws.cpp (declarations, streams,
// clears and draws). Used only inside platform/gfx.
//
// Threads: the render thread owns the device; loader threads with a current
// loader context create objects. Objects are published in lock-free tables
// and resolved once, when they are bound, so a draw takes no lock and looks
// nothing up. Releases from a loader thread are handed to the render thread.

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlFormats.h"
#include "platform/gfx/GlFunctions.h"
#include "platform/gfx/GlObjectTable.h"
#include "platform/gfx/GlShaderText.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <tuple>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Gfx {

// A spare texture unit for creating and filling textures, so that the
// engine's stage bindings stay as they are.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

template <typename E>
constexpr std::uint32_t Raw(E value)
{
    return static_cast<std::uint32_t>(value);
}

// Writes "gfx: <message>" to stderr; every GL failure the layer reports goes here.
void ReportGfxError(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct SGlBuffer {
    GLuint name = 0;
    SBufferDesc desc;
    bool mapped = false;
};

struct SGlTexture {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    STextureDesc desc;
    SGlFormat format;
    std::uint32_t references = 1; // the owner's and one per surface
    std::vector<std::uint8_t> staging;
    std::int32_t lockedFace = -1;
    std::uint32_t lockedLevel = 0;
    std::uint32_t lockFlags = 0;
    std::vector<bool> written;                   // per face and level
    std::map<std::uint32_t, SurfaceId> surfaces; // face * 64 + level
};

struct SGlSurface {
    GLuint renderbuffer = 0; // when not a texture level
    TextureId texture = TextureId::None;
    std::uint32_t face = 0;
    std::uint32_t level = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    EFormat format = EFormat::Unknown;
    std::uint32_t references = 1;
    bool ownedByDevice = false; // the back buffer and its depth
};

struct SGlDeclaration {
    std::vector<SVertexElement> elements;
};

struct SGlShader {
    GLuint name = 0;
    // Pixel shaders: the same text without the alpha test (0 when it did not
    // compile), linked while the test is off.
    GLuint plainName = 0;
    EShaderStage stage = EShaderStage::Vertex;
    std::string code;
};

struct SGlQuery {
    GLsync sync = nullptr;
};

struct SGlProgram {
    GLuint name = 0;
    bool linked = false;
    std::int8_t attributes[static_cast<int>(EDeclUsage::Count)][kMaxUsageIndex];
};

class CGlDevice final : public IDevice {
public:
    CGlDevice(CGlContext* context, GlProcFilter filter);
    ~CGlDevice() override;

    bool Init(const SPresentParams& params, std::string& error);

    bool GetCaps(SCaps& out) override
    {
        out = caps;
        return true;
    }
    const char* GetRendererName() override { return rendererName.c_str(); }
    bool BeginScene() override;
    bool EndScene() override;
    EResult Present() override;
    EResult TestCooperativeLevel() override { return lost ? EResult::DeviceNotReset : EResult::Ok; }
    EResult Reset(const SPresentParams& params) override;
    void ForceLost() override { forcedLost = true; }
    void Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil) override;

    SurfaceId GetRenderTarget(std::uint32_t index) override;
    SurfaceId GetDepthStencilSurface() override;
    SurfaceId GetTextureSurface(TextureId texture, ECubeFace face, std::uint32_t level) override;
    SurfaceId CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, EFormat format) override;
    void ReleaseSurface(SurfaceId surface) override;
    bool SetRenderTarget(std::uint32_t index, SurfaceId surface) override;
    bool SetDepthStencilSurface(SurfaceId surface) override;
    bool ReadSurface(SurfaceId surface, const SRect& rect, void* pixels, std::uint32_t pitch) override;
    bool StretchRect(SurfaceId source, const SRect* sourceRect, SurfaceId dest, const SRect* destRect,
                     ETextureFilter filter) override;

    BufferId CreateBuffer(const SBufferDesc& desc, const void* initialData) override;
    void* LockBuffer(BufferId buffer, std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags) override;
    bool UnlockBuffer(BufferId buffer) override;
    void ReleaseBuffer(BufferId buffer) override;

    TextureId CreateTexture(const STextureDesc& desc) override;
    bool LockTexture(TextureId texture, ECubeFace face, std::uint32_t level, std::uint32_t flags,
                     SLockedRect& locked) override;
    bool UnlockTexture(TextureId texture, ECubeFace face, std::uint32_t level) override;
    bool GetTextureDesc(TextureId texture, STextureDesc& desc) override;
    void GenerateMipmaps(TextureId texture) override;
    void ReleaseTexture(TextureId texture) override;

    DeclarationId CreateVertexDeclaration(const SVertexElement* elements, std::uint32_t count) override;
    void ReleaseVertexDeclaration(DeclarationId declaration) override;

    ShaderId CompileShader(EShaderStage stage, const char* source, std::size_t length, const char* defines,
                           std::string* log) override;
    bool GetShaderCode(ShaderId shader, std::vector<std::uint8_t>& code) override;
    ShaderId CreateShaderFromCode(EShaderStage stage, const void* code, std::size_t bytes) override;
    void ReleaseShader(ShaderId shader) override;
    void SetVertexShader(ShaderId shader) override;
    void SetPixelShader(ShaderId shader) override;

    bool SetShaderConstantF(EShaderStage stage, std::uint32_t start, const float* values,
                            std::uint32_t vec4Count) override;
    bool SetShaderConstantI(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                            std::uint32_t int4Count) override;
    bool SetShaderConstantB(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                            std::uint32_t count) override;

    void SetRenderState(ERenderState state, std::uint32_t value) override;
    void SetSamplerState(std::uint32_t stage, ESamplerState state, std::uint32_t value) override;
    void SetTexture(std::uint32_t stage, TextureId texture) override;
    void SetClipPlane(std::uint32_t index, const float plane[4]) override;
    void SetViewport(const SViewport& viewport) override;
    void SetScissorRect(const SRect& rect) override;

    void SetStreamSource(std::uint32_t stream, BufferId buffer, std::uint32_t offset, std::uint32_t stride) override;
    void SetStreamSourceFreq(std::uint32_t stream, std::uint32_t frequency) override;
    void SetIndices(BufferId buffer) override;
    void SetVertexDeclaration(DeclarationId declaration) override;

    bool DrawPrimitive(EPrimitive primitive, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    bool DrawIndexedPrimitive(EPrimitive primitive, std::int32_t baseVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex,
                              std::uint32_t primitiveCount) override;
    bool DrawPrimitiveUP(EPrimitive primitive, std::uint32_t primitiveCount, const void* vertices,
                         std::uint32_t stride) override;

    QueryId CreateEventQuery() override;
    bool IssueQuery(QueryId query) override;
    EResult GetQueryData(QueryId query, bool flush) override;
    void ReleaseQuery(QueryId query) override;

    ILoaderContext* CreateLoaderContext() override;

private:
    using FramebufferKey = std::array<std::uint32_t, kMaxRenderTargets + 1>;

    struct SStream {
        BufferId id = BufferId::None;
        SGlBuffer* buffer = nullptr; // resolved when bound
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
        std::uint32_t frequency = 1;
    };

    // A release the render thread still has to carry out.
    enum class EDeadKind : std::uint8_t { Buffer, Texture, Surface, Declaration, Shader, Query };
    struct SDead {
        EDeadKind kind;
        std::uint32_t id;
    };

    // Threads (GlDevice.cpp).
    bool IsOwnerThread() const { return std::this_thread::get_id() == ownerThread; }
    // Creation needs a GL context current on the calling thread: the device's
    // own on its thread, a loader context elsewhere. Reports when there is none.
    bool CanCreate(const char* what) const;
    // Objects made on a loader thread must be complete before another context uses them.
    void FinishIfLoader();
    // Releases from other threads are deferred to the render thread; true when deferred.
    bool DeferRelease(EDeadKind kind, std::uint32_t id);
    void RunDeferredReleases();
    // Errors left by earlier calls must not be taken for the next operation's.
    void ClearErrors();
    bool CreateBackBuffer(std::uint32_t width, std::uint32_t height);
    void UpdateDrawableKey();

    // Buffers (GlBuffers.cpp).
    void DestroyBuffer(std::uint32_t id);
    void DestroyQuery(std::uint32_t id);

    // Textures, surfaces and frame buffers (GlTextures.cpp).
    void DestroySurface(std::uint32_t id);
    void DropTextureReference(std::uint32_t id);
    GLuint GetFramebuffer(const FramebufferKey& key);
    void AttachSurface(GLenum attachment, const SGlSurface& surface, bool depth);
    void ForgetFramebuffersOf(std::uint32_t surface);
    bool BindFramebuffer();

    // Shaders and programs (GlShaders.cpp).
    ShaderId CompileText(EShaderStage stage, const char* text, std::size_t bytes, std::string* log);
    void DestroyShader(std::uint32_t id);
    SGlProgram* ResolveProgram();
    void UploadConstants();
    void BindUniformBuffer(GLuint name)
    {
        if (boundUniformBuffer != name) {
            gl.BindBuffer(GL_UNIFORM_BUFFER, name);
            boundUniformBuffer = name;
        }
    }

    // States (GlStates.cpp).
    void ApplyDefaultStates();
    void ApplyRenderState(ERenderState state);
    void ApplyStencil();
    void ApplyDepthBias();
    void ApplySampler(std::uint32_t stage);

    // Draws (GlDraws.cpp).
    void DestroyDeclaration(std::uint32_t id);
    std::uint32_t GetInstanceCount() const;
    // vertexEnd: one past the last vertex a draw reads from its per-vertex streams.
    bool PrepareDraw(const SStream* streamOverride, std::uint64_t vertexEnd);
    bool BindAttributes(const SStream* streamOverride);
    bool CheckStreams(const SStream* streamOverride, std::uint64_t vertexEnd) const;

    CGlContext* context;
    GlProcFilter procFilter;
    std::thread::id ownerThread;
    SGlFunctions gl;
    SCaps caps;
    std::string rendererName;
    bool anisotropyAvailable = false;
    SPresentParams params;

    // Loss: only a changed display mode or drawable counts, or a test's request.
    bool lost = false;
    bool forcedLost = false;
    std::uint32_t drawableWidth = 0;
    std::uint32_t drawableHeight = 0;
    std::uint64_t modeKey = 0;
    bool inScene = false;

    CGlObjectTable<SGlBuffer> buffers;
    CGlObjectTable<SGlTexture> textures;
    CGlObjectTable<SGlSurface> surfaces;
    CGlObjectTable<SGlDeclaration> declarations;
    CGlObjectTable<SGlShader> shaders;
    CGlObjectTable<SGlQuery> queries;
    std::mutex deadMutex;
    std::vector<SDead> deadObjects;
    std::atomic<bool> haveDeadObjects{false};

    // Render-thread objects (not shared between contexts).
    GLuint vertexArray = 0;
    GLuint scratchBuffer = 0;
    GLuint blocks[kBlockBindingCount] = {};
    GLuint samplers[kMaxTextureStages] = {};
    GLuint backBufferFramebuffer = 0;
    SurfaceId backBufferColor = SurfaceId::None;
    SurfaceId backBufferDepth = SurfaceId::None;
    std::map<FramebufferKey, GLuint> framebuffers;
    // Keyed by vertex shader, pixel shader and whether the alpha test is on.
    std::map<std::tuple<std::uint32_t, std::uint32_t, bool>, SGlProgram> programs;
    GLuint currentProgram = 0;
    GLuint boundUniformBuffer = 0;
    GLuint boundElementBuffer = 0;

    // Device state as the caller set it, objects resolved when bound.
    std::uint32_t renderStates[static_cast<int>(ERenderState::Count)] = {};
    std::uint32_t samplerStates[kMaxTextureStages][static_cast<int>(ESamplerState::Count)] = {};
    TextureId stageTextures[kMaxTextureStages] = {};
    GLenum stageTargets[kMaxTextureStages] = {};
    // Depth textures are sampled with comparison, as Direct3D 9's hardware
    // shadow maps are; the stage's sampler follows what is bound.
    bool stageCompares[kMaxTextureStages] = {};
    SurfaceId renderTargets[kMaxRenderTargets] = {};
    SurfaceId depthStencil = SurfaceId::None;
    bool framebufferDirty = true;
    ShaderId vertexShader = ShaderId::None;
    ShaderId pixelShader = ShaderId::None;
    SGlProgram* program = nullptr;
    bool programDirty = true;
    SStream streams[kMaxStreams];
    SGlBuffer* indexBuffer = nullptr;
    BufferId indices = BufferId::None;
    SGlDeclaration* declaration = nullptr;
    DeclarationId declarationId = DeclarationId::None;
    // The attribute bindings follow program, declaration and streams; redone only when one changes.
    bool attributesDirty = true;
    std::uint32_t enabledAttributes = 0;
    // Per stream: bytes of one record the bound attributes read (0: unread) and whether it advances per instance.
    std::uint32_t streamExtent[kMaxStreams] = {};
    bool streamPerInstance[kMaxStreams] = {};
    SViewport viewport;
    SRect scissor;

    float vertexConstants[kVertexConstantCount * 4] = {};
    float pixelConstants[kPixelConstantCount * 4] = {};
    std::uint32_t dirtyLow[2] = {0, 0};
    std::uint32_t dirtyHigh[2] = {0, 0};
    std::int32_t intConstants[2][(kIntConstantCount + kBoolConstantCount) * 4] = {};
    bool intDirty[2] = {true, true};
    SGlStateBlock stateBlock{};
    bool stateDirty = true;
};

} // namespace Platform::Gfx
