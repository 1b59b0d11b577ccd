#pragma once
// OFFSCREEN_ARROW: an arrow at the screen's edge toward the entity.

#include "client/OffScreenArrowOwner.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class COffScreenArrow;

class CComponentOffScreenArrowClient : public IClientComponent, public IOffScreenArrowOwner {
public:
    CComponentOffScreenArrowClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_OFFSCREEN_ARROW; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void RenderAlways(bool rogueLike) override { IClientComponent::RenderAlways(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

    bool GetArrowTarget(CVector3&, std::int32_t) override { return false; }

protected:
    COffScreenArrow* arrow = nullptr; // owned once the arrow exists
    bool show = false;
};
