#pragma once
// CUSTOMIZATION: a player's chosen looks.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentCustomizationClient : public IClientComponent {
public:
    CComponentCustomizationClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_CUSTOMIZATION; }

    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
};
