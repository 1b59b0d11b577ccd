// The client world's step with 300 mirrored entities, each with a body of the
// client physics world: the step and the frame's interpolation, beside the
// physics step alone over the same bodies; and a prediction replay of 13
// inputs, beside 13 single physics steps of the same world. Prints the times
// of each and the two ratios.

#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ClientComponentInterfaces.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/session/Snapshot.h"
#include "game/session/VectorPacking.h"
#include "game/world/Archetype.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientPrediction.h"
#include "game/world/ClientWorld.h"
#include "game/world/ClientWorldStandins.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "platform/MessageBox.h"
#include "tests/support/FakeMetaManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::uint16_t kEntities = 300;
// The local player is the first entity of the grid. The snapshots' player block and the stepped id
// in BM_ThirteenSteps both use this id.
constexpr std::uint16_t kLocal = 0;
constexpr float kStep = 1.0f / 30.0f;

// Stands in for the physics definition on the client; it carries nothing but its type and the
// result of the base class load.
class CBenchDef final : public IComponentDef {
public:
    CBenchDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = IComponentDef::Load(params, archetypeName);
        SetLoaded(ok);
        return ok;
    }
    EComponentType GetType() const override { return type; }
    bool HasClientPart() const override { return true; }

private:
    EComponentType type;
};

IComponentDef* MakePhysicDef(CArchetypeManager* manager)
{
    return new CBenchDef(manager, COMPONENT_PHYSIC);
}

// Each entity owns a sphere of the client physics world that follows it.
class CBenchPhysicClient final : public IClientComponent, public IPhysicClientAccess {
public:
    using IClientComponent::IClientComponent;
    EComponentType GetType() const override { return COMPONENT_PHYSIC; }
    // The entities are created by the snapshots before the fixture makes any bodies, so body is
    // null for a while. All three accessors allow for that: the velocity reads as zero and the
    // setters do nothing.
    CVector3 GetVelocity() const override { return body ? body->GetLinearVelocity() : CVector3(); }
    void SetVelocity(const CVector3& velocity) override
    {
        if (body)
            body->SetLinearVelocity(velocity);
    }
    void MoveBodyTo(const CVector3& position) override
    {
        if (body)
            body->SetPosition(position);
    }
    // A plain pointer that this class does not free. The fixture sets it and later destroys the
    // body through the physics world.
    CPhysicBody* body = nullptr;
};

IClientComponent* MakePhysic(CClientEntity* owner, const IComponentDef* def)
{
    return new CBenchPhysicClient(owner, def);
}

CVector3 PositionOf(std::uint16_t i, int round)
{
    // Twenty columns and fifteen rows, 1.5 apart: entity 47 in round 1 is at x = 7 * 1.5 + 0.05 =
    // 10.55 and z = 2 * 1.5 = 3. Spheres of radius 0.5 start with a gap of 0.5 between neighbours,
    // and at y = 0.5 their lowest point is at 0.
    return {static_cast<float>(i % 20) * 1.5f + static_cast<float>(round & 1) * 0.05f, 0.5f,
            static_cast<float>(i / 20) * 1.5f};
}

// Sets up one world for all four benchmarks: archetype, snapshots, entities, bodies and prediction
// rings, in that order because each step uses the one before it or the world they share. ready is
// set at the very end, so leaving the constructor early anywhere reports a failed fixture.
struct SFixture {
    SFixture() : root("client-world")
    {
        // The archetype is not loaded by hand here. InitClientWorld has to find these files, so
        // they are written first, and FindArchetype below then looks MOVER up by name.
        root.Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Mover.def\" }\n");
        root.Write("Archetypes/Preload.def", "// nothing to keep\n");
        root.Write("Archetypes/Mover.def", "*NAME \"MOVER\" *ENTITY_PROFILE \"CHARACTERS\" *EXTRAPOLATION_MODE \"NORMAL\""
                                           " *MAX_EXTRAPOLATION_MS 100 *COMPONENTS { { *COMPONENT \"PHYSIC\" } }");
        if (!CreateFileSystem(CFileSystem::kDataVersion))
            return;
        GetFileSystem()->SetDataRoot(root.root);
        GetFileSystem()->Init(CFileSystem::kDataVersion);
        GetFileSystem()->SetBasePath("");
        // Registered before the world is initialised, since that is when the archetype with its
        // PHYSIC component is read.
        SetComponentDefConstructor(COMPONENT_PHYSIC, &MakePhysicDef);
        SetClientComponentConstructor(COMPONENT_PHYSIC, &MakePhysic);
        world = std::make_unique<CClientWorld>(&client, &services, &meta);
        if (!world->InitClientWorld())
            return;
        CArchetype* mover = world->GetArchetypeManager().FindArchetype("MOVER");
        if (!mover)
            return;
        for (int round = 0; round < 2; ++round) {
            CSnapshot& snapshot = snapshots[round];
            // Sequences 1 and 2, so the second snapshot is the newer one when both are applied in
            // turn.
            snapshot.Reset(static_cast<std::uint16_t>(round + 1), 0, 0, 1);
            for (std::uint16_t i = 0; i < kEntities; ++i) {
                SNetEntityState state{};
                state.flags = SNetEntityState::kFlagActive | SNetEntityState::kFlagVisible;
                state.archetypeId = mover->GetId();
                state.parentId = 0xFFFF;
                state.ownerPlayerIndex = 255;
                PackVector3Short(PositionOf(i, round), state.position);
                snapshot.AddEntityState(i, state, snapshot.GetSequence());
                // One entity also serves as the player's own: its state is stored a second time as
                // the local player state, with the player and the camera focus on the same id.
                if (i == kLocal) {
                    SNetPlayerBlock block;
                    block.entityId = kLocal;
                    block.focusEntityId = kLocal;
                    snapshot.SetLocalPlayerState(block, state);
                }
            }
            // Marked complete after the last entity has been added, before anything applies or
            // stores the snapshot.
            snapshot.SetComplete(true);
        }
        // The server state goes in first, then two world states, so the entities exist and have
        // received two positions 0.05 apart before the bodies are placed on them.
        world->ApplyServerState(snapshots[0]);
        world->ApplyWorldState(snapshots[0], 0);
        world->ApplyWorldState(snapshots[1], 0);
        CPhysicWorld& physics = world->GetPhysicWorld();
        // The grid covers x from 0 to 28.55 and z from 0 to 21. The floor is centred near its
        // middle and reaches far past the edges, so the spheres have room to drift.
        CPhysicShape* floor = physics.CreateBoxShape({80.0f, 1.0f, 80.0f});
        physics.CreateBodySimple(false, COLLISION_GROUP_STATIC_WALL, 0, 0, floor, {15.0f, -0.5f, 11.0f}, 0.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, 0);
        if (floor)
            floor->Release();
        // One shape serves all 300 bodies. The local reference is therefore kept through the loop
        // and given up after it.
        CPhysicShape* sphere = physics.CreateSphereShape(0.5f);
        for (const auto& [id, entity] : world->GetEntityManager().GetEntities()) {
            // The cast gives null if the entity has no such component. The fixture then stops
            // without becoming ready, as the benchmark would otherwise step fewer bodies than it
            // claims.
            auto* physic = dynamic_cast<CBenchPhysicClient*>(entity->GetComponent(COMPONENT_PHYSIC));
            if (!physic)
                return;
            physic->body = physics.CreateBodySimple(true, COLLISION_GROUP_CHARACTERS, 0, 0, sphere,
                                                    entity->GetPosition(), 0.0f, 1.0f, 0.1f, 1.0f, 0.0f, 0);
            // A starting velocity puts the spheres in motion instead of leaving them at rest from
            // the first step.
            if (physic->body)
                physic->body->SetLinearVelocity({1.0f, 0.0f, 0.5f});
        }
        if (sphere)
            sphere->Release();
        // Thirteen inputs the newest snapshot does not acknowledge.
        for (int i = 0; i < 14; ++i)
            StoreInput(rings, SPlayerInput());
        // RunPrediction takes its inputs and snapshots from the rings, so applying the snapshot to
        // the world is not enough. Fourteen inputs are stored and thirteen are expected to be
        // replayed, which BM_Replay13 checks.
        StoreSnapshot(rings, snapshots[1], 1033);
        ready = world->GetEntityManager().GetEntities().size() == kEntities;
    }
    ~SFixture()
    {
        if (world) {
            // Entities go before bodies, so no component is left holding a pointer to a destroyed
            // body.
            world->GetEntityManager().DestroyEntities(-1, false);
            // A copy of the list is walked, because DestroyBody takes bodies out of the world
            // during the loop.
            for (CPhysicBody* body : std::vector<CPhysicBody*>(world->GetPhysicWorld().GetBodies()))
                world->GetPhysicWorld().DestroyBody(body);
            world.reset();
        }
        DestroyFileSystem();
    }

    Bench::CScratchDataRoot root;
    TestSupport::CFakeMetaManager meta;
    CRecordingClientWorldClient client;
    CRecordingClientWorldServices services;
    // Declared after the client, the services and the meta manager whose addresses it receives,
    // and reset in the destructor, so they outlive it.
    std::unique_ptr<CClientWorld> world;
    CSnapshot snapshots[2];
    SClientPredictionRings rings;
    bool ready = false;
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

// The first call builds the fixture, outside any timed loop. On false the error is already
// recorded and the caller has to return before it touches the world, which may be null.
bool Ready(benchmark::State& state)
{
    if (!Fixture().ready)
        state.SkipWithError("fixture");
    return Fixture().ready;
}

void BM_ClientStep(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CClientWorld& world = *Fixture().world;
    for (auto _ : state) {
        // One item is a full step plus one interpolation halfway between steps. Nothing is reset
        // between iterations, so the bodies carry on from where the last iteration left them.
        world.Update(kStep);
        world.Interpolate(kStep, 0.5f);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ClientStep);

void BM_PhysicsStep(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CPhysicWorld& physics = Fixture().world->GetPhysicWorld();
    // The baseline steps the same physics world, without the entity work around it. The id passed
    // matches none of the 300 entities.
    for (auto _ : state)
        physics.Step(kStep, true, false, 0xFFFF);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhysicsStep);

void BM_Replay13(benchmark::State& state)
{
    if (!Ready(state))
        return;
    SFixture& f = Fixture();
    std::int32_t replayed = 0;
    for (auto _ : state) {
        // A new report for each iteration, so the count kept for the check below belongs to the
        // last replay alone.
        SClientStepReport report;
        RunPrediction(*f.world, f.rings, kStep, &report);
        replayed = report.replayedInputs;
    }
    // The comparison with thirteen plain steps holds only if thirteen inputs were really replayed;
    // any other count turns the result into an error. The check sits after the loop and costs no
    // measured time.
    if (replayed != 13)
        state.SkipWithError("not 13 inputs");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Replay13);

void BM_ThirteenSteps(benchmark::State& state)
{
    if (!Ready(state))
        return;
    CPhysicWorld& physics = Fixture().world->GetPhysicWorld();
    for (auto _ : state) {
        // All thirteen steps count as one item, matching one replay. They cover 13 / 30, or about
        // 0.43 seconds, of simulated time and name the local entity, unlike the single step above.
        for (int i = 0; i < 13; ++i)
            physics.Step(kStep, true, true, kLocal);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThirteenSteps);

} // namespace

int main(int argc, char** argv)
{
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Items here are whole steps or whole replays of the world, not entities, so these are times
    // for all 300 bodies together.
    std::printf("Client step %.1f us, physics step %.1f us, replay of 13 %.1f us, 13 physics steps %.1f us\n",
                reporter.TimePerItem("BM_ClientStep", 1e6), reporter.TimePerItem("BM_PhysicsStep", 1e6),
                reporter.TimePerItem("BM_Replay13", 1e6), reporter.TimePerItem("BM_ThirteenSteps", 1e6));
    // The baseline is the first argument of Ratio, so a client step of 300 us over a physics step
    // of 200 us prints as 1.50.
    std::printf("Client step / physics step: %.2f; replay / 13 steps: %.2f\n",
                reporter.Ratio("BM_PhysicsStep", "BM_ClientStep"), reporter.Ratio("BM_ThirteenSteps", "BM_Replay13"));
    benchmark::Shutdown();
    return 0;
}
