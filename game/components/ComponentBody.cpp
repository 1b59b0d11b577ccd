/*
 * Null-tolerant helpers that walk from an entity to its manager, world, physics world or random
 * generator, and release what a component owns. Each link of the walk is tested, so a detached
 * entity gives null or the global generator. Both destroy helpers leave the caller's pointer or
 * handle empty, so a repeated call does nothing.
 */
#include "game/components/ComponentBody.h"

#include "core/math/Random.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

void DestroyOwnedBody(CPhysicBody*& body)
{
    if (!body)
        return;
    if (CPhysicWorld* world = body->GetWorld())
        world->DestroyBody(body);
    else
        delete body;
    body = nullptr;
}

void DestroyOwnedEntity(CEntity* owner, CHandle<CEntity>& handle)
{
    CEntity* spawned = handle.Get();
    CEntityManager* manager = owner ? owner->GetEntityManager() : nullptr;
    if (spawned && manager)
        manager->DestroyEntityByHandle(handle, true, false);
    handle.Reset();
}

CRandom& ComponentRandom(CEntity* entity)
{
    CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    CWorld* world = manager ? manager->GetWorld() : nullptr;
    return world ? world->GetRandom() : GetGlobalRandom();
}

float RandomBetween(CRandom& random, float low, float high)
{
    // Between 2 and 6, a Next() of 0 gives 2 and 32767 gives 6.
    return low + (high - low) * (static_cast<float>(random.Next()) / 32767.0f);
}

CPhysicWorld* ComponentPhysicWorld(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    const CWorld* world = manager ? manager->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    return physics && physics->IsReady() ? physics : nullptr;
}
