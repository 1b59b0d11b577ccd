/*
 * Checks single rigid bodies by building them through the physics world, driving them with
 * setters, impulses and steps, and reading back both the body's own getters and the Bullet body
 * underneath, so that a disagreement between the two shows. The fixture supplies the world, the
 * shape and body helpers and the server's step. Tests that read a velocity or state straight after
 * a call check the call itself; those that step first check what the simulation makes of it. A
 * gravity factor of 0 keeps bodies afloat where falling would spoil the measurement.
 */
#include "tests/game/world/physics/PhysicsTestUtil.h"

#include <cmath>

using namespace PhysicsTest;

namespace {

class PhysicBodies : public PhysicsFixture {};

TEST_F(PhysicBodies, SetUpFollowsTheFlagsAndTheGroup)
{
    // After the mass, the first number is the linear damping and the third the gravity factor;
    // restitution, friction and flags follow. Bullet treats mass 0 as static, so the 5 asked for
    // here must come back as 0.
    CPhysicBody* still = world.CreateBody(false, COLLISION_GROUP_STATIC, 0, 0, Box({1, 1, 1}), {0, 0, 0},
                                          CQuaternion::IDENTITY, 5.0f, 0, 0, 1, 0.25f, 0.5f, 0);
    ASSERT_NE(still, nullptr);
    EXPECT_FLOAT_EQ(still->GetMass(), 0.0f);
    EXPECT_TRUE(still->GetRigidBody()->isStaticObject());
    EXPECT_FLOAT_EQ(still->GetRestitution(), 0.25f);
    EXPECT_FLOAT_EQ(still->GetRigidBody()->getFriction(), 0.5f);

    // The mask column shows which bits a flag takes away: ignoring holes clears 0x0008 (0x17DF to
    // 0x17D7), ignoring walls clears 0x0004 (0x17DB), and both give 0x17D3. The projectile flag
    // leaves this mask alone. Sensor and ghost both lose contact response, but only the sensor
    // counts as non-solid.
    struct SCase {
        std::uint32_t flags;
        std::uint16_t mask;
        bool noResponse;
        bool nonSolid;
    } const cases[] = {
        {0, 0x17DF, false, false},
        {PHYSIC_BODY_IGNORE_HOLES, 0x17D7, false, false},
        {PHYSIC_BODY_IGNORE_WALLS, 0x17DB, false, false},
        {PHYSIC_BODY_NO_PROJECTILES | PHYSIC_BODY_IGNORE_HOLES | PHYSIC_BODY_IGNORE_WALLS, 0x17D3, false, false},
        {PHYSIC_BODY_SENSOR, 0x17DF, true, true},
        {PHYSIC_BODY_GHOST, 0x17DF, true, false},
    };
    for (const SCase& c : cases) {
        CPhysicBody* body = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0, 5, 0}, c.flags, 0.5f);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetCollisionMask(), c.mask) << c.flags;
        // Bullet filters pairs by the mask stored in the broadphase proxy, not by the body's own
        // copy, so both have to agree.
        EXPECT_EQ(body->GetRigidBody()->getBroadphaseHandle()->m_collisionFilterMask, c.mask) << c.flags;
        EXPECT_EQ(body->GetRigidBody()->hasContactResponse(), !c.noResponse) << c.flags;
        EXPECT_EQ(body->IsNonSolid(), c.nonSolid) << c.flags;
        // The last argument of Body is the gravity factor: 0.5 of 9.8 gives 4.9 downwards,
        // whatever the flags.
        EXPECT_FLOAT_EQ(body->GetRigidBody()->getGravity().y(), -4.9f) << c.flags;
    }
    CPhysicBody* fast = Body(true, COLLISION_GROUP_PROJECTILES, Sphere(0.1f), {0, 5, 0}, PHYSIC_BODY_CCD);
    ASSERT_NE(fast, nullptr);
    // Bullet sweeps a body only when its motion in a step exceeds the threshold, and the swept
    // sphere should not be larger than the body: here 0.1, the radius of the ball itself.
    EXPECT_FLOAT_EQ(fast->GetRigidBody()->getCcdMotionThreshold(), 0.5f);
    EXPECT_FLOAT_EQ(fast->GetRigidBody()->getCcdSweptSphereRadius(), 0.1f);
}

// Each setter and push is called on one static body before any step, so a single leak through any
// of them shows in the position, rotation or velocity read afterwards. The gravity factor is the
// exception, being kept as a plain value.
TEST_F(PhysicBodies, AStaticBodyIgnoresMotion)
{
    CPhysicBody* wall = Body(false, COLLISION_GROUP_STATIC_WALL, Box({1, 1, 1}), {1, 2, 3});
    ASSERT_NE(wall, nullptr);
    wall->SetPosition({9, 9, 9});
    wall->SetLinearVelocity({5, 0, 0});
    wall->ApplyImpulse({5, 0, 0});
    wall->ApplyForce({5, 0, 0});
    wall->SetYaw(1.0f);
    wall->ApplyExplosionImpulse({0, 0, 0}, 100.0f);
    wall->SetGravityFactor(2.0f);
    ServerStep(5);
    EXPECT_FLOAT_EQ(wall->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(wall->GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(wall->GetLinearVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(wall->GetRotation().w, 1.0f);
    EXPECT_FLOAT_EQ(wall->GetGravityFactor(), 2.0f); // stored all the same
}

TEST_F(PhysicBodies, OnlyARealVelocityWakesASleepingBody)
{
    CPhysicBody* body = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0, 5, 0}, 0, 0.0f);
    ASSERT_NE(body, nullptr);
    btRigidBody* rigid = body->GetRigidBody();
    // forceActivationState sets the state outright, where Bullet's setActivationState would leave
    // a body with deactivation or simulation disabled as it is.
    rigid->forceActivationState(ISLAND_SLEEPING);
    body->SetLinearVelocity({0, 0, 0});
    EXPECT_EQ(rigid->getActivationState(), ISLAND_SLEEPING);
    // A millionth of a unit per second still counts as no velocity. Without such a threshold,
    // rounding noise written back each tick would keep resting bodies awake.
    body->SetLinearVelocity({0.000001f, 0, 0});
    EXPECT_EQ(rigid->getActivationState(), ISLAND_SLEEPING);
    body->SetLinearVelocity({1, 0, 0});
    EXPECT_EQ(rigid->getActivationState(), ACTIVE_TAG);

    body->FreezeSimulation();
    EXPECT_EQ(rigid->getActivationState(), DISABLE_SIMULATION);
    const CVector3 frozenAt = body->GetPosition();
    ServerStep(3);
    EXPECT_FLOAT_EQ(body->GetPosition().x, frozenAt.x);
    body->RestoreSimulation();
    EXPECT_EQ(rigid->getActivationState(), ACTIVE_TAG);
    // The velocity of 1 set before freezing is not set again, so moving on along x proves that it
    // outlived the freeze.
    ServerStep(3);
    EXPECT_GT(body->GetPosition().x, frozenAt.x);
}

TEST_F(PhysicBodies, WithoutFreeRotationAnOffCentreHitMovesButNeverTurns)
{
    for (const std::uint32_t flags : {0u, static_cast<std::uint32_t>(PHYSIC_BODY_FREE_ROTATION)}) {
        Floor();
        CPhysicBody* crate = Body(true, COLLISION_GROUP_DYNAMIC_SMALL, Box({1, 1, 1}), {0, 0.5f, 0}, flags);
        CPhysicBody* ball = Body(true, COLLISION_GROUP_DYNAMIC_SMALL, Sphere(0.2f), {-3, 0.9f, 0.45f}, 0, 0.0f);
        ASSERT_TRUE(crate && ball);
        ball->SetLinearVelocity({20, 0, 0});
        ServerStep(20);
        // For a unit quaternion w is the cosine of half the angle, so 0.9999 allows a turn of
        // about 1.6 degrees. The absolute value is taken because q and -q are the same rotation.
        const bool turned = std::fabs(crate->GetRotation().w) < 0.9999f;
        EXPECT_GT(std::fabs(crate->GetPosition().x) + std::fabs(crate->GetPosition().z), 0.01f) << flags;
        EXPECT_EQ(turned, flags != 0) << flags;
        EXPECT_TRUE(std::isfinite(crate->GetPosition().y)) << flags;
        // gtest calls TearDown again after the test, so it has to bear being run repeatedly.
        TearDown();
    }
}

TEST_F(PhysicBodies, ABodyThatCannotTurnRestsOnAFloorWithFriction)
{
    // Rolling friction between two bodies of zero inertia would divide by zero.
    Floor();
    CPhysicBody* body = world.CreateBody(true, COLLISION_GROUP_CHARACTERS, 0, 0, Sphere(0.5f), {0, 0.6f, 0},
                                         CQuaternion::IDENTITY, 1, 0, 0, 1, 0, 0.8f, 0);
    ASSERT_NE(body, nullptr);
    body->SetFriction(0.9f);
    ServerStep(30);
    // The ball drops 0.1 and comes to rest with its centre one radius above the floor. A NaN
    // height fails this comparison too, which is how a division by zero would be noticed.
    EXPECT_NEAR(body->GetPosition().y, 0.5f, 0.05f);
}

// Ghosting takes away contact response and gravity and makes the body non-solid; clearing it
// restores all three. It is a state and not a count, so two requests are undone by one clear.
TEST_F(PhysicBodies, GhostingIsOneStateThatClearingEnds)
{
    CPhysicBody* body = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0, 5, 0}, 0, 0.5f);
    ASSERT_NE(body, nullptr);
    btRigidBody* rigid = body->GetRigidBody();
    body->ClearGhost(); // never suspended: nothing
    EXPECT_TRUE(rigid->hasContactResponse());
    EXPECT_FALSE(body->IsSuspended());

    body->MakeGhost();
    body->MakeGhost();
    EXPECT_TRUE(body->IsGhost());
    EXPECT_TRUE(body->IsNonSolid());
    EXPECT_FALSE(rigid->hasContactResponse());
    EXPECT_FLOAT_EQ(rigid->getGravity().y(), 0.0f);
    body->ClearGhost();
    EXPECT_FALSE(body->IsGhost());
    EXPECT_FALSE(body->IsSuspended());
    EXPECT_TRUE(rigid->hasContactResponse());
    EXPECT_FLOAT_EQ(rigid->getGravity().y(), -4.9f);

    // Suspended first, a ghost request changes nothing.
    body->SuspendResponse();
    // The earlier suspension keeps its own meaning: were the request to take it over, a later
    // ClearGhost would end a suspension that it did not begin.
    body->MakeGhost();
    EXPECT_FALSE(body->IsGhost());
    EXPECT_FALSE(body->IsNonSolid());

    CPhysicBody* sensor = Body(true, COLLISION_GROUP_TRIGGERS, Sphere(0.5f), {3, 5, 0}, PHYSIC_BODY_SENSOR);
    ASSERT_NE(sensor, nullptr);
    // A sensor lacks response by its creation flag. Ghosting and clearing must not hand it a
    // response that it never had.
    sensor->MakeGhost();
    sensor->ClearGhost();
    EXPECT_FALSE(sensor->GetRigidBody()->hasContactResponse());
    EXPECT_TRUE(sensor->IsNonSolid());
}

// Bullet copies the filter mask into the proxy when a body is added, so a new mask takes effect by
// removing the body and adding it again. Receivers hear this as a removal followed by an addition;
// setting the mask it already has skips the round trip and sends nothing.
TEST_F(PhysicBodies, AMaskChangeReentersTheSimulationWithEvents)
{
    CEventLog log;
    world.AddEventReceiver(&log);
    CPhysicBody* body = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0, 5, 0});
    CPhysicBody* quiet = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {3, 5, 0}, PHYSIC_BODY_NO_EVENTS);
    ASSERT_TRUE(body && quiet);
    log.events.clear();
    body->SetCollisionMask(body->GetCollisionMask());
    EXPECT_TRUE(log.events.empty());
    body->SetCollisionMask(0x0002);
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[0].kind, SPhysicEvent::BODY_REMOVED);
    EXPECT_EQ(log.events[1].kind, SPhysicEvent::BODY_ADDED);
    EXPECT_EQ(body->GetRigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 0x0002);
    quiet->SetCollisionMask(0x0002);
    EXPECT_EQ(log.events.size(), 2u);
    EXPECT_EQ(quiet->GetRigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 0x0002);

    // Out of the simulation the mask waits for the next entry.
    body->SetInWorld(false);
    body->SetCollisionMask(0x0004);
    // The third event is the removal by SetInWorld; the mask set while the body is out adds none.
    EXPECT_EQ(log.events.size(), 3u);
    body->SetInWorld(true);
    EXPECT_EQ(body->GetRigidBody()->getBroadphaseHandle()->m_collisionFilterMask, 0x0004);
    // The log lives on this function's stack and the world outlives it, so the world must not be
    // left holding its address.
    world.RemoveEventReceiver(&log);
}

TEST_F(PhysicBodies, YawFacesTheSameWayWhenSetAndWhenCreated)
{
    // A box long along z: its long side must point along (sin yaw, 0, cos yaw).
    CPhysicShape* plank = Box({0.5f, 0.5f, 3.0f});
    // At yaw 0 a turn the wrong way round would go unnoticed. The others tell: 0.5 faces about
    // (0.48, 0, 0.88), 2.5 has a negative z, and 4.0 has both parts negative.
    for (const float yaw : {0.0f, 0.5f, 1.2f, 2.5f, 4.0f}) {
        const CVector3 facing{std::sin(yaw), 0.0f, std::cos(yaw)};
        CPhysicBody* made = world.CreateBodySimple(true, COLLISION_GROUP_DYNAMIC_BIG, 0, 0, plank, {0, 5, 0}, yaw, 1,
                                                   0, 0, 0, 0);
        CPhysicBody* turned = Body(true, COLLISION_GROUP_DYNAMIC_BIG, plank, {5, 5, 0}, 0, 0.0f);
        ASSERT_TRUE(made && turned);
        // The body has no free rotation flag, yet SetYaw turns it: the flag governs what
        // collisions do, not placement.
        turned->SetYaw(yaw);
        for (CPhysicBody* body : {made, turned}) {
            const CVector3 along = body->GetRotation().Rotate(CVector3::UNIT_Z);
            EXPECT_NEAR(along.x, facing.x, 1e-4f) << yaw;
            EXPECT_NEAR(along.y, 0.0f, 1e-4f) << yaw;
            EXPECT_NEAR(along.z, facing.z, 1e-4f) << yaw;
        }
        EXPECT_FLOAT_EQ(made->GetRigidBody()->getFriction(), 0.0f);
        EXPECT_FLOAT_EQ(made->GetRigidBody()->getAngularDamping(), 0.0f);
    }
}

// No step runs here, so the velocities are those the impulses leave at once, untouched by
// collisions or gravity.
TEST_F(PhysicBodies, TheExplosionPushesAwayFromItsPoint)
{
    CPhysicShape* cube = Box({2, 2, 2});
    auto crate = [&](float x) {
        return Body(true, COLLISION_GROUP_DEBRIS, cube, {x, 5, 0}, PHYSIC_BODY_FREE_ROTATION, 0.0f);
    };
    // From the centre every corner gets the same outward push: nothing moves.
    CPhysicBody* centred = crate(0);
    ASSERT_NE(centred, nullptr);
    centred->ApplyExplosionImpulse({0, 5, 0}, 80.0f);
    EXPECT_NEAR(centred->GetLinearVelocity().Length(), 0.0f, 1e-4f);
    const btVector3 spin = centred->GetRigidBody()->getAngularVelocity();
    EXPECT_NEAR(spin.length(), 0.0f, 1e-4f);

    // From the side it pushes away, harder when closer.
    CPhysicBody* close = crate(10);
    CPhysicBody* distant = crate(20);
    ASSERT_TRUE(close && distant);
    // The point lies 2 from the centre of the close crate and 6 from that of the distant one. It
    // is level with both centres, so the upward and downward pushes on the corners cancel and y
    // stays 0.
    close->ApplyExplosionImpulse({8, 5, 0}, 80.0f);
    distant->ApplyExplosionImpulse({14, 5, 0}, 80.0f);
    EXPECT_GT(close->GetLinearVelocity().x, distant->GetLinearVelocity().x);
    EXPECT_GT(distant->GetLinearVelocity().x, 0.0f);
    EXPECT_NEAR(close->GetLinearVelocity().y, 0.0f, 1e-4f);

    // At a corner that corner gets nothing, and nothing divides by zero.
    CPhysicBody* cornered = crate(30);
    ASSERT_NE(cornered, nullptr);
    btVector3 low, high;
    cube->GetLibraryShape()->getAabb(btTransform::getIdentity(), low, high);
    // The cube reaches from -1 to 1 on each axis, so the point is (29, 4, -1). The corner there
    // has no direction to be pushed in; the other corners drive the crate towards +x, +y and +z.
    cornered->ApplyExplosionImpulse({30 + low.x(), 5 + low.y(), low.z()}, 80.0f);
    const CVector3 v = cornered->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(v.y, 0.0f);
    EXPECT_GT(v.z, 0.0f);
}

TEST_F(PhysicBodies, ABodyWithoutAShapeStillEntersTheSimulation)
{
    CPhysicBody* body = world.CreateBody(true, COLLISION_GROUP_TRIGGERS, 0, 0, nullptr, {0, 5, 0},
                                         CQuaternion::IDENTITY, 1, 0, 0, 1, 0, 0, 0);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->IsInWorld());
    body->ApplyExplosionImpulse({1, 5, 0}, 10.0f);
    ServerStep(2);
    // The ray runs straight through the body's position, so a miss shows that there is nothing to
    // hit.
    EXPECT_FALSE(world.RayCast(0xFFFF, {-5, 5, 0}, {5, 5, 0}, nullptr));
}

} // namespace

// The default damping of a body component is 1: a walking character given a
// velocity must keep moving, losing about two thirds of it over a second
// whatever the step, and 0 must not slow it at all.
TEST_F(PhysicBodies, DampingIsARatePerSecondThatSlowsWithoutStopping)
{
    // The expected speed is 3 times e to the minus damping: about 1.10 for 1 and 0.055 for 4.
    // Bullet's own damping is the fraction lost per second, limited to 0 to 1, so handing it 1 or
    // 4 unconverted would stop the body dead.
    struct SCase {
        float damping;
        float speedAfterASecond;
    } const cases[] = {{0.0f, 3.0f}, {1.0f, 3.0f * std::exp(-1.0f)}, {4.0f, 3.0f * std::exp(-4.0f)}};
    for (const SCase& c : cases) {
        // Bodies of earlier cases stay in the world but have moved on: the second has reached
        // about x 1.9 when the third starts at 0, too far apart for two radii of 0.5 to touch.
        CPhysicBody* body = world.CreateBody(true, COLLISION_GROUP_CHARACTERS, 0, 0, Sphere(0.5f), {0, 5, 0},
                                             CQuaternion::IDENTITY, 1.0f, c.damping, 0.0f, 0.0f, 0.0f, 0.5f, 0);
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), c.damping);
        body->SetLinearVelocity({3, 0, 0});
        ServerStep(30);
        EXPECT_NEAR(body->GetLinearVelocity().x, c.speedAfterASecond, 0.02f) << c.damping;
        // The speed never rises, so the distance covered in one second is at least the final speed
        // times one second.
        EXPECT_GT(body->GetPosition().x, c.speedAfterASecond - 0.01f) << c.damping;
        body->SetLinearDamping(0.5f);
        EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.5f);
    }
}

namespace {

// Hit volumes go only where the game puts them, and projectiles meet them there.
TEST_F(PhysicBodies, AHitVolumeStaysWherePlacedAndIsMetThere)
{
    CTestOwner target(1), shooter(2);
    CPhysicBody* volume = Body(true, COLLISION_GROUP_HIT_VOLUME, Sphere(0.5f), {0, 1, 0}, PHYSIC_BODY_GHOST, 0.0f);
    CPhysicBody* shot = Body(true, COLLISION_GROUP_PROJECTILES, Sphere(0.2f), {6, 1, 0}, 0, 0.0f);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(shot, nullptr);
    volume->SetOwner(&target);
    shot->SetOwner(&shooter);
    ServerStep(3);
    // The two are 6 apart, far more than the radii of 0.5 and 0.2 together.
    EXPECT_TRUE(shooter.contacts.empty());

    // The centres are now 0.3 apart, so the spheres overlap deeply. A volume with contact response
    // would be pushed out of the shot.
    volume->SetPosition({6, 1, 0.3f});
    volume->SetYaw(1.0f);
    const CQuaternion turned = volume->GetRotation();
    ServerStep(3);
    const CVector3 at = volume->GetPosition();
    EXPECT_FLOAT_EQ(at.x, 6.0f);
    EXPECT_FLOAT_EQ(at.y, 1.0f);
    EXPECT_FLOAT_EQ(at.z, 0.3f);
    EXPECT_NEAR(volume->GetRotation().Dot(turned), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(volume->GetLinearVelocity().Length(), 0.0f);
    ASSERT_FALSE(shooter.contacts.empty());
    EXPECT_EQ(shooter.contacts.back().otherBody, volume);
    EXPECT_EQ(target.contacts.back().otherBody, shot);
}

} // namespace
