// The library and veve screens under the input manager (its pad watcher is a
// thread): the tooltip over the lit card under a scripted cursor, and the
// veve medallions turned and walked by the active pad only.

#include "tests/frontend/screens/ScreensFixture.h"

#include "core/input/InputManager.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Label.h"
#include "gui/hud/CardList.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

namespace {

// Drives two menu screens through simulated cursor and pad events and checks the resulting
// tooltip, digits and selection. The fixture puts fake devices under the input manager before the
// base fixture starts. Cursor moves pass through the manager's shared position and the GUI
// manager, and a state update follows before the tooltip is checked; pad events go straight to the
// veve state, whose return value tells whether it took them.
constexpr float kStep = 1.0f / 30.0f;

class ScreensInput : public ScreensTest::CScreensFixture {
protected:
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        CScreensFixture::SetUp();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the base resets the mode while the input manager still exists,
        // and the device pointer is cleared last because it points at a member of this fixture.
        CScreensFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    void MoveTo(const CVector2& at)
    {
        // The event is built with zeros only, so the position must be in the manager before the
        // event is sent.
        input->GetCursorPositionRef().cursorX = at.x;
        input->GetCursorPositionRef().cursorY = at.y;
        GetGUIManager()->HandleInput(GUITest::MakeEvent(EV_CURSOR_MOVE, 0, 0));
    }
    // Adds half the size to the corner: a control at (100, 40) sized 60 by 80 gives (130, 80).
    static CVector2 Middle(GUI::CControl* control)
    {
        const CVector2 at = control->GetAbsolutePosition();
        const CVector2 size = control->GetAbsoluteSize();
        return CVector2(at.x + size.x * 0.5f, at.y + size.y * 0.5f);
    }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
};

TEST_F(ScreensInput, ALitCardUnderTheCursorShowsItsItemAndADarkOneShowsNothing)
{
    CGameInfo::LibraryTable table;
    AddEntry(table, "A_DOLL", 0, "ZUMBRA");
    AddEntry(table, "B_RELIC", 1, "RELIC");
    // The slots match the indices passed to AddEntry: 0 is the doll, 1 the relic.
    Profile().libraryCards[0] = CLibraryState::kCardSeen;
    Profile().libraryCards[1] = CLibraryState::kCardLocked;
    auto* library = OpenState<CLibraryState>(STATE_LIBRARY);
    ASSERT_NE(library, nullptr);
    library->SetLibraryTable(&table);
    mode->ChangeState(STATE_LIBRARY);
    // Twenty steps of 1/30 s, about 0.67 s.
    for (int i = 0; i < 20; ++i)
        mode->UpdateStates(kStep); // past the fade-in
    auto* list = static_cast<GUI::CCardList*>(library->GetPanel()->FindChild("JuvosList")->GetControl());
    ASSERT_EQ(list->GetCards().size(), 2u);
    GUI::CGUIControlWrapper* window = library->GetTooltips()->GetWindow(1);

    MoveTo(Middle(list->GetCards()[0]));
    mode->UpdateStates(kStep);
    ASSERT_TRUE(window->IsVisible());
    EXPECT_TRUE(library->GetTooltips()->IsFollowingCursor());
    // Narrows each UTF-16 unit to a char, which keeps ASCII text intact.
    auto label = [&](const char* name) {
        const std::u16string& text = static_cast<GUI::CLabel*>(window->FindChild(name)->GetControl())->GetText();
        return std::string(text.begin(), text.end());
    };
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(label("ItemName").rfind("TEXT_ITEM_NAME_A_DOLL", 0), 0u);
    EXPECT_EQ(label("ItemType"), "Zumbra doll");
    // The window sits at the cursor (kept on the screen).
    const CVector2 placed = library->GetTooltips()->GetWindowPosition(window);
    EXPECT_FLOAT_EQ(window->GetControl()->GetTargetState().position.x, placed.x);

    MoveTo(Middle(list->GetCards()[1]));
    mode->UpdateStates(kStep);
    EXPECT_FALSE(window->IsVisible());

    MoveTo(CVector2(2.0f, 2.0f));
    mode->UpdateStates(kStep);
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(ScreensInput, OnlyTheActivePadTurnsAndWalksTheMedallions)
{
    auto* veve = OpenState<CMainVeveState>(STATE_MAIN_VEVE);
    ASSERT_NE(veve, nullptr);
    ASSERT_TRUE(veve->Init());
    mode->ChangeState(STATE_MAIN_VEVE);
    input->SetActivePad(1);
    auto pad = [&](std::int32_t kind, std::int32_t index) {
        return veve->OnInputEvent(GUITest::MakeEvent(kind, 0, index));
    };
    EXPECT_FALSE(pad(EV_GAMEPAD_GUI_DOWN, 0)); // another pad
    EXPECT_TRUE(veve->MatchesDigits(CMainVeveState::Digits{}));

    // Up from 0 wraps to 9.
    EXPECT_TRUE(pad(EV_GAMEPAD_GUI_UP, 1));
    EXPECT_EQ(veve->GetDigits()[0], 9);
    EXPECT_TRUE(pad(EV_GAMEPAD_GUI_LEFT, 1)); // already at the first
    EXPECT_EQ(veve->GetSelected(), 0);
    // Seven steps from 0 stop at 5; wrapping over six medallions would end at 1. Steps against the
    // end still count as handled.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(pad(EV_GAMEPAD_GUI_RIGHT, 1));
    EXPECT_EQ(veve->GetSelected(), 5);
    EXPECT_TRUE(pad(EV_GAMEPAD_GUI_DOWN, 1));
    EXPECT_TRUE(veve->MatchesDigits({9, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(veve->GetLayout()->FindChild("Veve5")->GetControl()->IsSelected());
    EXPECT_FALSE(veve->GetLayout()->FindChild("Veve0")->GetControl()->IsSelected());
    EXPECT_FALSE(pad(EV_GAMEPAD_GUI_NE, 1));
    EXPECT_FALSE(pad(EV_KEY_PRESSED, 1));
}

} // namespace
