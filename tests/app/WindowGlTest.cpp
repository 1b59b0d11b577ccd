// Opens GL-capable windows: Mesa is loaded, hence the gl label.
#include "app/Window.h"
#include "core/input/InputManager.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(Platform::InitVideo());
        Platform::SetTerminationRequested(false);
    }
    void TearDown() override { Platform::ShutdownVideo(); }
};

TEST_F(WindowTest, WindowedClientAreaHasTheModeSize)
{
    CWindow window;
    bool fellBack = true;
    ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(320, 240, 11), SDisplayMode(), fellBack));
    EXPECT_FALSE(fellBack);
    EXPECT_FALSE(window.IsFullScreen());
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    window.GetNative().GetClientSize(width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    EXPECT_NE(window.GetHandle(), nullptr);
    EXPECT_EQ(window.GetTitle(), "Full Juvo Tavorak");

    window.SetMode(400, 300, false);
    window.GetNative().GetClientSize(width, height);
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 300u);
    EXPECT_TRUE(window.PumpMessages());
    EXPECT_TRUE(window.IsCursorVisible());
}

TEST_F(WindowTest, FullScreenWithoutTheExactModeFallsBackWindowed)
{
    CWindow window;
    bool fellBack = false;
    ASSERT_TRUE(window.Create(CWindow::kTitle, true, SDisplayMode(1234, 567, 11), SDisplayMode(320, 200, 11),
                              fellBack));
    EXPECT_TRUE(fellBack);
    EXPECT_FALSE(window.IsFullScreen());
    EXPECT_EQ(window.GetWidth(), 320u);
    EXPECT_EQ(window.GetHeight(), 200u);
}

TEST_F(WindowTest, FullScreenInAnOfferedMode)
{
    // The offscreen driver offers its desktop mode; other drivers may offer others.
    const SDisplayMode candidates[] = {{1024, 768, 11}, {1280, 720, 11}, {1920, 1080, 11}};
    for (const SDisplayMode& mode : candidates) {
        if (!Platform::HasExactDisplayMode(mode.width, mode.height, 32))
            continue;
        CWindow window;
        bool fellBack = true;
        ASSERT_TRUE(window.Create(CWindow::kTitle, true, mode, SDisplayMode(), fellBack));
        EXPECT_FALSE(fellBack);
        EXPECT_TRUE(window.IsFullScreen());
        // Back to windowed keeps the size asked for.
        window.SetMode(640, 480, false);
        EXPECT_FALSE(window.IsFullScreen());
        EXPECT_EQ(window.GetWidth(), 640u);
        return;
    }
    GTEST_SKIP() << "the display offers none of the candidate modes";
}

TEST_F(WindowTest, TerminationClosesTheWindowOnce)
{
    CWindow window;
    bool fellBack = false;
    ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(160, 120, 11), SDisplayMode(), fellBack));
    Platform::InstallTerminationHandler();
    std::raise(SIGTERM); // asks the window to close instead of ending the process
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_TRUE(window.PumpMessages()); // the request was consumed
    window.RequestClose();
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_FALSE(window.IsCloseRequested());
}

TEST_F(WindowTest, EventsWithoutAnInputManagerChangeNothing)
{
    CWindow window;
    bool fellBack = false;
    ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(160, 120, 11), SDisplayMode(), fellBack));
    Platform::SWindowEvent event;
    event.kind = Platform::SWindowEvent::EKind::Input;
    event.messageCount = 1;
    event.messages[0].kind = Platform::SInputMessage::EKind::Char;
    event.messages[0].character = u'a';
    window.HandleEvent(event);
    event.kind = Platform::SWindowEvent::EKind::FocusLost;
    window.HandleEvent(event);
    event.kind = Platform::SWindowEvent::EKind::CloseRequested;
    window.HandleEvent(event);
    EXPECT_TRUE(window.IsCloseRequested());
}

class CCharReceiver : public IInputReceiver {
public:
    std::vector<std::int32_t> chars;
    bool OnInputEvent(const SInputEvent& event) override
    {
        if (event.kind == EV_CHAR)
            chars.push_back(event.data0);
        return false;
    }
};

TEST_F(WindowTest, EventsReachTheInputManager)
{
    CWindow window;
    bool fellBack = false;
    ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(160, 120, 11), SDisplayMode(), fellBack));
    ASSERT_TRUE(CreateInputManager());
    CInputManager* input = GetInputManager();
    CCharReceiver receiver;
    input->AddReceiver(&receiver);

    using EKind = Platform::SWindowEvent::EKind;
    using EMessage = Platform::SInputMessage::EKind;
    Platform::SWindowEvent event;
    event.kind = EKind::Input;
    event.messageCount = 4;
    event.messages[0].kind = EMessage::Char;
    event.messages[0].character = u'\u00e9';
    event.messages[1].kind = EMessage::MouseWheel;
    event.messages[1].wheelDelta = -240;
    event.messages[2].kind = EMessage::MouseButtonDown;
    event.messages[2].button = Platform::EMouseButton::Right;
    event.messages[3].kind = EMessage::MouseButtonDown;
    event.messages[3].button = Platform::EMouseButton::Middle;
    window.HandleEvent(event);
    EXPECT_EQ(receiver.chars, (std::vector<std::int32_t>{0xE9}));
    EXPECT_EQ(input->GetCursorPositionRef().wheel, -240);
    EXPECT_TRUE(input->GetCursorPositionRef().rightHeld);
    EXPECT_TRUE(input->GetCursorPositionRef().middleHeld);

    event.kind = EKind::FocusLost;
    window.HandleEvent(event);
    EXPECT_FALSE(input->IsActive());
    event.kind = EKind::FocusGained;
    window.HandleEvent(event);
    EXPECT_TRUE(input->IsActive());

    input->RemoveReceiver(&receiver);
    DestroyInputManager();
}

} // namespace
