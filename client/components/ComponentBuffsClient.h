#pragma once
// BUFFS: the effects of the buffs on an entity.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentBuffsClient : public IClientComponent {
public:
    CComponentBuffsClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_BUFFS; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override
    {
        IClientComponent::ApplyServerState(player, state);
    }
    void OnLevelLoaded() override { IClientComponent::OnLevelLoaded(); }

protected:
    std::int32_t buffCount = 0;
};
