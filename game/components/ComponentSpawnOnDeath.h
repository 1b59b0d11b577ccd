#pragma once
// SPAWN_ON_DEATH: SPAWN_ON_DESTROY for a death only; it differs in its type
// and in making nothing on the client.

#include "game/components/ComponentSpawnOnDestroy.h"

class CComponentSpawnOnDeathDef : public CComponentSpawnOnDestroyDef {
public:
    explicit CComponentSpawnOnDeathDef(CArchetypeManager* manager) : CComponentSpawnOnDestroyDef(manager) {}
    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DEATH; }
    bool HasClientPart() const override { return false; }
};

class CComponentSpawnOnDeath : public CComponentSpawnOnDestroy {
public:
    using CComponentSpawnOnDestroy::CComponentSpawnOnDestroy;
    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DEATH; }
    // Spawns on each DEAD; with IGNORE_DESTROY_NO_IMPACT only on one named
    // "COLLISION".
    void HandleEntityEvent(const SEntityEvent& event) override;
};
