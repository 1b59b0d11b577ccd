#pragma once
// RAY: a ray drawn from the entity.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentRayClient : public IClientComponent {
public:
    CComponentRayClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_RAY; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void OnDestroyed(bool withEffects) override { IClientComponent::OnDestroyed(withEffects); }

protected:
    bool visible = true;
    bool hitting = false;
    std::uint32_t rayWords[4]{};
    std::int32_t effect = -1; // a handle
};
