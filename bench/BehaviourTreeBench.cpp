// 300 shipped "ENEMY_BT" enemies against four players on a generated
// dungeon: the entity update of one server step is timed (the trees'
// conditions and operands, the brain actions, the patrols, and the other
// components of the enemies), beside a hand-written function that makes the
// shipped tree's decisions for every enemy through the same brain: its wait,
// the distance to the foe, the strike with its counter, the shot-line test
// with the sidestep, the chase. Prints the milliseconds per step of each and
// their ratio.
#include "bench/support/RatioReporter.h"
#include "bench/support/ShippedEnemyWorld.h"
#include "game/actions/ComponentBehaviourTree.h"
#include "game/components/ComponentAnimation.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kEnemies = 300;
constexpr float kTick = Bench::CShippedEnemyWorld::kTick;

Bench::CShippedEnemyWorld& Enemies()
{
    static Bench::CShippedEnemyWorld world("behaviour-trees");
    return world;
}

CComponentBehaviourTree* BrainOf(const CHandle<CEntity>& enemy)
{
    CEntity* entity = enemy.Get();
    return entity ? dynamic_cast<CComponentBehaviourTree*>(entity->GetComponent(COMPONENT_BRAIN)) : nullptr;
}

void BM_BehaviourTreeWorld(benchmark::State& state)
{
    Bench::CShippedEnemyWorld& enemies = Enemies();
    CEntityManager& entities = *enemies.world.GetEntityManager();
    for (auto _ : state) {
        enemies.StepAroundUpdate();
        state.SetIterationTime(Bench::Seconds([&] { entities.Update(kTick); }));
        enemies.FinishStep();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["alive"] = enemies.CountAlive();
}

// The shipped tree's decisions written out, per enemy: once the wait has run
// out, strike a foe within two units (and count it), sidestep while a player
// aims at it, else run at the foe.
struct SHandWritten {
    std::vector<float> waits;
    std::vector<float> strikes;
    const std::string distance = "DIST_TO_FOE";
    const std::string shotLine = "IN_SHOT_LINE";
    const std::string attack = "Attack2";

    void Step()
    {
        const auto& enemies = Enemies().enemies;
        waits.resize(enemies.size(), 0.0f);
        strikes.resize(enemies.size(), 0.0f);
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            CComponentBehaviourTree* brain = BrainOf(enemies[i]);
            if (brain == nullptr)
                continue;
            if (waits[i] > 0.0f) {
                waits[i] -= kTick;
                continue;
            }
            bool known = false;
            if (brain->EvaluateCondition(distance, known) <= 2.0f) {
                brain->StopMoving();
                if (auto* animation =
                        dynamic_cast<CComponentAnimation*>(enemies[i].Get()->GetComponent(COMPONENT_ANIMATION)))
                    animation->PlayAnimation(attack);
                strikes[i] += 1.0f;
            } else if (brain->EvaluateCondition(shotLine, known) > 0.0f) {
                brain->Evade();
                waits[i] = 0.5f;
            } else {
                if (const CEntity* foe = brain->GetFoe().Get())
                    brain->MoveTo(foe->GetPosition(), true, 0.0f, false);
                waits[i] = 0.25f;
            }
        }
    }
};

void BM_HandWritten(benchmark::State& state)
{
    Bench::CShippedEnemyWorld& enemies = Enemies();
    SHandWritten decisions;
    for (auto _ : state) {
        enemies.StepAroundUpdate();
        state.SetIterationTime(Bench::Seconds([&] { decisions.Step(); }));
        enemies.FinishStep();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_BehaviourTreeWorld)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWritten)->UseManualTime()->Unit(benchmark::kMicrosecond);

bool StartEnemies()
{
    Bench::CShippedEnemyWorld& enemies = Enemies();
    if (!enemies.Start() || !enemies.SpawnEnemies("ENEMY_BT", kEnemies))
        return false;
    for (const CHandle<CEntity>& enemy : enemies.enemies) {
        if (BrainOf(enemy) == nullptr) {
            std::fprintf(stderr, "an ENEMY_BT has no behaviour-tree brain\n");
            return false;
        }
    }
    // A second first, so that every brain has looked for its foe.
    for (int i = 0; i < 30; ++i)
        enemies.Step();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (!StartEnemies()) {
        std::fprintf(stderr, "the benchmark's world did not build\n");
        Enemies().Stop();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per step of %d enemies (%d alive): entity update %.3f ms, hand-written decisions %.3f ms, ratio %.1f\n",
                kEnemies, Enemies().CountAlive(), reporter.TimePerItem("BM_BehaviourTreeWorld/manual_time", 1e3),
                reporter.TimePerItem("BM_HandWritten/manual_time", 1e3),
                reporter.Ratio("BM_HandWritten/manual_time", "BM_BehaviourTreeWorld/manual_time"));
    benchmark::Shutdown();
    Enemies().Stop();
    return 0;
}
