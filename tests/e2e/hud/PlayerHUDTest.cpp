// The local player's HUD in the running game: the main mode with its own
// local server on the built content, through the game's own session steps.
// The HUD shows once the player is in the level, follows the server's state,
// and a bound key reaches the server as a logic command whose effect comes
// back in the player's state.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "app/MainApp.h"
#include "client/components/ComponentPlayerGUI.h"
#include "core/input/InputManager.h"
#include "game/components/SnapshotLayout.h"
#include "game/world/ClientEntity.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace HUDPlay;
// The key of the first expression in the default bindings ('Z').
constexpr int kExpressionKey = 0x5A;

using PlayerHUD = ContentTest::CScratchTest;

CComponentPlayerGUI* LocalHUD()
{
    CClientEntity* player = LocalPlayer();
    return player ? dynamic_cast<CComponentPlayerGUI*>(player->GetComponent(COMPONENT_PLAYER_GUI)) : nullptr;
}

} // namespace

TEST_F(PlayerHUD, ShowsInTheLevelFollowsTheServerAndSendsTheBoundKeys)
{
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch);
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;

    ASSERT_TRUE(RunUntil(game, 600, [] {
        const CComponentPlayerGUI* hud = LocalHUD();
        return hud && hud->IsHUDVisible() && hud->GetMaxHealth() > 0;
    })) << "the local player's HUD never showed in the level";
    CComponentPlayerGUI* hud = LocalHUD();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->IsInitialised());
    // The player's archetype gives 100 health; the panel mirrors the server's.
    EXPECT_EQ(hud->GetMaxHealth(), 100u);
    EXPECT_EQ(hud->GetHealth(), 100u);
    EXPECT_GT(hud->GetSpeed(), 0.0f);

    // The expression key goes to the server, whose brain shows the emote in
    // the player's next states.
    CInputManager* input = GetInputManager();
    ASSERT_NE(input, nullptr);
    input->OnKeyPressed(kExpressionKey);
    const bool emoted = RunUntil(game, 60, [] {
        CClientEntity* player = LocalPlayer();
        return player && (player->GetLastState().flags2 & SnapshotLayout::kWord1EmoteLol) != 0;
    });
    input->OnKeyReleased(kExpressionKey);
    EXPECT_TRUE(emoted) << "the expression never came back from the server";
}
