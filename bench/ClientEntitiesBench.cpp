// The client entity manager's two per-snapshot costs on 300 entities: the
// snapshot's changed states applied to their entities, beside copying the
// same records into an array; and the extrapolation of every entity with its
// ray against a row of walls, beside casting the same rays through Bullet
// directly. Prints the time per entity of each and their ratios.

#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/session/NetSwitches.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "core/math/MathUtils.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientEntityManager.h"
#include "game/world/ClientWorld.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicShape.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// PositionOf puts ten entities in a row, so 300 make 30 rows, and the fixture builds kEntities /
// 10 walls to match.
constexpr std::uint16_t kEntities = 300;
constexpr float kStep = 1.0f / 30.0f;

// A minimal definition whose type is handed in by the factory function. It adds no parameters of
// its own to what the base class loads.
class CBenchDef final : public IComponentDef {
public:
    CBenchDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        // The base class result is both recorded through SetLoaded and returned, so the two cannot
        // disagree.
        const bool ok = IComponentDef::Load(params, archetypeName);
        SetLoaded(ok);
        return ok;
    }
    EComponentType GetType() const override { return type; }
    bool HasClientPart() const override { return true; }

private:
    EComponentType type;
};

// The constructor is registered as a plain function pointer that takes just the manager. Making
// the type a template argument lets the function know its type without a further parameter.
template <EComponentType Type> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new CBenchDef(manager, Type);
}

// Every body moves along +x at 20 units per second.
class CBenchPhysicClient final : public IClientComponent, public IPhysicClientAccess {
public:
    using IClientComponent::IClientComponent;
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }
    CVector3 GetVelocity() const override { return {20.0f, 0.0f, 0.0f}; }
    // There is no body behind this component, so both setters do nothing and the velocity stays at
    // 20 units per second however often the entities are extrapolated. That keeps the work the
    // same from one iteration to the next.
    void SetVelocity(const CVector3&) override {}
    void MoveBodyTo(const CVector3&) override {}
};

IClientComponent* MakePhysic(CClientEntity* owner, const IComponentDef* def)
{
    return new CBenchPhysicClient(owner, def);
}

// The entity i's position in a state of the given round: a grid of rows in
// front of walls at x = 3 (a wall per row), moving a little each round.
CVector3 PositionOf(std::uint16_t i, int round)
{
    // Entity 57 in round 1 is in column 7 of row 5: x = 7 * 0.25 + 0.05 = 1.80 and z = 5 * 2 = 10.
    // The largest x is 2.30, in front of the wall centres at 3. Just the lowest bit of the round
    // counts, so there are two sets of positions.
    return {static_cast<float>(i % 10) * 0.25f + static_cast<float>(round & 1) * 0.05f, 0.0f,
            static_cast<float>(i / 10) * 2.0f};
}

// Builds the world, the walls and both snapshots once for all benchmarks. Any early return in the
// constructor leaves ready false, which is how a failed setup reaches the benchmarks as an error
// instead of a time.
struct SFixture {
    SFixture() : root("client-entities")
    {
        root.Write("Archetypes/Bolt.def",
                   "*NAME \"BOLT\" *ENTITY_PROFILE \"PROJECTILES\" *EXTRAPOLATION_MODE \"PROJECTILE\""
                   " *MAX_EXTRAPOLATION_MS 100 *COMPONENTS { { *COMPONENT \"PHYSIC\" } }");
        if (!CreateFileSystem(CFileSystem::kDataVersion))
            return;
        GetFileSystem()->SetDataRoot(root.root);
        GetFileSystem()->Init(CFileSystem::kDataVersion);
        GetFileSystem()->SetBasePath("");
        // Both constructors are registered before the archetype is loaded, because its PHYSIC
        // entry names the component type they stand for.
        SetComponentDefConstructor(COMPONENT_PHYSIC, &MakeDef<COMPONENT_PHYSIC>);
        SetClientComponentConstructor(COMPONENT_PHYSIC, &MakePhysic);
        SetClientExtrapolationEnabled(true);
        world = std::make_unique<CClientWorld>(&meta);
        if (!world->Init())
            return;
        // The archetype's id goes into each entity state below, so it has to be loaded and its
        // bases resolved before the snapshots are filled.
        CArchetype* bolt = world->GetArchetypeManager().LoadArchetypeFile("Archetypes/Bolt.def");
        if (!bolt || !world->GetArchetypeManager().ResolveAllBases())
            return;
        CPhysicWorld& physics = world->GetPhysicWorld();
        for (int row = 0; row < kEntities / 10; ++row) {
            CPhysicShape* shape = physics.CreateBoxShape({0.5f, 2.0f, 1.0f});
            // The wall's z is the row's z in PositionOf: wall 5 stands at z = 10, in the path of
            // entities 50 to 59, which fly along +x.
            physics.CreateBodySimple(false, COLLISION_GROUP_STATIC_WALL, 0, 0, shape,
                                     {3.0f, 0.0f, static_cast<float>(row) * 2.0f}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
            // The local reference is given up once the body has been created. A failed creation
            // leaves a null shape, which must not be released.
            if (shape)
                shape->Release();
        }
        // The two snapshots carry sequences 1 and 2 and hold the same entities, 0.05 apart in x,
        // so going from one to the other moves all of them.
        for (int round = 0; round < 2; ++round) {
            snapshots[round].Reset(static_cast<std::uint16_t>(round + 1), 0, 0, 0);
            for (std::uint16_t i = 0; i < kEntities; ++i) {
                // The braces zero the fields that are not set below, so no stray values get into
                // the records.
                SNetEntityState state{};
                state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
                state.archetypeId = bolt->GetId();
                // Entity ids run from 0 to 299, so this value names none of them as a parent.
                state.parentId = 0xFFFF;
                PackVector3Short(PositionOf(i, round), state.position);
                state.yaw = FloatToHalf(static_cast<float>(i) * 0.01f);
                snapshots[round].AddEntityState(i, state, snapshots[round].GetSequence());
            }
        }
        // Both snapshots are applied before any benchmark runs, so the entities exist and have
        // received two positions. The fixture counts as ready once the manager holds exactly 300
        // entities.
        world->GetEntityManager().ApplySnapshot(snapshots[0], 100);
        world->GetEntityManager().ApplySnapshot(snapshots[1], 100);
        ready = world->GetEntityManager().GetEntities().size() == kEntities;
    }
    ~SFixture()
    {
        if (world) {
            world->GetEntityManager().Clear();
            // The loop walks a copy of the list, so destroying a body cannot disturb the
            // iteration. The order is entities, bodies, world and then the file system, which was
            // created before the world.
            for (CPhysicBody* body : std::vector<CPhysicBody*>(world->GetPhysicWorld().GetBodies()))
                world->GetPhysicWorld().DestroyBody(body);
            world.reset();
        }
        DestroyFileSystem();
    }

    Bench::CScratchDataRoot root;
    TestSupport::CFakeMetaManager meta;
    std::unique_ptr<CClientWorld> world;
    CSnapshot snapshots[2];
    bool ready = false;
};

// Built by the first benchmark that asks for it, ahead of its timed loop, and then shared. What
// one benchmark leaves in the world is what the next one finds.
SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_ApplySnapshot(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("fixture");
        return;
    }
    // The fixture applied snapshot 1 last, so the first run starts with a real change by applying
    // snapshot 0.
    int round = 0;
    for (auto _ : state) {
        f.world->GetEntityManager().ApplySnapshot(f.snapshots[round], 100);
        // Alternating keeps the positions changing; the same snapshot over and over would bring
        // nothing new after its first application.
        round ^= 1;
    }
    // Counting entities instead of snapshots makes the reported time a time per entity, in the
    // same unit as the copy and the rays.
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ApplySnapshot);

void BM_CopyRecords(benchmark::State& state)
{
    SFixture& f = Fixture();
    // Sized before the loop, so the copy below never allocates.
    std::vector<SNetEntityState> copies(kEntities);
    int round = 0;
    for (auto _ : state) {
        const auto& entries = f.snapshots[round].GetEntityStateMap();
        for (std::size_t i = 0; i < entries.size(); ++i)
            copies[i] = entries[i].state;
        // Without these two calls the compiler could drop the copies, since nothing reads them.
        benchmark::DoNotOptimize(copies.data());
        benchmark::ClobberMemory();
        round ^= 1;
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_CopyRecords);

void BM_ExtrapolateAll(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("fixture");
        return;
    }
    // No snapshot arrives between iterations, so the manager extrapolates from the same received
    // states over and over. The last argument matches none of the ids 0 to 299.
    for (auto _ : state)
        f.world->GetEntityManager().ExtrapolateAll(kStep, 100, 0xFFFF);
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_ExtrapolateAll);

// The rays the extrapolation casts, from the previous position to the
// position plus 0.1 s of the velocity, straight through the library world.
void BM_BulletRays(benchmark::State& state)
{
    SFixture& f = Fixture();
    if (!f.ready) {
        state.SkipWithError("fixture");
        return;
    }
    // The end points are collected before timing starts, so the loop below measures the ray tests
    // without the walk through the entities.
    std::vector<std::pair<btVector3, btVector3>> rays;
    for (const auto& [id, entity] : f.world->GetEntityManager().GetEntities()) {
        const CVector3 from = entity->GetPreviousPosition();
        // 20 units per second for 0.1 s, the archetype's 100 ms limit, gives the 2.0. From its
        // snapshot position, a column 0 entity at x = 0.05 ends at 2.05, short of the wall centre
        // at 3, while a column 9 entity at 2.30 ends at 4.30, beyond it. The set therefore holds
        // both hits and misses.
        const CVector3 to = entity->GetPosition() + CVector3(2.0f, 0.0f, 0.0f);
        rays.emplace_back(btVector3(from.x, from.y, from.z), btVector3(to.x, to.y, to.z));
    }
    btDiscreteDynamicsWorld* dynamics = f.world->GetPhysicWorld().GetDynamicsWorld();
    for (auto _ : state) {
        for (const auto& [from, to] : rays) {
            // The callback keeps the closest fraction found so far, starting at 1, so it has to be
            // new for each ray; a reused one would hide hits farther away than an earlier one.
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            // With all group bits set, a body's own mask does not rule the ray out as long as it
            // has any bit set. The choice of what can be hit is left to the ray mask, which is the
            // projectiles' own.
            callback.m_collisionFilterGroup = -1;
            callback.m_collisionFilterMask = CClientEntity::kProjectileRayMask;
            dynamics->rayTest(from, to, callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_BulletRays);

} // namespace

int main(int argc, char** argv)
{
    // Both switches are set before the benchmarks run, because the fixture loads its definitions
    // when the first benchmark asks for it.
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Per entity: apply %.1f ns, copy %.1f ns, extrapolate %.1f ns, Bullet ray %.1f ns\n",
                reporter.TimePerItem("BM_ApplySnapshot", 1e9), reporter.TimePerItem("BM_CopyRecords", 1e9),
                reporter.TimePerItem("BM_ExtrapolateAll", 1e9), reporter.TimePerItem("BM_BulletRays", 1e9));
    // Ratio takes the baseline first: an apply time of 50 ns against a copy time of 5 ns prints as
    // 10.0.
    std::printf("Apply / copy: %.1f; extrapolate / Bullet ray: %.2f\n",
                reporter.Ratio("BM_CopyRecords", "BM_ApplySnapshot"),
                reporter.Ratio("BM_BulletRays", "BM_ExtrapolateAll"));
    benchmark::Shutdown();
    return 0;
}
