/*
 * Wraps one rigid body of the physics library and takes and gives the engine's own vectors and
 * quaternions. Setup clears what was there, builds the motion state and the body, then enters the
 * world; without a library body, calls that would change it return early and the getters answer
 * neutral values. A body enters in one of three ways: static with a copy for rays, dynamic with
 * perhaps a copy that meets hit volumes, or placed only, outside the dynamics. inSimulation
 * records that entering worked, and leaving uses the same fields to undo it.
 */
#include "game/world/physics/PhysicBody.h"

#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/physics/PhysicsMemory.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace {

constexpr float kGravity = 9.8f;

btVector3 ToBullet(const CVector3& v)
{
    return {v.x, v.y, v.z};
}

CVector3 FromBullet(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

btQuaternion ToBullet(const CQuaternion& q)
{
    return {q.x, q.y, q.z, q.w};
}

// The library keeps (1 - c)^t of the velocity after t seconds; a rate d
// keeps e^(-d t), so c = 1 - e^(-d). Data written for a linear model, where
// 1 takes a thirtieth off each step, moves nearly the same way.
float LibraryDamping(float rate)
{
    // A rate of 1 gives 1 - e^(-1), about 0.632, so about 0.368 of the velocity is left after a
    // second. Zero and negative rates give no damping, and the result stays within the library's
    // range of 0 to 1.
    return rate > 0.0f ? 1.0f - std::exp(-rate) : 0.0f;
}

} // namespace

// Builds no library object yet: the filter bits are those of group 4 until Setup puts in those of
// the real group.
CPhysicBody::CPhysicBody(CPhysicWorld* world, bool dynamic, std::uint32_t id)
    : world(world), id(id), dynamic(dynamic ? 1u : 0u), filterGroup(CollisionFilterGroupOf(4)),
      filterMask(CollisionFilterMaskOf(4))
{
}

CPhysicBody::~CPhysicBody()
{
    Clear();
}

// The order matters: the body leaves the world while it still exists, and it goes before the
// motion state and the shape it points to. The owner is dropped first, so whoever is notified of
// the removal already finds none. Calling this on an empty body does no harm, which lets Setup and
// the destructor both start with it.
void CPhysicBody::Clear()
{
    owner = nullptr;
    RemoveFromWorld();
    DeletePhysicsObject(rigidBody);
    rigidBody = nullptr;
    DeletePhysicsObject(motionState);
    motionState = nullptr;
    if (shape) {
        shape->Release();
        shape = nullptr;
    }
    flags = 0;
    created = false;
    placedOnly = false;
}

// True means that the library body exists, not that it is in the simulation: AddToWorld may find
// no room and leave it outside. After a failure the shape's reference is still held, and the next
// Clear gives it back.
bool CPhysicBody::Setup(std::int32_t newGroup, std::uint8_t newTeam, std::int32_t relation, CPhysicShape* newShape,
                        const CVector3& position, const CQuaternion& rotation, float newMass, float linearDamping,
                        float angularDamping, float newGravityFactor, float restitution, float friction,
                        std::uint32_t newFlags)
{
    Clear();
    // Zero mass is how the library knows a body that nothing can push.
    if (!dynamic)
        newMass = 0.0f;
    shape = newShape;
    group = newGroup;
    flags = newFlags;
    team = newTeam;
    teamRelation = relation;
    mass = newMass;
    gravityFactor = newGravityFactor;
    filterGroup = CollisionFilterGroupOf(group);
    filterMask = CollisionFilterMaskOf(group);
    if (shape)
        shape->AddRef();

    const btTransform start(ToBullet(rotation), ToBullet(position));
    // The centre of mass offset is the identity, so the motion state's transform is the body's
    // own. The body's constructor reads its start from here, which is why no position is set on it
    // later.
    motionState = NewPhysicsObject<btDefaultMotionState>(start, btTransform::getIdentity());
    created = motionState != nullptr;
    if (!created)
        return false;

    // A body without a shape of its own still needs one for the broadphase's box.
    btCollisionShape* libraryShape = shape ? shape->GetLibraryShape() : nullptr;
    if (!libraryShape)
        libraryShape = world ? world->GetEmptyShape() : nullptr;
    // Zero inertia stays for a body that has only the empty shape or next to no mass; the library
    // turns it into a zero inverse, so such a body does not turn.
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (shape && shape->GetLibraryShape() && mass > EPSILON)
        libraryShape->calculateLocalInertia(mass, inertia);

    btRigidBody::btRigidBodyConstructionInfo info(mass, motionState, libraryShape, inertia);
    this->linearDamping = linearDamping;
    info.m_linearDamping = LibraryDamping(linearDamping);
    info.m_angularDamping = LibraryDamping(angularDamping);
    info.m_friction = friction;
    rigidBody = NewPhysicsObject<btRigidBody>(info);
    created = rigidBody != nullptr;
    if (!created)
        return false;

    if ((flags & PHYSIC_BODY_FREE_ROTATION) == 0) {
        // A zero inverse inertia means that no torque or off-centre hit can turn the body, while
        // its mass still lets it move. The library keeps a world-space tensor derived from this,
        // so that has to be updated too.
        rigidBody->setInvInertiaDiagLocal(btVector3(0.0f, 0.0f, 0.0f));
        rigidBody->updateInertiaTensor();
        // Without inertia the gyroscopic term of a body that does not turn is
        // zero; the solver need not work it out every sub-step.
        rigidBody->setFlags(rigidBody->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    }
    // Leads from the library's object back to this one; the ray and hit copies carry the same
    // pointer, so a hit on any of them names the same body.
    rigidBody->setUserPointer(this);
    // Reads dynamic and the flags, so the flags must be stored before this.
    SetFrictions(friction);
    rigidBody->setRestitution(restitution);

    int collisionFlags = rigidBody->getCollisionFlags();
    // Contacts of such a body are still found, but the solver pushes neither side apart.
    if ((flags & (PHYSIC_BODY_SENSOR | PHYSIC_BODY_GHOST)) != 0)
        collisionFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!dynamic)
        collisionFlags |= btCollisionObject::CF_STATIC_OBJECT;
    // Hit volumes (several per actor) only go where the game puts them, in
    // the world's collision-only world of volumes.
    placedOnly = dynamic && group == COLLISION_GROUP_HIT_VOLUME;
    if (placedOnly)
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rigidBody->setCollisionFlags(collisionFlags);
    // The swept test only runs for a step that moves the body more than 0.5, for example faster
    // than 30 units a second at 60 steps a second. It then sweeps a sphere of radius 0.1, not the
    // real shape.
    if ((flags & PHYSIC_BODY_CCD) != 0) {
        rigidBody->setCcdMotionThreshold(0.5f);
        rigidBody->setCcdSweptSphereRadius(0.1f);
    }

    // Each flag takes one bit out of the group's mask: 0x002C without 0x0008 becomes 0x0024. This
    // has to be finished before AddToWorld, which hands the mask over.
    if ((flags & PHYSIC_BODY_IGNORE_HOLES) != 0)
        filterMask &= static_cast<std::uint16_t>(~0x0008u);
    if ((flags & PHYSIC_BODY_IGNORE_WALLS) != 0)
        filterMask &= static_cast<std::uint16_t>(~0x0004u);
    if ((flags & PHYSIC_BODY_NO_PROJECTILES) != 0)
        filterMask &= static_cast<std::uint16_t>(~0x0020u);

    AddToWorld();
    return created;
}

// Does nothing when already inside. Each early return leaves inSimulation false, so a body that
// found no room stays whole outside and a later call may try again.
void CPhysicBody::AddToWorld()
{
    if (inSimulation || !rigidBody || !world)
        return;
    btDiscreteDynamicsWorld* dynamics = world->GetDynamicsWorld();
    if (!dynamics)
        return;
    if (placedOnly) {
        // Hit volumes stay out of the dynamics: their own world only holds
        // them where they were put.
        if (!world->AddHitVolume(rigidBody, filterGroup, filterMask))
            return;
    } else {
        // The broadphase has a fixed number of handles; past them the library
        // would write outside its handle array.
        if (!world->ReserveSimulationSlot())
            return;
        dynamics->addRigidBody(rigidBody, filterGroup, filterMask);
    }
    if (placedOnly) {
        // Counted nowhere: rays of its bits also look in the volumes' world.
    } else if (dynamic) {
        // DetachFromWorld takes this count back with the same group, so filterGroup must not
        // change while the body is inside.
        world->CountMovingBody(filterGroup, true);
        if (CPhysicWorld::MeetsHitVolumes(filterGroup, filterMask))
            AddHitCopy();
    } else {
        // Static bodies never move, so the copy is placed once.
        rayCopy = NewPhysicsObject<btCollisionObject>();
        if (rayCopy) {
            // The copy shares the body's shape and owns none, so it has to go before the shape is
            // released.
            rayCopy->setCollisionShape(rigidBody->getCollisionShape());
            rayCopy->setWorldTransform(rigidBody->getWorldTransform());
            rayCopy->setUserPointer(this);
            world->AddStaticRayCopy(rayCopy, filterGroup, filterMask);
        } else {
            // Without its copy the body counts as moving: its rays keep to the main world.
            world->CountMovingBody(filterGroup, true);
        }
    }
    world->NotifyBodyAdded(this);
    // Comes after the body was added, because the library gives a newly added dynamic body the
    // world's own gravity and would overwrite the factor.
    ApplyGravity();
    // A placed body sleeps: nothing steps it, and each placement sets its box.
    rigidBody->forceActivationState(placedOnly ? ISLAND_SLEEPING : ACTIVE_TAG);
    inSimulation = true;
}

// A second object at the body's place that stands for it among the hit volumes. If it can't be
// made or the world refuses it, hitCopy stays null and the body goes on in the main world without
// it.
void CPhysicBody::AddHitCopy()
{
    hitCopy = NewPhysicsObject<btCollisionObject>();
    if (!hitCopy)
        return;
    hitCopy->setCollisionShape(rigidBody->getCollisionShape());
    hitCopy->setWorldTransform(rigidBody->getWorldTransform());
    hitCopy->setCollisionFlags(rigidBody->getCollisionFlags());
    hitCopy->setFriction(rigidBody->getFriction());
    hitCopy->setRollingFriction(rigidBody->getRollingFriction());
    hitCopy->setRestitution(rigidBody->getRestitution());
    hitCopy->setUserPointer(this);
    if (!world->AddHitVolumeMover(this, hitCopy)) {
        DeletePhysicsObject(hitCopy);
        hitCopy = nullptr;
    }
}

// The notice goes out while the body is still attached, so a listener can still look at it there.
// DetachFromWorld alone does the same removal without the notice.
void CPhysicBody::RemoveFromWorld()
{
    if (!inSimulation)
        return;
    world->NotifyBodyRemoved(this);
    DetachFromWorld();
}

void CPhysicBody::DetachFromWorld()
{
    if (!inSimulation)
        return;
    if (placedOnly) {
        world->RemoveHitVolume(rigidBody);
    } else {
        if (btDiscreteDynamicsWorld* dynamics = world->GetDynamicsWorld())
            dynamics->removeRigidBody(rigidBody);
        // Mirrors AddToWorld: dynamic bodies were counted, and so were static ones that got no ray
        // copy. The test needs rayCopy as it was, so it must run before the copy is deleted below.
        if (dynamic || !rayCopy)
            world->CountMovingBody(filterGroup, false);
        world->ReleaseSimulationSlot();
    }
    world->RemoveStaticRayCopy(rayCopy);
    DeletePhysicsObject(rayCopy);
    rayCopy = nullptr;
    if (hitCopy) {
        world->RemoveHitVolumeMover(this, hitCopy);
        DeletePhysicsObject(hitCopy);
        hitCopy = nullptr;
    }
    inSimulation = false;
}

// The library body is kept while outside, so its place and velocity are still there when it comes
// back.
void CPhysicBody::SetInWorld(bool inWorld)
{
    if (inWorld == inSimulation)
        return;
    if (inWorld)
        AddToWorld();
    else
        RemoveFromWorld();
}

void CPhysicBody::SetCollisionMask(std::uint16_t mask)
{
    if (mask == filterMask)
        return;
    filterMask = mask;
    // The library takes the filter bits when a body is added, so a new mask only counts after
    // leaving and entering again. Listeners see a removal and an addition.
    if (inSimulation) {
        RemoveFromWorld();
        AddToWorld();
    }
}

// Holds one saved state, so each freeze needs its restore before the next; a second freeze in a
// row would save the frozen state itself.
void CPhysicBody::FreezeSimulation()
{
    if (!rigidBody)
        return;
    savedActivationState = rigidBody->getActivationState();
    rigidBody->forceActivationState(DISABLE_SIMULATION);
}

void CPhysicBody::RestoreSimulation()
{
    // Must be forced: the library's ordinary setter ignores a change away from DISABLE_SIMULATION.
    if (rigidBody)
        rigidBody->forceActivationState(savedActivationState);
}

// Takes away gravity and contact response but not velocity, so a moving body drifts on. ClearGhost
// is the way back.
void CPhysicBody::SuspendResponse()
{
    if (suspended || !rigidBody)
        return;
    rigidBody->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    rigidBody->setCollisionFlags(rigidBody->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    suspended = true;
}

// A body whose response is already suspended is left as it is and does not become a ghost.
void CPhysicBody::MakeGhost()
{
    if (suspended || !rigidBody)
        return;
    SuspendResponse();
    ghost = true;
}

void CPhysicBody::ClearGhost()
{
    if (!suspended || !rigidBody)
        return;
    int collisionFlags = rigidBody->getCollisionFlags();
    // A body set up as a sensor or ghost never had a response, so ending the suspension must not
    // give it one.
    if ((flags & (PHYSIC_BODY_SENSOR | PHYSIC_BODY_GHOST)) != 0)
        collisionFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        collisionFlags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rigidBody->setCollisionFlags(collisionFlags);
    ApplyGravity();
    rigidBody->forceActivationState(ACTIVE_TAG);
    suspended = false;
    ghost = false;
}

void CPhysicBody::SetContactTest(PhysicContactTest test, const CVector3& reference, float parameter)
{
    contactTest = test;
    contactTestReference = reference;
    contactTestParameter = parameter;
}

// Without a test every contact counts. Otherwise the test gets the stored reference, the other
// body's position and the stored parameter; this body's own position is not passed.
bool CPhysicBody::TestContact(const CPhysicBody& other) const
{
    return !contactTest || contactTest(contactTestReference, other.GetPosition(), contactTestParameter);
}

void CPhysicBody::SetFrictions(float friction)
{
    rigidBody->setFriction(friction);
    // The library's rolling friction between two bodies that cannot turn (a
    // body without free rotation, a static one) divides by their zero
    // inertia and fills both with NaN; it only means something for a body
    // that turns.
    const bool turns = dynamic && (flags & PHYSIC_BODY_FREE_ROTATION) != 0;
    rigidBody->setRollingFriction(turns ? friction : 0.0f);
}

void CPhysicBody::ForceActive()
{
    rigidBody->forceActivationState(ACTIVE_TAG);
}

void CPhysicBody::ApplyGravity()
{
    rigidBody->setGravity(btVector3(0.0f, -kGravity * gravityFactor, 0.0f));
}

void CPhysicBody::SetPosition(const CVector3& position)
{
    // Static bodies are refused here and in SetRotation, which keeps the ray copy, placed once,
    // where its body is.
    if (!dynamic || !rigidBody)
        return;
    btTransform transform = rigidBody->getWorldTransform();
    transform.setOrigin(ToBullet(position));
    Place(transform);
}

// The common end of every move. A simulated body is woken so that the next step sees the change; a
// placed one stays asleep, and its motion state and its box in the volumes' world are brought
// along by hand. Callers have checked that the body exists.
void CPhysicBody::Place(const btTransform& transform)
{
    rigidBody->setWorldTransform(transform);
    if (!placedOnly) {
        ForceActive();
        return;
    }
    motionState->setWorldTransform(transform);
    if (inSimulation && world)
        world->PlaceHitVolume(rigidBody);
}

void CPhysicBody::SetYaw(float yaw)
{
    // The program's convention, the same turn as the bodies made by yaw.
    CQuaternion rotation;
    // Replaces the whole rotation, so any tilt the body had is lost.
    rotation.FromEuler(yaw, 0.0f, 0.0f);
    SetRotation(rotation);
}

void CPhysicBody::SetRotation(const CQuaternion& rotation)
{
    if (!dynamic || !rigidBody)
        return;
    btTransform transform = rigidBody->getWorldTransform();
    transform.setRotation(ToBullet(rotation));
    Place(transform);
}

void CPhysicBody::SetLinearVelocity(const CVector3& velocity)
{
    if (!dynamic || !rigidBody)
        return;
    rigidBody->setLinearVelocity(ToBullet(velocity));
    // A velocity of nearly zero is set but wakes nothing, so stopping a sleeping body leaves it
    // asleep.
    if (velocity.Length() > EPSILON)
        ForceActive();
}

void CPhysicBody::SetGravityFactor(float factor)
{
    // Kept even when the body can't use it now, since AddToWorld applies the stored factor on each
    // entry; Setup replaces it.
    gravityFactor = factor;
    if (!dynamic || !rigidBody)
        return;
    ApplyGravity();
    ForceActive();
}

void CPhysicBody::SetFriction(float friction)
{
    if (!dynamic || !rigidBody)
        return;
    SetFrictions(friction);
    ForceActive();
}

void CPhysicBody::SetLinearDamping(float damping)
{
    if (!dynamic || !rigidBody)
        return;
    // The rate is kept as given because the library only holds the converted value: for 1 the
    // getter answers 1, not 0.632. The library sets both dampings at once, so the angular one is
    // passed back unchanged.
    linearDamping = damping;
    rigidBody->setDamping(LibraryDamping(damping), rigidBody->getAngularDamping());
    ForceActive();
}

void CPhysicBody::SetRestitution(float restitution)
{
    if (!dynamic || !rigidBody)
        return;
    rigidBody->setRestitution(restitution);
    ForceActive();
}

void CPhysicBody::SetLinearFactor(const CVector3& factor)
{
    if (!dynamic || !rigidBody)
        return;
    // Scales pushes axis by axis: (1, 0, 1) keeps forces from changing the vertical speed, though
    // speed already there remains.
    rigidBody->setLinearFactor(ToBullet(factor));
    ForceActive();
}

void CPhysicBody::ApplyImpulse(const CVector3& impulse)
{
    if (!dynamic || !rigidBody)
        return;
    // Changes the velocity at once by impulse over mass: 10 on a mass of 5 adds 2 units a second.
    rigidBody->applyCentralImpulse(ToBullet(impulse));
    if (impulse.Length() > EPSILON)
        ForceActive();
}

void CPhysicBody::ApplyForce(const CVector3& force)
{
    if (!dynamic || !rigidBody)
        return;
    // Only gathered here; it changes the velocity during the next step, in proportion to that
    // step's length.
    rigidBody->applyCentralForce(ToBullet(force));
    if (force.Length() > EPSILON)
        ForceActive();
}

// Splits the strength evenly over the eight corners of the shape's box, each pushed away from the
// point and less so with distance.
void CPhysicBody::ApplyExplosionImpulse(const CVector3& point, float strength)
{
    if (!dynamic || !rigidBody || !shape || !shape->GetLibraryShape())
        return;
    const btTransform& transform = rigidBody->getWorldTransform();
    // The point is brought into the body's space, where the box taken with the identity transform
    // lies, so that the two can be compared.
    const btVector3 local = transform.invXform(ToBullet(point));
    btVector3 low, high;
    shape->GetLibraryShape()->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 corners[8] = {
        {low.x(), low.y(), low.z()},  {low.x(), low.y(), high.z()},  {low.x(), high.y(), low.z()},
        {low.x(), high.y(), high.z()}, {high.x(), low.y(), low.z()}, {high.x(), low.y(), high.z()},
        {high.x(), high.y(), low.z()}, {high.x(), high.y(), high.z()},
    };
    const btMatrix3x3& basis = transform.getBasis();
    for (const btVector3& corner : corners) {
        const btVector3 d = corner - local;
        const float length = d.length();
        // A corner right at the point has no direction to be pushed in, and dividing by its length
        // would fail; its eighth is dropped.
        if (length <= EPSILON)
            continue;
        // With strength 80 each corner has 10 to give: at distance 1 it gets 5, at distance 4 it
        // gets 2. The added 1 keeps the push finite close by.
        const btVector3 impulse = d / length * (strength / 8.0f) * (1.0f / (length + 1.0f));
        rigidBody->applyImpulse(basis * impulse, corner);
    }
}

CVector3 CPhysicBody::GetPosition() const
{
    return rigidBody ? FromBullet(rigidBody->getWorldTransform().getOrigin()) : CVector3::ZERO;
}

CQuaternion CPhysicBody::GetRotation() const
{
    if (!rigidBody)
        return CQuaternion::IDENTITY;
    const btQuaternion q = rigidBody->getWorldTransform().getRotation();
    return {q.x(), q.y(), q.z(), q.w()};
}

CVector3 CPhysicBody::GetLinearVelocity() const
{
    // The library's velocity of a placed body is only its estimate from the
    // jumps between placements; such a body has none of its own.
    if (!rigidBody || placedOnly)
        return CVector3::ZERO;
    return FromBullet(rigidBody->getLinearVelocity());
}

float CPhysicBody::GetRestitution() const
{
    return rigidBody ? rigidBody->getRestitution() : 0.0f;
}

float CPhysicBody::GetLinearDamping() const
{
    // Answers the rate as given to Setup or the setter, and 0 without a body even if an earlier
    // rate is still stored.
    return rigidBody ? linearDamping : 0.0f;
}
