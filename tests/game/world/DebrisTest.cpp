// Debris on the recording device with the real physics library: the crate's
// fragments and their defaults, instances with a model and a body per
// fragment (all or none), the timed fade and deletion, the instance list's
// swap removal, shared loads, and frozen bodies across a step.

#include "tests/game/world/DebrisTestUtil.h"

#include "engine/scene/models/EngineModelWrapper.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

using namespace DebrisTest;

namespace {

// The label tells apart the many vectors checked in one test, and each axis is reported on its
// own.
void ExpectVector(const CVector3& actual, const CVector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// For unit quaternions the dot product is the cosine of half the angle between them, so 1 means
// the same rotation. The tolerance of 1e-4 lets through a difference of about 1.6 degrees.
void ExpectRotation(const CQuaternion& actual, const CQuaternion& expected, const char* what)
{
    // q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(actual.Dot(expected)), 1.0f, 1e-4f) << what;
}

CTransform Placement(const CVector3& position, float yaw)
{
    CQuaternion rotation;
    rotation.FromEuler(yaw, 0.0f, 0.0f);
    return {position, rotation, {1.0f, 1.0f, 1.0f}};
}

// Follows one crate from load to unload: the fragments' values first, then who holds the shapes
// and models, and at last that the final release gives everything back.
TEST_F(DebrisFixture, TheCrateKeepsTheFragmentsWithModelsAndReadsTheirKeys)
{
    const std::int32_t handle = manager->Acquire(kCrate);
    ASSERT_NE(handle, -1);
    const CDebris* crate = Resource(handle);
    ASSERT_NE(crate, nullptr);
    EXPECT_TRUE(crate->IsReady());
    EXPECT_EQ(crate->GetKind(), 25);
    ASSERT_EQ(crate->GetFragments().size(), 2u);

    const SDebrisFragment& slab = crate->GetFragments()[0];
    EXPECT_EQ(slab.model, models->Find(kShardA));
    EXPECT_FLOAT_EQ(slab.mass, 2.0f);
    EXPECT_FLOAT_EQ(slab.linearDamping, 0.1f);
    EXPECT_FLOAT_EQ(slab.angularDamping, 0.2f);
    EXPECT_FLOAT_EQ(slab.gravityFactor, 0.5f);
    EXPECT_FLOAT_EQ(slab.restitution, 0.25f);
    EXPECT_FLOAT_EQ(slab.friction, 0.8f);
    ExpectVector(slab.transform.position, {1.0f, 0.5f, 0.0f}, "slab position");
    ExpectRotation(slab.transform.rotation, {0.0f, 0.70710678f, 0.0f, 0.70710678f}, "slab rotation");
    ExpectVector(slab.centreOffset, {0.0f, 0.0f, 0.0f}, "slab centre");

    // The post has only a model and a position: everything else is the default.
    const SDebrisFragment& post = crate->GetFragments()[1];
    EXPECT_EQ(post.model, models->Find(kShardB));
    EXPECT_FLOAT_EQ(post.mass, 1.0f);
    EXPECT_FLOAT_EQ(post.linearDamping, 0.0f);
    EXPECT_FLOAT_EQ(post.angularDamping, 0.0f);
    EXPECT_FLOAT_EQ(post.gravityFactor, 1.0f);
    EXPECT_FLOAT_EQ(post.restitution, 0.0f);
    EXPECT_FLOAT_EQ(post.friction, 0.5f);
    ExpectVector(post.transform.position, {0.0f, 0.0f, -1.0f}, "post position");
    ExpectRotation(post.transform.rotation, CQuaternion::IDENTITY, "post rotation");
    ExpectVector(post.transform.scale, {1.0f, 1.0f, 1.0f}, "post scale");
    // The centre of the post's mesh lies one unit above its origin. The body is placed by the
    // centre and the model by the origin, so this offset links the two in the placement tests
    // below.
    ExpectVector(post.centreOffset, {0.0f, 1.0f, 0.0f}, "post centre");
    for (const SDebrisFragment& fragment : crate->GetFragments()) {
        ASSERT_NE(fragment.shape, nullptr);
        // With no instance made yet, the fragment is the only holder of its shape; each body
        // created from it adds one more reference.
        EXPECT_EQ(fragment.shape->GetRefCount(), 1);
        EXPECT_EQ(models->GetResource(fragment.model)->GetRefCount(), 1) << "one handle per fragment";
    }
    // A model that could not be loaded must not leave an entry behind in the model manager.
    EXPECT_EQ(models->Find("Models/Debris/Missing.mdl"), -1);

    // This was the only handle, so the crate unloads within the call, with no update in between.
    manager->Release(handle);
    EXPECT_EQ(manager->Find(kCrate), -1);
    EXPECT_EQ(models->Find(kShardA), -1) << "the unload gives the fragment models back";
    EXPECT_EQ(models->Find(kShardB), -1);
}

// A file counts as loaded once it can be read. Trouble with a single fragment only lowers the
// number of fragments, even down to none.
TEST_F(DebrisFixture, FilesThatLoadSucceedWhateverTheirFragmentsAndOthersFail)
{
    // A model without meshes gives no hull: its fragment is dropped and its model given back.
    const ModelTest::Bytes bare = Compile("node root -1 0 0 0\n");
    ASSERT_FALSE(bare.empty());
    // AllMissing has one fragment whose model does not exist and one that names no model. In Odd
    // the mass 1e39 is beyond the largest float, about 3.4e38, and a ROT_W of 0 with no other
    // rotation key describes no rotation.
    AddFiles({{"Models/Debris/Bare.mdl", FontTest::AsText(bare)},
              {"Debris/Bare.def", "*FRAGMENTS { { *MODEL \"Models/Debris/Bare.mdl\" } }"},
              {"Debris/NoFragments.def", "*NAME \"nothing\"\n"},
              {"Debris/AllMissing.def", "*FRAGMENTS { { *MODEL \"Models/Nope.mdl\" } { *MASS 4 } }"},
              {"Debris/Odd.def", "*FRAGMENTS { { *MODEL \"Models/Debris/ShardA.mdl\" *MASS 1e39 *ROT_W 0 } }"}});
    struct SCase {
        const char* name;
        bool loads;
        std::size_t fragments;
    } cases[] = {
        {"Debris/Missing.def", false, 0},
        {"Debris/NoFragments.def", true, 0},
        {"Debris/AllMissing.def", true, 0},
        {"Debris/Bare.def", true, 0},
        // Out-of-range values fall back to the defaults: mass 1, identity rotation.
        {"Debris/Odd.def", true, 1},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t handle = manager->Acquire(c.name);
        EXPECT_EQ(handle != -1, c.loads);
        if (handle == -1) {
            // Spawning must refuse both the failed handle and the name behind it.
            EXPECT_FALSE(manager->SpawnDebris(handle, CTransform(), {}, 1.0f, 1.0f, false));
            EXPECT_FALSE(manager->SpawnDebrisByName(c.name, CTransform(), {}, 1.0f, 1.0f, false));
            continue;
        }
        const CDebris* debris = Resource(handle);
        ASSERT_EQ(debris->GetFragments().size(), c.fragments);
        // Checked while the debris is still held: a rejected model is given back during the load,
        // not at the unload.
        EXPECT_EQ(models->Find("Models/Debris/Bare.mdl"), -1);
        for (const SDebrisFragment& fragment : debris->GetFragments()) {
            EXPECT_FLOAT_EQ(fragment.mass, 1.0f);
            ExpectRotation(fragment.transform.rotation, CQuaternion::IDENTITY, "rotation");
        }
        // Its instances have a piece per kept fragment, none at all included.
        EXPECT_TRUE(manager->SpawnDebris(handle, CTransform(), {}, 1.0f, 1.0f, false));
        // The newest spawn is at the back of the list. Those of the earlier cases are still in
        // front of it, because nothing here calls Update.
        EXPECT_EQ(manager->GetTimedDebris().back().instance->GetPieces().size(), c.fragments);
        manager->Release(handle);
    }
    EXPECT_EQ(models->Find("Models/Nope.mdl"), -1);
    // Clears the instances that the loop left behind, which have kept their debris alive since its
    // handle was released.
    manager->DeleteTimedDebris();
    EXPECT_TRUE(manager->GetInstances().empty());
}

TEST_F(DebrisFixture, EachPieceHasABodyAndAModelPlacedUnderTheSpawnTransform)
{
    // Tipped over about X, so that the post's centre offset turns with it.
    CTransform spawn = Placement({10.0f, 2.0f, 5.0f}, 0.0f);
    // The angle is in radians, a quarter turn that takes +Y to +Z and +Z to -Y.
    spawn.rotation.FromAxisAngle({1.0f, 0.0f, 0.0f}, 1.5707964f);
    const std::size_t bodiesBefore = world.GetBodies().size();
    const std::size_t modelsBefore = models->GetInstances().size();
    struct SCase {
        bool projectile;
        std::int32_t group;
    } cases[] = {{false, COLLISION_GROUP_DEBRIS}, {true, COLLISION_GROUP_PROJECTILE_DEBRIS}};
    // The instance dies at the end of each round, so the second case starts from the same body and
    // model counts as the first.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.projectile);
        InstanceRef instance(manager->CreateInstanceByName(kCrate, spawn, c.projectile));
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->IsBound());
        const CDebris* crate = instance->GetDebris();
        ASSERT_NE(crate, nullptr);
        EXPECT_EQ(crate->GetRefCount(), 1) << "the name's handle went back; the instance keeps its own";
        ASSERT_EQ(instance->GetPieces().size(), 2u);
        EXPECT_EQ(world.GetBodies().size(), bodiesBefore + 2);
        EXPECT_EQ(models->GetInstances().size(), modelsBefore + 2);
        for (std::size_t i = 0; i < 2; ++i) {
            const SDebrisPiece& piece = instance->GetPieces()[i];
            const SDebrisFragment& fragment = crate->GetFragments()[i];
            CTransform placed;
            // The result goes into the first argument, with the fragment's transform taken as
            // local to the spawn. The slab at (1, 0.5, 0) tips to (1, 0, 0.5) and lands at (11, 2,
            // 5.5).
            spawn.Combine(placed, fragment.transform);
            ASSERT_NE(piece.body, nullptr);
            ASSERT_NE(piece.model, nullptr);
            EXPECT_TRUE(piece.body->IsDynamic());
            EXPECT_EQ(piece.body->GetCollisionGroup(), c.group);
            EXPECT_EQ(piece.body->GetFlags(), 8u);
            // The same shape object, not a copy of it: all instances of a crate collide with the
            // hull built at load.
            EXPECT_EQ(piece.body->GetShape(), fragment.shape);
            EXPECT_FLOAT_EQ(piece.body->GetMass(), fragment.mass);
            EXPECT_FLOAT_EQ(piece.body->GetRigidBody()->getFriction(), fragment.friction);
            ExpectVector(piece.body->GetPosition(), placed.position, "body position");
            ExpectRotation(piece.body->GetRotation(), placed.rotation, "body rotation");
            // The model's origin sits where the body's centre leaves it.
            const CVector3 origin = placed.position - placed.rotation.Rotate(fragment.centreOffset);
            // The post's body stands at (10, 2, 5) + (0, 1, 0) = (10, 3, 5). Taking off the turned
            // offset (0, 0, 1) leaves the origin at (10, 3, 4). The slab's offset is zero, so it
            // could not show a mistake here.
            if (i == 1) {
                // The post's place (0, 0, -1) tips to (0, 1, 0), its centre (0, 1, 0) to (0, 0, 1).
                ExpectVector(origin, {10.0f, 3.0f, 4.0f}, "the post's origin");
            }
            // Pending, previous and node position must all agree from the start; otherwise the
            // first interpolated frame would sweep the piece in from somewhere else.
            ExpectVector(piece.model->GetPendingTransform().position, origin, "model position");
            ExpectVector(piece.model->GetPreviousTransform().position, origin, "placed at once");
            ExpectVector(piece.model->GetNode()->GetLocalTransform().position, origin, "node placed");
            ExpectRotation(piece.model->GetPendingTransform().rotation, placed.rotation, "model rotation");
            const CColor& tint = piece.model->GetPendingObjectColor();
            EXPECT_TRUE(tint.r == 0.0f && tint.g == 0.0f && tint.b == 0.0f && tint.a == 1.0f);
        }
        EXPECT_EQ(manager->GetInstances().size(), 1u);
        EXPECT_TRUE(manager->GetTimedDebris().empty()) << "created, not spawned";
    }
    // Gone with its instance: bodies, models, the list entry and the resource.
    EXPECT_EQ(world.GetBodies().size(), bodiesBefore);
    EXPECT_EQ(models->GetInstances().size(), modelsBefore);
    EXPECT_TRUE(manager->GetInstances().empty());
    EXPECT_EQ(manager->Find(kCrate), -1);
}

// Creation is all or nothing. The failure is forced on the second piece, so that a finished first
// piece has to be undone.
TEST_F(DebrisFixture, AnInstanceThatCannotMakeEveryPieceKeepsNone)
{
    const std::int32_t handle = manager->Acquire(kCrate);
    ASSERT_NE(handle, -1);
    // Fill the simulation but for one body: the slab fits, the post does not.
    CPhysicShape* grain = world.CreateSphereShape(0.1f);
    std::vector<CPhysicBody*> filler;
    // Stops with exactly one place free: the loop goes on only while one more body would still
    // leave the count below the limit.
    while (world.GetSimulatedBodyCount() + 1 < CPhysicWorld::kMaxSimulatedBodies) {
        const auto n = static_cast<float>(filler.size());
        // The small spheres stand 3 units apart in rows of 100, so that none touch: number 250
        // goes to x = 150, z = 6.
        CPhysicBody* body = world.CreateBody(false, COLLISION_GROUP_STATIC_GROUND, 0, 0, grain,
                                             {std::fmod(n, 100.0f) * 3.0f, 50.0f, std::floor(n / 100.0f) * 3.0f},
                                             CQuaternion::IDENTITY, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0);
        // A refused body would leave the count unchanged, and the loop would never end.
        ASSERT_NE(body, nullptr);
        filler.push_back(body);
    }
    // Counted after the filling, so any piece left over from the failed attempts shows as a
    // difference.
    const std::size_t bodiesBefore = world.GetBodies().size();
    const std::size_t modelsBefore = models->GetInstances().size();

    EXPECT_EQ(manager->CreateInstance(handle, CTransform(), false), nullptr);
    EXPECT_FALSE(manager->SpawnDebris(handle, CTransform(), {}, 1.0f, 2.0f, false));
    EXPECT_EQ(world.GetBodies().size(), bodiesBefore) << "the slab's body went again";
    EXPECT_EQ(models->GetInstances().size(), modelsBefore) << "so did its model";
    EXPECT_TRUE(manager->GetInstances().empty());
    EXPECT_TRUE(manager->GetTimedDebris().empty());
    EXPECT_EQ(Resource(handle)->GetRefCount(), 1) << "the failed instances gave their references back";

    // With the places free again the same handle gives a whole instance, so the failure left no
    // lasting mark on the resource.
    for (CPhysicBody* body : filler)
        world.DestroyBody(body);
    grain->Release();
    InstanceRef whole(manager->CreateInstance(handle, CTransform(), false));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->GetPieces().size(), 2u);
    manager->Release(handle);
}

// Opacity as each update sees it: 1 - the dissolve amount it leaves pending.
float Opacity(const CDebrisInstance& instance) { return 1.0f - instance.GetPieces()[0].model->GetPendingDissolve(); }

// The opacity follows the time left before an update takes off its own dt. With 3 seconds in steps
// of 0.25, update 11 still sees 0.5 and shows 1, update 12 sees 0.25 and shows 0.5, and update 13
// finds nothing left and deletes. All times and steps are exact binary fractions, so rounding
// cannot shift the count.
TEST_F(DebrisFixture, TimedDebrisFadesOverItsLastHalfSecondAndGoesAfterItsTime)
{
    struct SCase {
        float lifetime;
        float dt;
        std::vector<float> opacities; // one per update that still finds the instance
    } cases[] = {
        {3.0f, 0.25f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0.5f}},
        // Shorter than the fade: it fades from the first update on.
        {0.375f, 0.125f, {1.0f, 2.0f / 3.0f, 1.0f / 3.0f}},
        {0.5f, 0.25f, {1.0f, 0.5f}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.lifetime);
        ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, CTransform(), {0.0f, -1.0f, 0.0f}, 1.0f, c.lifetime, false));
        ASSERT_EQ(manager->GetTimedDebris().size(), 1u);
        // The fade never exceeds the lifetime. For 0.375 seconds it is 0.375, which gives 1, 2/3
        // and 1/3 instead of starting partly dissolved at 0.75.
        EXPECT_FLOAT_EQ(manager->GetTimedDebris()[0].fadeTime, std::min(c.lifetime, 0.5f));
        // This pointer is good only while the timed list still has its entry, which is why the
        // loop below leaves before reading the opacity once the list is empty.
        const CDebrisInstance* instance = manager->GetTimedDebris()[0].instance;
        std::size_t updates = 0;
        // The limit of 100 ends the test if the debris never expires.
        while (!manager->GetTimedDebris().empty() && updates < 100) {
            manager->Update(c.dt);
            if (manager->GetTimedDebris().empty())
                break;
            ASSERT_LT(updates, c.opacities.size());
            EXPECT_NEAR(Opacity(*instance), c.opacities[updates], 1e-4f) << "update " << updates;
            ++updates;
        }
        // The instance is deleted on the first update after its time ran out.
        EXPECT_EQ(updates, c.opacities.size());
        EXPECT_TRUE(manager->GetInstances().empty());
        // A spawn by name leaves no handle behind, so the resource unloads together with its only
        // instance.
        EXPECT_EQ(manager->Find(kCrate), -1);
    }
}

TEST_F(DebrisFixture, NoLifetimeIsDeletedAtTheNextUpdateBeforeAnyPieceUpdate)
{
    const std::size_t bodiesBefore = world.GetBodies().size();
    // Comparisons with NaN are false, so a simple check for a time at or below zero would keep
    // such debris forever. It must go like the other two.
    for (float lifetime : {0.0f, -1.0f, std::nanf("")}) {
        SCOPED_TRACE(lifetime);
        ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, CTransform(), {}, 1.0f, lifetime, false));
        // A later spawn with time left keeps its place and gets its update.
        ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, CTransform(), {}, 1.0f, 2.0f, false));
        // Taken at index 1, behind the entry that is about to expire; after the update the same
        // pointer is expected at index 0.
        CDebrisInstance* survivor = manager->GetTimedDebris()[1].instance;
        const Engine::CEngineModelWrapper* model = survivor->GetPieces()[0].model;
        // Moves the bodies first, so that the update has a new place to aim the survivor's model
        // at.
        Step();
        manager->Update(0.1f);
        ASSERT_EQ(manager->GetTimedDebris().size(), 1u);
        EXPECT_EQ(manager->GetTimedDebris()[0].instance, survivor);
        // 2.0 less a single dt of 0.1: deleting the entry in front neither skips the survivor nor
        // updates it twice.
        EXPECT_NEAR(manager->GetTimedDebris()[0].timeLeft, 1.9f, 1e-5f);
        EXPECT_TRUE(model->IsTransformDirty()) << "the survivor's model was aimed at its body";
        ASSERT_EQ(manager->GetInstances().size(), 1u);
        // The manager's full instance list closed its gap as well, and the survivor's stored index
        // was corrected with it.
        EXPECT_EQ(survivor->GetIndex(), 0u);
        // Empties the list for the next lifetime, whose survivor is again looked up at index 1.
        manager->DeleteTimedDebris();
        EXPECT_EQ(world.GetBodies().size(), bodiesBefore);
    }
}

// Each instance stores its place in the manager's list, so a removal has to correct the index of
// the one it moves. The order of the list is not kept.
TEST_F(DebrisFixture, RemovingAnInstanceMovesTheLastIntoItsPlace)
{
    const std::int32_t handle = manager->Acquire(kCrate);
    ASSERT_NE(handle, -1);
    {
        // A single instance is both the one removed and the last, so here the swap meets itself.
        InstanceRef only(manager->CreateInstance(handle, CTransform(), false));
        ASSERT_NE(only, nullptr);
        EXPECT_EQ(only->GetIndex(), 0u);
    }
    EXPECT_TRUE(manager->GetInstances().empty());

    InstanceRef first(manager->CreateInstance(handle, CTransform(), false));
    InstanceRef second(manager->CreateInstance(handle, CTransform(), false));
    InstanceRef third(manager->CreateInstance(handle, CTransform(), false));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(third->GetIndex(), 2u);
    // The list goes from first, second, third to third, second: the third moves from index 2 to 0,
    // and the second stays where it is.
    first.reset();
    ASSERT_EQ(manager->GetInstances().size(), 2u);
    EXPECT_EQ(manager->GetInstances()[0], third.get());
    EXPECT_EQ(third->GetIndex(), 0u);
    EXPECT_EQ(manager->GetInstances()[1], second.get());
    EXPECT_EQ(second->GetIndex(), 1u);
    // The last place is simply dropped.
    second.reset();
    ASSERT_EQ(manager->GetInstances().size(), 1u);
    EXPECT_EQ(manager->GetInstances()[0], third.get());
    EXPECT_EQ(third->GetIndex(), 0u);
    third.reset();
    manager->Release(handle);
}

// An instance that was never listed must not go through the swap removal. Taken for index 0, it
// would push out the first instance and put the second in its place.
TEST_F(DebrisFixture, AFailedInstanceLeavesTheListedOnesAlone)
{
    const std::int32_t handle = manager->Acquire(kCrate);
    ASSERT_NE(handle, -1);
    InstanceRef first(manager->CreateInstance(handle, CTransform(), false));
    InstanceRef second(manager->CreateInstance(handle, CTransform(), false));
    ASSERT_TRUE(first && second);
    // A handle with no resource behind it: the instance is made, fails to
    // bind and is deleted without ever having been listed at index 0.
    EXPECT_EQ(manager->CreateInstance(handle + 40, CTransform(), false), nullptr);
    EXPECT_FALSE(manager->SpawnDebris(handle + 40, CTransform(), {}, 1.0f, 1.0f, false));
    ASSERT_EQ(manager->GetInstances().size(), 2u);
    EXPECT_EQ(manager->GetInstances()[0], first.get());
    EXPECT_EQ(manager->GetInstances()[1], second.get());
    EXPECT_EQ(first->GetIndex(), 0u);
    EXPECT_EQ(second->GetIndex(), 1u);
    // One reference for the handle and one for each of the two living instances; the failed
    // attempts added none.
    EXPECT_EQ(Resource(handle)->GetRefCount(), 3);
    first.reset();
    second.reset();
    EXPECT_TRUE(manager->GetInstances().empty());
    manager->Release(handle);
}

// The lifetimes differ, 0.5 and 1 second, so that the shared resource is seen with two holders,
// then one, then none.
TEST_F(DebrisFixture, TwoSpawnsShareOneLoadAndEachHoldsAReference)
{
    ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, CTransform(), {}, 1.0f, 0.5f, false));
    ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, Placement({3.0f, 0.0f, 0.0f}, 0.0f), {}, 1.0f, 1.0f, true));
    const std::int32_t handle = manager->Find(kCrate);
    ASSERT_NE(handle, -1);
    const CDebris* crate = Resource(handle);
    // One reference for each instance. The handles taken to look up the name have already gone
    // back.
    EXPECT_EQ(crate->GetRefCount(), 2);
    ASSERT_EQ(manager->GetTimedDebris().size(), 2u);
    EXPECT_EQ(manager->GetTimedDebris()[0].instance->GetDebris(), crate);
    EXPECT_EQ(manager->GetTimedDebris()[1].instance->GetDebris(), crate);
    // Both instances' bodies share the fragment's shape.
    EXPECT_EQ(crate->GetFragments()[0].shape->GetRefCount(), 3);

    // The first runs out; the resource stays for the second.
    for (int i = 0; i < 3; ++i)
        manager->Update(0.25f);
    // With steps of 0.25 the first spawn reaches zero on the second update and is deleted on the
    // third, when the other still has 0.25 left.
    ASSERT_EQ(manager->GetTimedDebris().size(), 1u);
    EXPECT_EQ(manager->Find(kCrate), handle);
    EXPECT_EQ(crate->GetRefCount(), 1);
    EXPECT_TRUE(crate->IsReady());
    // The second spawn reaches zero on the fourth update overall and goes on the fifth; the sixth
    // runs on an empty list.
    for (int i = 0; i < 3; ++i)
        manager->Update(0.25f);
    EXPECT_TRUE(manager->GetTimedDebris().empty());
    EXPECT_EQ(manager->Find(kCrate), -1);
}

// The same three steps are run twice, frozen and restored. The second run shows that the stillness
// in the first came from the freeze and not from bodies at rest.
TEST_F(DebrisFixture, FrozenDebrisStaysStillAcrossAStepAndMovesWhenRestored)
{
    ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, Placement({0.0f, 3.0f, 0.0f}, 0.0f), {0.0f, 2.0f, 0.5f}, 5.0f,
                                           5.0f, false));
    const CDebrisInstance* instance = manager->GetTimedDebris()[0].instance;
    // One step first, so that the bodies are already under way when they are frozen.
    Step();
    std::vector<CVector3> before;
    for (const SDebrisPiece& piece : instance->GetPieces())
        before.push_back(piece.body->GetPosition());

    manager->FreezeAll();
    Step(3);
    for (std::size_t i = 0; i < before.size(); ++i)
        ExpectVector(instance->GetPieces()[i].body->GetPosition(), before[i], "frozen");

    manager->RestoreAll();
    Step(3);
    // The threshold is ten times the tolerance of the frozen check, so a drift too small to fail
    // that one cannot pass here as movement.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_GT((instance->GetPieces()[i].body->GetPosition() - before[i]).Length(), 1e-3f) << i;
}

// Bodies move in physics steps and models are drawn between updates. Each update makes the body's
// place the new target and keeps the earlier one as the start for the interpolation.
TEST_F(DebrisFixture, ModelsFollowTheirBodiesThroughUpdateAndInterpolation)
{
    ASSERT_TRUE(manager->SpawnDebrisByName(kCrate, Placement({0.0f, 3.0f, 0.0f}, 0.4f), {0.0f, 2.0f, 0.5f}, 5.0f,
                                           5.0f, false));
    const CDebrisInstance* instance = manager->GetTimedDebris()[0].instance;
    // Sets the starting place before the steps; without it there would be no earlier target to
    // measure the movement from.
    manager->Update(1.0f / 30.0f);
    Step(4);
    manager->Update(1.0f / 30.0f);
    for (const SDebrisPiece& piece : instance->GetPieces()) {
        const CQuaternion rotation = piece.body->GetRotation();
        // The same relation as at creation, now with the body's current rotation: the offset turns
        // with the piece as it tumbles.
        const CVector3 target = piece.body->GetPosition() - rotation.Rotate(piece.centreOffset);
        ExpectVector(piece.model->GetPendingTransform().position, target, "target");
        ExpectRotation(piece.model->GetPendingTransform().rotation, rotation, "target rotation");
        const CVector3 from = piece.model->GetPreviousTransform().position;
        EXPECT_GT((target - from).Length(), 1e-3f) << "the bodies moved over the steps";
    }
    // The second argument is the fraction of the way from the previous to the pending place, so
    // 0.5 must put the node at their midpoint.
    manager->Interpolate(0.01f, 0.5f);
    for (const SDebrisPiece& piece : instance->GetPieces()) {
        const CTransform& from = piece.model->GetPreviousTransform();
        const CTransform& to = piece.model->GetPendingTransform();
        ExpectVector(piece.model->GetNode()->GetLocalTransform().position, (from.position + to.position) * 0.5f,
                     "half way");
    }
    // Nothing is checked afterwards; drawing the interpolated pieces only has to run through.
    manager->Render();
}

// Shuts down with a handle and two spawns still open, so the teardown cannot count on its users
// having let go first.
TEST_F(DebrisFixture, ShutdownDeletesTheTimedDebrisAndReleasesEveryResource)
{
    const std::size_t bodiesBefore = world.GetBodies().size();
    const std::int32_t held = manager->Acquire(kCrate);
    ASSERT_NE(held, -1);
    ASSERT_TRUE(manager->SpawnDebris(held, CTransform(), {}, 1.0f, 10.0f, false));
    ASSERT_TRUE(manager->SpawnDebris(held, CTransform(), {}, 1.0f, 10.0f, true));
    // Two instances of two pieces each make four bodies.
    EXPECT_EQ(world.GetBodies().size(), bodiesBefore + 4);

    manager->Shutdown();
    EXPECT_TRUE(manager->GetTimedDebris().empty());
    EXPECT_TRUE(manager->GetInstances().empty());
    EXPECT_EQ(world.GetBodies().size(), bodiesBefore);
    EXPECT_EQ(models->Find(kShardA), -1) << "the held crate was unloaded too";
    // Releasing a handle that outlived its resource must answer 0 instead of reaching for the
    // crate that is gone.
    EXPECT_EQ(manager->Release(held), 0) << "a handle kept past the shutdown is gone";
}

} // namespace
