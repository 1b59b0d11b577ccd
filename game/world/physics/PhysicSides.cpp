// The owner types of the two physics sides: server entities and client entities.

#include "game/world/ClientEntityPhysics.h"
#include "game/world/Entity.h"
#include "game/world/physics/PhysicFilter.h"

// A server entity keeps only the first contact of a pair (CEntity::AddContact).
template <>
struct SKeepsFirstContactOfPair<CEntity> {
    static constexpr bool value = true;
};

const SPhysicSide& GetPhysicSide(bool serverSide)
{
    if (serverSide)
        return MakePhysicSide<CEntity>();
    return MakePhysicSide<CClientEntity>();
}
