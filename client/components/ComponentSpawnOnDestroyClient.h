#pragma once
// SPAWN_ON_DESTROY: when the entity goes, the client spawns the client-only
// archetypes of the definition for itself (the server spawns the others).

#include "game/components/ClientComponent.h"

#include <cstdint>

class CComponentSpawnOnDestroyDef;

class CComponentSpawnOnDestroyClient : public IClientComponent {
public:
    CComponentSpawnOnDestroyClient(CClientEntity* owner, const IComponentDef* def) : IClientComponent(owner, def) {}

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DESTROY; }

    // Nothing without impact under IGNORE_DESTROY_NO_IMPACT, nor once the entity is gone.
    void OnDestroyed(bool withImpact) override;

protected:
    // ARCHETYPE once, then each ARCHETYPES entry NUM times, at the entity's
    // logic position; unknown and server archetypes are skipped.
    void SpawnSet();
    const CComponentSpawnOnDestroyDef* Def() const;
};
