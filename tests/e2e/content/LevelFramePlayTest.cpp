// The game started in the main mode on the built content: once the local
// player is in the level, its cells are dressed with floor, wall, corner and
// wall-top pieces, and the frame over the level's entry shows them rather
// than the bare background.

#include "app/MainApp.h"
#include "core/math/Quaternion.h"
#include "engine/scene/nodes/Camera.h"
#include "engine/scene/nodes/EngineCameraWrapper.h"
#include "game/dungeon/ClientRandomDungeon.h"
#include "game/dungeon/DungeonCell.h"
#include "game/presentation/GameCamera.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/support/Png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n";
constexpr float kFrameSeconds = 1.0f / 30.0f;

class LevelFramePlay : public ContentTest::CScratchTest {
protected:
    // Starts a local run on a fixed seed and steps it until its level is
    // built and drawn through the game camera.
    void Enter(ContentTest::CGameHarness& game)
    {
        ASSERT_EQ(game.GetFailure(), "");
        ASSERT_TRUE(ContentTest::PlayIntoALevel(game, kFrameSeconds, 1500)) << "the run never left its map for a level";
        // The local player may arrive before the level it is in is built.
        const auto drawn = [&] {
            CGameCamera* camera = world ? world->GetGameCamera() : nullptr;
            return player && dungeon && dungeon->IsBuilt() && camera && camera->GetEngineCamera() &&
                   Engine::GetActiveCamera() == camera->GetEngineCamera()->GetNode();
        };
        for (int frame = 0; frame < 900 && !drawn(); ++frame) {
            ASSERT_TRUE(game.RunFrame(kFrameSeconds)) << "frame " << frame;
            CClient* client = GetMainApp().GetClient();
            world = client ? client->GetClientWorld() : nullptr;
            player = world ? world->GetLocalPlayerEntity() : nullptr;
            dungeon = world ? world->GetClientRandomDungeon() : nullptr;
        }
        ASSERT_NE(player, nullptr) << "the local player never arrived";
        ASSERT_NE(dungeon, nullptr) << "no level was made";
        ASSERT_TRUE(drawn());
    }
    void WriteConfig()
    {
        const std::filesystem::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
        std::filesystem::create_directories(save);
        ContentTest::WriteFile(save / "Config.cfg",
                               "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n*RANDOM_SEED 0\n");
    }

    CClientEntity* player = nullptr;
    CClientWorld* world = nullptr;
    CClientRandomDungeon* dungeon = nullptr;
};

// The share of the frame in its most common colour: in a level with nothing
// drawn the bare background fills all but the HUD, about two thirds.
double CommonestColourShare(const TestSupport::SImage& image)
{
    std::map<std::uint32_t, std::size_t> counts;
    std::size_t most = 0;
    for (const std::uint32_t pixel : image.pixels)
        most = std::max(most, ++counts[pixel & 0x00F8F8F8u]);
    return image.pixels.empty() ? 1.0 : static_cast<double>(most) / static_cast<double>(image.pixels.size());
}

} // namespace

TEST_F(LevelFramePlay, EveryKindOfPieceTheLevelCallsForIsPlaced)
{
    WriteConfig();
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_NO_FATAL_FAILURE(Enter(game));
    std::size_t kinds[DUNGEON_MODEL_KIND_COUNT] = {};
    for (const SDungeonModelPick& pick : dungeon->GetModelPicks())
        ++kinds[pick.kind];
    for (std::int32_t kind : {DUNGEON_MODEL_GROUND, DUNGEON_MODEL_WALL, DUNGEON_MODEL_CORNER, DUNGEON_MODEL_CEIL_SMALL})
        EXPECT_GT(kinds[kind], 0u) << DungeonModelKindName(kind);
    EXPECT_EQ(dungeon->GetPlacedModelCount(), dungeon->GetModelPicks().size());
    EXPECT_EQ(dungeon->GetLoadedModels().size(), 7u);
}

// Each run makes another level: an entry more than 100 units from the origin
// showed nothing but the HUD over the background while the renderer's quad
// tree kept its start-up size.
TEST_F(LevelFramePlay, TheLevelsEntryShowsItsFloorAndWalls)
{
    WriteConfig();
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_NO_FATAL_FAILURE(Enter(game));
    // The game camera's usual pose (22 units up, 10 behind what it looks
    // at) over the level's entry, held by the free camera: the view a player
    // standing there is given.
    ASSERT_FALSE(dungeon->GetLayout().spawnCells.empty());
    const CVector3 entry = CellToWorld(dungeon->GetLayout().spawnCells.front());
    ASSERT_NE(world->GetFreeCamera(), nullptr);
    world->SetFreeCameraActive(true);
    const auto overTheEntry = [&] {
        const CVector3 at = entry + CVector3(0.0f, 22.0f, -10.0f);
        CQuaternion orientation;
        orientation.SetLookAtUp(at, entry, CVector3(0.0f, 1.0f, 0.0f));
        world->GetFreeCamera()->SetPosition(at);
        world->GetFreeCamera()->SetOrientation(orientation);
    };
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, nullptr, overTheEntry)) << "frame " << frame;
    TestSupport::SImage image;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &image, overTheEntry));
    if (const char* out = std::getenv("FJT_LEVEL_SHOT"))
        TestSupport::WritePng(out, image);
    EXPECT_LT(CommonestColourShare(image), 0.45);
}
