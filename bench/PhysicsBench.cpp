// The server's physics step through the game's wrapper (its pair filter,
// dispatcher overrides and the contact pass after each sub-step) beside a
// plain library world with the same broadphase, solver and bodies; and the
// game's filtered closest-hit rays beside the library's plain callback over
// the same rays.
#include "bench/support/RatioReporter.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicFilter.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/physics/PhysicsMemory.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kActors = 300;
constexpr int kRays = 10000;
// The walls are 1 thick with centres at 30.5, so their inner faces stand exactly at 30. The floor
// is 62 wide and reaches 31, under the walls' outer faces.
constexpr float kHalfField = 30.0f;

// Plays the entity's part as the template argument of MakePhysicSide. It accepts every pair and
// merely counts contacts, so little besides the wrapper's own work is timed.
class CBenchOwner {
public:
    std::uint16_t GetId() const { return id; }
    void AddContact(CBenchOwner*, CPhysicBody*, CPhysicBody*, std::int32_t, bool, const CVector3&, const CVector3&)
    {
        ++contacts;
    }
    bool ShouldCollideWith(const CBenchOwner*) const { return true; }

    std::uint16_t id = 0;
    std::uint64_t contacts = 0;
};

// The same sequence on both sides.
struct SRandom {
    std::uint32_t state = 12345;
    float Next(float low, float high)
    {
        // Unsigned arithmetic wraps at 32 bits by definition, which gives the same sequence on
        // every platform.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, and dividing by 2^24
        // gives a fraction from 0 up to but not including 1. A shifted value of 8,388,608 is 0.5,
        // so Next(-4, 4) returns 0.
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// Size is the full extent, not half of it: the floor is 1 thick with its centre at -0.5, so its
// top lies at y = 0.
struct SBox {
    CVector3 size;
    CVector3 centre;
    std::int32_t group;
};

// A floor and four walls round the field.
const SBox kStatics[] = {
    {{2 * kHalfField + 2, 1, 2 * kHalfField + 2}, {0, -0.5f, 0}, COLLISION_GROUP_STATIC_GROUND},
    {{2 * kHalfField + 2, 3, 1}, {0, 1.5f, kHalfField + 0.5f}, COLLISION_GROUP_STATIC_WALL},
    {{2 * kHalfField + 2, 3, 1}, {0, 1.5f, -kHalfField - 0.5f}, COLLISION_GROUP_STATIC_WALL},
    {{1, 3, 2 * kHalfField + 2}, {kHalfField + 0.5f, 1.5f, 0}, COLLISION_GROUP_STATIC_WALL},
    {{1, 3, 2 * kHalfField + 2}, {-kHalfField - 0.5f, 1.5f, 0}, COLLISION_GROUP_STATIC_WALL},
};

CVector3 ActorStart(int i)
{
    const int side = 20;
    return {static_cast<float>(i % side) * 2.5f - 24.0f, 1.0f, static_cast<float>(i / side) * 2.5f - 18.0f};
}

struct SWrapperScene {
    SWrapperScene()
    {
        InstallPhysicsAllocHooks();
        world.CreateWorld();
        for (const SBox& box : kStatics) {
            CPhysicShape* shape = world.CreateBoxShape(box.size);
            world.CreateBody(false, box.group, 0, 0, shape, box.centre, CQuaternion::IDENTITY, 0, 0, 0, 1, 0, 0.5f, 0);
            // Drops the scene's own reference once the body is made. The capsule's is kept until
            // the destructor, because all the actors share that shape.
            shape->Release();
        }
        capsule = world.CreateCapsuleShape(0.4f, 1.8f);
        // Sized once, before any address is taken: growing the vector later would move the owners
        // and leave the bodies with dangling pointers.
        owners.resize(kActors);
        for (int i = 0; i < kActors; ++i) {
            CPhysicBody* body = world.CreateBody(true, COLLISION_GROUP_CHARACTERS, 0, 0, capsule, ActorStart(i),
                                                 CQuaternion::IDENTITY, 1, 0, 0, 1, 0, 0.5f, 0);
            owners[i].id = static_cast<std::uint16_t>(i);
            body->SetOwner(&owners[i]);
            actors.push_back(body);
        }
    }
    ~SWrapperScene()
    {
        // Walks a copy of the list, so that destroying a body may change the world's own list
        // without upsetting the loop. The capsule is released after the bodies that use it.
        for (CPhysicBody* body : std::vector<CPhysicBody*>(world.GetBodies()))
            world.DestroyBody(body);
        capsule->Release();
    }
    void Step()
    {
        for (CPhysicBody* body : actors)
            body->SetLinearVelocity({random.Next(-4, 4), 0, random.Next(-4, 4)});
        world.Step(1.0f / 30.0f, false, true, CPhysicWorld::kEveryEntity);
    }

    CPhysicWorld world{true, &MakePhysicSide<CBenchOwner>()};
    CPhysicShape* capsule = nullptr;
    std::vector<CBenchOwner> owners;
    std::vector<CPhysicBody*> actors;
    SRandom random;
};

// The library alone: no overlap filter, no dispatcher override, no tick callback.
struct SPlainScene {
    SPlainScene()
    {
        // Both scenes install the hooks, so the library's allocations take the same route on
        // either side of the comparison.
        InstallPhysicsAllocHooks();
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 50;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 50;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        // The field spans about 62 units, far inside these bounds, and the 305 bodies fit easily
        // within the 8,192 handles.
        broadphase = std::make_unique<btAxisSweep3>(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 8192);
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(btVector3(0, -9.8f, 0));
        for (const SBox& box : kStatics) {
            // btBoxShape takes half extents, hence the halving of the full size.
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(box.size.x, box.size.y, box.size.z) * 0.5f));
            Add(0.0f, shapes.back().get(), box.centre);
        }
        // Bullet's capsule height leaves out the round ends: 1.0 + 2 * 0.4 = 1.8, the height given
        // to the wrapper's capsule.
        shapes.push_back(std::make_unique<btCapsuleShape>(0.4f, 1.0f));
        for (int i = 0; i < kActors; ++i)
            actors.push_back(Add(1.0f, shapes.back().get(), ActorStart(i)));
    }
    // The members are destroyed in reverse order, bodies before the world, so the world must let
    // go of each body while it still exists.
    ~SPlainScene()
    {
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
    }
    btRigidBody* Add(float mass, btCollisionShape* shape, const CVector3& at)
    {
        btVector3 inertia(0, 0, 0);
        // Mass 0 marks a fixed body, which needs no inertia.
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        // The body reads its starting transform from the motion state and keeps a pointer to it,
        // so states has to outlive bodies.
        states.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z))));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
        info.m_friction = 0.5f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* body = bodies.back().get();
        // As the game's bodies: no turning, and no rolling friction then.
        body->setInvInertiaDiagLocal(btVector3(0, 0, 0));
        // Carries the zero inertia into the world-space tensor, which the solver uses; without it
        // the old tensor would still let the capsules turn.
        body->updateInertiaTensor();
        // Done before the body is added, because addRigidBody looks at this flag to choose the
        // collision group and mask.
        if (mass == 0)
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        world->addRigidBody(body);
        body->setGravity(btVector3(0, -9.8f, 0));
        body->forceActivationState(ACTIVE_TAG);
        return body;
    }
    void Step()
    {
        for (btRigidBody* body : actors) {
            // Drawn into named values, since the order in which function arguments are evaluated
            // is unspecified. With x always first, both scenes get the same velocities from the
            // same seed.
            const float x = random.Next(-4, 4);
            const float z = random.Next(-4, 4);
            body->setLinearVelocity(btVector3(x, 0, z));
            // Setting a velocity does not wake a body, and one that had fallen asleep would be
            // skipped and make the step look cheaper.
            body->forceActivationState(ACTIVE_TAG);
        }
        // Advances 1/30 of a second as two sub-steps of 1/60.
        world->stepSimulation(1.0f / 30.0f, 2, 1.0f / 60.0f);
    }

    // Declaration order is part of the design: each object is declared after those it points to,
    // so the world goes before the solver, broadphase, dispatcher and configuration it uses.
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btAxisSweep3> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btRigidBody*> actors;
    SRandom random;
};

void BM_WrapperServerStep(benchmark::State& state)
{
    SWrapperScene scene;
    // Thirty steps are one simulated second, run before timing starts so that the initial drop is
    // not measured.
    for (int i = 0; i < 30; ++i)
        scene.Step(); // settle on the floor
    for (auto _ : state)
        scene.Step();
    // A total that includes the settling steps and grows with the number of iterations; it is not
    // a figure per step.
    std::uint64_t contacts = 0;
    for (const CBenchOwner& owner : scene.owners)
        contacts += owner.contacts;
    state.counters["contacts"] = static_cast<double>(contacts);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_PlainLibraryStep(benchmark::State& state)
{
    SPlainScene scene;
    for (int i = 0; i < 30; ++i)
        scene.Step();
    for (auto _ : state)
        scene.Step();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

struct SRays {
    std::vector<CVector3> from, to;
    // Each instance starts from the same seed, so both ray benchmarks cast identical rays. At a
    // height of 0.9 they can meet the capsules, which reach from 0.1 to 1.9, and the walls, but
    // pass above the floor.
    SRays()
    {
        SRandom random;
        for (int i = 0; i < kRays; ++i) {
            from.push_back({random.Next(-kHalfField, kHalfField), 0.9f, random.Next(-kHalfField, kHalfField)});
            to.push_back({random.Next(-kHalfField, kHalfField), 0.9f, random.Next(-kHalfField, kHalfField)});
        }
    }
};

void BM_RayCastFiltered(benchmark::State& state)
{
    SWrapperScene scene;
    const SRays rays;
    for (auto _ : state) {
        int hits = 0;
        CVector3 hit;
        for (int i = 0; i < kRays; ++i)
            hits += scene.world.RayCastFiltered(0xFFFF, 0, 0, false, rays.from[i], rays.to[i], &hit) ? 1 : 0;
        // Uses the count, so the compiler cannot discard the casts as dead work.
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRays);
}

void BM_PlainClosestRay(benchmark::State& state)
{
    // The wrapper's scene again, queried through its underlying library world. Neither ray
    // benchmark steps it, so both meet the same bodies in the same places.
    SWrapperScene scene;
    const SRays rays;
    btDiscreteDynamicsWorld* world = scene.world.GetDynamicsWorld();
    for (auto _ : state) {
        int hits = 0;
        for (int i = 0; i < kRays; ++i) {
            const btVector3 from(rays.from[i].x, rays.from[i].y, rays.from[i].z);
            const btVector3 to(rays.to[i].x, rays.to[i].y, rays.to[i].z);
            // A fresh callback for every ray: it remembers the closest hit so far, and a reused
            // one would ignore anything farther along the next ray.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            // Sets all 16 low bits in group and mask, matching the 0xFFFF passed to
            // RayCastFiltered.
            callback.m_collisionFilterGroup = 0xFFFF;
            callback.m_collisionFilterMask = 0xFFFF;
            world->rayTest(from, to, callback);
            hits += callback.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRays);
}

BENCHMARK(BM_WrapperServerStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibraryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RayCastFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainClosestRay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs before any scene exists, so no library memory is allocated under one allocator and
    // freed under another.
    InstallPhysicsAllocHooks();
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A step counts as one item, so 1e3 gives milliseconds per step; the rays below use 1e9 for
    // nanoseconds each.
    const double wrapper = reporter.TimePerItem("BM_WrapperServerStep", 1e3);
    const double plain = reporter.TimePerItem("BM_PlainLibraryStep", 1e3);
    const double filtered = reporter.TimePerItem("BM_RayCastFiltered", 1e9);
    const double closest = reporter.TimePerItem("BM_PlainClosestRay", 1e9);
    std::printf("server step, %d capsules: wrapper %.3f ms, plain library %.3f ms, wrapper / plain %.2f\n", kActors,
                wrapper, plain, plain > 0 ? wrapper / plain : 0.0);
    // A time of 0 prints a ratio of 0.00 instead of dividing by it.
    std::printf("closest ray: filtered %.1f ns, plain %.1f ns, filtered / plain %.2f\n", filtered, closest,
                closest > 0 ? filtered / closest : 0.0);
    return 0;
}
