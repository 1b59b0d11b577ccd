#pragma once
// The two particle renderers, shared by every emitter: the billboard one
// writes a textured quad per particle, the trail one a ribbon through the
// particles in order. Vertices are written in world space into one of three
// dynamic rings, the one of this frame, so a frame never writes where the
// previous two may still be drawn from.

#include "core/files/RefCounted.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "engine/device/EngineManaged.h"
#include "engine/particles/Particle.h"
#include "engine/particles/ParticleNames.h"

#include <cstdint>

namespace Engine {

class CCamera;
class CParticleEmitter;
class CPrimitiveBuffer;
class CRasterizerStateCache;
struct SParticleSortEntry;

// Position, A8R8G8B8 colour, uv: vertex format 0x182.
struct SParticleVertex {
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(SParticleVertex) == 24);

constexpr std::uint32_t kParticleVertexFormat = 0x182;
constexpr std::uint32_t kBillboardRingVertices = (1u << 20) / sizeof(SParticleVertex); // 43690
constexpr std::uint32_t kTrailRingVertices = (1u << 18) / sizeof(SParticleVertex);     // 10922

// How a particle emitter's texture is cut into cells.
struct SParticleRenderParams {
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float cellWidth = 1.0f;
    float cellHeight = 1.0f;
    std::uint32_t rows = 1;
    std::uint32_t columns = 1;
};

SParticleRenderParams GetRenderParams(const CParticleEmitter& emitter);

// Per 8-bit channel (a * (b + 1)) >> 8.
std::uint32_t ModulateColor(std::uint32_t a, std::uint32_t b);

// The corners of a particle's cell: u left and right, v at the two edges.
struct SParticleCell {
    float uLeft, uRight, vA, vB;
};
SParticleCell GetParticleCell(const SParticleRenderParams& params, const SParticle& particle);

class IParticleRenderer : public IRefCounted, public IEngineManaged {
public:
    // cache makes the rings; it may be null, and the renderer is then never
    // ready and draws nothing.
    IParticleRenderer(CRasterizerStateCache* cache, EParticleRendererType type, std::uint32_t ringVertices);
    ~IParticleRenderer() override;

    // The three rings; true when all exist.
    virtual bool Init();
    // Writes and draws count particles, the sort array's order when given.
    virtual void FillVertices(const SParticle* first, std::uint32_t count, const SParticleRenderParams& params,
                              const CTransform& emitter, const CColor& tint, const SParticleSortEntry* sort) = 0;
    // Once per frame: the next ring, emptied.
    virtual void NextBuffer();
    virtual void ReleaseBuffers();

    EParticleRendererType GetType() const { return type; }
    bool IsReady() const { return ready; }
    std::uint32_t GetBufferIndex() const { return current; }
    CPrimitiveBuffer* GetBuffer(std::uint32_t index) const { return index < 3 ? buffers[index] : nullptr; }
    CPrimitiveBuffer* GetCurrentBuffer() const { return buffers[current]; }

protected:
    // The particle drawn k-th, or null for an index outside the pool.
    static const SParticle* Pick(const SParticle* first, std::uint32_t count, const SParticleSortEntry* sort,
                                 std::uint32_t k);

    CRasterizerStateCache* cache;
    EParticleRendererType type;
    std::uint32_t ringVertices;
    bool ready = false;
    CPrimitiveBuffer* buffers[3] = {};
    std::uint32_t current = 0;
};

class CParticleBillboardRenderer final : public IParticleRenderer {
public:
    explicit CParticleBillboardRenderer(CRasterizerStateCache* cache)
        : IParticleRenderer(cache, PARTICLE_RENDERER_BILLBOARD, kBillboardRingVertices)
    {
    }
    void FillVertices(const SParticle* first, std::uint32_t count, const SParticleRenderParams& params,
                      const CTransform& emitter, const CColor& tint, const SParticleSortEntry* sort) override;
};

class CParticleTrailRenderer final : public IParticleRenderer {
public:
    explicit CParticleTrailRenderer(CRasterizerStateCache* cache)
        : IParticleRenderer(cache, PARTICLE_RENDERER_TRAIL, kTrailRingVertices)
    {
    }
    void FillVertices(const SParticle* first, std::uint32_t count, const SParticleRenderParams& params,
                      const CTransform& emitter, const CColor& tint, const SParticleSortEntry* sort) override;
};

// The six vertices of one billboard quad, as the renderer writes them; the
// camera's right, up and forward axes and the emitter's axes normalised.
struct SBillboardAxes {
    CVector3 right, up, forward;
    CVector3 emitterX, emitterY, emitterZ;
};
void WriteBillboardQuad(const SParticle& particle, const SBillboardAxes& axes, const SParticleRenderParams& params,
                        std::uint32_t tint, SParticleVertex out[6]);

// A renderer of the type (null for NULL or an unknown one), initialised when
// the cache is given; one reference for the caller.
IParticleRenderer* CreateParticleRenderer(EParticleRendererType type, CRasterizerStateCache* cache);

} // namespace Engine
