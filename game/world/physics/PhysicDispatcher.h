#pragma once
// The narrow phase of a world's pairs. Right after the library's own pairs of
// a sub-step it lets the world's hit volumes meet the bodies that can hit
// them, at the same moment and with the same positions and velocities.

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

class CPhysicWorld;

class CPhysicDispatcher : public btCollisionDispatcher {
public:
    explicit CPhysicDispatcher(btCollisionConfiguration* configuration) : btCollisionDispatcher(configuration) {}

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

    // The world whose hit volumes follow this dispatcher's pairs; null for none.
    void SetFollower(CPhysicWorld* world) { follower = world; }
    CPhysicWorld* GetFollower() const { return follower; }

private:
    CPhysicWorld* follower = nullptr;
};
