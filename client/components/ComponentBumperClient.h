#pragma once
// BUMPER: a bumper that throws entities back.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentBumperClient : public IClientComponent {
public:
    CComponentBumperClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_BUMPER; }

    void UpdateExtrapolate(float dt) override { IClientComponent::UpdateExtrapolate(dt); }
    void Update(float dt) override { IClientComponent::Update(dt); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void OnEntityContact(const CHandle<CClientEntity>& other) override { IClientComponent::OnEntityContact(other); }

protected:
    std::int32_t effect = -1; // a handle
    bool ready = true;
};
