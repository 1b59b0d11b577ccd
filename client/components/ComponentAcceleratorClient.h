#pragma once
// ACCELERATOR: a pad that launches what touches it along its facing, at once
// under prediction.

#include "game/components/ClientComponent.h"

class CComponentAcceleratorClient : public IClientComponent {
public:
    CComponentAcceleratorClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_ACCELERATOR; }

    void OnEntityContact(const CHandle<CClientEntity>& other) override;
};
