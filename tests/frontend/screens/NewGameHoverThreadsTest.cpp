// The new-game screen's help lines under a real cursor: the input manager on
// injected devices moves it over the shipped layout, and the screen's update
// writes what the hovered god, pin or button says, or clears both lines.

#include "tests/frontend/screens/ScreensFixture.h"

#include "core/input/InputManager.h"
#include "frontend/screens/NewGame.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Label.h"
#include "gui/hud/CardList.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <memory>
#include <string>

namespace {

class NewGameHover : public ScreensTest::CScreensFixture {
protected:
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        CScreensFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(Open(), nullptr);
        info.AddGod("TEXT_GOD_NAME_ERZULIE");
        info.AddGod("TEXT_GOD_NAME_DAMBALLAH");
        SPinInfo pin;
        pin.name = "TEXT_PIN_NAME_EXTRAHEALTH";
        pin.levels = 5;
        pin.levelValue = 2.0f;
        pin.upgradeCost = 10;
        pin.bonuses.push_back({"EXTRAHEALTH", "TEXT_PIN_BONUS_EXTRAHEALTH", 10.0f});
        info.AddPin(pin);
        Profile().pinLevel[0] = 3;
        Profile().level = 9;
        screen = std::make_unique<CGUINewGame>(mode.get());
        screen->SetGameInfo(&info);
        ASSERT_TRUE(screen->Load());
        screen->FadeIn(0.0f);
        screen->SetVisible(true);
        screen->Open(false);
        screen->Update(1.0f);
    }
    void TearDown() override
    {
        screen.reset();
        CScreensFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    // The cursor to the middle of the control, then one update.
    void HoverOver(GUI::CControl* control)
    {
        ASSERT_NE(control, nullptr);
        const CVector2 corner = control->GetAbsolutePosition();
        const CVector2 size = control->GetAbsoluteSize();
        MoveTo(corner.x + size.x * 0.5f, corner.y + size.y * 0.5f);
    }
    void MoveTo(float x, float y)
    {
        GetInputManager()->GetCursorPositionRef().cursorX = x;
        GetInputManager()->GetCursorPositionRef().cursorY = y;
        GetGUIManager()->HandleInput(GUITest::MakeEvent(EV_CURSOR_MOVE, 0, 0));
        screen->Update(0.0f);
    }
    std::string Help(const char* name)
    {
        GUI::CGUIControlWrapper* found = screen->GetRoot()->FindChild(name);
        const std::u16string& text = static_cast<GUI::CLabel*>(found->GetControl())->GetText();
        std::string narrow(text.begin(), text.end());
        if (!narrow.empty() && narrow.back() == '\n')
            narrow.pop_back();
        return narrow;
    }
    std::string PinLabel(const char* name)
    {
        GUI::CGUIControlWrapper* found = screen->GetPinsPanel()->FindChild(name);
        const std::u16string& text = static_cast<GUI::CLabel*>(found->GetControl())->GetText();
        std::string narrow(text.begin(), text.end());
        if (!narrow.empty() && narrow.back() == '\n')
            narrow.pop_back();
        return narrow;
    }

    CFakeInputDevices devices;
    CGameInfo info;
    std::unique_ptr<CGUINewGame> screen;
};

TEST_F(NewGameHover, ALockedGodShowsItsPriceAndNothingHoveredClearsBothLines)
{
    HoverOver(screen->GetGodCards()->GetCards()[1]);
    EXPECT_EQ(Help("HelpText"), "Damballah - Locked");
    EXPECT_EQ(Help("HelpText2"), "Medals: 5");
    EXPECT_EQ(screen->GetShownGod(), 1);
    HoverOver(screen->GetGodCards()->GetCards()[0]);
    EXPECT_EQ(Help("HelpText"), "Erzulie");
    EXPECT_EQ(Help("HelpText2"), "");
    MoveTo(2.0f, 2.0f);
    EXPECT_EQ(Help("HelpText"), "");
    EXPECT_EQ(Help("HelpText2"), "");
    EXPECT_EQ(screen->GetShownGod(), 0); // back to the selected god
}

TEST_F(NewGameHover, APinShowsItsLevelBonusAndUpgradeCost)
{
    HoverOver(screen->GetPinCards()->GetCards()[0]);
    EXPECT_EQ(PinLabel("CardBonus"), "More health + 14");
    EXPECT_EQ(PinLabel("CardLevel"), "Level: 3/5");
    EXPECT_EQ(PinLabel("CardCost"), "Upgrade cost: 30");
    EXPECT_FALSE(screen->GetPinsPanel()->FindChild("CardInfo")->IsVisible());
    MoveTo(2.0f, 2.0f);
    EXPECT_TRUE(screen->GetPinsPanel()->FindChild("CardInfo")->IsVisible());
    EXPECT_FALSE(screen->GetPinsPanel()->FindChild("CardName")->IsVisible());
}

TEST_F(NewGameHover, TheResetButtonExplainsItself)
{
    HoverOver(screen->GetRoot()->FindChild("RESET_STATS")->GetControl());
    EXPECT_EQ(Help("HelpText"), "Reset stats");
    EXPECT_FALSE(Help("HelpText2").empty());
}

} // namespace
