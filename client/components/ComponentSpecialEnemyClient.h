#pragma once
// SPECIAL_ENEMY: a special enemy's markers.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentSpecialEnemyClient : public IClientComponent {
public:
    CComponentSpecialEnemyClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_SPECIAL_ENEMY; }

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
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        IClientComponent::ProcessOnlineCommand(commandId, reader);
    }
};
