// Update and Interpolate of 50 debris instances of 8 crate pieces each over
// the rasterizer on surfaceless GL and the built content, the pieces tumbling
// without gravity so that every step gives each model a new target. Beside
// it, in the same run and the same physics steps, a plain loop reading the
// same bodies' positions and rotations into an array. debris_over_plain is
// the debris time over the plain loop's: what following the bodies with
// buffered, interpolated models costs beyond merely reading them.

#include "bench/support/AlternatingRounds.h"
#include "bench/support/BenchRasterizer.h"
#include "bench/support/ScratchDataRoot.h"
#include "core/files/PackArchive.h"
#include "game/world/DebrisInstance.h"
#include "game/world/DebrisManager.h"
#include "game/world/physics/PhysicBody.h"
#include "game/world/physics/PhysicWorld.h"
#include "tests/support/HeadlessWindow.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bench::Round;

constexpr int kInstances = 50;
constexpr int kPieces = 8;
constexpr const char* kDebris = "Debris/Bench.def";

std::string DebrisText()
{
    std::string text = "*FRAGMENTS\n{\n";
    for (int i = 0; i < kPieces; ++i)
        text += "    { *MODEL \"Models/Crate.mdl\" *GRAVITY_MOD 0 *POS_X " + std::to_string((i % 4) * 1.5f) +
                " *POS_Y " + std::to_string((i / 4) * 1.5f) + " *ROT_Y 0.3 *ROT_W 0.95 }\n";
    return text + "}\n";
}

// The debris file in a pack of its own, made by the pack builder beside this
// program and mounted over the built content.
bool MountDebrisPack(const Bench::CScratchDataRoot& scratch)
{
    scratch.Write("Source/" + std::string(kDebris), DebrisText());
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return false;
    const std::string pack = scratch.root + "DataCommon/bench.pak";
    std::string command = "'";
    command += (binary.parent_path() / "pakbuild").string();
    command += "' build '";
    command += pack;
    command += "' '";
    command += scratch.root;
    command += "DataCommon/Source' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    CFileSystem* fileSystem = GetFileSystem();
    auto* archive = new CPackArchive(fileSystem);
    if (!archive->Open(pack.c_str(), CFileSystem::kDataVersion)) {
        archive->Release();
        return false;
    }
    fileSystem->AddArchive(archive);
    return true;
}

void BM_DebrisUpdateAndInterpolate(benchmark::State& state)
{
    TestSupport::CHeadlessWindow window;
    Engine::CRasterizer* rasterizer = Bench::StartRasterizer(window, 640, 360);
    const Bench::CScratchDataRoot scratch("debris");
    if (!rasterizer || !MountDebrisPack(scratch)) {
        state.SkipWithError("no rasterizer or no debris pack");
        Bench::StopRasterizer();
        return;
    }
    {
        CPhysicWorld world(false);
        world.CreateWorld();
        CDebrisManager manager(&world);
        manager.Init();
        for (int i = 0; i < kInstances; ++i) {
            CTransform spawn;
            spawn.position = {static_cast<float>(i % 10) * 12.0f, 20.0f, static_cast<float>(i / 10) * 12.0f};
            const CVector3 centre = spawn.position + CVector3{2.0f, -1.0f, 0.5f};
            if (!manager.SpawnDebrisByName(kDebris, spawn, centre, 6.0f, std::numeric_limits<float>::infinity(),
                                           false))
                break;
        }
        std::vector<CPhysicBody*> bodies;
        for (const SDebrisTimed& timed : manager.GetTimedDebris())
            for (const SDebrisPiece& piece : timed.instance->GetPieces())
                bodies.push_back(piece.body);
        if (bodies.size() != static_cast<std::size_t>(kInstances * kPieces)) {
            state.SkipWithError("the debris could not be spawned");
        } else {
            std::vector<CTransform> read(bodies.size());
            double debris = 1e9, plain = 1e9;
            bool debrisFirst = true;
            const float dt = 1.0f / 30.0f;
            for (auto _ : state) {
                world.Step(dt, true, false, CPhysicWorld::kEveryEntity);
                Round(
                    debrisFirst, debris, plain,
                    [&] {
                        manager.Update(dt);
                        manager.Interpolate(dt * 0.5f, 0.5f);
                    },
                    [&] {
                        for (std::size_t i = 0; i < bodies.size(); ++i) {
                            read[i].position = bodies[i]->GetPosition();
                            read[i].rotation = bodies[i]->GetRotation();
                        }
                        benchmark::DoNotOptimize(read.data());
                        benchmark::ClobberMemory();
                    });
                debrisFirst = !debrisFirst;
            }
            Bench::ReportRounds(state, "plain", plain, "debris", debris, "debris_over_plain",
                                static_cast<double>(bodies.size()));
        }
        manager.Shutdown();
        world.DestroyWorld();
    }
    Bench::StopRasterizer();
}
BENCHMARK(BM_DebrisUpdateAndInterpolate)->Iterations(2000)->Unit(benchmark::kMillisecond);

} // namespace
