// The game as it starts: its client runs the configured first mode (the
// intro) made by the front end on the client's mode host, with the client's
// own console on its shipped layout.

#include "app/MainApp.h"
#include "app/VirtualInput.h"
#include "frontend/FrontEndServices.h"
#include "frontend/modes/IntroGameMode.h"
#include "frontend/modes/MenuGameMode.h"
#include "frontend/screens/MainMenuState.h"
#include "net/Client.h"
#include "net/ClientConsole.h"
#include "tests/e2e/content/GameHarness.h"

#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/GUIControlWrapper.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

// Runs the application in a scratch folder through the game harness, one fixed step of 1/30 s at a
// time, and watches the client from outside. One test follows the client from the intro to the
// menu mode and its first state; the other works the exit button with pushed mouse events until
// the client wants to quit. Changes that take several frames are awaited in loops with a frame
// limit, so a stall fails a check instead of hanging the run.
class FrontEndGame : public ContentTest::CScratchTest {};

TEST_F(FrontEndGame, TheClientRunsTheFirstModeOfTheFrontEndWithItsOwnConsole)
{
    ContentTest::CGameHarness game(scratch, "");
    ASSERT_EQ(game.GetFailure(), "");
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_TRUE(game.RunFrame(1.0f / 30.0f));
    CClient* client = GetMainApp().GetClient();
    ASSERT_NE(client, nullptr);
    // The casts check the concrete types: services or a mode of another class would give null
    // here.
    EXPECT_NE(dynamic_cast<CFrontEndClientServices*>(&client->GetServices()), nullptr);
    auto* mode = dynamic_cast<CIntroGameMode*>(client->GetGameMode());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetModeId(), MODE_INTRO);
    auto* console = dynamic_cast<CClientConsole*>(client->GetConsole());
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->IsOpen());
    EXPECT_FALSE(console->IsShown());
    EXPECT_FALSE(client->WantsQuit());
    // The menus come through the creator thread and are swapped in.
    client->RequestGameMode(MODE_MENU, CLIENT_STATE_IDLE, false);
    // At most 200 frames, about 6.7 s of game time. The id is asked of the client on each pass,
    // since the mode pointer taken above belongs to the intro.
    for (int frame = 0; frame < 200 && client->GetGameModeId() != MODE_MENU; ++frame)
        ASSERT_TRUE(game.RunFrame(1.0f / 30.0f));
    EXPECT_EQ(client->GetGameModeId(), MODE_MENU);
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_IDLE);
    // The main menu opens once the menus have stepped past their profile wait.
    for (int frame = 0; frame < 10 && !client->GetGameMode()->GetCurrentState(); ++frame)
        ASSERT_TRUE(game.RunFrame(1.0f / 30.0f));
    ASSERT_NE(client->GetGameMode()->GetCurrentState(), nullptr);
    EXPECT_NE(dynamic_cast<CMainMenuState*>(client->GetGameMode()->GetCurrentState()), nullptr);
    EXPECT_NE(dynamic_cast<CMenuGameMode*>(client->GetGameMode())->GetScene(), nullptr);
    EXPECT_NE(GetMainApp().GetMenuScene(), nullptr);
}

} // namespace

namespace {

TEST_F(FrontEndGame, TheMainMenusExitButtonEndsTheGame)
{
    ContentTest::CGameHarness game(scratch, "*FULLSCREEN 0\n*WIDTH 640\n*HEIGHT 360\n*VSYNC 0\n");
    ASSERT_EQ(game.GetFailure(), "");
    CClient* client = GetMainApp().GetClient();
    ASSERT_NE(client, nullptr);
    client->RequestGameModeImmediate(MODE_MENU);
    CMainMenuState* menu = nullptr;
    // The state is fetched anew after each frame, because it stays null here until the current
    // state is a main menu. The loop then waits for kIntroDone before the button is located.
    for (int frame = 0; frame < 200 && !(menu && menu->GetIntroPhase() == CMainMenuState::kIntroDone); ++frame) {
        ASSERT_TRUE(game.RunFrame(1.0f / 30.0f));
        menu = client->GetGameMode() ? dynamic_cast<CMainMenuState*>(client->GetGameMode()->GetCurrentState())
                                     : nullptr;
    }
    ASSERT_NE(menu, nullptr);
    GUI::CGUIControlWrapper* exit = menu->GetLayout()->FindChild("Buttons")->FindChild("EXIT");
    ASSERT_NE(exit, nullptr);
    GUI::CControl* control = exit->GetControl();
    const CVector2 corner = control->GetAbsolutePosition();
    // The size is scaled to what is on the screen before it is halved: a corner at 100 with a
    // width of 200 and a scale of 0.5 puts the click at 100 + 100 / 2 = 150.
    const CVector2 size(control->GetSize().x * control->GetAbsoluteScale().x,
                        control->GetSize().y * control->GetAbsoluteScale().y);
    const int x = static_cast<int>(corner.x + size.x / 2);
    const int y = static_cast<int>(corner.y + size.y / 2);
    ASSERT_NE(VirtualInput::GameWindowId(), 0u);
    // The cursor arrives first, as a hand on a mouse brings it.
    VirtualInput::PushMouseMove(x, y);
    for (int frame = 0; frame < 2; ++frame)
        game.RunFrame(1.0f / 30.0f);
    // Press and release are pushed with frames between them, so the game handles the press and the
    // hover can be checked while the button is still down.
    VirtualInput::PushMouseButton(x, y, SDL_BUTTON_LEFT, true);
    for (int frame = 0; frame < 3; ++frame)
        game.RunFrame(1.0f / 30.0f);
    EXPECT_TRUE(control->IsHovered());
    VirtualInput::PushMouseButton(x, y, SDL_BUTTON_LEFT, false);
    for (int frame = 0; frame < 6 && !client->WantsQuit(); ++frame)
        game.RunFrame(1.0f / 30.0f);
    EXPECT_TRUE(client->WantsQuit()) << "clicked at " << x << ", " << y;
}

} // namespace
