#pragma once
// SPAWN_ON_CREATE: once the entity's components exist, the client spawns the
// definition's client-only archetype, at a bone of the parent's model when
// one is named, and plays its particle system once outside rogue-like levels.

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentSpawnOnCreateClient : public IClientComponent {
public:
    CComponentSpawnOnCreateClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_CREATE; }

    // Never fails for the spawn's sake.
    bool PostInit(std::uint32_t initValue) override;
};
