#pragma once
// SPAWN_ON_DEATH: the destroy client's set, spawned when the entity dies as
// well; its removal while still alive spawns it once more.

#include "client/components/ComponentSpawnOnDestroyClient.h"

#include <cstdint>

class CComponentSpawnOnDeathClient : public CComponentSpawnOnDestroyClient {
public:
    CComponentSpawnOnDeathClient(CClientEntity* owner, const IComponentDef* def)
        : CComponentSpawnOnDestroyClient(owner, def)
    {
    }

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DEATH; }

    void OnDeath() override;
};
