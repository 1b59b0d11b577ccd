#pragma once
// MAGNET: a magnet's pull.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentMagnetClient : public IClientComponent {
public:
    CComponentMagnetClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_MAGNET; }

    void UpdateExtrapolate(float dt) override { IClientComponent::UpdateExtrapolate(dt); }
    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void OnEntityContact(const CHandle<CClientEntity>& other) override { IClientComponent::OnEntityContact(other); }
};
