#pragma once
// One rigid body of a physics world, owned by the game object that asked for
// it. Beside the library's rigid body and motion state it keeps what the pair
// filter needs: group, filter bits and mask, team, owner, the collision and
// contact-report switches, the ghost state, a contact test and the fields of
// lag compensation.

#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"

#include <cstdint>

class CPhysicShape;
class CPhysicWorld;
class btCollisionObject;
class btRigidBody;
class btDefaultMotionState;
class btTransform;

// Body flags, given at set-up.
enum EPhysicBodyFlag : std::uint32_t {
    PHYSIC_BODY_SENSOR = 0x1,         // no contact response; non-solid
    PHYSIC_BODY_CCD = 0x2,            // continuous collision detection
    PHYSIC_BODY_NO_EVENTS = 0x4,      // entering and leaving tell no receiver
    PHYSIC_BODY_FREE_ROTATION = 0x8,  // without it contacts never turn the body
    PHYSIC_BODY_GHOST = 0x10,         // no contact response, still solid
    PHYSIC_BODY_IGNORE_HOLES = 0x20,  // mask loses 0x0008
    PHYSIC_BODY_NO_PROJECTILES = 0x40, // mask loses 0x0020
    PHYSIC_BODY_BIG = 0x80,           // read by the path finder
    PHYSIC_BODY_IGNORE_WALLS = 0x100, // mask loses 0x0004
    PHYSIC_BODY_NO_DAMAGE = 0x200,    // never a damage source
};

// (reference point, other body's position, parameter).
using PhysicContactTest = bool (*)(const CVector3& reference, const CVector3& otherPosition, float parameter);

class CPhysicBody {
public:
    // Only the world makes bodies (CPhysicWorld::CreateBody).
    CPhysicBody(CPhysicWorld* world, bool dynamic, std::uint32_t id);
    virtual ~CPhysicBody();
    CPhysicBody(const CPhysicBody&) = delete;
    CPhysicBody& operator=(const CPhysicBody&) = delete;

    // Ends by entering the simulation. The shape (may be null) gains a reference.
    bool Setup(std::int32_t group, std::uint8_t team, std::int32_t teamRelation, CPhysicShape* shape,
               const CVector3& position, const CQuaternion& rotation, float mass, float linearDamping,
               float angularDamping, float gravityFactor, float restitution, float friction, std::uint32_t flags);
    void Clear();

    void AddToWorld();
    void RemoveFromWorld();
    void SetInWorld(bool inWorld);
    bool IsInWorld() const { return inSimulation; }
    // Re-enters the simulation when in it, so that the broadphase sees the mask.
    void SetCollisionMask(std::uint16_t mask);
    // The gameplay name for the same word: which groups the body meets.
    void SetCollisionGroup(std::uint16_t word) { SetCollisionMask(word); }
    std::uint16_t GetCollisionMask() const { return filterMask; }
    std::uint16_t GetCollisionFilterGroup() const { return filterGroup; }

    void EnableCollision() { collisionEnabled = true; }
    void DisableCollision() { collisionEnabled = false; }
    void EnableContactReports() { contactsReported = true; }
    void DisableContactReports() { contactsReported = false; }

    void FreezeSimulation();
    void RestoreSimulation();
    // Suspended (and ghost) is a state: these act only when not suspended,
    // ClearGhost only when suspended.
    void SuspendResponse();
    void MakeGhost();
    void ClearGhost();
    bool IsSuspended() const { return suspended; }
    bool IsGhost() const { return ghost; }

    void SetContactTest(PhysicContactTest test, const CVector3& reference, float parameter);
    bool TestContact(const CPhysicBody& other) const;

    // Motion: nothing on a static body.
    void SetPosition(const CVector3& position);
    // Faces (sin yaw, 0, cos yaw), as CQuaternion::FromEuler (yaw, 0, 0).
    void SetYaw(float yaw);
    void SetRotation(const CQuaternion& rotation);
    // Wakes the body only for a vector longer than the tolerance.
    void SetLinearVelocity(const CVector3& velocity);
    // The factor is stored for every body; the library's gravity only for dynamic ones.
    void SetGravityFactor(float factor);
    void SetFriction(float friction);
    // Damping is a rate per second: with no other force the velocity falls
    // to e^(-damping) of itself in a second (1 about a third), whatever the
    // step. The library's own coefficient is the fraction lost per second,
    // where 1 stops a body dead.
    void SetLinearDamping(float damping);
    void SetRestitution(float restitution);
    void SetLinearFactor(const CVector3& factor);
    void ApplyImpulse(const CVector3& impulse);
    void ApplyForce(const CVector3& force);
    // An outward push at the eight corners of the shape's box, weaker with distance.
    void ApplyExplosionImpulse(const CVector3& point, float strength);

    CVector3 GetPosition() const;
    CQuaternion GetRotation() const;
    CVector3 GetLinearVelocity() const;
    float GetRestitution() const;
    float GetLinearDamping() const;
    float GetGravityFactor() const { return gravityFactor; }
    float GetMass() const { return mass; }
    std::uint32_t GetId() const { return id; }
    // The entity that contacts are reported to (CEntity on the server,
    // CClientEntity on the client); the body does not look inside it.
    void* GetOwner() const { return owner; }
    void SetOwner(void* newOwner) { owner = newOwner; }
    std::uint8_t GetTeam() const { return team; }
    void SetTeam(std::uint8_t newTeam) { team = newTeam; }
    std::int32_t GetTeamRelation() const { return teamRelation; }
    bool IsDynamic() const { return dynamic != 0; }
    std::uint32_t GetFlags() const { return flags; }
    bool IsBig() const { return (flags & PHYSIC_BODY_BIG) != 0; }
    bool IsNonSolid() const { return ghost || (flags & PHYSIC_BODY_SENSOR) != 0; }
    bool IsCollisionEnabled() const { return collisionEnabled; }
    bool ReportsContacts() const { return contactsReported; }
    std::int32_t GetCollisionGroup() const { return group; }
    bool IsCreated() const { return created; }
    CPhysicShape* GetShape() const { return shape; }
    CPhysicWorld* GetWorld() const { return world; }
    btRigidBody* GetRigidBody() const { return rigidBody; }

    // Lag compensation.
    std::int32_t GetHistorySlot() const { return historySlot; }
    void SetHistorySlot(std::int32_t slot) { historySlot = slot; }
    std::int32_t GetLatencyTicks() const { return latencyTicks; }
    void SetLatencyTicks(std::int32_t ticks) { latencyTicks = ticks; }
    std::int32_t GetCurrentSlot() const { return currentSlot; }
    void SetCurrentSlot(std::int32_t slot) { currentSlot = slot; }
    const CVector3& GetHitPosition() const { return hitPosition; }
    void SetHitPosition(const CVector3& position) { hitPosition = position; }
    const CVector3& GetHitDirection() const { return hitDirection; }
    void SetHitDirection(const CVector3& direction) { hitDirection = direction; }

    // The world's tear-down takes a body that outlives it out of the library
    // world, silently, so that a later destruction touches nothing freed.
    void DetachFromWorld();

private:
    void ForceActive();
    // The copy that meets the hit volumes in their world, for a moving body whose bits reach them.
    void AddHitCopy();
    // Sets the transform (and, for a placed body, its motion state) and wakes the body.
    void Place(const btTransform& transform);
    void ApplyGravity();
    // Friction, and rolling friction for bodies that turn.
    void SetFrictions(float friction);

    CPhysicWorld* world;
    std::uint32_t id;
    CPhysicShape* shape = nullptr;
    bool created = false;
    bool inSimulation = false;
    std::int32_t group = 4;
    std::uint32_t dynamic;
    std::uint8_t team = 0;
    std::int32_t teamRelation = 0;
    btRigidBody* rigidBody = nullptr;
    btDefaultMotionState* motionState = nullptr;
    void* owner = nullptr;
    PhysicContactTest contactTest = nullptr;
    float contactTestParameter = 0.0f;
    CVector3 contactTestReference;
    std::uint32_t flags = 0;
    float mass = 1.0f;
    float gravityFactor = 1.0f;
    float linearDamping = 0.0f; // the rate given, not the library's coefficient
    bool placedOnly = false;    // a hit volume: moved by the game alone, outside the dynamics
    btCollisionObject* rayCopy = nullptr; // a static body's copy in the world's statics-only ray world
    btCollisionObject* hitCopy = nullptr; // a moving body's copy in the world of hit volumes
    bool suspended = false;
    bool ghost = false;
    bool collisionEnabled = true;
    bool contactsReported = true;
    std::int32_t savedActivationState = 1;
    std::uint16_t filterGroup;
    std::uint16_t filterMask;
    std::int32_t historySlot = -1;
    std::int32_t latencyTicks = 0;
    std::int32_t currentSlot = 0;
    CVector3 hitPosition;
    CVector3 hitDirection;
};
