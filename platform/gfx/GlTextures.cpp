// The GL device's textures, their level surfaces, depth surfaces and the
// frame buffers that render targets make.

#include "platform/gfx/GlDeviceImpl.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Platform::Gfx {

// Checks the request, allocates storage for each level of each face without filling it, and
// registers the texture. All requirements are tested before the first GL object is made, so those
// failures have nothing to undo.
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
    // GL requires square cube faces.
    if (desc.type == ETextureType::Cube && desc.width != desc.height)
        return TextureId::None;
    if ((desc.usage & kUsageDepthStencil) && !IsDepthFormat(desc.format))
        return TextureId::None;
    // A level must fit one lock's staging copy.
    if (GetLevelBytes(desc.format, desc.width, desc.height) > kMaxObjectBytes || !CanCreate("CreateTexture"))
        return TextureId::None;
    const std::uint32_t fullChain = GetMipLevelCount(desc.width, desc.height);
    // Zero asks for the full chain, and a count beyond it is cut down to it. The stored
    // description holds the final number, which GetTextureDesc returns.
    if (desc.levels == 0 || desc.levels > fullChain)
        desc.levels = fullChain;

    auto texture = std::make_unique<SGlTexture>();
    texture->desc = desc;
    texture->format = format;
    texture->target = desc.type == ETextureType::Cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const std::uint32_t faces = desc.type == ETextureType::Cube ? 6 : 1;
    // One flag for each face and level, stored face by face: a cube with 4 levels has 24.
    // LockTexture reads them to decide whether there is anything to fetch.
    texture->written.assign(std::size_t(faces) * desc.levels, false);
    // Drops older errors, so the check after the loops sees only those from this creation.
    ClearErrors();
    gl.GenTextures(1, &texture->name);
    // The work is done on a unit set aside for it, which leaves the textures bound to the stages
    // alone.
    gl.ActiveTexture(kScratchUnit);
    gl.BindTexture(texture->target, texture->name);
    gl.TexParameteri(texture->target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL's default expects a chain down to 1x1. Without this limit, a texture with fewer levels
    // would be incomplete when sampled with mipmaps.
    gl.TexParameteri(texture->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(desc.levels - 1));
    gl.TexParameteriv(texture->target, GL_TEXTURE_SWIZZLE_RGBA, format.swizzle);
    for (std::uint32_t face = 0; face < faces; ++face) {
        const GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (std::uint32_t level = 0; level < desc.levels; ++level) {
            // Each side halves per level but stops at 1: a 256x64 texture has a 2x1 level 7.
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
    // One check covers all levels, since GL holds an error until it is asked for.
    if (const GLenum error = gl.GetError(); error != GL_NO_ERROR || texture->name == 0) {
        ReportGfxError("a %ux%u texture of %u levels cannot be created: GL error 0x%X", desc.width, desc.height,
                       desc.levels, error);
        gl.DeleteTextures(1, &texture->name);
        return TextureId::None;
    }
    FinishIfLoader();
    // Kept because the object is moved into the table, and the GL name must still be deleted if
    // the table refuses it.
    const GLuint name = texture->name;
    const TextureId id{textures.Add(std::move(texture))};
    if (id == TextureId::None)
        gl.DeleteTextures(1, &name);
    return id;
}

// Gives the caller a CPU copy of one level to read or write; UnlockTexture sends it to GL. A
// texture has one staging buffer, so a second lock fails until the first is undone, even for
// another face or level.
bool CGlDevice::LockTexture(TextureId id, ECubeFace face, std::uint32_t level, std::uint32_t flags,
                            SLockedRect& locked)
{
    if (!CanCreate("LockTexture"))
        return false;
    SGlTexture* texture = textures.Find(Raw(id));
    // A missing texture counts as one face here and is turned away by the next test.
    const std::uint32_t faces = texture && texture->desc.type == ETextureType::Cube ? 6 : 1;
    if (!texture || texture->lockedFace >= 0 || level >= texture->desc.levels || Raw(face) >= faces)
        return false;
    const std::uint32_t width = std::max(1u, texture->desc.width >> level);
    const std::uint32_t height = std::max(1u, texture->desc.height >> level);
    const std::uint64_t bytes = GetLevelBytes(texture->desc.format, width, height);
    if (bytes == 0 || bytes > kMaxObjectBytes)
        return false;
    // Zeros are what the caller sees when nothing is read back from GL.
    texture->staging.assign(bytes, 0);
    // The same numbering as in UnlockTexture: with 4 levels, face 2 and level 1 give slot 9.
    const std::size_t slot = std::size_t(Raw(face)) * texture->desc.levels + level;
    // Keep what the level holds unless the caller gives it up; a render
    // target holds what was drawn into it, which no upload recorded.
    const bool holdsContents = texture->written[slot] || (texture->desc.usage & kUsageRenderTarget);
    // Depth contents are not read back, so a depth lock starts from zeros.
    if (!(flags & kLockDiscard) && holdsContents && !IsDepthFormat(texture->desc.format)) {
        const GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + Raw(face) : GL_TEXTURE_2D;
        gl.ActiveTexture(kScratchUnit);
        gl.BindTexture(texture->target, texture->name);
        // Compressed levels are fetched as raw blocks, the form in which they are uploaded again.
        if (texture->format.compressed)
            gl.GetCompressedTexImage(target, static_cast<GLint>(level), texture->staging.data());
        else
            gl.GetTexImage(target, static_cast<GLint>(level), texture->format.format, texture->format.type,
                           texture->staging.data());
        gl.BindTexture(texture->target, 0);
        gl.ActiveTexture(GL_TEXTURE0);
    }
    // Also serves as the lock mark: a value of 0 or more means locked, and -1 means free.
    texture->lockedFace = static_cast<std::int32_t>(Raw(face));
    texture->lockedLevel = level;
    texture->lockFlags = flags;
    // Points into the staging buffer, so it is valid only until UnlockTexture frees that buffer.
    locked.bits = texture->staging.data();
    locked.pitch = static_cast<std::uint32_t>(GetLevelPitch(texture->desc.format, width));
    return true;
}

// Ends the lock and, unless it was read-only, uploads the entire level. Face and level must be
// those given to LockTexture; otherwise the call fails and the lock stays in place.
bool CGlDevice::UnlockTexture(TextureId id, ECubeFace face, std::uint32_t level)
{
    // Without a context the upload would vanish and still report success.
    if (!CanCreate("UnlockTexture"))
        return false;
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
        // Only a new level 0 rebuilds the smaller levels. Compressed formats are left out, as in
        // GenerateMipmaps.
        if ((texture->desc.usage & kUsageAutoMipmap) && level == 0 && !texture->format.compressed)
            gl.GenerateMipmap(texture->target);
        gl.BindTexture(texture->target, 0);
        gl.ActiveTexture(GL_TEXTURE0);
        // From now on a lock without the discard flag reads this level back first.
        texture->written[std::size_t(Raw(face)) * texture->desc.levels + level] = true;
    }
    texture->lockedFace = -1;
    texture->staging.clear();
    // Clearing alone would keep the memory, so each texture that was ever locked would hold a
    // level-sized buffer.
    texture->staging.shrink_to_fit();
    FinishIfLoader();
    return true;
}

bool CGlDevice::GetTextureDesc(TextureId id, STextureDesc& desc)
{
    const SGlTexture* texture = textures.Find(Raw(id));
    if (!texture)
        return false;
    desc = texture->desc;
    return true;
}

// Fills the smaller levels from level 0 on the GPU. Unknown ids, compressed textures and depth
// textures are ignored.
void CGlDevice::GenerateMipmaps(TextureId id)
{
    SGlTexture* texture = textures.Find(Raw(id));
    if (!texture || texture->format.compressed || IsDepthFormat(texture->desc.format))
        return;
    gl.ActiveTexture(kScratchUnit);
    gl.BindTexture(texture->target, texture->name);
    gl.GenerateMipmap(texture->target);
    gl.BindTexture(texture->target, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    // The levels now have contents that no lock uploaded. Without the marks, a later lock would
    // hand out zeros and the unlock would overwrite them.
    std::fill(texture->written.begin(), texture->written.end(), true);
}

// Gives up one reference. The texture lives on while surfaces made from it still hold theirs.
void CGlDevice::ReleaseTexture(TextureId id)
{
    if (!textures.Find(Raw(id)) || DeferRelease(EDeadKind::Texture, Raw(id)))
        return;
    DropTextureReference(Raw(id));
}

// Adds a reference for the caller, who gives it back with ReleaseSurface. An empty slot or an
// unknown surface returns None and counts nothing.
SurfaceId CGlDevice::GetRenderTarget(std::uint32_t index)
{
    if (index >= kMaxRenderTargets)
        return SurfaceId::None;
    SGlSurface* surface = surfaces.Find(Raw(renderTargets[index]));
    if (!surface)
        return SurfaceId::None;
    ++surface->references;
    return renderTargets[index];
}

// Counts a reference in the same way as GetRenderTarget.
SurfaceId CGlDevice::GetDepthStencilSurface()
{
    SGlSurface* surface = surfaces.Find(Raw(depthStencil));
    if (!surface)
        return SurfaceId::None;
    ++surface->references;
    return depthStencil;
}

// Returns the surface for one level of one face, made on first use and shared afterwards. Repeated
// calls give the same id with one more reference, so each call needs its own ReleaseSurface.
SurfaceId CGlDevice::GetTextureSurface(TextureId textureId, ECubeFace face, std::uint32_t level)
{
    SGlTexture* texture = textures.Find(Raw(textureId));
    const std::uint32_t faces = texture && texture->desc.type == ETextureType::Cube ? 6 : 1;
    if (!texture || level >= texture->desc.levels || Raw(face) >= faces)
        return SurfaceId::None;
    // Face and level in one number: face 2 and level 3 give 131. DestroySurface computes the same
    // key to remove the entry, so both must change together.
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
    const SurfaceId id{surfaces.Add(std::move(surface))};
    if (id == SurfaceId::None)
        return SurfaceId::None;
    texture->surfaces[key] = id;
    // The surface keeps its texture alive. DestroySurface gives this reference back, once per
    // surface and not once per caller.
    ++texture->references;
    return id;
}

// Makes a depth surface with a renderbuffer of its own and no texture behind it. AttachSurface and
// DestroySurface tell the two kinds apart by the renderbuffer name.
SurfaceId CGlDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, EFormat format)
{
    SGlFormat glFormat;
    if (width == 0 || height == 0 || width > caps.maxTextureSize || height > caps.maxTextureSize ||
        !IsDepthFormat(format) || !GetGlFormat(format, glFormat) || !CanCreate("CreateDepthStencilSurface"))
        return SurfaceId::None;
    auto surface = std::make_unique<SGlSurface>();
    ClearErrors();
    gl.GenRenderbuffers(1, &surface->renderbuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, glFormat.internalFormat, static_cast<GLsizei>(width),
                           static_cast<GLsizei>(height));
    // Storage may fail for lack of memory, which GL reports only through its error state.
    if (const GLenum error = gl.GetError(); error != GL_NO_ERROR || surface->renderbuffer == 0) {
        ReportGfxError("depth-surface storage of %ux%u failed: GL error 0x%X", width, height, error);
        gl.DeleteRenderbuffers(1, &surface->renderbuffer);
        return SurfaceId::None;
    }
    surface->width = width;
    surface->height = height;
    surface->format = format;
    FinishIfLoader();
    const GLuint name = surface->renderbuffer;
    const SurfaceId id{surfaces.Add(std::move(surface))};
    if (id == SurfaceId::None)
        gl.DeleteRenderbuffers(1, &name);
    return id;
}

// The common end for ReleaseTexture and for surfaces that go away. Only the last reference deletes
// the GL texture and the table entry.
void CGlDevice::DropTextureReference(std::uint32_t id)
{
    SGlTexture* texture = textures.Find(id);
    if (!texture || --texture->references > 0)
        return;
    // Without this, a stage would go on naming a texture that is gone. Deleting the texture also
    // makes GL drop its bindings in the current context.
    for (std::uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
        if (Raw(stageTextures[stage]) == id)
            stageTextures[stage] = TextureId::None;
    }
    gl.DeleteTextures(1, &texture->name);
    // Comes last, because the entry owns the object whose name was just used.
    textures.Remove(id);
}

void CGlDevice::ReleaseSurface(SurfaceId id)
{
    if (!surfaces.Find(Raw(id)) || DeferRelease(EDeadKind::Surface, Raw(id)))
        return;
    DestroySurface(Raw(id));
}

// Takes away one reference and tears the surface down when none is left. A texture level also
// leaves its texture's list and gives up its hold on the texture.
void CGlDevice::DestroySurface(std::uint32_t id)
{
    SGlSurface* surface = surfaces.Find(id);
    if (!surface || surface->references == 0)
        return;
    // The device keeps one reference to its own back buffer surfaces.
    if (--surface->references > 0 || surface->ownedByDevice) {
        // Puts the device's own reference back, so surplus releases by a caller cannot destroy the
        // back buffer surfaces.
        if (surface->references == 0)
            surface->references = 1;
        return;
    }
    if (surface->renderbuffer)
        gl.DeleteRenderbuffers(1, &surface->renderbuffer);
    if (surface->texture != TextureId::None) {
        // The list entry goes before the reference is dropped, since dropping it may destroy the
        // texture and the list with it.
        if (SGlTexture* texture = textures.Find(Raw(surface->texture)))
            texture->surfaces.erase(surface->face * 64 + surface->level);
        DropTextureReference(Raw(surface->texture));
    }
    surfaces.Remove(id);
    // Cached frame buffers are keyed by surface ids, so those made with this one must go before
    // the id could stand for another surface.
    ForgetFramebuffersOf(id);
}

// Records the target and leaves the GL work to BindFramebuffer. Target 0 cannot be None, while the
// others can be emptied that way. Setting target 0 also replaces the viewport, even when the
// surface is unchanged, so a viewport of the caller's own must be set afterwards.
bool CGlDevice::SetRenderTarget(std::uint32_t index, SurfaceId surface)
{
    if (index >= kMaxRenderTargets || (index == 0 && surface == SurfaceId::None))
        return false;
    {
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
            if (SGlSurface* target = surfaces.Find(Raw(surface))) {
                width = target->width;
                height = target->height;
            }
        }
        SetViewport(SViewport{0, 0, width, height, 0.0f, 1.0f});
    }
    return true;
}

// None is accepted and means drawing without a depth buffer. The viewport stays as it was, unlike
// with target 0.
bool CGlDevice::SetDepthStencilSurface(SurfaceId surface)
{
    {
        if (surface != SurfaceId::None && !surfaces.Find(Raw(surface)))
            return false;
    }
    if (depthStencil != surface) {
        depthStencil = surface;
        framebufferDirty = true;
    }
    return true;
}

// Attaches a surface to the bound frame buffer. For depth the given attachment is replaced by one
// that suits the format: the two D24 formats attach as depth and stencil together, and others as
// depth alone.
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
    // GL attaches a single face of a cube, so the face becomes part of the target.
    const GLenum target =
        texture->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface.face : GL_TEXTURE_2D;
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture->name, static_cast<GLint>(surface.level));
}

// Deletes the cached frame buffers that hold the surface in any slot, colour or depth.
void CGlDevice::ForgetFramebuffersOf(std::uint32_t surface)
{
    for (auto it = framebuffers.begin(); it != framebuffers.end();) {
        if (std::find(it->first.begin(), it->first.end(), surface) != it->first.end()) {
            gl.DeleteFramebuffers(1, &it->second);
            it = framebuffers.erase(it);
            // The deleted one may be bound, in which case GL falls back to frame buffer 0, so the
            // next draw has to bind again.
            framebufferDirty = true;
        } else {
            ++it;
        }
    }
}

// Returns the frame buffer for a set of surfaces, four colour ids followed by the depth id, and
// makes and caches it on first use. Making one changes GL's binding, so callers bind the result
// themselves. Zero means failure.
GLuint CGlDevice::GetFramebuffer(const FramebufferKey& key)
{
    // The back buffer with its own depth surface has a ready frame buffer. Paired with other
    // surfaces, it goes through the cache like any target.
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
        for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i) {
            const SGlSurface* surface = surfaces.Find(key[i]);
            if (!surface)
                continue;
            // A depth surface in a colour slot is attached as depth, and its draw buffer stays
            // GL_NONE.
            if (IsDepthFormat(surface->format)) {
                AttachSurface(GL_DEPTH_ATTACHMENT, *surface, true);
                continue;
            }
            AttachSurface(GL_COLOR_ATTACHMENT0 + i, *surface, false);
            drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
            // Ends one past the last used slot, with gaps left as GL_NONE: targets 0 and 2 give a
            // count of 3.
            drawCount = static_cast<GLsizei>(i + 1);
        }
        if (const SGlSurface* depth = surfaces.Find(key[kMaxRenderTargets]))
            AttachSurface(GL_DEPTH_ATTACHMENT, *depth, true);
    }
    gl.DrawBuffers(drawCount, drawBuffers);
    // With depth alone this is GL_NONE, so no missing colour attachment is selected for reading.
    gl.ReadBuffer(drawBuffers[0]);
    // An incomplete combination is deleted and not cached, so each later attempt builds and
    // reports it again.
    if (const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER); status != GL_FRAMEBUFFER_COMPLETE) {
        ReportGfxError("the render targets make no complete frame buffer: status 0x%X", status);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.DeleteFramebuffers(1, &name);
        framebufferDirty = true;
        return 0;
    }
    framebuffers.emplace(key, name);
    return name;
}

// Applies the recorded targets to GL when something has changed. On failure the flag stays set, so
// the next call tries again.
bool CGlDevice::BindFramebuffer()
{
    if (!framebufferDirty)
        return true;
    // Slots 0 to 3 are the colour targets and the last is depth, the order GetFramebuffer expects.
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

// Copies a rectangle of a colour surface to the caller's memory as 4 bytes per pixel in blue,
// green, red, alpha order, whatever the surface's format. Empty, reversed or out-of-range
// rectangles are refused.
bool CGlDevice::ReadSurface(SurfaceId id, const SRect& rect, void* pixels, std::uint32_t pitch)
{
    if (!pixels || rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    EFormat format = EFormat::Unknown;
    {
        const SGlSurface* surface = surfaces.Find(Raw(id));
        // The first test already ensured that right and bottom are positive, so the casts do not
        // change them.
        if (!surface || IsDepthFormat(surface->format) || std::uint32_t(rect.right) > surface->width ||
            std::uint32_t(rect.bottom) > surface->height)
            return false;
        format = surface->format;
    }
    const std::uint64_t width = std::uint64_t(rect.right - rect.left);
    const std::uint64_t height = std::uint64_t(rect.bottom - rect.top);
    // Each row needs 4 bytes per pixel: 100 pixels take a pitch of at least 400.
    if (pitch < width * 4)
        return false;
    // Done before the lookup, because destroying a surface deletes the cached frame buffers that
    // use it.
    RunDeferredReleases();
    const GLuint framebuffer = GetFramebuffer(FramebufferKey{Raw(id), 0, 0, 0, 0});
    if (!framebuffer)
        return false;
    std::vector<std::uint8_t> rows(width * height * 4);
    ClearErrors();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.ReadPixels(rect.left, rect.top, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                  GL_UNSIGNED_BYTE, rows.data());
    // The read binding was changed, so the next draw must bind its targets again.
    framebufferDirty = true;
    const bool opaque = !HasAlpha(format);
    for (std::uint64_t y = 0; y < height; ++y) {
        // GL's rows are packed while the caller's may be padded. With 100 pixels and a pitch of
        // 512, row 2 is copied from byte 800 to byte 1024, and the padding is left untouched.
        std::uint8_t* out = static_cast<std::uint8_t*>(pixels) + y * pitch;
        std::memcpy(out, rows.data() + y * width * 4, width * 4);
        // Without an alpha channel in the format, alpha is written as fully opaque.
        if (opaque)
            for (std::uint64_t x = 0; x < width; ++x)
                out[x * 4 + 3] = 0xFF;
    }
    return gl.GetError() == GL_NO_ERROR;
}

// Copies and scales a rectangle between two surfaces of the same kind, colour to colour or depth
// to depth. A null rectangle stands for the whole surface.
bool CGlDevice::StretchRect(SurfaceId source, const SRect* sourceRect, SurfaceId dest, const SRect* destRect,
                            ETextureFilter filter)
{
    SRect from;
    SRect to;
    bool depth = false;
    {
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
    RunDeferredReleases();
    // Depth surfaces go into the key's last slot, so their frame buffers have no colour
    // attachment.
    const FramebufferKey sourceKey = depth ? FramebufferKey{0, 0, 0, 0, Raw(source)} : FramebufferKey{Raw(source), 0, 0, 0, 0};
    const FramebufferKey destKey = depth ? FramebufferKey{0, 0, 0, 0, Raw(dest)} : FramebufferKey{Raw(dest), 0, 0, 0, 0};
    // Both are looked up before either is bound for the copy, since making one changes the current
    // binding.
    const GLuint read = GetFramebuffer(sourceKey);
    const GLuint draw = GetFramebuffer(destKey);
    if (!read || !draw)
        return false;
    ClearErrors();
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    // GL applies the scissor rectangle to blits as well, so it would cut the copy. The caller's
    // setting is put back from renderStates afterwards.
    gl.Disable(GL_SCISSOR_TEST);
    // GL rejects linear filtering for depth and stencil blits, so those use the nearest sample
    // whatever the caller asked for.
    const bool linear = !depth && (filter == ETextureFilter::Linear || filter == ETextureFilter::Anisotropic);
    gl.BlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                       depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                       linear ? GL_LINEAR : GL_NEAREST);
    ApplyRenderState(ERenderState::ScissorTestEnable);
    // Both bindings now belong to the copy, and the next draw has to bind the render targets
    // again.
    framebufferDirty = true;
    return gl.GetError() == GL_NO_ERROR;
}

} // namespace Platform::Gfx
