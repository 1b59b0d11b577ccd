#pragma once
// USABLE_VENDOR: a vendor's shop window.

#include "client/components/ComponentUsableClient.h"
#include "gui/GUIEvent.h"

#include <cstdint>

class CComponentUsableVendorClient : public CComponentUsableClient, public GUI::IGUIEventListener {
public:
    CComponentUsableVendorClient(CClientEntity* owner, const IComponentDef* def) : CComponentUsableClient(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_VENDOR; }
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

    void OnGUIEvent(const GUI::SGUIEvent&) override {}
};
