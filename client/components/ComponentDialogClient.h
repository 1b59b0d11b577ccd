#pragma once
// DIALOG: the dialog with a non-player character.

#include "core/input/InputEvent.h"
#include "game/components/ClientComponent.h"
#include "gui/GUIEvent.h"

#include <cstdint>

class CComponentDialogClient : public IClientComponent, public IInputReceiver, public GUI::IGUIEventListener {
public:
    CComponentDialogClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_DIALOG; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        IClientComponent::ProcessOnlineCommand(commandId, reader);
    }

    bool OnInputEvent(const SInputEvent&) override { return false; }
    void OnGUIEvent(const GUI::SGUIEvent&) override {}
};
