// Start-up to the first presented main-menu frame (DEFAULT_GAME_MODE "MENU", the shipped ConfigPC.cfg at 1280 x 720 on llvmpipe), beside the shell's start to its first presented frame; the split inside the menu's own work (its Load against the profile's first read) is not measured apart.
// Each iteration starts the game through its own session steps on the build
// tree's content with a fresh save folder, presents frames of a fixed 1/60 s
// until the main menu is the current screen, and stops the game. Counters,
// in milliseconds: start (the session's Start: data root, core services,
// preload lists, client), first_frame (start and one presented frame) and
// first_menu (start until the main menu's first frame); menu_after_shell is
// the difference between the last two.

#include "app/GameSession.h"
#include "app/MainApp.h"
#include "bench/support/Timing.h"
#include "engine/device/Rasterizer.h"
#include "net/Client.h"
#include "net/GameMode.h"
#include "platform/MessageBox.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.0f / 60.0f;
// Far past any start worth measuring: a menu that never comes fails the run.
constexpr int kMaxFrames = 3000;

std::string ShippedConfig()
{
    std::ifstream in(FJT_SOURCE_DIR "/data/ConfigPC.cfg");
    std::stringstream text;
    text << in.rdbuf();
    std::string config = text.str();
    for (const char* from : {"*VSYNC 1", "*FULLSCREEN 1"}) {
        const std::size_t at = config.find(from);
        if (at != std::string::npos)
            config[at + std::string(from).size() - 1] = '0';
    }
    return config + "\n*WIDTH 1280\n*HEIGHT 720\n";
}

bool MainMenuShown()
{
    const CClient* client = GetMainApp().GetClient();
    const IGameMode* mode = client ? client->GetGameMode() : nullptr;
    const IGameModeState* state = mode ? mode->GetCurrentState() : nullptr;
    return state && state->GetStateId() == STATE_MAIN_MENU;
}

void PresentFrame(CGameSession& session)
{
    session.PumpMessages();
    session.Update(kFrameSeconds);
    session.Render();
    if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer())
        rasterizer->ForceSync();
    session.Present();
}

void BM_StartToMainMenu(benchmark::State& state)
{
    Platform::SetMessageBoxHeadless(true);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::error_code error;
    const fs::path buildTree = fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
    const std::string root = buildTree.string();
    const fs::path home = fs::temp_directory_path() / ("fjt_menu_startup_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", home.c_str(), 1);

    double start = 0.0;
    double firstFrame = 0.0;
    double firstMenu = 0.0;
    for (auto _ : state) {
        fs::remove_all(home, error);
        fs::create_directories(home / "Quarnel/Full Juvo Tavorak");
        std::ofstream(home / "Quarnel/Full Juvo Tavorak/ConfigPC.cfg") << ShippedConfig();
        std::ofstream(home / "Quarnel/Full Juvo Tavorak/Config.cfg") << "*DEFAULT_GAME_MODE \"MENU\"\n";

        const Bench::Clock::time_point began = Bench::Clock::now();
        CGameSession session;
        const char* argv[] = {"fjt", "+data_root", root.c_str()};
        if (!session.Start(3, argv)) {
            state.SkipWithError("the game did not start");
            session.Stop();
            break;
        }
        start += Bench::Seconds(began);
        PresentFrame(session);
        firstFrame += Bench::Seconds(began);
        int frames = 1;
        while (!MainMenuShown() && frames < kMaxFrames) {
            PresentFrame(session);
            ++frames;
        }
        const bool shown = MainMenuShown();
        if (shown)
            PresentFrame(session);
        const double toMenu = Bench::Seconds(began);
        state.SetIterationTime(toMenu);
        firstMenu += toMenu;
        session.Stop();
        if (!shown) {
            state.SkipWithError("the main menu never came");
            break;
        }
    }
    fs::remove_all(home, error);
    const double runs = static_cast<double>(state.iterations());
    if (runs > 0.0) {
        state.counters["start_ms"] = start * 1000.0 / runs;
        state.counters["first_frame_ms"] = firstFrame * 1000.0 / runs;
        state.counters["first_menu_ms"] = firstMenu * 1000.0 / runs;
        state.counters["menu_after_shell_ms"] = (firstMenu - firstFrame) * 1000.0 / runs;
    }
}
BENCHMARK(BM_StartToMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
