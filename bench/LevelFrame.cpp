// A shipped level's frame (the main run's first level, "Crypt") as the game draws it, at 1280 x 720 on llvmpipe with the shipped and the lowest settings; the camera is held over the level's entry, and the level's lights are its environment's sun and ambient and the point lights of the torch walls in view (the level is generated anew each run, so how many are in view varies).
// The game runs inside the benchmark through its own session steps, on the
// build tree's content, with a fresh save folder holding the shipped
// ConfigPC.cfg (or its lowest-quality form) in a window of that size
// without v-sync. Each frame is the
// update at a fixed 1/60 s, the render and a wait for the rasterizer, so
// the time is the whole picture's. Counters: wall milliseconds and process
// CPU milliseconds a frame (llvmpipe's worker threads included; set their
// number with LP_NUM_THREADS). After the run, one frame set measured pass by
// pass: the profiler's render sections, each mark waiting for the
// rasterizer, printed as wall and CPU milliseconds.

#include "app/GameSession.h"
#include "app/MainApp.h"
#include "bench/support/Timing.h"
#include "core/Profiler.h"
#include "core/math/Quaternion.h"
#include "engine/device/Rasterizer.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/DungeonCell.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 30;
constexpr int kLevelWaitFrames = 1800;
constexpr int kMeasuredFrames = 10;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The settings the lowest qualities give, over the shipped file's.
const std::pair<std::string, std::string> kLowest[] = {
    {"*SSAO 3", "*SSAO 0"},       {"*SHADOWS 3", "*SHADOWS 0"}, {"*LIGHTS 3", "*LIGHTS 1"},
    {"*DECALS 3", "*DECALS 0"},   {"*BLOOM 1", "*BLOOM 0"},     {"*DOF 1", "*DOF 0"},
    {"*EDGE_AA 1", "*EDGE_AA 0"}, {"*SUN_RAYS 1", "*SUN_RAYS 0"}, {"*HEAT_DIST 1", "*HEAT_DIST 0"},
    {"*SOFT_ALPHA 1", "*SOFT_ALPHA 0"}};

// The shipped settings with the window made 1280 x 720 and unsynchronised;
// lowest: every quality at its lowest and every optional filter off.
std::string ShippedConfig(bool lowest)
{
    std::ifstream in(FJT_SOURCE_DIR "/data/ConfigPC.cfg");
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"*VSYNC 1", "*VSYNC 0"},
                                   std::pair<std::string, std::string>{"*FULLSCREEN 1", "*FULLSCREEN 0"}}) {
        const std::size_t at = config.find(from);
        if (at != std::string::npos)
            config.replace(at, from.size(), to);
    }
    for (const auto& [from, to] : kLowest) {
        const std::size_t at = lowest ? config.find(from) : std::string::npos;
        if (at != std::string::npos)
            config.replace(at, from.size(), to);
    }
    return config + "\n*WIDTH 1280\n*HEIGHT 720\n";
}

class CBenchGame {
public:
    explicit CBenchGame(bool lowest)
    {
        Platform::SetMessageBoxHeadless(true);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::error_code error;
        const fs::path buildTree = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
        home = fs::temp_directory_path() / ("fjt_level_frame_" + std::to_string(getpid()));
        fs::create_directories(home / "Quarnel/Full Juvo Tavorak");
        std::ofstream(home / "Quarnel/Full Juvo Tavorak/ConfigPC.cfg") << ShippedConfig(lowest);
        // A local run straight into its first level.
        std::ofstream(home / "Quarnel/Full Juvo Tavorak/Config.cfg")
            << "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n*RANDOM_SEED 0\n";
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        const std::string root = buildTree.string();
        const char* argv[] = {"fjt", "+data_root", root.c_str()};
        started = session.Start(3, argv);
        if (!started)
            std::fprintf(stderr, "the game did not start: %s\n", session.GetFailedStep() ? session.GetFailedStep() : "?");
        // The game starts its profiler; the readout needs one either way.
        if (started && !GetProfiler())
            CreateProfiler();
        for (int frame = 0; started && frame < kLevelWaitFrames && !InLevel(); ++frame)
            RunFrame();
        started = started && InLevel();
        if (!started)
            std::fprintf(stderr, "the game entered no level\n");
        for (int frame = 0; started && frame < kWarmUpFrames; ++frame)
            RunFrame();
    }
    ~CBenchGame()
    {
        session.Stop();
        DestroyProfiler();
        std::error_code error;
        fs::remove_all(home, error);
    }

    bool IsStarted() const { return started; }

    bool RunFrame()
    {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (!rasterizer || !session.IsRunning())
            return false;
        session.PumpMessages();
        session.Update(kFrameSeconds);
        HoldCameraOverEntry();
        session.Render();
        rasterizer->ForceSync();
        session.Present();
        return true;
    }

private:
    static CClientWorld* World()
    {
        CClient* client = GetMainApp().GetClient();
        return client ? client->GetClientWorld() : nullptr;
    }
    static bool InLevel()
    {
        CClientWorld* world = World();
        return world && world->GetLocalPlayerEntity() && world->GetClientRandomDungeon() &&
               world->GetClientRandomDungeon()->IsBuilt();
    }
    // The game camera's usual pose (22 units up, 10 behind what it looks
    // at) over the level's entry, held by the free camera.
    static void HoldCameraOverEntry()
    {
        CClientWorld* world = World();
        CClientRandomDungeon* dungeon = world ? world->GetClientRandomDungeon() : nullptr;
        if (!dungeon || !world->GetFreeCamera() || dungeon->GetLayout().spawnCells.empty())
            return;
        world->SetFreeCameraActive(true);
        const CVector3 entry = CellToWorld(dungeon->GetLayout().spawnCells.front());
        const CVector3 at = entry + CVector3(0.0f, 22.0f, -10.0f);
        CQuaternion orientation;
        orientation.SetLookAtUp(at, entry, CVector3(0.0f, 1.0f, 0.0f));
        world->GetFreeCamera()->SetPosition(at);
        world->GetFreeCamera()->SetOrientation(orientation);
    }

    fs::path home;
    CGameSession session;
    bool started = false;
};

// One game at a time: the rasterizer is the process's. main stops the last
// one while the game's own statics still stand.
std::unique_ptr<CBenchGame> game;

CBenchGame& Game(bool lowest)
{
    static bool gameLowest = false;
    if (!game || gameLowest != lowest) {
        game.reset();
        game = std::make_unique<CBenchGame>(lowest);
        gameLowest = lowest;
    }
    return *game;
}

// Argument 0: the shipped settings; 1: the lowest.
void BM_LevelFrame(benchmark::State& state)
{
    const bool lowest = state.range(0) != 0;
    CBenchGame& game = Game(lowest);
    if (!game.IsStarted()) {
        state.SkipWithError("the game did not start");
        return;
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const Bench::Clock::time_point start = Bench::Clock::now();
        game.RunFrame();
        const double seconds = Bench::Seconds(start);
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += ProcessCpuSeconds() - cpuStart;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall * 1000.0 / frames;
    state.counters["cpu_ms"] = cpu * 1000.0 / frames;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "default"));

    // Pass by pass, with a wait at every mark, once.
    static bool printed[2] = {};
    if (CProfiler* profiler = GetProfiler(); profiler && !printed[lowest ? 1 : 0]) {
        printed[lowest ? 1 : 0] = true;
        profiler->SetMeasureRender(true);
        game.RunFrame();
        CFrameCostTable table;
        for (int frame = 0; frame < kMeasuredFrames; ++frame) {
            game.RunFrame();
            table.Add(profiler->GetCompletedRenderRoot());
        }
        profiler->SetMeasureRender(false);
        table.Print(stdout, lowest ? "level at the lowest settings, per pass" : "level, per pass");
        std::fflush(stdout);
    }
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    game.reset();
    return 0;
}
