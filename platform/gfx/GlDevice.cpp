#include "platform/gfx/GlDevice.h"

#include "platform/Display.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/GlFunctions.h"
#include "platform/gfx/GlShaderText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Platform::Gfx {

namespace {

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY
#define GL_TEXTURE_MAX_ANISOTROPY 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY 0x84FF
#endif

// A spare texture unit for creating and filling textures, so that the
// engine's stage bindings stay as they are.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

struct SGlFormat {
    GLenum internalFormat = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

bool GetGlFormat(EFormat format, SGlFormat& out)
{
    out = SGlFormat{};
    auto set = [&](GLenum internalFormat, GLenum dataFormat, GLenum type) {
        out.internalFormat = internalFormat;
        out.format = dataFormat;
        out.type = type;
    };
    auto swizzle = [&](GLint r, GLint g, GLint b, GLint a) {
        out.swizzle[0] = r;
        out.swizzle[1] = g;
        out.swizzle[2] = b;
        out.swizzle[3] = a;
    };
    switch (format) {
    case EFormat::L8:
        set(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        return true;
    case EFormat::A8L8:
        set(GL_RG8, GL_RG, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_RED, GL_RED, GL_GREEN);
        return true;
    case EFormat::A8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE); // bytes B, G, R, A
        return true;
    case EFormat::A8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        return true;
    case EFormat::X8R8G8B8:
        set(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case EFormat::X8B8G8R8:
        set(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case EFormat::R5G6B5:
        set(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
        return true;
    case EFormat::X1R5G5B5:
        set(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
        swizzle(GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
        return true;
    case EFormat::D32:
        set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
        return true;
    case EFormat::D24X8:
    case EFormat::D24S8:
        set(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        return true;
    case EFormat::D16:
        set(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT);
        return true;
    case EFormat::DXT1:
        set(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0);
        out.compressed = true;
        return true;
    case EFormat::DXT2:
    case EFormat::DXT3:
        set(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0);
        out.compressed = true;
        return true;
    case EFormat::DXT4:
    case EFormat::DXT5:
        set(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0);
        out.compressed = true;
        return true;
    case EFormat::R16F:
        set(GL_R16F, GL_RED, GL_HALF_FLOAT);
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    case EFormat::R32F:
        set(GL_R32F, GL_RED, GL_FLOAT);
        swizzle(GL_RED, GL_ONE, GL_ONE, GL_ONE);
        return true;
    case EFormat::G16R16F:
        set(GL_RG16F, GL_RG, GL_HALF_FLOAT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case EFormat::G32R32F:
        set(GL_RG32F, GL_RG, GL_FLOAT);
        swizzle(GL_RED, GL_GREEN, GL_ONE, GL_ONE);
        return true;
    case EFormat::A16B16G16R16F:
        set(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
        return true;
    default:
        return false;
    }
}

bool HasAlpha(EFormat format)
{
    return format != EFormat::X8R8G8B8 && format != EFormat::X8B8G8R8 && format != EFormat::X1R5G5B5 &&
           format != EFormat::R5G6B5;
}

GLenum ToGlCompare(std::uint32_t code)
{
    static const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return code < 8 ? table[code] : GL_LEQUAL;
}

GLenum ToGlStencilOp(std::uint32_t code)
{
    static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return code < 8 ? table[code] : GL_KEEP;
}

GLenum ToGlBlend(std::uint32_t code)
{
    static const GLenum table[] = {GL_ZERO,      GL_ONE,       GL_SRC_COLOR,           GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
    return code < 10 ? table[code] : GL_ONE;
}

GLenum ToGlBlendOp(std::uint32_t code)
{
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return code < 5 ? table[code] : GL_FUNC_ADD;
}

GLenum ToGlAddress(std::uint32_t code)
{
    switch (static_cast<ETextureAddress>(code)) {
    case ETextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case ETextureAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case ETextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum ToGlPrimitive(EPrimitive primitive)
{
    switch (primitive) {
    case EPrimitive::PointList:
        return GL_POINTS;
    case EPrimitive::LineList:
        return GL_LINES;
    case EPrimitive::LineStrip:
        return GL_LINE_STRIP;
    case EPrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case EPrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

struct SGlAttributeType {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

SGlAttributeType ToGlAttribute(EDeclType type)
{
    switch (type) {
    case EDeclType::Float1:
        return {1, GL_FLOAT, GL_FALSE};
    case EDeclType::Float2:
        return {2, GL_FLOAT, GL_FALSE};
    case EDeclType::Float4:
        return {4, GL_FLOAT, GL_FALSE};
    case EDeclType::Color:
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE}; // packed A8R8G8B8
    case EDeclType::UByte4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case EDeclType::UByte4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case EDeclType::Short2:
        return {2, GL_SHORT, GL_FALSE};
    case EDeclType::Short4:
        return {4, GL_SHORT, GL_FALSE};
    default:
        return {3, GL_FLOAT, GL_FALSE};
    }
}

// Objects live in tables keyed by id; loader threads add to them, so every
// access takes the device's table lock. Entries are heap objects whose
// addresses stay put while the table grows.
template <typename T>
class CTable {
public:
    std::uint32_t Add(std::unique_ptr<T> object, std::uint32_t& nextId)
    {
        const std::uint32_t id = nextId++;
        entries.emplace(id, std::move(object));
        return id;
    }
    T* Find(std::uint32_t id) const
    {
        auto it = entries.find(id);
        return it != entries.end() ? it->second.get() : nullptr;
    }
    std::unique_ptr<T> Remove(std::uint32_t id)
    {
        auto it = entries.find(id);
        if (it == entries.end())
            return nullptr;
        std::unique_ptr<T> object = std::move(it->second);
        entries.erase(it);
        return object;
    }
    template <typename F>
    void ForEach(F&& f)
    {
        for (auto& [id, object] : entries)
            f(id, *object);
    }
    void Clear() { entries.clear(); }

private:
    std::unordered_map<std::uint32_t, std::unique_ptr<T>> entries;
};

template <typename E>
std::uint32_t Raw(E value)
{
    return static_cast<std::uint32_t>(value);
}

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
    std::vector<bool> written; // per face and level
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

class CGlLoaderContext final : public ILoaderContext {
public:
    explicit CGlLoaderContext(CGlContext* context) : context(context) {}
    ~CGlLoaderContext() override { delete context; }
    bool MakeCurrent() override { return context->MakeCurrent(); }
    void ReleaseCurrent() override { context->ReleaseCurrent(); }

private:
    CGlContext* context;
};

class CGlDevice final : public IDevice {
public:
    explicit CGlDevice(CGlContext* context) : context(context), ownerThread(std::this_thread::get_id()) {}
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
        BufferId buffer = BufferId::None;
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
        std::uint32_t frequency = 1;
    };

    bool IsOwnerThread() const { return std::this_thread::get_id() == ownerThread; }
    // Errors left by earlier calls must not be taken for the next operation's.
    void ClearErrors()
    {
        for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
        }
    }
    // Objects made on a loader thread must be complete before another context uses them.
    void FinishIfLoader();
    bool CreateBackBuffer(std::uint32_t width, std::uint32_t height);
    void ApplyDefaultStates();
    void ApplyRenderState(ERenderState state);
    void ApplyStencil();
    void ApplyDepthBias();
    void ApplySampler(std::uint32_t stage);
    void UpdateDrawableKey();

    GLuint GetFramebuffer(const FramebufferKey& key);
    void AttachSurface(GLenum attachment, const SGlSurface& surface, bool depth);
    void PurgeFramebuffers();
    bool BindFramebuffer();
    SGlProgram* BindProgram();
    void UploadConstants();
    // vertexEnd: one past the last vertex a draw reads, 0 when only its indices know.
    bool BindAttributes(const SGlProgram& program, const SStream* streamOverride, std::uint64_t vertexEnd);
    bool PrepareDraw(SGlProgram*& program, const SStream* streamOverride, std::uint64_t vertexEnd);
    std::uint32_t GetInstanceCount() const;
    void DropTextureReference(std::uint32_t id);
    ShaderId CompileText(EShaderStage stage, const char* text, std::size_t bytes, std::string* log);

    CGlContext* context;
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

    std::mutex tableMutex;
    std::uint32_t nextId = 1;
    CTable<SGlBuffer> buffers;
    CTable<SGlTexture> textures;
    CTable<SGlSurface> surfaces;
    CTable<SGlDeclaration> declarations;
    CTable<SGlShader> shaders;
    CTable<SGlQuery> queries;
    std::vector<std::uint32_t> deadSurfaces;
    std::vector<std::uint32_t> deadShaders;

    // Main-thread objects (not shared between contexts).
    GLuint vertexArray = 0;
    GLuint scratchBuffer = 0;
    GLuint blocks[kBlockBindingCount] = {};
    GLuint samplers[kMaxTextureStages] = {};
    GLuint backBufferFramebuffer = 0;
    SurfaceId backBufferColor = SurfaceId::None;
    SurfaceId backBufferDepth = SurfaceId::None;
    std::map<FramebufferKey, GLuint> framebuffers;
    std::map<std::pair<std::uint32_t, std::uint32_t>, SGlProgram> programs;
    GLuint currentProgram = 0;

    // Device state as the caller set it.
    std::uint32_t renderStates[static_cast<int>(ERenderState::Count)] = {};
    std::uint32_t samplerStates[kMaxTextureStages][static_cast<int>(ESamplerState::Count)] = {};
    TextureId stageTextures[kMaxTextureStages] = {};
    GLenum stageTargets[kMaxTextureStages] = {};
    SurfaceId renderTargets[kMaxRenderTargets] = {};
    SurfaceId depthStencil = SurfaceId::None;
    bool framebufferDirty = true;
    ShaderId vertexShader = ShaderId::None;
    ShaderId pixelShader = ShaderId::None;
    SStream streams[kMaxStreams];
    BufferId indices = BufferId::None;
    DeclarationId declaration = DeclarationId::None;
    std::uint32_t enabledAttributes = 0;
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

CGlDevice::~CGlDevice()
{
    if (context->MakeCurrent()) {
        for (auto& [key, name] : framebuffers)
            gl.DeleteFramebuffers(1, &name);
        for (auto& [key, program] : programs)
            gl.DeleteProgram(program.name);
        buffers.ForEach([&](std::uint32_t, SGlBuffer& buffer) { gl.DeleteBuffers(1, &buffer.name); });
        textures.ForEach([&](std::uint32_t, SGlTexture& texture) { gl.DeleteTextures(1, &texture.name); });
        surfaces.ForEach([&](std::uint32_t, SGlSurface& surface) {
            if (surface.renderbuffer)
                gl.DeleteRenderbuffers(1, &surface.renderbuffer);
        });
        shaders.ForEach([&](std::uint32_t, SGlShader& shader) { gl.DeleteShader(shader.name); });
        queries.ForEach([&](std::uint32_t, SGlQuery& query) {
            if (query.sync)
                gl.DeleteSync(query.sync);
        });
        if (backBufferFramebuffer)
            gl.DeleteFramebuffers(1, &backBufferFramebuffer);
        if (vertexArray)
            gl.DeleteVertexArrays(1, &vertexArray);
        if (scratchBuffer)
            gl.DeleteBuffers(1, &scratchBuffer);
        if (blocks[0])
            gl.DeleteBuffers(kBlockBindingCount, blocks);
        if (samplers[0])
            gl.DeleteSamplers(kMaxTextureStages, samplers);
        context->ReleaseCurrent();
    }
    delete context;
}

bool CGlDevice::Init(const SPresentParams& requested, std::string& error)
{
    params = requested;
    if (!context->MakeCurrent()) {
        error = "the GL context cannot be made current";
        return false;
    }
    const char* missing = nullptr;
    if (!gl.Load(context->GetLoader(), &missing)) {
        error = std::string("missing GL entry point ") + (missing ? missing : "");
        return false;
    }
    GLint major = 0;
    GLint minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        error = "OpenGL 3.3 is not available";
        return false;
    }
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    rendererName = renderer ? renderer : "OpenGL";

    auto getInt = [&](GLenum name) {
        GLint value = 0;
        gl.GetIntegerv(name, &value);
        return value > 0 ? static_cast<std::uint32_t>(value) : 0u;
    };
    anisotropyAvailable = gl.HasExtension("GL_EXT_texture_filter_anisotropic") ||
                          gl.HasExtension("GL_ARB_texture_filter_anisotropic");
    caps.vertexShaderVersion = MakeShaderVersion(3, 0);
    caps.pixelShaderVersion = MakeShaderVersion(3, 0);
    caps.maxSimultaneousTextures = std::min(getInt(GL_MAX_TEXTURE_IMAGE_UNITS), 16u);
    caps.numSimultaneousRTs = std::min(getInt(GL_MAX_DRAW_BUFFERS), kMaxRenderTargets);
    caps.maxUserClipPlanes = std::min(getInt(GL_MAX_CLIP_DISTANCES), kMaxClipPlanes);
    caps.maxTextureSize = getInt(GL_MAX_TEXTURE_SIZE);
    caps.stencilCaps = kStencilCapKeep | kStencilCapZero | kStencilCapReplace | kStencilCapIncrSat |
                       kStencilCapDecrSat | kStencilCapInvert | kStencilCapIncr | kStencilCapDecr |
                       kStencilCapTwoSided;
    caps.rasterCaps = kRasterCapScissorTest;
    if (anisotropyAvailable) {
        GLfloat maxAnisotropy = 1.0f;
        gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
        caps.maxAnisotropy = maxAnisotropy >= 1.0f ? static_cast<std::uint32_t>(maxAnisotropy) : 1;
        caps.rasterCaps |= kRasterCapAnisotropy;
    }
    caps.primitiveMiscCaps =
        kMiscCapColorWriteEnable | kMiscCapIndependentWriteMasks | kMiscCapMrtPostPixelShaderBlending;
    caps.nonPow2Conditional = true;
    caps.compressedTextures = gl.HasExtension("GL_EXT_texture_compression_s3tc");

    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    gl.GenBuffers(1, &scratchBuffer);
    gl.GenBuffers(kBlockBindingCount, blocks);
    const GLsizeiptr blockSizes[kBlockBindingCount] = {
        sizeof(vertexConstants), sizeof(pixelConstants), sizeof(intConstants[0]), sizeof(intConstants[1]),
        sizeof(SGlStateBlock)};
    for (unsigned i = 0; i < kBlockBindingCount; ++i) {
        gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[i]);
        gl.BufferData(GL_UNIFORM_BUFFER, blockSizes[i], nullptr, GL_DYNAMIC_DRAW);
        gl.BindBufferBase(GL_UNIFORM_BUFFER, i, blocks[i]);
    }
    dirtyLow[0] = dirtyLow[1] = 0;
    dirtyHigh[0] = kVertexConstantCount;
    dirtyHigh[1] = kPixelConstantCount;
    gl.GenSamplers(kMaxTextureStages, samplers);
    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
        gl.BindSampler(stage, samplers[stage]);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every target is stored top row first (see the vertex epilogue), which
    // mirrors the winding: the device's clockwise front faces are GL's CCW ones.
    gl.FrontFace(GL_CCW);

    if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight)) {
        error = "the back buffer cannot be created";
        return false;
    }
    context->SetSwapInterval(params.verticalSync ? 1 : 0);
    UpdateDrawableKey();
    ClearErrors();
    ApplyDefaultStates();
    if (gl.GetError() != GL_NO_ERROR) {
        error = "GL reported an error while the device was set up";
        return false;
    }
    return true;
}

void CGlDevice::UpdateDrawableKey()
{
    drawableWidth = drawableHeight = 0;
    context->GetDrawableSize(drawableWidth, drawableHeight);
    modeKey = context->GetModeKey();
}

bool CGlDevice::CreateBackBuffer(std::uint32_t width, std::uint32_t height)
{
    if (width == 0 || height == 0) {
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        if (!context->GetDrawableSize(w, h) || w == 0 || h == 0)
            return false;
        width = w;
        height = h;
        params.backBufferWidth = w;
        params.backBufferHeight = h;
    }
    if (width > caps.maxTextureSize || height > caps.maxTextureSize)
        return false;
    auto makeSurface = [&](SurfaceId& id, EFormat format, GLenum internalFormat) {
        SGlSurface* surface = nullptr;
        {
            std::lock_guard<std::mutex> lock(tableMutex);
            surface = surfaces.Find(Raw(id));
            if (!surface) {
                auto created = std::make_unique<SGlSurface>();
                created->ownedByDevice = true;
                surface = created.get();
                id = SurfaceId{surfaces.Add(std::move(created), nextId)};
            }
        }
        if (!surface->renderbuffer)
            gl.GenRenderbuffers(1, &surface->renderbuffer);
        surface->width = width;
        surface->height = height;
        surface->format = format;
        gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, static_cast<GLsizei>(width),
                               static_cast<GLsizei>(height));
    };
    makeSurface(backBufferColor, params.backBufferFormat, GL_RGBA8);
    if (params.autoDepthStencil)
        makeSurface(backBufferDepth, EFormat::D24S8, GL_DEPTH24_STENCIL8);
    if (!backBufferFramebuffer)
        gl.GenFramebuffers(1, &backBufferFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, backBufferFramebuffer);
    std::lock_guard<std::mutex> lock(tableMutex);
    AttachSurface(GL_COLOR_ATTACHMENT0, *surfaces.Find(Raw(backBufferColor)), false);
    if (SGlSurface* depth = surfaces.Find(Raw(backBufferDepth)))
        AttachSurface(GL_DEPTH_STENCIL_ATTACHMENT, *depth, true);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &drawBuffer);
    framebufferDirty = true;
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void CGlDevice::ApplyDefaultStates()
{
    auto set = [&](ERenderState state, std::uint32_t value) { renderStates[static_cast<int>(state)] = value; };
    std::memset(&stateBlock, 0, sizeof(stateBlock));
    stateBlock.params[1] = -1.0f; // every target is stored top row first
    stateDirty = true;
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    set(ERenderState::ZEnable, params.autoDepthStencil ? 1 : 0);
    set(ERenderState::ZWriteEnable, 1);
    set(ERenderState::ZFunc, Raw(ECompare::LessEqual));
    set(ERenderState::CullMode, Raw(ECull::CounterClockwise));
    set(ERenderState::AlphaFunc, Raw(ECompare::Always));
    set(ERenderState::SrcBlend, Raw(EBlend::One));
    set(ERenderState::DestBlend, Raw(EBlend::Zero));
    set(ERenderState::StencilFunc, Raw(ECompare::Always));
    set(ERenderState::CcwStencilFunc, Raw(ECompare::Always));
    set(ERenderState::StencilMask, 0xFF);
    set(ERenderState::StencilWriteMask, 0xFF);
    for (int i = 0; i < 4; ++i)
        renderStates[static_cast<int>(ERenderState::ColorWriteEnable) + i] = kColorWriteAll;
    for (int i = 0; i < static_cast<int>(ERenderState::Count); ++i)
        ApplyRenderState(static_cast<ERenderState>(i));

    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        std::uint32_t* state = samplerStates[stage];
        std::fill(state, state + static_cast<int>(ESamplerState::Count), 0u);
        state[static_cast<int>(ESamplerState::MagFilter)] = Raw(ETextureFilter::Point);
        state[static_cast<int>(ESamplerState::MinFilter)] = Raw(ETextureFilter::Point);
        state[static_cast<int>(ESamplerState::MipFilter)] = Raw(ETextureFilter::None);
        state[static_cast<int>(ESamplerState::MaxAnisotropy)] = 1;
        ApplySampler(stage);
        SetTexture(stage, TextureId::None);
    }
    for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
        renderTargets[i] = SurfaceId::None;
    renderTargets[0] = backBufferColor;
    depthStencil = backBufferDepth;
    framebufferDirty = true;
    vertexShader = pixelShader = ShaderId::None;
    for (SStream& stream : streams)
        stream = SStream{};
    indices = BufferId::None;
    declaration = DeclarationId::None;
    SetViewport(SViewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f});
    SetScissorRect(SRect{0, 0, static_cast<std::int32_t>(params.backBufferWidth),
                         static_cast<std::int32_t>(params.backBufferHeight)});
}

void CGlDevice::ApplyRenderState(ERenderState state)
{
    auto value = [&](ERenderState s) { return renderStates[static_cast<int>(s)]; };
    auto toggle = [&](GLenum capability, bool on) { on ? gl.Enable(capability) : gl.Disable(capability); };
    switch (state) {
    case ERenderState::ZEnable:
        toggle(GL_DEPTH_TEST, value(state) != 0);
        break;
    case ERenderState::ZWriteEnable:
        gl.DepthMask(value(state) ? GL_TRUE : GL_FALSE);
        break;
    case ERenderState::ZFunc:
        gl.DepthFunc(ToGlCompare(value(state)));
        break;
    case ERenderState::CullMode:
        switch (static_cast<ECull>(value(state))) {
        case ECull::None:
            gl.Disable(GL_CULL_FACE);
            break;
        case ECull::Clockwise:
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GL_FRONT);
            break;
        default:
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GL_BACK);
            break;
        }
        break;
    case ERenderState::FillMode:
        gl.PolygonMode(GL_FRONT_AND_BACK, value(state) == Raw(EFill::Wireframe) ? GL_LINE : GL_FILL);
        break;
    case ERenderState::AlphaTestEnable:
    case ERenderState::AlphaFunc:
    case ERenderState::AlphaRef:
        stateBlock.alphaTest[0] = value(ERenderState::AlphaTestEnable) ? 1 : 0;
        stateBlock.alphaTest[1] = static_cast<std::int32_t>(std::min(value(ERenderState::AlphaFunc), 7u));
        stateBlock.alphaTest[2] = static_cast<std::int32_t>(value(ERenderState::AlphaRef) & 0xFF);
        stateDirty = true;
        break;
    case ERenderState::AlphaBlendEnable:
        toggle(GL_BLEND, value(state) != 0);
        break;
    case ERenderState::SrcBlend:
    case ERenderState::DestBlend:
        gl.BlendFunc(ToGlBlend(value(ERenderState::SrcBlend)), ToGlBlend(value(ERenderState::DestBlend)));
        break;
    case ERenderState::BlendOp:
        gl.BlendEquation(ToGlBlendOp(value(state)));
        break;
    case ERenderState::ScissorTestEnable:
        toggle(GL_SCISSOR_TEST, value(state) != 0);
        break;
    case ERenderState::DepthBias:
    case ERenderState::SlopeScaleDepthBias:
        ApplyDepthBias();
        break;
    case ERenderState::ClipPlaneEnable:
        for (std::uint32_t i = 0; i < kMaxClipPlanes; ++i)
            toggle(GL_CLIP_DISTANCE0 + i, (value(state) >> i) & 1);
        stateBlock.alphaTest[3] = static_cast<std::int32_t>(value(state) & ((1u << kMaxClipPlanes) - 1));
        stateDirty = true;
        break;
    case ERenderState::ColorWriteEnable:
    case ERenderState::ColorWriteEnable1:
    case ERenderState::ColorWriteEnable2:
    case ERenderState::ColorWriteEnable3: {
        const std::uint32_t target = Raw(state) - Raw(ERenderState::ColorWriteEnable);
        const std::uint32_t mask = value(state);
        gl.ColorMaski(target, (mask & kColorWriteRed) != 0, (mask & kColorWriteGreen) != 0,
                      (mask & kColorWriteBlue) != 0, (mask & kColorWriteAlpha) != 0);
        break;
    }
    case ERenderState::Count:
        break;
    default: // every stencil state
        ApplyStencil();
        break;
    }
}

void CGlDevice::ApplyStencil()
{
    auto value = [&](ERenderState s) { return renderStates[static_cast<int>(s)]; };
    value(ERenderState::StencilEnable) ? gl.Enable(GL_STENCIL_TEST) : gl.Disable(GL_STENCIL_TEST);
    const bool twoSided = value(ERenderState::TwoSidedStencilMode) != 0;
    const GLint ref = static_cast<GLint>(value(ERenderState::StencilRef) & 0xFF);
    const GLuint mask = value(ERenderState::StencilMask) & 0xFF;
    gl.StencilFuncSeparate(GL_FRONT, ToGlCompare(value(ERenderState::StencilFunc)), ref, mask);
    gl.StencilOpSeparate(GL_FRONT, ToGlStencilOp(value(ERenderState::StencilFail)),
                         ToGlStencilOp(value(ERenderState::StencilZFail)),
                         ToGlStencilOp(value(ERenderState::StencilPass)));
    const ERenderState backFunc = twoSided ? ERenderState::CcwStencilFunc : ERenderState::StencilFunc;
    const ERenderState backFail = twoSided ? ERenderState::CcwStencilFail : ERenderState::StencilFail;
    const ERenderState backZFail = twoSided ? ERenderState::CcwStencilZFail : ERenderState::StencilZFail;
    const ERenderState backPass = twoSided ? ERenderState::CcwStencilPass : ERenderState::StencilPass;
    gl.StencilFuncSeparate(GL_BACK, ToGlCompare(value(backFunc)), ref, mask);
    gl.StencilOpSeparate(GL_BACK, ToGlStencilOp(value(backFail)), ToGlStencilOp(value(backZFail)),
                         ToGlStencilOp(value(backPass)));
    gl.StencilMaskSeparate(GL_FRONT_AND_BACK, value(ERenderState::StencilWriteMask) & 0xFF);
}

void CGlDevice::ApplyDepthBias()
{
    const float bias = BitsToFloat(renderStates[static_cast<int>(ERenderState::DepthBias)]);
    const float slope = BitsToFloat(renderStates[static_cast<int>(ERenderState::SlopeScaleDepthBias)]);
    const bool on = bias != 0.0f || slope != 0.0f;
    on ? gl.Enable(GL_POLYGON_OFFSET_FILL) : gl.Disable(GL_POLYGON_OFFSET_FILL);
    on ? gl.Enable(GL_POLYGON_OFFSET_LINE) : gl.Disable(GL_POLYGON_OFFSET_LINE);
    // The bias is in depth units; GL counts steps of a 24-bit buffer.
    gl.PolygonOffset(slope, bias * 16777215.0f);
}

void CGlDevice::ApplySampler(std::uint32_t stage)
{
    const std::uint32_t* state = samplerStates[stage];
    const GLuint sampler = samplers[stage];
    auto get = [&](ESamplerState s) { return state[static_cast<int>(s)]; };
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(ToGlAddress(get(ESamplerState::AddressU))));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(ToGlAddress(get(ESamplerState::AddressV))));
    gl.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(ToGlAddress(get(ESamplerState::AddressW))));
    const auto mag = static_cast<ETextureFilter>(get(ESamplerState::MagFilter));
    const auto min = static_cast<ETextureFilter>(get(ESamplerState::MinFilter));
    const auto mip = static_cast<ETextureFilter>(get(ESamplerState::MipFilter));
    gl.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                         mag == ETextureFilter::Point || mag == ETextureFilter::None ? GL_NEAREST : GL_LINEAR);
    const bool linearMin = min == ETextureFilter::Linear || min == ETextureFilter::Anisotropic;
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == ETextureFilter::Point)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip == ETextureFilter::Linear || mip == ETextureFilter::Anisotropic)
        minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    gl.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    if (anisotropyAvailable) {
        const std::uint32_t wanted =
            min == ETextureFilter::Anisotropic ? std::clamp(get(ESamplerState::MaxAnisotropy), 1u, caps.maxAnisotropy)
                                               : 1u;
        gl.SamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY, static_cast<float>(wanted));
    }
    gl.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsToFloat(get(ESamplerState::MipLodBias)));
    gl.SamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(get(ESamplerState::MaxMipLevel)));
}

void CGlDevice::FinishIfLoader()
{
    if (IsOwnerThread())
        return;
    GLsync sync = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!sync) {
        gl.Finish();
        return;
    }
    while (true) {
        const GLenum result = gl.ClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 100000000);
        if (result != GL_TIMEOUT_EXPIRED)
            break;
    }
    gl.DeleteSync(sync);
}

bool CGlDevice::BeginScene()
{
    if (inScene)
        return false;
    inScene = true;
    return true;
}

bool CGlDevice::EndScene()
{
    if (!inScene)
        return false;
    inScene = false;
    return true;
}

EResult CGlDevice::Present()
{
    if (forcedLost)
        lost = true;
    if (context->HasWindow()) {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        context->GetDrawableSize(width, height);
        if (width != drawableWidth || height != drawableHeight || context->GetModeKey() != modeKey)
            lost = true;
    }
    if (lost)
        return EResult::DeviceLost;
    if (context->HasWindow()) {
        // The back buffer is stored top row first; the window wants bottom first.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backBufferFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.Disable(GL_SCISSOR_TEST);
        const auto width = static_cast<GLint>(params.backBufferWidth);
        const auto height = static_cast<GLint>(params.backBufferHeight);
        const auto targetWidth = static_cast<GLint>(drawableWidth);
        const auto targetHeight = static_cast<GLint>(drawableHeight);
        const bool scaled = width != targetWidth || height != targetHeight;
        gl.BlitFramebuffer(0, 0, width, height, 0, targetHeight, targetWidth, 0, GL_COLOR_BUFFER_BIT,
                           scaled ? GL_LINEAR : GL_NEAREST);
        ApplyRenderState(ERenderState::ScissorTestEnable);
        framebufferDirty = true;
        context->SwapBuffers();
    } else {
        gl.Flush();
    }
    return EResult::Ok;
}

EResult CGlDevice::Reset(const SPresentParams& newParams)
{
    if (!IsOwnerThread())
        return EResult::Error;
    const SPresentParams old = params;
    params = newParams;
    params.window = old.window;
    // A reset makes new back-buffer surfaces; ids held from before stop resolving.
    for (SurfaceId* id : {&backBufferColor, &backBufferDepth}) {
        std::lock_guard<std::mutex> lock(tableMutex);
        if (std::unique_ptr<SGlSurface> surface = surfaces.Remove(Raw(*id))) {
            gl.DeleteRenderbuffers(1, &surface->renderbuffer);
            deadSurfaces.push_back(Raw(*id));
        }
        *id = SurfaceId::None;
    }
    PurgeFramebuffers();
    if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight)) {
        params = old;
        CreateBackBuffer(params.backBufferWidth, params.backBufferHeight);
        return EResult::Error;
    }
    context->SetSwapInterval(params.verticalSync ? 1 : 0);
    UpdateDrawableKey();
    lost = false;
    forcedLost = false;
    inScene = false;
    ApplyDefaultStates();
    return EResult::Ok;
}

void CGlDevice::Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil)
{
    if (!BindFramebuffer())
        return;
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        mask |= GL_COLOR_BUFFER_BIT;
        gl.ClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                      ((argb >> 24) & 0xFF) / 255.0f);
        for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
            gl.ColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    if (flags & kClearDepth) {
        mask |= GL_DEPTH_BUFFER_BIT;
        gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
        gl.DepthMask(GL_TRUE);
    }
    if (flags & kClearStencil) {
        mask |= GL_STENCIL_BUFFER_BIT;
        gl.ClearStencil(static_cast<GLint>(stencil & 0xFF));
        gl.StencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);
    }
    // A clear covers the viewport (and the scissor rectangle while the test is on).
    std::int32_t left = static_cast<std::int32_t>(viewport.x);
    std::int32_t top = static_cast<std::int32_t>(viewport.y);
    std::int32_t right = left + static_cast<std::int32_t>(viewport.width);
    std::int32_t bottom = top + static_cast<std::int32_t>(viewport.height);
    if (renderStates[static_cast<int>(ERenderState::ScissorTestEnable)]) {
        left = std::max(left, scissor.left);
        top = std::max(top, scissor.top);
        right = std::min(right, scissor.right);
        bottom = std::min(bottom, scissor.bottom);
    }
    if (mask != 0 && right > left && bottom > top) {
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(left, top, right - left, bottom - top);
        gl.Clear(mask);
    }
    SetScissorRect(scissor);
    ApplyRenderState(ERenderState::ScissorTestEnable);
    for (int i = 0; i < 4; ++i)
        ApplyRenderState(static_cast<ERenderState>(Raw(ERenderState::ColorWriteEnable) + i));
    ApplyRenderState(ERenderState::ZWriteEnable);
    ApplyStencil();
}

SurfaceId CGlDevice::GetRenderTarget(std::uint32_t index)
{
    if (index >= kMaxRenderTargets)
        return SurfaceId::None;
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlSurface* surface = surfaces.Find(Raw(renderTargets[index]));
    if (!surface)
        return SurfaceId::None;
    ++surface->references;
    return renderTargets[index];
}

SurfaceId CGlDevice::GetDepthStencilSurface()
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlSurface* surface = surfaces.Find(Raw(depthStencil));
    if (!surface)
        return SurfaceId::None;
    ++surface->references;
    return depthStencil;
}

SurfaceId CGlDevice::GetTextureSurface(TextureId textureId, ECubeFace face, std::uint32_t level)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlTexture* texture = textures.Find(Raw(textureId));
    const std::uint32_t faces = texture && texture->desc.type == ETextureType::Cube ? 6 : 1;
    if (!texture || level >= texture->desc.levels || Raw(face) >= faces)
        return SurfaceId::None;
    const std::uint32_t key = Raw(face) * 64 + level;
    auto existing = texture->surfaces.find(key);
    if (existing != texture->surfaces.end()) {
        if (SGlSurface* surface = surfaces.Find(Raw(existing->second))) {
            ++surface->references;
            return existing->second;
        }
    }
    auto surface = std::make_unique<SGlSurface>();
    surface->texture = textureId;
    surface->face = Raw(face);
    surface->level = level;
    surface->width = std::max(1u, texture->desc.width >> level);
    surface->height = std::max(1u, texture->desc.height >> level);
    surface->format = texture->desc.format;
    const SurfaceId id{surfaces.Add(std::move(surface), nextId)};
    texture->surfaces[key] = id;
    ++texture->references;
    return id;
}

SurfaceId CGlDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, EFormat format)
{
    SGlFormat glFormat;
    if (width == 0 || height == 0 || width > caps.maxTextureSize || height > caps.maxTextureSize ||
        !IsDepthFormat(format) || !GetGlFormat(format, glFormat))
        return SurfaceId::None;
    auto surface = std::make_unique<SGlSurface>();
    gl.GenRenderbuffers(1, &surface->renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, glFormat.internalFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height));
    surface->width = width;
    surface->height = height;
    surface->format = format;
    FinishIfLoader();
    std::lock_guard<std::mutex> lock(tableMutex);
    return SurfaceId{surfaces.Add(std::move(surface), nextId)};
}

void CGlDevice::DropTextureReference(std::uint32_t id)
{
    // Called with the table lock held.
    SGlTexture* texture = textures.Find(id);
    if (!texture || --texture->references > 0)
        return;
    gl.DeleteTextures(1, &texture->name);
    textures.Remove(id);
}

void CGlDevice::ReleaseSurface(SurfaceId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlSurface* surface = surfaces.Find(Raw(id));
    if (!surface || surface->references == 0)
        return;
    // The device keeps one reference to its own back buffer surfaces.
    if (--surface->references > 0 || surface->ownedByDevice) {
        if (surface->references == 0)
            surface->references = 1;
        return;
    }
    if (surface->renderbuffer)
        gl.DeleteRenderbuffers(1, &surface->renderbuffer);
    if (surface->texture != TextureId::None) {
        if (SGlTexture* texture = textures.Find(Raw(surface->texture)))
            texture->surfaces.erase(surface->face * 64 + surface->level);
        DropTextureReference(Raw(surface->texture));
    }
    surfaces.Remove(Raw(id));
    deadSurfaces.push_back(Raw(id));
}

bool CGlDevice::SetRenderTarget(std::uint32_t index, SurfaceId surface)
{
    if (index >= kMaxRenderTargets || (index == 0 && surface == SurfaceId::None))
        return false;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        if (surface != SurfaceId::None && !surfaces.Find(Raw(surface)))
            return false;
    }
    if (renderTargets[index] != surface) {
        renderTargets[index] = surface;
        framebufferDirty = true;
    }
    if (index == 0) {
        // Binding target 0 resets the viewport to the whole target.
        std::uint32_t width = params.backBufferWidth;
        std::uint32_t height = params.backBufferHeight;
        {
            std::lock_guard<std::mutex> lock(tableMutex);
            if (SGlSurface* target = surfaces.Find(Raw(surface))) {
                width = target->width;
                height = target->height;
            }
        }
        SetViewport(SViewport{0, 0, width, height, 0.0f, 1.0f});
    }
    return true;
}

bool CGlDevice::SetDepthStencilSurface(SurfaceId surface)
{
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        if (surface != SurfaceId::None && !surfaces.Find(Raw(surface)))
            return false;
    }
    if (depthStencil != surface) {
        depthStencil = surface;
        framebufferDirty = true;
    }
    return true;
}

void CGlDevice::AttachSurface(GLenum attachment, const SGlSurface& surface, bool depth)
{
    if (depth)
        attachment = surface.format == EFormat::D24S8 || surface.format == EFormat::D24X8 ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                                         : GL_DEPTH_ATTACHMENT;
    if (surface.renderbuffer) {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface.renderbuffer);
        return;
    }
    const SGlTexture* texture = textures.Find(Raw(surface.texture));
    if (!texture)
        return;
    const GLenum target =
        texture->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface.face : GL_TEXTURE_2D;
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture->name, static_cast<GLint>(surface.level));
}

void CGlDevice::PurgeFramebuffers()
{
    std::vector<std::uint32_t> dead;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        dead.swap(deadSurfaces);
        for (std::uint32_t shader : deadShaders) {
            for (auto it = programs.begin(); it != programs.end();) {
                if (it->first.first == shader || it->first.second == shader) {
                    if (currentProgram == it->second.name)
                        currentProgram = 0;
                    gl.DeleteProgram(it->second.name);
                    it = programs.erase(it);
                } else {
                    ++it;
                }
            }
        }
        deadShaders.clear();
    }
    if (dead.empty())
        return;
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        const bool uses = std::any_of(it->first.begin(), it->first.end(), [&](std::uint32_t id) {
            return std::find(dead.begin(), dead.end(), id) != dead.end();
        });
        if (uses) {
            gl.DeleteFramebuffers(1, &it->second);
            it = framebuffers.erase(it);
            framebufferDirty = true;
        } else {
            ++it;
        }
    }
}

GLuint CGlDevice::GetFramebuffer(const FramebufferKey& key)
{
    if (key[0] == Raw(backBufferColor) && key[1] == 0 && key[2] == 0 && key[3] == 0 &&
        key[kMaxRenderTargets] == Raw(backBufferDepth))
        return backBufferFramebuffer;
    auto it = framebuffers.find(key);
    if (it != framebuffers.end())
        return it->second;
    GLuint name = 0;
    gl.GenFramebuffers(1, &name);
    gl.BindFramebuffer(GL_FRAMEBUFFER, name);
    GLenum drawBuffers[kMaxRenderTargets] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei drawCount = 1;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i) {
            const SGlSurface* surface = surfaces.Find(key[i]);
            if (!surface)
                continue;
            if (IsDepthFormat(surface->format)) {
                AttachSurface(GL_DEPTH_ATTACHMENT, *surface, true);
                continue;
            }
            AttachSurface(GL_COLOR_ATTACHMENT0 + i, *surface, false);
            drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
            drawCount = static_cast<GLsizei>(i + 1);
        }
        if (const SGlSurface* depth = surfaces.Find(key[kMaxRenderTargets]))
            AttachSurface(GL_DEPTH_ATTACHMENT, *depth, true);
    }
    gl.DrawBuffers(drawCount, drawBuffers);
    gl.ReadBuffer(drawBuffers[0]);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &name);
        framebufferDirty = true;
        return 0;
    }
    framebuffers.emplace(key, name);
    return name;
}

bool CGlDevice::BindFramebuffer()
{
    PurgeFramebuffers();
    if (!framebufferDirty)
        return true;
    FramebufferKey key{};
    for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
        key[i] = Raw(renderTargets[i]);
    key[kMaxRenderTargets] = Raw(depthStencil);
    const GLuint name = GetFramebuffer(key);
    if (!name)
        return false;
    gl.BindFramebuffer(GL_FRAMEBUFFER, name);
    framebufferDirty = false;
    return true;
}

SGlProgram* CGlDevice::BindProgram()
{
    const auto key = std::make_pair(Raw(vertexShader), Raw(pixelShader));
    auto it = programs.find(key);
    if (it == programs.end()) {
        GLuint vs = 0;
        GLuint ps = 0;
        {
            std::lock_guard<std::mutex> lock(tableMutex);
            const SGlShader* vertex = shaders.Find(key.first);
            const SGlShader* pixel = shaders.Find(key.second);
            if (!vertex || vertex->stage != EShaderStage::Vertex)
                return nullptr;
            vs = vertex->name;
            if (pixel && pixel->stage == EShaderStage::Pixel)
                ps = pixel->name;
        }
        SGlProgram program;
        std::memset(program.attributes, -1, sizeof(program.attributes));
        program.name = gl.CreateProgram();
        gl.AttachShader(program.name, vs);
        if (ps)
            gl.AttachShader(program.name, ps);
        gl.LinkProgram(program.name);
        GLint status = 0;
        gl.GetProgramiv(program.name, GL_LINK_STATUS, &status);
        program.linked = status == GL_TRUE;
        if (program.linked) {
            const char* blockNames[kBlockBindingCount] = {kVertexConstantBlock, kPixelConstantBlock, kVertexIntBlock,
                                                          kPixelIntBlock, kStateBlock};
            for (unsigned i = 0; i < kBlockBindingCount; ++i) {
                const GLuint index = gl.GetUniformBlockIndex(program.name, blockNames[i]);
                if (index != GL_INVALID_INDEX)
                    gl.UniformBlockBinding(program.name, index, i);
            }
            gl.UseProgram(program.name);
            currentProgram = program.name;
            for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
                const char name[3] = {'s', static_cast<char>('0' + stage), 0};
                const GLint location = gl.GetUniformLocation(program.name, name);
                if (location >= 0)
                    gl.Uniform1i(location, static_cast<GLint>(stage));
            }
            for (int usage = 0; usage < static_cast<int>(EDeclUsage::Count); ++usage) {
                for (std::uint32_t index = 0; index < kMaxUsageIndex; ++index) {
                    const std::string name =
                        std::string("a_") + GetSemanticName(static_cast<EDeclUsage>(usage)) + std::to_string(index);
                    const GLint location = gl.GetAttribLocation(program.name, name.c_str());
                    program.attributes[usage][index] = static_cast<std::int8_t>(location >= 0 ? location : -1);
                }
            }
        }
        it = programs.emplace(key, program).first;
    }
    if (!it->second.linked)
        return nullptr;
    if (currentProgram != it->second.name) {
        gl.UseProgram(it->second.name);
        currentProgram = it->second.name;
    }
    return &it->second;
}

void CGlDevice::UploadConstants()
{
    const float* sources[2] = {vertexConstants, pixelConstants};
    for (int stage = 0; stage < 2; ++stage) {
        if (dirtyHigh[stage] > dirtyLow[stage]) {
            gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[stage]);
            gl.BufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(dirtyLow[stage]) * 16,
                             static_cast<GLsizeiptr>(dirtyHigh[stage] - dirtyLow[stage]) * 16,
                             sources[stage] + dirtyLow[stage] * 4);
            dirtyLow[stage] = dirtyHigh[stage] = 0;
        }
        if (intDirty[stage]) {
            gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[kVertexIntBinding + stage]);
            gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(intConstants[stage]), intConstants[stage]);
            intDirty[stage] = false;
        }
    }
    if (stateDirty) {
        gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[kStateBinding]);
        gl.BufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(stateBlock), &stateBlock);
        stateDirty = false;
    }
}

std::uint32_t CGlDevice::GetInstanceCount() const
{
    const std::uint32_t frequency = streams[0].frequency;
    if (frequency & kStreamIndexedData)
        return std::max(1u, frequency & ~(kStreamIndexedData | kStreamInstanceData));
    return 1;
}

bool CGlDevice::BindAttributes(const SGlProgram& program, const SStream* streamOverride, std::uint64_t vertexEnd)
{
    const std::uint64_t instances = GetInstanceCount();
    std::lock_guard<std::mutex> lock(tableMutex);
    const SGlDeclaration* decl = declarations.Find(Raw(declaration));
    if (!decl)
        return false;
    std::uint32_t wanted = 0;
    for (const SVertexElement& element : decl->elements) {
        if (element.usageIndex >= kMaxUsageIndex || static_cast<int>(element.usage) >= static_cast<int>(EDeclUsage::Count))
            continue;
        const int location = program.attributes[static_cast<int>(element.usage)][element.usageIndex];
        if (location < 0 || element.stream >= kMaxStreams)
            continue;
        const SStream& stream = element.stream == 0 && streamOverride ? *streamOverride : streams[element.stream];
        GLuint bufferName = 0;
        if (streamOverride && element.stream == 0) {
            bufferName = scratchBuffer;
        } else {
            const SGlBuffer* buffer = buffers.Find(Raw(stream.buffer));
            if (!buffer || buffer->desc.kind != EBufferKind::Vertex || buffer->mapped)
                return false;
            // The draw must stay inside every stream it reads (the last record may be short).
            const std::uint64_t records = (stream.frequency & kStreamInstanceData) ? instances : vertexEnd;
            if (records > 0 && std::uint64_t(stream.offset) + (records - 1) * stream.stride + element.offset +
                                       1 > buffer->desc.bytes)
                return false;
            bufferName = buffer->name;
        }
        const SGlAttributeType type = ToGlAttribute(element.type);
        gl.BindBuffer(GL_ARRAY_BUFFER, bufferName);
        gl.VertexAttribPointer(static_cast<GLuint>(location), type.size, type.type, type.normalized,
                               static_cast<GLsizei>(stream.stride),
                               reinterpret_cast<const void*>(std::uintptr_t(stream.offset) + element.offset));
        const bool perInstance = !streamOverride && (stream.frequency & kStreamInstanceData) != 0;
        gl.VertexAttribDivisor(static_cast<GLuint>(location), perInstance ? 1 : 0);
        wanted |= 1u << location;
    }
    for (std::uint32_t location = 0; location < 32; ++location) {
        const std::uint32_t bit = 1u << location;
        if ((wanted & bit) && !(enabledAttributes & bit))
            gl.EnableVertexAttribArray(location);
        else if (!(wanted & bit) && (enabledAttributes & bit))
            gl.DisableVertexAttribArray(location);
    }
    enabledAttributes = wanted;
    return true;
}

bool CGlDevice::PrepareDraw(SGlProgram*& program, const SStream* streamOverride, std::uint64_t vertexEnd)
{
    if (!BindFramebuffer())
        return false;
    program = BindProgram();
    if (!program)
        return false;
    UploadConstants();
    return BindAttributes(*program, streamOverride, vertexEnd);
}

bool CGlDevice::DrawPrimitive(EPrimitive primitive, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    const std::uint64_t count = GetPrimitiveVertexCount(primitive, primitiveCount);
    if (count == 0 || count > 0x7FFFFFFF)
        return false;
    SGlProgram* program = nullptr;
    if (!PrepareDraw(program, nullptr, std::uint64_t(startVertex) + count))
        return false;
    gl.DrawArraysInstanced(ToGlPrimitive(primitive), static_cast<GLint>(startVertex), static_cast<GLsizei>(count),
                           static_cast<GLsizei>(GetInstanceCount()));
    return true;
}

bool CGlDevice::DrawIndexedPrimitive(EPrimitive primitive, std::int32_t baseVertex, std::uint32_t,
                                     std::uint32_t, std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    const std::uint64_t count = GetPrimitiveVertexCount(primitive, primitiveCount);
    if (count == 0 || count > 0x7FFFFFFF)
        return false;
    GLuint indexName = 0;
    std::uint32_t indexBytes = 2;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        const SGlBuffer* buffer = buffers.Find(Raw(indices));
        if (!buffer || buffer->desc.kind != EBufferKind::Index || buffer->mapped)
            return false;
        indexBytes = buffer->desc.indexFormat == EIndexFormat::U32 ? 4 : 2;
        if ((std::uint64_t(startIndex) + count) * indexBytes > buffer->desc.bytes)
            return false;
        indexName = buffer->name;
    }
    SGlProgram* program = nullptr;
    if (!PrepareDraw(program, nullptr, 0))
        return false;
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
    gl.DrawElementsInstancedBaseVertex(ToGlPrimitive(primitive), static_cast<GLsizei>(count),
                                       indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                       reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexBytes),
                                       static_cast<GLsizei>(GetInstanceCount()), baseVertex);
    return true;
}

bool CGlDevice::DrawPrimitiveUP(EPrimitive primitive, std::uint32_t primitiveCount, const void* vertices,
                                std::uint32_t stride)
{
    const std::uint64_t count = GetPrimitiveVertexCount(primitive, primitiveCount);
    const std::uint64_t bytes = count * stride;
    if (!vertices || count == 0 || stride == 0 || bytes > 0x7FFFFFFF)
        return false;
    gl.BindBuffer(GL_ARRAY_BUFFER, scratchBuffer);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
    SStream stream;
    stream.stride = stride;
    SGlProgram* program = nullptr;
    if (!PrepareDraw(program, &stream, count))
        return false;
    gl.DrawArraysInstanced(ToGlPrimitive(primitive), 0, static_cast<GLsizei>(count), 1);
    // Like the device it stands for, a draw from memory leaves stream 0 unset.
    streams[0] = SStream{};
    return true;
}

BufferId CGlDevice::CreateBuffer(const SBufferDesc& desc, const void* initialData)
{
    if (desc.bytes == 0 || desc.bytes > 0x7FFFFFFF)
        return BufferId::None;
    auto buffer = std::make_unique<SGlBuffer>();
    buffer->desc = desc;
    ClearErrors();
    gl.GenBuffers(1, &buffer->name);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.bytes), initialData,
                  desc.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (gl.GetError() == GL_OUT_OF_MEMORY) {
        gl.DeleteBuffers(1, &buffer->name);
        return BufferId::None;
    }
    FinishIfLoader();
    std::lock_guard<std::mutex> lock(tableMutex);
    return BufferId{buffers.Add(std::move(buffer), nextId)};
}

void* CGlDevice::LockBuffer(BufferId id, std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags)
{
    GLuint name = 0;
    SGlBuffer* buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        buffer = buffers.Find(Raw(id));
        if (!buffer || buffer->mapped || offset >= buffer->desc.bytes)
            return nullptr;
        if (bytes == 0)
            bytes = buffer->desc.bytes - offset;
        if (std::uint64_t(offset) + bytes > buffer->desc.bytes)
            return nullptr;
        name = buffer->name;
    }
    GLbitfield access = 0;
    if (flags & kLockReadOnly) {
        access = GL_MAP_READ_BIT;
    } else {
        access = GL_MAP_WRITE_BIT;
        if (flags & kLockDiscard)
            access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        if (flags & kLockNoOverwrite)
            access |= GL_MAP_UNSYNCHRONIZED_BIT;
    }
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
    void* pointer = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, offset, bytes, access);
    if (pointer) {
        std::lock_guard<std::mutex> lock(tableMutex);
        buffer->mapped = true;
    }
    return pointer;
}

bool CGlDevice::UnlockBuffer(BufferId id)
{
    GLuint name = 0;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        SGlBuffer* buffer = buffers.Find(Raw(id));
        if (!buffer || !buffer->mapped)
            return false;
        buffer->mapped = false;
        name = buffer->name;
    }
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, name);
    const bool ok = gl.UnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
    FinishIfLoader();
    return ok;
}

void CGlDevice::ReleaseBuffer(BufferId id)
{
    std::unique_ptr<SGlBuffer> buffer;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        buffer = buffers.Remove(Raw(id));
    }
    if (!buffer)
        return;
    if (buffer->mapped) {
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
        gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    gl.DeleteBuffers(1, &buffer->name);
}

TextureId CGlDevice::CreateTexture(const STextureDesc& requested)
{
    STextureDesc desc = requested;
    SGlFormat format;
    if (!GetGlFormat(desc.format, format))
        return TextureId::None;
    if (format.compressed && !caps.compressedTextures)
        return TextureId::None;
    if (desc.width == 0 || desc.height == 0 || desc.width > caps.maxTextureSize || desc.height > caps.maxTextureSize)
        return TextureId::None;
    if (desc.type == ETextureType::Cube && desc.width != desc.height)
        return TextureId::None;
    if ((desc.usage & kUsageDepthStencil) && !IsDepthFormat(desc.format))
        return TextureId::None;
    const std::uint32_t fullChain = GetMipLevelCount(desc.width, desc.height);
    if (desc.levels == 0 || desc.levels > fullChain)
        desc.levels = fullChain;

    auto texture = std::make_unique<SGlTexture>();
    texture->desc = desc;
    texture->format = format;
    texture->target = desc.type == ETextureType::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const std::uint32_t faces = desc.type == ETextureType::Cube ? 6 : 1;
    texture->written.assign(std::size_t(faces) * desc.levels, false);
    ClearErrors();
    gl.GenTextures(1, &texture->name);
    gl.ActiveTexture(kScratchUnit);
    gl.BindTexture(texture->target, texture->name);
    gl.TexParameteri(texture->target, GL_TEXTURE_BASE_LEVEL, 0);
    gl.TexParameteri(texture->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.levels - 1));
    gl.TexParameteriv(texture->target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    for (std::uint32_t face = 0; face < faces; ++face) {
        const GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (std::uint32_t level = 0; level < desc.levels; ++level) {
            const std::uint32_t width = std::max(1u, desc.width >> level);
            const std::uint32_t height = std::max(1u, desc.height >> level);
            if (format.compressed)
                gl.CompressedTexImage2D(target, static_cast<GLint>(level), format.internalFormat,
                                        static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                                        static_cast<GLsizei>(GetLevelBytes(desc.format, width, height)), nullptr);
            else
                gl.TexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(format.internalFormat),
                              static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, format.format,
                              format.type, nullptr);
        }
    }
    gl.BindTexture(texture->target, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    if (gl.GetError() != GL_NO_ERROR) {
        gl.DeleteTextures(1, &texture->name);
        return TextureId::None;
    }
    FinishIfLoader();
    std::lock_guard<std::mutex> lock(tableMutex);
    return TextureId{textures.Add(std::move(texture), nextId)};
}

bool CGlDevice::LockTexture(TextureId id, ECubeFace face, std::uint32_t level, std::uint32_t flags,
                            SLockedRect& locked)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlTexture* texture = textures.Find(Raw(id));
    const std::uint32_t faces = texture && texture->desc.type == ETextureType::Cube ? 6 : 1;
    if (!texture || texture->lockedFace >= 0 || level >= texture->desc.levels || Raw(face) >= faces)
        return false;
    const std::uint32_t width = std::max(1u, texture->desc.width >> level);
    const std::uint32_t height = std::max(1u, texture->desc.height >> level);
    const std::uint64_t bytes = GetLevelBytes(texture->desc.format, width, height);
    if (bytes == 0 || bytes > 0x7FFFFFFF)
        return false;
    texture->staging.assign(bytes, 0);
    const std::size_t slot = std::size_t(Raw(face)) * texture->desc.levels + level;
    // Keep what the level holds unless the caller gives it up.
    if (!(flags & kLockDiscard) && texture->written[slot] && !IsDepthFormat(texture->desc.format)) {
        const GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + Raw(face) : GL_TEXTURE_2D;
        gl.ActiveTexture(kScratchUnit);
        gl.BindTexture(texture->target, texture->name);
        if (texture->format.compressed)
            gl.GetCompressedTexImage(target, static_cast<GLint>(level), texture->staging.data());
        else
            gl.GetTexImage(target, static_cast<GLint>(level), texture->format.format, texture->format.type,
                           texture->staging.data());
        gl.BindTexture(texture->target, 0);
        gl.ActiveTexture(GL_TEXTURE0);
    }
    texture->lockedFace = static_cast<std::int32_t>(Raw(face));
    texture->lockedLevel = level;
    texture->lockFlags = flags;
    locked.bits = texture->staging.data();
    locked.pitch = static_cast<std::uint32_t>(GetLevelPitch(texture->desc.format, width));
    return true;
}

bool CGlDevice::UnlockTexture(TextureId id, ECubeFace face, std::uint32_t level)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlTexture* texture = textures.Find(Raw(id));
    if (!texture || texture->lockedFace != static_cast<std::int32_t>(Raw(face)) || texture->lockedLevel != level)
        return false;
    if (!(texture->lockFlags & kLockReadOnly)) {
        const bool cube = texture->desc.type == ETextureType::Cube;
        const GLenum target = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + Raw(face) : GL_TEXTURE_2D;
        const std::uint32_t width = std::max(1u, texture->desc.width >> level);
        const std::uint32_t height = std::max(1u, texture->desc.height >> level);
        gl.ActiveTexture(kScratchUnit);
        gl.BindTexture(texture->target, texture->name);
        if (texture->format.compressed)
            gl.CompressedTexSubImage2D(target, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(width),
                                       static_cast<GLsizei>(height), texture->format.internalFormat,
                                       static_cast<GLsizei>(texture->staging.size()), texture->staging.data());
        else
            gl.TexSubImage2D(target, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(width),
                             static_cast<GLsizei>(height), texture->format.format, texture->format.type,
                             texture->staging.data());
        if ((texture->desc.usage & kUsageAutoMipmap) && level == 0 && !texture->format.compressed)
            gl.GenerateMipmap(texture->target);
        gl.BindTexture(texture->target, 0);
        gl.ActiveTexture(GL_TEXTURE0);
        texture->written[std::size_t(Raw(face)) * texture->desc.levels + level] = true;
    }
    texture->lockedFace = -1;
    texture->staging.clear();
    texture->staging.shrink_to_fit();
    FinishIfLoader();
    return true;
}

bool CGlDevice::GetTextureDesc(TextureId id, STextureDesc& desc)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    const SGlTexture* texture = textures.Find(Raw(id));
    if (!texture)
        return false;
    desc = texture->desc;
    return true;
}

void CGlDevice::GenerateMipmaps(TextureId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlTexture* texture = textures.Find(Raw(id));
    if (!texture || texture->format.compressed || IsDepthFormat(texture->desc.format))
        return;
    gl.ActiveTexture(kScratchUnit);
    gl.BindTexture(texture->target, texture->name);
    gl.GenerateMipmap(texture->target);
    gl.BindTexture(texture->target, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    std::fill(texture->written.begin(), texture->written.end(), true);
}

void CGlDevice::ReleaseTexture(TextureId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    DropTextureReference(Raw(id));
}

DeclarationId CGlDevice::CreateVertexDeclaration(const SVertexElement* elements, std::uint32_t count)
{
    if (!elements || count == 0 || count > kMaxVertexElements)
        return DeclarationId::None;
    auto declaration = std::make_unique<SGlDeclaration>();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (elements[i].stream >= kMaxStreams || static_cast<int>(elements[i].usage) >= static_cast<int>(EDeclUsage::Count) ||
            elements[i].usageIndex >= kMaxUsageIndex)
            return DeclarationId::None;
        declaration->elements.push_back(elements[i]);
    }
    std::lock_guard<std::mutex> lock(tableMutex);
    return DeclarationId{declarations.Add(std::move(declaration), nextId)};
}

void CGlDevice::ReleaseVertexDeclaration(DeclarationId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    declarations.Remove(Raw(id));
}

ShaderId CGlDevice::CompileShader(EShaderStage stage, const char* source, std::size_t length, const char* defines,
                                  std::string* log)
{
    if (!source) {
        if (log)
            *log = "no source";
        return ShaderId::None;
    }
    const std::string text = BuildShaderText(stage, defines, source, length);
    return CompileText(stage, text.data(), text.size(), log);
}

bool CGlDevice::GetShaderCode(ShaderId id, std::vector<std::uint8_t>& code)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    const SGlShader* shader = shaders.Find(Raw(id));
    if (!shader)
        return false;
    code.assign(shader->code.begin(), shader->code.end());
    return true;
}

ShaderId CGlDevice::CreateShaderFromCode(EShaderStage stage, const void* code, std::size_t bytes)
{
    const auto* text = static_cast<const char*>(code);
    if (!IsShaderText(stage, text, bytes))
        return ShaderId::None;
    return CompileText(stage, text, bytes, nullptr);
}

ShaderId CGlDevice::CompileText(EShaderStage stage, const char* text, std::size_t bytes, std::string* log)
{
    if (bytes > 0x7FFFFFFF)
        return ShaderId::None;
    auto shader = std::make_unique<SGlShader>();
    shader->stage = stage;
    shader->code.assign(text, bytes);
    shader->name = gl.CreateShader(stage == EShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    const GLchar* sources[1] = {shader->code.c_str()};
    const GLint lengths[1] = {static_cast<GLint>(shader->code.size())};
    gl.ShaderSource(shader->name, 1, sources, lengths);
    gl.CompileShader(shader->name);
    GLint status = 0;
    gl.GetShaderiv(shader->name, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        GLint logLength = 0;
        gl.GetShaderiv(shader->name, GL_INFO_LOG_LENGTH, &logLength);
        std::string message(static_cast<std::size_t>(std::max(logLength, 1)), '\0');
        gl.GetShaderInfoLog(shader->name, logLength, nullptr, message.data());
        gl.DeleteShader(shader->name);
        if (log)
            *log = message.c_str();
        return ShaderId::None;
    }
    FinishIfLoader();
    std::lock_guard<std::mutex> lock(tableMutex);
    return ShaderId{shaders.Add(std::move(shader), nextId)};
}

void CGlDevice::ReleaseShader(ShaderId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    std::unique_ptr<SGlShader> shader = shaders.Remove(Raw(id));
    if (!shader)
        return;
    gl.DeleteShader(shader->name);
    deadShaders.push_back(Raw(id));
}

void CGlDevice::SetVertexShader(ShaderId shader)
{
    vertexShader = shader;
}

void CGlDevice::SetPixelShader(ShaderId shader)
{
    pixelShader = shader;
}

bool CGlDevice::SetShaderConstantF(EShaderStage stage, std::uint32_t start, const float* values,
                                   std::uint32_t vec4Count)
{
    const int index = stage == EShaderStage::Vertex ? 0 : 1;
    const std::uint32_t limit = index == 0 ? kVertexConstantCount : kPixelConstantCount;
    if (!values || std::uint64_t(start) + vec4Count > limit)
        return false;
    if (vec4Count == 0)
        return true;
    float* target = index == 0 ? vertexConstants : pixelConstants;
    std::memcpy(target + std::size_t(start) * 4, values, std::size_t(vec4Count) * 16);
    if (dirtyHigh[index] <= dirtyLow[index]) {
        dirtyLow[index] = start;
        dirtyHigh[index] = start + vec4Count;
    } else {
        dirtyLow[index] = std::min(dirtyLow[index], start);
        dirtyHigh[index] = std::max(dirtyHigh[index], start + vec4Count);
    }
    return true;
}

bool CGlDevice::SetShaderConstantI(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                   std::uint32_t int4Count)
{
    const int index = stage == EShaderStage::Vertex ? 0 : 1;
    if (!values || std::uint64_t(start) + int4Count > kIntConstantCount)
        return false;
    std::memcpy(intConstants[index] + std::size_t(start) * 4, values, std::size_t(int4Count) * 16);
    intDirty[index] = true;
    return true;
}

bool CGlDevice::SetShaderConstantB(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                   std::uint32_t count)
{
    const int index = stage == EShaderStage::Vertex ? 0 : 1;
    if (!values || std::uint64_t(start) + count > kBoolConstantCount)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        intConstants[index][(kIntConstantCount + start + i) * 4] = values[i] ? 1 : 0;
    intDirty[index] = true;
    return true;
}

void CGlDevice::SetRenderState(ERenderState state, std::uint32_t value)
{
    if (Raw(state) >= Raw(ERenderState::Count))
        return;
    renderStates[Raw(state)] = value;
    ApplyRenderState(state);
}

void CGlDevice::SetSamplerState(std::uint32_t stage, ESamplerState state, std::uint32_t value)
{
    if (stage >= kMaxTextureStages || Raw(state) >= Raw(ESamplerState::Count))
        return;
    samplerStates[stage][Raw(state)] = value;
    ApplySampler(stage);
}

void CGlDevice::SetTexture(std::uint32_t stage, TextureId id)
{
    if (stage >= kMaxTextureStages)
        return;
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        if (const SGlTexture* texture = textures.Find(Raw(id))) {
            name = texture->name;
            target = texture->target;
        }
    }
    gl.ActiveTexture(GL_TEXTURE0 + stage);
    if (stageTargets[stage] != 0 && stageTargets[stage] != target)
        gl.BindTexture(stageTargets[stage], 0);
    gl.BindTexture(target, name);
    gl.ActiveTexture(GL_TEXTURE0);
    stageTargets[stage] = target;
    stageTextures[stage] = name ? id : TextureId::None;
}

void CGlDevice::SetClipPlane(std::uint32_t index, const float plane[4])
{
    if (index >= kMaxClipPlanes || !plane)
        return;
    std::memcpy(stateBlock.clipPlanes[index], plane, sizeof(float) * 4);
    stateDirty = true;
}

void CGlDevice::SetViewport(const SViewport& newViewport)
{
    viewport = newViewport;
    gl.Viewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y), static_cast<GLsizei>(viewport.width),
                static_cast<GLsizei>(viewport.height));
    gl.DepthRange(std::clamp(viewport.minZ, 0.0f, 1.0f), std::clamp(viewport.maxZ, 0.0f, 1.0f));
}

void CGlDevice::SetScissorRect(const SRect& rect)
{
    scissor = rect;
    gl.Scissor(rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top));
}

void CGlDevice::SetStreamSource(std::uint32_t stream, BufferId buffer, std::uint32_t offset, std::uint32_t stride)
{
    if (stream >= kMaxStreams)
        return;
    streams[stream].buffer = buffer;
    streams[stream].offset = offset;
    streams[stream].stride = stride;
}

void CGlDevice::SetStreamSourceFreq(std::uint32_t stream, std::uint32_t frequency)
{
    if (stream < kMaxStreams)
        streams[stream].frequency = frequency;
}

void CGlDevice::SetIndices(BufferId buffer)
{
    indices = buffer;
}

void CGlDevice::SetVertexDeclaration(DeclarationId id)
{
    declaration = id;
}

bool CGlDevice::ReadSurface(SurfaceId id, const SRect& rect, void* pixels, std::uint32_t pitch)
{
    if (!pixels || rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    EFormat format = EFormat::Unknown;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        const SGlSurface* surface = surfaces.Find(Raw(id));
        if (!surface || IsDepthFormat(surface->format) || std::uint32_t(rect.right) > surface->width ||
            std::uint32_t(rect.bottom) > surface->height)
            return false;
        format = surface->format;
    }
    const std::uint64_t width = std::uint64_t(rect.right - rect.left);
    const std::uint64_t height = std::uint64_t(rect.bottom - rect.top);
    if (pitch < width * 4)
        return false;
    PurgeFramebuffers();
    const GLuint framebuffer = GetFramebuffer(FramebufferKey{Raw(id), 0, 0, 0, 0});
    if (!framebuffer)
        return false;
    std::vector<std::uint8_t> rows(width * height * 4);
    ClearErrors();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.ReadPixels(rect.left, rect.top, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                  GL_UNSIGNED_BYTE, rows.data());
    framebufferDirty = true;
    const bool opaque = !HasAlpha(format);
    for (std::uint64_t y = 0; y < height; ++y) {
        std::uint8_t* out = static_cast<std::uint8_t*>(pixels) + y * pitch;
        std::memcpy(out, rows.data() + y * width * 4, width * 4);
        if (opaque)
            for (std::uint64_t x = 0; x < width; ++x)
                out[x * 4 + 3] = 0xFF;
    }
    return gl.GetError() == GL_NO_ERROR;
}

bool CGlDevice::StretchRect(SurfaceId source, const SRect* sourceRect, SurfaceId dest, const SRect* destRect,
                            ETextureFilter filter)
{
    SRect from;
    SRect to;
    bool depth = false;
    {
        std::lock_guard<std::mutex> lock(tableMutex);
        const SGlSurface* a = surfaces.Find(Raw(source));
        const SGlSurface* b = surfaces.Find(Raw(dest));
        if (!a || !b || IsDepthFormat(a->format) != IsDepthFormat(b->format))
            return false;
        depth = IsDepthFormat(a->format);
        from = sourceRect ? *sourceRect
                          : SRect{0, 0, static_cast<std::int32_t>(a->width), static_cast<std::int32_t>(a->height)};
        to = destRect ? *destRect
                      : SRect{0, 0, static_cast<std::int32_t>(b->width), static_cast<std::int32_t>(b->height)};
    }
    PurgeFramebuffers();
    const FramebufferKey sourceKey = depth ? FramebufferKey{0, 0, 0, 0, Raw(source)} : FramebufferKey{Raw(source), 0, 0, 0, 0};
    const FramebufferKey destKey = depth ? FramebufferKey{0, 0, 0, 0, Raw(dest)} : FramebufferKey{Raw(dest), 0, 0, 0, 0};
    const GLuint read = GetFramebuffer(sourceKey);
    const GLuint draw = GetFramebuffer(destKey);
    if (!read || !draw)
        return false;
    ClearErrors();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    gl.Disable(GL_SCISSOR_TEST);
    const bool linear = !depth && (filter == ETextureFilter::Linear || filter == ETextureFilter::Anisotropic);
    gl.BlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                       depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                       linear ? GL_LINEAR : GL_NEAREST);
    ApplyRenderState(ERenderState::ScissorTestEnable);
    framebufferDirty = true;
    return gl.GetError() == GL_NO_ERROR;
}

QueryId CGlDevice::CreateEventQuery()
{
    std::lock_guard<std::mutex> lock(tableMutex);
    return QueryId{queries.Add(std::make_unique<SGlQuery>(), nextId)};
}

bool CGlDevice::IssueQuery(QueryId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlQuery* query = queries.Find(Raw(id));
    if (!query)
        return false;
    if (query->sync)
        gl.DeleteSync(query->sync);
    query->sync = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return query->sync != nullptr;
}

EResult CGlDevice::GetQueryData(QueryId id, bool flush)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    SGlQuery* query = queries.Find(Raw(id));
    if (!query)
        return EResult::Error;
    if (!query->sync)
        return EResult::Ok;
    const GLenum result = gl.ClientWaitSync(query->sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    if (result == GL_TIMEOUT_EXPIRED)
        return EResult::NotReady;
    return result == GL_WAIT_FAILED ? EResult::Error : EResult::Ok;
}

void CGlDevice::ReleaseQuery(QueryId id)
{
    std::lock_guard<std::mutex> lock(tableMutex);
    std::unique_ptr<SGlQuery> query = queries.Remove(Raw(id));
    if (query && query->sync)
        gl.DeleteSync(query->sync);
}

ILoaderContext* CGlDevice::CreateLoaderContext()
{
    if (!IsOwnerThread())
        return nullptr;
    CGlContext* shared = context->CreateShared();
    if (!shared)
        return nullptr;
    auto* loader = new (std::nothrow) CGlLoaderContext(shared);
    if (!loader)
        delete shared;
    return loader;
}

class CGlSystem final : public ISystem {
public:
    explicit CGlSystem(bool surfaceless) : surfaceless(surfaceless)
    {
        SDisplayModeInfo desktopInfo;
        std::vector<SDisplayModeInfo> infos;
        if (GetDesktopDisplayMode(desktopInfo) && GetDisplayModes(infos)) {
            desktop = ToDesc(desktopInfo);
            for (const SDisplayModeInfo& info : infos)
                modes.push_back(ToDesc(info));
            haveDesktop = true;
        } else if (surfaceless) {
            // No video at all: offer what a headless tool needs.
            desktop = SDisplayModeDesc{1920, 1080, 60, EFormat::X8R8G8B8};
            modes = {SDisplayModeDesc{1280, 720, 60, EFormat::X8R8G8B8}, desktop};
            haveDesktop = true;
        }
    }

    bool GetDesktopMode(SDisplayModeDesc& mode) override
    {
        if (!haveDesktop)
            return false;
        mode = desktop;
        return true;
    }
    std::uint32_t GetModeCount(EFormat format) override
    {
        return static_cast<std::uint32_t>(std::count_if(
            modes.begin(), modes.end(), [&](const SDisplayModeDesc& mode) { return mode.format == format; }));
    }
    bool GetMode(EFormat format, std::uint32_t index, SDisplayModeDesc& mode) override
    {
        for (const SDisplayModeDesc& candidate : modes) {
            if (candidate.format == format && index-- == 0) {
                mode = candidate;
                return true;
            }
        }
        return false;
    }
    bool CheckRenderTargetFormat(EFormat, EFormat format) override
    {
        SGlFormat glFormat;
        return format != EFormat::NullTarget && GetGlFormat(format, glFormat);
    }
    IDevice* CreateDevice(const SPresentParams& params) override
    {
        CGlContext* context = surfaceless ? CreateSurfacelessGlContext() : CreateWindowGlContext(params.window);
        if (!context)
            return nullptr;
        auto* device = new (std::nothrow) CGlDevice(context);
        if (!device) {
            delete context;
            return nullptr;
        }
        std::string error;
        if (!device->Init(params, error)) {
            delete device;
            return nullptr;
        }
        return device;
    }

private:
    static SDisplayModeDesc ToDesc(const SDisplayModeInfo& info)
    {
        return SDisplayModeDesc{info.width, info.height, info.refreshRate,
                                info.bitsPerPixel == 16 ? EFormat::R5G6B5 : EFormat::X8R8G8B8};
    }

    bool surfaceless;
    bool haveDesktop = false;
    SDisplayModeDesc desktop;
    std::vector<SDisplayModeDesc> modes;
};

} // namespace

ISystem* CreateGlSystem(bool surfaceless)
{
    return new (std::nothrow) CGlSystem(surfaceless);
}

} // namespace Platform::Gfx
