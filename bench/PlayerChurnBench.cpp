// The entity churn of the entity benchmarks over a player made of the game's
// own server classes: 800 players (physics body, brain, stats, take damage,
// inventory, level, god, cast and buffs) made and flushed away per iteration.
// A player that takes damage has its lag-compensation hit volumes beside its
// body, so 800 is about what the physics world's body limit holds.
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentParams.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes a scratch data root holding one player archetype, builds a server world on it and times
// how long a crowd of those players takes to create, destroy and flush. main prepares the root,
// the file system and the world before the benchmark runs, and the benchmark reaches the same
// world through World(). Entity and body counts taken before the loop are the baseline that an
// iteration has to come back to.
constexpr int kEntities = 800;

struct SPlayerDataRoot : Bench::CScratchDataRoot {
    SPlayerDataRoot() : CScratchDataRoot("players")
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Player.def\" }\n{ *FILE \"Archetypes/Avatar.def\" }\n"
                                      "{ *FILE \"Archetypes/BerserkerFx.def\" }\n{ *FILE \"Archetypes/PlayerDeadFx.def\" }\n");
        // The effects that take damage acquires.
        Write("Archetypes/BerserkerFx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/PlayerDeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        // The world's player slots each make one.
        Write("Archetypes/Avatar.def", "*NAME \"PLAYER\"\n*ENTITY_PROFILE \"CHARACTERS\"\n"
                                       "*DEFAULT_ENTITY_TEAM \"PLAYERS\"\n*IS_PLAYER 1\n*ALWAYS_PERSIST 1\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        Write("Archetypes/Player.def", R"(*NAME "CHURN_PLAYER"
*ENTITY_PROFILE "CHARACTERS"
*DEFAULT_ENTITY_TEAM "PLAYERS"
*COMPONENTS
{
    { *COMPONENT "PHYSIC" *PARAMS { *SHAPE "CAPSULE" *SIZE_X 1 *SIZE_Y 2 *SIZE_Z 1 } }
    { *COMPONENT "BRAIN_PLAYER" }
    { *COMPONENT "STATS" *PARAMS { *HEALTH 100 *DAMAGE 5 *MOVEMENT_SPEED 5 } }
    { *COMPONENT "TAKE_DAMAGE" }
    { *COMPONENT "INVENTORY" }
    { *COMPONENT "LEVEL" }
    { *COMPONENT "LOA" }
    { *COMPONENT "CAST" }
    { *COMPONENT "BUFFS" }
}
)");
    }
};

// Constructed on the first call, which main makes after the file system is up. Later calls return
// the same object, so the benchmark sees the world main initialised.
CWorld& World()
{
    static CWorld world;
    return world;
}

// Looks the archetype up by name on each call, so the 800 lookups of an iteration are part of its
// time. main treats a null result as a failed start.
CArchetype* Player() { return World().GetArchetypeManager()->FindArchetype("CHURN_PLAYER"); }

void BM_SpawnAndDestroyPlayers(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    const CComponentParamsMap params;
    std::vector<CHandle<CEntity>> made(kEntities);
    const std::size_t bodies = World().GetPhysicWorld()->GetBodies().size();
    // The world's own entities (the players' avatars) stay.
    const std::size_t standing = entities.GetEntityCount();
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i) {
            // Lays the players on a grid 40 wide with 2 units between neighbours: i = 41 lands at
            // x 2, z 2, and i = 799 at x 78, z 38.
            const CVector3 at(2.0f * static_cast<float>(i % 40), 0.0f, 2.0f * static_cast<float>(i / 40));
            made[static_cast<std::size_t>(i)] =
                entities.CreateEntity(1, Player(), at, CVector3(), CHandle<CEntity>(), -1, params, 0, false, 0, 0);
        }
        // Has to be read before the destroy loop, which undoes what it counts. The body test is
        // strictly greater because the hit volumes add bodies beyond one per player.
        const bool allMade = made.back().IsValid() && entities.GetEntityCount() == standing + kEntities &&
                             World().GetPhysicWorld()->GetBodies().size() > bodies + kEntities;
        for (const CHandle<CEntity>& entity : made)
            entities.DestroyEntityByHandle(entity, false, false);
        // Flush and id refresh stay inside the timed loop, before the counts are compared, so the
        // cost of the deferred part of destruction is measured too.
        entities.FlushPendingDestructions();
        entities.RefreshFreeIds();
        if (!allMade || entities.GetEntityCount() != standing || World().GetPhysicWorld()->GetBodies().size() != bodies) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError("the churn did not balance");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_SpawnAndDestroyPlayers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    static SPlayerDataRoot data;
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return 1;
    GetFileSystem()->SetDataRoot(data.root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    // The lookup runs only after Init succeeded, since || stops at the first failure.
    if (!World().Init(1, nullptr) || Player() == nullptr) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // World() is a static that outlives main's body, so it is emptied here while the file system
    // still exists.
    World().Clear();
    DestroyFileSystem();
    return 0;
}
