#pragma once
// VISUALIZATION: the entity's models, their colour, scale and silhouette.

#include "anim/AnimEvent.h"
#include "core/math/Color.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/math/Vector4.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentVisualization : public IClientComponent, public Anim::IAnimEventListener {
public:
    CComponentVisualization(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_VISUALIZATION; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    bool OnHovered() override { return IClientComponent::OnHovered(); }

    void OnAnimEvent(const Anim::SAnimEvent&) override {}

protected:
    bool visible = true;
    CColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    CColor addedColour{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity = 1.0f;
    float scaleFactor = 1.0f;
    CQuaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    CVector3 scale{1.0f, 1.0f, 1.0f};
    CVector4 highlight{0.5f, 0.0f, 1.0f, 1.0f};
};
