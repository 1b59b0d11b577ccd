#pragma once
// AUDIO: the sounds an entity plays.

#include "anim/AnimEvent.h"
#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentAudio : public IClientComponent, public Anim::IAnimEventListener {
public:
    CComponentAudio(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_AUDIO; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }
    void OnDestroyed(bool withEffects) override { IClientComponent::OnDestroyed(withEffects); }

    void OnAnimEvent(const Anim::SAnimEvent&) override {}

    virtual void OnTakeDamage() {}
    virtual void OnPlayerDead() {}
    virtual void OnPickup() {}
    virtual void OnUse() {}

protected:
    bool listening = false;
};
