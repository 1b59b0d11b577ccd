// 100 usable compounds with a visibility distance, each updated once per
// server step (its search for a living PLAYER within range, its cooldown and
// its all-players count), beside a plain loop testing the same 100 distances
// against the four players' positions. The name search walks the update list
// once per usable, so the ratio grows with the entities in the level.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentUsableCompound.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kUsables = 100;
constexpr int kPlayers = 4;
constexpr float kStep = 1.0f / 30.0f;
// Must equal the *VISIBILITY_DISTANCE written into Usable.def below; with different values the two
// loops would test different ranges and their ratio would mean nothing.
constexpr float kRange = 6.0f;

struct SUsableDataRoot : Bench::CScratchDataRoot {
    SUsableDataRoot() : CScratchDataRoot("usables")
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Usable.def\" }\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        Write("Archetypes/Usable.def",
              "*NAME \"BENCH_USABLE\"\n*ENTITY_PROFILE \"STATIC\"\n*ALLWAYS_UPDATE 1\n*COMPONENTS\n{\n"
              "    { *COMPONENT \"USABLE_COMPOUND\" *PARAMS { *CHARGES -1 *COOLDOWN 1 *VISIBILITY_DISTANCE 6\n"
              "        *SUB_COMPONENTS { { *COMPONENT \"USABLE_ANIM\" } } } }\n}\n");
        for (const char* name : {"Usable", "Using", "UsableLocked", "NoEnemyFree"})
            Write(std::string("GUI/") + name + ".gui", std::string("*TYPE \"NULL\" *NAME \"") + name + "\"\n");
    }
};

// Built on the first call, which writes the files before the file system is mounted on the root,
// and kept until the process exits, so the root is still there when main clears the world.
SUsableDataRoot& DataRoot()
{
    static SUsableDataRoot data;
    return data;
}

CWorld& World()
{
    static CWorld world;
    return world;
}

// Borrowed pointers to components that belong to the world's entities; main empties the list
// before it clears the world.
std::vector<CComponentUsableCompound*>& Usables()
{
    static std::vector<CComponentUsableCompound*> usables;
    return usables;
}

// Ten to a row, 4 apart in x and z: i = 37 gives x = 7 * 4 = 28 and z = 3 * 4 = 12. The integer
// division picks the row.
CVector3 UsableAt(int i) { return {static_cast<float>(i % 10) * 4.0f, 0.0f, static_cast<float>(i / 10) * 4.0f}; }
// Slot 0 stands at (5, 6) in x and z. Usable 11 at (4, 4) is 1 + 4 = 5 squared units away, within
// the 36 of kRange; usable 0 at (0, 0) is 25 + 36 = 61 away and out of it.
CVector3 PlayerAt(int slot) { return {5.0f + 10.0f * slot, 0.0f, 6.0f + 7.0f * slot}; }

bool StartWorld()
{
    // The mount comes first because the archetype that the entities are spawned from lies in that
    // root.
    if (!Bench::MountFileSystem(DataRoot().root))
        return false;
    if (!World().Init(1, nullptr)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return false;
    }
    CPlayerList& players = *World().GetPlayerManager();
    for (int slot = 0; slot < kPlayers; ++slot) {
        players.SetPlayerState(slot, PLAYER_STATE_ACTIVE);
        players.PlacePlayer(slot, PlayerAt(slot), false);
    }
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kUsables; ++i) {
        const CHandle<CEntity> made = entities.SpawnEntityWithDefaultTeam("BENCH_USABLE", UsableAt(i), {}, {}, -1,
                                                                          CComponentParamsMap(), 0, false, 0, 0);
        // Null both when the spawn gave no entity and when the component is missing or of another
        // class, so the one test below catches these cases.
        auto* usable = made.Get() ? dynamic_cast<CComponentUsableCompound*>(
                                        made.Get()->FindComponent(COMPONENT_USABLE, COMPONENT_USABLE_COMPOUND))
                                  : nullptr;
        if (usable == nullptr) {
            std::fprintf(stderr, "the benchmark's usable did not spawn\n");
            return false;
        }
        Usables().push_back(usable);
    }
    // One step puts the placed avatars on the update list the search walks.
    World().Update(kStep);
    return true;
}

void BM_UsableCompoundSteps(benchmark::State& state)
{
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (CComponentUsableCompound* usable : Usables()) {
            // Called straight on the component rather than through World().Update, so only the
            // usables' own work is timed.
            usable->Update(kStep);
            visible += usable->IsVisible();
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    // Counts usables, not passes, so that TimePerItem gives the time for one usable in one step.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kUsables);
}
BENCHMARK(BM_UsableCompoundSteps)->Unit(benchmark::kMicrosecond);

void BM_PlainDistanceLoop(benchmark::State& state)
{
    std::vector<CVector3> usables;
    for (int i = 0; i < kUsables; ++i)
        usables.push_back(UsableAt(i));
    std::vector<CVector3> players;
    for (int slot = 0; slot < kPlayers; ++slot)
        players.push_back(PlayerAt(slot));
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (const CVector3& at : usables) {
            bool near = false;
            // Squared lengths are compared, 36 for kRange, which needs no square root. Once near
            // is true the || skips the distance for the remaining players.
            for (const CVector3& player : players)
                near = near || (player - at).LengthSquared() <= kRange * kRange;
            visible += near;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kUsables);
}
BENCHMARK(BM_PlainDistanceLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (!StartWorld())
        return 1;
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The factor turns seconds into the nanoseconds printed below; the names must match the
    // registered benchmarks.
    const double steps = reporter.TimePerItem("BM_UsableCompoundSteps", 1e9);
    const double plain = reporter.TimePerItem("BM_PlainDistanceLoop", 1e9);
    std::printf("Per usable and step: compound update %.1f ns, plain distance test %.1f ns\n", steps, plain);
    std::printf("Compound update / plain loop %.2f\n", plain > 0 ? steps / plain : 0.0);
    // The list goes first because its pointers do not outlive the world's entities, and the file
    // system goes last, after the world that was built on it.
    Usables().clear();
    World().Clear();
    DestroyFileSystem();
    return 0;
}
