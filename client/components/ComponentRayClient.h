#pragma once
// RAY: a beam from its owner to where it meets the world, with particles at
// the hit point. The far end comes from a ray test every frame, so the beam
// follows the owner's turning at once; the server only says whether it is on.

#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentRayDef;
namespace Engine {
class CEngineParticleWrapper;
class CEngineRayWrapper;
} // namespace Engine

class CComponentRayClient : public IClientComponent {
public:
    // Flag word 0: set while the beam is off.
    static constexpr std::uint32_t kFlagOff = 0x20000;
    static constexpr const char* kDefaultBone = "BONE_RAY";
    // What the beam stops at: walls and static props, solid ones only.
    static constexpr std::uint16_t kRayMask = 20;

    CComponentRayClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentRayClient() override { CComponentRayClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_RAY; }

    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;
    // The hit particles on screen finish on their own.
    void OnDestroyed(bool withEffects) override;

    // Where the beam ends this frame: the first wall ahead, or RANGE ahead.
    CVector3 ComputeEndPoint() const;

    bool IsOn() const { return on; }
    bool IsAttached() const { return attached; }
    bool AreParticlesEmitting() const { return emitting; }
    const CVector3& GetEndPoint() const { return endPoint; }
    std::uint16_t GetAimingId() const { return aimingId; }
    Engine::CEngineRayWrapper* GetBeam() const { return beam; }
    Engine::CEngineRayWrapper* GetRogueLikeBeam() const { return rogueLikeBeam; }
    Engine::CEngineParticleWrapper* GetParticles() const { return particles; }
    // What the last Render submitted: 0 nothing, 1 the normal set, 2 the rogue-like one.
    int GetLastRendered() const { return lastRendered; }

protected:
    // The engine's wrappers of a resource (null for -1); a test gives its own.
    virtual Engine::CEngineRayWrapper* CreateRayWrapper(std::int32_t handle);
    virtual Engine::CEngineParticleWrapper* CreateParticleWrapper(std::int32_t handle);

private:
    const CComponentRayDef* Def() const;
    float AimYaw() const;
    void SetUpParticles(Engine::CEngineParticleWrapper* wrapper);
    void SetUpBeam(Engine::CEngineRayWrapper* wrapper);
    void MoveParticles(Engine::CEngineParticleWrapper* wrapper);
    void MoveBeam(Engine::CEngineRayWrapper* wrapper, bool snap, bool namedBone);
    void SetEmitting(bool value);

    bool on = true;
    Engine::CEngineParticleWrapper* particles = nullptr;          // owned
    Engine::CEngineRayWrapper* beam = nullptr;                    // owned
    Engine::CEngineParticleWrapper* rogueLikeParticles = nullptr; // owned
    Engine::CEngineRayWrapper* rogueLikeBeam = nullptr;           // owned
    std::uint16_t aimingId = 0xFFFF;
    bool attached = false;
    bool emitting = true;
    CVector3 endPoint;
    int lastRendered = 0;
};
