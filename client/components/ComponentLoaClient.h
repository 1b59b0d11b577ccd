#pragma once
// LOA: the local player's god; made only on the local player's own entity.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentLoaClient : public IClientComponent {
public:
    CComponentLoaClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_LOA; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void RenderLocalPlayer(bool rogueLike) override { IClientComponent::RenderLocalPlayer(rogueLike); }
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override
    {
        IClientComponent::ApplyServerState(player, state);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        IClientComponent::ProcessOnlineCommand(commandId, reader);
    }
};
