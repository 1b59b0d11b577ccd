#pragma once
// What an entity keeps of each contact the contact pass reports to it. The key
// orders the records so that each pair of bodies reaches the components once.

#include "core/math/Vector3.h"
#include "game/world/Handle.h"

#include <cstdint>

class CEntity;
class CClientEntity;
class CPhysicBody;

// Own body id in the high 32 bits, other body id in the low; 0 for a missing body.
std::uint64_t MakePhysicContactKey(const CPhysicBody* ownBody, const CPhysicBody* otherBody);

// The client's record.
struct SPhysicContact {
    SPhysicContact() = default;
    SPhysicContact(const CHandle<CClientEntity>& otherEntity, CPhysicBody* otherBody, CPhysicBody* ownBody,
                   std::int32_t otherGroup, bool otherNonSolid, const CVector3& point, const CVector3& normal)
        : otherEntity(otherEntity), otherBody(otherBody), ownBody(ownBody), otherGroup(otherGroup),
          otherNonSolid(otherNonSolid), point(point), normal(normal), key(MakePhysicContactKey(ownBody, otherBody))
    {
    }

    CHandle<CClientEntity> otherEntity; // empty when the other body has no owner
    CPhysicBody* otherBody = nullptr;
    CPhysicBody* ownBody = nullptr;
    std::int32_t otherGroup = 0;
    bool otherNonSolid = false;
    CVector3 point;  // on the own body, world space
    CVector3 normal; // on the pair's second body, as the contact pass gave it
    std::uint64_t key = 0;
};

// The server's record: also whether a hit volume's history moved the position.
struct SPhysicContactEx {
    SPhysicContactEx() = default;
    SPhysicContactEx(const CHandle<CEntity>& otherEntity, CPhysicBody* otherBody, CPhysicBody* ownBody,
                     std::int32_t otherGroup, bool otherNonSolid, const CVector3& point, const CVector3& normal,
                     bool lagCompensated, const CVector3& position)
        : otherEntity(otherEntity), otherBody(otherBody), ownBody(ownBody), otherGroup(otherGroup),
          otherNonSolid(otherNonSolid), point(point), normal(normal), key(MakePhysicContactKey(ownBody, otherBody)),
          lagCompensated(lagCompensated), position(position)
    {
    }

    CHandle<CEntity> otherEntity;
    CPhysicBody* otherBody = nullptr;
    CPhysicBody* ownBody = nullptr;
    std::int32_t otherGroup = 0;
    bool otherNonSolid = false;
    CVector3 point;
    CVector3 normal;
    std::uint64_t key = 0;
    bool lagCompensated = false;
    CVector3 position;
};
