#pragma once
// SPAWN_ON_DEATH: what the client spawns when the entity dies; its definition has no client part, so no set makes it.

#include "client/components/ComponentSpawnOnDestroyClient.h"

#include <cstdint>

class CComponentSpawnOnDeathClient : public CComponentSpawnOnDestroyClient {
public:
    CComponentSpawnOnDeathClient(CClientEntity* owner, const IComponentDef* def)
        : CComponentSpawnOnDestroyClient(owner, def)
    {
    }

    EComponentType GetType() const override { return COMPONENT_SPAWN_ON_DEATH; }

    void OnDeath() override { CComponentSpawnOnDestroyClient::OnDeath(); }
    void OnDestroyed(bool withEffects) override { CComponentSpawnOnDestroyClient::OnDestroyed(withEffects); }
};
