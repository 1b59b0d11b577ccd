#pragma once
// Stand-in for the client's entities that own bodies until their class
// exists: the client side's filter, dispatcher and contact pass work over this
// owner type, which accepts every partner and records nothing. The server side
// works over CEntity.

#include "core/math/Vector3.h"

#include <cstdint>

class CPhysicBody;

class CPhysicOwnerStandin {
public:
    std::uint16_t GetId() const { return 0xFFFF; }
    void AddContact(CPhysicOwnerStandin*, CPhysicBody*, CPhysicBody*, std::int32_t, bool, const CVector3&,
                    const CVector3&)
    {
    }
    bool ShouldCollideWith(const CPhysicOwnerStandin*) const { return true; }
};
