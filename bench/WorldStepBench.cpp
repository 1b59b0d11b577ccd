// Leaves out every game component and the shipped content (a bench-only physics
// class, definitions that read no keys): not the game's server step, which is
// bench/ContentStepBench. The world's tick: four players and 300
// always-updated entities with capsule bodies moving in a walled room,
// CWorld::Update per 1/30 s beside the physics library's own step of the same
// bodies in a plain world (same broadphase and solver); and the client states
// for four clients beside copying the same snapshots.
#include "bench/support/ChurnWorld.h"
#include "bench/support/RatioReporter.h"
#include "game/session/Snapshot.h"
#include "game/world/PlayerList.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "game/world/physics/PhysicsMemory.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kActors = 300;
constexpr int kClients = 4;
constexpr float kHalfField = 30.0f;
constexpr float kTick = 1.0f / 30.0f;

// Each scene has its own generator starting from the same state, so both draw the same sequence of
// velocities.
struct SRandom {
    std::uint32_t state = 12345;
    float Next(float low, float high)
    {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give a fraction from 0 to just under 1: a shifted state of
        // 8388608 is 0.5, which for -4 and 4 returns 0.
        return low + (high - low) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

struct SBox {
    CVector3 size;
    CVector3 centre;
    std::int32_t group;
};

// The floor is 1 thick with its top at y = 0. The walls are centred 30.5 out and 1 thick, so their
// inner faces lie at 30, and the extra 2 in length closes the corners.
const SBox kStatics[] = {
    {{2 * kHalfField + 2, 1, 2 * kHalfField + 2}, {0, -0.5f, 0}, COLLISION_GROUP_STATIC_GROUND},
    {{2 * kHalfField + 2, 3, 1}, {0, 1.5f, kHalfField + 0.5f}, COLLISION_GROUP_STATIC_WALL},
    {{2 * kHalfField + 2, 3, 1}, {0, 1.5f, -kHalfField - 0.5f}, COLLISION_GROUP_STATIC_WALL},
    {{1, 3, 2 * kHalfField + 2}, {kHalfField + 0.5f, 1.5f, 0}, COLLISION_GROUP_STATIC_WALL},
    {{1, 3, 2 * kHalfField + 2}, {-kHalfField - 0.5f, 1.5f, 0}, COLLISION_GROUP_STATIC_WALL},
};

// Twenty to a row, 2.5 apart: actor 0 starts at x -24, z -18 and actor 299 at x 23.5, z 17, inside
// the walls at 30. At y 1 a capsule 1.8 tall hangs 0.1 above the floor.
CVector3 ActorStart(int i)
{
    const int side = 20;
    return {static_cast<float>(i % side) * 2.5f - 24.0f, 1.0f, static_cast<float>(i / side) * 2.5f - 18.0f};
}

// A physics component with a capsule body in the world's physics world.
class CBodyPhysic final : public CComponentPhysic {
public:
    CBodyPhysic(CEntity* entity, const IComponentDef* def) : CComponentPhysic(entity, def) {}
    // Takes the body out of its world but leaves its pointer in bodies, so that list must not be
    // used once the entities are gone; Stop clears it first.
    ~CBodyPhysic() override
    {
        if (own != nullptr)
            own->GetWorld()->DestroyBody(own);
    }
    bool PostInit() override
    {
        CPhysicWorld* physics = Bench::ChurnWorld().GetPhysicWorld();
        CPhysicShape* capsule = physics->CreateCapsuleShape(0.4f, 1.8f);
        own = physics->CreateBody(true, COLLISION_GROUP_CHARACTERS, 0, 0, capsule, GetEntity()->GetPosition(),
                                  CQuaternion::IDENTITY, 1, 0, 0, 1, 0, 0.5f, 0);
        capsule->Release();
        if (own == nullptr)
            return false;
        own->SetOwner(GetEntity());
        bodies.push_back(own);
        return true;
    }
    // Shared by the instances so that Step can drive the bodies without going through the
    // entities. The pointers are borrowed.
    static std::vector<CPhysicBody*> bodies;

private:
    CPhysicBody* own = nullptr;
};
std::vector<CPhysicBody*> CBodyPhysic::bodies;

// The clients see the actors: their physics has a part on the client.
class CNetworkedPhysicDef final : public IComponentDef {
public:
    explicit CNetworkedPhysicDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }
    bool HasClientPart() const override { return true; }
};

IComponentDef* MakeNetworkedPhysicDef(CArchetypeManager* manager) { return new CNetworkedPhysicDef(manager); }

struct SWorldScene {
    bool Start()
    {
        if (!Bench::StartChurnWorld(data))
            return false;
        // Both constructors are registered before the first entity is created, so that the actors
        // get a CBodyPhysic and a definition with a client part.
        SetComponentConstructor(COMPONENT_PHYSIC, &Bench::MakeChurnComponent<CBodyPhysic>);
        SetComponentDefConstructor(COMPONENT_PHYSIC, &MakeNetworkedPhysicDef);
        CWorld& world = Bench::ChurnWorld();
        if (!world.Init(1, nullptr))
            return false;
        CPhysicWorld* physics = world.GetPhysicWorld();
        for (const SBox& box : kStatics) {
            CPhysicShape* shape = physics->CreateBoxShape(box.size);
            walls.push_back(physics->CreateBody(false, box.group, 0, 0, shape, box.centre, CQuaternion::IDENTITY, 0, 0,
                                                0, 1, 0, 0.5f, 0));
            shape->Release();
        }
        for (std::uint32_t slot = 0; slot < kClients; ++slot)
            world.GetPlayerManager()->SetPlayerState(slot, PLAYER_STATE_ACTIVE);
        CEntityManager& entities = *world.GetEntityManager();
        for (int i = 0; i < kActors; ++i) {
            const CHandle<CEntity> made = entities.CreateEntity(2, Bench::Churn(), ActorStart(i), CVector3(), {}, -1,
                                                                CComponentParamsMap(), 0, false, 0, 0);
            if (!made.IsValid())
                return false;
        }
        // A valid entity handle does not prove that PostInit made a body, so the bodies are
        // counted too.
        return static_cast<int>(CBodyPhysic::bodies.size()) == kActors;
    }
    void Step()
    {
        // Fresh horizontal velocities keep the bodies moving from step to step; y is reset to 0,
        // so falling speed does not build up across ticks. The braces evaluate x before z.
        for (CPhysicBody* body : CBodyPhysic::bodies)
            body->SetLinearVelocity({random.Next(-4, 4), 0, random.Next(-4, 4)});
        Bench::ChurnWorld().Update(kTick);
    }

    // Destroyed before the world goes: it does not own what was made on it by hand.
    void Stop()
    {
        for (CPhysicBody* wall : walls)
            if (wall != nullptr)
                wall->GetWorld()->DestroyBody(wall);
        walls.clear();
        CBodyPhysic::bodies.clear();
        Bench::ChurnWorld().Clear();
    }

    Bench::SChurnDataRoot data{"worldstep"};
    std::vector<CPhysicBody*> walls;
    SRandom random;
};

SWorldScene& WorldScene()
{
    static SWorldScene scene;
    static const bool started = scene.Start();
    if (!started)
        std::fprintf(stderr, "the world scene did not build\n");
    return scene;
}

// The library alone, with the same broadphase, solver and bodies.
struct SPlainScene {
    SPlainScene()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 50;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 50;
        configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
        dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
        broadphase = std::make_unique<btAxisSweep3>(btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 8192);
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                          configuration.get());
        world->setGravity(btVector3(0, -9.8f, 0));
        for (const SBox& box : kStatics) {
            // btBoxShape takes half extents: the floor's 62 x 1 x 62 becomes 31 x 0.5 x 31.
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(box.size.x, box.size.y, box.size.z) * 0.5f));
            Add(0.0f, shapes.back().get(), box.centre);
        }
        // The library's height leaves out the two caps: 1.0 + 2 * 0.4 = 1.8, the height given to
        // CreateCapsuleShape. The actors share this one shape.
        shapes.push_back(std::make_unique<btCapsuleShape>(0.4f, 1.0f));
        for (int i = 0; i < kActors; ++i)
            actors.push_back(Add(1.0f, shapes.back().get(), ActorStart(i)));
    }
    ~SPlainScene()
    {
        // The bodies vector is declared after world and so is destroyed before it; a body still
        // registered then would leave the world with a dangling pointer.
        for (auto& body : bodies)
            world->removeRigidBody(body.get());
    }
    btRigidBody* Add(float mass, btCollisionShape* shape, const CVector3& at)
    {
        btVector3 inertia(0, 0, 0);
        if (mass > 0)
            shape->calculateLocalInertia(mass, inertia);
        // The body keeps only a raw pointer to its motion state, so states owns it for the scene's
        // lifetime.
        states.push_back(
            std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z))));
        btRigidBody::btRigidBodyConstructionInfo info(mass, states.back().get(), shape, inertia);
        info.m_friction = 0.5f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* body = bodies.back().get();
        // Zero inverse inertia keeps contacts from turning the capsules, so they stay upright. The
        // world-space tensor is derived from it and has to be recomputed after the change.
        body->setInvInertiaDiagLocal(btVector3(0, 0, 0));
        body->updateInertiaTensor();
        if (mass == 0)
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        world->addRigidBody(body);
        // Comes after addRigidBody, which gives a moving body the world's gravity; a value set
        // earlier would be overwritten.
        body->setGravity(btVector3(0, -9.8f, 0));
        body->forceActivationState(ACTIVE_TAG);
        return body;
    }
    void Step()
    {
        for (btRigidBody* body : actors) {
            // Drawn in two statements because the evaluation order of function arguments is not
            // fixed, and x has to come first as in SWorldScene::Step.
            const float x = random.Next(-4, 4);
            const float z = random.Next(-4, 4);
            body->setLinearVelocity(btVector3(x, 0, z));
            // Setting a velocity does not wake a sleeping body.
            body->forceActivationState(ACTIVE_TAG);
        }
        // The 1/30 s tick is cut into two fixed substeps of 1/60 s, the most this call allows.
        world->stepSimulation(kTick, 2, 1.0f / 60.0f);
    }

    // Declared in order of dependence: members are destroyed in reverse, so the world goes before
    // the solver, broadphase, dispatcher and configuration it points to.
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

void BM_WorldUpdate(benchmark::State& state)
{
    SWorldScene& scene = WorldScene();
    // Thirty untimed steps, one simulated second, let the capsules land and contacts form before
    // timing starts.
    for (int i = 0; i < 30; ++i)
        scene.Step();
    for (auto _ : state)
        scene.Step();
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

void BM_WriteClientStates(benchmark::State& state)
{
    // Called for its effect: the world is built here if a benchmark filter left out
    // BM_WorldUpdate.
    WorldScene();
    CWorld& world = Bench::ChurnWorld();
    std::array<CSnapshot, kClients> snapshots;
    std::array<CSnapshot, kClients> previous;
    std::uint16_t tick = 0;
    for (auto _ : state) {
        ++tick;
        for (int slot = 0; slot < kClients; ++slot) {
            // The previous snapshot is empty on the first pass and afterwards holds what was last
            // written for the same slot.
            world.WriteClientState(tick, 0, 0, 0, static_cast<std::uint8_t>(slot), snapshots[slot], &previous[slot]);
            benchmark::DoNotOptimize(snapshots[slot]);
        }
        // Part of the timed work: four snapshots are copied on each pass in addition to being
        // written. The world is not stepped, so the actors stand still between passes.
        previous = snapshots;
    }
    state.counters["states"] = static_cast<double>(snapshots[0].GetEntityStateMap().size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_CopySnapshots(benchmark::State& state)
{
    WorldScene();
    CWorld& world = Bench::ChurnWorld();
    std::array<CSnapshot, kClients> source;
    for (int slot = 0; slot < kClients; ++slot)
        world.WriteClientState(1, 0, 0, 0, static_cast<std::uint8_t>(slot), source[slot], nullptr);
    std::array<CSnapshot, kClients> copies;
    for (auto _ : state) {
        for (int slot = 0; slot < kClients; ++slot) {
            copies[slot] = source[slot];
            benchmark::DoNotOptimize(copies[slot]);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(BM_WorldUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLibraryStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteClientStates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopySnapshots)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to precede the first physics allocation, since memory must be freed by the same
    // allocator that made it. The scenes are built later, inside the benchmarks.
    InstallPhysicsAllocHooks();
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The benchmarks count one item per iteration, so these are milliseconds per step, or per
    // round of four clients.
    const double update = reporter.TimePerItem("BM_WorldUpdate", 1e3);
    const double plain = reporter.TimePerItem("BM_PlainLibraryStep", 1e3);
    const double write = reporter.TimePerItem("BM_WriteClientStates", 1e3);
    const double copy = reporter.TimePerItem("BM_CopySnapshots", 1e3);
    std::printf("world tick without the game's components (not the server step: see bench_ContentStepBench), "
                "4 players and %d bodies: world %.3f ms, library alone %.3f ms, world / library %.2f\n",
                kActors, update, plain, plain > 0 ? update / plain : 0.0);
    std::printf("client states for %d clients: %.3f ms, copying them %.3f ms, ratio %.2f\n", kClients, write, copy,
                copy > 0 ? write / copy : 0.0);
    WorldScene().Stop();
    DestroyFileSystem();
    return 0;
}
