// The client's console on its shipped layout, shown over a window of the
// game: its rows let the cursor through, so a button they lie on still
// takes the mouse. Over the build tree's data root and the input manager on
// injected devices (its pad watcher is a thread).

#include "audio/AudioManager.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "net/ClientConsole.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ClientConsoleOverAWindow : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(CreateGUIManager());
        GetGUIManager()->AddEventListener(&events);
        ASSERT_TRUE(console.Open());
    }
    void TearDown() override
    {
        shop.reset();
        console.Close();
        if (GUI::CGUIManager* manager = GetGUIManager())
            manager->RemoveEventListener(&events);
        DestroyGUIManager();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        DestroyInputManager();
        SetInputDevices(nullptr);
        CDataRootTest::TearDown();
    }
    bool Send(std::int32_t kind, std::int32_t code = 0)
    {
        return GetGUIManager()->HandleInput(GUITest::MakeEvent(kind, code, 0));
    }
    void MoveTo(const CVector2& at)
    {
        input->GetCursorPositionRef().cursorX = at.x;
        input->GetCursorPositionRef().cursorY = at.y;
        Send(EV_CURSOR_MOVE);
    }

    TestSupport::CHeadlessWindow window;
    CFakeInputDevices devices;
    CInputManager* input = nullptr;
    GUITest::CEventLog events;
    CClientConsole console{nullptr};
    std::unique_ptr<GUI::CGUIControlWrapper> shop;
};

} // namespace

TEST_F(ClientConsoleOverAWindow, AButtonUnderTheShownRowsTakesTheClick)
{
    // The vendor's window in the middle of the screen: its CLOSE lies under
    // the console's rows at the bottom left.
    shop.reset(GetGUIManager()->LoadGUI("GUI/Vendor.gui"));
    ASSERT_NE(shop, nullptr);
    GUI::CControl* close = shop->GetControl()->FindChild("CLOSE");
    ASSERT_NE(close, nullptr);
    console.PrintLine(3, "No tienes oro suficiente");
    ASSERT_TRUE(console.IsShown());
    GUI::CControl* rows = console.GetLayout()->GetControl();
    const CVector2 corner = close->GetAbsolutePosition();
    const CVector2 at(corner.x + 10.0f, corner.y + close->GetAbsoluteSize().y / 2.0f);
    const CVector2 rowsAt = rows->GetAbsolutePosition();
    const CVector2 rowsSize = rows->GetAbsoluteSize();
    ASSERT_TRUE(at.x > rowsAt.x && at.x < rowsAt.x + rowsSize.x && at.y > rowsAt.y && at.y < rowsAt.y + rowsSize.y)
        << "the point is not under the console's rows";

    MoveTo(at);
    EXPECT_TRUE(close->IsHovered()) << "the console's rows took the cursor";
    EXPECT_FALSE(rows->IsHovered());
    Send(EV_MOUSE_PRESSED, 1);
    Send(EV_MOUSE_RELEASED, 1);
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 1);
    EXPECT_EQ(events.events.back().sender, close);
}
