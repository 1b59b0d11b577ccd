#pragma once
// DOOR: a door's model and its locked message.

#include "game/components/ClientComponent.h"
#include "gui/MsgBox.h"

#include <cstdint>

class CComponentDoorClient : public IClientComponent, public GUI::IMsgBoxOpener {
public:
    CComponentDoorClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_DOOR; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        IClientComponent::ProcessOnlineCommand(commandId, reader);
    }

    void OnMsgBoxResult(GUI::CMsgBox*, std::int32_t) override {}
};
