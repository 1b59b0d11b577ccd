#pragma once
// Emitter instances: what changes while an effect plays. A placed particle
// system owns one tree of them, built from its resource's emitter
// definitions; every frame the root is handed the frame time and the
// system's world transform and steps itself and its children in sub-steps
// of at most 0.1 (seconds, or units of distance for the SPACE clock).
// - CBaseEmitterInst: placement, clock, state, bounds; the frame loop.
// - CSingleEmitterInst: a particle pool, emission with its accumulator, life,
//   and the emitter that starts when emission ends.
// - CParticleEmitterInst: drawn particles, sorted and handed to a renderer.

#include "core/files/RefCounted.h"
#include "core/math/Color.h"
#include "core/math/Transform.h"
#include "core/math/Vector3.h"
#include "engine/particles/ParticleNames.h"
#include "engine/particles/ParticlePool.h"
#include "engine/particles/ParticleRenderer.h"
#include "engine/pipeline/renderer/RenderElem.h"

#include <cstdint>
#include <memory>

namespace Engine {

class CBaseEmitter;
class CCamera;
class CParticleEmitter;
class CParticleSysInst;
class CParticleSystemManager;
class CPrimitives3D;
class CRasterizerStateCache;
class CSingleEmitter;

// Bits of CBaseEmitterInst::DebugDraw.
constexpr std::uint32_t kEmitterDebugSphere = 1;
constexpr std::uint32_t kEmitterDebugParticles = 2; // particle emitters only
constexpr std::uint32_t kEmitterDebugBounds = 4;
constexpr std::uint32_t kEmitterDebugShapes = 8;

class CBaseEmitterInst : public IRefCounted {
public:
    // A frame longer than this many sub-steps drops the rest of its time:
    // a jump without ResetMotion must not emit thousands of times.
    static constexpr std::uint32_t kMaxSubSteps = 10;
    static constexpr float kSubStep = 0.1f;

    explicit CBaseEmitterInst(CParticleSysInst* system) : system(system) {}
    ~CBaseEmitterInst() override { CBaseEmitterInst::Uninit(); }

    // Succeeds for a definition of this instance's type.
    virtual bool Init(const CBaseEmitter* definition);
    // Clocks zero, particles gone, state kept.
    virtual void Reset();
    virtual void StopEmitting() = 0;
    virtual bool IsEmitting() = 0;
    virtual bool IsAlive() = 0;
    virtual void EndEmission() = 0;
    virtual void Submit() = 0;
    virtual void DebugDraw(std::uint32_t flags) = 0;
    virtual void Notify(std::int32_t value) = 0;
    virtual void SetState(EEmitterState newState);
    virtual void SetColor(const CColor& color) { tint = color; }
    virtual void SetEmissionScale(float scale) = 0;
    virtual void SetLife(float value) = 0;
    virtual std::uint32_t GetParticleCount() = 0;
    virtual EEmitterType GetType() const = 0;
    virtual bool HasFiniteLife() const = 0;
    // The next update measures no movement.
    virtual void ResetMotion() { firstUpdate = true; }
    virtual void Uninit();
    virtual void PostStep(float, const CTransform&) {}
    virtual void Emit(float step, const CTransform& parent) = 0;
    virtual void UpdateParticles(float step) = 0;

    // One frame of this instance and its subtree.
    void Update(float dt, const CTransform& parent);

    const CBaseEmitter* GetDefinition() const { return definition; }
    CParticleSysInst* GetSystem() const { return system; }
    bool IsInitialised() const { return initialised; }
    EEmitterState GetState() const { return state; }
    bool IsStopRequested() const { return stopRequested; }
    bool HasStateChanged() const { return stateChanged; }
    float GetElapsed() const { return elapsed; }
    const CColor& GetColor() const { return tint; }
    const CTransform& GetCurrentTransform() const { return current; }
    const CTransform& GetPreviousTransform() const { return previous; }
    const CTransform& GetOffsetTransform() const { return offset; }
    void SetOffsetTransform(const CTransform& transform) { offset = transform; }
    const CVector3& GetBoundsMin() const { return boundsMin; }
    const CVector3& GetBoundsMax() const { return boundsMax; }
    bool AreBoundsValid() const { return boundsValid; }
    std::uint32_t GetSubmittedCount() const { return submittedCount; }

protected:
    // The manager of the definition, for the factory and the debug switch.
    CParticleSystemManager* GetManager() const;
    // The engine's debug 3D primitives, or null.
    CPrimitives3D* GetDebugPrimitives() const;
    // Grows the bounds by another instance's box.
    void MergeBounds(const CBaseEmitterInst& other);
    // Bounds = the point.
    void SetBoundsToPoint(const CVector3& point);
    // The sphere and box of flags 1 and 4.
    void DrawOwnDebug(std::uint32_t flags, float radius, const CColor& color);

    const CBaseEmitter* definition = nullptr;
    CParticleSysInst* system = nullptr;
    CTransform current;
    CTransform offset;
    CTransform previous;
    CVector3 boundsMin;
    CVector3 boundsMax;
    bool boundsValid = false;
    bool initialised = false;
    bool firstUpdate = true;
    EEmitterState state = EMITTER_STATE_ACTIVE;
    bool stopRequested = false;
    bool stateChanged = true;
    CColor tint{1.0f, 1.0f, 1.0f, 1.0f};
    float elapsed = 0.0f;
    std::uint32_t submittedCount = 0;
};

class CSingleEmitterInst : public CBaseEmitterInst {
public:
    using CBaseEmitterInst::CBaseEmitterInst;
    ~CSingleEmitterInst() override { CSingleEmitterInst::Uninit(); }

    bool Init(const CBaseEmitter* definition) override;
    void Reset() override;
    void StopEmitting() override { stopRequested = true; }
    bool IsEmitting() override;
    bool IsAlive() override { return IsEmitting() || GetParticleCount() > 0; }
    void EndEmission() override;
    void Submit() override;
    void DebugDraw(std::uint32_t flags) override;
    void Notify(std::int32_t value) override;
    void SetEmissionScale(float scale) override { emissionScale = scale; }
    void SetLife(float value) override { life = value; }
    std::uint32_t GetParticleCount() override;
    bool HasFiniteLife() const override { return life >= 0.0f; }
    void Uninit() override;
    void PostStep(float step, const CTransform& parent) override;

    // Particles to emit in a step of x.
    std::uint32_t GetEmissionCount(float x);

    const CSingleEmitter& GetSingleDefinition() const;
    CParticlePool* GetParticlePool() const { return pool.get(); }
    CBaseEmitterInst* GetOnDeathInstance() const { return onDeath; }
    bool IsOnDeathRunning() const { return onDeathRunning; }
    float GetAccumulator() const { return accumulator; }
    float GetLife() const { return life; }

protected:
    // Frees the particles whose life ran out, then ages the rest.
    void AgeParticles(float step);
    // New particles spread along the path of the step; for a carrier emitter,
    // each with an item of its emitter pool.
    void EmitAlongPath(float step, bool carriers);
    // The modifiers, then the world positions.
    void MoveParticles(float step);
    // A new particle at p with the step's fields, the initializers applied
    // with the given transform.
    void FillParticle(SParticle& particle, const CVector3& p, const CVector3& velocity, float age,
                      const CTransform& spawn);
    // A new particle of the pool; a carrier emitter allocates its child's
    // item with it. Null when either pool is full.
    virtual SParticle* NewParticleFor() { return pool->NewParticle(); }

    float accumulator = 0.0f;
    float emissionScale = 1.0f;
    float life = -1.0f;
    std::uint32_t lastSortFrame = 0;
    bool onDeathRunning = false;
    std::unique_ptr<CParticlePool> pool;
    CBaseEmitterInst* onDeath = nullptr;
};

// Entry i of a sort array names the particle drawn i-th.
struct SParticleSortEntry {
    float key;
    std::uint32_t index;
};

class CParticleEmitterInst : public CSingleEmitterInst {
public:
    explicit CParticleEmitterInst(CParticleSysInst* system) : CSingleEmitterInst(system), renderable(*this) {}
    ~CParticleEmitterInst() override { CParticleEmitterInst::Uninit(); }

    bool Init(const CBaseEmitter* definition) override;
    void Submit() override;
    void DebugDraw(std::uint32_t flags) override;
    EEmitterType GetType() const override { return EMITTER_TYPE_PARTICLES; }
    void Uninit() override;
    void Emit(float step, const CTransform& parent) override;
    void UpdateParticles(float step) override;
    virtual bool Query(std::int32_t) { return false; }
    virtual bool Query(std::int32_t, std::int32_t) { return false; }

    // Orders the sort array by the definition's SORT key, descending.
    void SortParticles();
    // Hands the renderer one element for this instance (needs a camera).
    void SubmitRenderElem();
    // The element's world constants: identity world matrix, the tint in
    // vertex constant 21.
    void SetWorldConstants(CRasterizerStateCache* cache);
    // The renderer writes and draws the particles.
    void Render();

    const CParticleEmitter& GetParticleDefinition() const;
    const SParticleSortEntry* GetSortArray() const { return sortArray.get(); }
    // What the render lists hold of this instance. A member rather than a
    // second base: its AddRef and Release count the placed system as well.
    IRenderable& GetRenderable() { return renderable; }

private:
    class CRenderable final : public IRenderable {
    public:
        explicit CRenderable(CParticleEmitterInst& owner) : owner(owner) {}
        void BeginRender(std::uint32_t mesh, const CMatrix44& cameraWorld, bool velocityOutput, bool silhouette,
                         std::int32_t firstFreePixelConstant) override;
        void Render(std::uint32_t, std::uint32_t) override { owner.Render(); }
        void RenderPart(std::uint32_t, std::uint32_t) override { owner.Render(); }
        void PrepareMesh(std::uint32_t, const CMatrix44&, bool, bool) override;
        void AddRef() override;
        void Release() override;
        CBoundingBox GetBoundingBox() override { return {owner.boundsMin, owner.boundsMax}; }
        CBoundingBox GetMeshBoundingBox(std::uint32_t) override { return GetBoundingBox(); }
        bool IsActive() override { return owner.boundsValid; }
        // Particle vertices are written in world space.
        void GetInstanceTransform(std::uint32_t, const CMatrix44&, CMatrix44& world, CMatrix44& second,
                                  bool) override
        {
            world = CMatrix44();
            second = CMatrix44();
        }
        CColor GetInstanceColor(bool) override { return owner.tint; }
        void RenderInstanced(std::uint32_t, std::uint32_t, bool, bool, CInstancingBuffer*) override {}
        void RenderInstancedShadow(std::uint32_t, std::uint32_t, CInstancingBuffer*) override {}

    private:
        CParticleEmitterInst& owner;
    };

    std::unique_ptr<SParticleSortEntry[]> sortArray;
    CRenderable renderable;
};

// An instance of the type (1, 2 or 3) owned by the system, with one
// reference; null for any other type.
CBaseEmitterInst* NewEmitterInstance(CParticleSysInst* system, std::uint32_t type);
// NewEmitterInstance for the definition's type, initialised; null (and
// nothing kept) when either fails.
CBaseEmitterInst* CreateEmitterInstance(CParticleSysInst* system, const CBaseEmitter* definition);
// What instances use to make their children: the instance factory in use.
CBaseEmitterInst* MakeChildInstance(CParticleSystemManager* manager, CParticleSysInst* system,
                                    const CBaseEmitter* definition);

} // namespace Engine
