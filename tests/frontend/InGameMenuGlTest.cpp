// The in-game mode in the running game: started in the main mode with its
// own single-player server, it reaches the level through the playing state;
// Escape pauses into the pause menu, whose quit confirmation, answered OK,
// brings the menus back. The quit texts of a host and of a single player.

#include "app/MainApp.h"
#include "core/input/InputManager.h"
#include "frontend/modes/MainGameMode.h"
#include "frontend/screens/InGameMenu.h"
#include "game/runmap/DungeonMasterClient.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIEvent.h"
#include "gui/MsgBox.h"
#include "gui/controls/Label.h"
#include "net/Client.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Runs a whole game frame by frame and waits for conditions instead of fixed frame counts, since
// loading and server answers need a varying number of frames. Input goes through the global input
// manager and takes effect in later frames, so the first test waits with RunUntil after what it
// posts. The second test builds a main mode and a pause menu by hand over a stub link, beside the
// running game, so that it can choose the host answer itself. Both tests read the confirmation
// through QuitText.
constexpr float kStep = 1.0f / 30.0f;

class InGameMenu : public ContentTest::CScratchTest {
protected:
    // Called before the harness is constructed, because these settings decide how the game starts.
    void WriteMainModeConfig()
    {
        ContentTest::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg",
                               "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    }
    // Frames until the condition holds, at most count.
    bool RunUntil(ContentTest::CGameHarness& game, int count, const std::function<bool()>& done)
    {
        // The condition is checked before each frame, so one that already holds costs no frame.
        // With a count of 3 the third frame can still satisfy it, because the return checks once
        // more. That also means a condition can be evaluated twice after it came true, so it must
        // have no side effects.
        for (int frame = 0; frame < count && !done(); ++frame)
            if (!game.RunFrame(kStep))
                return false;
        return done();
    }
    // For a GUI button's event data0 holds the button group and payload0 the action; for a key
    // data0 is the key and the payload stays 0.
    static void Post(std::int32_t kind, std::int32_t data0, std::int32_t payload0 = 0)
    {
        SInputEvent event;
        event.Set(kind, data0, 0);
        event.payload[0] = payload0;
        GetInputManager()->PostEvent(event);
    }
    // Gives an empty text when the box or its label is missing, so a comparison fails instead of
    // crashing. A label wrapped as "Leave the run\nand go " reads "Leave the run and go".
    static std::u16string QuitText(const CInGameMenuState& menu)
    {
        GUI::CMsgBox* box = menu.GetQuitBox();
        auto* label = box ? dynamic_cast<GUI::CLabel*>(box->FindControl("MSG_LABEL")) : nullptr;
        std::u16string text = label ? label->GetText() : u"";
        // As the player reads it, whatever the wrapping.
        for (char16_t& unit : text)
            if (unit == u'\n')
                unit = u' ';
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        return text;
    }
    // False while the mode has no current state, so it can be polled across a change of state.
    bool InState(CMainGameMode& mode, std::int32_t id)
    {
        return mode.GetCurrentState() && mode.GetCurrentState()->GetStateId() == id;
    }
};

TEST_F(InGameMenu, TheGamePausesAndQuitsToTheMenusAfterTheConfirmation)
{
    WriteMainModeConfig();
    ContentTest::CGameHarness game(scratch, "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    ASSERT_EQ(game.GetFailure(), "");
    CClient* client = GetMainApp().GetClient();
    ASSERT_NE(client, nullptr);
    // The run map first: the player steps onto the node next to the start
    // and enters it, as the map's buttons do.
    ASSERT_TRUE(RunUntil(game, 900, [&] { return client->GetClientState() == CLIENT_STATE_RUN_MAP; }));
    const CDungeonMasterClient* runMap = client->GetClientWorld()->GetDungeonMasterClient();
    ASSERT_NE(runMap, nullptr);
    const auto next = static_cast<std::uint8_t>(runMap->GetParams().columns + 1);
    client->SendMapNodeChoice(next);
    // The choice is a request, so the test waits until the marker rests on the node before it asks
    // to enter it.
    ASSERT_TRUE(RunUntil(game, 300, [&] { return runMap->GetMarker(client->GetLocalPlayerIndex()).restNode == next; }));
    client->SendGoToMapNode(next);
    ASSERT_TRUE(RunUntil(game, 900, [&] { return client->GetClientState() == CLIENT_STATE_LEVEL; }));
    auto* mode = dynamic_cast<CMainGameMode*>(client->GetGameMode());
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(mode->GetCurrentState(), nullptr);
    EXPECT_EQ(mode->GetCurrentState()->GetStateId(), STATE_PLAYING);
    // The pause state already exists while the game is played, with its menu loaded but hidden;
    // opening it later only switches to it.
    auto* menu = dynamic_cast<CInGameMenuState*>(mode->GetState(STATE_IN_GAME_MENU));
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetMenu(), nullptr);
    EXPECT_FALSE(menu->GetMenu()->IsVisible());
    EXPECT_EQ(QuitText(*menu), u"Leave the run and go back to the main menu?");

    Post(EV_KEY_PRESSED, kEscapeKey);
    ASSERT_TRUE(RunUntil(game, 3, [&] { return InState(*mode, STATE_IN_GAME_MENU); }));
    EXPECT_TRUE(menu->GetMenu()->IsVisible());
    // Tests the one bit, so other reasons to pause may be set beside it; after resuming, the flags
    // as a whole must be 0.
    EXPECT_NE(client->GetPauseFlags() & CClient::kPauseMenu, 0u);
    // Escape again resumes, and the game is no longer paused.
    Post(EV_KEY_PRESSED, kEscapeKey);
    ASSERT_TRUE(RunUntil(game, 3, [&] { return InState(*mode, STATE_PLAYING); }));
    EXPECT_EQ(client->GetPauseFlags(), 0u);
    EXPECT_FALSE(menu->GetMenu()->IsVisible());

    Post(EV_KEY_PRESSED, kEscapeKey);
    ASSERT_TRUE(RunUntil(game, 3, [&] { return InState(*mode, STATE_IN_GAME_MENU); }));
    Post(EV_LOGIC_EVENT, LOGIC_BUTTON_GAME, GUI::BUTTON_ACTION_QUIT_TO_MENU);
    GUI::CMsgBox* box = menu->GetQuitBox();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(RunUntil(game, 3, [&] { return box->IsShown(); }));
    // The confirmation lies over the pause menu and is no state of its own, so the game stays
    // paused until it is answered.
    EXPECT_EQ(mode->GetCurrentState()->GetStateId(), STATE_IN_GAME_MENU);
    GUI::CControl* ok = box->FindControl("MSG_BUTTON_OK");
    ASSERT_NE(ok, nullptr);
    // The activation goes straight to the box, without a frame in between, so the next line shows
    // that OK clears the pause at once. The change of mode needs further frames.
    box->OnGUIEvent(GUI::SGUIEvent(ok, GUI::GUI_EVENT_ACTIVATE, 0));
    EXPECT_EQ(client->GetPauseFlags(), 0u);
    // From here on only client is used, because mode, menu and box belong to the main mode that is
    // being replaced.
    ASSERT_TRUE(RunUntil(game, 300, [&] { return client->GetGameModeId() == MODE_MENU; }));
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_IDLE);
}

// Answers both server questions with the one flag and ignores every request, so the quit text
// depends on nothing but the row.
class CHostLink final : public IMainModeClient {
public:
    explicit CHostLink(bool host) : host(host) {}
    void ShowConsole() override {}
    void HideConsole() override {}
    void StopMusic(std::int32_t) override {}
    void FadeOutMusic(float) override {}
    void FadeInMusic(float) override {}
    void Disconnect() override {}
    void SendGameRestartStart() override {}
    bool IsServerThreadRunning() const override { return host; }
    bool IsMultiplayerHost() const override { return host; }
    void SetPauseMenuFlag() override {}
    void ClearPauseFlags() override {}
    std::int32_t GetActivePad() const override { return 0; }
    void PostInputEvent(const SInputEvent&) override {}

private:
    bool host;
};

TEST_F(InGameMenu, TheQuitConfirmationOfAMultiplayerHostWarnsForEveryPlayer)
{
    ContentTest::CGameHarness game(scratch, "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n");
    ASSERT_EQ(game.GetFailure(), "");
    ASSERT_TRUE(game.RunFrame(kStep));
    struct SRow {
        bool host;
        const char16_t* text;
    };
    const SRow rows[] = {{true, u"Leave the run? Every player in your game goes back to the menu."},
                         {false, u"Leave the run and go back to the main menu?"}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.host);
        CHostLink link(row.host);
        // Declared after the link and before the menu: each holds a pointer to the one before it,
        // and destruction runs in reverse.
        CMainGameMode mode(GetMainApp().GetClient(), &link);
        CInGameMenuState menu(&mode);
        ASSERT_TRUE(menu.Load());
        // The box comes with Init, on the main thread, not with the load.
        EXPECT_EQ(menu.GetQuitBox(), nullptr);
        ASSERT_TRUE(menu.Init());
        EXPECT_EQ(QuitText(menu), row.text);
        EXPECT_FALSE(menu.GetQuitBox()->IsShown());
    }
    // One more frame shows that the running game carries on after both hand-made menus are gone.
    ASSERT_TRUE(game.RunFrame(kStep));
}

} // namespace
