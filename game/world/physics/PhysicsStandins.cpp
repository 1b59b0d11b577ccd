#include "game/world/physics/PhysicsStandins.h"

#include "game/world/physics/PhysicFilter.h"

const SPhysicSide& GetPhysicSide(bool)
{
    return MakePhysicSide<CPhysicOwnerStandin>();
}
