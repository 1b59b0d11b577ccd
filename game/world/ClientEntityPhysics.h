#pragma once
// The client physics side over client entities: the pair filter asks the
// entity's own pickup filter.

#include "game/world/ClientEntity.h"
#include "game/world/physics/PhysicFilter.h"

template <>
struct SPhysicOwnerOps<CClientEntity> {
    static std::uint16_t GetId(const CClientEntity& owner) { return owner.GetId(); }
    static void AddContact(CClientEntity& owner, CClientEntity* other, CPhysicBody* otherBody, CPhysicBody* ownBody,
                           std::int32_t otherGroup, bool otherNonSolid, const CVector3& point, const CVector3& normal)
    {
        owner.AddContact(other, otherBody, ownBody, otherGroup, otherNonSolid, point, normal);
    }
    static bool Accepts(CClientEntity& owner, CClientEntity& other) { return owner.ShouldCollide(&other); }
};
