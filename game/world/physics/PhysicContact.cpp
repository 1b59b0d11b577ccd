/*
 * Packs two body ids into one ordered key: own 3 and other 7 give 0x0000000300000007.
 */
#include "game/world/physics/PhysicContact.h"

#include "game/world/physics/PhysicBody.h"

std::uint64_t MakePhysicContactKey(const CPhysicBody* ownBody, const CPhysicBody* otherBody)
{
    const std::uint64_t own = ownBody ? ownBody->GetId() : 0u;
    const std::uint64_t other = otherBody ? otherBody->GetId() : 0u;
    return (own << 32) | other;
}
