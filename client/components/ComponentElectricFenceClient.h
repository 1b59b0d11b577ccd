#pragma once
// ELECTRIC_FENCE: the beams of an electric fence.

#include "core/math/Color.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentElectricFenceClient : public IClientComponent {
public:
    CComponentElectricFenceClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_ELECTRIC_FENCE; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }

protected:
    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
};
