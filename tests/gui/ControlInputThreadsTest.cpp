// Controls against the input manager over injected devices (its pad watcher
// is a thread): a moved control asks for one cursor event while the mouse is
// in use, and the pad rules of visibility follow the device in use.

#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

using namespace GUI;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class GUIControlInput : public InputManagerFixture {
protected:
    void TearDown() override
    {
        for (CControl* control : owned)
            control->Release();
        InputManagerFixture::TearDown();
    }
    CControl* Build(const char* text)
    {
        CControl* control = GUITest::BuildTree(manager, text);
        EXPECT_NE(control, nullptr) << text;
        if (control)
            owned.push_back(control);
        return control;
    }
    // A mouse or keyboard action takes the device back from the pad.
    void UseKeyboard()
    {
        devices.keys[VK('K')] = 0x80;
        input->Update(kFrame);
        ASSERT_FALSE(input->IsUsingGamepad());
    }

    CGUIManager manager;
    std::vector<CControl*> owned;
};

} // namespace

TEST_F(GUIControlInput, AMovedControlAsksForOneCursorEventWhileTheMouseIsInUse)
{
    CControl* control = Build("*NAME \"Moving\"");
    CControl* deaf = Build("*NAME \"Deaf\" *IGNORE_CURSOR 1");
    ASSERT_TRUE(control && deaf);
    input->Update(kFrame);
    receiver.events.clear();

    control->SetPositionImmediate(CVector2(5, 5));
    control->Update(kFrame);
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 1);
    EXPECT_EQ(control->GetFlags() & CONTROL_MOVED, 0u);
    // Resting: no further request.
    control->Update(kFrame);
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 1);

    // A control the cursor ignores never asks.
    deaf->SetPositionImmediate(CVector2(5, 5));
    deaf->Update(kFrame);
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 1);

    // While the pad is in use the move is kept for later.
    PlugPad(0);
    ASSERT_TRUE(input->IsUsingGamepad());
    receiver.events.clear();
    control->SetPositionImmediate(CVector2(9, 9));
    control->Update(kFrame);
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 0);
    EXPECT_NE(control->GetFlags() & CONTROL_MOVED, 0u);
    UseKeyboard();
    receiver.events.clear();
    control->Update(kFrame);
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 1);
}

TEST_F(GUIControlInput, PadRulesOfVisibilityFollowTheDeviceInUse)
{
    struct SCase {
        const char* text;
        bool withMouse, withPad;
    };
    const SCase cases[] = {
        {"*NAME \"Any\"", true, true},
        {"*NAME \"Pad\" *ONLY_VISIBLE_WITH_GAMEPAD 1", false, true},
        {"*NAME \"Mouse\" *ONLY_VISIBLE_WITHOUT_GAMEPAD 1", true, false},
        {"*NAME \"Never\" *ONLY_VISIBLE_WITH_GAMEPAD 1 *ONLY_VISIBLE_WITHOUT_GAMEPAD 1", false, false},
    };
    std::vector<CControl*> controls;
    for (const SCase& c : cases)
        controls.push_back(Build(c.text));
    ASSERT_FALSE(input->IsUsingGamepad());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        ASSERT_NE(controls[i], nullptr);
        EXPECT_EQ(controls[i]->IsVisible(), cases[i].withMouse) << cases[i].text;
        EXPECT_EQ(controls[i]->IsDrawn(), cases[i].withMouse) << cases[i].text;
    }
    PlugPad(0);
    ASSERT_TRUE(input->IsUsingGamepad());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        EXPECT_EQ(controls[i]->IsVisible(), cases[i].withPad) << cases[i].text;
        EXPECT_EQ(controls[i]->IsDrawn(), cases[i].withPad) << cases[i].text;
    }
}
