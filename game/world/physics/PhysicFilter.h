#pragma once
// The pair filter at the broadphase, the dispatcher's overrides before the
// narrowphase and the solver, and the contact pass, over the owner type of a
// side (CEntity on the server, CClientEntity on the client).

#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicDispatcher.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/physics/PhysicsMemory.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>

// What the physics needs of an owner. Specialise it where an owner names
// these operations otherwise.
template <class TOwner>
struct SPhysicOwnerOps {
    static std::uint16_t GetId(const TOwner& owner) { return owner.GetId(); }
    static void AddContact(TOwner& owner, TOwner* other, CPhysicBody* otherBody, CPhysicBody* ownBody,
                           std::int32_t otherGroup, bool otherNonSolid, const CVector3& point, const CVector3& normal)
    {
        owner.AddContact(other, otherBody, ownBody, otherGroup, otherNonSolid, point, normal);
    }
    // Whether the owner lets the other's body push it.
    static bool Accepts(TOwner& owner, TOwner& other) { return owner.ShouldCollideWith(&other); }
};

// Whether an owner keeps only the first contact of a pair of bodies (the
// side specialises it); the pass then gives it a manifold's first point
// alone. Other owners hear every point.
template <class TOwner>
struct SKeepsFirstContactOfPair {
    static constexpr bool value = false;
};

template <class TOwner>
inline TOwner* PhysicOwnerOf(const CPhysicBody* body)
{
    return body ? static_cast<TOwner*>(body->GetOwner()) : nullptr;
}

inline CPhysicBody* PhysicBodyOf(const btCollisionObject* object)
{
    return object ? static_cast<CPhysicBody*>(object->getUserPointer()) : nullptr;
}

template <class TOwner>
class MyContactFilter final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        return CollisionFilterPass(proxy0, proxy1, false);
    }
};

template <class TOwner>
class MyCollisionDispatcher final : public CPhysicDispatcher {
public:
    explicit MyCollisionDispatcher(btCollisionConfiguration* configuration) : CPhysicDispatcher(configuration) {}

    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        return btCollisionDispatcher::needsCollision(body0, body1) &&
               CollisionFilterPass(body0->getBroadphaseHandle(), body1->getBroadphaseHandle(), true);
    }

    // Two owners that refuse each other pass through, still told of the contact.
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        if (!btCollisionDispatcher::needsResponse(body0, body1))
            return false;
        if (!CollisionFilterPass(body0->getBroadphaseHandle(), body1->getBroadphaseHandle(), true))
            return false;
        TOwner* owner0 = PhysicOwnerOf<TOwner>(PhysicBodyOf(body0));
        TOwner* owner1 = PhysicOwnerOf<TOwner>(PhysicBodyOf(body1));
        if (!owner0 || !owner1)
            return true;
        return SPhysicOwnerOps<TOwner>::Accepts(*owner0, *owner1) && SPhysicOwnerOps<TOwner>::Accepts(*owner1, *owner0);
    }
};

// Every contact point of every manifold of the dispatcher that passes the
// complete filter, to both owners; with a focus id only pairs that touch the
// focus entity.
template <class TOwner>
void HandleDispatcherContacts(btDispatcher& dispatcher, std::uint16_t focus)
{
    using Ops = SPhysicOwnerOps<TOwner>;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* objectA = manifold->getBody0();
        const btCollisionObject* objectB = manifold->getBody1();
        // Which points pass below depends on the bodies only, never on the point.
        const int points = SKeepsFirstContactOfPair<TOwner>::value ? std::min(manifold->getNumContacts(), 1)
                                                                   : manifold->getNumContacts();
        if (points == 0)
            continue;
        if (!CollisionFilterPass(objectA->getBroadphaseHandle(), objectB->getBroadphaseHandle(), true))
            continue;
        CPhysicBody* bodyA = PhysicBodyOf(objectA);
        CPhysicBody* bodyB = PhysicBodyOf(objectB);
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& point = manifold->getContactPoint(j);
            if (!bodyA->ReportsContacts() || !bodyB->ReportsContacts())
                continue;
            TOwner* ownerA = PhysicOwnerOf<TOwner>(bodyA);
            TOwner* ownerB = PhysicOwnerOf<TOwner>(bodyB);
            if (ownerA == ownerB)
                continue;
            if (!bodyA->TestContact(*bodyB) || !bodyB->TestContact(*bodyA))
                continue;
            const btVector3& onA = point.getPositionWorldOnA();
            const btVector3& onB = point.getPositionWorldOnB();
            const CVector3 normal{point.m_normalWorldOnB.x(), point.m_normalWorldOnB.y(), point.m_normalWorldOnB.z()};
            const bool everyone = focus == 0xFFFF;
            if (ownerA && (everyone || Ops::GetId(*ownerA) == focus || (ownerB && Ops::GetId(*ownerB) == focus)))
                Ops::AddContact(*ownerA, ownerB, bodyB, bodyA, bodyB->GetCollisionGroup(), bodyB->IsNonSolid(),
                                {onA.x(), onA.y(), onA.z()}, normal);
            if (ownerB && (everyone || Ops::GetId(*ownerB) == focus || (ownerA && Ops::GetId(*ownerA) == focus)))
                Ops::AddContact(*ownerB, ownerA, bodyA, bodyB, bodyA->GetCollisionGroup(), bodyA->IsNonSolid(),
                                {onB.x(), onB.y(), onB.z()}, normal);
        }
    }
}

// The contacts of the world's bodies, then those of its hit volumes.
template <class TOwner>
void HandleOwnerContacts(CPhysicWorld& world, std::uint16_t focus)
{
    if (btDispatcher* dispatcher = world.GetDispatcher())
        HandleDispatcherContacts<TOwner>(*dispatcher, focus);
    if (btDispatcher* dispatcher = world.GetHitVolumeDispatcher())
        HandleDispatcherContacts<TOwner>(*dispatcher, focus);
}

// The side of a world whose bodies are owned by TOwner.
template <class TOwner>
const SPhysicSide& MakePhysicSide()
{
    static const SPhysicSide side{
        [] { return static_cast<btOverlapFilterCallback*>(NewPhysicsObject<MyContactFilter<TOwner>>()); },
        [](btCollisionConfiguration* configuration) {
            return static_cast<CPhysicDispatcher*>(NewPhysicsObject<MyCollisionDispatcher<TOwner>>(configuration));
        },
        [](CPhysicWorld& world, std::uint16_t focus) { HandleOwnerContacts<TOwner>(world, focus); },
    };
    return side;
}
