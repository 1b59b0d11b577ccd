// 300 awake enemies of the shipped content (half grunts, half archers)
// chasing four players across a generated dungeon: one server step per
// iteration, CEntityManager::Update with every component timed apart from
// the physics step, beside a plain loop over arrays doing the same arithmetic
// per enemy (nearest player, reach test, steering velocity written to the
// Bullet body, cool-down timer). The players move to new places every three
// seconds, outside the timing, and cannot die.
#include "bench/support/PlainEnemyLoop.h"
#include "bench/support/ShippedEnemyWorld.h"
#include "bench/support/Timing.h"
#include "core/math/MathUtils.h"
#include "game/components/ComponentBrainBasicEnemy.h"
#include "game/components/ComponentParams.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEnemies = 300;
constexpr int kPlayers = Bench::CShippedEnemyWorld::kPlayers;
constexpr float kTick = Bench::CShippedEnemyWorld::kTick;
// Printed beside the result for comparison; missing it does not change the exit code.
constexpr double kGoalMs = 2.0;

// Made on first use and shared by both benchmarks, which therefore run against the same world and
// enemies.
Bench::CShippedEnemyWorld& Enemies()
{
    static Bench::CShippedEnemyWorld enemies("enemies");
    return enemies;
}
Bench::CGeneratedDungeonWorld& World() { return Enemies().world; }

// Holds the list of enemies that the plain loop works on. StartWorld fills it, CountModes reads it
// to find the entities again, and StopWorld empties it.
struct SBench {
    Bench::CPlainEnemyLoop enemies;
};

SBench& Shared()
{
    static SBench bench;
    return bench;
}

// The first half of a server step. It returns the seconds spent in physics, which the benchmarks
// add up apart from their own time. A step is this call, then the update or the plain loop, then
// FinishStep, in that order.
double StepAroundUpdate() { return Enemies().StepAroundUpdate(); }
void FinishStep(CEntityManager&) { Enemies().FinishStep(); }

struct SStepFigures {
    double stepMs = 0.0;
    double physicsMs = 0.0;
};

// The mean milliseconds of the timed part and of the physics step.
SStepFigures ReportStep(benchmark::State& state, double timed, double physics)
{
    // At least 1, so that a run without iterations does not divide by zero. As an example, 0.6 s
    // over 300 iterations gives 2 ms per step.
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const SStepFigures figures{timed / n * 1e3, physics / n * 1e3};
    state.counters["step_ms"] = figures.stepMs;
    state.counters["physics_ms"] = figures.physicsMs;
    state.SetItemsProcessed(state.iterations());
    return figures;
}

int& Alive()
{
    static int count = 0;
    return count;
}
int& Attacking()
{
    static int count = 0;
    return count;
}

// Counts again from zero on each call, because the library may call a benchmark several times
// while it settles the number of iterations; the last call's counts are the ones printed. An enemy
// whose handle no longer resolves is left out.
void CountModes()
{
    Alive() = Attacking() = 0;
    for (const Bench::CPlainEnemyLoop::SEnemy& enemy : Shared().enemies.Enemies()) {
        CEntity* entity = enemy.entity.Get();
        if (entity == nullptr)
            continue;
        ++Alive();
        const auto* brain = dynamic_cast<const CComponentBrainBasicEnemy*>(entity->GetComponent(COMPONENT_BRAIN));
        // An entity without this kind of brain still counts as alive, but not as attacking.
        Attacking() += brain && brain->GetMode() == CComponentBrainBasicEnemy::kAttacking ? 1 : 0;
    }
}

// Carries the last run's means out of the benchmark function, so that main can print them after
// the library is done.
SStepFigures& UpdateFigures()
{
    static SStepFigures figures;
    return figures;
}
SStepFigures& PlainFigures()
{
    static SStepFigures figures;
    return figures;
}

void BM_EntityUpdate(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    double physics = 0.0, timed = 0.0;
    for (auto _ : state) {
        physics += StepAroundUpdate();
        // Only this call goes into the iteration time. The physics before it and FinishStep after
        // it are left out, which is why the benchmark is registered with UseManualTime.
        const double seconds = Bench::Seconds([&] { entities.Update(kTick); });
        timed += seconds;
        state.SetIterationTime(seconds);
        FinishStep(entities);
    }
    UpdateFigures() = ReportStep(state, timed, physics);
    CountModes();
}
BENCHMARK(BM_EntityUpdate)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same per-enemy arithmetic over arrays.
void BM_PlainArrays(benchmark::State& state)
{
    CEntityManager& entities = *World().GetEntityManager();
    Bench::CPlainEnemyLoop& loop = Shared().enemies;
    // Sized once here and refilled in each step, as the players move between steps.
    std::vector<CVector3> players(kPlayers);
    double physics = 0.0, timed = 0.0;
    int attacks = 0;
    for (auto _ : state) {
        physics += StepAroundUpdate();
        Bench::ReadAvatarPositions(World(), players);
        loop.Capture();
        // Takes the place of CEntityManager::Update between the same two halves of the step. The
        // positions are read and Capture is called beforehand, so neither is timed.
        const double seconds = Bench::Seconds([&] { attacks += loop.Step(players, kTick); });
        timed += seconds;
        state.SetIterationTime(seconds);
        FinishStep(entities);
    }
    // Uses the sum, so that the compiler cannot drop the work which produced it.
    benchmark::DoNotOptimize(attacks);
    PlainFigures() = ReportStep(state, timed, physics);
}
BENCHMARK(BM_PlainArrays)->UseManualTime()->Unit(benchmark::kMillisecond);

bool StartWorld()
{
    if (!Enemies().Start())
        return false;
    SBench& bench = Shared();

    CEntityManager& entities = *World().GetEntityManager();
    for (int i = 0; i < kEnemies; ++i) {
        // Even numbers are grunts and odd ones archers: 150 of each.
        const bool grunt = i % 2 == 0;
        Bench::CPlainEnemyLoop::SEnemy enemy;
        enemy.entity = entities.SpawnEntityWithDefaultTeam(grunt ? "ENEMY_GRUNT" : "ENEMY_ARCHER", Enemies().dungeon.RandomFree(),
                                                           {}, {}, -1, CComponentParamsMap(), 0, false, 0, 0);
        CEntity* entity = enemy.entity.Get();
        auto* physic = entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
        auto* brain = entity ? dynamic_cast<CComponentBrainBasicEnemy*>(entity->GetComponent(COMPONENT_BRAIN)) : nullptr;
        // The plain loop needs the body and the next line needs the brain, so an enemy lacking
        // either stops the whole start rather than leaving the two benchmarks with different
        // numbers of enemies.
        if (physic == nullptr || physic->GetBody() == nullptr || brain == nullptr) {
            std::fprintf(stderr, "enemy %d was not made\n", i);
            return false;
        }
        // Woken by hand, so that all 300 take part from the first step.
        brain->SetMode(CComponentBrainBasicEnemy::kAwake);
        // A raw pointer into the entity's physics body, which does not keep that body alive.
        enemy.body = physic->GetBody()->GetRigidBody();
        // The shipped values: MOVEMENT_SPEED, MIN_DISTANCE, ATTACK_RATE 1.
        enemy.speed = grunt ? 3.5f : 3.0f;
        enemy.reach = grunt ? 1.5f : 10.0f;
        enemy.coolDown = 1.0f;
        bench.enemies.Add(enemy);
    }
    // A second of fighting first, so that every brain has its target.
    for (int i = 0; i < 30; ++i) {
        // The same order as in the timed loops; the returned physics time is dropped.
        StepAroundUpdate();
        entities.Update(kTick);
        FinishStep(entities);
    }
    return true;
}

void StopWorld()
{
    // The list goes first, since it holds raw pointers to bodies that belong to the world being
    // stopped.
    Shared().enemies.Clear();
    Enemies().Stop();
}

} // namespace

int main(int argc, char** argv)
{
    if (!StartWorld()) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        // Also called after a failed start, when some of the enemies may already have been made.
        StopWorld();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double update = UpdateFigures().stepMs;
    const double plain = PlainFigures().stepMs;
    std::printf("After the entity update runs: %d enemies left, %d of them attacking\n", Alive(), Attacking());
    // If a filter on the command line leaves out the plain benchmark, its figure stays 0 and the
    // ratio is printed as 0.0 instead of dividing by zero. The physics time shown is the one from
    // the entity update run.
    std::printf("Per step of %d enemies: entity update %.3f ms (goal %.1f ms), plain arrays %.3f ms; "
                "ratio %.1f; physics step %.3f ms apart\n",
                kEnemies, update, kGoalMs, plain, plain > 0 ? update / plain : 0.0, UpdateFigures().physicsMs);
    StopWorld();
    return 0;
}
