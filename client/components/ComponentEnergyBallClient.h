/*
 * Declares a component that owns a single particle wrapper from Init to Deinit and mirrors one
 * snapshot flag for callers to query.
 */
#pragma once
// ENERGYBALL: the ball's particles, following its smoothed placement.

#include "game/components/ClientComponent.h"

#include <cstdint>

namespace Engine {
class CEngineParticleWrapper;
}

class CComponentEnergyBallClient : public IClientComponent {
public:
    static constexpr float kParticleScale = 0.6f;
    // A single bit, bit 24, tested against the flags of each snapshot.
    static constexpr std::uint32_t kFlagMoving = 0x1000000;

    CComponentEnergyBallClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    // The qualified call runs this class's Deinit; a derived override can no longer be reached
    // from here.
    ~CComponentEnergyBallClient() override { CComponentEnergyBallClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_ENERGYBALL; }

    // Without PARTICLE_SYSTEM it shows nothing, and still succeeds.
    bool Init(std::uint32_t initValue) override;
    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    bool IsActive() const { return active; }
    Engine::CEngineParticleWrapper* GetParticles() const { return particles; }

private:
    // False until a snapshot carries the moving flag.
    bool active = false;
    Engine::CEngineParticleWrapper* particles = nullptr; // owned
};
