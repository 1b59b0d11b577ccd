#include "game/components/ComponentBody.h"

#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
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
