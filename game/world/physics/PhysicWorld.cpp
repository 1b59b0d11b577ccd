/*
 * Runs three library worlds side by side: the simulation itself, a world of static copies that
 * serves rays, and a world where hit volumes meet copies of the moving bodies. A step of the
 * simulation dispatches its own pairs, then those of the hit volumes, and after each sub-step the
 * tick callback hands the contacts of both to the side's owners. A ray goes to the static world
 * when no moving body can match its mask, otherwise to the simulation, and then to the hit volumes
 * if the mask names them. CreateWorld must succeed before bodies can be made.
 */
#include "game/world/physics/PhysicWorld.h"

#include "core/DbgDraw.h"
#include "core/math/Color.h"
#include "game/rules/RuleNames.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/HitVolumeBroadphase.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicDispatcher.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicsMemory.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <LinearMath/btAabbUtil2.h>

#include <algorithm>

namespace {

constexpr float kPathRayHeight = 0.1f;
constexpr float kRayBoxMargin = 0.05f;
const btVector3 kWorldLow(-1000.0f, -1000.0f, -1000.0f);
const btVector3 kWorldHigh(1000.0f, 1000.0f, 1000.0f);

btVector3 ToBullet(const CVector3& v)
{
    return {v.x, v.y, v.z};
}

// Closest hit among the bodies that the game's filter lets a ray see.
class MyClosestRayResultCallback final : public btCollisionWorld::ClosestRayResultCallback {
public:
    MyClosestRayResultCallback(const CVector3& from, const CVector3& to, std::uint16_t mask, std::uint8_t team,
                               std::int32_t teamRelation, bool skipNonSolid, const void* ignoredOwner)
        : ClosestRayResultCallback(ToBullet(from), ToBullet(to)), team(team), teamRelation(teamRelation),
          skipNonSolid(skipNonSolid), ignoredOwner(ignoredOwner)
    {
        // With all 16 bits set, the body's own mask lets the ray through unless that mask is zero,
        // so the ray's mask alone picks the groups.
        m_collisionFilterGroup = 0xFFFF;
        m_collisionFilterMask = mask;
    }

    // Asked before the shape is tested. A body refused here does not stop the ray, so one behind
    // it can still be the closest hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        if (!ClosestRayResultCallback::needsCollision(proxy))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* body = object ? static_cast<const CPhysicBody*>(object->getUserPointer()) : nullptr;
        if (!body || !body->IsCollisionEnabled())
            return false;
        if (skipNonSolid && body->IsNonSolid())
            return false;
        // A null ignored owner switches this test off; otherwise it would drop every body that has
        // no owner.
        if (ignoredOwner && body->GetOwner() == ignoredOwner)
            return false;
        // Both sides must agree: the body's relation towards the ray's team, and the ray's
        // relation towards the body's team.
        return TestTeamRelation(body->GetTeam(), team, body->GetTeamRelation()) &&
               TestTeamRelation(team, body->GetTeam(), teamRelation);
    }

private:
    std::uint8_t team;
    std::int32_t teamRelation;
    bool skipNonSolid;
    const void* ignoredOwner;
};

// Runs after each sub-step, so a Step that makes two sub-steps reports contacts twice, and one
// that makes none reports nothing.
void PhysicsTickCallback(btDynamicsWorld* dynamics, btScalar)
{
    auto* world = static_cast<CPhysicWorld*>(dynamics->getWorldUserInfo());
    if (!world || !world->IsReportingContacts())
        return;
    if (world->IsServerSide())
        world->HandleEntityContacts(world->GetFocusEntityId());
    else
        world->HandleClientEntityContacts(world->GetFocusEntityId());
}

} // namespace

// The hit volumes' dispatcher is of the same kind but is given no follower, so the dispatch that
// DispatchHitVolumes starts on it ends there and does not come back here.
void CPhysicDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                                  btDispatcher* dispatcher)
{
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
    if (follower)
        follower->DispatchHitVolumes(info);
}

void MyDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    if (target)
        target->DrawLine({from.x(), from.y(), from.z()}, {to.x(), to.y(), to.z()}, CColor(color.x(), color.y(), color.z(), 1.0f));
}

// Lays one ray along the path and, for a width other than zero, one on each side of it. From (0,
// 0) to (10, 0) with width 0.5 the side vector is (0, -10), then (0, -1), then (0, -0.5), so the
// outer rays run at z = -0.5 and z = 0.5. The width is thus the reach to each side, and the strip
// is twice as wide.
SPathRays MakePathRays(const CVector2& from, const CVector2& to, float width)
{
    SPathRays rays;
    rays.from[0] = {from.x, kPathRayHeight, from.y};
    rays.to[0] = {to.x, kPathRayHeight, to.y};
    rays.count = 1;
    if (CompareFloats(width, 0.0f, EPSILON) == 0)
        return rays;
    CVector2 side{to.y - from.y, -(to.x - from.x)};
    const float length = side.Length();
    // When both ends coincide the side vector is zero and must not be divided by its length; all
    // three rays are then the same point.
    if (length > EPSILON)
        side.ScaleInPlace(1.0f / length);
    side.ScaleInPlace(width);
    const CVector3 offset{side.x, 0.0f, side.y};
    rays.from[1] = rays.from[0] + offset;
    rays.to[1] = rays.to[0] + offset;
    rays.from[2] = rays.from[0] - offset;
    rays.to[2] = rays.to[0] - offset;
    rays.count = 3;
    return rays;
}

CPhysicWorld::CPhysicWorld(bool serverSide, const SPhysicSide* side)
    : serverSide(serverSide), side(side ? side : &GetPhysicSide(serverSide))
{
}

CPhysicWorld::~CPhysicWorld()
{
    DestroyWorld();
}

// Builds the parts in the order in which they need each other. When one cannot be made, the
// earlier ones stay in their members with ready still false, and DestroyWorld frees them at the
// next call or in the destructor.
bool CPhysicWorld::CreateWorld()
{
    DestroyWorld();
    InstallPhysicsAllocHooks();

    overlapFilter = side->createFilter();
    if (!overlapFilter)
        return false;
    drawer = NewPhysicsObject<MyDrawer>();
    if (!drawer)
        return false;
    emptyShape = NewPhysicsObject<btEmptyShape>();
    if (!emptyShape)
        return false;
    // The library's construction record of this release has no stack-allocator
    // size; the two pools are all that can be set.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 50;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 50;
    configuration = NewPhysicsObject<btDefaultCollisionConfiguration>(info);
    if (!configuration)
        return false;
    dispatcher = side->createDispatcher(configuration);
    if (!dispatcher)
        return false;
    // Without the sweep's tree for rays: it would be brought up to date with
    // every box at every sub-step, for the few rays that meet moving bodies
    // (RayTestBodies serves them).
    broadphase = NewPhysicsObject<btAxisSweep3>(kWorldLow, kWorldHigh, static_cast<unsigned short>(kMaxSimulatedBodies),
                                                nullptr, true);
    if (!broadphase)
        return false;
    solver = NewPhysicsObject<btSequentialImpulseConstraintSolver>();
    if (!solver)
        return false;
    dynamicsWorld = NewPhysicsObject<btDiscreteDynamicsWorld>(dispatcher, broadphase, solver, configuration);
    if (!dynamicsWorld)
        return false;
    dynamicsWorld->setGravity(btVector3(0.0f, -9.8f, 0.0f));
    // Only the boxes of awake bodies are refreshed: sleeping bodies stay put,
    // and the game's placements wake a body or set its box.
    dynamicsWorld->setForceUpdateAllAabbs(false);
    dynamicsWorld->setDebugDrawer(drawer);
    // Must be in place before the first body enters, because the filter is asked when a pair
    // forms.
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(overlapFilter);
    // This world gets no overlap filter, since it is there for rays and their callbacks do the
    // filtering.
    staticDispatcher = NewPhysicsObject<btCollisionDispatcher>(configuration);
    if (!staticDispatcher)
        return false;
    staticBroadphase = NewPhysicsObject<btDbvtBroadphase>();
    if (!staticBroadphase)
        return false;
    staticWorld = NewPhysicsObject<btCollisionWorld>(staticDispatcher, staticBroadphase, configuration);
    if (!staticWorld)
        return false;
    // Pairs as the main world's sweep over the same bounds would make them,
    // so that a body's copy pairs with a volume exactly when the body would.
    // Rays into it are rare; the boxes of the volumes move every tick.
    hitDispatcher = side->createDispatcher(configuration);
    if (!hitDispatcher)
        return false;
    hitBroadphase = NewPhysicsObject<CHitVolumeBroadphase>(kWorldLow, kWorldHigh, kMaxHitVolumeObjects);
    if (!hitBroadphase || !hitBroadphase->IsUsable())
        return false;
    hitBroadphase->getOverlappingPairCache()->setOverlapFilterCallback(overlapFilter);
    hitWorld = NewPhysicsObject<btCollisionWorld>(hitDispatcher, hitBroadphase, configuration);
    if (!hitWorld)
        return false;
    // The boxes in this world are set one by one, by PlaceHitVolume for the volumes and by
    // DispatchHitVolumes for the copies.
    hitWorld->setForceUpdateAllAabbs(false);
    hitWorld->setDebugDrawer(drawer);
    // Linked last, when everything DispatchHitVolumes uses exists.
    dispatcher->SetFollower(this);
    ready = true;
    return true;
}

// The order matters. The receivers go first, so that none hears of the tear-down; then the bodies
// are detached while the library worlds still exist; then each world is freed before the
// broadphase, dispatcher and solver it points to, and the shared configuration after all of them.
// The bodies themselves are not deleted, as their owners still hold them.
void CPhysicWorld::DestroyWorld()
{
    receivers.clear();
    for (CPhysicBody* body : bodies)
        body->DetachFromWorld();
    bodies.clear();
    movingBodiesPerBit.fill(0);
    hitMovers.clear();
    hitObjects = 0;
    DeletePhysicsObject(hitWorld);
    hitWorld = nullptr;
    DeletePhysicsObject(hitBroadphase);
    hitBroadphase = nullptr;
    DeletePhysicsObject(hitDispatcher);
    hitDispatcher = nullptr;
    DeletePhysicsObject(staticWorld);
    staticWorld = nullptr;
    DeletePhysicsObject(staticBroadphase);
    staticBroadphase = nullptr;
    DeletePhysicsObject(staticDispatcher);
    staticDispatcher = nullptr;
    DeletePhysicsObject(dynamicsWorld);
    dynamicsWorld = nullptr;
    DeletePhysicsObject(solver);
    solver = nullptr;
    DeletePhysicsObject(broadphase);
    broadphase = nullptr;
    DeletePhysicsObject(dispatcher);
    dispatcher = nullptr;
    DeletePhysicsObject(configuration);
    configuration = nullptr;
    DeletePhysicsObject(drawer);
    drawer = nullptr;
    DeletePhysicsObject(overlapFilter);
    overlapFilter = nullptr;
    DeletePhysicsObject(emptyShape);
    emptyShape = nullptr;
    ready = false;
}

btDispatcher* CPhysicWorld::GetDispatcher() const
{
    return dispatcher;
}

btDispatcher* CPhysicWorld::GetHitVolumeDispatcher() const
{
    return hitDispatcher;
}

btCollisionShape* CPhysicWorld::GetEmptyShape() const
{
    return emptyShape;
}

void CPhysicWorld::Step(float dt, bool singleStep, bool report, std::uint16_t focus)
{
    reportContacts = report;
    focusEntityId = focus;
    if (!dynamicsWorld)
        return;
    // The last argument asks for the call after the sub-step, when its manifolds are filled. The
    // world pointer passed here is what the callback reads back as user info.
    dynamicsWorld->setInternalTickCallback(&PhysicsTickCallback, this, false);
    if (singleStep)
        dynamicsWorld->stepSimulation(dt, 1, 1.0f / 30.0f);
    else
        dynamicsWorld->stepSimulation(dt, 2, 1.0f / 60.0f);
}

// The owner type comes from the side chosen in the constructor, not from this name: both handlers
// make the same call, so the one used must suit the world.
void CPhysicWorld::HandleEntityContacts(std::uint16_t focus)
{
    side->handleContacts(*this, focus);
}

void CPhysicWorld::HandleClientEntityContacts(std::uint16_t focus)
{
    side->handleContacts(*this, focus);
}

void CPhysicWorld::DebugDraw(IDbgDraw* target)
{
    if (!debugDraw || !target || !dynamicsWorld)
        return;
    // The drawer is made before the simulation world, so it exists whenever that world does. The
    // static ray world is not drawn.
    drawer->SetTarget(target);
    dynamicsWorld->debugDrawWorld();
    if (hitWorld)
        hitWorld->debugDrawWorld();
}

// Counts bodies against the number of handles the main broadphase was made with. Each true needs
// one ReleaseSimulationSlot when the body leaves, or the room is lost.
bool CPhysicWorld::ReserveSimulationSlot()
{
    if (simulatedBodies >= kMaxSimulatedBodies)
        return false;
    ++simulatedBodies;
    return true;
}

void CPhysicWorld::ReleaseSimulationSlot()
{
    if (simulatedBodies > 0)
        --simulatedBodies;
}

void CPhysicWorld::AddStaticRayCopy(btCollisionObject* copy, std::uint16_t filterGroup, std::uint16_t filterMask)
{
    if (!staticWorld || !copy)
        return;
    staticWorld->addCollisionObject(copy, filterGroup, filterMask);
    // With the contact margin the main world gives its boxes, so that a ray
    // grazing a face (along the floor) is tested against the same bodies.
    staticWorld->updateSingleAabb(copy);
}

void CPhysicWorld::RemoveStaticRayCopy(btCollisionObject* copy)
{
    if (staticWorld && copy)
        staticWorld->removeCollisionObject(copy);
}

// Keeps one counter for each filter group bit: a body of group 0x0006 raises counters 1 and 2.
// RayWorldFor relies on them, so a body must leave with the same group bits it entered with. A
// counter left too high sends rays to the slower world, and one too low lets them miss moving
// bodies.
void CPhysicWorld::CountMovingBody(std::uint16_t filterGroup, bool entering)
{
    for (std::size_t bit = 0; bit < movingBodiesPerBit.size(); ++bit) {
        if ((filterGroup & (1u << bit)) == 0)
            continue;
        if (entering)
            ++movingBodiesPerBit[bit];
        else if (movingBodiesPerBit[bit] > 0)
            --movingBodiesPerBit[bit];
    }
}

// Tests both directions, as the library does for a pair: the body's mask must name the hit
// volumes' group, and their mask must name the body's group.
bool CPhysicWorld::MeetsHitVolumes(std::uint16_t filterGroup, std::uint16_t filterMask)
{
    return (filterMask & CollisionFilterGroupOf(COLLISION_GROUP_HIT_VOLUME)) != 0 &&
           (filterGroup & CollisionFilterMaskOf(COLLISION_GROUP_HIT_VOLUME)) != 0;
}

// Volumes and the copies of moving bodies share one count and one limit. After a false the volume
// is not in the world and must not be passed to RemoveHitVolume, which lowers the count without
// looking the volume up.
bool CPhysicWorld::AddHitVolume(btCollisionObject* volume, std::uint16_t filterGroup, std::uint16_t filterMask)
{
    if (!hitWorld || !volume || hitObjects >= kMaxHitVolumeObjects)
        return false;
    hitWorld->addCollisionObject(volume, filterGroup, filterMask);
    ++hitObjects;
    return true;
}

void CPhysicWorld::RemoveHitVolume(btCollisionObject* volume)
{
    if (!hitWorld || !volume)
        return;
    hitWorld->removeCollisionObject(volume);
    if (hitObjects > 0)
        --hitObjects;
}

// To be called after a volume has moved; until then the broadphase pairs it, and rays find it, by
// its old box.
void CPhysicWorld::PlaceHitVolume(btCollisionObject* volume)
{
    if (hitWorld && volume)
        hitWorld->updateSingleAabb(volume);
}

// The copy enters with its body's own group and mask, so it passes the same filter as the body.
// The list keeps plain pointers to both, so the mover must be removed before either of them is
// freed.
bool CPhysicWorld::AddHitVolumeMover(CPhysicBody* body, btCollisionObject* copy)
{
    if (!hitWorld || !body || !copy || !body->GetRigidBody() || hitObjects >= kMaxHitVolumeObjects)
        return false;
    hitWorld->addCollisionObject(copy, body->GetCollisionFilterGroup(), body->GetCollisionMask());
    ++hitObjects;
    hitMovers.push_back({body, copy});
    return true;
}

// A body and copy that are not listed together change nothing, so a second removal does not lower
// the count again. The last entry fills the gap, as the order of the movers has no meaning.
void CPhysicWorld::RemoveHitVolumeMover(CPhysicBody* body, btCollisionObject* copy)
{
    const auto found = std::find_if(hitMovers.begin(), hitMovers.end(),
                                    [&](const SHitMover& mover) { return mover.body == body && mover.copy == copy; });
    if (found == hitMovers.end())
        return;
    *found = hitMovers.back();
    hitMovers.pop_back();
    if (hitWorld)
        hitWorld->removeCollisionObject(copy);
    if (hitObjects > 0)
        --hitObjects;
}

// Called from the main dispatcher within each sub-step, after the main pairs and before the tick
// callback, so the callback finds manifolds that belong to the same moment.
void CPhysicWorld::DispatchHitVolumes(const btDispatcherInfo& info)
{
    // Without a copy there is no pair and no manifold.
    if (!hitWorld || hitMovers.empty())
        return;
    // Each copy takes its body's place and state as the main world's pairs
    // just saw them, and the box the main broadphase holds for it.
    for (const SHitMover& mover : hitMovers) {
        const btRigidBody* rigid = mover.body->GetRigidBody();
        mover.copy->setWorldTransform(rigid->getWorldTransform());
        mover.copy->setCollisionFlags(rigid->getCollisionFlags());
        // The plain setter refuses to leave the states that disable sleeping or simulation, so the
        // change has to be forced.
        if (mover.copy->getActivationState() != rigid->getActivationState())
            mover.copy->forceActivationState(rigid->getActivationState());
        const btBroadphaseProxy* own = rigid->getBroadphaseHandle();
        btBroadphaseProxy* proxy = mover.copy->getBroadphaseHandle();
        if (own && proxy)
            hitBroadphase->setAabb(proxy, own->m_aabbMin, own->m_aabbMax, hitDispatcher);
    }
    // Pairs come from the boxes just set, and the narrow phase then works on those pairs; the
    // other way round it would use those of the sub-step before.
    hitBroadphase->calculateOverlappingPairs(hitDispatcher);
    hitDispatcher->dispatchAllCollisionPairs(hitBroadphase->getOverlappingPairCache(), info, hitDispatcher);
}

bool CPhysicWorld::RaysMeetHitVolumes(std::uint16_t mask) const
{
    return hitWorld && hitObjects > 0 && (mask & CollisionFilterGroupOf(COLLISION_GROUP_HIT_VOLUME)) != 0;
}

// Walks every object of the world and narrows down by cost: the callback's filter first, then the
// box, then the exact shape. Hits reach the caller only through the callback.
void RayTestBodies(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& callback)
{
    // The shape's own box where it stands (the sweep holds no box for a
    // body until the next step), a little wider, so that a ray along a face
    // still reaches the body's own test, as the library's tree with its
    // margins lets it.
    const btVector3 margin(kRayBoxMargin, kRayBoxMargin, kRayBoxMargin);
    btTransform fromTransform = btTransform::getIdentity();
    fromTransform.setOrigin(from);
    btTransform toTransform = btTransform::getIdentity();
    toTransform.setOrigin(to);
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        // Nothing comes nearer than the start.
        if (callback.m_closestHitFraction == btScalar(0))
            return;
        btCollisionObject* object = objects[i];
        btBroadphaseProxy* proxy = object->getBroadphaseHandle();
        if (proxy == nullptr || !callback.needsCollision(proxy))
            continue;
        btVector3 low;
        btVector3 high;
        object->getCollisionShape()->getAabb(object->getWorldTransform(), low, high);
        // The box test reads this as the far limit of the ray and writes the entry point back, so
        // it must start at 1, the whole ray, for each object.
        btScalar along = 1;
        btVector3 normal;
        if (!btRayAabb(from, to, low - margin, high + margin, along, normal))
            continue;
        btCollisionWorld::rayTestSingle(fromTransform, toTransform, object, object->getCollisionShape(),
                                        object->getWorldTransform(), callback);
    }
}

// The caller must have checked that the simulation world exists, because RayWorldFor can return it
// unchecked.
void CPhysicWorld::RayTestWorld(std::uint16_t mask, const btVector3& from, const btVector3& to,
                                btCollisionWorld::RayResultCallback& callback) const
{
    btCollisionWorld* rayWorld = RayWorldFor(mask);
    if (rayWorld == dynamicsWorld)
        RayTestBodies(*dynamicsWorld, from, to, callback);
    else
        rayWorld->rayTest(from, to, callback);
}

// Picks the static world only when no moving body is counted under any bit of the mask. With mask
// 0x0006 and three moving bodies under bit 2, the ray must go to the simulation, which holds the
// static bodies as well.
btCollisionWorld* CPhysicWorld::RayWorldFor(std::uint16_t mask) const
{
    if (!staticWorld)
        return dynamicsWorld;
    for (std::size_t bit = 0; bit < movingBodiesPerBit.size(); ++bit)
        if ((mask & (1u << bit)) != 0 && movingBodiesPerBit[bit] > 0)
            return dynamicsWorld;
    return staticWorld;
}

// Takes an id, checks for room, then builds the body and lets Setup enter it into the simulation.
// The body is listed only once it is really in; each failure, a missing world included, gives the
// id back and returns null.
CPhysicBody* CPhysicWorld::CreateBody(bool dynamic, std::int32_t group, std::uint8_t team, std::int32_t teamRelation,
                                      CPhysicShape* shape, const CVector3& position, const CQuaternion& rotation,
                                      float mass, float linearDamping, float angularDamping, float gravityFactor,
                                      float restitution, float friction, std::uint32_t flags)
{
    std::uint16_t id;
    if (!freeBodyIds.empty()) {
        // The id that has been free the longest is taken first, which delays the moment when an
        // old id means a new body.
        id = freeBodyIds.front();
        freeBodyIds.pop_front();
    } else {
        id = static_cast<std::uint16_t>(nextBodyId & 0xFFFFu);
        ++nextBodyId;
    }
    // A full simulation refuses the body; the limit also keeps the 16-bit ids
    // from wrapping onto live ones.
    CPhysicBody* body = nullptr;
    const bool hitVolume = dynamic && group == COLLISION_GROUP_HIT_VOLUME;
    // Hit volumes live in their own world and use up its limit, not the simulation's. A static
    // body of that group counts as an ordinary one.
    const bool room = hitVolume ? hitObjects < kMaxHitVolumeObjects : simulatedBodies < kMaxSimulatedBodies;
    if (dynamicsWorld && room)
        body = new (std::nothrow) CPhysicBody(this, dynamic, id);
    if (body) {
        // A successful Setup is not enough: the body may still have been refused on entering the
        // simulation, and such a body is deleted.
        if (body->Setup(group, team, teamRelation, shape, position, rotation, mass, linearDamping, angularDamping,
                        gravityFactor, restitution, friction, flags) &&
            body->IsInWorld()) {
            bodies.push_back(body);
            return body;
        }
        delete body;
    }
    freeBodyIds.push_back(id);
    return nullptr;
}

// Turns the yaw into a rotation and leaves angular damping and friction at zero.
CPhysicBody* CPhysicWorld::CreateBodySimple(bool dynamic, std::int32_t group, std::uint8_t team,
                                            std::int32_t teamRelation, CPhysicShape* shape, const CVector3& position,
                                            float yaw, float mass, float linearDamping, float gravityFactor,
                                            float restitution, std::uint32_t flags)
{
    CQuaternion rotation;
    rotation.FromEuler(yaw, 0.0f, 0.0f);
    return CreateBody(dynamic, group, team, teamRelation, shape, position, rotation, mass, linearDamping, 0.0f,
                      gravityFactor, restitution, 0.0f, flags);
}

// Also deletes a body that is no longer listed, such as one that outlived DestroyWorld, but then
// its id is not handed out again. The id is read before the delete.
void CPhysicWorld::DestroyBody(CPhysicBody* body)
{
    if (!body)
        return;
    const auto found = std::find(bodies.begin(), bodies.end(), body);
    if (found != bodies.end()) {
        bodies.erase(found);
        freeBodyIds.push_back(static_cast<std::uint16_t>(body->GetId()));
    }
    delete body;
}

// Common path of the shape makers: creates the wrapper, runs the given set-up on it, and returns
// null if either fails. The failed wrapper is released, not deleted, because it is
// reference-counted.
template <class TShape, class TSetup>
CPhysicShape* CPhysicWorld::MakeShape(TSetup setup)
{
    CPhysicShape* shape = new (std::nothrow) TShape();
    if (!shape)
        return nullptr;
    if (!setup(*shape)) {
        shape->Release();
        return nullptr;
    }
    return shape;
}

CPhysicShape* CPhysicWorld::CreateSphereShape(float radius)
{
    return MakeShape<CSphereShape>([&](CPhysicShape& s) { return s.SetupSphere(radius); });
}

CPhysicShape* CPhysicWorld::CreateBoxShape(const CVector3& size)
{
    // Boxes and polygon prisms share this class and both report COLLISION_SHAPE_BOX, so the type
    // does not tell them apart.
    return MakeShape<CPolygonalShape>([&](CPhysicShape& s) { return s.SetupBox(size); });
}

CPhysicShape* CPhysicWorld::CreateCylinderShape(float radius, float height)
{
    return MakeShape<CCylinderShape>([&](CPhysicShape& s) { return s.SetupCylinder(radius, height); });
}

CPhysicShape* CPhysicWorld::CreateCapsuleShape(float radius, float height)
{
    return MakeShape<CCapsuleShape>([&](CPhysicShape& s) { return s.SetupCapsule(radius, height); });
}

CPhysicShape* CPhysicWorld::CreatePolygonShape(const std::vector<CVector2>& points, float height)
{
    // An empty list is no special case: the set-up refuses any count up to 2, and the result is
    // null.
    return CreatePolygonShapeFromArray(points.data(), static_cast<std::uint32_t>(points.size()), height);
}

CPhysicShape* CPhysicWorld::CreatePolygonShapeFromArray(const CVector2* points, std::uint32_t count, float height)
{
    return MakeShape<CPolygonalShape>([&](CPhysicShape& s) { return s.SetupPolygon(points, count, height); });
}

CPhysicShape* CPhysicWorld::CreateConvexShape(const std::vector<CVector3>& points)
{
    return CreateConvexShapeFromArray(points.data(), static_cast<std::uint32_t>(points.size()));
}

CPhysicShape* CPhysicWorld::CreateConvexShapeFromArray(const CVector3* points, std::uint32_t count)
{
    return MakeShape<CConvexShape>([&](CPhysicShape& s) { return s.SetupConvex(points, count); });
}

CPhysicShape* CPhysicWorld::CreateConvexShapeFromModel(const Engine::CModel* model, CVector3& centre)
{
    // The hull's points are relative to centre, so a body must be placed with that offset added
    // for the hull to cover the model.
    return MakeShape<CConvexShape>([&](CPhysicShape& s) { return s.SetupConvexFromModel(model, centre); });
}

// Team 0 and relation 0 still go through the team test. Non-solid bodies count as hits, and no
// owner is left out.
bool CPhysicWorld::RayCast(std::uint16_t mask, const CVector3& from, const CVector3& to, CVector3* hit)
{
    return RayCastClosest(mask, 0, 0, false, from, to, nullptr, hit);
}

bool CPhysicWorld::RayCastFiltered(std::uint16_t mask, std::uint8_t team, std::int32_t teamRelation,
                                   bool skipNonSolid, const CVector3& from, const CVector3& to, CVector3* hit)
{
    return RayCastClosest(mask, team, teamRelation, skipNonSolid, from, to, nullptr, hit);
}

bool CPhysicWorld::RayCastClosest(std::uint16_t mask, std::uint8_t team, std::int32_t teamRelation,
                                  bool skipNonSolid, const CVector3& from, const CVector3& to,
                                  const void* ignoredOwner, CVector3* hit)
{
    // A ray without length hits nothing, even when it starts inside a body.
    if (!from.Differs(to) || !dynamicsWorld)
        return false;
    MyClosestRayResultCallback callback(from, to, mask, team, teamRelation, skipNonSolid, ignoredOwner);
    RayTestWorld(mask, ToBullet(from), ToBullet(to), callback);
    // The callback keeps the closest fraction, so the volumes only win when nearer.
    if (RaysMeetHitVolumes(mask))
        hitWorld->rayTest(ToBullet(from), ToBullet(to), callback);
    // On a miss the caller's hit point keeps its old value.
    if (!callback.hasHit())
        return false;
    if (hit)
        *hit = {callback.m_hitPointWorld.x(), callback.m_hitPointWorld.y(), callback.m_hitPointWorld.z()};
    return true;
}

// Uses the library's plain callback, so only group and mask decide: unlike in RayCast, non-solid
// bodies and bodies with collision disabled block the path too, whatever their team. Without a
// world nothing is blocked.
bool CPhysicWorld::IsPathBlocked(std::uint16_t mask, const CVector2& from, const CVector2& to, float width)
{
    if (!dynamicsWorld)
        return false;
    const SPathRays rays = MakePathRays(from, to, width);
    for (std::uint32_t i = 0; i < rays.count; ++i) {
        // A new callback for each ray, because the old one would keep its closest fraction.
        btCollisionWorld::ClosestRayResultCallback callback(ToBullet(rays.from[i]), ToBullet(rays.to[i]));
        callback.m_collisionFilterGroup = 0xFFFF;
        callback.m_collisionFilterMask = mask;
        RayTestWorld(mask, callback.m_rayFromWorld, callback.m_rayToWorld, callback);
        // Any hit is enough here, so the hit volumes are asked only if the first world gave none.
        if (!callback.hasHit() && RaysMeetHitVolumes(mask))
            hitWorld->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
        if (callback.hasHit())
            return true;
    }
    return false;
}

// Ignores null and a receiver already listed, so each is told once per event. The list does not
// own its receivers; one must be removed before it is destroyed.
void CPhysicWorld::AddEventReceiver(IPhysicEventReceiver* receiver)
{
    if (receiver && std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
        receivers.push_back(receiver);
}

void CPhysicWorld::RemoveEventReceiver(IPhysicEventReceiver* receiver)
{
    const auto found = std::find(receivers.begin(), receivers.end(), receiver);
    if (found != receivers.end())
        receivers.erase(found);
}

void CPhysicWorld::NotifyBodyAdded(CPhysicBody* body)
{
    // The flag is read from the body at each call, so it silences entering and leaving alike.
    if ((body->GetFlags() & PHYSIC_BODY_NO_EVENTS) == 0)
        NotifyEventReceivers({SPhysicEvent::BODY_ADDED, body});
}

void CPhysicWorld::NotifyBodyRemoved(CPhysicBody* body)
{
    if ((body->GetFlags() & PHYSIC_BODY_NO_EVENTS) == 0)
        NotifyEventReceivers({SPhysicEvent::BODY_REMOVED, body});
}

void CPhysicWorld::NotifyEventReceivers(const SPhysicEvent& event)
{
    // By index: a receiver may unregister itself while told.
    for (std::size_t i = 0; i < receivers.size(); ++i)
        receivers[i]->OnPhysicEvent(event);
}
