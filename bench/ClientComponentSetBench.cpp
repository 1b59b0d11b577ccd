// A client entity's component set driven as one component, beside a plain
// loop over the same ten client components making the same virtual calls:
// Update and UpdateVisuals per frame. Then the set's look-ups of a type with
// a fast slot and of a type in its map, beside reading a pointer member and a
// std::map find.
#include "bench/support/AlternatingRounds.h"
#include "bench/support/RatioReporter.h"
#include "core/defs/DefNode.h"
#include "game/components/ClientComponent.h"
#include "game/components/ClientComponentFactory.h"
#include "game/components/ClientComponentSet.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentDefSet.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Times a component set that forwards Update and UpdateVisuals against hand-written loops over the
// very same component objects. One world is built on first use and shared by the benchmarks: it
// registers constructors, loads a definition text, then makes the sets from it. The forwarding run
// measures both halves itself and leaves its ratio in a global, while the look-up runs rely on the
// library's timing and their item counts. main prints its summary after the runs, from that global
// and from the reporter's times.
constexpr std::size_t kEntities = 256;

using BenchTypes = std::integer_sequence<EComponentType, COMPONENT_LIFE_TIME, COMPONENT_PHYSIC, COMPONENT_ANIMATION,
                                         COMPONENT_VISUALIZATION, COMPONENT_LIGHT, COMPONENT_FX,
                                         COMPONENT_PLAYER_CIRCLE, COMPONENT_AUDIO, COMPONENT_TAKE_DAMAGE,
                                         COMPONENT_BUFFS>;

// Has to name the same ten types as BenchTypes. A type added to one list needs adding to the
// other, and the two checks against 10 in SWorld change with them.
constexpr const char* kTypeNames[] = {"LIFE_TIME", "PHYSIC", "ANIMATION", "VISUALIZATION", "LIGHT",
                                      "FX", "PLAYER_CIRCLE", "AUDIO", "TAKE_DAMAGE", "BUFFS"};

// One class stands for all ten definition types: the type is a stored value, given by the MakeDef
// instantiation that creates the object.
class CBenchDef : public IComponentDef {
public:
    CBenchDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    EComponentType GetType() const override { return type; }
    bool HasClientPart() const override { return true; }

private:
    EComponentType type;
};

// The registered constructor receives only the manager, so the type has to be baked in as a
// template argument. Each instantiation is a separate function with its own address to register.
template <EComponentType Type> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new CBenchDef(manager, Type);
}

// Does a little work per call, as real components read and write a few fields.
class CBenchComponent : public IClientComponent {
public:
    using IClientComponent::IClientComponent;
    // Asks the definition, so a single component class and a single MakeComponent can serve all
    // ten types.
    EComponentType GetType() const override { return GetDef()->GetType(); }
    void Update(float dt) override { time += dt; }
    void UpdateVisuals(float dt, float alpha) override { blend += dt * alpha; }

    float time = 0.0f;
    float blend = 0.0f;
};

IClientComponent* MakeComponent(CClientEntity* owner, const IComponentDef* def)
{
    return new CBenchComponent(owner, def);
}

// The comma folds expand to ten registrations of definitions followed by ten of components. SWorld
// runs this before it loads the text and makes the sets.
template <EComponentType... Types> void RegisterAll(std::integer_sequence<EComponentType, Types...>)
{
    (SetComponentDefConstructor(Types, &MakeDef<Types>), ...);
    (SetClientComponentConstructor(Types, &MakeComponent), ...);
}

// Holds borrowed pointers to components that live in a set, so the plain loops touch the same
// memory as the set does. The set has to outlive their use.
struct SPlainEntity {
    std::vector<IClientComponent*> components;
    IClientComponent* physic = nullptr;
    std::map<EComponentType, IClientComponent*> byType;
};

// Member order matters: the sets are given the address of defs, and reverse destruction removes
// them before it. That address is also why the world is built in place as a static and not moved.
struct SWorld {
    CComponentDefSet defs;
    std::vector<std::unique_ptr<CClientComponentSet>> sets;
    std::vector<SPlainEntity> plain;

    SWorld()
    {
        RegisterAll(BenchTypes{});
        std::string text = "*COMPONENTS\n{\n";
        // Adds one block per name; the first pass gives a block holding *COMPONENT "LIFE_TIME".
        // Ten passes give the ten definitions counted below.
        for (const char* name : kTypeNames)
            text += std::string("{\n*COMPONENT \"") + name + "\"\n}\n";
        text += "}\n";
        DefinitionBlock::CDefNodeRef root;
        // The tests run left to right, so the root is asked for its COMPONENTS child only after
        // the text has parsed.
        if (!root.LoadDefFromMemory("bench.def", text.data(), text.size(), -1) ||
            !defs.Load(nullptr, root.GetChild("COMPONENTS"), "BENCH") || defs.GetDefs().size() != 10)
            std::fprintf(stderr, "client component set bench: the definitions did not load\n");

        for (std::size_t i = 0; i < kEntities; ++i) {
            // The owner is null, which suits these components because their methods use only the
            // definition and their own two floats.
            auto set = std::make_unique<CClientComponentSet>(nullptr, &defs);
            if (!set->InitComponents(0, true) || set->GetComponents().size() != 10)
                std::fprintf(stderr, "client component set bench: the components were not made\n");
            SPlainEntity entity;
            // The component pointers are copied out before the set moves into the vector. Moving
            // the unique_ptr leaves the set itself where it is, so they stay valid.
            entity.components = set->GetComponents();
            entity.physic = set->GetComponent(COMPONENT_PHYSIC);
            for (IClientComponent* component : entity.components)
                entity.byType[component->GetType()] = component;
            plain.push_back(std::move(entity));
            sets.push_back(std::move(set));
        }
    }
};

// Written at the end of BM_Forwarding and read by main; it stays 0 when a filter leaves that
// benchmark out.
double forwardingRatio = 0.0;

SWorld& World()
{
    // Built by whichever benchmark asks first. The callers ask before their timed loop, so the
    // building isn't measured.
    static SWorld world;
    return world;
}

void SetPass(SWorld& world)
{
    for (const auto& set : world.sets) {
        set->Update(1.0f / 30.0f);
        set->UpdateVisuals(1.0f / 60.0f, 0.5f);
    }
    // Makes the compiler treat the components' floats as read here, so it can't drop or merge the
    // work of successive passes.
    benchmark::ClobberMemory();
}

void PlainPass(SWorld& world)
{
    // Two inner loops, not one, keep the set's order: all ten Updates of an entity come before its
    // first UpdateVisuals. A pass makes 256 * 10 * 2 = 5120 virtual calls.
    for (const SPlainEntity& entity : world.plain) {
        for (IClientComponent* component : entity.components)
            component->Update(1.0f / 30.0f);
        for (IClientComponent* component : entity.components)
            component->UpdateVisuals(1.0f / 60.0f, 0.5f);
    }
    benchmark::ClobberMemory();
}

// Both halves in alternating rounds, each kept at its fastest: the machine is
// shared, and separate runs minutes apart differ by more than the halves do.
void BM_Forwarding(benchmark::State& state)
{
    constexpr int kPasses = 200;
    SWorld& world = World();
    // Starts far above a real duration, so the first round's time replaces it.
    double plainSeconds = 1e30, setSeconds = 1e30;
    bool plainFirst = true;
    for (auto _ : state) {
        Bench::Round(
            plainFirst, plainSeconds, setSeconds,
            [&] {
                for (int i = 0; i < kPasses; ++i)
                    PlainPass(world);
            },
            [&] {
                for (int i = 0; i < kPasses; ++i)
                    SetPass(world);
            });
        // Swaps which half leads the next round, so neither one regularly gains from caches the
        // other has warmed.
        plainFirst = !plainFirst;
    }
    // 200 passes over 256 entities make 51200 entity frames per half. A fastest half of 0.001024 s
    // would thus be reported as 20 ns per entity.
    const double entities = static_cast<double>(kPasses) * kEntities;
    Bench::ReportRounds(state, "plain", plainSeconds, "set", setSeconds, "set_vs_plain", entities);
    state.counters["plain_ns_per_entity"] = plainSeconds / entities * 1e9;
    state.counters["set_ns_per_entity"] = setSeconds / entities * 1e9;
    forwardingRatio = setSeconds / plainSeconds;
}

template <EComponentType Type> void BM_SetGetComponent(benchmark::State& state)
{
    SWorld& world = World();
    for (auto _ : state) {
        for (const auto& set : world.sets) {
            IClientComponent* component = set->GetComponent(Type);
            benchmark::DoNotOptimize(component);
        }
    }
    // Counts one look-up per entity, which makes the time per item that main reads the cost of a
    // single GetComponent.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEntities));
}

void BM_PointerMember(benchmark::State& state)
{
    SWorld& world = World();
    for (auto _ : state) {
        for (const SPlainEntity& entity : world.plain) {
            IClientComponent* component = entity.physic;
            benchmark::DoNotOptimize(component);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEntities));
}

void BM_StdMapFind(benchmark::State& state)
{
    SWorld& world = World();
    for (auto _ : state) {
        for (const SPlainEntity& entity : world.plain) {
            const auto found = entity.byType.find(COMPONENT_LIGHT);
            IClientComponent* component = found == entity.byType.end() ? nullptr : found->second;
            benchmark::DoNotOptimize(component);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEntities));
}

// An even number of rounds lets each half lead 30 times.
BENCHMARK(BM_Forwarding)->Iterations(60)->Unit(benchmark::kMillisecond);
// main finds results by these names, so a renamed benchmark needs the same change in the report
// calls.
BENCHMARK(BM_SetGetComponent<COMPONENT_PHYSIC>)->Name("BM_SetGetComponentFastSlot");
BENCHMARK(BM_PointerMember);
BENCHMARK(BM_SetGetComponent<COMPONENT_LIGHT>)->Name("BM_SetGetComponentMap");
BENCHMARK(BM_StdMapFind);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Scales the per-item seconds by 1e9 to nanoseconds. A baseline without a positive time prints
    // a ratio of 0 in place of a division by zero.
    const auto report = [&](const char* what, const char* name, const char* baseline) {
        const double ns = reporter.TimePerItem(name, 1e9);
        const double baseNs = reporter.TimePerItem(baseline, 1e9);
        std::printf("%s: set %.2f ns, baseline %.2f ns, set / baseline %.3f\n", what, ns, baseNs,
                    baseNs > 0 ? ns / baseNs : 0.0);
    };
    std::printf("Update + UpdateVisuals per entity (10 client components): set / plain loop %.3f\n",
                forwardingRatio);
    report("GetComponent (PHYSIC) through its fast slot", "BM_SetGetComponentFastSlot", "BM_PointerMember");
    report("GetComponent (LIGHT) through the map", "BM_SetGetComponentMap", "BM_StdMapFind");
    report("fast slot against the map", "BM_SetGetComponentFastSlot", "BM_SetGetComponentMap");
    return 0;
}
