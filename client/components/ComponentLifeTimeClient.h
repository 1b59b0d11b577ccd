#pragma once
// LIFE_TIME: the client side of an entity with a limited life.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentLifeTimeClient : public IClientComponent {
public:
    CComponentLifeTimeClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_LIFE_TIME; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

protected:
    float lifeFactor = 1.0f;
    bool ending = false;
    bool ended = false;
};
