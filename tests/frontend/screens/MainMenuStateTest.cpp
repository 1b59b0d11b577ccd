// The main menu: its layout and version line, the logo intro replayed on
// every entry, its buttons' screens, the multiplayer box without Steam, the
// quit, and no news request without a news address.

#include "tests/frontend/screens/MainMenuFixture.h"

#include "game/presentation/LogicEvent.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"

#include <string>

namespace {

using MainMenu = MainMenuTest::CMainMenuFixture;
constexpr float kStep = 1.0f / 30.0f;

// The action id travels in payload[0]. A test below alters data0 to turn the same event into one
// the menu must ignore.
SInputEvent Action(std::int32_t action)
{
    SInputEvent event;
    event.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
    event.payload[0] = action;
    return event;
}

// Gives "<missing>" when the layout has no such control, so a lost label can't match an expected
// empty string. The name must belong to a label, since the cast is unchecked.
std::string LabelText(CMainMenuState& menu, const char* name)
{
    GUI::CGUIControlWrapper* found = menu.GetLayout()->FindChild(name);
    if (!found)
        return "<missing>";
    const std::u16string& text = static_cast<GUI::CLabel*>(found->GetControl())->GetText();
    return std::string(text.begin(), text.end()); // ASCII here
}

TEST_F(MainMenu, LoadsItsLayoutWithTheNamedPartsAndShowsTheVersionLine)
{
    CMainMenuState* menu = Open();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->GetLayout(), nullptr);
    for (const char* name : {"LogoContainer", "Buttons", "Version", "UpdateText"})
        EXPECT_NE(menu->GetLayout()->FindChild(name), nullptr) << name;
    EXPECT_NE(menu->GetLayout()->FindChild("LogoContainer")->FindChild("Logo"), nullptr);
    EXPECT_EQ(CMainMenuState::FormatVersionLine(), std::string(CMainMenuState::kStudioLine) + "\nAlpha: 0.5.94");
    EXPECT_EQ(LabelText(*menu, "Version"), CMainMenuState::FormatVersionLine());
    // No news address is configured: nothing is asked for, the line stays empty.
    EXPECT_FALSE(menu->IsNewsPending());
    EXPECT_EQ(LabelText(*menu, "UpdateText"), "");
}

TEST_F(MainMenu, EveryEntryReplaysTheLogoIntroFromNothingAfterAPause)
{
    CMainMenuState* menu = Open();
    ASSERT_NE(menu, nullptr);
    // The second pass begins after a trip to the options screen and back, so it fails if phase or
    // zoom keeps its finished value from the first.
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(menu->GetIntroPhase(), CMainMenuState::kIntroWaiting);
        EXPECT_FLOAT_EQ(menu->GetLogoZoom(), 0.0f);
        // Five steps make 0.167 s, short of the 0.2 s pause, and seven make 0.233 s. Six land on
        // the boundary, where float rounding decides, so nothing is checked there.
        for (int i = 0; i < 5; ++i)
            mode->UpdateStates(kStep);
        EXPECT_EQ(menu->GetIntroPhase(), CMainMenuState::kIntroWaiting);
        mode->UpdateStates(kStep);
        mode->UpdateStates(kStep); // past 0.2 s
        EXPECT_EQ(menu->GetIntroPhase(), CMainMenuState::kIntroZooming);
        EXPECT_LT(menu->GetLogoZoom(), 0.2f);
        // A quarter of a second of zoom (with a step of rounding), then the fade.
        for (int i = 0; i < 10 && menu->GetIntroPhase() != CMainMenuState::kIntroDone; ++i)
            mode->UpdateStates(kStep);
        EXPECT_EQ(menu->GetIntroPhase(), CMainMenuState::kIntroDone);
        EXPECT_FLOAT_EQ(menu->GetLogoZoom(), 1.0f);
        mode->ChangeState(STATE_OPTIONS);
        mode->GoBack();
        // Fatal, because the next pass would otherwise measure an intro that was never restarted.
        ASSERT_EQ(Current(), STATE_MAIN_MENU);
    }
}

TEST_F(MainMenu, ItsButtonsOpenTheirScreens)
{
    struct SCase {
        std::int32_t action, state;
    };
    const SCase cases[] = {{GUI::BUTTON_ACTION_CONFIG_STORY_MODE, STATE_STORY_NEW_GAME},
                           {GUI::BUTTON_ACTION_CREDITS, STATE_CREDITS},
                           {GUI::BUTTON_ACTION_LIBRARY, STATE_LIBRARY},
                           {GUI::BUTTON_ACTION_OPTIONS, STATE_OPTIONS},
                           {GUI::BUTTON_ACTION_MAINVEVE, STATE_MAIN_VEVE}};
    ASSERT_NE(Open(), nullptr);
    for (const SCase& c : cases) {
        EXPECT_TRUE(mode->OnInputEvent(Action(c.action))) << c.action;
        EXPECT_EQ(Current(), c.state) << c.action;
        // Returns to the main menu, since the next action must reach it and not the blank screen
        // just opened.
        mode->GoBack();
    }
    // Not the main menu's, and not a menu event at all.
    EXPECT_FALSE(mode->OnInputEvent(Action(GUI::BUTTON_ACTION_CONFIG_CHARACTER)));
    // An exit action under a different data0 must be refused and leave the quit flag unset. The
    // genuine exit comes last, because once the flag is set the earlier check could no longer tell
    // the two apart.
    SInputEvent other = Action(GUI::BUTTON_ACTION_EXIT);
    other.data0 = 2;
    EXPECT_FALSE(mode->OnInputEvent(other));
    EXPECT_FALSE(client.WantsQuit());
    EXPECT_TRUE(mode->OnInputEvent(Action(GUI::BUTTON_ACTION_EXIT)));
    EXPECT_TRUE(client.WantsQuit());
}

TEST_F(MainMenu, MultiplayerWithoutSteamOrIpServerShowsTheBoxAndStays)
{
    ASSERT_NE(Open(), nullptr);
    GUI::CGUIManager* gui = GetGUIManager();
    // Counted first so that the check measures one added box, whatever the manager already held.
    const std::int32_t boxes = gui->GetOwnMsgBoxCount();
    // The press counts as handled even though no screen opens.
    EXPECT_TRUE(mode->OnInputEvent(Action(GUI::BUTTON_ACTION_CONFIG_MULTIPLAYER)));
    EXPECT_EQ(Current(), STATE_MAIN_MENU);
    EXPECT_EQ(gui->GetOwnMsgBoxCount(), boxes + 1);
    // With a direct address requested, the same button now leads to the next screen, although the
    // first box was never dismissed. The fixture's TearDown resets this shared request.
    GetStartRequests().directAddress = true; // "+ip_server"
    EXPECT_TRUE(mode->OnInputEvent(Action(GUI::BUTTON_ACTION_CONFIG_MULTIPLAYER)));
    EXPECT_EQ(Current(), STATE_DEATH_MATCH_MENU);
}

TEST_F(MainMenu, SurvivalWithoutTheApplicationStartsNothing)
{
    ASSERT_NE(Open(), nullptr);
    // The action is accepted, yet the client must remain idle.
    EXPECT_TRUE(mode->OnInputEvent(Action(GUI::BUTTON_ACTION_SURVIVAL_START)));
    EXPECT_EQ(client.GetClientState(), CLIENT_STATE_IDLE);
}

} // namespace
