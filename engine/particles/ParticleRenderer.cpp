/*
 * Turns particles into textured triangles, either as one quad facing the camera per particle or as
 * a ribbon joining successive particles. Both renderers follow the same path: ask the current ring
 * buffer for a batch, write six vertices for each particle in sort order, close and draw the
 * batch, and repeat until the particles run out or no room is granted. Texture cells and colour
 * tinting are shared helpers. Init() must have succeeded before filling, and NextBuffer() rotates
 * among three buffers.
 */
#include "engine/particles/ParticleRenderer.h"

#include "core/math/Matrix44.h"
#include "engine/device/Buffers.h"
#include "engine/device/Rasterizer.h"
#include "engine/device/RasterizerStateCache.h"
#include "engine/particles/EmitterDef.h"
#include "engine/particles/EmitterInst.h"
#include "engine/scene/nodes/Camera.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace Engine {

namespace {

// Compared with single components in NearlyZero(), but with squared lengths after the cross
// products, where it stands for a length of about 0.0032.
constexpr float kTolerance = 0.00001f;
constexpr std::uint32_t kOpaque = 0xFFFFFFFFu;
// Used as an AND mask that keeps the colour and drops the alpha: 0x80FF4020 becomes 0x00FF4020.
constexpr std::uint32_t kClear = 0x00FFFFFFu;
// Two triangles a particle, and an even number of them per batch (the ring
// cuts a batch at 65536 vertices, an odd count of triangles).
constexpr std::uint32_t kMaxBatchTriangles = (kMaxBatchVertices / 3) & ~1u;

// Zero stays zero: a degenerate axis must not become NaN.
CVector3 SafeNormalized(const CVector3& v)
{
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : CVector3();
}

bool NearlyZero(const CVector3& v)
{
    return std::fabs(v.x) <= kTolerance && std::fabs(v.y) <= kTolerance && std::fabs(v.z) <= kTolerance;
}

bool NearlyEqual(const CVector3& a, const CVector3& b) { return NearlyZero(a - b); }

void Put(SParticleVertex& out, const CVector3& p, std::uint32_t color, float u, float v)
{
    out = SParticleVertex{p.x, p.y, p.z, color, u, v};
}

// Opens a batch of up to 2 * remaining triangles; the number of quads granted.
std::uint32_t BeginQuads(CPrimitiveBuffer& buffer, std::uint32_t remaining, SParticleVertex*& out)
{
    // The product is taken in 64 bits, since doubling a count of 2^31 or more would wrap in 32.
    const std::uint64_t wanted = std::min<std::uint64_t>(2ull * remaining, kMaxBatchTriangles);
    const std::uint32_t granted = buffer.Begin(static_cast<std::uint32_t>(wanted), 2);
    // Less than one quad of room gives 0, which the callers take as the signal to stop.
    if (granted < 2 || !buffer.GetLockedPointer())
        return 0;
    // The write offset is counted from the start of the buffer and the locked pointer from the
    // start of the batch, so the difference is the place to write.
    out = reinterpret_cast<SParticleVertex*>(buffer.GetLockedPointer() +
                                             (buffer.GetWriteOffset() - buffer.GetBatchStart()));
    return granted / 2;
}

void EndQuads(CPrimitiveBuffer& buffer, std::uint32_t quads)
{
    // The offset moves in bytes, six vertices a quad, and must match what was written; the batch
    // is closed before it is drawn.
    buffer.AdvanceWriteOffset(quads * 6u * static_cast<std::uint32_t>(sizeof(SParticleVertex)));
    buffer.End();
    buffer.Draw();
}

} // namespace

SParticleRenderParams GetRenderParams(const CParticleEmitter& emitter)
{
    SParticleRenderParams params;
    params.uOffset = emitter.gridOffset[0];
    params.vOffset = emitter.gridOffset[1];
    params.cellWidth = emitter.cellSize[0];
    params.cellHeight = emitter.cellSize[1];
    // Zero becomes 1 because both counts serve as divisors when a cell is chosen.
    params.rows = emitter.rows ? emitter.rows : 1;
    params.columns = emitter.columns ? emitter.columns : 1;
    return params;
}

std::uint32_t ModulateColor(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t out = 0;
    for (std::uint32_t shift = 0; shift < 32; shift += 8) {
        const std::uint32_t ca = (a >> shift) & 0xFFu;
        const std::uint32_t cb = (b >> shift) & 0xFFu;
        // Adding 1 makes 255 neutral without a division: 200 with 255 gives 200 * 256 >> 8 = 200,
        // and 128 with 128 gives 16512 >> 8 = 64. Each channel stays within 8 bits, so nothing
        // spills into its neighbour.
        out |= ((ca * (cb + 1)) >> 8) << shift;
    }
    return out;
}

SParticleCell GetParticleCell(const SParticleRenderParams& params, const SParticle& particle)
{
    const std::uint32_t columns = params.columns ? params.columns : 1;
    const std::uint32_t rows = params.rows ? params.rows : 1;
    // Cells run along a row first, and numbers past the grid wrap. With 4 columns and 2 rows, cell
    // 6 is column 2, row 1, and cell 8 is cell 0 again.
    const std::uint32_t column = particle.subTexture % columns;
    const std::uint32_t row = (particle.subTexture / columns) % rows;
    SParticleCell cell;
    cell.uLeft = params.uOffset + static_cast<float>(column) * params.cellWidth;
    cell.uRight = cell.uLeft + params.cellWidth;
    // Rows count down from v = 1: with a cell height of 0.5 and no offset, row 1 spans 0.5 to 0.
    cell.vA = 1.0f - params.vOffset - static_cast<float>(row) * params.cellHeight;
    cell.vB = cell.vA - params.cellHeight;
    // Flipping exchanges texture edges and leaves the corners of the quad alone, so the winding
    // does not change.
    if (particle.flags & kParticleFlipU)
        std::swap(cell.uLeft, cell.uRight);
    if (particle.flags & kParticleFlipV)
        std::swap(cell.vA, cell.vB);
    return cell;
}

// IParticleRenderer ------------------------------------------------------------------

IParticleRenderer::IParticleRenderer(CRasterizerStateCache* cache, EParticleRendererType type,
                                     std::uint32_t ringVertices)
    : IEngineManaged(dynamic_cast<CRasterizer*>(cache)), cache(cache), type(type), ringVertices(ringVertices)
{
}

IParticleRenderer::~IParticleRenderer() { IParticleRenderer::ReleaseBuffers(); }

bool IParticleRenderer::Init()
{
    // Lets Init() be called again without leaking the earlier buffers.
    ReleaseBuffers();
    if (!cache)
        return false;
    for (CPrimitiveBuffer*& buffer : buffers) {
        buffer = cache->CreatePrimitiveBuffer(PRIM_TRIANGLE_LIST, kParticleVertexFormat, ringVertices);
        if (!buffer) {
            // It is all three buffers or none: a partial set is given back and ready stays false.
            ReleaseBuffers();
            return false;
        }
    }
    current = 0;
    ready = true;
    return ready;
}

void IParticleRenderer::NextBuffer()
{
    current = (current + 1) % 3;
    // The reset falls on the buffer being entered. The one just left is reset two calls later, as
    // the index goes 0, 1, 2, 0.
    if (buffers[current])
        buffers[current]->Reset();
}

void IParticleRenderer::ReleaseBuffers()
{
    for (CPrimitiveBuffer*& buffer : buffers) {
        if (buffer)
            buffer->Release();
        // Clearing the pointer makes a second call harmless, such as the destructor's after a
        // failed Init().
        buffer = nullptr;
    }
    ready = false;
}

const SParticle* IParticleRenderer::Pick(const SParticle* first, std::uint32_t count, const SParticleSortEntry* sort,
                                         std::uint32_t k)
{
    // A sort list must hold at least count entries; an index in it that is out of range gives
    // null, and the callers write an empty quad for it.
    const std::uint32_t index = sort ? sort[k].index : k;
    return index < count ? first + index : nullptr;
}

// Billboards --------------------------------------------------------------------------

void WriteBillboardQuad(const SParticle& particle, const SBillboardAxes& axes, const SParticleRenderParams& params,
                        std::uint32_t tint, SParticleVertex out[6])
{
    // The camera's axes are the starting point; the flags below replace them in turn, so the
    // emitter flags win over velocity alignment.
    CVector3 h = axes.right;
    CVector3 g = axes.up;
    if (particle.flags & kParticleVelocityAligned) {
        const CVector3 d = -(particle.velocity + particle.windVelocity);
        // A particle at rest has no direction, so both axes become zero and the quad shrinks to a
        // point unless emitter flags below supply both.
        if (NearlyZero(d)) {
            h = CVector3();
            g = CVector3();
        } else {
            g = SafeNormalized(d);
            // Not normalised: the quad narrows as the motion points at the camera.
            h = CVector3::Cross(g, axes.forward);
            // Motion almost straight along the view leaves no usable cross product, so the
            // camera's right axis takes over.
            if (std::fabs(h.LengthSquared()) <= kTolerance)
                h = axes.right;
        }
    }
    if (particle.flags & kParticleEmitterXWidth)
        h = axes.emitterX;
    // The Y flag merely selects which axis is used; without kParticleEmitterHeight it has no
    // effect.
    if (particle.flags & kParticleEmitterHeight)
        g = (particle.flags & kParticleEmitterYHeight) ? axes.emitterY : axes.emitterZ;

    // Spins the quad in its own plane: rotation.z is an angle in radians about the normal, and a
    // quaternion takes half of it. At 0 the result is the identity.
    const CVector3 n = CVector3::Cross(h, g);
    const float half = particle.rotation.z * 0.5f;
    const float s = std::sin(half);
    const CQuaternion q(n.x * s, n.y * s, n.z * s, std::cos(half));
    const CVector3 halfW = q.Rotate(h) * (particle.size.x * 0.5f);
    // The minus sign points halfH away from g, so the corners at p - halfH lie on g's side and
    // take vB.
    const CVector3 halfH = q.Rotate(g) * (-particle.size.y * 0.5f);

    const SParticleCell cell = GetParticleCell(params, particle);
    const std::uint32_t color = ModulateColor(tint, particle.color);
    const CVector3& p = particle.worldPosition;
    // Two triangles share the diagonal: vertices 3 and 4 repeat 0 and 2, as a triangle list has no
    // shared vertices.
    Put(out[0], p - halfW - halfH, color, cell.uLeft, cell.vB);
    Put(out[1], p + halfW - halfH, color, cell.uRight, cell.vB);
    Put(out[2], p + halfW + halfH, color, cell.uRight, cell.vA);
    Put(out[3], p - halfW - halfH, color, cell.uLeft, cell.vB);
    Put(out[4], p + halfW + halfH, color, cell.uRight, cell.vA);
    Put(out[5], p - halfW + halfH, color, cell.uLeft, cell.vA);
}

void CParticleBillboardRenderer::FillVertices(const SParticle* first, std::uint32_t count,
                                              const SParticleRenderParams& params, const CTransform& emitter,
                                              const CColor& tint, const SParticleSortEntry* sort)
{
    CCamera* camera = GetActiveCamera();
    CPrimitiveBuffer* buffer = GetCurrentBuffer();
    if (count == 0 || !first || !camera || !ready || !buffer)
        return;
    const CMatrix44& view = camera->GetWorldMatrix();
    CMatrix44 emitterMatrix;
    emitter.ToMatrix(emitterMatrix);
    // Normalising removes any scale in the camera or emitter matrix, so the particle's size alone
    // sets the extent of the quad.
    const SBillboardAxes axes{SafeNormalized(view.GetColumn3(0)),          SafeNormalized(view.GetColumn3(1)),
                              SafeNormalized(view.GetColumn3(2)),          SafeNormalized(emitterMatrix.GetColumn3(0)),
                              SafeNormalized(emitterMatrix.GetColumn3(1)), SafeNormalized(emitterMatrix.GetColumn3(2))};
    const std::uint32_t packedTint = tint.ToARGB();

    std::uint32_t k = 0;
    while (k < count) {
        SParticleVertex* out = nullptr;
        const std::uint32_t quads = BeginQuads(*buffer, count - k, out);
        // Without room the remaining particles are dropped for this call; carrying on would loop
        // forever, because k would not advance.
        if (quads == 0)
            break;
        // A particle that cannot be picked still uses up its six vertices, zeroed, so that the
        // count passed to EndQuads() holds and no stale memory is drawn.
        for (std::uint32_t j = 0; j < quads; ++j, ++k, out += 6) {
            if (const SParticle* particle = Pick(first, count, sort, k))
                WriteBillboardQuad(*particle, axes, params, packedTint, out);
            else
                std::fill(out, out + 6, SParticleVertex{});
        }
        EndQuads(*buffer, quads);
    }
}

// Trails ------------------------------------------------------------------------------

void CParticleTrailRenderer::FillVertices(const SParticle* first, std::uint32_t count,
                                          const SParticleRenderParams& params, const CTransform&, const CColor& tint,
                                          const SParticleSortEntry* sort)
{
    CCamera* camera = GetActiveCamera();
    CPrimitiveBuffer* buffer = GetCurrentBuffer();
    // With fewer than three particles none has a neighbour on both sides, and every quad would be
    // transparent.
    if (count < 3 || !first || !camera || !ready || !buffer)
        return;
    const CMatrix44& view = camera->GetWorldMatrix();
    const CVector3 up = view.GetColumn3(1);
    const CVector3 forward = view.GetColumn3(2);
    const std::uint32_t packedTint = tint.ToARGB();

    // Kept outside the batch loop so that the ribbon carries on unbroken from one batch to the
    // next.
    const SParticle* prev = nullptr;
    CVector3 prevHalf;
    std::uint32_t i = 0;
    while (i < count) {
        SParticleVertex* out = nullptr;
        const std::uint32_t quads = BeginQuads(*buffer, count - i, out);
        if (quads == 0)
            break;
        for (std::uint32_t j = 0; j < quads; ++j, ++i, out += 6) {
            const SParticle* c = Pick(first, count, sort, i);
            if (!c) {
                std::fill(out, out + 6, SParticleVertex{});
                // A gap cuts the ribbon; the next particle starts afresh instead of being joined
                // across it.
                prev = nullptr;
                prevHalf = CVector3();
                continue;
            }
            std::uint32_t curMask = kOpaque;
            std::uint32_t prevMask = kOpaque;
            CVector3 a;
            if (prev) {
                a = prev->worldPosition - c->worldPosition;
                // Fades the ribbon in at the start of the list. With 4 unbroken particles, quads 0
                // and 3 are fully clear, quad 1 goes from clear to opaque and quad 2 from opaque
                // to clear.
                if (i == 1)
                    prevMask = kClear;
            } else {
                curMask = prevMask = kClear;
            }
            const SParticle* next = i + 1 < count ? Pick(first, count, sort, i + 1) : nullptr;
            // A particle flagged as first emitted closes its run, so the particle after it in the
            // list belongs to another ribbon.
            const bool endsRun = i == count - 1 || (c->flags & kParticleFirstEmitted) != 0 || !next;
            CVector3 b;
            if (endsRun) {
                curMask = prevMask = kClear;
            } else {
                b = next->worldPosition - c->worldPosition;
                if (i == count - 2)
                    curMask = kClear;
            }
            // Zero at both ends of a run, so the ribbon tapers to a point there.
            const float width = prev && !endsRun ? c->size.y : 0.0f;
            CVector3 half;
            if (!NearlyEqual(a, b)) {
                // Both vectors start at c, so a - b is prev minus next: the direction through the
                // two neighbours, which smooths the bend. If they are equal, half stays zero and
                // the ribbon pinches.
                const CVector3 t = SafeNormalized(a - b);
                const CVector3 across = CVector3::Cross(t, forward);
                // A ribbon running along the view direction has no sideways vector, so the
                // camera's up axis is used.
                half = std::fabs(across.LengthSquared()) <= kTolerance ? up : SafeNormalized(across);
                half = half * (width * 0.5f);
            }
            // With no previous particle the quad collapses onto c itself, already masked clear.
            const SParticle& from = prev ? *prev : *c;
            const SParticleCell cell = GetParticleCell(params, *c);
            const std::uint32_t cc = ModulateColor(packedTint, c->color) & curMask;
            const std::uint32_t cp = ModulateColor(packedTint, from.color) & prevMask;
            // The far edge reuses the previous quad's half width, so neighbouring quads meet
            // exactly, without cracks.
            Put(out[0], c->worldPosition - half, cc, cell.uLeft, cell.vA);
            Put(out[1], from.worldPosition - prevHalf, cp, cell.uRight, cell.vA);
            Put(out[2], from.worldPosition + prevHalf, cp, cell.uRight, cell.vB);
            Put(out[3], c->worldPosition - half, cc, cell.uLeft, cell.vA);
            Put(out[4], from.worldPosition + prevHalf, cp, cell.uRight, cell.vB);
            Put(out[5], c->worldPosition + half, cc, cell.uLeft, cell.vB);
            // Stored after the vertices are written, since they still need the old value.
            prevHalf = half;
            prev = (c->flags & kParticleFirstEmitted) ? nullptr : c;
        }
        EndQuads(*buffer, quads);
    }
}

IParticleRenderer* CreateParticleRenderer(EParticleRendererType type, CRasterizerStateCache* cache)
{
    // Stays null for the unknown and NULL types and when memory runs out, so callers must expect
    // null; otherwise the new object passes to the caller.
    IParticleRenderer* renderer = nullptr;
    if (type == PARTICLE_RENDERER_BILLBOARD)
        renderer = new (std::nothrow) CParticleBillboardRenderer(cache);
    else if (type == PARTICLE_RENDERER_TRAIL)
        renderer = new (std::nothrow) CParticleTrailRenderer(cache);
    // A failed Init() still returns the renderer: ready is then false and FillVertices() draws
    // nothing.
    if (renderer && cache)
        renderer->Init();
    return renderer;
}

} // namespace Engine
