// The GL device's vertex declarations, streams and index bindings, clears
// and draws. Everything a draw needs was resolved when it was bound; a draw
// only checks the bound ranges and issues the GL call.

#include "platform/gfx/GlDeviceImpl.h"

#include <algorithm>
#include <memory>

namespace Platform::Gfx {

// Makes a declaration from a copy of the elements, all or nothing: one element out of range and no
// object is made. BindAttributes later uses stream, usage and usageIndex as array indices without
// testing them again, so this is where their ranges are enforced.
DeclarationId CGlDevice::CreateVertexDeclaration(const SVertexElement* elements, std::uint32_t count)
{
    if (!elements || count == 0 || count > kMaxVertexElements)
        return DeclarationId::None;
    auto made = std::make_unique<SGlDeclaration>();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (elements[i].stream >= kMaxStreams ||
            static_cast<int>(elements[i].usage) >= static_cast<int>(EDeclUsage::Count) ||
            elements[i].usageIndex >= kMaxUsageIndex)
            return DeclarationId::None;
        made->elements.push_back(elements[i]);
    }
    return DeclarationId{declarations.Add(std::move(made))};
}

void CGlDevice::ReleaseVertexDeclaration(DeclarationId id)
{
    // An unknown id is ignored. A call from a thread other than the render thread stops here once
    // DeferRelease has queued it, and the render thread destroys the declaration later.
    if (!declarations.Find(Raw(id)) || DeferRelease(EDeadKind::Declaration, Raw(id)))
        return;
    DestroyDeclaration(Raw(id));
}

void CGlDevice::DestroyDeclaration(std::uint32_t id)
{
    // Remove hands over ownership, so the object dies when this function returns. The bound raw
    // pointer must be cleared before that, and draws then fail in BindAttributes until a
    // declaration is bound again.
    std::unique_ptr<SGlDeclaration> made = declarations.Remove(id);
    if (made && declaration == made.get()) {
        declaration = nullptr;
        attributesDirty = true;
    }
}

void CGlDevice::SetStreamSource(std::uint32_t stream, BufferId buffer, std::uint32_t offset, std::uint32_t stride)
{
    if (stream >= kMaxStreams)
        return;
    SStream& bound = streams[stream];
    // Rebinding the same values keeps the attribute bindings. The test of bound.buffer makes an id
    // that has no resolved buffer go through the lookup again, even when the id itself is
    // unchanged.
    if (bound.id == buffer && bound.buffer && bound.offset == offset && bound.stride == stride)
        return;
    bound.id = buffer;
    bound.buffer = buffers.Find(Raw(buffer));
    bound.offset = offset;
    bound.stride = stride;
    attributesDirty = true;
}

void CGlDevice::SetStreamSourceFreq(std::uint32_t stream, std::uint32_t frequency)
{
    if (stream >= kMaxStreams || streams[stream].frequency == frequency)
        return;
    // Only whether a stream advances per instance changes its attributes.
    const bool wasPerInstance = (streams[stream].frequency & kStreamInstanceData) != 0;
    // A new instance count needs no rebinding, because GetInstanceCount reads the frequency at
    // every draw.
    streams[stream].frequency = frequency;
    if (wasPerInstance != ((frequency & kStreamInstanceData) != 0))
        attributesDirty = true;
}

void CGlDevice::SetIndices(BufferId buffer)
{
    indices = buffer;
    indexBuffer = buffers.Find(Raw(buffer));
}

void CGlDevice::SetVertexDeclaration(DeclarationId id)
{
    // An equal id is not enough: DestroyDeclaration clears the pointer but leaves declarationId,
    // so with no pointer the id is looked up again.
    if (id == declarationId && declaration)
        return;
    declarationId = id;
    declaration = declarations.Find(Raw(id));
    attributesDirty = true;
}

// The instance count comes from stream 0 alone: its frequency with both flag bits removed, and at
// least 1. The indexed-data flag with a count of 50 gives 50; without that flag the draw is a
// plain one.
std::uint32_t CGlDevice::GetInstanceCount() const
{
    const std::uint32_t frequency = streams[0].frequency;
    if (frequency & kStreamIndexedData)
        return std::max(1u, frequency & ~(kStreamIndexedData | kStreamInstanceData));
    return 1;
}

// Points the attributes the program reads at their streams and records, per stream, what
// CheckStreams needs. streamOverride replaces stream 0 with the scratch buffer for draws from
// memory. On false some pointers may already have changed, but PrepareDraw leaves attributesDirty
// as it was, so a pending rebinding is tried again at the next draw.
bool CGlDevice::BindAttributes(const SStream* streamOverride)
{
    // Extents are rebuilt from zero, so a stream nobody reads stays at 0 and is not checked. Two
    // 12-byte elements at offsets 0 and 12 give their stream an extent of 24.
    std::fill(std::begin(streamExtent), std::end(streamExtent), 0u);
    if (!declaration)
        return false;
    std::uint32_t wanted = 0;
    for (const SVertexElement& element : declaration->elements) {
        // A negative location means the program has no input for this element. It is skipped
        // before its stream is looked at, so that stream may be unset.
        const int location = program->attributes[static_cast<int>(element.usage)][element.usageIndex];
        if (location < 0)
            continue;
        const SStream& stream = element.stream == 0 && streamOverride ? *streamOverride : streams[element.stream];
        GLuint bufferName = scratchBuffer;
        if (!(streamOverride && element.stream == 0)) {
            if (!stream.buffer || stream.buffer->desc.kind != EBufferKind::Vertex)
                return false;
            bufferName = stream.buffer->name;
        }
        // The whole element must lie inside the stream, not just its first byte.
        streamExtent[element.stream] =
            std::max(streamExtent[element.stream], std::uint32_t(element.offset) + GetDeclTypeBytes(element.type));
        // In a draw from memory every stream advances per vertex, whatever its frequency says, as
        // DrawPrimitiveUP issues a draw without instances.
        const bool perInstance = !streamOverride && (stream.frequency & kStreamInstanceData) != 0;
        streamPerInstance[element.stream] = perInstance;
        const SGlAttributeType type = ToGlAttribute(element.type);
        // VertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the
        // call, so the bind must come first. Its last argument is then a byte offset into that
        // buffer, not an address.
        gl.BindBuffer(GL_ARRAY_BUFFER, bufferName);
        gl.VertexAttribPointer(static_cast<GLuint>(location), type.size, type.type, type.normalized,
                               static_cast<GLsizei>(stream.stride),
                               reinterpret_cast<const void*>(std::uintptr_t(stream.offset) + element.offset));
        gl.VertexAttribDivisor(static_cast<GLuint>(location), perInstance ? 1 : 0);
        wanted |= 1u << location;
    }
    // Only the differences from the last binding are sent. An array left enabled for an input no
    // longer used would keep pointing at an old buffer.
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

// Runs at every draw, even when the attributes were not bound again, since the vertex range and
// the mapped state of a buffer can change in between.
bool CGlDevice::CheckStreams(const SStream* streamOverride, std::uint64_t vertexEnd) const
{
    const std::uint64_t instances = GetInstanceCount();
    for (std::uint32_t index = 0; index < kMaxStreams; ++index) {
        const std::uint32_t extent = streamExtent[index];
        if (extent == 0)
            continue;
        const SStream& stream = index == 0 && streamOverride ? *streamOverride : streams[index];
        // Memory passed to a draw holds exactly stride * vertexEnd bytes, so for it the test below
        // fails just when an element reaches past the stride.
        const std::uint64_t size = index == 0 && streamOverride ? std::uint64_t(stream.stride) * vertexEnd
                                   : stream.buffer                ? stream.buffer->desc.bytes
                                                                  : 0;
        if (!(index == 0 && streamOverride) && (!stream.buffer || stream.buffer->mapped))
            return false;
        const std::uint64_t records = streamPerInstance[index] ? instances : vertexEnd;
        if (records == 0)
            continue;
        // The last record needs only its extent, not a full stride. With offset 16, stride 32,
        // extent 24 and 100 records the stream must hold 16 + 99 * 32 + 24 = 3208 bytes.
        if (std::uint64_t(stream.offset) + (records - 1) * stream.stride + extent > size)
            return false;
    }
    return true;
}

// The order matters: releases may clear bound objects, and the program must be known before the
// attributes, whose locations it supplies.
bool CGlDevice::PrepareDraw(const SStream* streamOverride, std::uint64_t vertexEnd)
{
    RunDeferredReleases();
    if (!BindFramebuffer())
        return false;
    if (programDirty) {
        program = ResolveProgram();
        // Cleared even when no program came back, so a failed pair of shaders is not resolved
        // again at each draw but only once programDirty is set anew.
        programDirty = false;
        attributesDirty = true;
    }
    if (!program)
        return false;
    UploadConstants();
    if (attributesDirty || streamOverride) {
        if (!BindAttributes(streamOverride))
            return false;
        // A draw from memory leaves its stream behind; the next draw binds again.
        attributesDirty = streamOverride != nullptr;
    }
    return CheckStreams(streamOverride, vertexEnd);
}

bool CGlDevice::DrawPrimitive(EPrimitive primitive, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    const std::uint64_t count = GetPrimitiveVertexCount(primitive, primitiveCount);
    // GL takes the first vertex and the count as signed 32-bit values, hence the limits. A start
    // of 10 and a count of 6 make the streams cover 16 vertices.
    if (count == 0 || count > 0x7FFFFFFF || startVertex > 0x7FFFFFFF)
        return false;
    if (!PrepareDraw(nullptr, std::uint64_t(startVertex) + count))
        return false;
    const std::uint32_t instances = GetInstanceCount();
    if (instances == 1)
        gl.DrawArrays(ToGlPrimitive(primitive), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    else
        gl.DrawArraysInstanced(ToGlPrimitive(primitive), static_cast<GLint>(startVertex),
                               static_cast<GLsizei>(count), static_cast<GLsizei>(instances));
    return true;
}

bool CGlDevice::DrawIndexedPrimitive(EPrimitive primitive, std::int32_t baseVertex, std::uint32_t minIndex,
                                     std::uint32_t vertexCount, std::uint32_t startIndex,
                                     std::uint32_t primitiveCount)
{
    const std::uint64_t count = GetPrimitiveVertexCount(primitive, primitiveCount);
    if (count == 0 || count > 0x7FFFFFFF)
        return false;
    // The per-vertex streams must hold every vertex the range names; the
    // index values themselves are the loader's to check.
    const std::int64_t vertexEnd = std::int64_t(baseVertex) + minIndex + vertexCount;
    if (vertexCount == 0 || std::int64_t(baseVertex) + minIndex < 0)
        return false;
    // Pending releases run before indexBuffer is read, as one of them may concern that very
    // buffer.
    RunDeferredReleases();
    const SGlBuffer* buffer = indexBuffer;
    if (!buffer || buffer->desc.kind != EBufferKind::Index || buffer->mapped)
        return false;
    const std::uint32_t indexBytes = buffer->desc.indexFormat == EIndexFormat::U32 ? 4 : 2;
    // With 16-bit indices, a startIndex of 30 and a count of 6 need (30 + 6) * 2 = 72 bytes, and
    // the draw starts at byte 60.
    if ((std::uint64_t(startIndex) + count) * indexBytes > buffer->desc.bytes)
        return false;
    if (!PrepareDraw(nullptr, static_cast<std::uint64_t>(vertexEnd)))
        return false;
    if (boundElementBuffer != buffer->name) {
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer->name);
        boundElementBuffer = buffer->name;
    }
    const GLenum type = indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const void* first = reinterpret_cast<const void*>(std::uintptr_t(startIndex) * indexBytes);
    const std::uint32_t instances = GetInstanceCount();
    if (instances == 1)
        gl.DrawElementsBaseVertex(ToGlPrimitive(primitive), static_cast<GLsizei>(count), type, first, baseVertex);
    else
        gl.DrawElementsInstancedBaseVertex(ToGlPrimitive(primitive), static_cast<GLsizei>(count), type, first,
                                           static_cast<GLsizei>(instances), baseVertex);
    return true;
}

bool CGlDevice::DrawPrimitiveUP(EPrimitive primitive, std::uint32_t primitiveCount, const void* vertices,
                                std::uint32_t stride)
{
    const std::uint64_t count = GetPrimitiveVertexCount(primitive, primitiveCount);
    const std::uint64_t bytes = count * stride;
    // With a stride of at least 1, the limit on bytes also keeps count within the signed range
    // DrawArrays takes. A call refused here leaves stream 0 as it was.
    if (!vertices || count == 0 || stride == 0 || bytes > 0x7FFFFFFF)
        return false;
    gl.BindBuffer(GL_ARRAY_BUFFER, scratchBuffer);
    // BufferData replaces the whole contents, while draws issued earlier still see the data they
    // were given.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
    SStream stream;
    stream.stride = stride;
    const bool prepared = PrepareDraw(&stream, count);
    // Like the device it stands for, a draw from memory leaves stream 0 unset.
    streams[0] = SStream{};
    if (!prepared)
        return false;
    gl.DrawArrays(ToGlPrimitive(primitive), 0, static_cast<GLsizei>(count));
    return true;
}

// GL clears obey the write masks and the scissor box, so this opens the masks it needs, clears
// through a temporary box and then applies the caller's states again.
void CGlDevice::Clear(std::uint32_t flags, std::uint32_t argb, float z, std::uint32_t stencil)
{
    RunDeferredReleases();
    if (!BindFramebuffer())
        return;
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        mask |= GL_COLOR_BUFFER_BIT;
        // The colour is packed as ARGB: 0x80FF4000 gives red 1.0, green 64/255, blue 0 and alpha
        // 128/255.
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
    // A viewport of 800 by 600 at the origin and a scissor rectangle from (100, 50) to (900, 300)
    // leave 700 by 250 pixels at (100, 50).
    if (renderStates[static_cast<int>(ERenderState::ScissorTestEnable)]) {
        left = std::max(left, scissor.left);
        top = std::max(top, scissor.top);
        right = std::min(right, scissor.right);
        bottom = std::min(bottom, scissor.bottom);
    }
    // An empty rectangle skips only the clear itself; the masks may already be open, so the states
    // below are applied either way.
    if (mask != 0 && right > left && bottom > top) {
        gl.Enable(GL_SCISSOR_TEST);
        gl.Scissor(left, top, right - left, bottom - top);
        gl.Clear(mask);
    }
    SetScissorRect(scissor);
    ApplyRenderState(ERenderState::ScissorTestEnable);
    // Relies on the four colour write states having consecutive values starting at
    // ColorWriteEnable.
    for (int i = 0; i < 4; ++i)
        ApplyRenderState(static_cast<ERenderState>(Raw(ERenderState::ColorWriteEnable) + i));
    ApplyRenderState(ERenderState::ZWriteEnable);
    ApplyStencil();
}

} // namespace Platform::Gfx
