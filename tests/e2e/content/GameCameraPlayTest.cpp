// The game started in the main mode on the built content: once the local
// player is in the level, the client world follows it with the game camera,
// draws through that camera, and the player wears its ring.

#include "app/MainApp.h"
#include "client/components/ComponentPlayerCircle.h"
#include "engine/scene/nodes/Camera.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

const char* const kWindowed = "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n";
constexpr float kFrameSeconds = 1.0f / 30.0f;

using GameCameraPlay = ContentTest::CScratchTest;

} // namespace

TEST_F(GameCameraPlay, TheCameraFollowsTheLocalPlayerWhoWearsItsRing)
{
    const std::filesystem::path save = scratch / "home/Quarnel/Full Juvo Tavorak";
    std::filesystem::create_directories(save);
    ContentTest::WriteFile(save / "Config.cfg", "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    ContentTest::CGameHarness game(scratch, kWindowed);
    ASSERT_EQ(game.GetFailure(), "");
    ASSERT_TRUE(ContentTest::PlayIntoALevel(game, kFrameSeconds, 1500)) << "the run never left its map for a level";

    CClientEntity* player = nullptr;
    CClientWorld* world = nullptr;
    for (int frame = 0; frame < 900 && !player; ++frame) {
        ASSERT_TRUE(game.RunFrame(kFrameSeconds)) << "frame " << frame;
        CClient* client = GetMainApp().GetClient();
        world = client ? client->GetClientWorld() : nullptr;
        player = world ? world->GetLocalPlayerEntity() : nullptr;
    }
    ASSERT_NE(player, nullptr) << "the local player never arrived";
    // A few seconds in the level for the camera to settle.
    for (int frame = 0; frame < 90; ++frame)
        ASSERT_TRUE(game.RunFrame(kFrameSeconds)) << "frame " << frame;
    player = world->GetLocalPlayerEntity();
    ASSERT_NE(player, nullptr);

    CGameCamera* camera = world->GetGameCamera();
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->GetEngineCamera(), nullptr);
    EXPECT_EQ(camera->GetTargetId(), player->GetId());
    EXPECT_EQ(Engine::GetActiveCamera(), camera->GetEngineCamera()->GetNode());
    // Above and behind the player, leaning at most 4 units each way towards
    // what is near, and at most 18 units past the level's edge.
    const CVector3 target = player->GetSmoothedPosition();
    const CVector3 look = camera->GetLookAt();
    EXPECT_LE(std::fabs(look.x - target.x), 4.1f);
    EXPECT_LE(std::fabs(look.z - target.z), 4.1f);
    const CVector3 at = camera->GetPosition();
    EXPECT_GE(at.y, 21.9f);
    EXPECT_LE(at.y, 22.0f + 22.0f * 0.15f + 0.1f);
    EXPECT_LT(at.z, target.z);

    auto* circle = dynamic_cast<CComponentPlayerCircle*>(player->GetComponent(COMPONENT_PLAYER_CIRCLE));
    ASSERT_NE(circle, nullptr);
    EXPECT_NE(circle->GetCircle(), nullptr);
    EXPECT_NE(circle->GetAimMark(), nullptr);
}
