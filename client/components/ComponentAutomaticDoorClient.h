#pragma once
// AUTOMATIC_DOOR: a door that opens by itself.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentAutomaticDoorClient : public IClientComponent {
public:
    CComponentAutomaticDoorClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_AUTOMATIC_DOOR; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
};
