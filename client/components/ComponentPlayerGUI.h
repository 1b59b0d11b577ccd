#pragma once
// PLAYER_GUI: the local player's HUD; made only on the local player's own entity.

#include "core/input/InputEvent.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/world/Handle.h"
#include "gui/GUIEvent.h"

#include <cstdint>

class CComponentPlayerGUI : public IClientComponent,
                            public IInputReceiver,
                            public GUI::IGUIEventListener,
                            public IDialogBoxOpener,
                            public IPlayerGUIAccess {
public:
    CComponentPlayerGUI(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_PLAYER_GUI; }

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
    void OnLevelLoaded() override { IClientComponent::OnLevelLoaded(); }

    bool OnInputEvent(const SInputEvent&) override { return false; }
    void OnGUIEvent(const GUI::SGUIEvent&) override {}
    void ShowEntityTooltip(const CHandle<CClientEntity>&) override {}
    bool CanTakePickup(const CHandle<CClientEntity>&) override { return false; }
};
