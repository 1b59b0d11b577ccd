#pragma once
// The game run inside a frame benchmark through its own session steps, on
// the build tree's content, with a fresh save folder holding the shipped
// ConfigPC.cfg (or its lowest-quality form) in a 1280 x 720 window without
// v-sync. Each frame is the update at a fixed 1/60 s, the render and a wait
// for the rasterizer, so the time is the whole picture's. The benchmark's
// counters are wall and process CPU milliseconds a frame (llvmpipe's worker
// threads included; LP_NUM_THREADS sets their number); after the run one
// set of frames is measured pass by pass through the profiler's render
// sections, each mark waiting for the rasterizer, and printed.

#include "app/GameSession.h"
#include "bench/support/Timing.h"
#include "core/Profiler.h"
#include "engine/device/Rasterizer.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace Bench {

inline double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The shipped settings with the window made 1280 x 720 and unsynchronised;
// lowest: every quality at its lowest and every optional filter off.
inline std::string ShippedFrameConfig(bool lowest)
{
    static const std::pair<const char*, const char*> kWindow[] = {{"*VSYNC 1", "*VSYNC 0"},
                                                                  {"*FULLSCREEN 1", "*FULLSCREEN 0"}};
    static const std::pair<const char*, const char*> kLowest[] = {
        {"*SSAO 3", "*SSAO 0"},       {"*SHADOWS 3", "*SHADOWS 0"},   {"*LIGHTS 3", "*LIGHTS 1"},
        {"*DECALS 3", "*DECALS 0"},   {"*BLOOM 1", "*BLOOM 0"},       {"*DOF 1", "*DOF 0"},
        {"*EDGE_AA 1", "*EDGE_AA 0"}, {"*SUN_RAYS 1", "*SUN_RAYS 0"}, {"*HEAT_DIST 1", "*HEAT_DIST 0"},
        {"*SOFT_ALPHA 1", "*SOFT_ALPHA 0"}};
    std::ifstream in(FJT_SOURCE_DIR "/data/ConfigPC.cfg");
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    const auto replace = [&config](const std::string& from, const std::string& to) {
        const std::size_t at = config.find(from);
        if (at != std::string::npos)
            config.replace(at, from.size(), to);
    };
    for (const auto& [from, to] : kWindow)
        replace(from, to);
    if (lowest)
        for (const auto& [from, to] : kLowest)
            replace(from, to);
    return config + "\n*WIDTH 1280\n*HEIGHT 720\n";
}

class CShippedGame {
public:
    // gameConfig: the save folder's Config.cfg, empty for none (the menu).
    CShippedGame(const char* tag, bool lowest, const std::string& gameConfig)
    {
        namespace fs = std::filesystem;
        Platform::SetMessageBoxHeadless(true);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::error_code error;
        const fs::path buildTree = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
        home = fs::temp_directory_path() / (std::string("fjt_") + tag + "_" + std::to_string(getpid()));
        const fs::path save = home / "Quarnel/Full Juvo Tavorak";
        fs::create_directories(save);
        std::ofstream(save / "ConfigPC.cfg") << ShippedFrameConfig(lowest);
        if (!gameConfig.empty())
            std::ofstream(save / "Config.cfg") << gameConfig;
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        const std::string root = buildTree.string();
        const char* argv[] = {"fjt", "+data_root", root.c_str()};
        started = session.Start(3, argv);
        if (!started)
            std::fprintf(stderr, "the game did not start: %s\n", session.GetFailedStep() ? session.GetFailedStep() : "?");
        // The game starts its profiler; the readout needs one either way.
        if (started && !GetProfiler())
            CreateProfiler();
    }
    ~CShippedGame()
    {
        session.Stop();
        DestroyProfiler();
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }
    CShippedGame(const CShippedGame&) = delete;
    CShippedGame& operator=(const CShippedGame&) = delete;

    bool IsStarted() const { return started; }
    void SetStarted(bool value) { started = value; }
    // Runs before every frame's render (a camera held in place).
    void SetBeforeRender(std::function<void()> hook) { beforeRender = std::move(hook); }

    bool RunFrame()
    {
        Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (!started || !rasterizer || !session.IsRunning())
            return false;
        session.PumpMessages();
        session.Update(kFrameSeconds);
        if (beforeRender)
            beforeRender();
        session.Render();
        rasterizer->ForceSync();
        session.Present();
        return true;
    }

    static constexpr float kFrameSeconds = 1.0f / 60.0f;

private:
    std::filesystem::path home;
    CGameSession session;
    std::function<void()> beforeRender;
    bool started = false;
};

// The timed frames, their counters, then (once per title) the frames
// measured pass by pass.
inline void RunShippedFrames(benchmark::State& state, CShippedGame& game, const char* title)
{
    constexpr int kMeasuredFrames = 10;
    if (!game.IsStarted()) {
        state.SkipWithError("the game did not start");
        return;
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const Clock::time_point start = Clock::now();
        game.RunFrame();
        const double seconds = Seconds(start);
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += ProcessCpuSeconds() - cpuStart;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = wall * 1000.0 / frames;
    state.counters["cpu_ms"] = cpu * 1000.0 / frames;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads ? threads : "default"));

    static std::vector<std::string> printed;
    CProfiler* profiler = GetProfiler();
    if (!profiler || std::find(printed.begin(), printed.end(), title) != printed.end())
        return;
    printed.emplace_back(title);
    profiler->SetMeasureRender(true);
    game.RunFrame();
    CFrameCostTable table;
    for (int frame = 0; frame < kMeasuredFrames; ++frame) {
        game.RunFrame();
        table.Add(profiler->GetCompletedRenderRoot());
    }
    profiler->SetMeasureRender(false);
    table.Print(stdout, title);
    std::fflush(stdout);
}

// One game at a time: the rasterizer is the process's. Made anew when the
// settings change, after frames enough for the picture to settle.
inline std::unique_ptr<CShippedGame>& CurrentShippedGame()
{
    static std::unique_ptr<CShippedGame> game;
    return game;
}

template <typename Make> CShippedGame& ShippedGame(bool lowest, Make&& make)
{
    static bool gameLowest = false;
    std::unique_ptr<CShippedGame>& game = CurrentShippedGame();
    if (!game || gameLowest != lowest) {
        game.reset();
        game = make(lowest);
        gameLowest = lowest;
        for (int frame = 0; game->IsStarted() && frame < 30; ++frame)
            game->RunFrame();
    }
    return *game;
}

// The benchmarks' main: the last game stops while the game's own statics
// still stand.
inline int RunShippedGameBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CurrentShippedGame().reset();
    return 0;
}

} // namespace Bench
