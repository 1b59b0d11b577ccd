/*
 * Brings a GL device up, presents its frames and takes it down, and carries the thread rules that
 * the resource code depends on. CGlSystem picks a context and builds the device, Init loads the
 * entry points and makes the back buffer, and Present copies that buffer to the window or reports
 * the device lost until Reset succeeds. The thread that constructs the device owns it. Other
 * threads create objects under a loader context, checked by CanCreate and completed by
 * FinishIfLoader, and their releases wait in a queue that Present, Reset and the destructor drain.
 */
#include "platform/gfx/GlDevice.h"

#include "platform/Display.h"
#include "platform/gfx/GlDeviceImpl.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace Platform::Gfx {

namespace {

// The device whose loader context is current on this thread.
thread_local const CGlDevice* tLoaderDevice = nullptr;

// Gives upper-case digits without a prefix, so 1282 becomes "502"; std::to_string would print it
// in decimal.
std::string ToHex(GLenum value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%X", value);
    return text;
}

// Owns the shared context and ties it to the device. MakeCurrent sets the thread's tLoaderDevice,
// which CanCreate tests, so it has to be called on the thread that will do the loading.
class CGlLoaderContext final : public ILoaderContext {
public:
    CGlLoaderContext(const CGlDevice* device, CGlContext* context) : device(device), context(context) {}
    ~CGlLoaderContext() override { delete context; }
    bool MakeCurrent() override
    {
        if (!context->MakeCurrent()) {
            ReportGfxError("a loader context cannot be made current on this thread");
            return false;
        }
        tLoaderDevice = device;
        return true;
    }
    void ReleaseCurrent() override
    {
        context->ReleaseCurrent();
        // Clears the mark only if it names this device, leaving one that was set for another
        // device.
        if (tLoaderDevice == device)
            tLoaderDevice = nullptr;
    }

private:
    const CGlDevice* device;
    CGlContext* context;
};

} // namespace

// Messages are cut to 1023 characters by the fixed buffer, and the newline is added here, so
// formats come without one.
void ReportGfxError(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    std::fprintf(stderr, "gfx: %s\n", message);
}

// Takes ownership of the context and records the calling thread as the owner. No GL is called yet;
// that waits for Init, which can report a failure.
CGlDevice::CGlDevice(CGlContext* context, GlProcFilter filter)
    : context(context), procFilter(filter), ownerThread(std::this_thread::get_id())
{
}

// Deletes need a current context, so they are skipped when it cannot be made current, and only the
// context itself is deleted. Queued releases run first, while the pools they look into are still
// filled.
CGlDevice::~CGlDevice()
{
    if (context->MakeCurrent()) {
        RunDeferredReleases();
        for (auto& [key, name] : framebuffers)
            gl.DeleteFramebuffers(1, &name);
        for (auto& [key, linked] : programs)
            gl.DeleteProgram(linked.name);
        buffers.ForEach([&](std::uint32_t, SGlBuffer& buffer) { gl.DeleteBuffers(1, &buffer.name); });
        textures.ForEach([&](std::uint32_t, SGlTexture& texture) { gl.DeleteTextures(1, &texture.name); });
        surfaces.ForEach([&](std::uint32_t, SGlSurface& surface) {
            if (surface.renderbuffer)
                gl.DeleteRenderbuffers(1, &surface.renderbuffer);
        });
        shaders.ForEach([&](std::uint32_t, SGlShader& shader) {
            gl.DeleteShader(shader.name);
            if (shader.plainName)
                gl.DeleteShader(shader.plainName);
        });
        queries.ForEach([&](std::uint32_t, SGlQuery& query) {
            if (query.sync)
                gl.DeleteSync(query.sync);
        });
        // The checks for zero matter after an Init that stopped early: names not generated yet are
        // skipped, and so are entry points that may not have been loaded.
        if (backBufferFramebuffer)
            gl.DeleteFramebuffers(1, &backBufferFramebuffer);
        if (vertexArray)
            gl.DeleteVertexArrays(1, &vertexArray);
        if (scratchBuffer)
            gl.DeleteBuffers(1, &scratchBuffer);
        // These names are generated in one call for the whole array, so the first one stands for
        // all of them.
        if (blocks[0])
            gl.DeleteBuffers(kBlockBindingCount, blocks);
        if (samplers[0])
            gl.DeleteSamplers(kMaxTextureStages, samplers);
        context->ReleaseCurrent();
    }
    delete context;
}

// The order is fixed: a current context, then the entry points, then the limits, then the objects
// that need both. On false the device is only partly built and the caller must delete it.
bool CGlDevice::Init(const SPresentParams& requested, std::string& error)
{
    params = requested;
    if (!context->MakeCurrent()) {
        error = "the GL context cannot be made current";
        return false;
    }
    const char* missing = nullptr;
    if (!gl.Load(context->GetLoader(), procFilter, &missing)) {
        error = std::string("missing GL entry point ") + (missing ? missing : "");
        return false;
    }
    GLint major = 0;
    GLint minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Compares major before minor, so 4.0 passes although its minor number is below 3, while 3.2
    // is refused.
    if (major < 3 || (major == 3 && minor < 3)) {
        error = "OpenGL 3.3 is not available";
        return false;
    }
    const auto* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
    rendererName = renderer ? renderer : "OpenGL";

    // A failed query leaves value at 0, and a negative answer also becomes 0, so the limits below
    // cannot turn into huge unsigned numbers.
    auto getInt = [&](GLenum name) {
        GLint value = 0;
        gl.GetIntegerv(name, &value);
        return value > 0 ? static_cast<std::uint32_t>(value) : 0u;
    };
    anisotropyAvailable = gl.HasExtension("GL_EXT_texture_filter_anisotropic") ||
                          gl.HasExtension("GL_ARB_texture_filter_anisotropic");
    caps.vertexShaderVersion = MakeShaderVersion(3, 0);
    caps.pixelShaderVersion = MakeShaderVersion(3, 0);
    // Each limit is the smaller of the driver's and the device's own: a driver with 32 texture
    // units is reported as 16.
    caps.maxSimultaneousTextures = std::min(getInt(GL_MAX_TEXTURE_IMAGE_UNITS), 16u);
    caps.numSimultaneousRTs = std::min(getInt(GL_MAX_DRAW_BUFFERS), kMaxRenderTargets);
    caps.maxUserClipPlanes = std::min(getInt(GL_MAX_CLIP_DISTANCES), kMaxClipPlanes);
    caps.maxTextureSize = std::min(getInt(GL_MAX_TEXTURE_SIZE), kMaxTextureSize);
    caps.stencilCaps = kStencilCapKeep | kStencilCapZero | kStencilCapReplace | kStencilCapIncrSat |
                       kStencilCapDecrSat | kStencilCapInvert | kStencilCapIncr | kStencilCapDecr |
                       kStencilCapTwoSided;
    caps.rasterCaps = kRasterCapScissorTest;
    if (anisotropyAvailable) {
        GLfloat maxAnisotropy = 1.0f;
        gl.GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy);
        // Fractions are dropped, and an answer below 1 is reported as 1.
        caps.maxAnisotropy = maxAnisotropy >= 1.0f ? static_cast<std::uint32_t>(maxAnisotropy) : 1;
        caps.rasterCaps |= kRasterCapAnisotropy;
    }
    caps.primitiveMiscCaps =
        kMiscCapColorWriteEnable | kMiscCapIndependentWriteMasks | kMiscCapMrtPostPixelShaderBlending;
    caps.nonPow2Conditional = true;
    caps.compressedTextures = gl.HasExtension("GL_EXT_texture_compression_s3tc");

    // A core context has no usable default vertex array, so vertex input cannot be set up or drawn
    // until one is bound.
    gl.GenVertexArrays(1, &vertexArray);
    gl.BindVertexArray(vertexArray);
    gl.GenBuffers(1, &scratchBuffer);
    gl.GenBuffers(kBlockBindingCount, blocks);
    // The order of the sizes is the order of the binding points: entry i sizes blocks[i], which is
    // bound at index i below. A block added here needs the matching index in the shaders.
    const GLsizeiptr blockSizes[kBlockBindingCount] = {
        sizeof(vertexConstants), sizeof(pixelConstants), sizeof(intConstants[0]), sizeof(intConstants[1]),
        sizeof(SGlStateBlock)};
    for (unsigned i = 0; i < kBlockBindingCount; ++i) {
        gl.BindBuffer(GL_UNIFORM_BUFFER, blocks[i]);
        gl.BufferData(GL_UNIFORM_BUFFER, blockSizes[i], nullptr, GL_DYNAMIC_DRAW);
        gl.BindBufferBase(GL_UNIFORM_BUFFER, i, blocks[i]);
    }
    // The uniform buffers were just allocated without contents, so the dirty ranges start out
    // covering all constants, from 0 up to the count.
    dirtyLow[0] = dirtyLow[1] = 0;
    dirtyHigh[0] = kVertexConstantCount;
    dirtyHigh[1] = kPixelConstantCount;
    gl.GenSamplers(kMaxTextureStages, samplers);
    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage)
        gl.BindSampler(stage, samplers[stage]);
    // Rows are packed without padding. With GL's default alignment of 4, a row of 5 single-byte
    // pixels would be taken as 8 bytes.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Every target is stored top row first (see the vertex epilogue), which
    // mirrors the winding: the device's clockwise front faces are GL's CCW ones.
    gl.FrontFace(GL_CCW);

    // Has to follow the limits, because CreateBackBuffer checks the size against
    // caps.maxTextureSize.
    if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight)) {
        error = "the back buffer (" + std::to_string(params.backBufferWidth) + "x" +
                std::to_string(params.backBufferHeight) + ") cannot be created";
        return false;
    }
    context->SetSwapInterval(params.verticalSync ? 1 : 0);
    UpdateDrawableKey();
    // Drops older errors, so the check below fails the start only for errors raised while the
    // default states are applied.
    ClearErrors();
    ApplyDefaultStates();
    if (const GLenum glError = gl.GetError(); glError != GL_NO_ERROR) {
        error = "GL reported error 0x" + ToHex(glError) + " while the device was set up";
        return false;
    }
    return true;
}

// Remembers the window's size and mode for Present to compare with. The size is zeroed first
// because a context without a window leaves both values untouched.
void CGlDevice::UpdateDrawableKey()
{
    drawableWidth = drawableHeight = 0;
    context->GetDrawableSize(drawableWidth, drawableHeight);
    modeKey = context->GetModeKey();
}

// Used by Init and Reset. If either dimension is 0, both come from the window: a request for 0x720
// on a 1920x1080 drawable gives 1920x1080. The result is written to params because Present reads
// the blit size from there. Without a window, a zero dimension fails.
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
    bool stored = true;
    // Reuses the surface already behind the id, if there is one, and gives it new storage;
    // otherwise it adds one to the pool. A surface whose storage failed stays in the pool under
    // its id, so a second call can try it again.
    auto makeSurface = [&](SurfaceId& id, EFormat format, GLenum internalFormat) {
        SGlSurface* surface = surfaces.Find(Raw(id));
        if (!surface) {
            auto created = std::make_unique<SGlSurface>();
            created->ownedByDevice = true;
            // The pointer stays good after the move, since moving a unique_ptr passes on ownership
            // without relocating the object.
            surface = created.get();
            id = SurfaceId{surfaces.Add(std::move(created))};
            if (id == SurfaceId::None) {
                stored = false;
                return;
            }
        }
        if (!surface->renderbuffer)
            gl.GenRenderbuffers(1, &surface->renderbuffer);
        surface->width = width;
        surface->height = height;
        surface->format = format;
        ClearErrors();
        gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, internalFormat, static_cast<GLsizei>(width),
                               static_cast<GLsizei>(height));
        if (const GLenum glError = gl.GetError(); glError != GL_NO_ERROR) {
            ReportGfxError("back-buffer storage of %ux%u failed: GL error 0x%X", width, height, glError);
            stored = false;
        }
    };
    // The surface records the requested format, but its storage is RGBA8 whatever that format is.
    makeSurface(backBufferColor, params.backBufferFormat, GL_RGBA8);
    if (params.autoDepthStencil)
        makeSurface(backBufferDepth, EFormat::D24S8, GL_DEPTH24_STENCIL8);
    if (!stored)
        return false;
    if (!backBufferFramebuffer)
        gl.GenFramebuffers(1, &backBufferFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, backBufferFramebuffer);
    AttachSurface(GL_COLOR_ATTACHMENT0, *surfaces.Find(Raw(backBufferColor)), false);
    // Without an automatic depth buffer the id is None, nothing is found, and only colour is
    // attached.
    if (SGlSurface* depth = surfaces.Find(Raw(backBufferDepth)))
        AttachSurface(GL_DEPTH_STENCIL_ATTACHMENT, *depth, true);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &drawBuffer);
    // The binding was changed behind the state tracking, so the flag makes the device set its own
    // frame buffer again.
    framebufferDirty = true;
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        ReportGfxError("the back buffer's frame buffer is incomplete: status 0x%X", status);
        return false;
    }
    return true;
}

// Begin and end must alternate: a second begin or an unmatched end returns false and changes
// nothing. No GL work hangs on the flag here.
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

// Deferred releases run even when the device is lost. Once set, lost stays set until Reset
// succeeds, so later calls keep returning DeviceLost without touching the window.
EResult CGlDevice::Present()
{
    RunDeferredReleases();
    if (forcedLost)
        lost = true;
    if (context->HasWindow()) {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        context->GetDrawableSize(width, height);
        // The values compared were taken at Init or at the last good Reset, so a resized window or
        // a new display mode calls for a Reset.
        if (width != drawableWidth || height != drawableHeight || context->GetModeKey() != modeKey)
            lost = true;
    }
    if (lost)
        return EResult::DeviceLost;
    if (context->HasWindow()) {
        // The back buffer is stored top row first; the window wants bottom first.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, backBufferFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The scissor test also clips blits and would cut the picture. ApplyRenderState puts the
        // device's own setting back afterwards.
        gl.Disable(GL_SCISSOR_TEST);
        const auto width = static_cast<GLint>(params.backBufferWidth);
        const auto height = static_cast<GLint>(params.backBufferHeight);
        const auto targetWidth = static_cast<GLint>(drawableWidth);
        const auto targetHeight = static_cast<GLint>(drawableHeight);
        const bool scaled = width != targetWidth || height != targetHeight;
        // Flips by running the target's y range backwards: for a window 1080 high, source row 0
        // lands at y 1080, its top edge. Equal sizes use nearest for an exact copy, other sizes
        // are filtered.
        gl.BlitFramebuffer(0, 0, width, height, 0, targetHeight, targetWidth, 0, GL_COLOR_BUFFER_BIT,
                           scaled ? GL_LINEAR : GL_NEAREST);
        ApplyRenderState(ERenderState::ScissorTestEnable);
        framebufferDirty = true;
        context->SwapBuffers();
    } else {
        // With no swap to push the work out, the queued commands are flushed explicitly.
        gl.Flush();
    }
    return EResult::Ok;
}

// Works on the owner thread only and keeps the old window whatever newParams says. On failure it
// goes back to the old parameters, still returns Error, and leaves a lost device lost.
EResult CGlDevice::Reset(const SPresentParams& newParams)
{
    if (!IsOwnerThread())
        return EResult::Error;
    const SPresentParams old = params;
    params = newParams;
    params.window = old.window;
    // A reset makes new back-buffer surfaces; ids held from before stop resolving.
    RunDeferredReleases();
    for (SurfaceId* id : {&backBufferColor, &backBufferDepth}) {
        if (std::unique_ptr<SGlSurface> surface = surfaces.Remove(Raw(*id))) {
            gl.DeleteRenderbuffers(1, &surface->renderbuffer);
            // Cached frame buffers that refer to the removed surface are dropped along with it.
            ForgetFramebuffersOf(Raw(*id));
        }
        *id = SurfaceId::None;
    }
    if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight)) {
        // The old parameters go back first, because CreateBackBuffer may have overwritten the size
        // in params.
        params = old;
        if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight))
            ReportGfxError("the old back buffer cannot be made again after a failed reset");
        return EResult::Error;
    }
    context->SetSwapInterval(params.verticalSync ? 1 : 0);
    // Taken after the new back buffer exists, so the next Present compares with the window this
    // reset was made for.
    UpdateDrawableKey();
    lost = false;
    forcedLost = false;
    inScene = false;
    ApplyDefaultStates();
    return EResult::Ok;
}


// The loop is bounded because GetError can go on returning an error when the context is lost or
// not current, and an open loop would then never end.
void CGlDevice::ClearErrors()
{
    for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
}

bool CGlDevice::CanCreate(const char* what) const
{
    // The loader context must belong to this very device; one made for another device does not
    // count.
    if (IsOwnerThread() || tLoaderDevice == this)
        return true;
    // GL would hand out nothing while answering every call; say so instead.
    ReportGfxError("%s on a thread without a current loader context", what);
    return false;
}

// The owner thread returns at once. A loader thread waits until the GPU has completed its
// commands, so that other contexts find the object finished. If no fence can be made, Finish does
// the same job more bluntly.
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
        // Each round waits up to 100000000 ns, a tenth of a second, and a timeout just starts
        // another. The flush bit matters: an unflushed fence might never reach the GPU, and the
        // wait would not end. A failed wait also leaves the loop.
        const GLenum result = gl.ClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 100000000);
        if (result != GL_TIMEOUT_EXPIRED)
            break;
    }
    gl.DeleteSync(sync);
}

// True means the id was queued and the caller must not destroy the object; false means this is the
// owner thread and the caller destroys it right away.
bool CGlDevice::DeferRelease(EDeadKind kind, std::uint32_t id)
{
    if (IsOwnerThread())
        return false;
    std::lock_guard<std::mutex> lock(deadMutex);
    deadObjects.push_back(SDead{kind, id});
    haveDeadObjects.store(true, std::memory_order_release);
    return true;
}

// Must run on the owner thread with its context current. The flag lets the usual call with nothing
// queued return without taking the lock.
void CGlDevice::RunDeferredReleases()
{
    if (!haveDeadObjects.load(std::memory_order_acquire))
        return;
    std::vector<SDead> dead;
    {
        std::lock_guard<std::mutex> lock(deadMutex);
        // The list is swapped out so that the GL work below runs without the lock and other
        // threads can go on queueing. Clearing the flag under the same lock means it cannot hide
        // an entry that was not taken; one added later sets it again for the next run.
        dead.swap(deadObjects);
        haveDeadObjects.store(false, std::memory_order_release);
    }
    for (const SDead& object : dead) {
        switch (object.kind) {
        case EDeadKind::Buffer:
            DestroyBuffer(object.id);
            break;
        case EDeadKind::Texture:
            DropTextureReference(object.id);
            break;
        case EDeadKind::Surface:
            DestroySurface(object.id);
            break;
        case EDeadKind::Declaration:
            DestroyDeclaration(object.id);
            break;
        case EDeadKind::Shader:
            DestroyShader(object.id);
            break;
        case EDeadKind::Query:
            DestroyQuery(object.id);
            break;
        }
    }
}

// Called on the owner thread, since CreateShared needs the device's context there. The caller owns
// the result, which is then made current on the loading thread.
ILoaderContext* CGlDevice::CreateLoaderContext()
{
    if (!IsOwnerThread())
        return nullptr;
    CGlContext* shared = context->CreateShared();
    if (!shared) {
        ReportGfxError("no loader context sharing the device's objects");
        return nullptr;
    }
    auto* loader = new (std::nothrow) CGlLoaderContext(this, shared);
    // The loader would have taken over the shared context; without a loader it has to be deleted
    // here.
    if (!loader)
        delete shared;
    return loader;
}

namespace {

// Reads the display modes once, in the constructor, and answers from that copy, so modes that
// change later are not seen.
class CGlSystem final : public ISystem {
public:
    CGlSystem(bool surfaceless, GlProcFilter filter) : surfaceless(surfaceless), filter(filter)
    {
        SDisplayModeInfo desktopInfo;
        std::vector<SDisplayModeInfo> infos;
        // Both queries must succeed. If one fails on a system with windows, the list stays empty
        // and GetDesktopMode returns false.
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
    // Counts with the same format test as GetMode, so valid indices there run from 0 to this count
    // minus 1.
    std::uint32_t GetModeCount(EFormat format) override
    {
        return static_cast<std::uint32_t>(std::count_if(
            modes.begin(), modes.end(), [&](const SDisplayModeDesc& mode) { return mode.format == format; }));
    }
    bool GetMode(EFormat format, std::uint32_t index, SDisplayModeDesc& mode) override
    {
        for (const SDisplayModeDesc& candidate : modes) {
            // The index goes down only on modes of the wanted format, because && skips the
            // decrement for the others. With formats A, B, A and index 1 for A, the third entry is
            // returned.
            if (candidate.format == format && index-- == 0) {
                mode = candidate;
                return true;
            }
        }
        return false;
    }
    // The first format, which is unnamed, plays no part in the answer.
    bool CheckRenderTargetFormat(EFormat, EFormat format) override
    {
        SGlFormat glFormat;
        return format != EFormat::NullTarget && GetGlFormat(format, glFormat);
    }
    IDevice* CreateDevice(const SPresentParams& params) override
    {
        CGlContext* context = surfaceless ? CreateSurfacelessGlContext() : CreateWindowGlContext(params.window);
        if (!context) {
            ReportGfxError("no GL 3.3 core context %s", surfaceless ? "on EGL without a surface" : "on the window");
            return nullptr;
        }
        // From here on the device owns the context, so a failed Init deletes only the device;
        // deleting the context as well would free it twice.
        auto* device = new (std::nothrow) CGlDevice(context, filter);
        if (!device) {
            delete context;
            return nullptr;
        }
        std::string error;
        if (!device->Init(params, error)) {
            ReportGfxError("the device cannot be created: %s", error.c_str());
            delete device;
            return nullptr;
        }
        return device;
    }

private:
    static SDisplayModeDesc ToDesc(const SDisplayModeInfo& info)
    {
        // Only 16-bit modes become R5G6B5; other depths, 24 and 32 bits alike, are listed as
        // X8R8G8B8.
        return SDisplayModeDesc{info.width, info.height, info.refreshRate,
                                info.bitsPerPixel == 16 ? EFormat::R5G6B5 : EFormat::X8R8G8B8};
    }

    bool surfaceless;
    GlProcFilter filter;
    bool haveDesktop = false;
    SDisplayModeDesc desktop;
    std::vector<SDisplayModeDesc> modes;
};

} // namespace

// The caller owns the system; null means the allocation failed.
ISystem* CreateGlSystem(bool surfaceless, GlProcFilter filter)
{
    return new (std::nothrow) CGlSystem(surfaceless, filter);
}

} // namespace Platform::Gfx
