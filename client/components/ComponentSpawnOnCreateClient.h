#pragma once
// SPAWN_ON_CREATE: what the client spawns with the entity.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentSpawnOnCreateClient : public IClientComponent {
public:
    CComponentSpawnOnCreateClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_CREATE; }
};
