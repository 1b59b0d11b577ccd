/*
 * Checks the physics world as a whole: stepping and contact reports, the registry of bodies with
 * its ids, limits and event receivers, rays and path checks, debug drawing, and the allocator for
 * physics memory. Contact tests place overlapping sensors or a ball on a floor, step the world in
 * one of its modes, and count what each owner was told. Ray tests compare hit points with box
 * faces worked out by hand, or compare two ways of casting the same ray. Owners and event logs
 * live on the test's stack and are only pointed to.
 */
#include "tests/game/world/physics/PhysicsTestUtil.h"

#include "game/world/physics/PhysicsMemory.h"
#include "tests/support/NullDbgDraw.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <random>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <ostream>
#include <utility>
#include <vector>

using namespace PhysicsTest;

namespace {

class PhysicWorldSteps : public PhysicsFixture {};

TEST_F(PhysicWorldSteps, WithoutTheReportFlagBodiesMoveButNobodyIsTold)
{
    CTestOwner ball(1), ground(2);
    Floor()->SetOwner(&ground);
    CPhysicBody* body = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0.0f, 0.6f, 0.0f});
    ASSERT_NE(body, nullptr);
    body->SetOwner(&ball);
    for (int i = 0; i < 30; ++i)
        world.Step(1.0f / 30.0f, false, false, CPhysicWorld::kEveryEntity);
    EXPECT_LT(body->GetPosition().y, 0.55f); // settled on the floor
    EXPECT_TRUE(ball.contacts.empty());
    EXPECT_TRUE(ground.contacts.empty());

    ServerStep();
    ASSERT_FALSE(ball.contacts.empty());
    ASSERT_FALSE(ground.contacts.empty());
    EXPECT_EQ(ball.contacts[0].other, &ground);
    EXPECT_EQ(ball.contacts[0].otherGroup, COLLISION_GROUP_STATIC_GROUND);
    EXPECT_EQ(ground.contacts[0].other, &ball);
    // What is the ball's partner must be the ground's own body: the two reports are mirror images
    // of one contact.
    EXPECT_EQ(ground.contacts[0].ownBody, ball.contacts[0].otherBody);
    // Each side gets the point on its own body and the same normal.
    EXPECT_NEAR(ball.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_NEAR(ground.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(ball.contacts[0].normal.y, ground.contacts[0].normal.y);
}

// The two pairs lie 10 apart, so they cannot mix. The focus is the id of b's owner, yet a is told
// as well: the id selects pairs and not listeners.
TEST_F(PhysicWorldSteps, AFocusIdReportsOnlyPairsThatTouchTheFocusAndToBothSides)
{
    CTestOwner a(1), b(2), c(3), d(4);
    ASSERT_TRUE(Sensor(&a, {0.0f, 5.0f, 0.0f}) && Sensor(&b, {0.8f, 5.0f, 0.0f}));
    ASSERT_TRUE(Sensor(&c, {10.0f, 5.0f, 0.0f}) && Sensor(&d, {10.8f, 5.0f, 0.0f}));
    world.Step(1.0f / 30.0f, true, true, 2);
    EXPECT_EQ(a.contacts.size(), 1u);
    EXPECT_EQ(b.contacts.size(), 1u);
    EXPECT_TRUE(c.contacts.empty());
    EXPECT_TRUE(d.contacts.empty());
    ASSERT_EQ(a.contacts.size(), 1u);
    EXPECT_EQ(a.contacts[0].other, &b);
    EXPECT_TRUE(a.contacts[0].otherNonSolid); // the partner is a sensor

    world.Step(1.0f / 30.0f, true, true, 99); // an id that touches nothing
    // The lists are not cleared in between, so a total of 2 means that this step added nothing.
    EXPECT_EQ(a.contacts.size() + b.contacts.size() + c.contacts.size() + d.contacts.size(), 2u);
}

// One row of the ownership table: who owns each of two touching bodies, which of them reports
// contacts, and how many contacts each owner should hear of. Owner index 0 stands for no owner, so
// the first entry of the owners array in the test is never attached.
struct SOwnerCase {
    const char* what;
    int ownerA;        // 0 none, 1 the first owner, 2 the second
    int ownerB;
    bool reportsA;
    bool reportsB;
    std::size_t toFirst;  // contacts the first owner is told of
    std::size_t toSecond;
};

// By name: gtest would otherwise print the padding bytes as well.
void PrintTo(const SOwnerCase& c, std::ostream* os) { *os << c.what; }

class PhysicContactOwners : public PhysicsFixture, public ::testing::WithParamInterface<SOwnerCase> {};

TEST_P(PhysicContactOwners, WhoIsToldOfATouchingPair)
{
    const SOwnerCase& c = GetParam();
    CTestOwner owners[3] = {CTestOwner(0), CTestOwner(1), CTestOwner(2)};
    CPhysicBody* a = Sensor(nullptr, {0.0f, 5.0f, 0.0f});
    CPhysicBody* b = Sensor(nullptr, {0.8f, 5.0f, 0.0f});
    ASSERT_TRUE(a && b);
    // The sensors are made without an owner and given one afterwards, so the rule is checked
    // against the owner at the time of the step.
    a->SetOwner(c.ownerA ? &owners[c.ownerA] : nullptr);
    b->SetOwner(c.ownerB ? &owners[c.ownerB] : nullptr);
    if (!c.reportsA)
        a->DisableContactReports();
    if (!c.reportsB)
        b->DisableContactReports();
    world.Step(1.0f / 30.0f, true, true, CPhysicWorld::kEveryEntity);
    EXPECT_EQ(owners[1].contacts.size(), c.toFirst) << c.what;
    EXPECT_EQ(owners[2].contacts.size(), c.toSecond) << c.what;
    // In this table the first owner hears something only when the other body has no owner, so each
    // contact it sees must name none.
    for (const SContactSeen& seen : owners[1].contacts)
        EXPECT_EQ(seen.other, nullptr) << c.what; // told of a partner without an owner
}

// A lone owner is still told. Two bodies of one owner stay silent, so an entity does not hear of
// touching itself. Reports switched off on either body silence both sides, not just that body's
// owner.
INSTANTIATE_TEST_SUITE_P(Cases, PhysicContactOwners,
                         ::testing::Values(SOwnerCase{"an ownerless partner", 1, 0, true, true, 1, 0},
                                           SOwnerCase{"two bodies of one owner", 1, 1, true, true, 0, 0},
                                           SOwnerCase{"reports off on one side", 1, 2, false, true, 0, 0},
                                           SOwnerCase{"reports off on the other", 1, 2, true, false, 0, 0},
                                           SOwnerCase{"neither owned", 0, 0, true, true, 0, 0}));

TEST_F(PhysicWorldSteps, TwoDifferentOwnersAreBothTold)
{
    CTestOwner a(1), b(2);
    ASSERT_TRUE(Sensor(&a, {0.0f, 5.0f, 0.0f}) && Sensor(&b, {0.8f, 5.0f, 0.0f}));
    world.Step(1.0f / 30.0f, true, true, CPhysicWorld::kEveryEntity);
    EXPECT_EQ(a.contacts.size(), 1u);
    EXPECT_EQ(b.contacts.size(), 1u);
}

// One call in the server mode delivers the same touching pair twice, so an owner that acts on
// contacts must expect repeats within a tick. The single modes deliver it once, or not at all
// without the report flag.
TEST_F(PhysicWorldSteps, TheServerModeReportsATouchingPairTwicePerStepTheSingleModesOnce)
{
    CTestOwner a(1), b(2);
    ASSERT_TRUE(Sensor(&a, {0.0f, 5.0f, 0.0f}) && Sensor(&b, {0.8f, 5.0f, 0.0f}));
    struct SMode {
        bool single;
        bool report;
        std::uint16_t focus;
        std::size_t perStep;
    } const modes[] = {
        {false, true, CPhysicWorld::kEveryEntity, 2}, // the server's update
        {true, false, CPhysicWorld::kEveryEntity, 0}, // the rewind
        {true, true, 1, 1},                           // the prediction replay
    };
    for (const SMode& mode : modes) {
        for (int step = 0; step < 10; ++step) {
            // Clearing before each step makes the count one step's worth; ten rounds show that it
            // stays the same while the pair keeps touching.
            a.contacts.clear();
            world.Step(1.0f / 30.0f, mode.single, mode.report, mode.focus);
            EXPECT_EQ(a.contacts.size(), mode.perStep) << "single " << mode.single << " step " << step;
        }
    }
}

// Only one body carries a test, but its refusal silences both owners. With the reference at x 0,
// the partner at x 0 is not strictly greater and is refused; with the reference at -1, 0 > -1 lets
// it through.
TEST_F(PhysicWorldSteps, ContactTestsOfBothBodiesMustAccept)
{
    CTestOwner a(1), b(2);
    CPhysicBody* bodyA = Sensor(&a, {0.0f, 5.0f, 0.0f});
    CPhysicBody* bodyB = Sensor(&b, {0.8f, 5.0f, 0.0f});
    ASSERT_TRUE(bodyA && bodyB);
    // Accepts only partners on the +x side of the reference point.
    const PhysicContactTest eastOnly = [](const CVector3& reference, const CVector3& other, float) {
        return other.x > reference.x;
    };
    bodyB->SetContactTest(eastOnly, {0.0f, 0.0f, 0.0f}, 0.0f); // a lies at x 0: refused
    world.Step(1.0f / 30.0f, true, true, CPhysicWorld::kEveryEntity);
    EXPECT_TRUE(a.contacts.empty());
    EXPECT_TRUE(b.contacts.empty());
    bodyB->SetContactTest(eastOnly, {-1.0f, 0.0f, 0.0f}, 0.0f);
    world.Step(1.0f / 30.0f, true, true, CPhysicWorld::kEveryEntity);
    EXPECT_EQ(a.contacts.size(), 1u);
    EXPECT_EQ(b.contacts.size(), 1u);
}

class PhysicRegistry : public PhysicsFixture {};

// Freed ids form a queue. Destroying b1 and then b0 queues 1 and 0, so the next bodies get 1, then
// 0, then the unused 3. An id can thus name a different body later and is no lasting handle.
TEST_F(PhysicRegistry, IdsOfDestroyedBodiesComeBackOldestFirst)
{
    CPhysicShape* ball = Sphere(0.5f);
    auto make = [&](float x) { return Body(true, COLLISION_GROUP_CHARACTERS, ball, {x, 5.0f, 0.0f}); };
    CPhysicBody* b0 = make(0.0f);
    CPhysicBody* b1 = make(2.0f);
    CPhysicBody* b2 = make(4.0f);
    ASSERT_TRUE(b0 && b1 && b2);
    EXPECT_EQ(b0->GetId(), 0u);
    EXPECT_EQ(b1->GetId(), 1u);
    EXPECT_EQ(b2->GetId(), 2u);
    world.DestroyBody(b1);
    world.DestroyBody(b0);
    // Destroying null must not put an id in the queue, or the ids below would shift.
    world.DestroyBody(nullptr);
    CPhysicBody* c0 = make(6.0f);
    CPhysicBody* c1 = make(8.0f);
    CPhysicBody* c2 = make(10.0f);
    ASSERT_TRUE(c0 && c1 && c2);
    EXPECT_EQ(c0->GetId(), 1u);
    EXPECT_EQ(c1->GetId(), 0u);
    EXPECT_EQ(c2->GetId(), 3u);
    // The list keeps the order of creation and not of ids, even when an id is reused.
    const std::vector<CPhysicBody*> expected{b2, c0, c1, c2};
    EXPECT_EQ(world.GetBodies(), expected);
    // Each body holds a reference on the shared shape.
    EXPECT_EQ(ball->GetRefCount(), 5);
}

// The limit counts bodies in the simulation, not bodies that exist. A body taken out keeps its id
// and its place in the list while its slot goes to another.
TEST_F(PhysicRegistry, AFullSimulationRefusesBodiesAndKeepsTheirIds)
{
    CPhysicShape* box = Box({0.5f, 0.5f, 0.5f});
    std::vector<CPhysicBody*> made;
    for (std::uint32_t i = 0; i < CPhysicWorld::kMaxSimulatedBodies; ++i) {
        // Lays the boxes out in rows of 90, one unit apart. They are 0.5 wide, so none touch;
        // number 91 lands at x -44, z -44.
        CPhysicBody* body = Body(false, COLLISION_GROUP_STATIC, box,
                                 {static_cast<float>(i % 90) - 45.0f, 0.0f, static_cast<float>(i / 90) - 45.0f});
        ASSERT_NE(body, nullptr) << i;
        made.push_back(body);
    }
    EXPECT_EQ(world.GetSimulatedBodyCount(), CPhysicWorld::kMaxSimulatedBodies);
    EXPECT_EQ(Body(false, COLLISION_GROUP_STATIC, box, {0.0f, 10.0f, 0.0f}), nullptr);
    // The refused body must not remain in the list.
    EXPECT_EQ(world.GetBodies().size(), CPhysicWorld::kMaxSimulatedBodies);

    // A body taken out frees its handle; putting it back is refused while full.
    made[5]->SetInWorld(false);
    CPhysicBody* late = Body(false, COLLISION_GROUP_STATIC, box, {0.0f, 10.0f, 0.0f});
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetId(), CPhysicWorld::kMaxSimulatedBodies); // the refused body's id, back in the queue
    made[5]->SetInWorld(true);
    // The latecomer holds the freed slot, so re-entry fails without a return value. Callers have
    // to ask IsInWorld.
    EXPECT_FALSE(made[5]->IsInWorld());
    world.Step(1.0f / 30.0f, false, true, CPhysicWorld::kEveryEntity);
}

TEST_F(PhysicRegistry, BodiesNeedABuiltWorld)
{
    CPhysicWorld unbuilt(true, &MakePhysicSide<CTestOwner>());
    EXPECT_FALSE(unbuilt.IsReady());
    CPhysicShape* ball = Sphere(0.5f);
    EXPECT_EQ(unbuilt.CreateBody(true, 0, 0, 0, ball, {}, {}, 1, 0, 0, 1, 0, 0, 0), nullptr);
    // A refused creation takes no reference on the shape, so the count stays at the creator's one.
    EXPECT_EQ(ball->GetRefCount(), 1);
    EXPECT_FALSE(unbuilt.RayCast(0xFFFF, {0, 0, 0}, {1, 0, 0}, nullptr));
}

// Destroying the world takes its bodies out and empties its list, but a caller may still hold one.
// Handing that body to the rebuilt world must free it without disturbing the new simulation or
// sending events.
TEST_F(PhysicRegistry, ABodyThatOutlivesItsWorldIsTakenOutOfIt)
{
    CEventLog log;
    CPhysicBody* body = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0.0f, 5.0f, 0.0f});
    ASSERT_NE(body, nullptr);
    world.AddEventReceiver(&log);
    world.DestroyWorld();
    EXPECT_FALSE(world.IsReady());
    EXPECT_FALSE(body->IsInWorld());
    EXPECT_TRUE(world.GetBodies().empty());
    ASSERT_TRUE(world.CreateWorld());
    world.DestroyBody(body); // not in the rebuilt world: touches nothing of it
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(world.GetSimulatedBodyCount(), 0u);
    ServerStep();
}

TEST_F(PhysicRegistry, ReceiversHearEveryBodyOnceUnlessItAsksForSilence)
{
    CEventLog first, second;
    world.AddEventReceiver(&first);
    world.AddEventReceiver(&second);
    // A receiver added twice is registered once: it hears each event a single time, and one
    // removal further down is enough to silence it.
    world.AddEventReceiver(&first);
    world.RemoveEventReceiver(nullptr);
    CEventLog stranger;
    world.RemoveEventReceiver(&stranger);

    CPhysicBody* loud = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0.0f, 5.0f, 0.0f});
    CPhysicBody* quiet = Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {3.0f, 5.0f, 0.0f}, PHYSIC_BODY_NO_EVENTS);
    ASSERT_TRUE(loud && quiet);
    // Leaving, re-entering and being destroyed are all silent for this body, not only its
    // creation.
    quiet->SetInWorld(false);
    quiet->SetInWorld(true);
    world.DestroyBody(quiet);
    world.DestroyBody(loud);
    ASSERT_EQ(first.events.size(), 2u);
    EXPECT_EQ(first.events[0].kind, SPhysicEvent::BODY_ADDED);
    EXPECT_EQ(first.events[0].body, loud);
    EXPECT_EQ(first.events[1].kind, SPhysicEvent::BODY_REMOVED);
    EXPECT_EQ(second.events.size(), 2u);

    world.RemoveEventReceiver(&first);
    EXPECT_NE(Body(true, COLLISION_GROUP_CHARACTERS, Sphere(0.5f), {0.0f, 5.0f, 0.0f}), nullptr);
    EXPECT_EQ(first.events.size(), 2u);
    // Two events from the loud body and one for the body just made.
    EXPECT_EQ(second.events.size(), 3u);
    world.RemoveEventReceiver(&second);
}

class PhysicQueries : public PhysicsFixture {};

// The boxes are one unit wide, so their near faces lie at 2 - 0.5 = 1.5 and 5 - 0.5 = 4.5. The x
// of the hit therefore tells which body stopped the ray.
TEST_F(PhysicQueries, RaysFindTheClosestBodyTheirFilterAdmits)
{
    CTestOwner me(1);
    CPhysicBody* near = Body(false, COLLISION_GROUP_STATIC, Box({1, 1, 1}), {2.0f, 0.0f, 0.0f});
    CPhysicBody* far = Body(false, COLLISION_GROUP_STATIC_WALL, Box({1, 1, 1}), {5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(near && far);
    const CVector3 from{0, 0, 0}, to{10, 0, 0};
    CVector3 hit;
    ASSERT_TRUE(world.RayCast(0xFFFF, from, to, &hit));
    EXPECT_NEAR(hit.x, 1.5f, 0.05f);
    ASSERT_TRUE(world.RayCast(0x0004, from, to, &hit)); // walls only
    EXPECT_NEAR(hit.x, 4.5f, 0.05f);
    EXPECT_FALSE(world.RayCast(0x0001, from, to, &hit));
    EXPECT_TRUE(world.RayCast(0xFFFF, from, to, nullptr));

    // Teams both ways: a team-2 body under SAME hides from a team-1 ray.
    near->SetTeam(2);
    // After the mask come the ray's team and its team filter, where 0 admits all teams and 1 is
    // SAME.
    ASSERT_TRUE(world.RayCastFiltered(0xFFFF, 1, 0, false, from, to, &hit));
    EXPECT_NEAR(hit.x, 1.5f, 0.05f); // the ray asks ALL, the body ALL
    ASSERT_TRUE(world.RayCastFiltered(0xFFFF, 1, 1, false, from, to, &hit));
    EXPECT_NEAR(hit.x, 4.5f, 0.05f); // the ray's SAME refuses team 2; the wall is team 0

    // Non-solid bodies only when asked; an ignored owner never; disabled bodies never.
    near->SetTeam(0);
    near->MakeGhost();
    // With true the ray passes through non-solid bodies, here the ghosted nearer box; with false
    // that box stops it.
    ASSERT_TRUE(world.RayCastFiltered(0xFFFF, 0, 0, true, from, to, &hit));
    EXPECT_NEAR(hit.x, 4.5f, 0.05f);
    ASSERT_TRUE(world.RayCastFiltered(0xFFFF, 0, 0, false, from, to, &hit));
    EXPECT_NEAR(hit.x, 1.5f, 0.05f);
    near->SetOwner(&me);
    ASSERT_TRUE(world.RayCastClosest(0xFFFF, 0, 0, false, from, to, &me, &hit));
    EXPECT_NEAR(hit.x, 4.5f, 0.05f);
    far->DisableCollision();
    // The nearer box is skipped for its owner and the wall no longer collides, so nothing is left
    // to hit.
    EXPECT_FALSE(world.RayCastClosest(0xFFFF, 0, 0, false, from, to, &me, &hit));
}

// Rays that only static bodies can stop take a shortcut past the moving
// ones; they must find what the whole world finds, grazing rays included.
TEST_F(PhysicQueries, StaticOnlyRaysFindWhatTheWholeWorldFinds)
{
    // The floor's top face lies exactly at y 0, where several of the rays run, so tiny differences
    // in the bounds used by the two paths would change the result.
    Body(false, COLLISION_GROUP_STATIC, Box({40.0f, 1.0f, 40.0f}), {0.0f, -0.5f, 0.0f});
    CPhysicBody* wall = Body(false, COLLISION_GROUP_STATIC_WALL, Box({2, 4, 2}), {5.0f, 2.0f, 0.0f});
    ASSERT_NE(wall, nullptr);
    ServerStep(); // the world's own boxes as its steps leave them
    struct SRay {
        CVector3 from, to;
    } const rays[] = {
        {{0, 0, 0}, {10, 0, 0}},          // along the floor's face into the wall
        {{0, 0, 0}, {0, 0, 10}},          // along the floor's face only
        {{0, 1e-6f, 0}, {3, -1e-6f, 2}},  // grazing down through the face
        {{0, -1e-6f, 0}, {6, 0, 1}},      // from just under the face
        {{0, 1, 0}, {0, -1, 0}},          // straight down
        {{0, 1, 0}, {10, 1, 0}},          // into the wall
        {{0, 1, 3}, {10, 1, 3}},          // past it
    };
    const std::uint16_t masks[] = {0x001C, 0x0004, 0x0010};
    const auto cast = [&](std::uint16_t mask, const SRay& ray, CVector3& hit) {
        return world.RayCastClosest(mask, 0, 0, true, ray.from, ray.to, nullptr, &hit);
    };
    // Results are stored mask by mask and ray by ray. The second pass has to walk in the same
    // order, because a running index pairs them up.
    std::vector<std::pair<bool, CVector3>> shortcut;
    for (std::uint16_t mask : masks)
        for (const SRay& ray : rays) {
            CVector3 hit;
            const bool found = cast(mask, ray, hit);
            shortcut.emplace_back(found, hit);
        }
    // A moving body under the static bits, far away, sends the rays through the whole world.
    ASSERT_NE(Body(true, COLLISION_GROUP_STATIC, Sphere(0.5f), {100.0f, 50.0f, 100.0f}, 0, 0.0f), nullptr);
    std::size_t i = 0;
    for (std::uint16_t mask : masks)
        for (const SRay& ray : rays) {
            CVector3 hit;
            const bool found = cast(mask, ray, hit);
            EXPECT_EQ(found, shortcut[i].first) << mask << " ray " << i % std::size(rays);
            if (found && shortcut[i].first) {
                EXPECT_FLOAT_EQ(hit.x, shortcut[i].second.x) << mask << " ray " << i % std::size(rays);
                EXPECT_FLOAT_EQ(hit.y, shortcut[i].second.y) << mask << " ray " << i % std::size(rays);
                EXPECT_FLOAT_EQ(hit.z, shortcut[i].second.z) << mask << " ray " << i % std::size(rays);
            }
            ++i;
        }

    // With the wall and the moving body gone, a ray for walls must find nothing: neither way of
    // casting may remember a destroyed body.
    world.DestroyBody(wall);
    // Walks a copy of the list, because DestroyBody takes entries out of the world's own.
    for (CPhysicBody* body : std::vector<CPhysicBody*>(world.GetBodies()))
        if (body->IsDynamic())
            world.DestroyBody(body);
    EXPECT_FALSE(world.RayCast(0x0004, {0, 1, 0}, {10, 1, 0}, nullptr));
}

// The main world's broadphase keeps no tree for rays; its rays test body by
// body. They must find the closest hit the library's own ray test finds in a
// world with the tree: the same crowd, rays from outside, from inside a body,
// along faces, of no length, under a filter.
TEST(PhysicRays, BodyByBodyTheClosestHitIsTheLibrarysOwn)
{
    const btVector3 low(-1000, -1000, -1000);
    const btVector3 high(1000, 1000, 1000);
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcherA(&configuration);
    btCollisionDispatcher dispatcherB(&configuration);
    btAxisSweep3 withTree(low, high, 256, nullptr, false);
    // The last argument turns off the tree that btAxisSweep3 keeps to speed up rays; the two
    // broadphases are otherwise set up alike.
    btAxisSweep3 withoutTree(low, high, 256, nullptr, true);
    btCollisionWorld library(&dispatcherA, &withTree, &configuration);
    btCollisionWorld ours(&dispatcherB, &withoutTree, &configuration);
    btBoxShape box(btVector3(0.5f, 1.0f, 0.5f));
    btBoxShape floor(btVector3(20.0f, 0.5f, 20.0f));
    btSphereShape ball(0.4f);
    btCapsuleShape capsule(0.3f, 1.2f);
    btCollisionShape* shapes[] = {&box, &ball, &capsule};
    // Bullet's worlds keep only raw pointers, so this vector owns the objects. They are stored in
    // pairs: even indexes belong to the library's world and odd ones to ours.
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Half the boxes as the steps leave them, with the contact margin; the
    // others as a body added since the last step has them.
    const auto add = [&](btCollisionShape* shape, const btVector3& at, int group) {
        for (btCollisionWorld* world : {&library, &ours}) {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape);
            btTransform place = btTransform::getIdentity();
            place.setOrigin(at);
            object->setWorldTransform(place);
            world->addCollisionObject(object.get(), group, 0xFFFF);
            // The size grows by two with each call, so the remainder is 0 or 1 for every other
            // pair. Both copies in a pair are thus treated alike, and the two worlds stay
            // comparable.
            if (objects.size() % 4 < 2)
                world->updateSingleAabb(object.get());
            objects.push_back(std::move(object));
        }
    };
    add(&floor, btVector3(0, -0.5f, 0), 0x0004);
    // A fixed seed gives the same crowd on each run of a build, so a failing ray number can be
    // looked up again.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> across(-8.0f, 8.0f);
    std::uniform_real_distribution<float> up(0.0f, 2.0f);
    for (int i = 0; i < 60; ++i)
        add(shapes[i % 3], btVector3(across(random), up(random), across(random)), i % 2 ? 0x0001 : 0x0020);

    struct SRay {
        btVector3 from, to;
        int mask;
    };
    std::vector<SRay> rays = {
        {{-10, 0, 0}, {10, 0, 0}, 0xFFFF},        // along the floor's face
        {{-10, 1e-6f, 3}, {10, -1e-6f, -3}, 0xFFFF}, // grazing it
        {{0, 5, 0}, {0, -5, 0}, 0x0001},           // down through the crowd
        {{2, 0.2f, 2}, {2, 0.2f, 2}, 0xFFFF},      // of no length
    };
    for (int i = 0; i < 300; ++i) {
        const btVector3 from(across(random), up(random), across(random));
        // Every tenth ray has no length. The ends are lowered by 0.5, so some fall below the
        // floor's face at y 0 and cross it.
        const btVector3 to = i % 10 == 0 ? from : btVector3(across(random), up(random) - 0.5f, across(random));
        // The masks admit one half of the crowd, then both halves without the floor, then
        // everything.
        rays.push_back({from, to, i % 3 == 0 ? 0x0001 : i % 3 == 1 ? 0x0021 : 0xFFFF});
    }
    // From inside a body of each shape.
    for (int i = 0; i < 6; ++i) {
        // Index 0 and 1 are the floor, so 2, 4, 6 and on are the library's copies of the first six
        // crowd bodies: box, ball and capsule, twice over.
        const btVector3 inside = objects[2 + 2 * i]->getWorldTransform().getOrigin();
        rays.push_back({inside, inside + btVector3(5, 0.5f, 1), 0xFFFF});
    }
    int hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const SRay& ray = rays[i];
        btCollisionWorld::ClosestRayResultCallback expected(ray.from, ray.to);
        expected.m_collisionFilterMask = ray.mask;
        library.rayTest(ray.from, ray.to, expected);
        btCollisionWorld::ClosestRayResultCallback got(ray.from, ray.to);
        got.m_collisionFilterMask = ray.mask;
        RayTestBodies(ours, ray.from, ray.to, got);
        ASSERT_EQ(got.hasHit(), expected.hasHit()) << "ray " << i;
        if (!expected.hasHit())
            continue;
        ++hits;
        // Compared exactly and not within a tolerance: both must reach the same arithmetic for the
        // same body, so even the last bit has to agree.
        EXPECT_EQ(got.m_closestHitFraction, expected.m_closestHitFraction) << "ray " << i;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(got.m_hitPointWorld[axis], expected.m_hitPointWorld[axis]) << "ray " << i;
    }
    // Most rays meet something, not all.
    EXPECT_GT(hits, 100);
    EXPECT_LT(hits, static_cast<int>(rays.size()));
    // Each object leaves its own world before the vector frees it; the worlds, declared earlier,
    // are destroyed after the objects.
    for (std::size_t i = 0; i < objects.size(); ++i)
        (i % 2 ? ours : library).removeCollisionObject(objects[i].get());
}

TEST_F(PhysicQueries, ARayBetweenEqualPointsHitsNothingAndLeavesTheOutputAlone)
{
    ASSERT_NE(Body(false, COLLISION_GROUP_STATIC, Box({2, 2, 2}), {0, 0, 0}), nullptr);
    CVector3 hit{7.0f, 8.0f, 9.0f};
    // Five millionths of a unit still count as equal points. The output was filled beforehand to
    // show that a miss does not write to it.
    EXPECT_FALSE(world.RayCast(0xFFFF, {0, 0, 0}, {0.000005f, 0, 0}, &hit));
    EXPECT_FLOAT_EQ(hit.x, 7.0f);
    EXPECT_FLOAT_EQ(hit.z, 9.0f);
    // The same box does stop a ray of ordinary length, so the miss above comes from the length.
    EXPECT_TRUE(world.RayCast(0xFFFF, {0, 0, -5}, {0, 0, 5}, &hit));
}

// Paths are given on the ground as x and z, and the rays run 0.1 above it. A width that is nearly
// zero yields the centre line alone; otherwise one line is added on each side, shifted by the full
// width and not by half.
TEST_F(PhysicQueries, PathRaysAreTheLineAndTheLineShiftedByTheWholeWidth)
{
    const SPathRays single = MakePathRays({0, 0}, {10, 0}, 0.0f);
    ASSERT_EQ(single.count, 1u);
    EXPECT_FLOAT_EQ(single.from[0].y, 0.1f);
    EXPECT_FLOAT_EQ(single.to[0].x, 10.0f);
    EXPECT_EQ(MakePathRays({0, 0}, {10, 0}, 0.000001f).count, 1u);

    const SPathRays wide = MakePathRays({0, 0}, {10, 0}, 2.0f);
    ASSERT_EQ(wide.count, 3u);
    // d = (10, 0) on the ground: the side (d.z, -d.x) points along -z.
    EXPECT_FLOAT_EQ(wide.from[1].z, -2.0f);
    EXPECT_FLOAT_EQ(wide.to[1].z, -2.0f);
    EXPECT_FLOAT_EQ(wide.from[2].z, 2.0f);
    EXPECT_FLOAT_EQ(wide.to[2].x, 10.0f);
    EXPECT_FLOAT_EQ(wide.to[2].y, 0.1f);
    // A path of no length keeps its offset unnormalised (zero).
    const SPathRays still = MakePathRays({1, 1}, {1, 1}, 2.0f);
    EXPECT_FLOAT_EQ(still.from[1].z, 1.0f);
}

TEST_F(PhysicQueries, WallsBesideThePathBlockItAtTheWholeWidth)
{
    // A thin wall along the path, 1.5 to the +z side, from x 4 to 6.
    ASSERT_NE(Body(false, COLLISION_GROUP_STATIC_WALL, Box({2.0f, 1.0f, 0.2f}), {5.0f, 0.0f, 1.5f}), nullptr);
    const CVector2 from{0, 0}, to{10, 0};
    struct SCase {
        float width;
        std::uint16_t mask;
        bool blocked;
    } const cases[] = {
        {0.0f, 0xFFFF, false}, {1.0f, 0xFFFF, false}, {1.5f, 0xFFFF, true},
        {2.0f, 0xFFFF, false}, {1.5f, 0x0001, false}, {1.5f, 0x0004, true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(world.IsPathBlocked(c.mask, from, to, c.width), c.blocked) << c.width << " " << c.mask;
    // Across the path itself: blocked at any width.
    ASSERT_NE(Body(false, COLLISION_GROUP_STATIC_WALL, Box({0.2f, 1.0f, 1.0f}), {8.0f, 0.0f, 0.0f}), nullptr);
    EXPECT_TRUE(world.IsPathBlocked(0xFFFF, from, to, 0.0f));
}

// Counts the lines drawn and remembers the alpha of the last one; the points are ignored.
class CLineLog final : public TestSupport::CNullDbgDraw {
public:
    void DrawLine(const CVector3&, const CVector3&, const CColor& color) override
    {
        ++lines;
        alpha = color.a;
    }
    int lines = 0;
    float alpha = 0.0f;
};

TEST_F(PhysicQueries, DebugDrawingOnlyWhenSwitchedOnAndGivenATarget)
{
    ASSERT_NE(Body(false, COLLISION_GROUP_STATIC, Box({1, 1, 1}), {0, 0, 0}), nullptr);
    CLineLog lines;
    // Drawing is off until it is switched on, even when a target is given.
    world.DebugDraw(&lines);
    EXPECT_EQ(lines.lines, 0);
    world.SetDebugDraw(true);
    world.DebugDraw(nullptr);
    world.DebugDraw(&lines);
    EXPECT_GE(lines.lines, 12); // a box's edges
    EXPECT_FLOAT_EQ(lines.alpha, 1.0f);
}

TEST(PhysicsMemory, BlocksKeepTheAlignmentAskedFor)
{
    // Alignment 1 asks for nothing special, and 64 and 128 go beyond what ordinary allocation
    // promises. PhysicsFree receives neither size nor alignment, so it must work from the pointer
    // alone.
    for (const int alignment : {1, 16, 64, 128}) {
        void* block = PhysicsAlloc(100, alignment);
        ASSERT_NE(block, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % static_cast<std::uintptr_t>(alignment), 0u) << alignment;
        // Writes all the bytes asked for before freeing, so a block that is too short, or
        // bookkeeping placed inside it, can come to light.
        std::memset(block, 0xAB, 100);
        PhysicsFree(block);
    }
    EXPECT_EQ(PhysicsAlloc(100, 24), nullptr); // not a power of two
    EXPECT_EQ(PhysicsAlloc(0, 16), nullptr);
    // Eight GiB: cut down to 32 bits this size would become 0, so it has to be refused while still
    // at full width.
    EXPECT_EQ(PhysicsAlloc(static_cast<std::size_t>(1) << 33, 16), nullptr);
    PhysicsFree(nullptr);
}

} // namespace
