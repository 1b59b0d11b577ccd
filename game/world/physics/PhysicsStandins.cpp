#include "game/world/physics/PhysicsStandins.h"

#include "game/world/Entity.h"
#include "game/world/physics/PhysicFilter.h"

const SPhysicSide& GetPhysicSide(bool serverSide)
{
    if (serverSide)
        return MakePhysicSide<CEntity>();
    return MakePhysicSide<CPhysicOwnerStandin>();
}
