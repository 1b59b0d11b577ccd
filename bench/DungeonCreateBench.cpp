// A level's creation on the server (CDungeonInstance::Create: templates,
// layout, static bodies, path grid, placement) for a 64 x 64 and a 128 x 128
// template, beside creating the same wall and floor boxes straight through
// the physics world. The ratios show what the merged boxes cost within the
// whole build and against the bare body creation.
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/dungeon/DungeonInstance.h"
#include "game/world/physics/CollisionGroup.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicShape.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Writes a dungeon definition and a generation template for each size. The room limits grow with
// the side: 64 asks for 8 to 16 rooms, and 128 for 16 to 32.
struct SData : Bench::CScratchDataRoot {
    SData() : CScratchDataRoot("dungeon")
    {
        for (const int size : {64, 128}) {
            const std::string name = "Bench" + std::to_string(size);
            Write("DungeonTemplates/" + name + ".def",
                  "*KIND \"DUNGEON\"\n*GENERATION_TEMPLATE \"" + name + "\"\n");
            Write("GenerationTemplates/" + name + ".def",
                  "*WIDTH " + std::to_string(size) + "\n*HEIGHT " + std::to_string(size) + "\n*ROOMS_MIN " +
                      std::to_string(size / 8) + "\n*ROOMS_MAX " + std::to_string(size / 4) +
                      "\n*ROOM_SIZE_MIN 4\n*ROOM_SIZE_MAX 10\n*CORRIDOR_WIDTH 2\n*EXTRA_LINKS 250\n"
                      "*ENEMIES_MIN 1\n*ENEMIES_MAX 4\n*STAGES 2\n");
        }
    }
};

// The files are written on the first call, which main makes before it initialises the file system.
// As a static, the data lasts until after main has returned.
SData& Data()
{
    static SData data;
    return data;
}

// Per size: the body creation time summed over the Create runs, and their count.
std::map<int, std::pair<double, std::int64_t>> bodyTimes;
// Holds the count of the latest run; main prints it once the benchmarks are done.
std::map<int, std::size_t> bodyCounts;

void BM_DungeonCreate(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CPhysicWorld physics(true);
    if (!physics.CreateWorld()) {
        state.SkipWithError("no physics world");
        return;
    }
    // One object stands in for all the services and the templates, and it also owns the random
    // generator. It is declared before the map that uses it, so it outlives it.
    CDungeonStandins standins;
    SDungeonInstanceContext context;
    context.physics = &physics;
    context.services = {&standins, &standins, &standins};
    context.templates = &standins;
    CDungeonInstanceMap map(context, 0);
    map.Select(0);
    const std::string name = "Bench" + std::to_string(size);
    double bodySeconds = 0;
    for (auto _ : state) {
        // The same level each run, so that the direct boxes below are its boxes.
        standins.random.SetSeed(1);
        if (!map.Create(name)) {
            state.SkipWithError("the level did not build");
            break;
        }
        const CServerRandomDungeon* dungeon = map.GetCurrent()->GetDungeon();
        // The dungeon times its own body creation in nanoseconds; the sum is kept in seconds.
        bodySeconds += static_cast<double>(dungeon->GetBodyCreationNanoseconds()) * 1e-9;
        bodyCounts[size] = dungeon->GetStaticBodyCount();
    }
    map.ResetAll();
    // The library may call this function several times with growing iteration counts. Assigning
    // instead of adding keeps the sum and the count from the same, final call.
    bodyTimes[size] = {bodySeconds, state.iterations()};
    state.SetItemsProcessed(state.iterations());
    state.counters["bodies"] = static_cast<double>(bodyCounts[size]);
}
BENCHMARK(BM_DungeonCreate)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

// The same boxes, made one by one through the physics world; only their
// creation is timed, as the dungeon's own body time is.
void BM_DirectBoxes(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CPhysicWorld physics(true);
    if (!physics.CreateWorld()) {
        state.SkipWithError("no physics world");
        return;
    }
    // The layout the Create runs built: the same seed from the same generator.
    CDungeonStandins standins;
    SDungeonInstanceContext context;
    context.physics = &physics;
    context.services = {&standins, &standins, &standins};
    CDungeonInstanceMap map(context, 0);
    map.Select(0);
    standins.random.SetSeed(1);
    if (!map.Create("Bench" + std::to_string(size))) {
        state.SkipWithError("the level did not build");
        return;
    }
    // This is a copy, so it stays valid after ResetAll has discarded the dungeon it came from.
    const SDungeonLayout layout = map.GetCurrent()->GetDungeon()->GetLayout();
    map.ResetAll();
    std::vector<SDungeonWallBox> boxes;
    MergeDungeonWallBoxes(layout, boxes);
    const float width = static_cast<float>(layout.width) * 2.0f;
    const float depth = static_cast<float>(layout.height) * 2.0f;
    std::vector<CPhysicBody*> made;
    // One extra place for the floor. Reserving here keeps the vector from reallocating inside the
    // timed part.
    made.reserve(boxes.size() + 1);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto add = [&](const CVector3& extent, const CVector3& centre) {
            CPhysicShape* shape = physics.CreateBoxShape(extent);
            made.push_back(physics.CreateBody(false, COLLISION_GROUP_STATIC, 0, 0, shape, centre, CQuaternion(), 0, 0,
                                              0, 0, 1.0f, 0.5f, 0));
            // The local reference is dropped as soon as the body has been made from the shape.
            shape->Release();
        };
        // A layout cell is 2 units wide. A box at x = 3 with width 4 covers 6 to 14, so its extent
        // is 8 and its centre 3 * 2 + 4 = 10. Walls are 4 high and centred at 2, so they stand on
        // y = 0.
        for (const SDungeonWallBox& box : boxes)
            add(CVector3(static_cast<float>(box.width) * 2.0f, 4.0f, static_cast<float>(box.height) * 2.0f),
                CVector3(static_cast<float>(box.x * 2 + box.width), 2.0f, static_cast<float>(box.y * 2 + box.height)));
        // The floor is one slab under the whole layout. It is 1 thick and centred at -0.5, which
        // puts its top at y = 0, where the walls begin.
        add(CVector3(width, 1.0f, depth), CVector3(width * 0.5f, -0.5f, depth * 0.5f));
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The bodies are destroyed after the end time is taken, so their removal is not measured
        // and each iteration starts without them. The clear that follows keeps the reserved
        // capacity.
        for (CPhysicBody* body : made)
            physics.DestroyBody(body);
        made.clear();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bodies"] = static_cast<double>(boxes.size() + 1);
}
// Manual time makes the library use the value from SetIterationTime. It also adds "/manual_time"
// to the reported name, which main needs for its lookup.
BENCHMARK(BM_DirectBoxes)->Arg(64)->Arg(128)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return 1;
    // Calling Data() here puts the templates on disk before Init runs.
    GetFileSystem()->SetDataRoot(Data().root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");

    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int size : {64, 128}) {
        const std::string arg = "/" + std::to_string(size);
        // An item is one whole level here, and one whole set of boxes below, so with the 1e3 scale
        // both figures are milliseconds per build.
        const double total = reporter.TimePerItem("BM_DungeonCreate" + arg, 1e3);
        const double direct = reporter.TimePerItem("BM_DirectBoxes" + arg + "/manual_time", 1e3);
        // If a filter left this benchmark out, the lookup inserts a zero entry, and the test on
        // the count avoids dividing by it. Otherwise 0.5 s over 100 runs, for example, becomes 5
        // ms.
        const auto& times = bodyTimes[size];
        const double bodies = times.second > 0 ? times.first * 1e3 / static_cast<double>(times.second) : 0.0;
        // A ratio prints as 0.00 when there is no direct time to divide by.
        std::printf("%dx%d: Create %.3f ms, its bodies %.3f ms (%zu), direct boxes %.3f ms; "
                    "Create / direct %.2f, bodies / direct %.2f\n",
                    size, size, total, bodies, bodyCounts[size], direct, direct > 0 ? total / direct : 0.0,
                    direct > 0 ? bodies / direct : 0.0);
    }
    DestroyFileSystem();
    return 0;
}
