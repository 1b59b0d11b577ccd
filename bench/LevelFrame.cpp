// A shipped level's frame (the main run's first level, "Crypt") as the game draws it, at 1280 x 720 on llvmpipe with the shipped and the lowest settings; the camera is held over the level's entry, and the level's lights are its environment's sun and ambient and the point lights of the torch walls in view (the level is generated anew each run, so how many are in view varies).
// The frame, its counters and the pass-by-pass readout are the shared
// shipped-game frame's (bench/support/ShippedGameFrame.h); the run map's
// first open level is chosen and entered as its player would.

#include "app/MainApp.h"
#include "bench/support/ShippedGameFrame.h"
#include "core/math/Quaternion.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/DungeonCell.h"
#include "game/runmap/DungeonMasterClient.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"

namespace {

constexpr int kLevelWaitFrames = 1800;

CClientWorld* World()
{
    CClient* client = GetMainApp().GetClient();
    return client ? client->GetClientWorld() : nullptr;
}

bool InLevel()
{
    CClientWorld* world = World();
    return world && world->GetLocalPlayerEntity() && world->GetClientRandomDungeon() &&
           world->GetClientRandomDungeon()->IsBuilt();
}

// On the run map, every half second: the first open plain level is chosen and gone to.
void GoToTheFirstLevel(int frame)
{
    CClient* client = GetMainApp().GetClient();
    CClientWorld* world = World();
    if (frame % 30 != 0 || !client || !world || client->GetClientState() != CLIENT_STATE_RUN_MAP)
        return;
    const CDungeonMasterClient* map = world->GetDungeonMasterClient();
    for (std::uint32_t i = 0; map && i < map->GetNodeCount(); ++i) {
        const SRunMapNode* node = map->GetNode(i);
        if (node && !node->locked && node->open && !node->done && !node->IsSpecialStop()) {
            client->SendMapNodeChoice(static_cast<std::uint8_t>(i));
            client->SendGoToMapNode(static_cast<std::uint8_t>(i));
            return;
        }
    }
}

// The game camera's usual pose (22 units up, 10 behind what it looks at)
// over the level's entry, held by the free camera.
void HoldCameraOverEntry()
{
    CClientWorld* world = World();
    CClientRandomDungeon* dungeon = world ? world->GetClientRandomDungeon() : nullptr;
    if (!dungeon || !dungeon->IsBuilt() || !world->GetFreeCamera() || dungeon->GetLayout().spawnCells.empty())
        return;
    world->SetFreeCameraActive(true);
    const CVector3 entry = CellToWorld(dungeon->GetLayout().spawnCells.front());
    const CVector3 at = entry + CVector3(0.0f, 22.0f, -10.0f);
    CQuaternion orientation;
    orientation.SetLookAtUp(at, entry, CVector3(0.0f, 1.0f, 0.0f));
    world->GetFreeCamera()->SetPosition(at);
    world->GetFreeCamera()->SetOrientation(orientation);
}

std::unique_ptr<Bench::CShippedGame> MakeLevelGame(bool lowest)
{
    // A local run on a fixed seed.
    auto game = std::make_unique<Bench::CShippedGame>(
        "level_frame", lowest, "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n*RANDOM_SEED 0\n");
    game->SetBeforeRender(HoldCameraOverEntry);
    for (int frame = 0; game->IsStarted() && frame < kLevelWaitFrames && !InLevel(); ++frame) {
        GoToTheFirstLevel(frame);
        game->RunFrame();
    }
    if (game->IsStarted() && !InLevel()) {
        std::fprintf(stderr, "the game entered no level\n");
        game->SetStarted(false);
    }
    return game;
}

// Argument 0: the shipped settings; 1: the lowest.
void BM_LevelFrame(benchmark::State& state)
{
    const bool lowest = state.range(0) != 0;
    Bench::RunShippedFrames(state, Bench::ShippedGame(lowest, MakeLevelGame),
                            lowest ? "level at the lowest settings, per pass" : "level, per pass");
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunShippedGameBenchmarks(argc, argv);
}
