#pragma once
// SPAWN_ON_DESTROY: what the client spawns when the entity goes.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentSpawnOnDestroyClient : public IClientComponent {
public:
    CComponentSpawnOnDestroyClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DESTROY; }

    void OnDestroyed(bool withEffects) override { IClientComponent::OnDestroyed(withEffects); }
};
