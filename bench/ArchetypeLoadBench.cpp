// The archetype manager's load of a generated world (an index of 500 archetype
// files, six component blocks each, base chains three deep), beside parsing
// the same files with the definition parser alone: from text already in
// memory, and from the disk. The ratios show what reading, building the
// definitions, resolving the bases and inheriting add to the parse.
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefFactory.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Generates archetype texts, keeps them in memory and writes the same texts to disk, so that all
// three benchmarks work on identical input. World() does this once, on its first call, which main
// makes while setting the data root. The component types used in the texts are then bound to
// CBenchDef through MakeDef, and this has to happen before the benchmarks run, since
// LoadArchetypes builds the definitions. Each benchmark counts 500 items per iteration, so the
// printed times are per archetype.
constexpr int kArchetypes = 500;
// ArchetypeText picks from these nine names by index; a name added here also needs a constructor
// registered in main, and the modulo there changed.
constexpr const char* kTypeNames[] = {"LIFE_TIME", "PHYSIC", "STATS", "ANIMATION", "DAMAGE",
                                      "TAKE_DAMAGE", "INVENTORY", "SHOOT", "CAST"};

// Reads a few keys, as the real definitions read a dozen or so.
class CBenchDef final : public IComponentDef {
public:
    CBenchDef(CArchetypeManager* manager, EComponentType type) : IComponentDef(manager), type(type) {}
    // The keys are read even if the base class's Load fails; its result is what gets recorded and
    // returned. Generated blocks hold all three keys, so the defaults here go unused.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override
    {
        const bool ok = IComponentDef::Load(params, archetypeName);
        speed = params.GetFloat("SPEED", 1.0f);
        range = params.GetFloat("RANGE", 2.0f);
        name = params.GetString("MODEL", "");
        SetLoaded(ok);
        return ok;
    }
    EComponentType GetType() const override { return type; }

private:
    EComponentType type;
    float speed = 1.0f;
    float range = 2.0f;
    std::string name;
};

// The registered constructor is a plain function pointer and can carry no data, so the type is
// baked in as a template argument. The object is not kept here: freeing it is left to the caller.
template <EComponentType Type> IComponentDef* MakeDef(CArchetypeManager* manager)
{
    return new CBenchDef(manager, Type);
}

std::string ArchetypeText(int i)
{
    // Chains of three: a root, a child of it, a grandchild.
    const int depth = i % 3;
    std::string text = "// Generated archetype " + std::to_string(i) + "\n";
    text += "*NAME \"A" + std::to_string(i) + "\"\n";
    // A3 is a root, A4 names A3 as its base and A5 names A4. A base is thus always one number
    // lower and comes earlier in the index. As 500 is not a multiple of three, the last chain is
    // just A498 and A499.
    if (depth == 0)
        text += "*ENTITY_PROFILE \"CHARACTERS\"\n*DEFAULT_ENTITY_TEAM \"ENEMIES\"\n*PRIORITY 2\n";
    else
        text += "*BASE_ARCHETYPE \"A" + std::to_string(i - 1) + "\"\n*ONLINE_RADIUS 3.5\n";
    text += "*ROGUE_LIKE_TEXTURE \"\"\n*ALWAYS_PERSIST 1\n*COMPONENTS\n{\n";
    // Six blocks, partly the base's types, so each level overrides some and
    // inherits the rest.
    for (int c = 0; c < 6; ++c) {
        // A root gets types 0 to 5 and its child 3 to 8, so the child overrides 3, 4 and 5 and
        // inherits 0, 1 and 2. The grandchild gets 6, 7, 8, 0, 1 and 2 and inherits 3, 4 and 5.
        const int type = (c + depth * 3) % 9;
        text += "    { *COMPONENT \"" + std::string(kTypeNames[type]) + "\" *PARAMS { *SPEED " +
                std::to_string(c + 1) + " *RANGE 4.5 *MODEL \"Models/M" + std::to_string(i) + ".mdl\" } }\n";
    }
    return text + "}\n";
}

// paths and texts run in parallel: entry i of each belongs to archetype i, and BM_ParseFromMemory
// relies on that pairing.
struct SWorld : Bench::CScratchDataRoot {
    std::vector<std::string> paths; // data paths
    std::vector<std::string> texts;

    SWorld() : CScratchDataRoot("archetypes")
    {
        std::string index;
        for (int i = 0; i < kArchetypes; ++i) {
            paths.push_back("Archetypes/Gen/A" + std::to_string(i) + ".def");
            texts.push_back(ArchetypeText(i));
            index += "{ *FILE \"" + paths.back() + "\" }\n";
        }
        Write("Archetypes/Index.def", index);
        for (int i = 0; i < kArchetypes; ++i)
            Write(paths[static_cast<std::size_t>(i)], texts[static_cast<std::size_t>(i)]);
    }
};

SWorld& World()
{
    static SWorld world;
    return world;
}

void BM_LoadArchetypes(benchmark::State& state)
{
    // One manager serves all iterations, so later ones load over the results of the one before. If
    // archetypes piled up, the second pass would count 1,000 and fail the check below.
    CArchetypeManager manager(nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        if (!manager.LoadArchetypes() || manager.GetArchetypeCount() != kArchetypes ||
            !manager.GetArchetype(kArchetypes - 1)->IsUsable()) {
            state.SkipWithError("the generated world did not load");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(manager.GetArchetype(0));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kArchetypes);
}
BENCHMARK(BM_LoadArchetypes)->Unit(benchmark::kMillisecond);

void BM_ParseFromMemory(benchmark::State& state)
{
    const SWorld& world = World();
    for (auto _ : state) {
        for (std::size_t i = 0; i < world.texts.size(); ++i) {
            DefinitionBlock::CDefNodeRef root;
            root.LoadDefFromMemory(world.paths[i].c_str(), world.texts[i].data(), world.texts[i].size(), -1);
            benchmark::DoNotOptimize(root.GetNode());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kArchetypes);
}
BENCHMARK(BM_ParseFromMemory)->Unit(benchmark::kMillisecond);

void BM_ParseFromDisk(benchmark::State& state)
{
    const SWorld& world = World();
    for (auto _ : state) {
        for (const std::string& path : world.paths) {
            DefinitionBlock::CDefNodeRef root;
            // Takes the data path, resolved under the root set in main. After the first pass the
            // operating system will normally serve these files from its cache, so drive speed
            // hardly shows.
            root.LoadDefFile(path.c_str(), -1, true);
            benchmark::DoNotOptimize(root.GetNode());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kArchetypes);
}
BENCHMARK(BM_ParseFromDisk)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return 1;
    GetFileSystem()->SetDataRoot(World().root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");
    SetComponentDefConstructor(COMPONENT_LIFE_TIME, &MakeDef<COMPONENT_LIFE_TIME>);
    SetComponentDefConstructor(COMPONENT_PHYSIC, &MakeDef<COMPONENT_PHYSIC>);
    SetComponentDefConstructor(COMPONENT_STATS, &MakeDef<COMPONENT_STATS>);
    SetComponentDefConstructor(COMPONENT_ANIMATION, &MakeDef<COMPONENT_ANIMATION>);
    SetComponentDefConstructor(COMPONENT_DAMAGE, &MakeDef<COMPONENT_DAMAGE>);
    SetComponentDefConstructor(COMPONENT_TAKE_DAMAGE, &MakeDef<COMPONENT_TAKE_DAMAGE>);
    SetComponentDefConstructor(COMPONENT_INVENTORY, &MakeDef<COMPONENT_INVENTORY>);
    SetComponentDefConstructor(COMPONENT_SHOOT, &MakeDef<COMPONENT_SHOOT>);
    SetComponentDefConstructor(COMPONENT_CAST, &MakeDef<COMPONENT_CAST>);

    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double load = reporter.TimePerItem("BM_LoadArchetypes", 1e6);
    const double memory = reporter.TimePerItem("BM_ParseFromMemory", 1e6);
    const double disk = reporter.TimePerItem("BM_ParseFromDisk", 1e6);
    std::printf("Per archetype: load %.2f us, parse from memory %.2f us, parse from disk %.2f us\n", load, memory,
                disk);
    // A time of zero prints a ratio of 0.00 instead of dividing by it.
    std::printf("LoadArchetypes / parse from memory %.2f, LoadArchetypes / parse from disk %.2f\n",
                memory > 0 ? load / memory : 0.0, disk > 0 ? load / disk : 0.0);
    DestroyFileSystem();
    return 0;
}
