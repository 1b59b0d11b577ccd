// The entity manager's queries and its history passes. FindNearestEntity and
// FindEntitiesInRadius over 1,000 updated entities, beside the same loops over
// a plain array of their positions and masks; RecordTick plus RewindEntities
// (8) over 300 entities, beside copying the same history bytes.
#include "bench/support/ChurnWorld.h"
#include "bench/support/RatioReporter.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentSet.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/world/Handle.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kEntities = 1000;
constexpr int kHistoryEntities = 300;

using Bench::Churn;

CWorld& World() { return Bench::ChurnWorld(); }

Bench::SChurnDataRoot& DataRoot()
{
    static Bench::SChurnDataRoot data("history");
    return data;
}

CHandle<CEntity> Create(CEntityManager& entities, const CComponentParamsMap& params, int i)
{
    return Bench::CreateChurn(entities, params, i);
}

// The entities of one run, gone again at its end.
class CPopulation {
public:
    // Makes the entities and runs one update over them. That update has to come before PlainCopy
    // and AllUpdated, as both read the manager's update list.
    explicit CPopulation(int count)
    {
        const CComponentParamsMap params;
        for (int i = 0; i < count; ++i)
            made.push_back(Create(Manager(), params, i));
        Manager().Update(1.0f / 30.0f);
    }
    // Destroys the entities, carries out the pending destructions and then refreshes the free ids.
    // The library may call a benchmark function several times; without this the entities of
    // earlier calls would pile up and be measured too.
    ~CPopulation()
    {
        for (const CHandle<CEntity>& entity : made)
            Manager().DestroyEntityByHandle(entity, false, false);
        Manager().FlushPendingDestructions();
        Manager().RefreshFreeIds();
    }
    static CEntityManager& Manager() { return *World().GetEntityManager(); }
    // Compares sizes only, so it holds as long as the world has no updated entities besides this
    // population's.
    bool AllUpdated() const { return Manager().GetUpdateList().size() == made.size(); }

private:
    std::vector<CHandle<CEntity>> made;
};

// What the plain loops read: the same positions and masks in one array.
struct SPlainEntity {
    CVector3 position;
    std::uint16_t groupBits;
    std::uint32_t teamMask;
};

// Needs a live CPopulation, whose update list it walks. The array is a snapshot: it does not
// follow entities that move afterwards.
std::vector<SPlainEntity> PlainCopy()
{
    std::vector<SPlainEntity> plain;
    for (const CEntity* entity : CPopulation::Manager().GetUpdateList())
        plain.push_back({entity->GetPosition(), CollisionFilterGroupOf(entity->GetCollisionGroup()),
                         entity->GetTeamMask()});
    return plain;
}

// The manager's queries and the plain loops take the same centre, masks and radius, so that both
// sides answer the same question. In the plain loops an entity qualifies if it shares at least one
// bit with each of the two masks.
const CVector3 kCentre(20.5f, 0.0f, 12.5f);
constexpr std::uint16_t kGroupMask = 0x0001;
constexpr std::uint32_t kTeamMask = 1;
constexpr float kRadius = 6.0f;

void BM_FindNearestEntity(benchmark::State& state)
{
    // Made ahead of the loop and destroyed after it, so neither is timed.
    CPopulation population(kEntities);
    float distance = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            CPopulation::Manager().FindNearestEntity(kCentre, kGroupMask, kTeamMask, &distance, {}, 100.0f));
        benchmark::DoNotOptimize(distance);
    }
    // Checked after the loop: a query that met no entity would look very fast, so the run is
    // reported as an error instead. FLT_MAX is taken to mean that nothing was found.
    if (!population.AllUpdated() || distance >= FLT_MAX)
        state.SkipWithError("the query saw no entity");
    // One item is one entity in the world, whether or not it passes the masks, which makes the
    // printed figures times per entity.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_FindNearestEntity)->Unit(benchmark::kMicrosecond);

void BM_PlainNearest(benchmark::State& state)
{
    CPopulation population(kEntities);
    const std::vector<SPlainEntity> plain = PlainCopy();
    for (auto _ : state) {
        const SPlainEntity* best = nullptr;
        float bestSquared = FLT_MAX;
        for (const SPlainEntity& entity : plain) {
            if ((entity.groupBits & kGroupMask) == 0 || (entity.teamMask & kTeamMask) == 0)
                continue;
            const float squared = (entity.position - kCentre).LengthSquared();
            // Squared lengths give the same order without a square root. An entity exactly at the
            // centre has 0 and is passed over, and of two equally near ones the first in the array
            // stays.
            if (squared > 0.0f && squared < bestSquared) {
                bestSquared = squared;
                best = &entity;
            }
        }
        benchmark::DoNotOptimize(best);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_PlainNearest)->Unit(benchmark::kMicrosecond);

void BM_FindEntitiesInRadius(benchmark::State& state)
{
    CPopulation population(kEntities);
    std::vector<CHandle<CEntity>> found;
    // Room for a hit on every entity; clear() keeps the capacity, so the loop does not measure the
    // vector growing.
    found.reserve(kEntities);
    for (auto _ : state) {
        found.clear();
        CPopulation::Manager().FindEntitiesInRadius(kCentre, kGroupMask, kTeamMask, kRadius, found, {}, 0.0f,
                                                    100.0f);
        benchmark::DoNotOptimize(found.data());
    }
    // found still holds the hits of the last iteration here.
    if (found.empty())
        state.SkipWithError("the query found nothing");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_FindEntitiesInRadius)->Unit(benchmark::kMicrosecond);

void BM_PlainRadius(benchmark::State& state)
{
    CPopulation population(kEntities);
    const std::vector<SPlainEntity> plain = PlainCopy();
    // Pointers into plain, which must not change size while they are in use.
    std::vector<const SPlainEntity*> found;
    found.reserve(kEntities);
    // 6 x 6 = 36. An offset of (3, 0, 4) gives 25 and is in, (6, 0, 0) gives 36 and is just in,
    // (6, 0, 1) gives 37 and is out.
    const float radiusSquared = kRadius * kRadius;
    for (auto _ : state) {
        found.clear();
        for (const SPlainEntity& entity : plain) {
            if ((entity.groupBits & kGroupMask) != 0 && (entity.teamMask & kTeamMask) != 0 &&
                (entity.position - kCentre).LengthSquared() <= radiusSquared)
                found.push_back(&entity);
        }
        benchmark::DoNotOptimize(found.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kEntities);
}
BENCHMARK(BM_PlainRadius)->Unit(benchmark::kMicrosecond);

void BM_RecordAndRewind(benchmark::State& state)
{
    CPopulation population(kHistoryEntities);
    for (auto _ : state) {
        // Both passes are timed together, so one item is one entity recorded and rewound.
        CPopulation::Manager().RecordTick();
        CPopulation::Manager().RewindEntities(8);
    }
    if (!population.AllUpdated())
        state.SkipWithError("not every entity was updated");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kHistoryEntities);
}
BENCHMARK(BM_RecordAndRewind)->Unit(benchmark::kMicrosecond);

// One entry written and one read back per entity, as the two passes do.
void BM_CopyHistoryBytes(benchmark::State& state)
{
    // Plays the part of the live entity: the four values that are copied into a history entry and
    // back.
    struct SState {
        CVector3 position;
        CVector3 velocity;
        float yaw;
        float displayedYaw;
    };
    std::vector<SState> live(kHistoryEntities);
    // One flat array of rings: entity i owns the kHistoryLength entries from i * kHistoryLength
    // on.
    std::vector<SEntityHistoryEntry> ring(static_cast<std::size_t>(kHistoryEntities) * CEntity::kHistoryLength);
    std::uint32_t tick = 0;
    for (auto _ : state) {
        const std::size_t slot = tick % CEntity::kHistoryLength;
        // Nine slots behind the one being written. The length is added before 9 is taken away, so
        // that the unsigned sum does not wrap in the first ticks. Were the length 32, tick 2 would
        // write slot 2 and read (2 + 32 - 9) % 32 = 25.
        const std::size_t back = (tick + CEntity::kHistoryLength - 9) % CEntity::kHistoryLength;
        for (std::size_t i = 0; i < live.size(); ++i) {
            SEntityHistoryEntry& entry = ring[i * CEntity::kHistoryLength + slot];
            entry.moved = false;
            std::memcpy(&entry.position, &live[i].position, sizeof(CVector3));
            std::memcpy(&entry.velocity, &live[i].velocity, sizeof(CVector3));
            entry.yaw = live[i].yaw;
            entry.displayedYaw = live[i].displayedYaw;
            // Read from another slot than the one just written, so the values do travel through
            // the ring rather than straight back.
            const SEntityHistoryEntry& old = ring[i * CEntity::kHistoryLength + back];
            std::memcpy(&live[i].position, &old.position, sizeof(CVector3));
            std::memcpy(&live[i].velocity, &old.velocity, sizeof(CVector3));
            live[i].yaw = old.yaw;
            live[i].displayedYaw = old.displayedYaw;
        }
        // Moves the written and the read slot on together, so successive iterations touch
        // different parts of the ring.
        ++tick;
        // Both arrays are marked as used, or the compiler could leave out copies whose results
        // nobody reads.
        benchmark::DoNotOptimize(live.data());
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kHistoryEntities);
}
BENCHMARK(BM_CopyHistoryBytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks run, because CPopulation goes straight to this world's entity
    // manager.
    if (!Bench::StartChurnWorld(DataRoot()))
        return 1;

    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The factor 1e9 turns seconds into nanoseconds, and the names must match the registered
    // functions exactly.
    const double nearest = reporter.TimePerItem("BM_FindNearestEntity", 1e9);
    const double plainNearest = reporter.TimePerItem("BM_PlainNearest", 1e9);
    const double radius = reporter.TimePerItem("BM_FindEntitiesInRadius", 1e9);
    const double plainRadius = reporter.TimePerItem("BM_PlainRadius", 1e9);
    const double history = reporter.TimePerItem("BM_RecordAndRewind", 1e9);
    const double copy = reporter.TimePerItem("BM_CopyHistoryBytes", 1e9);
    std::printf("Per entity: nearest %.2f ns (plain %.2f), radius %.2f ns (plain %.2f), "
                "record and rewind %.2f ns (copying the bytes %.2f)\n",
                nearest, plainNearest, radius, plainRadius, history, copy);
    // Each ratio is manager time over plain time: 6 ns against 2 ns prints 3.00. A plain figure of
    // 0 prints 0.00 instead of dividing by zero.
    std::printf("Nearest / plain %.2f, radius / plain %.2f, record and rewind / copy %.2f\n",
                plainNearest > 0 ? nearest / plainNearest : 0.0, plainRadius > 0 ? radius / plainRadius : 0.0,
                copy > 0 ? history / copy : 0.0);
    // The populations are gone by now, each with the benchmark call that made it. What is left in
    // the world is cleared before the file system is destroyed.
    World().Clear();
    DestroyFileSystem();
    return 0;
}
