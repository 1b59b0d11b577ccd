#pragma once
// USABLE: the base of the usable family.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentUsableClient : public IClientComponent {
public:
    CComponentUsableClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_USABLE; }

    void Update(float dt) override { IClientComponent::Update(dt); }
};
