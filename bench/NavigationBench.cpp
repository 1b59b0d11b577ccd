// 300 walkers following paths over a generated 64 x 64 cell dungeon, one
// world step per iteration with the navigation component steering them,
// beside the same step with the walkers idle and a plain loop doing the
// waypoint and steering arithmetic over copies of the same paths, the
// velocities written to the Bullet bodies directly. Then RequestPath for
// 1000 random pairs beside FindDungeonPath called directly for them. A
// walker whose path ran out gets a new one outside the timing.
#include "bench/support/BenchFileSystem.h"
#include "bench/support/GeneratedDungeonWorld.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "core/math/Random.h"
#include "core/math/Vector2.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentNavigation.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/dungeon/DungeonLayout.h"
#include "game/dungeon/DungeonPathFinding.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Measures what the navigation component adds to a world step and to a path search, against plain
// code doing comparable work. StartWorld mounts generated definitions, builds a dungeon, collects
// its free half-cells, draws 1000 start and goal pairs and spawns 300 walkers. The step benchmarks
// both plan through the component, but one lets it steer and the other copies its paths, stops it
// and sets the body velocities itself. The path benchmarks move one walker from start to start and
// search the same pairs. The walkers are shared, so a step benchmark stops their navigation before
// it ends.
constexpr int kWalkers = 300;
constexpr std::size_t kPairs = 1000;
constexpr float kTick = 1.0f / 30.0f;
// Equal to *MOVEMENT_SPEED in Walker.def below. The two must change together, or the plain loop
// and the component would aim for different speeds.
constexpr float kSpeed = 4.0f;
constexpr float kHeight = 1.0f;

// Writes the definition files that the world loads, so a StartWorld call needs this object built
// first. Index.def names the other archetype files, and a new archetype needs a line there too.
struct SDataRoot : Bench::CScratchDataRoot {
    SDataRoot() : CScratchDataRoot("navigation")
    {
        Write("Archetypes/Index.def", "{ *FILE \"Archetypes/Walker.def\" }\n{ *FILE \"Archetypes/Player.def\" }\n"
                                      "{ *FILE \"Archetypes/BerserkerFx.def\" }\n"
                                      "{ *FILE \"Archetypes/PlayerDeadFx.def\" }\n");
        Write("Archetypes/Player.def", "*NAME \"PLAYER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"PLAYERS\"\n"
                                       "*IS_PLAYER 1 *ALWAYS_PERSIST 1 *COMPONENTS { }\n");
        Write("Archetypes/BerserkerFx.def", "*NAME \"BERSERKER_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/PlayerDeadFx.def", "*NAME \"PLAYER_DEAD_FX\" *ENTITY_PROFILE \"DEBRIS\" *COMPONENTS { }\n");
        Write("Archetypes/Preload.def", "// Nothing preloaded.\n");
        // With no gravity and no linear damping, the walkers keep their height, and the velocity
        // set by the plain loop is not worn down between steps.
        Write("Archetypes/Walker.def",
              "*NAME \"WALKER\" *ENTITY_PROFILE \"CHARACTERS\" *DEFAULT_ENTITY_TEAM \"ENEMIES\" *ALLWAYS_UPDATE 1\n"
              "*COMPONENTS {\n"
              "    { *COMPONENT \"PHYSIC\" *PARAMS { *SHAPE \"CAPSULE\" *RADIUS 0.4 *HEIGHT 2 *GRAVITY_MOD 0 "
              "*LINEAR_DAMPING 0 } }\n"
              "    { *COMPONENT \"STATS\" *PARAMS { *HEALTH 100 *MOVEMENT_SPEED 4 *MOVEMENT_FORCE 1 } }\n"
              "    { *COMPONENT \"NAVIGATION\" *PARAMS { *USE_PATH_FINDING 1 } }\n"
              "}\n");
    }
};

Bench::CGeneratedDungeonWorld& World()
{
    static Bench::CGeneratedDungeonWorld world;
    return world;
}

// navigation and body are plain pointers into the entity's components, so they are valid just as
// long as the entity lives.
struct SWalker {
    CHandle<CEntity> entity;
    CComponentNavigation* navigation = nullptr;
    btRigidBody* body = nullptr;
    // The plain loop's copy of the path, first waypoint first.
    std::vector<CVector3> points;
    // Index of the waypoint being walked to. A value equal to the number of points means the path
    // has run out, which also covers an empty path.
    std::size_t next = 0;
};

struct SBench {
    std::vector<SWalker> walkers;
    std::vector<CVector3> free; // centres of free half-cells
    std::vector<CVector3> from;
    std::vector<CVector3> to;
    CRandom random{7};

    // Joins two draws into one index: 3 and 5 give 3 * 32768 + 5 = 98309, taken modulo the number
    // of free half-cells. free must not be empty, which StartWorld checks before the first call.
    CVector3 RandomFree() { return free[(random.Next() * 32768u + random.Next()) % free.size()]; }
};

SBench& Shared()
{
    static SBench bench;
    return bench;
}

// Null until StartWorld has created the dungeon.
CDungeonPathFinding* Finder() { return World().dungeon ? World().dungeon->GetPathFinding() : nullptr; }

// A new goal until one has a path. The old path goes back first, so that
// the staggered re-planning searches at once.
void Replan(SWalker& walker)
{
    // Gives up after eight goals. The walker then stays without a path and is tried again after
    // the next step, so one badly placed walker cannot hang the run.
    for (int attempt = 0; attempt < 8; ++attempt) {
        walker.navigation->ReleasePath();
        // A true result from MoveTo is not enough: the walker must also hold a path, since the
        // benchmarks use HasPath to tell whether it is still walking.
        if (walker.navigation->MoveTo(Shared().RandomFree(), true, 0.5f, false) && walker.navigation->HasPath())
            return;
    }
}

// The plain loop follows what the component was given.
void CopyPath(SWalker& walker)
{
    walker.points.clear();
    walker.next = 0;
    const CDungeonPath* path = walker.navigation->GetPath().Get();
    if (path == nullptr || !walker.navigation->HasPath())
        return;
    for (std::uint32_t i = 0; i < path->GetPointCount(); ++i) {
        // Index 0 from the end is the first waypoint to walk to. The path is two-dimensional, so
        // its y becomes the world's z and the height is filled in.
        const CVector2 p = path->GetPointFromEnd(i);
        walker.points.push_back(CVector3(p.x, kHeight, p.y));
    }
}

// One iteration is one step for all 300 walkers, so the time per item is per step and not per
// walker. Replacing finished paths happens while the timer is paused.
void BM_NavigationStep(benchmark::State& state)
{
    SBench& bench = Shared();
    for (SWalker& walker : bench.walkers)
        Replan(walker);
    for (auto _ : state) {
        World().Update(kTick);
        World().dungeon->Update();
        state.PauseTiming();
        for (SWalker& walker : bench.walkers) {
            if (!walker.navigation->HasPath())
                Replan(walker);
        }
        state.ResumeTiming();
    }
    // Leaves the walkers idle, so that they don't steer during the next benchmark.
    for (SWalker& walker : bench.walkers)
        walker.navigation->Stop();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_NavigationStep)->Unit(benchmark::kMillisecond);

void BM_PlainSteering(benchmark::State& state)
{
    SBench& bench = Shared();
    // The order matters: the component plans the path, the copy is taken while it still holds it,
    // and Stop then keeps it from steering against the plain loop during World().Update.
    for (SWalker& walker : bench.walkers) {
        Replan(walker);
        CopyPath(walker);
        walker.navigation->Stop();
    }
    for (auto _ : state) {
        for (SWalker& walker : bench.walkers) {
            if (walker.next >= walker.points.size())
                continue;
            const CVector3 at = walker.entity.Get()->GetPosition();
            CVector3 waypoint = walker.points[walker.next];
            CVector3 d = waypoint - at;
            d.y = 0.0f;
            // Within half a unit the walker turns to the next waypoint, at most one per step. At
            // the last one next reaches the end, no new waypoint is loaded, and the walker still
            // heads for the old one until it is replanned after the step.
            if (d.Length() <= 0.5f && ++walker.next < walker.points.size()) {
                waypoint = walker.points[walker.next];
                d = waypoint - at;
                d.y = 0.0f;
            }
            const float dist = d.Length();
            // Prevents a division by zero in kSpeed / dist when the walker stands on the waypoint.
            if (dist <= 1e-4f)
                continue;
            // The accelerate change: add, then cap at the speed.
            const btVector3& current = walker.body->getLinearVelocity();
            // Adds a full 4 units per second towards the waypoint: d = (3, 0, 4) has length 5, so
            // the scale is 0.8 and (2.4, 0, 3.2) is added.
            btVector3 v = current + btVector3(d.x, 0.0f, d.z) * (kSpeed / dist);
            // Caps a change that speeds the body up beyond kSpeed. From (4, 0, 0) with (0, 0, 4)
            // added, the length 5.66 is cut back to 4, giving about (2.83, 0, 2.83). A body
            // already faster than kSpeed is held to its current speed, not slowed to 4.
            if (v.length2() > current.length2() && v.length2() > kSpeed * kSpeed)
                v *= std::max(current.length(), kSpeed) / v.length();
            // current refers to the body's own velocity, so this write has to come after its last
            // use.
            walker.body->setLinearVelocity(v);
            // Bullet puts resting bodies to sleep, and setting a velocity does not wake them.
            walker.body->activate(true);
        }
        World().Update(kTick);
        World().dungeon->Update();
        state.PauseTiming();
        for (SWalker& walker : bench.walkers) {
            if (walker.next >= walker.points.size()) {
                Replan(walker);
                CopyPath(walker);
                walker.navigation->Stop();
            }
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PlainSteering)->Unit(benchmark::kMillisecond);

// One walker asks: with no other live path the staggered re-planning
// searches at every request.
void BM_RequestPath(benchmark::State& state)
{
    SBench& bench = Shared();
    for (SWalker& walker : bench.walkers)
        walker.navigation->ReleasePath();
    SWalker& asker = bench.walkers.front();
    double found = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPairs; ++i) {
            // The search starts from where the walker stands, so it is moved to each start first.
            asker.entity.Get()->SetPosition(bench.from[i]);
            found += asker.navigation->RequestPath(bench.to[i]) ? 1 : 0;
        }
    }
    asker.navigation->ReleasePath();
    const double paths = static_cast<double>(state.iterations()) * kPairs;
    // The share of pairs with a path, from 0 to 1. BM_FindDungeonPath reports the same counter,
    // which shows whether both sides solved the same searches.
    state.counters["found"] = found / paths;
    state.SetItemsProcessed(static_cast<std::int64_t>(paths));
}
BENCHMARK(BM_RequestPath)->Unit(benchmark::kMillisecond);

void BM_FindDungeonPath(benchmark::State& state)
{
    SBench& bench = Shared();
    SWalker& asker = bench.walkers.front();
    // One handle is passed to all the searches, and whatever it holds after the last one is
    // released at the end.
    CHandle<CDungeonPath> handle;
    double found = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPairs; ++i) {
            // The move and the read back are kept here although the start is known, so that both
            // path benchmarks pay for them. The mask, options and radius are the component's own
            // for the same reason.
            asker.entity.Get()->SetPosition(bench.from[i]);
            const CVector3& at = asker.entity.Get()->GetPosition();
            found += FindDungeonPath(Finder(), CComponentNavigation::kPathTestMask, CVector2(at.x, at.z),
                                     CVector2(bench.to[i].x, bench.to[i].z), CComponentNavigation::kPathOptions,
                                     handle, CComponentNavigation::kPathRadius)
                         ? 1
                         : 0;
        }
    }
    if (handle.IsValid())
        Finder()->ReleasePath(handle);
    const double paths = static_cast<double>(state.iterations()) * kPairs;
    state.counters["found"] = found / paths;
    state.SetItemsProcessed(static_cast<std::int64_t>(paths));
}
BENCHMARK(BM_FindDungeonPath)->Unit(benchmark::kMillisecond);

// The steps depend on each other: files before the world, the world before the dungeon that uses
// its managers, and the dungeon before the free cells on which walkers are placed. Returns false
// at the first step that fails.
bool StartWorld(const SDataRoot& data)
{
    if (!Bench::MountFileSystem(data.root))
        return false;
    if (!World().Init(1, nullptr))
        return false;

    SDungeonGenParams params;
    params.kind = DUNGEON_KIND_DUNGEON;
    params.width = params.height = 64;
    params.roomsMin = params.roomsMax = 16;
    params.roomSizeMin = 4;
    params.roomSizeMax = 10;
    params.corridorWidth = 2;
    params.extraLinks = 40;
    params.stageCount = 1;
    SDungeonLayout layout;
    if (!BuildDungeonLayout(nullptr, params, 1, 0, layout))
        return false;
    World().dungeon = std::make_unique<Bench::CGeneratedDungeon>(World().GetPhysicWorld(), World().GetEntityManager(),
                                                      World().GetArchetypeManager(), SDungeonServices());
    if (!World().dungeon->Build(layout) || Finder() == nullptr)
        return false;

    SBench& bench = Shared();
    CDungeonPathFinding& finder = *Finder();
    for (std::int32_t y = 0; y < finder.GetHeight(); ++y) {
        for (std::int32_t x = 0; x < finder.GetWidth(); ++x) {
            // A grid cell is one world unit wide, so adding 0.5 gives its centre: cell (10, 3)
            // becomes x = 10.5, z = 3.5.
            if (!finder.IsBlocked(x, y))
                bench.free.push_back(CVector3(static_cast<float>(x) + 0.5f, kHeight, static_cast<float>(y) + 0.5f));
        }
    }
    if (bench.free.empty())
        return false;
    // Drawn once, before any benchmark runs, so both path benchmarks get identical pairs in the
    // same order.
    for (std::size_t i = 0; i < kPairs; ++i) {
        bench.from.push_back(bench.RandomFree());
        bench.to.push_back(bench.RandomFree());
    }
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kWalkers; ++i) {
        SWalker walker;
        walker.entity = entities.SpawnEntityWithDefaultTeam("WALKER", bench.RandomFree(), {}, {}, -1,
                                                            CComponentParamsMap(), 0, false, 0, 0);
        CEntity* entity = walker.entity.Get();
        auto* physic = entity ? static_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
        walker.navigation =
            entity ? static_cast<CComponentNavigation*>(entity->GetComponent(COMPONENT_NAVIGATION)) : nullptr;
        // A failed spawn leaves physic and navigation null, so this one test covers a missing
        // entity as well as a missing component or body.
        if (physic == nullptr || physic->GetBody() == nullptr || walker.navigation == nullptr)
            return false;
        walker.body = physic->GetBody()->GetRigidBody();
        bench.walkers.push_back(walker);
    }
    // The walkers must find paths for the runs to mean anything.
    Replan(bench.walkers.front());
    const bool walking = bench.walkers.front().navigation->HasPath();
    // Ends the trial walk, so the first benchmark finds this walker idle like the others.
    bench.walkers.front().navigation->Stop();
    return walking;
}

} // namespace

int main(int argc, char** argv)
{
    SDataRoot data;
    if (!StartWorld(data)) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The second argument scales seconds: 1e3 prints milliseconds per step, and 1e6 below prints
    // microseconds per path.
    std::printf("Per step of %d walkers: navigation %.3f ms, plain steering %.3f ms; ratio %.2f\n", kWalkers,
                reporter.TimePerItem("BM_NavigationStep", 1e3), reporter.TimePerItem("BM_PlainSteering", 1e3),
                reporter.Ratio("BM_PlainSteering", "BM_NavigationStep"));
    std::printf("Per path: RequestPath %.2f us, FindDungeonPath %.2f us; ratio %.2f\n",
                reporter.TimePerItem("BM_RequestPath", 1e6), reporter.TimePerItem("BM_FindDungeonPath", 1e6),
                reporter.Ratio("BM_FindDungeonPath", "BM_RequestPath"));
    // The walkers go first, because they hold handles and pointers into the world. The world and
    // dungeon are statics, so they are emptied here while the file system still exists and not
    // after main returns.
    Shared().walkers.clear();
    World().dungeon->Clear();
    World().Clear();
    World().dungeon.reset();
    DestroyFileSystem();
    benchmark::Shutdown();
    return 0;
}
