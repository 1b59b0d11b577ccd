// A message box under the scripted mouse, over the input manager on injected
// devices (its pad watcher is a thread): a shown box takes the click on its
// button before the wrapped tree below it; a box never shown lets it through.

#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/MsgBox.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace GUI;

namespace {

class COpener : public IMsgBoxOpener {
public:
    void OnMsgBoxResult(CMsgBox*, std::int32_t result) override { results.push_back(result); }
    std::vector<std::int32_t> results;
};

class MsgBoxInput : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        ManagerFixture::SetUp();
        // The OK button spans (20, 150) to (120, 180) of a box at the origin.
        WritePack({{CGUIManager::kMsgBoxLayouts[0],
                    "*TYPE \"NULL\" *SIZE_X 400 *SIZE_Y 200 *SOUND_BANK \"NONE\"\n"
                    "*CHILDREN { { *TYPE \"BUTTON\" *NAME \"MSG_BUTTON_OK\" *POS_X 20 *POS_Y 150 *SIZE_X 100"
                    " *SIZE_Y 30 *SOUND_BANK \"NONE\" } }\n"}});
        ASSERT_TRUE(manager.Init());
        auto* probe = new GUITest::CProbe(&manager, "Below");
        probe->Place(CVector2(0, 0), CVector2(400, 400));
        below.reset(new CGUIControlWrapper(probe, nullptr));
        probe->Release();
        manager.AddWrapper(below.get());
        belowProbe = probe;
    }
    void TearDown() override
    {
        below.reset();
        ManagerFixture::TearDown();
        DestroyInputManager();
        SetInputDevices(nullptr);
    }
    void ClickAt(float x, float y)
    {
        input->GetCursorPositionRef().cursorX = x;
        input->GetCursorPositionRef().cursorY = y;
        manager.Update(0.0f); // the frame's cursor move
        manager.HandleInput(GUITest::MakeEvent(EV_MOUSE_PRESSED, 1));
        manager.HandleInput(GUITest::MakeEvent(EV_MOUSE_RELEASED, 1));
    }

    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    COpener opener;
    std::unique_ptr<CGUIControlWrapper> below;
    GUITest::CProbe* belowProbe = nullptr;
};

} // namespace

TEST_F(MsgBoxInput, AShownBoxTakesTheClickOnItsButtonBeforeTheTreeBelow)
{
    CMsgBox* box = manager.OpenDefaultMsgBox(&opener, "", false, MSGBOX_OK, 0, 0.0f);
    ASSERT_NE(box, nullptr);
    // Hidden, the click reaches the tree below.
    ClickAt(50, 160);
    EXPECT_TRUE(opener.results.empty());
    EXPECT_EQ(belowProbe->activations.size(), 1u);

    box->Show();
    ClickAt(50, 160);
    EXPECT_EQ(opener.results, std::vector<std::int32_t>{1});
    EXPECT_EQ(belowProbe->activations.size(), 1u);
    EXPECT_FALSE(box->IsShown());

    // Answered and hidden, the box takes nothing more.
    ClickAt(50, 160);
    EXPECT_EQ(opener.results.size(), 1u);
    EXPECT_EQ(belowProbe->activations.size(), 2u);
}
