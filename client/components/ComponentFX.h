#pragma once
// FX: particle, decal, ray and debris effects of an entity.

#include "anim/AnimEvent.h"
#include "core/math/Vector3.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentFX : public IClientComponent, public Anim::IAnimEventListener {
public:
    CComponentFX(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_FX; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void OnDestroyed(bool withEffects) override { IClientComponent::OnDestroyed(withEffects); }

    void OnAnimEvent(const Anim::SAnimEvent&) override {}

    virtual void SpawnDecal() {}

protected:
    bool enabled = true;
    CVector3 lastPosition;
    CVector3 lastDecalPosition;
};
