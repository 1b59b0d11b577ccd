#pragma once
// One library dynamics world per side (the server's and the client's). It
// steps the simulation at the caller's fixed rate, routes contacts to the
// bodies' owners after every internal sub-step, keeps the registry of live
// bodies with recycled 16-bit ids, creates shapes, answers ray queries and the
// path finder's straight-path test, tells receivers when bodies enter or leave
// the simulation, and draws itself through the debug drawer. Hit volumes live
// beside it in a collision-only world of their own: nothing there is
// integrated or solved, and only the bodies that can hit them meet them.

#include "core/math/Quaternion.h"
#include "core/math/Vector2.h"
#include "core/math/Vector3.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <LinearMath/btIDebugDraw.h>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

class IDbgDraw;
class CPhysicBody;
class CPhysicShape;
class CPhysicWorld;
class btAxisSweep3;
class CHitVolumeBroadphase;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btDbvtBroadphase;
class CPhysicDispatcher;
struct btDispatcherInfo;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btDispatcher;
class btEmptyShape;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace Engine {
class CModel;
}

struct SPhysicEvent {
    enum : std::int32_t { BODY_ADDED = 0, BODY_REMOVED = 1 };
    std::int32_t kind = BODY_ADDED;
    CPhysicBody* body = nullptr;
};

class IPhysicEventReceiver {
public:
    virtual void OnPhysicEvent(const SPhysicEvent& event) = 0;

protected:
    ~IPhysicEventReceiver() = default;
};

// Draws the library's wireframe through the frame's debug drawer.
class MyDrawer final : public btIDebugDraw {
public:
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int) override {}
    int getDebugMode() const override { return DBG_DrawWireframe; }

    void SetTarget(IDbgDraw* newTarget) { target = newTarget; }
    IDbgDraw* GetTarget() const { return target; }

private:
    IDbgDraw* target = nullptr;
};

// What differs between the sides: the owner type that the overlap filter, the
// dispatcher and the contact pass work with (MakePhysicSide<T>).
struct SPhysicSide {
    btOverlapFilterCallback* (*createFilter)();
    CPhysicDispatcher* (*createDispatcher)(btCollisionConfiguration* configuration);
    void (*handleContacts)(CPhysicWorld& world, std::uint16_t focus);
};

// The side of the server's or the client's entities.
const SPhysicSide& GetPhysicSide(bool serverSide);

// Up to three rays at height 0.1 for the straight-path test: the path itself
// and, unless the width is zero, the path shifted by the whole width to each side.
struct SPathRays {
    std::uint32_t count = 0;
    CVector3 from[3];
    CVector3 to[3];
};
SPathRays MakePathRays(const CVector2& from, const CVector2& to, float width);

// The ray against every object of the world whose box it crosses,
// for a world whose broadphase keeps no tree for rays; the closest hit is the
// one the library's own ray test finds.
void RayTestBodies(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                   btCollisionWorld::RayResultCallback& callback);

class CPhysicWorld {
public:
    // The broadphase's handles; bodies past them stay out of the simulation.
    static constexpr std::uint32_t kMaxSimulatedBodies = 8192;
    // The hit volumes' own handles, shared with the copies of the bodies that meet them.
    static constexpr std::uint32_t kMaxHitVolumeObjects = 32000;
    static constexpr std::uint16_t kEveryEntity = 0xFFFF;

    // side: null for the entities of the side.
    explicit CPhysicWorld(bool serverSide, const SPhysicSide* side = nullptr);
    virtual ~CPhysicWorld();
    CPhysicWorld(const CPhysicWorld&) = delete;
    CPhysicWorld& operator=(const CPhysicWorld&) = delete;

    bool CreateWorld();
    // Bodies still alive are taken out of the library world but not deleted.
    void DestroyWorld();
    bool IsReady() const { return ready; }
    bool IsServerSide() const { return serverSide; }

    // Two sub-steps of 1/60 s at most, or one of 1/30 s when single; contacts
    // go to the owners after each sub-step when report is set.
    void Step(float dt, bool singleStep, bool reportContacts, std::uint16_t focusEntityId);
    // The contact passes of the two sides.
    void HandleEntityContacts(std::uint16_t focusEntityId);
    void HandleClientEntityContacts(std::uint16_t focusEntityId);
    bool IsReportingContacts() const { return reportContacts; }
    std::uint16_t GetFocusEntityId() const { return focusEntityId; }

    void DebugDraw(IDbgDraw* target);
    void SetDebugDraw(bool on) { debugDraw = on; }
    bool IsDebugDrawing() const { return debugDraw; }

    // Null when the body cannot be made or the simulation is full; the id goes back then.
    CPhysicBody* CreateBody(bool dynamic, std::int32_t group, std::uint8_t team, std::int32_t teamRelation,
                            CPhysicShape* shape, const CVector3& position, const CQuaternion& rotation, float mass,
                            float linearDamping, float angularDamping, float gravityFactor, float restitution,
                            float friction, std::uint32_t flags);
    CPhysicBody* CreateBodySimple(bool dynamic, std::int32_t group, std::uint8_t team, std::int32_t teamRelation,
                                  CPhysicShape* shape, const CVector3& position, float yaw, float mass,
                                  float linearDamping, float gravityFactor, float restitution, std::uint32_t flags);
    // Null is ignored; the id is recycled when the body is in the registry.
    void DestroyBody(CPhysicBody* body);
    const std::vector<CPhysicBody*>& GetBodies() const { return bodies; }

    // Shapes with one reference for the caller, or null.
    CPhysicShape* CreateSphereShape(float radius);
    CPhysicShape* CreateBoxShape(const CVector3& size);
    CPhysicShape* CreateCylinderShape(float radius, float height);
    CPhysicShape* CreateCapsuleShape(float radius, float height);
    CPhysicShape* CreatePolygonShape(const std::vector<CVector2>& points, float height);
    CPhysicShape* CreatePolygonShapeFromArray(const CVector2* points, std::uint32_t count, float height);
    CPhysicShape* CreateConvexShape(const std::vector<CVector3>& points);
    CPhysicShape* CreateConvexShapeFromArray(const CVector3* points, std::uint32_t count);
    CPhysicShape* CreateConvexShapeFromModel(const Engine::CModel* model, CVector3& centre);

    // Closest hit; no test between equal points. hit may be null.
    bool RayCast(std::uint16_t mask, const CVector3& from, const CVector3& to, CVector3* hit);
    bool RayCastFiltered(std::uint16_t mask, std::uint8_t team, std::int32_t teamRelation, bool skipNonSolid,
                         const CVector3& from, const CVector3& to, CVector3* hit);
    bool RayCastClosest(std::uint16_t mask, std::uint8_t team, std::int32_t teamRelation, bool skipNonSolid,
                        const CVector3& from, const CVector3& to, const void* ignoredOwner, CVector3* hit);
    // Ground positions (x, z); true when blocked.
    bool IsPathBlocked(std::uint16_t mask, const CVector2& from, const CVector2& to, float width);

    void AddEventReceiver(IPhysicEventReceiver* receiver);
    void RemoveEventReceiver(IPhysicEventReceiver* receiver);
    void NotifyBodyAdded(CPhysicBody* body);
    void NotifyBodyRemoved(CPhysicBody* body);
    void NotifyEventReceivers(const SPhysicEvent& event);

    btDiscreteDynamicsWorld* GetDynamicsWorld() const { return dynamicsWorld; }
    btDispatcher* GetDispatcher() const;
    // The hit volumes' world and its narrow phase; null before CreateWorld.
    btCollisionWorld* GetHitVolumeWorld() const { return hitWorld; }
    btDispatcher* GetHitVolumeDispatcher() const;
    btAxisSweep3* GetBroadphase() const { return broadphase; }
    // Stands in for a body's missing shape, so that it still has a box.
    btCollisionShape* GetEmptyShape() const;

    // The count of bodies in the simulation, kept by the bodies.
    std::uint32_t GetSimulatedBodyCount() const { return simulatedBodies; }
    bool ReserveSimulationSlot();
    void ReleaseSimulationSlot();

    // The bodies' side of the rays' shortcut: a static body's copy enters and
    // leaves the statics' own collision world with it; a moving body is
    // counted under its filter bits.
    void AddStaticRayCopy(btCollisionObject* copy, std::uint16_t filterGroup, std::uint16_t filterMask);
    void RemoveStaticRayCopy(btCollisionObject* copy);
    void CountMovingBody(std::uint16_t filterGroup, bool entering);

    // The hit volumes' side. A volume enters with its filter bits and has its
    // box set each time it is placed; a moving body whose bits meet the
    // volumes' enters as a copy that follows it at every sub-step.
    static bool MeetsHitVolumes(std::uint16_t filterGroup, std::uint16_t filterMask);
    bool AddHitVolume(btCollisionObject* volume, std::uint16_t filterGroup, std::uint16_t filterMask);
    void RemoveHitVolume(btCollisionObject* volume);
    void PlaceHitVolume(btCollisionObject* volume);
    bool AddHitVolumeMover(CPhysicBody* body, btCollisionObject* copy);
    void RemoveHitVolumeMover(CPhysicBody* body, btCollisionObject* copy);
    std::uint32_t GetHitVolumeObjectCount() const { return hitObjects; }
    // Called by the main dispatcher once its own pairs of the sub-step are
    // done: the copies take their bodies' places and boxes, and the volumes'
    // pairs are processed.
    void DispatchHitVolumes(const btDispatcherInfo& info);

private:
    // The statics' world when no moving body carries a bit of the mask, so
    // that only static bodies can stop the ray: the same closest hit, without
    // walking the moving crowd.
    btCollisionWorld* RayWorldFor(std::uint16_t mask) const;
    // Rays of the mask also test the hit volumes' world.
    bool RaysMeetHitVolumes(std::uint16_t mask) const;
    // The ray in the world of the mask: the statics' world through its tree,
    // the main world body by body (RayTestBodies).
    void RayTestWorld(std::uint16_t mask, const btVector3& from, const btVector3& to,
                      btCollisionWorld::RayResultCallback& callback) const;

    template <class TShape, class TSetup>
    CPhysicShape* MakeShape(TSetup setup);

    bool ready = false;
    bool serverSide;
    const SPhysicSide* side;
    btAxisSweep3* broadphase = nullptr;
    CPhysicDispatcher* dispatcher = nullptr;
    btSequentialImpulseConstraintSolver* solver = nullptr;
    btDefaultCollisionConfiguration* configuration = nullptr;
    btDiscreteDynamicsWorld* dynamicsWorld = nullptr;
    btOverlapFilterCallback* overlapFilter = nullptr;
    btCollisionDispatcher* staticDispatcher = nullptr;
    btDbvtBroadphase* staticBroadphase = nullptr;
    btCollisionWorld* staticWorld = nullptr;
    CPhysicDispatcher* hitDispatcher = nullptr;
    CHitVolumeBroadphase* hitBroadphase = nullptr;
    btCollisionWorld* hitWorld = nullptr;
    std::uint32_t hitObjects = 0;
    struct SHitMover {
        CPhysicBody* body;
        btCollisionObject* copy;
    };
    std::vector<SHitMover> hitMovers;
    std::array<std::uint32_t, 16> movingBodiesPerBit{};
    MyDrawer* drawer = nullptr;
    btEmptyShape* emptyShape = nullptr;
    std::vector<IPhysicEventReceiver*> receivers;
    std::vector<CPhysicBody*> bodies;
    bool reportContacts = false;
    std::uint16_t focusEntityId = kEveryEntity;
    std::uint32_t nextBodyId = 0;
    std::deque<std::uint16_t> freeBodyIds;
    bool debugDraw = false;
    std::uint32_t simulatedBodies = 0;
};
