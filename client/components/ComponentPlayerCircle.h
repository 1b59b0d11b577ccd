#pragma once
// PLAYER_CIRCLE: the ring and aim marker under a player.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentPlayerCircle : public IClientComponent {
public:
    CComponentPlayerCircle(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_PLAYER_CIRCLE; }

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
