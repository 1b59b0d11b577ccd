// The entity manager's spawn and destroy churn: 1,000 entities of a
// four-component archetype made and flushed away per iteration, beside new and
// delete of 1,000 sets of blocks of the same sizes (the entity, its component
// set and its four components). Then the four per-tick passes (Update,
// PostUpdate, RecordTick and the flush) over 1,000 always-updated entities.
#include "bench/support/ChurnWorld.h"
#include "bench/support/RatioReporter.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/rules/ComponentBuffs.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

// Both the loops and the item counts use this number, so a per-item time stays a time per entity
// if it changes.
constexpr int kEntities = 1000;

using Bench::Churn;

CWorld& World() { return Bench::ChurnWorld(); }

// Built on the first call, which main makes before any benchmark runs, and kept until the process
// exits, so it outlasts the world that was started from it.
Bench::SChurnDataRoot& DataRoot()
{
    static Bench::SChurnDataRoot data("entities");
    return data;
}

CHandle<CEntity> Create(CEntityManager& entities, const CComponentParamsMap& params, int i)
{
    return Bench::CreateChurn(entities, params, i);
}

// Each iteration has to hand back what it took: the entities are destroyed, flushed and their ids
// freed before the next one begins, so the passes all start from the same entity count.
void BM_SpawnAndDestroy(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    const CComponentParamsMap params;
    // Sized before the timed loop, so an iteration overwrites handles in place and the vector's
    // growth is not measured.
    std::vector<CHandle<CEntity>> made(kEntities);
    // The world's own entities (the players' avatars) stay.
    const std::size_t standing = entities.GetEntityCount();
    for (auto _ : state) {
        for (int i = 0; i < kEntities; ++i)
            made[static_cast<std::size_t>(i)] = Create(entities, params, i);
        // Taken while the new entities still exist. The last handle is tested directly and the
        // count covers the others: with 2 standing entities it must read 1,002 here.
        const bool allMade = made.back().IsValid() && entities.GetEntityCount() == standing + kEntities;
        for (const CHandle<CEntity>& entity : made)
            entities.DestroyEntityByHandle(entity, false, false);
        entities.FlushPendingDestructions();
        // No clients: every freed id is reusable at once.
        entities.RefreshFreeIds();
        // Both halves are judged after the flush, when the count must be back at its start.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!allMade || entities.GetEntityCount() != standing) {
            state.SkipWithError("the churn did not balance");
            break;
        }
    }
    // One item is one entity's whole life, so 50 iterations report 50,000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_SpawnAndDestroy)->Unit(benchmark::kMicrosecond);

// An item here is the whole set of six blocks, not one block, which makes its time directly
// comparable with one entity's spawn and destroy.
void BM_NewDeleteSameSizes(benchmark::State& state)
{
    constexpr std::size_t kSizes[] = {sizeof(CEntity),          sizeof(CComponentSet),       sizeof(CComponentPhysic),
                                      sizeof(CComponentTakeDamage), sizeof(CComponentNavigation),
                                      sizeof(CComponentBuffs)};
    constexpr std::size_t kBlocks = std::size(kSizes);
    // 6,000 pointers in all. The index modulo six picks the size, so blocks 0 to 5 stand for the
    // first entity, 6 to 11 for the second.
    std::vector<void*> blocks(kEntities * kBlocks);
    for (auto _ : state) {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            blocks[i] = ::operator new(kSizes[i % kBlocks]);
        // Makes the filled pointer array count as used before the blocks are given back.
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            ::operator delete(block);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_NewDeleteSameSizes)->Unit(benchmark::kMicrosecond);

// Creation and destruction lie outside the timed loop, so an item is one entity taken through all
// four passes.
void BM_TickPasses(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    const CComponentParamsMap params;
    std::vector<CHandle<CEntity>> made;
    for (int i = 0; i < kEntities; ++i)
        made.push_back(Create(entities, params, i));
    for (auto _ : state) {
        entities.Update(1.0f / 30.0f);
        entities.PostUpdate();
        entities.RecordTick();
        entities.FlushPendingDestructions();
    }
    // An exact comparison: an extra entity in the update list fails it just as a missing one does.
    if (entities.GetUpdateList().size() != kEntities)
        state.SkipWithError("not every entity was updated");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
    // The entities lived through the whole run, so they are removed here to leave the world as the
    // benchmark found it.
    for (const CHandle<CEntity>& entity : made)
        entities.DestroyEntityByHandle(entity, false, false);
    entities.FlushPendingDestructions();
}
BENCHMARK(BM_TickPasses)->Unit(benchmark::kMicrosecond);

} // namespace

// A custom main is needed because the world must be running before the first benchmark, and
// because the ratio is worked out from the reporter's results after the last one.
int main(int argc, char** argv)
{
    if (!Bench::StartChurnWorld(DataRoot()))
        return 1;

    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The strings must match the registered function names. The factor 1e9 turns seconds into the
    // nanoseconds printed below.
    const double churn = reporter.TimePerItem("BM_SpawnAndDestroy", 1e9);
    const double baseline = reporter.TimePerItem("BM_NewDeleteSameSizes", 1e9);
    const double passes = reporter.TimePerItem("BM_TickPasses", 1e9);
    std::printf("Per entity: spawn and destroy %.1f ns, new and delete of the same sizes %.1f ns, "
                "four tick passes %.1f ns\n",
                churn, baseline, passes);
    // Times of 600 ns and 200 ns print 3.00; a baseline of zero prints 0.00 instead of dividing.
    std::printf("Churn / new and delete %.2f\n", baseline > 0 ? churn / baseline : 0.0);
    // The world is emptied while the file system still exists.
    World().Clear();
    DestroyFileSystem();
    return 0;
}
