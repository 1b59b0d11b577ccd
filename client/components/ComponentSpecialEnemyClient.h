#pragma once
// SPECIAL_ENEMY: a champion's look by its kind: a coloured silhouette, a
// larger model and, for the poisonous kind, a venom cloud.

#include "game/components/ClientComponent.h"

#include <cstdint>

namespace Engine {
class CEngineParticleWrapper;
}

class CComponentSpecialEnemyClient : public IClientComponent {
public:
    CComponentSpecialEnemyClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}
    ~CComponentSpecialEnemyClient() override { CComponentSpecialEnemyClient::Deinit(); }

    EComponentType GetType() const override { return COMPONENT_SPECIAL_ENEMY; }

    void Deinit() override;
    void Update(float dt) override;
    void UpdateVisuals(float dt, float alpha) override;
    void Render(bool rogueLike) override;
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override;

    // ESpecialEnemyType; each change multiplies the visualization's scale again.
    void ChangeType(std::int32_t type);
    std::int32_t GetSpecialType() const { return specialType; }
    Engine::CEngineParticleWrapper* GetParticles() const { return particles; }

private:
    std::int32_t specialType = 0;
    Engine::CEngineParticleWrapper* particles = nullptr; // owned
};
