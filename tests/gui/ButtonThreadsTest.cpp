// Buttons over the input manager (its pad watcher is a thread): states and
// their pictures, hover and activation events, pad and other-event triggers,
// and buttons of a wrapped layout under scripted mouse, key and pad input
// with their interface sounds.

#include "core/input/InputEvent.h"
#include "core/input/InputNames.h"
#include "gui/controls/Button.h"
#include "gui/GUIControlWrapper.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUISoundTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using GUI::CButton;

namespace {

// Keeps type and value of the events in order of arrival and drops the sender, so that a whole
// sequence compares with one expected list.
class CEventLog : public GUI::IGUIEventListener {
public:
    void OnGUIEvent(const GUI::SGUIEvent& event) override { events.emplace_back(event.type, event.value); }
    std::vector<std::pair<std::int32_t, std::int32_t>> events;
};

// Drives a single button by direct calls, without a layout wrapper. The fixture owns one reference
// to the button and gives it back in Build or TearDown.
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
        // The manager holds a plain pointer to the log, and the log, declared after it, is
        // destroyed first. So it is taken off the manager here.
        manager.RemoveEventListener(&log);
        InputManagerFixture::TearDown();
    }
    // Replaces the button of an earlier call. Returns null when the text does not give a button.
    // The bank is set to "NONE" because a button without the key takes a default bank, and this
    // fixture creates no audio manager.
    CButton* Build(const std::string& keys)
    {
        if (button)
            button->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"BUTTON\" *NAME \"Button\" *SOUND_BANK \"NONE\" " +
                                                                 keys + "\n");
        button = dynamic_cast<CButton*>(control);
        // The cast gives null for another kind of control, whose reference would then be lost,
        // since TearDown knows only the button.
        if (!button && control)
            control->Release();
        return button;
    }
    // Which state pictures the render leaves visible: bit i for state i.
    int ShownPictures()
    {
        // The render comes first because the flags are read as it leaves them. A missing picture
        // leaves its bit clear: the default picture alone gives 1, the selected one alone 1 << 1 =
        // 2.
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
    // *SIZE_X -1 asks for an automatic width. The two pictures differ in width, so 90 rather than
    // 95 below tells which one the button was sized to.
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
    // The argument travels as the value of the activation event, and the pressed button falls back
    // to selected, not to default.
    button->OnActivate(2);
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_SELECTED);
    button->OnHoverEnd(false);
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_DEFAULT);
    // Five calls leave two events: the repeated hover, the press and the end of the hover send
    // nothing.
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
    // With a code of 0 the comparisons below would say nothing about a real button.
    ASSERT_NE(padA, 0);
    // Not the first pad, so an event that names the wrong pad shows.
    input->SetActivePad(2);
    const std::int32_t active = input->GetActivePad();
    // The events are built from the active pad, so the request must have taken effect before they
    // mean anything.
    ASSERT_EQ(active, 2);
    SInputEvent press;
    press.Set(EV_GAMEPAD_BUTTON_PRESSED, padA, active);
    SInputEvent otherPad;
    otherPad.Set(EV_GAMEPAD_BUTTON_PRESSED, padA, active + 1);
    SInputEvent firstPad;
    firstPad.Set(EV_GAMEPAD_BUTTON_PRESSED, padA, 0);
    SInputEvent otherButton;
    otherButton.Set(EV_GAMEPAD_BUTTON_PRESSED, padA + 1, active);
    SInputEvent key;
    // The other-event trigger names a kind of event and no code, so 13 is just some key here.
    key.Set(EV_KEY_PRESSED, 13, active);

    EXPECT_TRUE(button->InterceptInput(press, false));
    // The same press is refused when the second argument is true, so that flag alone makes the
    // difference.
    EXPECT_FALSE(button->InterceptInput(press, true));
    EXPECT_FALSE(button->InterceptInput(otherPad, false));
    EXPECT_FALSE(button->InterceptInput(firstPad, false));
    EXPECT_FALSE(button->InterceptInput(otherButton, false));
    EXPECT_TRUE(button->InterceptInput(key, false));
    // Activation through InterceptInput leaves the state alone: the button was never hovered and
    // does not become selected.
    EXPECT_EQ(button->GetState(), GUI::BUTTON_STATE_DEFAULT);
    // Six events were offered and two were taken, the pad press and the key. Both report the
    // active pad, 2, as their value.
    EXPECT_EQ(log.events, (Events{{GUI::GUI_EVENT_ACTIVATE, active}, {GUI::GUI_EVENT_ACTIVATE, active}}));

    button->SetEnabled(false);
    EXPECT_FALSE(button->InterceptInput(press, false));
    // Enabled again first, so that being hidden is the sole reason for the next refusal.
    button->SetEnabled(true);
    button->SetVisible(false);
    EXPECT_FALSE(button->InterceptInput(press, false));
}

// The events carry EV_NONE and button code 0, the empty values an unresolved name could be
// mistaken for. A plain comparison of trigger and event might then fire the button on them.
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

namespace {

// Used twice: to build the test's bank and to ask which sounds were played. A name missing here
// would go unnoticed in Sounds().
const std::vector<std::string> kButtonSounds = {"BUTTON_SELECTED", "BUTTON_PRESSED", "ON_VISIBLE"};

// A wrapped panel of buttons over the manager, the input manager on injected
// devices and the audio manager without a device. "Play" has the default
// bank (the test's own at that path), "Quiet" none, "Enter" a bound key, "Pad"
// a pad button.
class GUIButtonInput : public GUITest::ManagerFixture {
protected:
    // The order matters. The input manager is created on the fake devices, so these are set first.
    // The audio manager and the pack must exist before the layout is loaded, because reading a
    // definition already takes its sound bank. Sounds are forgotten last, so that a test starts
    // with an empty list whatever the loading played.
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        ManagerFixture::SetUp();
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        GUITest::PackFiles files;
        GUITest::AddSoundBank(files, GUI::CButtonDef::kDefaultSoundBank, kButtonSounds);
        // The four buttons stand side by side, 100 wide and 40 high, in a panel 100 high. A cursor
        // at x 50, 150 or 250 and y 20 is therefore over "Play", "Quiet" or "Enter", and y 90 is
        // below the whole row.
        files.emplace_back("GUI/Buttons.gui", R"(
*NAME "Panel" *SIZE_X 400 *SIZE_Y 100 *SOUND_BANK "NONE"
*CHILDREN
{
    { *TYPE "BUTTON" *NAME "Play" *POS_X 0 *SIZE_X 100 *SIZE_Y 40
      *DEFAULT { *SIZE_X 100 *SIZE_Y 40 } *SELECTED { *SIZE_X 100 *SIZE_Y 40 } *PRESSED { *SIZE_X 100 *SIZE_Y 40 } }
    { *TYPE "BUTTON" *NAME "Quiet" *POS_X 100 *SIZE_X 100 *SIZE_Y 40 *SOUND_BANK "NONE" }
    { *TYPE "BUTTON" *NAME "Enter" *POS_X 200 *SIZE_X 100 *SIZE_Y 40 *BINDED_KEY "KEY_RETURN" }
    { *TYPE "BUTTON" *NAME "Pad" *POS_X 300 *SIZE_X 100 *SIZE_Y 40 *GAMEPAD_BUTTON "BUTTON_A" }
}
)");
        WritePack(files);
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&events);
        panel.reset(manager.LoadGUI("GUI/Buttons.gui"));
        ASSERT_NE(panel, nullptr);
        GUITest::ForgetSounds();
    }
    // Undoes SetUp from the controls down to the devices. The panel goes while the manager and the
    // audio manager still exist, and the fake devices are withdrawn after the input manager that
    // reads them is gone, so no pointer to this fixture's member stays behind.
    void TearDown() override
    {
        panel.reset();
        manager.Shutdown();
        DestroyAudioManager();
        ManagerFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    // Gives a borrowed pointer that lives as long as the panel, or null when the name is missing
    // or is not a button.
    CButton* Get(const char* name) { return dynamic_cast<CButton*>(panel->GetControl()->FindChild(name)); }
    void MoveTo(float x, float y)
    {
        // The move event itself carries zeros, so the position has to be in the input manager
        // before the event makes the GUI manager look at it.
        input->GetCursorPositionRef().cursorX = x;
        input->GetCursorPositionRef().cursorY = y;
        manager.HandleInput(GUITest::MakeEvent(EV_CURSOR_MOVE, 0, 0));
    }
    // The result tells whether the manager took the event. Without further arguments the event has
    // code 0 and pad 0.
    bool Send(std::int32_t kind, std::int32_t code = 0, std::int32_t pad = 0)
    {
        return manager.HandleInput(GUITest::MakeEvent(kind, code, pad));
    }
    // Covers what was played since the last ForgetSounds, so expected lists grow through a test
    // until it is called.
    std::vector<std::string> Sounds() const { return GUITest::PlayedSounds(kButtonSounds); }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    GUITest::CEventLog events;
    std::unique_ptr<GUI::CGUIControlWrapper> panel;
};

using SoundList = std::vector<std::string>;

} // namespace

TEST_F(GUIButtonInput, TheMouseHoversPressesAndActivatesWithTheDefaultBanksSounds)
{
    CButton* play = Get("Play");
    ASSERT_NE(play, nullptr);
    // The layout gives "Play" no *SOUND_BANK, so the path comes from the button definition's own
    // default.
    EXPECT_EQ(play->GetDef()->GetSoundBankPath(), GUI::CButtonDef::kDefaultSoundBank);
    ASSERT_NE(play->GetSoundBank(), nullptr);

    MoveTo(50, 20);
    EXPECT_EQ(play->GetState(), GUI::BUTTON_STATE_SELECTED);
    EXPECT_EQ(Sounds(), (SoundList{"BUTTON_SELECTED"}));
    EXPECT_TRUE(Send(EV_MOUSE_PRESSED, 1));
    EXPECT_EQ(play->GetState(), GUI::BUTTON_STATE_PRESSED);
    EXPECT_TRUE(Send(EV_MOUSE_RELEASED, 1));
    EXPECT_EQ(play->GetState(), GUI::BUTTON_STATE_SELECTED);
    // The press added one sound and the release none.
    EXPECT_EQ(Sounds(), (SoundList{"BUTTON_SELECTED", "BUTTON_PRESSED"}));
    ASSERT_EQ(events.events.size(), 2u);
    EXPECT_EQ(events.events[0].type, GUI::GUI_EVENT_BUTTON_HOVER);
    EXPECT_EQ(events.events[1].type, GUI::GUI_EVENT_ACTIVATE);
    EXPECT_EQ(events.events[1].sender, play);
    EXPECT_EQ(events.events[1].value, 0);

    // Leaving ends the selection; the next button over has no bank.
    MoveTo(150, 20);
    EXPECT_EQ(play->GetState(), GUI::BUTTON_STATE_DEFAULT);
    EXPECT_EQ(Get("Quiet")->GetState(), GUI::BUTTON_STATE_SELECTED);
    EXPECT_EQ(Get("Quiet")->GetSoundBank(), nullptr);
    // "Quiet" became selected and sent its hover event without adding a sound: events do not
    // depend on a bank.
    EXPECT_EQ(Sounds().size(), 2u);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_BUTTON_HOVER), 2);

    // Shown again, the banked button sounds its appearance and starts unselected.
    GUITest::ForgetSounds();
    MoveTo(50, 20);
    // Drops the sound of the hover just made, leaving the reappearance as the one thing that can
    // be heard.
    GUITest::ForgetSounds();
    play->SetVisible(false);
    play->SetVisible(true);
    EXPECT_EQ(play->GetState(), GUI::BUTTON_STATE_DEFAULT);
    EXPECT_EQ(Sounds(), (SoundList{"ON_VISIBLE"}));
}

TEST_F(GUIButtonInput, ABoundKeyActivatesAndLeavesTheButtonInTheDefaultState)
{
    CButton* enter = Get("Enter");
    ASSERT_NE(enter, nullptr);
    MoveTo(250, 20);
    // The button is selected beforehand, so that the default state after the key is a real change.
    // A mouse release, by contrast, leaves a button selected.
    ASSERT_EQ(enter->GetState(), GUI::BUTTON_STATE_SELECTED);
    // A key that is not bound is not taken and activates nothing.
    EXPECT_FALSE(Send(EV_KEY_PRESSED, 'X'));
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 0);
    EXPECT_TRUE(Send(EV_KEY_PRESSED, 13));
    EXPECT_EQ(enter->GetState(), GUI::BUTTON_STATE_DEFAULT);
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 1);
    EXPECT_EQ(events.events.back().sender, enter);

    // Away from the cursor the key still fires; hidden, it does not.
    MoveTo(0, 90);
    EXPECT_TRUE(Send(EV_KEY_PRESSED, 13));
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 2);
    enter->SetVisible(false);
    // The key is not only without effect but also left untaken, and the count stays at 2.
    EXPECT_FALSE(Send(EV_KEY_PRESSED, 13));
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 2);
}

TEST_F(GUIButtonInput, APadButtonOfTheActivePadActivatesThroughTheManager)
{
    CButton* pad = Get("Pad");
    ASSERT_NE(pad, nullptr);
    const std::int32_t buttonA = GamepadButtonFromName("BUTTON_A");
    // With pad 1 active there is a wrong pad on either side, 0 and 2, and 0 is also the one Send
    // uses by default.
    input->SetActivePad(1);
    const std::int32_t active = input->GetActivePad();
    ASSERT_EQ(active, 1);
    EXPECT_FALSE(Send(EV_GAMEPAD_BUTTON_PRESSED, buttonA, 0));
    EXPECT_FALSE(Send(EV_GAMEPAD_BUTTON_PRESSED, buttonA, active + 1));
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 0);
    EXPECT_TRUE(Send(EV_GAMEPAD_BUTTON_PRESSED, buttonA, active));
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 1);
    EXPECT_EQ(events.events.back().sender, pad);
    EXPECT_EQ(events.events.back().value, active);
    EXPECT_EQ(pad->GetState(), GUI::BUTTON_STATE_DEFAULT);
    // The button has the default bank, yet an activation by pad without a hover plays none of its
    // sounds.
    EXPECT_TRUE(Sounds().empty());
}
