#pragma once
// One particle effect placed in the scene: a drawable node that owns the tree
// of emitter instances built from one particle-system resource. The node
// hands its world transform and the frame time to the root, takes the
// tree's bounds as its own, submits the tree when it is visible and mirrors
// the root's state. Only the particle-system manager makes these.

#include "engine/particles/ParticleNames.h"
#include "engine/scene/nodes/DrawableEngineNode.h"

#include <cstdint>

namespace Engine {

class CBaseEmitter;
class CBaseEmitterInst;
class CParticleSystem;
class CParticleSystemManager;

class CParticleSysInst : public CDrawableEngineNode {
public:
    // The debug shapes drawn while the manager's debug switch is on.
    static constexpr std::uint32_t kDebugDrawFlags = 13;

    CParticleSysInst(CRasterizer* rasterizer, std::uint32_t nodeFlags, CParticleSystemManager* manager);
    ~CParticleSysInst() override;

    // The tint of the tree is the instance colour scaled by what the
    // dissolve leaves, in all four components.
    void SetInstanceColor(const CColor& color, bool recursive) override;
    void SetDissolve(float amount, bool recursive) override;
    bool IsBusy() const override { return true; }
    void Update(float timeStep) override;
    // A node placed directly spreads no particles along the jump.
    void ResetPreviousTransform() override;
    void UpdateWorldTransform() override;
    // Releases the tree and the resource reference, then the node's links.
    void DetachAll() override;
    void MarkVisible() override;

    // Binds the resource (one reference held) and builds the tree; false,
    // with nothing bound, for -1, a missing or unloaded resource or a tree
    // that cannot be built.
    bool Init(std::int32_t resource);
    // A new tree from the bound resource's definitions.
    bool CreateRoot();
    void SetState(EEmitterState newState);
    // Every particle gone, clocks at zero, ACTIVE.
    void Restart();
    // Live particles finish their lives; on-death emitters start.
    void StopEmitting();
    // Until the last particle of the tree has died.
    bool IsAlive() const;
    void SetEmissionScale(float scale);
    void SetLife(float life);
    void ReleaseRoot();
    // The manager is going away first: nothing more is handed back to it.
    void ForgetManager();

    std::uint32_t GetParticleCount() const;
    std::uint32_t GetSubmittedCount() const;
    bool IsEmitting() const;
    bool HasFiniteLife() const;
    const CBaseEmitter* GetRootDefinition() const;

    CBaseEmitterInst* GetRoot() const { return root; }
    bool HasResource() const { return hasResource; }
    std::int32_t GetResourceHandle() const { return resourceHandle; }
    CParticleSystemManager* GetManager() const { return manager; }
    EEmitterState GetState() const { return state; }
    float GetElapsed() const { return elapsed; }

private:
    // The instance colour and the dissolve as the tree's tint.
    void UpdateTint();

    bool hasResource = false;
    CParticleSystemManager* manager;
    std::int32_t resourceHandle = -1;
    CParticleSystem* resource = nullptr;
    CBaseEmitterInst* root = nullptr;
    EEmitterState state = EMITTER_STATE_ACTIVE;
    float elapsed = 0.0f;
};

} // namespace Engine
