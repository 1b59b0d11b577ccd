// The server step on the shipped content: players who cannot die and active
// entities of the content set (grunts, archers, behaviour-tree and
// action-tree enemies, and drops on the floor; the ranged ones add their
// projectiles) in a generated dungeon, CWorld::Update per 1/30 s tick, timed
// by the thread's CPU clock (each figure the median tick of its benchmark):
// 4 players with 300, 600 and 1,000 entities and 8 players with 300. Beside
// each: the same tick run phase by phase (physics, entity update,
// post-update), the physics library's own step of the same bodies, and the
// enemies' arithmetic over plain arrays. The players stand still and the
// entities start around them, as densely whatever their count, in their
// view, so that every one is updated.
#include "bench/support/PlainEnemyLoop.h"
#include "bench/support/ShippedDungeon.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/rules/DropManager.h"
#include "game/world/World.h"
#include "game/world/WorldEventScript.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicDispatcher.h"
#include "game/world/physics/PhysicWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kTick = 1.0f / 30.0f;
// 75 entities a player within this radius; more spread wider, as densely.
constexpr float kSpawnRadius = 9.0f;
constexpr int kEntitiesPerRadius = 75;
constexpr double kGoalMs = 2.0;
constexpr double kGoalLibraryRatio = 1.5;
constexpr double kGoalGrowth = 3.5;

struct SSetup {
    int players;
    int entities;
};
constexpr SSetup kSetups[] = {{4, 300}, {4, 600}, {4, 1000}, {8, 300}};
constexpr std::size_t kSetupCount = std::size(kSetups);

// The mix, one of each in turn; the drops lie where they fell.
struct SKind {
    const char* archetype;
    bool enemy;
    float speed; // the shipped MOVEMENT_SPEED, for the plain loop
    float reach; // how near it must be to strike or shoot
};
constexpr SKind kMix[] = {
    {"ENEMY_GRUNT", true, 3.5f, 1.5f}, {"ENEMY_ARCHER", true, 3.0f, 10.0f}, {"ENEMY_BT", true, 3.5f, 1.5f},
    {"ENEMY_AT", true, 3.0f, 10.0f},   {"ENEMY_GRUNT", true, 3.5f, 1.5f},   {"ENEMY_ARCHER", true, 3.0f, 10.0f},
    {"ENEMY_BT", true, 3.5f, 1.5f},    {"ENEMY_AT", true, 3.0f, 10.0f},     {"ENEMY_GRUNT", true, 3.5f, 1.5f},
    {"GOLD", false, 0.0f, 0.0f},
};

// Seconds of CPU this thread spent on the work: what the server's own thread pays.
template <typename Work> double ThreadSeconds(Work&& work)
{
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

struct SFigures {
    double tickMs = 0.0;
    double physicsMs = 0.0;
    double updateMs = 0.0;
    double postMs = 0.0;
    double libraryMs = 0.0;
    double plainMs = 0.0;
    double pairedRatio = 0.0; // median of each tick over the library step that follows it
    std::size_t entities = 0;
    int updated = 0;
    int enemies = 0;
    int projectiles = 0;
    int objects = 0;     // in the dynamics world
    int hitObjects = 0;  // in the hit volumes' world
    int pairs = 0;       // the dynamics world's broadphase pairs
    int touching = 0;    // its manifolds with a contact point
    bool built = false;
};

// One live world at a time: the file system under it is global.
struct SLive {
    std::unique_ptr<Bench::CShippedDungeon> dungeon;
    Bench::CPlainEnemyLoop enemies;
    std::size_t setup = kSetupCount;
    SFigures figures[kSetupCount];
};

SLive& Live()
{
    static SLive live;
    return live;
}

CWorld& World() { return Live().dungeon->world; }

// Those whose name starts so; with an empty prefix, those the world updates.
int Count(const std::string& prefix)
{
    int count = 0;
    CEntityManager& entities = *World().GetEntityManager();
    for (std::uint32_t id = 0; id < 0xFFFF; ++id) {
        const CEntity* entity = entities.GetEntityById(static_cast<std::uint16_t>(id)).Get();
        if (entity == nullptr)
            continue;
        count += prefix.empty() ? entity->ShouldUpdate(World().GetPlayerManager(), false)
                                : entity->GetName().rfind(prefix, 0) == 0;
    }
    return count;
}

void StopWorld()
{
    SLive& live = Live();
    if (live.dungeon && live.setup < kSetupCount) {
        SFigures& figures = live.figures[live.setup];
        figures.entities = World().GetEntityManager()->GetEntityCount();
        figures.updated = Count("");
        figures.enemies = Count("ENEMY_");
        figures.projectiles = Count("PROJ_");
        CPhysicWorld& physics = *World().GetPhysicWorld();
        btDiscreteDynamicsWorld* dynamics = physics.GetDynamicsWorld();
        figures.objects = dynamics->getNumCollisionObjects();
        figures.hitObjects = static_cast<int>(physics.GetHitVolumeObjectCount());
        figures.pairs = dynamics->getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
        btDispatcher* dispatcher = dynamics->getDispatcher();
        for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
            figures.touching += dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0;
    }
    live.enemies.Clear();
    if (live.dungeon)
        live.dungeon->Stop();
    live.dungeon.reset();
    live.setup = kSetupCount;
}

bool StartWorld(std::size_t index)
{
    const SSetup& setup = kSetups[index];
    SLive& live = Live();
    live.dungeon = std::make_unique<Bench::CShippedDungeon>("content");
    live.setup = index;
    Bench::CShippedDungeon& dungeon = *live.dungeon;
    if (!dungeon.Start(setup.players))
        return false;
    const float perPlayer = static_cast<float>(setup.entities) / static_cast<float>(setup.players);
    const float radius = kSpawnRadius * std::sqrt(std::max(perPlayer / kEntitiesPerRadius, 1.0f));
    // The free cells around each player.
    std::vector<std::vector<CVector3>> around(static_cast<std::size_t>(setup.players));
    for (int slot = 0; slot < setup.players; ++slot) {
        const CPlayer* player = World().GetPlayerManager()->GetPlayerInSlot(static_cast<std::uint32_t>(slot));
        const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr;
        for (const CVector3& cell : dungeon.free)
            if (avatar && (cell - avatar->GetPosition()).Length() <= radius)
                around[static_cast<std::size_t>(slot)].push_back(cell);
        if (around[static_cast<std::size_t>(slot)].empty())
            return false;
    }
    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < setup.entities; ++i) {
        const SKind& kind = kMix[static_cast<std::size_t>(i) % std::size(kMix)];
        const std::vector<CVector3>& cells = around[static_cast<std::size_t>(i % setup.players)];
        const CVector3 at = cells[(dungeon.random.Next() * 32768u + dungeon.random.Next()) % cells.size()];
        const CHandle<CEntity> made = entities.SpawnEntityWithDefaultTeam(kind.archetype, at, {}, {}, -1,
                                                                          CComponentParamsMap(), 0, false, 0, 0);
        CEntity* entity = made.Get();
        if (entity == nullptr) {
            std::fprintf(stderr, "%s (entity %d) was not made\n", kind.archetype, i);
            return false;
        }
        if (!kind.enemy)
            continue;
        if (auto* basic = dynamic_cast<CComponentBrainBasicEnemy*>(entity->GetComponent(COMPONENT_BRAIN)))
            basic->SetMode(CComponentBrainBasicEnemy::kAwake);
        auto* physic = dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC));
        if (physic == nullptr || physic->GetBody() == nullptr) {
            std::fprintf(stderr, "%s (entity %d) has no body\n", kind.archetype, i);
            return false;
        }
        live.enemies.Add({made, physic->GetBody()->GetRigidBody(), kind.speed, kind.reach, 1.0f});
    }
    // A second of fighting first, so that every brain has its target and
    // the first shots are in the air.
    for (int i = 0; i < 30; ++i)
        World().Update(kTick);
    live.figures[index].built = true;
    return true;
}

// The world of the setup, built on its first benchmark.
bool UseWorld(std::size_t index)
{
    if (Live().setup == index)
        return true;
    StopWorld();
    if (StartWorld(index))
        return true;
    std::fprintf(stderr, "the world of %d players and %d entities did not build\n", kSetups[index].players,
                 kSetups[index].entities);
    StopWorld();
    return false;
}

// The median sample: a tick that another process slowed counts once.
double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0.0;
    const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), middle, samples.end());
    return *middle;
}

double MedianMs(std::vector<double> seconds) { return Median(std::move(seconds)) * 1e3; }

void WorldUpdate(benchmark::State& state, std::size_t index)
{
    if (!UseWorld(index)) {
        state.SkipWithError("the world did not build");
        return;
    }
    std::vector<double> ticks;
    for (auto _ : state) {
        const double seconds = ThreadSeconds([] { World().Update(kTick); });
        ticks.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    SFigures& figures = Live().figures[index];
    figures.tickMs = MedianMs(std::move(ticks));
    state.counters["step_ms"] = figures.tickMs;
    state.counters["entities"] = static_cast<double>(World().GetEntityManager()->GetEntityCount());
}

// CWorld::Update's unpaused steps in its order, the three phases timed; the
// world's later steps (level, quests, match, zones) are left out of these ticks.
void Phases(benchmark::State& state, std::size_t index)
{
    if (!UseWorld(index)) {
        state.SkipWithError("the world did not build");
        return;
    }
    CWorld& world = World();
    CEntityManager& entities = *world.GetEntityManager();
    std::vector<double> physics;
    std::vector<double> update;
    std::vector<double> post;
    for (auto _ : state) {
        world.GetPlayerManager()->Update(kTick);
        const double stepped =
            ThreadSeconds([&] { world.GetPhysicWorld()->Step(kTick, false, true, CPhysicWorld::kEveryEntity); });
        const double updated = ThreadSeconds([&] { entities.Update(kTick); });
        const double posted = ThreadSeconds([&] {
            entities.PostUpdate();
            entities.RecordTick();
            entities.FlushPendingDestructions();
        });
        world.GetEventScript()->Update(kTick);
        world.GetDropManager()->Update(kTick);
        physics.push_back(stepped);
        update.push_back(updated);
        post.push_back(posted);
        // This tick's three phases, not the sum so far.
        state.SetIterationTime(stepped + updated + posted);
    }
    SFigures& figures = Live().figures[index];
    figures.physicsMs = MedianMs(std::move(physics));
    figures.updateMs = MedianMs(std::move(update));
    figures.postMs = MedianMs(std::move(post));
    state.counters["physics_ms"] = figures.physicsMs;
    state.counters["update_ms"] = figures.updateMs;
    state.counters["post_ms"] = figures.postMs;
}

// The same bodies in the same library world, stepped by the library alone:
// each round two of the world's own ticks (the second timed apart) leave the
// bodies moving as the game moves them, and the library then steps them with
// the world's sub-steps, without the game's contact pass and without the hit
// volumes' world.
void LibraryStep(benchmark::State& state, std::size_t index)
{
    if (!UseWorld(index)) {
        state.SkipWithError("the world did not build");
        return;
    }
    CPhysicWorld& physics = *World().GetPhysicWorld();
    btDiscreteDynamicsWorld* dynamics = physics.GetDynamicsWorld();
    auto* dispatcher = static_cast<CPhysicDispatcher*>(physics.GetDispatcher());
    std::vector<double> steps;
    std::vector<double> ratios;
    for (auto _ : state) {
        // The timed tick follows a tick of the game, as every tick of the
        // world does, not the library step of the round before.
        World().Update(kTick);
        const double tick = ThreadSeconds([] { World().Update(kTick); });
        dynamics->setInternalTickCallback(nullptr);
        dispatcher->SetFollower(nullptr);
        const double seconds = ThreadSeconds([&] { dynamics->stepSimulation(kTick, 2, 1.0f / 60.0f); });
        dispatcher->SetFollower(&physics);
        steps.push_back(seconds);
        if (seconds > 0.0)
            ratios.push_back(tick / seconds);
        state.SetIterationTime(seconds);
    }
    SFigures& figures = Live().figures[index];
    figures.libraryMs = MedianMs(std::move(steps));
    // Each tick over the library step right after it: both see the same
    // machine, however busy, so the ratio holds where the times drift.
    figures.pairedRatio = Median(std::move(ratios));
    state.counters["step_ms"] = figures.libraryMs;
}

void PlainArrays(benchmark::State& state, std::size_t index)
{
    if (!UseWorld(index)) {
        state.SkipWithError("the world did not build");
        return;
    }
    Bench::CPlainEnemyLoop& loop = Live().enemies;
    std::vector<CVector3> players(static_cast<std::size_t>(kSetups[index].players));
    std::vector<double> steps;
    int attacks = 0;
    for (auto _ : state) {
        Bench::ReadAvatarPositions(World(), players);
        loop.Capture();
        const double seconds = ThreadSeconds([&] { attacks += loop.Step(players, kTick); });
        steps.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    benchmark::DoNotOptimize(attacks);
    SFigures& figures = Live().figures[index];
    figures.plainMs = MedianMs(std::move(steps));
    state.counters["step_ms"] = figures.plainMs;
}

void Register()
{
    using Run = void (*)(benchmark::State&, std::size_t);
    const std::pair<const char*, Run> runs[] = {
        {"BM_WorldUpdate", WorldUpdate}, {"BM_Phases", Phases}, {"BM_LibraryStep", LibraryStep},
        {"BM_PlainArrays", PlainArrays}};
    for (std::size_t i = 0; i < kSetupCount; ++i) {
        for (const auto& [label, run] : runs) {
            char name[64];
            std::snprintf(name, sizeof(name), "%s/%dp_%d", label, kSetups[i].players, kSetups[i].entities);
            benchmark::RegisterBenchmark(name, run, i)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

void Report()
{
    const SLive& live = Live();
    std::printf("\nPer tick, median thread CPU (ms): players x entities | tick | physics, update, post-update | "
                "library step | tick / library, apart and paired | plain arrays | after the run\n");
    for (std::size_t i = 0; i < kSetupCount; ++i) {
        const SFigures& f = live.figures[i];
        if (!f.built)
            continue;
        std::printf("  %d x %4d | %6.3f | %6.3f, %6.3f, %6.3f | %6.3f | %4.2f, %4.2f | %6.3f | %zu entities, %d updated, "
                    "%d enemies, %d projectiles; %d bodies in the dynamics, %d in the hit volumes' world, "
                    "%d pairs, %d touching\n",
                    kSetups[i].players, kSetups[i].entities, f.tickMs, f.physicsMs, f.updateMs, f.postMs, f.libraryMs,
                    f.libraryMs > 0 ? f.tickMs / f.libraryMs : 0.0, f.pairedRatio, f.plainMs, f.entities, f.updated,
                    f.enemies, f.projectiles, f.objects, f.hitObjects, f.pairs, f.touching);
    }
    const SFigures& base = live.figures[0];
    const SFigures& large = live.figures[2];
    if (base.built && base.tickMs > 0) {
        const double ratio = base.pairedRatio;
        std::printf("Goal, 4 x 300: %.3f ms a tick (at most %.1f: %s), %.2f x the library, paired (at most %.1f: %s)\n",
                    base.tickMs, kGoalMs, Verdict(base.tickMs <= kGoalMs), ratio, kGoalLibraryRatio,
                    Verdict(ratio > 0 && ratio <= kGoalLibraryRatio));
        if (large.built)
            std::printf("Goal, 1,000 / 300 entities: %.2f x (at most %.1f: %s)\n", large.tickMs / base.tickMs,
                        kGoalGrowth, Verdict(large.tickMs / base.tickMs <= kGoalGrowth));
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    StopWorld();
    Report();
    return 0;
}
