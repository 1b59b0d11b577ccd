#pragma once
// FOCUS_POINT: a point the game camera keeps in view.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentFocusPoint : public IClientComponent {
public:
    CComponentFocusPoint(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_FOCUS_POINT; }

    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

protected:
    bool registered = false;
    bool active = true;
};
