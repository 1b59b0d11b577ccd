#pragma once
// ANIMATION: the animation graph of the entity's model.

#include "anim/AnimableModel.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentAnimationClient : public IClientComponent, public Anim::IAnimNodeInfoProvider {
public:
    CComponentAnimationClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_ANIMATION; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

    float GetDirection() override { return 0.0f; }
    float GetParameter(const char*) override { return 0.0f; }
};
