#pragma once
// PICKUP: an item lying in the world.

#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentInterfaces.h"

#include <cstdint>

class CComponentPickupClient : public IClientComponent, public IPickupClientAccess {
public:
    CComponentPickupClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_PICKUP; }

    void Update(float dt) override { IClientComponent::Update(dt); }
    void UpdateVisuals(float dt, float alpha) override { IClientComponent::UpdateVisuals(dt, alpha); }
    void Render(bool rogueLike) override { IClientComponent::Render(rogueLike); }
    void ApplySnapshot(const SNetEntityState& state, const SNetEntityState& previous, bool teleported) override
    {
        IClientComponent::ApplySnapshot(state, previous, teleported);
    }

    bool IsForSale() const override { return forSale; }

protected:
    bool visible = true;
    bool forSale = false;
};
