#pragma once
// The recording back end: no GPU, every device call written down with its
// arguments, so that tests can count calls and check state caching. Objects
// are real enough to lock and read back; loss, reset and cooperative-level
// results are set by the test. The constant registers keep what was written
// into them. Limits and memory follow the GL device: the same largest
// texture, the same per-object byte limit, texture storage held (and
// counted) from creation as the driver holds it.

#include "platform/gfx/GfxDevice.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Platform::Gfx {

struct SRecordedCall {
    std::string name;
    std::vector<std::uint64_t> args; // floats as their bits
};

SCaps GetRecordingDefaultCaps();

class CRecordingDevice final : public IDevice {
public:
    CRecordingDevice(const SPresentParams& params, const SCaps& caps);
    ~CRecordingDevice() override;

    // What the test reads.
    std::vector<SRecordedCall> GetCalls() const;
    std::size_t Count(const std::string& name) const;
    void ClearCalls();
    const SPresentParams& GetPresentParams() const { return params; }
    std::uint32_t GetLiveObjectCount() const;
    // What the device holds for live buffers and textures, in bytes.
    std::uint64_t GetAccountedBytes() const;
    // The four components of a float, integer or bool register as last written.
    const float* GetConstantF(EShaderStage stage, std::uint32_t reg) const;
    const std::int32_t* GetConstantI(EShaderStage stage, std::uint32_t reg) const;
    bool GetConstantB(EShaderStage stage, std::uint32_t reg) const;

    // What the test sets.
    void SetFailBeginScene(bool fail) { failBeginScene = fail; }
    void SetFailResets(int count) { failResets = count; }
    // Results TestCooperativeLevel returns first, in order; then Ok, or
    // DeviceNotReset while lost.
    void QueueCooperativeLevels(std::vector<EResult> results);
    void SetPresentResult(EResult result) { presentResult = result; }
    void SetQueryPolls(int notReadyCount) { queryNotReadyPolls = notReadyCount; }
    // Loader contexts made from now on fail to become current.
    void SetFailLoaderContexts(bool fail) { failLoaderContexts = fail; }
    // Textures of the format are refused from now on (Unknown: none).
    void SetRefusedTextureFormat(EFormat format) { refusedTextureFormat = format; }

    bool GetCaps(SCaps& caps) override;
    const char* GetRendererName() override { return "recording"; }
    bool BeginScene() override;
    bool EndScene() override;
    EResult Present() override;
    EResult TestCooperativeLevel() override;
    EResult Reset(const SPresentParams& params) override;
    void ForceLost() override;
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
    enum class EKind : std::uint8_t { Buffer, Texture, Surface, Declaration, Shader, Query };
    struct SObject {
        EKind kind = EKind::Buffer;
        std::uint32_t references = 1;
        std::vector<std::uint8_t> bytes; // buffer contents, shader code, or texture levels
        STextureDesc texture;
        EShaderStage stage = EShaderStage::Vertex;
        bool locked = false;
    };

    void Record(const char* name, std::initializer_list<std::uint64_t> args);
    std::uint32_t NewObject(EKind kind, SObject object);
    SObject* Find(std::uint32_t id, EKind kind);
    void DropObject(std::uint32_t id, EKind kind);
    std::uint64_t GetLevelOffset(const STextureDesc& desc, ECubeFace face, std::uint32_t level) const;
    std::uint64_t GetObjectBytes(const SObject& object) const;

    mutable std::mutex mutex; // loader threads create objects too
    std::vector<SRecordedCall> calls;
    std::map<std::uint32_t, SObject> objects;
    std::uint32_t nextId = 1;

    SPresentParams params;
    SCaps caps;
    SurfaceId backBuffer = SurfaceId::None;
    SurfaceId depthBuffer = SurfaceId::None;
    bool inScene = false;
    bool lost = false;
    bool failBeginScene = false;
    bool failLoaderContexts = false;
    EFormat refusedTextureFormat = EFormat::Unknown;
    float floatConstants[2][kVertexConstantCount * 4] = {};
    std::int32_t intConstants[2][kIntConstantCount * 4] = {};
    bool boolConstants[2][kBoolConstantCount] = {};
    int failResets = 0;
    int queryNotReadyPolls = 0;
    std::map<std::uint32_t, int> queryPolls;
    EResult presentResult = EResult::Ok;
    std::deque<EResult> cooperativeLevels;
};

class CRecordingSystem final : public ISystem {
public:
    CRecordingSystem();

    // What the test sets before the engine asks.
    SDisplayModeDesc desktop{1920, 1080, 60, EFormat::X8R8G8B8};
    std::vector<SDisplayModeDesc> modes;
    std::vector<std::uint32_t> failingModeIndices; // GetMode fails for these
    bool failDesktop = false;
    bool failCreateDevice = false;
    bool nullTargetSupported = true;
    SCaps caps;

    bool GetDesktopMode(SDisplayModeDesc& mode) override;
    std::uint32_t GetModeCount(EFormat format) override;
    bool GetMode(EFormat format, std::uint32_t index, SDisplayModeDesc& mode) override;
    bool CheckRenderTargetFormat(EFormat adapterFormat, EFormat format) override;
    IDevice* CreateDevice(const SPresentParams& params) override;
};

} // namespace Platform::Gfx
