#pragma once
// USABLE_COMPOUND: one object offering several uses, each a usable client
// component of its own inside the compound's set.

#include "client/components/ComponentCompoundClient.h"
#include "client/components/ComponentUsableClient.h"
#include "game/components/ComponentUsable.h"

#include <cstdint>

class CComponentUsableCompoundClient : public CComponentCompoundClient<CComponentUsableDef, CComponentUsableClient,
                                                                       COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND> {
public:
    using Compound = CComponentCompoundClient<CComponentUsableDef, CComponentUsableClient, COMPONENT_USABLE,
                                              COMPONENT_USABLE_COMPOUND>;

    CComponentUsableCompoundClient(CClientEntity* owner, const IComponentDef* def) : Compound(owner, def) {}

    void Update(float dt) override { Compound::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { Compound::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { Compound::Render(rogueLike); }
    void RenderAlways(bool rogueLike) override { Compound::RenderAlways(rogueLike); }
    void RenderLocalPlayer(bool rogueLike) override { Compound::RenderLocalPlayer(rogueLike); }
    void DebugDraw() override { Compound::DebugDraw(); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        Compound::ApplySnapshot(state, previous, teleported);
    }
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override
    {
        Compound::ApplyServerState(player, state);
    }
    void SetPlayerName(const char16_t* name, bool isLocalPlayer) override
    {
        Compound::SetPlayerName(name, isLocalPlayer);
    }
    void ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader) override
    {
        Compound::ProcessOnlineCommand(commandId, reader);
    }
    void OnDeath() override { Compound::OnDeath(); }
    void OnDestroyed(bool withEffects) override { Compound::OnDestroyed(withEffects); }
    void OnEntityContact(const CHandle<CClientEntity>& other) override { Compound::OnEntityContact(other); }
    void OnLevelLoaded() override { Compound::OnLevelLoaded(); }
    void PlayUseSound() {}

protected:
    bool enabled = true;
    float useTime = -1.0f; // no use yet
};
