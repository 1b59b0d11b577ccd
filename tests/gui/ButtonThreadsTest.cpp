// Buttons over the input manager (its pad watcher is a thread): states and
// their pictures, hover and activation events, pad and other-event triggers.

#include "core/input/InputEvent.h"
#include "core/input/InputNames.h"
#include "gui/controls/Button.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CButton;

namespace {

class CEventLog : public GUI::IGUIEventListener {
public:
    void OnGUIEvent(const GUI::SGUIEvent& event) override { events.emplace_back(event.type, event.value); }
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
};

class GUIButton : public InputManagerFixture {
protected:
    void SetUp() override
    {
        InputManagerFixture::SetUp();
        manager.AddEventListener(&log);
    }
    void TearDown() override
    {
        if (button)
            button->Release();
        manager.RemoveEventListener(&log);
        InputManagerFixture::TearDown();
    }
    CButton* Build(const std::string& keys)
    {
        if (button)
            button->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"BUTTON\" *NAME \"Button\" *SOUND_BANK \"NONE\" " +
                                                                 keys + "\n");
        button = dynamic_cast<CButton*>(control);
        if (!button && control)
            control->Release();
        return button;
    }
    // Which state pictures the render leaves visible: bit i for state i.
    int ShownPictures()
    {
        button->Render();
        int shown = 0;
        for (int i = 0; i < 3; ++i) {
            GUI::CControl* picture = i == 0 ? button->GetDefaultImage()
                                     : i == 1 ? button->GetSelectedImage()
                                              : button->GetPressedImage();
            if (picture && (picture->GetFlags() & GUI::CONTROL_VISIBLE))
                shown |= 1 << i;
        }
        return shown;
    }

    GUI::CGUIManager manager;
    CEventLog log;
    CButton* button = nullptr;
};

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

} // namespace

TEST_F(GUIButton, HoverPressAndActivationMoveThroughTheStates)
{
    ASSERT_NE(Build("*SIZE_X -1 *DEFAULT { *SIZE_X 90 *SIZE_Y 20 } *SELECTED { *SIZE_X 95 }"), nullptr);
    ASSERT_NE(button->GetDefaultImage(), nullptr);
    EXPECT_EQ(button->GetPressedImage(), nullptr);
    EXPECT_FALSE(button->GetDefaultImage()->AcceptsInput());
    EXPECT_EQ(button->GetSize().x, 90.0f); // sized to the default picture
    EXPECT_EQ(ShownPictures(), 1);

    button->OnHoverBegin(false);
    button->OnHoverBegin(false); // already selected: no second event
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_SELECTED);
    EXPECT_EQ(ShownPictures(), 2);
    button->OnPress();
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_PRESSED);
    EXPECT_EQ(ShownPictures(), 0); // no pressed picture
    button->OnActivate(2);
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_SELECTED);
    button->OnHoverEnd(false);
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_DEFAULT);
    EXPECT_EQ(log.events, (Events{{GUI::GUI_EVENT_BUTTON_HOVER, 0}, {GUI::GUI_EVENT_ACTIVATE, 2}}));

    // Pictures never take input, even when the button is told to.
    button->SetAcceptsInput(true);
    EXPECT_FALSE(button->GetSelectedImage()->AcceptsInput());

    // Shown again, a selected button starts unselected.
    button->OnHoverBegin(false);
    button->SetVisible(false);
    button->SetVisible(true);
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_DEFAULT);
}

TEST_F(GUIButton, PadButtonAndOtherEventTriggerOnTheActivePadOnly)
{
    ASSERT_NE(Build("*GAMEPAD_BUTTON \"BUTTON_A\" *OTHER_EVENT \"EV_KEY_PRESSED\""), nullptr);
    const std::int32_t padA = GamepadButtonFromName("BUTTON_A");
    ASSERT_NE(padA, 0);
    const std::int32_t active = input->GetActivePad();
    SInputEvent press;
    press.Set(EV_GAMEPAD_BUTTON_PRESSED, padA, active);
    SInputEvent otherPad;
    otherPad.Set(EV_GAMEPAD_BUTTON_PRESSED, padA, active + 1);
    SInputEvent otherButton;
    otherButton.Set(EV_GAMEPAD_BUTTON_PRESSED, padA + 1, active);
    SInputEvent key;
    key.Set(EV_KEY_PRESSED, 13, active);

    EXPECT_TRUE(button->InterceptInput(press, false));
    EXPECT_FALSE(button->InterceptInput(press, true));
    EXPECT_FALSE(button->InterceptInput(otherPad, false));
    EXPECT_FALSE(button->InterceptInput(otherButton, false));
    EXPECT_TRUE(button->InterceptInput(key, false));
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_DEFAULT);
    EXPECT_EQ(log.events, (Events{{GUI::GUI_EVENT_ACTIVATE, active}, {GUI::GUI_EVENT_ACTIVATE, active}}));

    button->SetEnabled(false);
    EXPECT_FALSE(button->InterceptInput(press, false));
    button->SetEnabled(true);
    button->SetVisible(false);
    EXPECT_FALSE(button->InterceptInput(press, false));
}

TEST_F(GUIButton, UnknownTriggerNamesNeverMatch)
{
    ASSERT_NE(Build("*GAMEPAD_BUTTON \"BUTTON_Q\" *OTHER_EVENT \"EV_NO_SUCH\""), nullptr);
    SInputEvent none;
    none.Set(EV_NONE, 0, input->GetActivePad());
    SInputEvent padNone;
    padNone.Set(EV_GAMEPAD_BUTTON_PRESSED, 0, input->GetActivePad());
    EXPECT_FALSE(button->InterceptInput(none, false));
    EXPECT_FALSE(button->InterceptInput(padNone, false));
    EXPECT_TRUE(log.events.empty());
}
