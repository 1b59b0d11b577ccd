// The GL device's vertex and index buffers and its event queries.

#include "platform/gfx/GlDeviceImpl.h"

#include <memory>

namespace Platform::Gfx {

// Works through the copy-write target, so neither the element binding kept in the vertex array nor
// the other tracked bindings change. Returns None for a zero or oversized request, for a thread
// CanCreate refuses, and when GL or the pool fails.
BufferId CGlDevice::CreateBuffer(const SBufferDesc& desc, const void* initialData)
{
    if (desc.bytes == 0 || desc.bytes > kMaxObjectBytes || !CanCreate("CreateBuffer"))
        return BufferId::None;
    auto buffer = std::make_unique<SGlBuffer>();
    buffer->desc = desc;
    // An error left over from an earlier call would otherwise be read below as a failure of this
    // allocation.
    ClearErrors();
    gl.GenBuffers(1, &buffer->name);
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.bytes), initialData,
                  desc.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (const GLenum error = gl.GetError(); error != GL_NO_ERROR || buffer->name == 0) {
        ReportGfxError("a buffer of %u bytes cannot be created: GL error 0x%X", desc.bytes, error);
        gl.DeleteBuffers(1, &buffer->name);
        return BufferId::None;
    }
    // On a loader thread this waits until the GPU has finished the upload, so the id is not handed
    // out while the contents are still on their way.
    FinishIfLoader();
    // Add takes the buffer over, so its name is copied first; without it the GL object could not
    // be deleted when the pool gives no id.
    const GLuint name = buffer->name;
    const BufferId id{buffers.Add(std::move(buffer))};
    if (id == BufferId::None)
        gl.DeleteBuffers(1, &name);
    return id;
}

// Maps one range at a time: a second lock fails until UnlockBuffer. A zero size means the rest of
// the buffer, so offset 64 in 256 bytes maps 192.
void* CGlDevice::LockBuffer(BufferId id, std::uint32_t offset, std::uint32_t bytes, std::uint32_t flags)
{
    if (!CanCreate("LockBuffer"))
        return nullptr;
    SGlBuffer* buffer = buffers.Find(Raw(id));
    if (!buffer || buffer->mapped || offset >= buffer->desc.bytes)
        return nullptr;
    if (bytes == 0)
        bytes = buffer->desc.bytes - offset;
    // Summed in 64 bits because offset 16 plus 0xFFFFFFFF bytes would wrap to 15 in 32 bits and
    // pass the check.
    if (std::uint64_t(offset) + bytes > buffer->desc.bytes)
        return nullptr;
    GLbitfield access = 0;
    // Read-only wins over the other flags, since GL refuses to combine a read mapping with
    // invalidation or unsynchronized access.
    if (flags & kLockReadOnly) {
        access = GL_MAP_READ_BIT;
    } else {
        access = GL_MAP_WRITE_BIT;
        if (flags & kLockDiscard)
            access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        if (flags & kLockNoOverwrite)
            access |= GL_MAP_UNSYNCHRONIZED_BIT;
    }
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    void* pointer = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, offset, bytes, access);
    if (pointer)
        buffer->mapped = true;
    return pointer;
}

bool CGlDevice::UnlockBuffer(BufferId id)
{
    if (!CanCreate("UnlockBuffer"))
        return false;
    SGlBuffer* buffer = buffers.Find(Raw(id));
    if (!buffer || !buffer->mapped)
        return false;
    // Cleared whatever GL answers: a false result from UnmapBuffer means the contents were lost,
    // not that the buffer is still mapped. The caller then has to fill it again.
    buffer->mapped = false;
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
    const bool ok = gl.UnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
    FinishIfLoader();
    return ok;
}

// Destroys at once on the owner thread; elsewhere the id is queued and stays valid until
// RunDeferredReleases.
void CGlDevice::ReleaseBuffer(BufferId id)
{
    if (!buffers.Find(Raw(id)) || DeferRelease(EDeadKind::Buffer, Raw(id)))
        return;
    DestroyBuffer(Raw(id));
}

void CGlDevice::DestroyBuffer(std::uint32_t id)
{
    std::unique_ptr<SGlBuffer> buffer = buffers.Remove(id);
    if (!buffer)
        return;
    // Bindings hold the buffer itself; none may outlive it.
    for (SStream& stream : streams) {
        if (stream.buffer == buffer.get()) {
            stream.buffer = nullptr;
            attributesDirty = true;
        }
    }
    if (indexBuffer == buffer.get())
        indexBuffer = nullptr;
    // GL may hand out a deleted name again, so a remembered one could be mistaken for a new buffer
    // that was never bound.
    if (boundElementBuffer == buffer->name)
        boundElementBuffer = 0;
    if (buffer->mapped) {
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, buffer->name);
        gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
    }
    gl.DeleteBuffers(1, &buffer->name);
}

// A new query holds no fence; IssueQuery inserts one, and until then GetQueryData answers Ok.
QueryId CGlDevice::CreateEventQuery()
{
    if (!CanCreate("CreateEventQuery"))
        return QueryId::None;
    return QueryId{queries.Add(std::make_unique<SGlQuery>())};
}

bool CGlDevice::IssueQuery(QueryId id)
{
    SGlQuery* query = queries.Find(Raw(id));
    if (!query)
        return false;
    // Issuing again replaces the fence, so the query then tracks the latest point in the command
    // stream only.
    if (query->sync)
        gl.DeleteSync(query->sync);
    query->sync = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return query->sync != nullptr;
}

EResult CGlDevice::GetQueryData(QueryId id, bool flush)
{
    SGlQuery* query = queries.Find(Raw(id));
    if (!query)
        return EResult::Error;
    if (!query->sync)
        return EResult::Ok;
    // A zero timeout makes this a poll. The fence is kept after it signals, so asking again still
    // gives Ok.
    const GLenum result = gl.ClientWaitSync(query->sync, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    if (result == GL_TIMEOUT_EXPIRED)
        return EResult::NotReady;
    return result == GL_WAIT_FAILED ? EResult::Error : EResult::Ok;
}

void CGlDevice::ReleaseQuery(QueryId id)
{
    if (!queries.Find(Raw(id)) || DeferRelease(EDeadKind::Query, Raw(id)))
        return;
    DestroyQuery(Raw(id));
}

void CGlDevice::DestroyQuery(std::uint32_t id)
{
    std::unique_ptr<SGlQuery> query = queries.Remove(id);
    if (query && query->sync)
        gl.DeleteSync(query->sync);
}

} // namespace Platform::Gfx
