// 300 runtime trees of one action tree (the root loop over a sequence of an
// IF, a WHILE counting a variable to 3, a WAIT and an ADD_VAR) stepped once
// per server step, beside a hand-written state machine per entity doing the
// same comparisons and arithmetic; prints the time per step of each and their
// ratio. The trees step over a performer whose variables live in a small flat
// store, and the memory manager's pools are checked to hold the same number
// of items before and after a run of steps.
//
// Then 300 shipped "ENEMY_AT" casters fight four players on a generated
// dungeon: the entity update of one server step is timed (the trees, the
// special states, the performer's calls into the entity's components),
// beside the shipped caster's tree stepped 300 times over the flat
// performer, which answers as a caster in reach of its foe would; the
// ratios say what the real performer and components add to the tree.

#include "bench/support/RatioReporter.h"
#include "bench/support/ShippedEnemyWorld.h"
#include "core/defs/DefNode.h"
#include "core/math/MathUtils.h"
#include "core/memory/MemoryManager.h"
#include "game/actions/ComponentActionTree.h"
#include "game/actions/ActionTreeDef.h"
#include "game/actions/ActionTreeNode.h"
#include "game/actions/ActionTreeOperand.h"
#include "tests/support/FakeActionPerformer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kEntities = 300;
constexpr float kStep = 1.0f / 30.0f;

constexpr const char* kTree = R"(
{
    *TYPE "IF"
    *OPERAND1 "HEALTH"
    *COMPARER "LESS"
    *OPERAND2 50
    *IF { *TYPE "SET_VAR" *VAR "MODE" *VALUE 1 }
    *ELSE { *TYPE "SET_VAR" *VAR "MODE" *VALUE 0 }
}
{ *TYPE "SET_VAR" *VAR "I" *VALUE 0 }
{
    *TYPE "WHILE"
    *OPERAND1 "I"
    *COMPARER "LESS"
    *OPERAND2 3
    *WHILE { *TYPE "ADD_VAR" *VAR "I" *VALUE 1 }
}
{ *TYPE "WAIT" *TIME 0.1 }
{ *TYPE "ADD_VAR" *VAR "STEPS" *VALUE 1 }
)";

// Variables in a flat store found by comparing names: nothing is allocated
// once every name has been written.
class CFlatPerformer final : public TestSupport::CFakeActionPerformer {
public:
    explicit CFlatPerformer(float health) { values.emplace_back("HEALTH", health); }
    float GetOperandValue(const std::string& operand, bool& found) override
    {
        SOperandModifiers modifiers;
        const std::string_view name = ParseOperandName(operand, modifiers);
        for (const auto& [key, value] : values) {
            if (key == name) {
                found = true;
                return ApplyOperandModifiers(modifiers, value);
            }
        }
        found = false;
        return 0.0f;
    }
    void SetVariable(const std::string& name, float value) override
    {
        for (auto& [key, stored] : values) {
            if (key == name) {
                stored = value;
                return;
            }
        }
        values.emplace_back(name, value);
    }
    float Get(std::string_view name) const
    {
        for (const auto& [key, value] : values) {
            if (key == name)
                return value;
        }
        return 0.0f;
    }

private:
    std::vector<std::pair<std::string, float>> values;
};

struct STrees {
    explicit STrees(const std::string& text = kTree,
                    const std::vector<std::pair<std::string, float>>& answers = {})
    {
        DefinitionBlock::CDefNodeRef file;
        file.LoadDefFromMemory("AI/Bench.def", text.data(), text.size(), -1);
        def.reset(CreateRootActionTreeNodeDef(file, nullptr));
        for (int i = 0; i < kEntities; ++i) {
            performers.push_back(std::make_unique<CFlatPerformer>(static_cast<float>(i % 100)));
            for (const auto& [name, value] : answers)
                performers.back()->SetVariable(name, value);
            roots.emplace_back(CreateActionTreeNode(performers.back().get(), def.get(), nullptr));
        }
    }
    bool IsReady() const
    {
        for (const auto& root : roots) {
            if (!root)
                return false;
        }
        return def != nullptr;
    }
    void Step()
    {
        for (const auto& root : roots) {
            root->UpdateTimers(kStep);
            if (!root->IsRunning())
                root->Start();
            root->Update(kStep);
        }
    }

    std::unique_ptr<CActionTreeNodeDef> def;
    std::vector<std::unique_ptr<CFlatPerformer>> performers;
    std::vector<std::unique_ptr<CActionTreeNode>> roots;
};

// The same work by hand: the test, the count to 3, the pause and the step.
struct SMachine {
    int state = 0;
    float health = 0.0f;
    float mode = 0.0f;
    float counter = 0.0f;
    float waited = 0.0f;
    float steps = 0.0f;

    void Step(float dt)
    {
        switch (state) {
        case 0:
            mode = CompareFloats(health, 50.0f, GetEpsilon()) < 0 ? 1.0f : 0.0f;
            counter = 0.0f;
            state = 1;
            [[fallthrough]];
        case 1:
            if (CompareFloats(counter, 3.0f, GetEpsilon()) < 0) {
                counter += 1.0f;
                return;
            }
            state = 2;
            waited = 0.0f;
            [[fallthrough]];
        case 2:
            waited += dt;
            if (CompareFloats(waited, 0.1f, GetEpsilon()) < 0)
                return;
            steps += 1.0f;
            state = 0;
            return;
        }
    }
};

// Items the pools hand out, the threads' caches given back first.
std::uint64_t PoolItemsInUse()
{
    CMemoryManager* manager = GetMemoryManager();
    if (!manager)
        return 0;
    manager->ReturnThreadCache();
    std::uint64_t used = 0;
    for (int i = 0; i < CMemoryManager::kPoolCount; ++i) {
        if (const CPool* pool = manager->GetPool(i))
            used += pool->GetUsed();
    }
    return used;
}

void BM_ActionTrees(benchmark::State& state)
{
    STrees trees;
    if (!trees.IsReady()) {
        state.SkipWithError("the tree does not build");
        return;
    }
    trees.Step(); // every variable written once
    for (auto _ : state) {
        trees.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps_counted"] = trees.performers.front()->Get("STEPS");
}

void BM_HandWritten(benchmark::State& state)
{
    std::vector<SMachine> machines(kEntities);
    for (int i = 0; i < kEntities; ++i)
        machines[static_cast<std::size_t>(i)].health = static_cast<float>(i % 100);
    for (auto _ : state) {
        for (SMachine& machine : machines)
            machine.Step(kStep);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps_counted"] = machines.front().steps;
}

BENCHMARK(BM_ActionTrees)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMicrosecond);

std::string ShippedCasterTree()
{
    std::ifstream in(std::string(FJT_SOURCE_DIR) + "/data/AI/Caster.at");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Bench::CShippedEnemyWorld& Casters()
{
    static Bench::CShippedEnemyWorld world("casters");
    return world;
}

// The shipped caster's tree over the flat performer: a target in reach and
// full health, so that every round faces, fires and waits.
void BM_CasterTreesFake(benchmark::State& state)
{
    STrees trees(ShippedCasterTree(), {{"HAS_TARGET", 1.0f}, {"HEALTH_PERCENT", 100.0f}, {"DIST_TO_TARGET", 6.0f}});
    if (!trees.IsReady()) {
        state.SkipWithError("the shipped caster's tree does not build");
        return;
    }
    trees.Step();
    for (auto _ : state) {
        trees.Step();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// The entity update of a server step with 300 casters, timed alone.
void BM_CasterWorld(benchmark::State& state)
{
    Bench::CShippedEnemyWorld& casters = Casters();
    CEntityManager& entities = *casters.world.GetEntityManager();
    for (auto _ : state) {
        casters.StepAroundUpdate();
        const double seconds = Bench::Seconds([&] { entities.Update(kStep); });
        state.SetIterationTime(seconds);
        casters.FinishStep();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["alive"] = casters.CountAlive();
}

BENCHMARK(BM_CasterTreesFake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CasterWorld)->UseManualTime()->Unit(benchmark::kMicrosecond);

bool StartCasters()
{
    Bench::CShippedEnemyWorld& casters = Casters();
    if (!casters.Start() || !casters.SpawnEnemies("ENEMY_AT", kEntities))
        return false;
    for (const CHandle<CEntity>& enemy : casters.enemies) {
        if (dynamic_cast<CComponentActionTree*>(enemy.Get()->GetComponent(COMPONENT_BRAIN)) == nullptr) {
            std::fprintf(stderr, "an ENEMY_AT has no action-tree brain\n");
            return false;
        }
    }
    // A second of fighting first, so that every brain has its target.
    for (int i = 0; i < 30; ++i)
        casters.Step();
    return true;
}

// Steps 1000 times between two counts of the pools' items.
bool SteppingKeepsThePoolsAsTheyWere(std::uint64_t& before, std::uint64_t& after)
{
    STrees trees;
    if (!trees.IsReady())
        return false;
    trees.Step();
    before = PoolItemsInUse();
    for (int i = 0; i < 1000; ++i)
        trees.Step();
    after = PoolItemsInUse();
    return before == after;
}

} // namespace

int main(int argc, char** argv)
{
    if (!CreateMemoryManager()) {
        std::fprintf(stderr, "no memory manager\n");
        return 1;
    }
    std::uint64_t before = 0;
    std::uint64_t after = 0;
    const bool steady = SteppingKeepsThePoolsAsTheyWere(before, after);
    std::printf("pool items in use around 1000 steps of %d trees: %llu before, %llu after (%s)\n", kEntities,
                static_cast<unsigned long long>(before), static_cast<unsigned long long>(after),
                steady ? "no allocation kept" : "ALLOCATED");
    if (!StartCasters()) {
        std::fprintf(stderr, "the casters' world did not build\n");
        Casters().Stop();
        DestroyMemoryManager();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("per step of %d entities: action trees %.2f us, hand-written %.2f us, ratio %.1f\n", kEntities,
                reporter.TimePerItem("BM_ActionTrees", 1e6), reporter.TimePerItem("BM_HandWritten", 1e6),
                reporter.Ratio("BM_HandWritten", "BM_ActionTrees"));
    std::printf("per step of %d casters (%d alive): entity update %.3f ms, their trees over the flat performer "
                "%.3f ms (ratio %.1f), the hand-written machine %.3f ms (ratio %.1f)\n",
                kEntities, Casters().CountAlive(), reporter.TimePerItem("BM_CasterWorld/manual_time", 1e3),
                reporter.TimePerItem("BM_CasterTreesFake", 1e3), reporter.Ratio("BM_CasterTreesFake", "BM_CasterWorld/manual_time"),
                reporter.TimePerItem("BM_HandWritten", 1e3), reporter.Ratio("BM_HandWritten", "BM_CasterWorld/manual_time"));
    benchmark::Shutdown();
    Casters().Stop();
    DestroyMemoryManager();
    return steady ? 0 : 1;
}
