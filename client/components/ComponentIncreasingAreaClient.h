#pragma once
// INCREASING_AREA: an area that grows.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentIncreasingAreaClient : public IClientComponent {
public:
    CComponentIncreasingAreaClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_INCREASING_AREA; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

protected:
    float scaleFactor = 1.0f;
};
