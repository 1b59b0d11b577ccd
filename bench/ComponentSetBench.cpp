// An entity's component set driven as one component, beside a plain loop over
// the same components making the same virtual calls: Update (enabled ones
// only) and the three network writes over twelve components of which two are
// disabled. Then the set's look-ups of a type with a direct pointer and of a
// type in its map, beside reading a pointer member and a std::map find.
#include "bench/support/AlternatingRounds.h"
#include "bench/support/RatioReporter.h"
#include "core/defs/DefNode.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/components/ComponentDefSet.h"
#include "game/components/ComponentFactory.h"
#include "game/components/ComponentSet.h"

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

// Enough entities that a pass goes over many separate component sets instead of one that stays in
// the nearest cache.
constexpr std::size_t kEntities = 256;

using BenchTypes = std::integer_sequence<EComponentType, COMPONENT_LIFE_TIME, COMPONENT_PHYSIC, COMPONENT_STATS,
                                         COMPONENT_DAMAGE, COMPONENT_TAKE_DAMAGE, COMPONENT_ANIMATION,
                                         COMPONENT_BRAIN_PLAYER, COMPONENT_SHOOT, COMPONENT_INVENTORY, COMPONENT_CAST,
                                         COMPONENT_LEVEL, COMPONENT_BUFFS>;

// Turns the compile-time type list into an array, so the registration, which needs template
// arguments, and the loops at run time work from one list and cannot drift apart.
template <EComponentType... Types> constexpr std::array<EComponentType, sizeof...(Types)>
TypeArray(std::integer_sequence<EComponentType, Types...>)
{
    return {Types...};
}

constexpr auto kTypes = TypeArray(BenchTypes{});

class CBenchDef : public IComponentDef {
public:
    CBenchDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    EComponentType GetType() const override { return type; }
    // The base type is the key under which the plain map files a component, so it follows the same
    // family rule as the real types.
    EComponentType GetBaseType() const override { return ComponentFamilyBaseType(type); }

private:
    EComponentType type;
};

// Registration takes a function pointer without a type parameter, so there is one instance of this
// function per type.
template <EComponentType Type> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new CBenchDef(manager, Type);
}

// Does a little work per call, as real components read and write a few fields.
class CBenchComponent : public IComponent {
public:
    using IComponent::IComponent;
    // Both types come from the definition, which lets a single class stand in for all twelve
    // component types.
    EComponentType GetType() const override { return GetDef()->GetType(); }
    EComponentType GetBaseType() const override { return GetDef()->GetBaseType(); }
    void Update(float dt) override { time += dt; }
    void WriteSnapshot(SNetEntityState&) override { ++writes; }
    void WriteSpawnData(SNetPlayerBlock&) override { ++writes; }
    void WriteOwnerData(SNetOwnerEntry&) override { ++writes; }

    // The counters give the calls a visible effect; with empty bodies there would be nothing but
    // the call itself to measure.
    float time = 0.0f;
    std::uint32_t writes = 0;
};

IComponent* MakeComponent(CEntity* entity, const IComponentDef* def)
{
    return new CBenchComponent(entity, def);
}

// The folds over the comma operator run one registration per type. Definitions need an instance of
// MakeDef each, while all types share MakeComponent, because the component reads its type from its
// definition.
template <EComponentType... Types> void RegisterAll(std::integer_sequence<EComponentType, Types...>)
{
    (SetComponentDefConstructor(Types, &MakeDef<Types>), ...);
    (SetComponentConstructor(Types, &MakeComponent), ...);
}

// The records are only passed through here, never read.
template <typename T> T& Opaque()
{
    // One static, aligned and zeroed buffer per record type, there just to give the reference an
    // address. This works as long as CBenchComponent ignores its argument; a component that used
    // it would need a real record.
    alignas(std::max_align_t) static unsigned char storage[256] = {};
    return *reinterpret_cast<T*>(storage);
}

// The plain side of the comparison. Its pointers lead to the components owned by the set of the
// same index, so both sides call the very same objects and differ only in how they reach them.
struct SPlainEntity {
    std::vector<IComponent*> components;
    IComponent* stats = nullptr;
    std::map<EComponentType, IComponent*> byKey;
};

// The definitions are declared first and so destroyed last, after the sets that were given their
// address.
struct SWorld {
    CComponentDefSet defs;
    std::vector<std::unique_ptr<CComponentSet>> sets;
    std::vector<SPlainEntity> plain;

    SWorld()
    {
        // Has to come before the definitions are loaded, since loading creates one for each type
        // named in the text.
        RegisterAll(BenchTypes{});
        std::string text = "*COMPONENTS\n{\n";
        // Adds one block per type, such as { *COMPONENT "PHYSIC" }, in the order of kTypes.
        for (const EComponentType type : kTypes) {
            text += "{\n*COMPONENT \"";
            text += ComponentTypeName(type);
            text += "\"\n}\n";
        }
        text += "}\n";
        DefinitionBlock::CDefNodeRef root;
        // The count is compared as well, so a load that succeeds with fewer than twelve
        // definitions is also reported. The text comes from memory, so this program sets up no
        // file system.
        if (!root.LoadDefFromMemory("bench.def", text.data(), text.size(), -1) ||
            !defs.Load(nullptr, root.GetChild("COMPONENTS"), "BENCH") || defs.GetDefs().size() != kTypes.size())
            std::fprintf(stderr, "component set bench: the definitions did not load\n");

        for (std::size_t i = 0; i < kEntities; ++i) {
            // The sets have no owning entity; the bench component does not ask for one.
            auto set = std::make_unique<CComponentSet>(nullptr, &defs);
            if (!set->CreateComponents())
                std::fprintf(stderr, "component set bench: the components were not made\n");
            // With two of twelve switched off, the plain pass makes 10 updates and 3 * 12 = 36
            // writes per entity, 46 calls in all. Disabling affects the updates but not the
            // writes.
            set->SetComponentEnabled(COMPONENT_CAST, false);
            set->SetComponentEnabled(COMPONENT_ANIMATION, false);
            SPlainEntity entity;
            entity.components = set->GetComponents();
            entity.stats = set->GetComponent(COMPONENT_STATS);
            // The map is keyed by base type, so two types of one family would share an entry and
            // the later one would win.
            for (IComponent* component : entity.components)
                entity.byKey[component->GetBaseType()] = component;
            plain.push_back(std::move(entity));
            // Moving the unique_ptr leaves the set where it is in memory, so the pointers
            // collected above stay valid.
            sets.push_back(std::move(set));
        }
    }

    // The names have to be spelled as the definition text expects them. A type added to BenchTypes
    // needs a case here too, or its block would carry the default name.
    static const char* ComponentTypeName(EComponentType type)
    {
        switch (type) {
        case COMPONENT_LIFE_TIME: return "LIFE_TIME";
        case COMPONENT_PHYSIC: return "PHYSIC";
        case COMPONENT_STATS: return "STATS";
        case COMPONENT_DAMAGE: return "DAMAGE";
        case COMPONENT_TAKE_DAMAGE: return "TAKE_DAMAGE";
        case COMPONENT_ANIMATION: return "ANIMATION";
        case COMPONENT_BRAIN_PLAYER: return "BRAIN_PLAYER";
        case COMPONENT_SHOOT: return "SHOOT";
        case COMPONENT_INVENTORY: return "INVENTORY";
        case COMPONENT_CAST: return "CAST";
        case COMPONENT_LEVEL: return "LEVEL";
        case COMPONENT_BUFFS: return "BUFFS";
        default: return "NULL";
        }
    }
};

// Handed from BM_Forwarding to main; it stays 0 if that benchmark is filtered out.
double forwardingRatio = 0.0;

SWorld& World()
{
    static SWorld world;
    return world;
}

// Four calls per entity; finding the components and skipping the disabled ones is left to the set.
void SetPass(SWorld& world)
{
    for (const auto& set : world.sets) {
        set->Update(1.0f / 30.0f);
        set->WriteSnapshot(Opaque<SNetEntityState>());
        set->WriteSpawnData(Opaque<SNetPlayerBlock>());
        set->WriteOwnerData(Opaque<SNetOwnerEntry>());
    }
    benchmark::ClobberMemory();
}

void PlainPass(SWorld& world)
{
    // Four separate walks over the components, one per kind of call, matching the four calls in
    // SetPass. Merging them into one loop would change the order of the calls and the comparison
    // with it.
    for (const SPlainEntity& entity : world.plain) {
        for (IComponent* component : entity.components) {
            // The enabled check is part of the work being compared, so the plain loop makes it as
            // well.
            if (component->IsEnabled())
                component->Update(1.0f / 30.0f);
        }
        for (IComponent* component : entity.components)
            component->WriteSnapshot(Opaque<SNetEntityState>());
        for (IComponent* component : entity.components)
            component->WriteSpawnData(Opaque<SNetPlayerBlock>());
        for (IComponent* component : entity.components)
            component->WriteOwnerData(Opaque<SNetOwnerEntry>());
    }
    benchmark::ClobberMemory();
}

// Both halves in alternating rounds, each kept at its fastest: the machine is
// shared, and separate runs minutes apart differ by more than the halves do.
void BM_Forwarding(benchmark::State& state)
{
    // One half of a round visits 200 * 256 = 51200 entities, which makes it long enough for the
    // clock to time well.
    constexpr int kPasses = 200;
    SWorld& world = World();
    // Start values larger than any real time, so the first measurement replaces them.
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
        // Swapping the order each round keeps either half from regularly gaining by running second
        // on warm caches.
        plainFirst = !plainFirst;
    }
    // Turns the time of a half into a time per entity: 5.12 ms over 51200 entities is 100 ns.
    const double entities = static_cast<double>(kPasses) * kEntities;
    Bench::ReportRounds(state, "plain", plainSeconds, "set", setSeconds, "set_vs_plain", entities);
    state.counters["plain_ns_per_entity"] = plainSeconds / entities * 1e9;
    state.counters["set_ns_per_entity"] = setSeconds / entities * 1e9;
    forwardingRatio = setSeconds / plainSeconds;
}

// The type is a template argument, so one body measures both kinds of look-up and the type is a
// constant at the call.
template <EComponentType Type> void BM_SetGetComponent(benchmark::State& state)
{
    SWorld& world = World();
    for (auto _ : state) {
        for (const auto& set : world.sets) {
            IComponent* component = set->GetComponent(Type);
            benchmark::DoNotOptimize(component);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEntities));
}

void BM_PointerMember(benchmark::State& state)
{
    SWorld& world = World();
    for (auto _ : state) {
        for (const SPlainEntity& entity : world.plain) {
            // The least a look-up can cost: one load from the entity. DoNotOptimize keeps the load
            // from being removed.
            IComponent* component = entity.stats;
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
            // The end check is included because GetComponent also has to deal with a type that is
            // absent. The map holds twelve entries.
            const auto found = entity.byKey.find(COMPONENT_LEVEL);
            IComponent* component = found == entity.byKey.end() ? nullptr : found->second;
            benchmark::DoNotOptimize(component);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kEntities));
}

// The count is fixed instead of chosen by the library: 60 rounds, 30 in each order.
BENCHMARK(BM_Forwarding)->Iterations(60)->Unit(benchmark::kMillisecond);
// The names replace those of the template instances, and main looks the results up by these
// strings.
BENCHMARK(BM_SetGetComponent<COMPONENT_STATS>)->Name("BM_SetGetComponentDirect");
BENCHMARK(BM_PointerMember);
BENCHMARK(BM_SetGetComponent<COMPONENT_LEVEL>)->Name("BM_SetGetComponentMap");
BENCHMARK(BM_StdMapFind);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints a look-up beside its baseline. A baseline of zero gives a ratio of 0 instead of a
    // division by zero: 3 ns over 2 ns prints as 1.500.
    const auto report = [&](const char* what, const char* name, const char* baseline) {
        const double ns = reporter.TimePerItem(name, 1e9);
        const double baseNs = reporter.TimePerItem(baseline, 1e9);
        std::printf("%s: set %.2f ns, baseline %.2f ns, set / baseline %.3f\n", what, ns, baseNs,
                    baseNs > 0 ? ns / baseNs : 0.0);
    };
    // This ratio comes from the global, because the library's own time for BM_Forwarding covers
    // both halves together. A value of 1.000 means the set adds no cost over the plain loop.
    std::printf("Update + 3 writes per entity (12 components, 2 off): set / plain loop %.3f\n", forwardingRatio);
    report("GetComponent of a direct-pointer type", "BM_SetGetComponentDirect", "BM_PointerMember");
    report("GetComponent of a map type", "BM_SetGetComponentMap", "BM_StdMapFind");
    return 0;
}
