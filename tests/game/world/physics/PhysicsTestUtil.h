#pragma once
// Fixtures of the physics tests: an owner type that records what the contact
// pass and the dispatcher ask of it, a world over that owner, and a receiver
// that records body events.

#include "core/files/RefCounted.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicFilter.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"

#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace PhysicsTest {

struct SContactSeen {
    class CTestOwner* other;
    CPhysicBody* otherBody;
    CPhysicBody* ownBody;
    std::int32_t otherGroup;
    bool otherNonSolid;
    CVector3 point;
    CVector3 normal;
};

class CTestOwner {
public:
    explicit CTestOwner(std::uint16_t id) : id(id) {}

    std::uint16_t GetId() const { return id; }
    void AddContact(CTestOwner* other, CPhysicBody* otherBody, CPhysicBody* ownBody, std::int32_t otherGroup,
                    bool otherNonSolid, const CVector3& point, const CVector3& normal)
    {
        contacts.push_back({other, otherBody, ownBody, otherGroup, otherNonSolid, point, normal});
    }
    bool ShouldCollideWith(const CTestOwner* other) const { return !refusesAll && other; }

    std::uint16_t id;
    bool refusesAll = false;
    std::vector<SContactSeen> contacts;
};

class CEventLog final : public IPhysicEventReceiver {
public:
    void OnPhysicEvent(const SPhysicEvent& event) override { events.push_back(event); }
    std::vector<SPhysicEvent> events;
};

struct SShapeRelease {
    void operator()(CPhysicShape* shape) const
    {
        if (shape)
            shape->Release();
    }
};
using ShapeRef = std::unique_ptr<CPhysicShape, SShapeRelease>;

class PhysicsFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(world.CreateWorld()); }
    void TearDown() override
    {
        for (CPhysicBody* body : std::vector<CPhysicBody*>(world.GetBodies()))
            world.DestroyBody(body);
    }

    CPhysicShape* Sphere(float radius)
    {
        shapes.emplace_back(world.CreateSphereShape(radius));
        return shapes.back().get();
    }
    CPhysicShape* Box(const CVector3& size)
    {
        shapes.emplace_back(world.CreateBoxShape(size));
        return shapes.back().get();
    }

    // Friction 0.5, no damping, full gravity unless given.
    CPhysicBody* Body(bool dynamic, std::int32_t group, CPhysicShape* shape, const CVector3& position,
                      std::uint32_t flags = 0, float gravityFactor = 1.0f, std::uint8_t team = 0,
                      std::int32_t relation = 0)
    {
        return world.CreateBody(dynamic, group, team, relation, shape, position, CQuaternion::IDENTITY, 1.0f, 0.0f,
                                0.0f, gravityFactor, 0.0f, 0.5f, flags);
    }
    // A weightless sensor sphere: it stays where it is put and keeps its contacts.
    CPhysicBody* Sensor(CTestOwner* owner, const CVector3& position, std::int32_t group = COLLISION_GROUP_CHARACTERS)
    {
        CPhysicBody* body = Body(true, group, Sphere(0.5f), position, PHYSIC_BODY_SENSOR, 0.0f);
        if (body)
            body->SetOwner(owner);
        return body;
    }
    CPhysicBody* Floor()
    {
        return Body(false, COLLISION_GROUP_STATIC_GROUND, Box({40.0f, 1.0f, 40.0f}), {0.0f, -0.5f, 0.0f});
    }

    void ServerStep(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            world.Step(1.0f / 30.0f, false, true, CPhysicWorld::kEveryEntity);
    }

    CPhysicWorld world{true, &MakePhysicSide<CTestOwner>()};
    std::vector<ShapeRef> shapes;
};

} // namespace PhysicsTest
