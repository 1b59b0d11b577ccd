// The menu scene ("Scenes/Menu2.txt") as the game draws it, at 1280 x 720 on llvmpipe with the shipped and the lowest settings; no generated level (bench_LevelFrame draws one).
// The frame, its counters and the pass-by-pass readout are the shared
// shipped-game frame's (bench/support/ShippedGameFrame.h).

#include "app/MainApp.h"
#include "bench/support/ShippedGameFrame.h"
#include "net/Client.h"

namespace {

// Argument 0: the shipped settings; 1: the lowest.
void BM_MenuSceneFrame(benchmark::State& state)
{
    const bool lowest = state.range(0) != 0;
    Bench::CShippedGame& game = Bench::ShippedGame(lowest, [](bool low) {
        auto made = std::make_unique<Bench::CShippedGame>("menu_frame", low, "");
        // The scene comes with the menus: straight to them, past the intro film.
        if (made->IsStarted() && GetMainApp().GetClient())
            GetMainApp().GetClient()->RequestGameModeImmediate(MODE_MENU);
        return made;
    });
    Bench::RunShippedFrames(state, game, lowest ? "menu scene at the lowest settings, per pass" : "menu scene, per pass");
}
BENCHMARK(BM_MenuSceneFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunShippedGameBenchmarks(argc, argv);
}
