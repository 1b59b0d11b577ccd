// 300 action lists of four counting actions each (tags A, B, A, C): every
// list updated per step, and every list performed by the tag A, beside plain
// loops making the same virtual calls over a vector of the same actions (all
// of them for the update, the A ones found once for the perform); prints the
// time per action of each and their ratios.

#include "bench/support/RatioReporter.h"
#include "core/defs/DefNode.h"
#include "game/actions/ActionList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLists = 300;
constexpr int kActionsPerList = 4;
// The number of "A" entries in the fixture's definition text. The perform benchmarks divide their
// time by it, so it has to change together with that text, as kActionsPerList does.
constexpr int kTaggedPerList = 2;

// Takes the spawn type only to have a kind that the definition text can name; it adds no data of
// its own.
class CCountingDef final : public IActionDef {
public:
    explicit CCountingDef(CArchetypeManager* manager) : IActionDef(manager) {}
    EActionType GetType() const override { return ACTION_SPAWN; }
};

// Each timed call does a single addition or comparison on the action's own fields, so what is
// measured is mostly the walk over the actions and the virtual calls.
class CCountingAction final : public IAction {
public:
    CCountingAction(const IActionDef* def, IActionHandler* handler) : IAction(def, handler) {}
    EActionType GetType() const override { return ACTION_SPAWN; }
    void Perform(CHandle<CEntity>, CHandle<CEntity>, const float*, const std::uint32_t*) override { ++performed; }
    void Update(float dt) override { elapsed += dt; }
    // Never true here, as elapsed starts at 0 and the benchmarks only add positive steps. No
    // action finishes, so each pass finds the same work as the one before.
    bool IsFinished(CHandle<CEntity>) override { return elapsed < 0.0f; }
    std::uint32_t performed = 0;
    float elapsed = 0.0f;
};

IActionDef* MakeDef(CArchetypeManager* manager) { return new CCountingDef(manager); }
IAction* MakeAction(const IActionDef* def, IActionHandler* handler) { return new CCountingAction(def, handler); }

class CList : public IActionDefHandler, public IActionHandler {
public:
    ~CList() override
    {
        // Both bases have a ClearActions, so the calls must be qualified. The running actions go
        // first because each refers to its definition through GetDef.
        IActionHandler::ClearActions();
        IActionDefHandler::ClearActions();
    }
};

struct SFixture {
    SFixture()
    {
        // The makers have to be in place before the text is loaded and the actions are created,
        // since both steps build objects of this kind. The previous makers are kept and put back
        // once all lists exist.
        const SActionKindMakers previous = RegisterActionKind(ACTION_SPAWN, {&MakeDef, &MakeAction});
        const std::string text = "*ACTIONS { { *TYPE \"SPAWN\" *TAG \"A\" } { *TYPE \"SPAWN\" *TAG \"B\" } "
                                 "{ *TYPE \"SPAWN\" *TAG \"A\" } { *TYPE \"SPAWN\" *TAG \"C\" } }";
        DefinitionBlock::CDefNodeRef root;
        root.LoadDefFromMemory("bench.def", text.data(), text.size(), -1);
        for (int i = 0; i < kLists; ++i) {
            // Held by pointer so that the list's address, which is given to SetDefHandler below,
            // stays the same when the vector grows or the pointer is moved into it.
            auto list = std::make_unique<CList>();
            list->LoadActions(root.GetChild("ACTIONS"), nullptr);
            std::vector<IActionDef*> defs;
            list->CopyActionDefs(defs);
            list->CreateActions(defs, 0);
            list->SetDefHandler(list.get());
            for (IAction* action : list->GetActions()) {
                // Borrowed pointers: they are good only as long as the lists are neither cleared
                // nor destroyed. With 300 lists this holds 1200 actions, and tagged holds 600.
                all.push_back(action);
                if (action->GetDef()->GetTag() == "A")
                    tagged.push_back(action);
            }
            lists.push_back(std::move(list));
        }
        RegisterActionKind(ACTION_SPAWN, previous);
    }
    std::vector<std::unique_ptr<CList>> lists;
    std::vector<IAction*> all;
    std::vector<IAction*> tagged;
    const CHandle<CEntity> none;
};

// Built on first use and shared by all four benchmarks, so the actions' counters keep growing from
// one benchmark to the next; nothing timed depends on their values.
SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_UpdateActions(benchmark::State& state)
{
    SFixture& f = Fixture();
    for (auto _ : state) {
        for (auto& list : f.lists)
            list->UpdateActions(f.none, 1.0f / 30.0f);
        // Makes the compiler assume the counters are read here, so it cannot drop or merge the
        // writes of successive passes.
        benchmark::ClobberMemory();
    }
    // One iteration counts as 1200 items, which makes the reported time per item a time per
    // action.
    state.SetItemsProcessed(state.iterations() * kLists * kActionsPerList);
}

void BM_PlainUpdate(benchmark::State& state)
{
    SFixture& f = Fixture();
    bool finished = false;
    for (auto _ : state) {
        for (IAction* action : f.all) {
            action->Update(1.0f / 30.0f);
            // The call stands on the left of the or, so it is made for every action even once
            // finished is true; the other way round it could be skipped.
            finished = action->IsFinished(f.none) || finished;
        }
        benchmark::DoNotOptimize(finished);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLists * kActionsPerList);
}

void BM_PerformActionsByTag(benchmark::State& state)
{
    SFixture& f = Fixture();
    // Built outside the loop, so that making the string is not part of the time.
    const std::string tag = "A";
    for (auto _ : state) {
        for (auto& list : f.lists)
            list->PerformActions(f.none, f.none, nullptr, nullptr, tag);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLists * kTaggedPerList);
}

void BM_PlainPerform(benchmark::State& state)
{
    SFixture& f = Fixture();
    for (auto _ : state) {
        // No tag is compared here, so the gap to BM_PerformActionsByTag includes the cost of
        // finding the matching actions.
        for (IAction* action : f.tagged)
            action->Perform(f.none, f.none, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLists * kTaggedPerList);
}

BENCHMARK(BM_UpdateActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PerformActionsByTag)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainPerform)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The factor 1e9 turns seconds into nanoseconds. The results are read from the reporter, so
    // this has to follow the run.
    std::printf("per action: UpdateActions %.2f ns, plain update %.2f ns, ratio %.3f\n",
                reporter.TimePerItem("BM_UpdateActions", 1e9), reporter.TimePerItem("BM_PlainUpdate", 1e9),
                reporter.Ratio("BM_PlainUpdate", "BM_UpdateActions"));
    std::printf("per performed action: PerformActions by tag %.2f ns, plain perform %.2f ns, ratio %.3f\n",
                reporter.TimePerItem("BM_PerformActionsByTag", 1e9), reporter.TimePerItem("BM_PlainPerform", 1e9),
                reporter.Ratio("BM_PlainPerform", "BM_PerformActionsByTag"));
    return 0;
}
