/*
 * Stands in for a graphics device without drawing anything: apart from GetTextureDesc and
 * GetShaderCode, device calls are logged by name and integer arguments, and just enough state is
 * kept to give believable answers. Objects share one map keyed by id; creators add to it through
 * NewObject, later calls look them up with Find, and releases go through DropObject. One mutex
 * guards the call list and the map, and these helpers take it themselves, so no caller may already
 * hold it. Switches such as failResets or refusedTextureFormat steer calls into their failure
 * paths. CRecordingSystem reports display modes and creates devices with its own caps.
 */
#include "platform/gfx/RecordingDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Platform::Gfx {

namespace {
// Widens handles, enums and signed numbers to the 64-bit form used in the call list. A negative
// signed value is sign-extended, so an int of -1 is recorded as 0xFFFFFFFFFFFFFFFF.
template <typename T>
std::uint64_t Id(T value)
{
    return static_cast<std::uint64_t>(value);
}

// The outcome of MakeCurrent is fixed at construction, so changing failLoaderContexts later
// affects only contexts created after that.
class CRecordingLoaderContext final : public ILoaderContext {
public:
    explicit CRecordingLoaderContext(bool fail) : fail(fail) {}
    bool MakeCurrent() override { return !fail; }
    void ReleaseCurrent() override {}

private:
    bool fail;
};

// Picks the row of the constant arrays. A stage other than Vertex lands in row 1.
int StageIndex(EShaderStage stage)
{
    return stage == EShaderStage::Vertex ? 0 : 1;
}
} // namespace

SCaps GetRecordingDefaultCaps()
{
    SCaps caps;
    caps.vertexShaderVersion = MakeShaderVersion(3, 0);
    caps.pixelShaderVersion = MakeShaderVersion(3, 0);
    caps.maxSimultaneousTextures = 16;
    caps.numSimultaneousRTs = 4;
    caps.maxUserClipPlanes = kMaxClipPlanes;
    caps.maxAnisotropy = 16;
    caps.maxTextureSize = kMaxTextureSize; // what the GL device offers at most
    caps.stencilCaps = 0x1FF;
    caps.rasterCaps = kRasterCapScissorTest | kRasterCapAnisotropy;
    caps.primitiveMiscCaps = kMiscCapColorWriteEnable | kMiscCapIndependentWriteMasks |
                             kMiscCapMrtPostPixelShaderBlending;
    caps.nonPow2Conditional = true;
    caps.compressedTextures = true;
    return caps;
}

// Both surfaces go into the object map like any other, which is why GetLiveObjectCount has to
// leave them out.
CRecordingDevice::CRecordingDevice(const SPresentParams& params, const SCaps& caps) : params(params), caps(caps)
{
    SObject surface;
    surface.kind = EKind::Surface;
    backBuffer = SurfaceId{NewObject(EKind::Surface, surface)};
    depthBuffer = SurfaceId{NewObject(EKind::Surface, surface)};
}

CRecordingDevice::~CRecordingDevice() = default;

// Takes the mutex itself. A std::mutex is not recursive, so calling this with the lock held would
// hang or worse.
void CRecordingDevice::Record(const char* name, std::initializer_list<std::uint64_t> args)
{
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(SRecordedCall{name, std::vector<std::uint64_t>(args)});
}

// Returns a copy, so the caller can walk it while further calls are being recorded.
std::vector<SRecordedCall> CRecordingDevice::GetCalls() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

// Matches the exact name. Refused calls count too, because calls are recorded whether or not their
// arguments pass the checks.
std::size_t CRecordingDevice::Count(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const SRecordedCall& call) { return call.name == name; }));
}

// Only the call list is emptied; objects, shader constants and the lost and scene flags keep their
// values.
void CRecordingDevice::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
}

// Counts objects, not references. A back buffer from before a Reset counts as live while a
// reference to it remains, since only the current two ids are skipped.
std::uint32_t CRecordingDevice::GetLiveObjectCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // The back buffer and its depth surface belong to the device itself.
    std::uint32_t count = 0;
    for (const auto& [id, object] : objects)
        if (id != Id(backBuffer) && id != Id(depthBuffer))
            ++count;
    return count;
}

// Takes no lock because GetAccountedBytes calls it with the mutex held. Shaders also fill the
// bytes member but count as 0 here, as do surfaces, declarations and queries.
std::uint64_t CRecordingDevice::GetObjectBytes(const SObject& object) const
{
    if (object.kind == EKind::Texture)
        return GetTextureBytes(object.texture);
    return object.kind == EKind::Buffer ? object.bytes.size() : 0;
}

std::uint64_t CRecordingDevice::GetAccountedBytes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    std::uint64_t bytes = 0;
    for (const auto& [id, object] : objects)
        bytes += GetObjectBytes(object);
    return bytes;
}

// A register is four floats, so register 5 starts at element 20. The pointer leads into the live
// array, so later SetShaderConstantF calls show through it; a register past the stage's limit
// gives null.
const float* CRecordingDevice::GetConstantF(EShaderStage stage, std::uint32_t reg) const
{
    const std::uint32_t limit = stage == EShaderStage::Vertex ? kVertexConstantCount : kPixelConstantCount;
    return reg < limit ? floatConstants[StageIndex(stage)] + std::size_t(reg) * 4 : nullptr;
}

const std::int32_t* CRecordingDevice::GetConstantI(EShaderStage stage, std::uint32_t reg) const
{
    return reg < kIntConstantCount ? intConstants[StageIndex(stage)] + std::size_t(reg) * 4 : nullptr;
}

// A register out of range reads as false, just like one that was set to false.
bool CRecordingDevice::GetConstantB(EShaderStage stage, std::uint32_t reg) const
{
    return reg < kBoolConstantCount && boolConstants[StageIndex(stage)][reg];
}

// Appends behind results not yet consumed; TestCooperativeLevel takes them from the front, one per
// call.
void CRecordingDevice::QueueCooperativeLevels(std::vector<EResult> results)
{
    for (EResult result : results)
        cooperativeLevels.push_back(result);
}

// The kind argument overrides the one in the object, so callers can pass a default SObject. Ids
// count upward and a released id is not handed out again, so a stale handle finds nothing instead
// of a newer object.
std::uint32_t CRecordingDevice::NewObject(EKind kind, SObject object)
{
    std::lock_guard<std::mutex> lock(mutex);
    object.kind = kind;
    const std::uint32_t id = nextId++;
    objects.emplace(id, std::move(object));
    return id;
}

// A handle of the wrong kind is treated like an unknown one. The lock ends on return, so the
// pointer must not be used after the object's last reference is dropped.
CRecordingDevice::SObject* CRecordingDevice::Find(std::uint32_t id, EKind kind)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = objects.find(id);
    return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

// Gives up one reference and erases the object when none is left. An unknown id or a mismatched
// kind is ignored, so a second release of an erased object does nothing.
void CRecordingDevice::DropObject(std::uint32_t id, EKind kind)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto it = objects.find(id);
    if (it == objects.end() || it->second.kind != kind)
        return;
    if (--it->second.references == 0)
        objects.erase(it);
}

bool CRecordingDevice::GetCaps(SCaps& out)
{
    Record("GetCaps", {});
    out = caps;
    return true;
}

// Scenes do not nest: a second begin before EndScene is refused and leaves the first scene open.
bool CRecordingDevice::BeginScene()
{
    Record("BeginScene", {});
    if (failBeginScene || inScene)
        return false;
    inScene = true;
    return true;
}

// Succeeds only if a scene was open; either way none is open afterwards.
bool CRecordingDevice::EndScene()
{
    Record("EndScene", {});
    const bool wasInScene = inScene;
    inScene = false;
    return wasInScene;
}

// A lost device takes precedence over the configured presentResult.
EResult CRecordingDevice::Present()
{
    Record("Present", {});
    if (lost)
        return EResult::DeviceLost;
    return presentResult;
}

// Queued results win over the real state and do not change it. With DeviceLost and Ok queued on a
// lost device, three calls return DeviceLost, Ok and then DeviceNotReset.
EResult CRecordingDevice::TestCooperativeLevel()
{
    Record("TestCooperativeLevel", {});
    if (!cooperativeLevels.empty()) {
        const EResult result = cooperativeLevels.front();
        cooperativeLevels.pop_front();
        return result;
    }
    return lost ? EResult::DeviceNotReset : EResult::Ok;
}

// With failResets at 2, two calls return Error, leave the device lost and keep the old params; the
// third succeeds. Textures, buffers and other objects stay in the map through a reset.
EResult CRecordingDevice::Reset(const SPresentParams& newParams)
{
    Record("Reset", {newParams.backBufferWidth, newParams.backBufferHeight, Id(newParams.backBufferFormat),
                     newParams.windowed, newParams.verticalSync});
    if (failResets > 0) {
        --failResets;
        lost = true;
        return EResult::Error;
    }
    params = newParams;
    lost = false;
    // Like the device it stands for, a reset makes new back-buffer surfaces.
    DropObject(Id(backBuffer), EKind::Surface);
    // Only the device's own reference goes here. A surface a caller obtained earlier from
    // GetDepthStencilSurface stays in the map until that caller releases it.
    DropObject(Id(depthBuffer), EKind::Surface);
    backBuffer = SurfaceId{NewObject(EKind::Surface, SObject{})};
    depthBuffer = SurfaceId{NewObject(EKind::Surface, SObject{})};
    return EResult::Ok;
}

void CRecordingDevice::ForceLost()
{
    Record("ForceLost", {});
    lost = true;
}

// Depth is recorded as its bit pattern, so it can be compared exactly; 1.0f appears as 0x3F800000.
void CRecordingDevice::Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil)
{
    Record("Clear", {flags, argb, FloatBits(z), stencil});
}

// Always answers with the back buffer for index 0, whatever SetRenderTarget was given. Each
// successful call adds a reference that the caller must return through ReleaseSurface.
SurfaceId CRecordingDevice::GetRenderTarget(std::uint32_t index)
{
    Record("GetRenderTarget", {index});
    if (index != 0)
        return SurfaceId::None;
    if (SObject* surface = Find(Id(backBuffer), EKind::Surface)) {
        // Find has already let go of the mutex, so it can be taken again here; holding it across
        // Find would lock it twice.
        std::lock_guard<std::mutex> lock(mutex);
        ++surface->references;
    }
    return backBuffer;
}

// Adds a reference just as GetRenderTarget does, so the caller owes a ReleaseSurface.
SurfaceId CRecordingDevice::GetDepthStencilSurface()
{
    Record("GetDepthStencilSurface", {});
    if (SObject* surface = Find(Id(depthBuffer), EKind::Surface)) {
        std::lock_guard<std::mutex> lock(mutex);
        ++surface->references;
    }
    return depthBuffer;
}

// Each call makes a separate surface with its own id and no link to the texture. Asking twice for
// the same level yields two surfaces, each needing its own release.
SurfaceId CRecordingDevice::GetTextureSurface(TextureId texture, ECubeFace face, std::uint32_t level)
{
    Record("GetTextureSurface", {Id(texture), Id(face), level});
    SObject* object = Find(Id(texture), EKind::Texture);
    // Cube textures accept faces 0 to 5, other types only face 0.
    if (!object || level >= object->texture.levels ||
        Id(face) >= (object->texture.type == ETextureType::Cube ? 6u : 1u))
        return SurfaceId::None;
    return SurfaceId{NewObject(EKind::Surface, SObject{})};
}

// Size and format are checked and recorded but not kept on the surface, which therefore adds
// nothing to GetAccountedBytes.
SurfaceId CRecordingDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, EFormat format)
{
    Record("CreateDepthStencilSurface", {width, height, Id(format)});
    if (width == 0 || height == 0 || width > caps.maxTextureSize || height > caps.maxTextureSize ||
        !IsDepthFormat(format))
        return SurfaceId::None;
    return SurfaceId{NewObject(EKind::Surface, SObject{})};
}

void CRecordingDevice::ReleaseSurface(SurfaceId surface)
{
    Record("ReleaseSurface", {Id(surface)});
    DropObject(Id(surface), EKind::Surface);
}

// Index 0 must always have a surface, while higher indices accept None to unbind. The handle
// itself is not looked up.
bool CRecordingDevice::SetRenderTarget(std::uint32_t index, SurfaceId surface)
{
    Record("SetRenderTarget", {index, Id(surface)});
    return index < kMaxRenderTargets && (index != 0 || surface != SurfaceId::None);
}

bool CRecordingDevice::SetDepthStencilSurface(SurfaceId surface)
{
    Record("SetDepthStencilSurface", {Id(surface)});
    return true;
}

// Returns zeros for the requested rectangle at four bytes per pixel. A rectangle from x 10 to 20
// needs a pitch of at least 40; an empty or inverted one is refused.
bool CRecordingDevice::ReadSurface(SurfaceId surface, const SRect& rect, void* pixels, std::uint32_t pitch)
{
    Record("ReadSurface", {Id(surface)});
    if (!pixels || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    const std::uint64_t rowBytes = std::uint64_t(rect.right - rect.left) * 4;
    if (pitch < rowBytes)
        return false;
    // Rows are written relative to rect.top, and the padding between rowBytes and pitch is left
    // untouched.
    for (std::int32_t y = rect.top; y < rect.bottom; ++y)
        std::memset(static_cast<std::uint8_t*>(pixels) + std::uint64_t(y - rect.top) * pitch, 0, rowBytes);
    return true;
}

// The two rectangles are neither checked nor recorded.
bool CRecordingDevice::StretchRect(SurfaceId source, const SRect*, SurfaceId dest, const SRect*, ETextureFilter filter)
{
    Record("StretchRect", {Id(source), Id(dest), Id(filter)});
    return source != SurfaceId::None && dest != SurfaceId::None;
}

BufferId CRecordingDevice::CreateBuffer(const SBufferDesc& desc, const void* initialData)
{
    Record("CreateBuffer", {Id(desc.kind), desc.bytes, desc.dynamic, Id(desc.indexFormat)});
    if (desc.bytes == 0 || desc.bytes > kMaxObjectBytes)
        return BufferId::None;
    SObject object;
    // Resizing fills the storage with zeros, so a buffer created without initial data reads as
    // zero.
    object.bytes.resize(desc.bytes);
    if (initialData)
        std::memcpy(object.bytes.data(), initialData, desc.bytes);
    return BufferId{NewObject(EKind::Buffer, std::move(object))};
}

// Hands out a pointer straight into the stored bytes, so writes take effect without waiting for
// UnlockBuffer. A buffer allows one lock at a time, and the flags are only recorded.
void* CRecordingDevice::LockBuffer(BufferId buffer, std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags)
{
    Record("LockBuffer", {Id(buffer), offset, bytes, flags});
    SObject* object = Find(Id(buffer), EKind::Buffer);
    if (!object || object->locked)
        return nullptr;
    const std::uint64_t size = object->bytes.size();
    // Zero bytes means the rest of the buffer: for 100 bytes at offset 40, end is 100. The min
    // stops the subtraction from wrapping when the offset lies past the end, and the 64-bit sum
    // keeps a large offset plus length from wrapping into range.
    const std::uint64_t end = std::uint64_t(offset) + (bytes ? bytes : size - std::min<std::uint64_t>(offset, size));
    if (offset >= size || end > size)
        return nullptr;
    object->locked = true;
    return object->bytes.data() + offset;
}

bool CRecordingDevice::UnlockBuffer(BufferId buffer)
{
    Record("UnlockBuffer", {Id(buffer)});
    SObject* object = Find(Id(buffer), EKind::Buffer);
    if (!object || !object->locked)
        return false;
    object->locked = false;
    return true;
}

void CRecordingDevice::ReleaseBuffer(BufferId buffer)
{
    Record("ReleaseBuffer", {Id(buffer)});
    DropObject(Id(buffer), EKind::Buffer);
}

// Storage is laid out face by face, each with its whole mip chain. For 4x4 texels of four bytes
// and 3 levels, a face takes 64 + 16 + 4 = 84 bytes, so face 2, level 1 starts at 2 * 84 + 64 =
// 232.
std::uint64_t CRecordingDevice::GetLevelOffset(const STextureDesc& desc, ECubeFace face, std::uint32_t level) const
{
    std::uint64_t faceBytes = 0;
    std::uint64_t levelOffset = 0;
    // Runs through every level, even those past the wanted one, because the face stride needs the
    // full chain. The max keeps the shorter side at 1, so 8x2 goes on to 4x1, 2x1 and 1x1.
    for (std::uint32_t i = 0; i < desc.levels; ++i) {
        const std::uint64_t bytes =
            GetLevelBytes(desc.format, std::max(1u, desc.width >> i), std::max(1u, desc.height >> i));
        if (i < level)
            levelOffset += bytes;
        faceBytes += bytes;
    }
    return faceBytes * static_cast<std::uint32_t>(face) + levelOffset;
}

TextureId CRecordingDevice::CreateTexture(const STextureDesc& requested)
{
    // The record holds the level count as requested, before it is adjusted below.
    Record("CreateTexture", {Id(requested.type), requested.width, requested.height, requested.levels,
                             Id(requested.format), requested.usage});
    STextureDesc desc = requested;
    if (desc.width == 0 || desc.height == 0 || desc.width > caps.maxTextureSize || desc.height > caps.maxTextureSize)
        return TextureId::None;
    if (desc.type == ETextureType::Cube && desc.width != desc.height)
        return TextureId::None;
    if (GetLevelBytes(desc.format, 1, 1) == 0 || desc.format == EFormat::NullTarget)
        return TextureId::None;
    // Unknown means that no format is singled out for refusal.
    if (refusedTextureFormat != EFormat::Unknown && desc.format == refusedTextureFormat)
        return TextureId::None;
    if (IsCompressedFormat(desc.format) && !caps.compressedTextures)
        return TextureId::None;
    if ((desc.usage & kUsageDepthStencil) && !IsDepthFormat(desc.format))
        return TextureId::None;
    // As on GL: a level must fit one lock's copy.
    if (GetLevelBytes(desc.format, desc.width, desc.height) > kMaxObjectBytes)
        return TextureId::None;
    // Zero levels, or more than the size allows, becomes the full chain. This must happen before
    // the storage is sized, since GetLevelOffset sums over desc.levels.
    const std::uint32_t fullChain = GetMipLevelCount(desc.width, desc.height);
    if (desc.levels == 0 || desc.levels > fullChain)
        desc.levels = fullChain;
    SObject object;
    object.texture = desc;
    const std::uint32_t faces = desc.type == ETextureType::Cube ? 6 : 1;
    // Asking for the face just past the last one gives the size of all faces together; six faces
    // of 84 bytes give 504.
    object.bytes.resize(GetLevelOffset(desc, static_cast<ECubeFace>(faces), 0));
    return TextureId{NewObject(EKind::Texture, std::move(object))};
}

// The lock flag covers the whole texture, so one level must be unlocked before another can be
// locked. On failure the output is left unchanged.
bool CRecordingDevice::LockTexture(TextureId texture, ECubeFace face, std::uint32_t level, std::uint32_t flags,
                                   SLockedRect& locked)
{
    Record("LockTexture", {Id(texture), Id(face), level, flags});
    SObject* object = Find(Id(texture), EKind::Texture);
    if (!object || object->locked || level >= object->texture.levels)
        return false;
    if (static_cast<std::uint32_t>(face) >= (object->texture.type == ETextureType::Cube ? 6u : 1u))
        return false;
    locked.bits = object->bytes.data() + GetLevelOffset(object->texture, face, level);
    // The pitch belongs to the locked level, not the top one: level 2 of a 64-wide texture uses
    // the pitch for 16 texels.
    locked.pitch = static_cast<std::uint32_t>(
        GetLevelPitch(object->texture.format, std::max(1u, object->texture.width >> level)));
    object->locked = true;
    return true;
}

// Face and level are only recorded; the call clears the texture's single lock flag whichever ones
// are passed.
bool CRecordingDevice::UnlockTexture(TextureId texture, ECubeFace face, std::uint32_t level)
{
    Record("UnlockTexture", {Id(texture), Id(face), level});
    SObject* object = Find(Id(texture), EKind::Texture);
    if (!object || !object->locked)
        return false;
    object->locked = false;
    return true;
}

// Gives the description as stored, so levels holds the adjusted count. This query leaves no entry
// in the call list.
bool CRecordingDevice::GetTextureDesc(TextureId texture, STextureDesc& desc)
{
    SObject* object = Find(Id(texture), EKind::Texture);
    if (!object)
        return false;
    desc = object->texture;
    return true;
}

// No texels are computed, so the lower levels keep the bytes they had.
void CRecordingDevice::GenerateMipmaps(TextureId texture)
{
    Record("GenerateMipmaps", {Id(texture)});
}

void CRecordingDevice::ReleaseTexture(TextureId texture)
{
    Record("ReleaseTexture", {Id(texture)});
    DropObject(Id(texture), EKind::Texture);
}

// Only the element count is checked and recorded; the elements themselves are not stored.
DeclarationId CRecordingDevice::CreateVertexDeclaration(const SVertexElement* elements, std::uint32_t count)
{
    Record("CreateVertexDeclaration", {count});
    if (!elements || count == 0 || count > kMaxVertexElements)
        return DeclarationId::None;
    return DeclarationId{NewObject(EKind::Declaration, SObject{})};
}

void CRecordingDevice::ReleaseVertexDeclaration(DeclarationId declaration)
{
    Record("ReleaseVertexDeclaration", {Id(declaration)});
    DropObject(Id(declaration), EKind::Declaration);
}

// Nothing is compiled: the resulting code is the defines followed directly by the source text, so
// equal input gives equal code. Null source is the one refused input, and only then is the log
// written.
ShaderId CRecordingDevice::CompileShader(EShaderStage stage, const char* source, std::size_t length,
                                         const char* defines, std::string* log)
{
    Record("CompileShader", {Id(stage), length});
    if (!source) {
        if (log)
            *log = "no source";
        return ShaderId::None;
    }
    SObject object;
    object.stage = stage;
    // Null defines count as empty. The source is taken by length, so it needs no terminator.
    const std::string text = std::string(defines ? defines : "") + std::string(source, length);
    object.bytes.assign(text.begin(), text.end());
    return ShaderId{NewObject(EKind::Shader, std::move(object))};
}

bool CRecordingDevice::GetShaderCode(ShaderId shader, std::vector<std::uint8_t>& code)
{
    SObject* object = Find(Id(shader), EKind::Shader);
    if (!object)
        return false;
    code = object->bytes;
    return true;
}

// Stores the bytes unchanged, so non-empty code read through GetShaderCode can be turned into an
// equal shader.
ShaderId CRecordingDevice::CreateShaderFromCode(EShaderStage stage, const void* code, std::size_t bytes)
{
    Record("CreateShaderFromCode", {Id(stage), bytes});
    if (!code || bytes == 0)
        return ShaderId::None;
    SObject object;
    object.stage = stage;
    object.bytes.assign(static_cast<const std::uint8_t*>(code), static_cast<const std::uint8_t*>(code) + bytes);
    return ShaderId{NewObject(EKind::Shader, std::move(object))};
}

void CRecordingDevice::ReleaseShader(ShaderId shader)
{
    Record("ReleaseShader", {Id(shader)});
    DropObject(Id(shader), EKind::Shader);
}

void CRecordingDevice::SetVertexShader(ShaderId shader)
{
    Record("SetVertexShader", {Id(shader)});
}

void CRecordingDevice::SetPixelShader(ShaderId shader)
{
    Record("SetPixelShader", {Id(shader)});
}

// The entry is built locally so range and values land in the list together. A call that does not
// fit is still recorded, but with only its first three arguments, and changes no constants.
bool CRecordingDevice::SetShaderConstantF(EShaderStage stage, std::uint32_t start, const float* values,
                                          std::uint32_t vec4Count)
{
    // The values follow the register range in the record, as float bits.
    SRecordedCall call{"SetShaderConstantF", {Id(stage), start, vec4Count}};
    const std::uint32_t limit = stage == EShaderStage::Vertex ? kVertexConstantCount : kPixelConstantCount;
    // Summed in 64 bits because a start of 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and pass.
    const bool fits = values && std::uint64_t(start) + vec4Count <= limit;
    if (fits) {
        for (std::uint32_t i = 0; i < vec4Count * 4; ++i)
            call.args.push_back(FloatBits(values[i]));
        // Each register is four floats, or 16 bytes: start 3 with a count of 2 writes 32 bytes
        // from element 12.
        std::memcpy(floatConstants[StageIndex(stage)] + std::size_t(start) * 4, values, std::size_t(vec4Count) * 16);
    }
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
    return fits;
}

bool CRecordingDevice::SetShaderConstantI(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                          std::uint32_t int4Count)
{
    SRecordedCall call{"SetShaderConstantI", {Id(stage), start, int4Count}};
    const bool fits = values && std::uint64_t(start) + int4Count <= kIntConstantCount;
    if (fits) {
        for (std::uint32_t i = 0; i < int4Count * 4; ++i)
            call.args.push_back(static_cast<std::uint32_t>(values[i]));
        std::memcpy(intConstants[StageIndex(stage)] + std::size_t(start) * 4, values, std::size_t(int4Count) * 16);
    }
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
    return fits;
}

// Registers here hold one flag each, not four, so count equals the number of values read. Any
// non-zero value is stored as true and recorded as 1.
bool CRecordingDevice::SetShaderConstantB(EShaderStage stage, std::uint32_t start, const std::int32_t* values,
                                          std::uint32_t count)
{
    SRecordedCall call{"SetShaderConstantB", {Id(stage), start, count}};
    const bool fits = values && std::uint64_t(start) + count <= kBoolConstantCount;
    if (fits) {
        for (std::uint32_t i = 0; i < count; ++i) {
            call.args.push_back(values[i] ? 1 : 0);
            boolConstants[StageIndex(stage)][start + i] = values[i] != 0;
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(std::move(call));
    return fits;
}

// This and the setters down to SetVertexDeclaration only record. They check neither ranges nor
// handles, and the call list is where their values can be read back.
void CRecordingDevice::SetRenderState(ERenderState state, std::uint32_t value)
{
    Record("SetRenderState", {Id(state), value});
}

void CRecordingDevice::SetSamplerState(std::uint32_t stage, ESamplerState state, std::uint32_t value)
{
    Record("SetSamplerState", {stage, Id(state), value});
}

void CRecordingDevice::SetTexture(std::uint32_t stage, TextureId texture)
{
    Record("SetTexture", {stage, Id(texture)});
}

void CRecordingDevice::SetClipPlane(std::uint32_t index, const float plane[4])
{
    Record("SetClipPlane", {index, FloatBits(plane[0]), FloatBits(plane[1]), FloatBits(plane[2]), FloatBits(plane[3])});
}

void CRecordingDevice::SetViewport(const SViewport& viewport)
{
    Record("SetViewport", {viewport.x, viewport.y, viewport.width, viewport.height, FloatBits(viewport.minZ),
                           FloatBits(viewport.maxZ)});
}

// Edges are signed, so a negative one appears sign-extended in the record.
void CRecordingDevice::SetScissorRect(const SRect& rect)
{
    Record("SetScissorRect", {Id(rect.left), Id(rect.top), Id(rect.right), Id(rect.bottom)});
}

void CRecordingDevice::SetStreamSource(std::uint32_t stream, BufferId buffer, std::uint32_t offset,
                                       std::uint32_t stride)
{
    Record("SetStreamSource", {stream, Id(buffer), offset, stride});
}

void CRecordingDevice::SetStreamSourceFreq(std::uint32_t stream, std::uint32_t frequency)
{
    Record("SetStreamSourceFreq", {stream, frequency});
}

void CRecordingDevice::SetIndices(BufferId buffer)
{
    Record("SetIndices", {Id(buffer)});
}

void CRecordingDevice::SetVertexDeclaration(DeclarationId declaration)
{
    Record("SetVertexDeclaration", {Id(declaration)});
}

// The result depends on the primitive count alone; an open scene or bound buffers and shaders are
// not required.
bool CRecordingDevice::DrawPrimitive(EPrimitive primitive, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    Record("DrawPrimitive", {Id(primitive), startVertex, primitiveCount});
    return primitiveCount > 0;
}

// A negative baseVertex is recorded sign-extended to 64 bits.
bool CRecordingDevice::DrawIndexedPrimitive(EPrimitive primitive, std::int32_t baseVertex, std::uint32_t minIndex,
                                            std::uint32_t vertexCount, std::uint32_t startIndex,
                                            std::uint32_t primitiveCount)
{
    Record("DrawIndexedPrimitive",
           {Id(primitive), Id(baseVertex), minIndex, vertexCount, startIndex, primitiveCount});
    return primitiveCount > 0;
}

// The vertex data is only tested for null; its contents are not copied or recorded.
bool CRecordingDevice::DrawPrimitiveUP(EPrimitive primitive, std::uint32_t primitiveCount, const void* vertices,
                                       std::uint32_t stride)
{
    Record("DrawPrimitiveUP", {Id(primitive), primitiveCount, stride});
    return vertices && primitiveCount > 0 && stride > 0;
}

QueryId CRecordingDevice::CreateEventQuery()
{
    Record("CreateEventQuery", {});
    return QueryId{NewObject(EKind::Query, SObject{})};
}

// Issuing a query again restarts its countdown from the current queryNotReadyPolls.
bool CRecordingDevice::IssueQuery(QueryId query)
{
    Record("IssueQuery", {Id(query)});
    if (!Find(Id(query), EKind::Query))
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    queryPolls[Id(query)] = queryNotReadyPolls;
    return true;
}

// Each poll uses up one NotReady answer: with queryNotReadyPolls at 2, the results are NotReady,
// NotReady, then Ok from there on. The flush flag is recorded but does not shorten the wait.
EResult CRecordingDevice::GetQueryData(QueryId query, bool flush)
{
    Record("GetQueryData", {Id(query), flush});
    if (!Find(Id(query), EKind::Query))
        return EResult::Error;
    std::lock_guard<std::mutex> lock(mutex);
    // Indexing creates a zero entry when there is none, so a query that was never issued reports
    // Ok at once.
    int& polls = queryPolls[Id(query)];
    if (polls > 0) {
        --polls;
        return EResult::NotReady;
    }
    return EResult::Ok;
}

void CRecordingDevice::ReleaseQuery(QueryId query)
{
    Record("ReleaseQuery", {Id(query)});
    DropObject(Id(query), EKind::Query);
}

// The device keeps no pointer to the context, so its lifetime is up to the caller. Null means the
// allocation failed, whereas failLoaderContexts still yields an object whose MakeCurrent fails.
ILoaderContext* CRecordingDevice::CreateLoaderContext()
{
    Record("CreateLoaderContext", {});
    return new (std::nothrow) CRecordingLoaderContext(failLoaderContexts);
}

CRecordingSystem::CRecordingSystem() : caps(GetRecordingDefaultCaps())
{
    modes = {{1280, 720, 60, EFormat::X8R8G8B8}, {1920, 1080, 60, EFormat::X8R8G8B8}};
}

bool CRecordingSystem::GetDesktopMode(SDisplayModeDesc& mode)
{
    if (failDesktop)
        return false;
    mode = desktop;
    return true;
}

// Modes listed in failingModeIndices are still counted, so GetMode can fail for an index below
// this count.
std::uint32_t CRecordingSystem::GetModeCount(EFormat format)
{
    return static_cast<std::uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const SDisplayModeDesc& mode) { return mode.format == format; }));
}

// The index counts only modes of the given format. With formats A, B, A in the list, index 1 of A
// is the third entry. A failing index is refused for every format.
bool CRecordingSystem::GetMode(EFormat format, std::uint32_t index, SDisplayModeDesc& mode)
{
    if (std::find(failingModeIndices.begin(), failingModeIndices.end(), index) != failingModeIndices.end())
        return false;
    std::uint32_t seen = 0;
    for (const SDisplayModeDesc& candidate : modes) {
        if (candidate.format != format)
            continue;
        if (seen++ == index) {
            mode = candidate;
            return true;
        }
    }
    return false;
}

// Support depends on the second format alone, and only NullTarget can be turned down.
bool CRecordingSystem::CheckRenderTargetFormat(EFormat, EFormat format)
{
    return format != EFormat::NullTarget || nullTargetSupported;
}

// The new device gets the system's caps as they stand at this call. Null covers both the failure
// switch and a failed allocation.
IDevice* CRecordingSystem::CreateDevice(const SPresentParams& params)
{
    if (failCreateDevice)
        return nullptr;
    return new (std::nothrow) CRecordingDevice(params, caps);
}

} // namespace Platform::Gfx
