// The physics components of 300 moving characters (nine hit volumes each)
// updated once per server step, beside a plain loop that reads the same
// bodies and does the same ring step by hand; then 10,000 accelerations
// through SetPhysicParam beside the same velocities set on the library's
// bodies directly.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"
#include "platform/MessageBox.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kCharacters = 300;
// Spread over 300 runners this is 33 full rounds and 100 more, so the first 100 runners get 34
// changes and the others 33.
constexpr int kChanges = 10000;
constexpr float kStep = 1.0f / 30.0f;

// Writes the definition files as it is constructed, so it has to exist before StartWorld mounts
// its root.
struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("physic")
    {
        // Lists the four archetype files written below; a new archetype needs both its own file
        // and an entry here.
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Runner.def\" }\n{ *FILE \"Archetypes/Player.def\" }\n"
                                      "{ *FILE \"Archetypes/BerserkerFx.def\" }\n{ *FILE \"Archetypes/PlayerDeadFx.def\" }\n");
        // The world makes its players' avatars, and take damage acquires its effects.
        Write("Archetypes/Player.def", "*NAME \"PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                                       "*IS_PLAYER 1 *ALWAYS_PERSIST 1 *COMPONENTS { }\n");
        Write("Archetypes/BerserkerFx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/PlayerDeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        // With a height of 2 the capsule's centre is 1 above its foot. PlaceAt's y of 1 and the
        // offset in BM_PlainRingStep both depend on that.
        Write("Archetypes/Runner.def", "*NAME \"RUNNER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n"
                                       "    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"CAPSULE\" *RADIUS 0.5 "
                                       "*HEIGHT 2 *GRAVITY_MOD 0 } }\n"
                                       "    { *COMPONENT \"TAKE_DAMAGE\" }\n}\n");
    }
};

// Built on the first call and shared by StartWorld, the benchmarks and main. Being static, it
// outlives main's locals, so main clears it explicitly while the data root still exists.
CWorld& World()
{
    static CWorld world;
    return world;
}

// Borrowed pointers to components of entities in World(), filled by StartWorld. They must not be
// used once the world has been cleared.
std::vector<CComponentPhysic*>& Runners()
{
    static std::vector<CComponentPhysic*> runners;
    return runners;
}

// Where runner i is at step s: each moves along its own line.
CVector3 PlaceAt(int i, std::uint64_t s)
{
    // Rows of 20, 3 units apart: runner 45 stands at x = 15, z = 6. Each step adds 0.01 to x, and
    // after 99 steps the runner jumps back to its start, so consecutive steps always differ in
    // position.
    return {static_cast<float>(i % 20) * 3.0f + 0.01f * static_cast<float>(s % 100), 1.0f,
            static_cast<float>(i / 20) * 3.0f};
}

void BM_ComponentUpdate(benchmark::State& state)
{
    std::uint64_t step = 0;
    for (auto _ : state) {
        // Counted up before use, because step 0 is where StartWorld spawned the runners and would
        // be no move at all.
        ++step;
        int i = 0;
        for (CComponentPhysic* physic : Runners()) {
            // The body is moved by hand, as the world is not stepped here; Update then has a new
            // position to pick up.
            physic->GetBody()->SetPosition(PlaceAt(i++, step));
            physic->Update(kStep);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCharacters);
}
BENCHMARK(BM_ComponentUpdate)->Unit(benchmark::kMicrosecond);

// The same bodies and ring step without the component.
void BM_PlainRingStep(benchmark::State& state)
{
    // One character's share of the work: its body, its nine hit volumes, the last position
    // recorded and the slot to write next.
    struct SRing {
        CPhysicBody* body;
        std::array<CPhysicBody*, 9> volumes;
        CVector3 last;
        std::uint32_t cursor = 0;
    };
    std::vector<SRing> rings;
    for (CComponentPhysic* physic : Runners()) {
        // Starts from wherever the body stands now, since earlier benchmarks have already moved
        // the same runners.
        SRing ring{physic->GetBody(), {}, physic->GetBody()->GetPosition(), 0};
        // StartWorld accepts a runner only if it has exactly nine hit volumes, so these indices
        // are valid.
        for (std::uint32_t v = 0; v < 9; ++v)
            ring.volumes[v] = physic->GetHitVolume(v);
        rings.push_back(ring);
    }
    std::uint64_t step = 0;
    for (auto _ : state) {
        ++step;
        int i = 0;
        for (SRing& ring : rings) {
            ring.body->SetPosition(PlaceAt(i++, step));
            const CVector3 p = ring.body->GetPosition();
            CEntity* entity = static_cast<CEntity*>(ring.body->GetOwner());
            // The body's position is its centre and the entity's is its foot, 1 lower: y = 1 puts
            // the entity at 0.
            entity->PlaceFromPhysics(p - CVector3(0.0f, 1.0f, 0.0f));
            const CVector3 move = p - ring.last;
            // A zero move has no direction to normalise. It can occur on the first step, if an
            // earlier run left the body at that very place.
            if (move.LengthSquared() > 0.0f) {
                ring.volumes[ring.cursor]->SetPosition(p);
                ring.volumes[ring.cursor]->SetHitDirection(move.GetNormalized());
                ring.last = p;
            }
            // All nine volumes learn the latest position and slot, though just the one at the
            // cursor was moved.
            for (CPhysicBody* volume : ring.volumes) {
                volume->SetHitPosition(ring.last);
                volume->SetCurrentSlot(static_cast<std::int32_t>(ring.cursor));
            }
            // Advances even when nothing moved; after slot 8 it returns to 0, overwriting the
            // oldest entry.
            ring.cursor = (ring.cursor + 1) % 9;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCharacters);
}
BENCHMARK(BM_PlainRingStep)->Unit(benchmark::kMicrosecond);

// Small pushes that repeat every 35 changes, as 7 and 5 share no factor. When k is a multiple of
// 35 the push is zero.
CVector3 Push(int k) { return {0.001f * static_cast<float>(k % 7), 0.0f, -0.001f * static_cast<float>(k % 5)}; }

void BM_SetPhysicParam(benchmark::State& state)
{
    std::vector<CComponentPhysic*>& runners = Runners();
    for (auto _ : state) {
        for (int k = 0; k < kChanges; ++k)
            runners[static_cast<std::size_t>(k % kCharacters)]->SetPhysicParam(PHYSIC_PARAM_ACCELERATE, Push(k), 8.0f,
                                                                                 false);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kChanges);
}
BENCHMARK(BM_SetPhysicParam)->Unit(benchmark::kMicrosecond);

void BM_DirectVelocity(benchmark::State& state)
{
    // Gathered outside the timed loop, so the lookups through component and body are not measured.
    std::vector<btRigidBody*> bodies;
    for (CComponentPhysic* physic : Runners())
        bodies.push_back(physic->GetBody()->GetRigidBody());
    for (auto _ : state) {
        for (int k = 0; k < kChanges; ++k) {
            btRigidBody* body = bodies[static_cast<std::size_t>(k % kCharacters)];
            const btVector3 current = body->getLinearVelocity();
            const CVector3 push = Push(k);
            btVector3 next = current + btVector3(push.x, push.y, push.z);
            const float speed = current.length();
            const float nextSpeed = next.length();
            // Limits a push that speeds the body up, but does not brake one already faster than 8.
            // From 7.999, a result of 8.005 is scaled back to 8; from 10, a result of 10.005 goes
            // back to 10. A push that slows the body passes unchanged. The divisor is above 8
            // here, so it cannot be zero.
            if (nextSpeed > speed && nextSpeed > 8.0f)
                next *= std::max(speed, 8.0f) / nextSpeed;
            body->setLinearVelocity(next);
            // Setting a velocity does not wake a sleeping body in Bullet, so that is done
            // separately.
            body->activate(true);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kChanges);
}
BENCHMARK(BM_DirectVelocity)->Unit(benchmark::kMicrosecond);

// The order matters: the file system is mounted before the world initialises, and the world is up
// before anything spawns. On false, Runners() may be partly filled, and main exits without running
// a benchmark.
bool StartWorld(const SDataRoot& data)
{
    if (!Bench::MountFileSystem(data.root))
        return false;
    if (!World().Init(1, nullptr))
        return false;
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kCharacters; ++i) {
        const CHandle<CEntity> runner = entities.SpawnEntityWithDefaultTeam(
            "RUNNER", PlaceAt(i, 0), {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        // The handle is tested first because a failed spawn may leave it empty; the cast then
        // yields null if the component is missing or of another type.
        auto* physic = runner.Get() ? dynamic_cast<CComponentPhysic*>(runner.Get()->GetComponent(COMPONENT_PHYSIC))
                                    : nullptr;
        if (physic == nullptr || physic->GetBody() == nullptr || physic->GetHitVolumeCount() != 9)
            return false;
        Runners().push_back(physic);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last, after the world and the file system have been
    // shut down.
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly. An item is one character step or one
    // change, and 1e9 turns seconds into nanoseconds.
    const double update = reporter.TimePerItem("BM_ComponentUpdate", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainRingStep", 1e9);
    const double change = reporter.TimePerItem("BM_SetPhysicParam", 1e9);
    const double direct = reporter.TimePerItem("BM_DirectVelocity", 1e9);
    std::printf("Per character step: component %.1f ns, plain loop %.1f ns; ratio %.2f\n", update, plain,
                plain > 0 ? update / plain : 0.0);
    std::printf("Per change: SetPhysicParam %.1f ns, direct %.1f ns; ratio %.2f\n", change, direct,
                direct > 0 ? change / direct : 0.0);
    // Undoes StartWorld in reverse: the borrowed pointers go first, then the world that owns their
    // targets, then the file system.
    Runners().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
