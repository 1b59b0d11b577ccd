// The game started in the main mode on the built content: once the local
// player is in the level, the frame over the level's entry shows its floor
// and walls wherever the level lies, not the bare background.

#include "app/MainApp.h"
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

using LevelFramePlay = ContentTest::CScratchTest;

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

TEST_F(LevelFramePlay, TheLevelsEntryShowsItsFloorAndWalls)
{
    const std::filesystem::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
    std::filesystem::create_directories(save);
    ContentTest::WriteFile(save / "Config.cfg", "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_EQ(game.GetFailure(), "");

    CClientEntity* player = nullptr;
    CClientWorld* world = nullptr;
    for (int frame = 0; frame < 900 && !player; ++frame) {
        ASSERT_TRUE(game.RunFrame(kFrameSeconds)) << "frame " << frame;
        CClient* client = GetMainApp().GetClient();
        world = client ? client->GetClientWorld() : nullptr;
        player = world ? world->GetLocalPlayerEntity() : nullptr;
    }
    ASSERT_NE(player, nullptr) << "the local player never arrived";
    CClientRandomDungeon* dungeon = world->GetClientRandomDungeon();
    ASSERT_NE(dungeon, nullptr);
    ASSERT_TRUE(dungeon->IsBuilt());
    // Every kind of piece the level calls for is placed.
    std::size_t kinds[DUNGEON_MODEL_KIND_COUNT] = {};
    for (const SDungeonModelPick& pick : dungeon->GetModelPicks())
        ++kinds[pick.kind];
    for (std::int32_t kind : {DUNGEON_MODEL_GROUND, DUNGEON_MODEL_WALL, DUNGEON_MODEL_CORNER, DUNGEON_MODEL_CEIL_SMALL})
        EXPECT_GT(kinds[kind], 0u) << DungeonModelKindName(kind);
    EXPECT_EQ(dungeon->GetPlacedModelCount(), dungeon->GetModelPicks().size());

    // The game camera's pose, moved over the level's entry: the view the
    // player is given there.
    ASSERT_FALSE(dungeon->GetLayout().spawnCells.empty());
    const CVector3 entry = CellToWorld(dungeon->GetLayout().spawnCells.front());
    CGameCamera* camera = world->GetGameCamera();
    ASSERT_NE(camera, nullptr);
    const auto overTheEntry = [&] {
        const CVector3 offset = camera->GetPosition() - player->GetSmoothedPosition();
        camera->GetEngineCamera()->SetPositionImmediate(
            CVector3(entry.x + offset.x, camera->GetPosition().y, entry.z + offset.z));
    };
    for (int frame = 0; frame < 30; ++frame)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds, nullptr, overTheEntry)) << "frame " << frame;
    TestSupport::SImage image;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &image, overTheEntry));
    if (const char* out = std::getenv("FJT_LEVEL_SHOT"))
        TestSupport::WritePng(out, image);
    EXPECT_LT(CommonestColourShare(image), 0.45);
}
