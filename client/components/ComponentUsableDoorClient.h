#pragma once
// USABLE_DOOR: a door opened by use.

#include "client/components/ComponentUsableClient.h"
#include "gui/MsgBox.h"

#include <cstdint>

class CComponentUsableDoorClient : public CComponentUsableClient, public GUI::IMsgBoxOpener {
public:
    CComponentUsableDoorClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_DOOR; }
    EComponentType GetBaseType() const override { return COMPONENT_USABLE; }

    void Update(float dt) override { CComponentUsableClient::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { CComponentUsableClient::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { CComponentUsableClient::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        CComponentUsableClient::ApplySnapshot(state, previous, teleported);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        CComponentUsableClient::ProcessOnlineCommand(commandId, reader);
    }

    void OnMsgBoxResult(GUI::CMsgBox*, std::int32_t) override {}
};
