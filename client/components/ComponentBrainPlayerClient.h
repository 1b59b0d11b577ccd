#pragma once
// BRAIN_PLAYER: the player's predicted movement and aim.

#include "anim/AnimEvent.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentBrainPlayerClient : public IClientComponent, public Anim::IAnimEventListener {
public:
    CComponentBrainPlayerClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_BRAIN_PLAYER; }

    void ApplyInput(float dt, const SPlayerInput& input) override { IClientComponent::ApplyInput(dt, input); }
    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void ApplyServerState(const SNetPlayerBlock& player, const SNetEntityState& state) override
    {
        IClientComponent::ApplyServerState(player, state);
    }

    void OnAnimEvent(const Anim::SAnimEvent&) override {}

protected:
    float speedFactor = 1.0f;
    std::uint32_t lastInputTick = 0;
    std::uint32_t lastStateTick = 0;
};
