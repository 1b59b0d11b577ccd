#pragma once
// ENERGYBALL: an energy ball.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentEnergyBallClient : public IClientComponent {
public:
    CComponentEnergyBallClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_ENERGYBALL; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
};
