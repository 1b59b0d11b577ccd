#pragma once
// UPDATEMINIMAP: the entity's marker on the minimap.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentUpdateMinimap : public IClientComponent {
public:
    CComponentUpdateMinimap(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_UPDATEMINIMAP; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        IClientComponent::ProcessOnlineCommand(commandId, reader);
    }

protected:
    bool registered = false;
    bool shown = false;
};
