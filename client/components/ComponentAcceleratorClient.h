#pragma once
// ACCELERATOR: a pad that speeds entities up.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentAcceleratorClient : public IClientComponent {
public:
    CComponentAcceleratorClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_ACCELERATOR; }

    void OnEntityContact(const CHandle<CClientEntity>& other) override { IClientComponent::OnEntityContact(other); }
};
