#pragma once
// Stand-in for the entities that own bodies until the server's and the
// client's entity classes exist: the sides' filters, dispatchers and contact
// passes work over this owner type, which accepts every partner and records
// nothing. The entity issues replace GetPhysicSide with MakePhysicSide<CEntity>
// and MakePhysicSide<CClientEntity>.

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
