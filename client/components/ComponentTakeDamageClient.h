#pragma once
// TAKE_DAMAGE: health bars, damage numbers and the name over an entity.

#include "game/components/ClientComponent.h"

#include <cstdint>
#include <string>

class CComponentTakeDamageClient : public IClientComponent {
public:
    CComponentTakeDamageClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_TAKE_DAMAGE; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override
    {
        IClientComponent::SetPlayerName(name, isLocalPlayer);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        IClientComponent::ProcessOnlineCommand(commandId, reader);
    }
    void OnDeath() override { IClientComponent::OnDeath(); }
    bool OnHovered() override { return IClientComponent::OnHovered(); }

protected:
    std::int32_t damageCount = 0;
    std::int32_t healCount = 0;
    bool showBar = true;
    std::string label;
    std::u16string playerName;
    bool alive = true;
};
