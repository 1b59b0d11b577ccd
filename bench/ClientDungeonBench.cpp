// A level on the client (Generate on its thread, then Build: layout, model
// picks, the static bodies) for a 64 x 64 and a 128 x 128 template, beside the
// server dungeon's Build of the same record (layout, static bodies, path
// grid). Without a rasterizer no model is placed; the pick count is the number
// of scene instances a client would place.
#include "bench/support/RatioReporter.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/defs/DefNode.h"
#include "core/files/FileSystem.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/ServerRandomDungeon.h"
#include "game/world/physics/PhysicWorld.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Both sizes get this same block appended to their dungeon definition, so apart from their names
// the two levels differ only through their generation templates.
constexpr const char* kModelSet = R"(
*MODEL_SET {
    *GROUND { *PROBABILITY 1000 { *MODEL 1 *WEIGHT 5 } { *MODEL 2 *WEIGHT 1 } }
    *WALL { *PROBABILITY 1000 { *MODEL 3 } { *MODEL 4 } }
    *CORNER { *PROBABILITY 1000 { *MODEL 5 } }
    *CEIL_BIG { *PROBABILITY 1000 { *MODEL 6 } }
    *CEIL_SMALL { *PROBABILITY 1000 { *MODEL 7 } }
}
)";

// The constructor writes a dungeon definition and a generation template per size. The name "Bench"
// plus the size ties the two together and is built again in MakeRecord, so the places have to
// agree.
struct SData : Bench::CScratchDataRoot {
    SData() : CScratchDataRoot("client-dungeon")
    {
        for (const int size : {64, 128}) {
            const std::string name = "Bench" + std::to_string(size);
            Write("DungeonTemplates/" + name + ".def",
                  "*KIND \"DUNGEON\"\n*GENERATION_TEMPLATE \"" + name + "\"\n" + kModelSet);
            // The room counts follow the side length, not the area: 64 gives 8 to 16 rooms and 128
            // gives 16 to 32, while the number of cells grows fourfold.
            Write("GenerationTemplates/" + name + ".def",
                  "*WIDTH " + std::to_string(size) + "\n*HEIGHT " + std::to_string(size) + "\n*ROOMS_MIN " +
                      std::to_string(size / 8) + "\n*ROOMS_MAX " + std::to_string(size / 4) +
                      "\n*ROOM_SIZE_MIN 4\n*ROOM_SIZE_MAX 10\n*CORRIDOR_WIDTH 2\n*EXTRA_LINKS 250\n"
                      "*ENEMIES_MIN 1\n*ENEMIES_MAX 4\n*STAGES 2\n");
        }
    }
};

// The files are written on the first call, which main makes before any benchmark runs. As a
// function static, the object lives until after main has returned.
SData& Data()
{
    static SData data;
    return data;
}

// The record the server sends for the size's template.
bool MakeRecord(int size, SLevelRecord& out)
{
    CRandomDungeon preparer;
    return preparer.PrepareRecord("Bench" + std::to_string(size), {}, 1, 0, 0, LEVEL_TYPE_DUNGEON, out);
}

// Filled by the client benchmark and read by main after the run, keyed by template size. A size
// that did not run prints as 0, because operator[] inserts a zero.
std::map<int, std::size_t> modelCounts;
std::map<int, std::size_t> bodyCounts;

void BM_ClientGenerateAndBuild(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CPhysicWorld physics(false);
    SLevelRecord record;
    // World and record are made before the loop, so their cost stays out of the time.
    if (!physics.CreateWorld() || !MakeRecord(size, record)) {
        state.SkipWithError("no physics world or record");
        return;
    }
    CClientRandomDungeon dungeon(&physics, nullptr, nullptr, 0);
    // The same dungeon object is generated anew in each iteration with no Clear between, so
    // whatever replacing the previous level costs is part of the time.
    for (auto _ : state) {
        if (!dungeon.Generate(record, record.seed, 0, 0, 0) || !dungeon.Build()) {
            // SkipWithError does not leave a range-based loop by itself, hence the break.
            state.SkipWithError("the level did not build");
            break;
        }
    }
    // Read after the timed loop. The library may call this function several times while it settles
    // on an iteration count, and the last call's counts are the ones kept.
    modelCounts[size] = dungeon.GetModelPicks().size();
    bodyCounts[size] = dungeon.GetStaticBodies().size();
    state.SetItemsProcessed(state.iterations());
    state.counters["models"] = static_cast<double>(modelCounts[size]);
    state.counters["bodies"] = static_cast<double>(bodyCounts[size]);
}
BENCHMARK(BM_ClientGenerateAndBuild)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_ServerBuild(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    CPhysicWorld physics(true);
    SLevelRecord record;
    if (!physics.CreateWorld() || !MakeRecord(size, record)) {
        state.SkipWithError("no physics world or record");
        return;
    }
    CServerRandomDungeon dungeon(&physics, nullptr, nullptr, {});
    for (auto _ : state) {
        if (!dungeon.Build(record, record.seed, 0, 0)) {
            state.SkipWithError("the level did not build");
            break;
        }
    }
    // Taking down the last level happens outside the timed loop.
    dungeon.Clear();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerBuild)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Platform::SetMessageBoxHeadless(true);
    DefinitionBlock::SetSyntaxFaultReports(false);
    // The file system has to exist before the data root can be set on it, and the root has to be
    // set before MakeRecord asks for a template.
    if (!CreateFileSystem(CFileSystem::kDataVersion))
        return 1;
    GetFileSystem()->SetDataRoot(Data().root);
    GetFileSystem()->Init(CFileSystem::kDataVersion);
    GetFileSystem()->SetBasePath("");

    benchmark::Initialize(&argc, argv);
    Bench::CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const int size : {64, 128}) {
        const std::string arg = "/" + std::to_string(size);
        // The library appends the argument to the name, as in "BM_ServerBuild/64". One item is one
        // whole build, so a factor of 1e3 turns 0.002 seconds into 2 ms.
        const double client = reporter.TimePerItem("BM_ClientGenerateAndBuild" + arg, 1e3);
        const double server = reporter.TimePerItem("BM_ServerBuild" + arg, 1e3);
        std::printf("%dx%d: client Generate + Build %.3f ms (%zu models, %zu bodies), server Build %.3f ms; "
                    "client / server %.2f\n",
                    size, size, client, modelCounts[size], bodyCounts[size], server,
                    server > 0 ? client / server : 0.0);
    }
    DestroyFileSystem();
    return 0;
}
