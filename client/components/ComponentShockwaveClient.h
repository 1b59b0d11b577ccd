#pragma once
// SHOCKWAVE: a shock wave's ring.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentShockwaveClient : public IClientComponent {
public:
    CComponentShockwaveClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_SHOCKWAVE; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

protected:
    std::uint32_t startTick = 0;
};
