// The hover pick through the current camera and the input manager's cursor
// (its pad watcher is a thread), with the program's GUI and environment
// managers on the recording device: the entity within 70 pixels is hovered
// and shown in the local player's tooltip, one at 70 pixels is not, and none
// while the GUI has the cursor.

#include "tests/core/input/InputTestSupport.h"
#include "tests/engine/scene/SceneTestUtil.h"
#include "tests/game/world/ClientWorldTestUtil.h"

#include "core/input/InputManager.h"
#include "engine/pipeline/environment/EnvironmentManager.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"

using namespace ClientWorldTest;

namespace {

// A plain panel of the GUI, for the cursor to be over.
class CPanel : public GUI::CControl {
public:
    using CControl::CControl;
    GUI::EGUIControlType GetControlType() const override { return GUI::CONTROL_TYPE_NULL; }
};

class ClientHover : public ClientWorldFixture {
protected:
    void SetUp() override
    {
        // The rasterizer reads its material types from the built content;
        // the world's data root replaces that file system afterwards.
        Platform::SetMessageBoxHeadless(true);
        Platform::Gfx::SetSystemFactory(SceneTest::MakeRecordingSystem);
        ASSERT_TRUE(TestSupport::MountBuiltContent());
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        Engine::GetRasterizer()->SetViewport(Engine::SViewport{0, 0, 1280, 720, 0.0f, 1.0f, 0});
        ASSERT_NE(Engine::GetRasterizer()->GetEnvironmentManager(), nullptr);
        ASSERT_TRUE(Engine::GetRasterizer()->GetEnvironmentManager()->IsInitialised());
        SetInputDevices(&devices);
        ASSERT_TRUE(CreateInputManager());
        ASSERT_TRUE(CreateGUIManager());
        TestSupport::UnmountBuiltContent();
        camera = std::make_unique<Engine::CCamera>(Engine::GetRasterizer());
        camera->Apply();
        ClientWorldFixture::SetUp();
    }
    void TearDown() override
    {
        ClientWorldFixture::TearDown();
        if (panel) {
            GetGUIManager()->RemoveWrapper(panel.get());
            panel.reset();
        }
        DestroyGUIManager();
        DestroyInputManager();
        SetInputDevices(nullptr);
        Engine::CCamera::ClearCurrentCamera();
        camera.reset();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
    }

    void CursorAt(float x, float y)
    {
        GetInputManager()->GetCursorPositionRef().cursorX = x;
        GetInputManager()->GetCursorPositionRef().cursorY = y;
    }

    // A panel of the GUI over the whole screen, taken into account by the
    // GUI's next update.
    void CoverScreen()
    {
        auto* control = new CPanel(GetGUIManager());
        control->SetPositionImmediate(CVector2(0, 0));
        control->SetSizeImmediate(CVector2(1280, 720));
        panel = std::make_unique<GUI::CGUIControlWrapper>(control, nullptr);
        control->Release();
        GetGUIManager()->AddWrapper(panel.get());
    }

    TestSupport::CHeadlessWindow window;
    std::unique_ptr<Engine::CCamera> camera;
    std::unique_ptr<GUI::CGUIControlWrapper> panel;
    CFakeInputDevices devices;
};

TEST_F(ClientHover, TheEntityWithinSeventyPixelsIsHoveredAndShownInTheTooltip)
{
    world.SetLocalEntityId(4);
    ASSERT_NE(Apply(4, MakeState(Get("CW_SHOOTER"), {0, 0, 30})), nullptr);
    CClientEntity* coin = Apply(6, MakeState(Get("CW_COIN"), {0, 0, 10}));
    CClientEntity* far = Apply(7, MakeState(Get("CW_COIN"), {3, 0, 10}));
    ASSERT_TRUE(coin && far);
    std::int32_t pixel[2];
    ASSERT_TRUE(camera->WorldToScreen(coin->GetSmoothedPosition(), pixel));
    auto* gui = ComponentOf<CTestPlayerGUI>(world.GetLocalPlayerEntity(), COMPONENT_PLAYER_GUI);
    ASSERT_NE(gui, nullptr);

    struct SCase {
        float dx;
        bool hovered;
    };
    for (const SCase c : {SCase{0.0f, true}, SCase{-69.0f, true}, SCase{-70.0f, false}}) {
        SCOPED_TRACE(c.dx);
        gui->tooltips.clear();
        CursorAt(static_cast<float>(pixel[0]) + c.dx, static_cast<float>(pixel[1]));
        Manager().Update(1.0f / 30.0f);
        EXPECT_EQ(Manager().GetHoveredEntity().Get(), c.hovered ? coin : nullptr);
        EXPECT_EQ(gui->tooltips.size(), c.hovered ? 1u : 0u);
    }

    // A hidden entity under the cursor is not hovered.
    SNetEntityState hidden = MakeState(Get("CW_COIN"), {0, 0, 10});
    hidden.flags = SNetEntityState::kFlagActive;
    coin->ApplyState(hidden, 0, false);
    CursorAt(static_cast<float>(pixel[0]), static_cast<float>(pixel[1]));
    Manager().Update(1.0f / 30.0f);
    EXPECT_EQ(Manager().GetHoveredEntity().Get(), nullptr);
}

TEST_F(ClientHover, NothingIsHoveredWhileTheGUIHasTheCursor)
{
    world.SetLocalEntityId(4);
    ASSERT_NE(Apply(4, MakeState(Get("CW_SHOOTER"), {0, 0, 30})), nullptr);
    CClientEntity* coin = Apply(6, MakeState(Get("CW_COIN"), {0, 0, 10}));
    ASSERT_NE(coin, nullptr);
    std::int32_t pixel[2];
    ASSERT_TRUE(camera->WorldToScreen(coin->GetSmoothedPosition(), pixel));
    auto* gui = ComponentOf<CTestPlayerGUI>(world.GetLocalPlayerEntity(), COMPONENT_PLAYER_GUI);
    ASSERT_NE(gui, nullptr);
    CursorAt(static_cast<float>(pixel[0]), static_cast<float>(pixel[1]));
    GetGUIManager()->Update(1.0f / 30.0f);
    ASSERT_FALSE(GetGUIManager()->IsInputCaptured());
    Manager().Update(1.0f / 30.0f);
    ASSERT_EQ(Manager().GetHoveredEntity().Get(), coin);

    CoverScreen();
    GetGUIManager()->Update(1.0f / 30.0f);
    ASSERT_TRUE(GetGUIManager()->IsInputCaptured());
    gui->tooltips.clear();
    Manager().Update(1.0f / 30.0f);
    EXPECT_EQ(Manager().GetHoveredEntity().Get(), nullptr);
    EXPECT_TRUE(gui->tooltips.empty());

    // The cursor off the panel: the entity is picked again.
    panel->GetControl()->SetSizeImmediate(CVector2(10, 10));
    GetGUIManager()->Update(1.0f / 30.0f);
    ASSERT_FALSE(GetGUIManager()->IsInputCaptured());
    Manager().Update(1.0f / 30.0f);
    EXPECT_EQ(Manager().GetHoveredEntity().Get(), coin);
    EXPECT_EQ(gui->tooltips.size(), 1u);
}

} // namespace
