#pragma once
// LIGHT: a light that follows the entity.

#include "core/math/Color.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentLight : public IClientComponent {
public:
    CComponentLight(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_LIGHT; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

    // Scales the light colour each frame.
    virtual float GetIntensityScale() { return 1.0f; }

protected:
    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    float fade = 1.0f;
    bool enabled = true;
};
