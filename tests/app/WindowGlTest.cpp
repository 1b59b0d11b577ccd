// Opens GL-capable windows: Mesa is loaded, hence the gl label.
#include "app/Window.h"
#include "core/input/InputManager.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "platform/input/Input.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

// Brings video up and down around each test. The termination flag is cleared as well, because a
// request left from an earlier test would make the first PumpMessages report a close.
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
    // Starts as the opposite of the expected result, so the check below fails if Create leaves it
    // unwritten. The other tests that check this flag do the same.
    bool fellBack = true;
    ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(320, 240, 11), SDisplayMode(), fellBack));
    EXPECT_FALSE(fellBack);
    EXPECT_FALSE(window.IsFullScreen());
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Asks the native window for its size, so the check covers the client area that really exists
    // and not just the numbers requested.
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

// Create still succeeds when the full-screen mode is not offered: it reports the fallback through
// the flag and opens a window in the second mode, 320x200 instead of 1234x567.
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
        // Modes the display lacks would take the fallback path, so they are passed over. The first
        // one offered is tested and ends the test with the return below.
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
    // Reached when no candidate was offered; skipping shows in the results that full screen was
    // not exercised.
    GTEST_SKIP() << "the display offers none of the candidate modes";
}

TEST_F(WindowTest, TerminationClosesTheWindowOnce)
{
    CWindow window;
    bool fellBack = false;
    ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(160, 120, 11), SDisplayMode(), fellBack));
    // The handler must be in place before the raise, since the default action of SIGTERM would end
    // the test process. raise returns after the handler has run, so the next pump already sees the
    // request.
    Platform::InstallTerminationHandler();
    std::raise(SIGTERM); // asks the window to close instead of ending the process
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_TRUE(window.PumpMessages()); // the request was consumed
    // A direct request takes the same course: one pump returns false and clears it.
    window.RequestClose();
    EXPECT_FALSE(window.PumpMessages());
    EXPECT_FALSE(window.IsCloseRequested());
}

// No input manager is created here, so the input and focus events have nowhere to go and must be
// dropped without harm. The close request does not need the manager and is still recorded.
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
    // HandleEvent only sets the request; it stays pending because no pump follows to consume it.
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
    // Must match the number of entries filled in below, as it tells how many of the messages are
    // valid.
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
    // The character arrives as its plain code value: U+00E9 becomes 0xE9.
    EXPECT_EQ(receiver.chars, (std::vector<std::int32_t>{0xE9}));
    // The wheel value is the raw delta from the message, with its sign kept, and is not turned
    // into notches.
    EXPECT_EQ(input->GetCursorPositionRef().wheel, -240);
    EXPECT_TRUE(input->GetCursorPositionRef().rightHeld);
    EXPECT_TRUE(input->GetCursorPositionRef().middleHeld);

    event.kind = EKind::FocusLost;
    window.HandleEvent(event);
    EXPECT_FALSE(input->IsActive());
    event.kind = EKind::FocusGained;
    window.HandleEvent(event);
    EXPECT_TRUE(input->IsActive());

    // The receiver is a local whose address the manager holds, so it is taken out before it goes
    // out of scope.
    input->RemoveReceiver(&receiver);
    DestroyInputManager();
}

// Window events go through the game's own pump to the input layer and the
// manager: leaving the window and losing the focus are not swallowed there.
class WindowPumpTest : public WindowTest {
protected:
    // The window must exist before its handle can be given to the manager. One pump and one update
    // then use up the events from creation, and clearing the recorder lets a test count from zero.
    void SetUp() override
    {
        WindowTest::SetUp();
        bool fellBack = false;
        ASSERT_TRUE(window.Create(CWindow::kTitle, false, SDisplayMode(160, 120, 11), SDisplayMode(), fellBack));
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        input->SetWindow(window.GetHandle());
        input->AddReceiver(&receiver);
        window.PumpMessages(); // whatever the window system sent at creation
        input->Update(kFrame);
        receiver.Clear();
    }
    // The manager goes first, as it was given the window's handle. The window is destroyed by hand
    // because, as a member, it would otherwise outlive TearDown and the video shutdown in it.
    void TearDown() override
    {
        DestroyInputManager();
        window.Destroy();
        WindowTest::TearDown();
    }

    // Pushed events carry this id so that they are matched to the tested window.
    std::uint32_t WindowId() { return SDL_GetWindowID(static_cast<SDL_Window*>(window.GetHandle())); }
    void PushWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = WindowId();
        event.window.event = kind;
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative value on an error, so a plain truth test would let errors pass.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = WindowId();
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void PushLeftButton(bool down, int x, int y)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = WindowId();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    // One frame in the order the tests rely on: the pump hands queued events to the input layer,
    // then Update lets the manager act on them. A close request would fail the check here.
    void Frame()
    {
        EXPECT_TRUE(window.PumpMessages());
        input->Update(kFrame);
    }
    // Counts events that match in both kind and first value. The recorder's two lists grow
    // together, so one index refers to the same event in both.
    int Count(std::int32_t kind, std::int32_t data0) const
    {
        int count = 0;
        for (std::size_t i = 0; i < receiver.kinds.size(); ++i)
            count += receiver.kinds[i] == kind && receiver.data0[i] == data0 ? 1 : 0;
        return count;
    }

    struct SRecorder : IInputReceiver {
        bool OnInputEvent(const SInputEvent& event) override
        {
            kinds.push_back(event.kind);
            data0.push_back(event.data0);
            return false;
        }
        void Clear()
        {
            kinds.clear();
            data0.clear();
        }
        std::vector<std::int32_t> kinds;
        std::vector<std::int32_t> data0;
    };

    static constexpr float kFrame = 1.0f / 60.0f;
    CWindow window;
    // Borrowed from the global manager, valid from SetUp until TearDown destroys it.
    CInputManager* input = nullptr;
    // As a member it lives longer than the manager, so it need not be removed from it.
    SRecorder receiver;
};

TEST_F(WindowPumpTest, FocusLossLetsGoOfHeldButtons)
{
    PushMotion(40, 30);
    PushLeftButton(true, 40, 30);
    Frame();
    ASSERT_TRUE(input->GetCursorPositionRef().leftHeld);
    ASSERT_TRUE(input->GetKeyState()[1]);
    // Drops the press events, so the counts at the end cover just what the focus change causes.
    receiver.Clear();

    // The button is let go in another window: no up event ever arrives here.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(input->IsActive());
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_TRUE(input->IsActive());
    // Checked after the focus has returned: the old press must not come back with it.
    EXPECT_FALSE(input->GetCursorPositionRef().leftHeld);
    EXPECT_FALSE(input->GetKeyState()[1]) << "the left button's virtual key";
    // One release as a mouse event and one as a key event. A count of 2 would mean that losing and
    // regaining the focus each reported it.
    EXPECT_EQ(Count(EV_MOUSE_RELEASED, 1), 1);
    EXPECT_EQ(Count(EV_KEY_RELEASED, 1), 1);
}

TEST_F(WindowPumpTest, LeavingTheWindowReadsTheCursorAsOutside)
{
    PushMotion(50, 60);
    Frame();
    float x = 0.0f;
    float y = 0.0f;
    EXPECT_EQ(Platform::ReadCursor(window.GetHandle(), x, y), Platform::ECursorRead::Inside);
    EXPECT_FLOAT_EQ(input->GetCursorPositionRef().cursorX, 50.0f);

    // Press and leave are queued for the same frame, so the leave has to win over a press handled
    // moments before.
    PushLeftButton(true, 50, 60);
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Frame();
    EXPECT_EQ(Platform::ReadCursor(window.GetHandle(), x, y), Platform::ECursorRead::Outside);
    // A button held while the pointer leaves counts as let go out there.
    EXPECT_FALSE(input->GetCursorPositionRef().leftHeld);
    EXPECT_EQ(Count(EV_MOUSE_RELEASED, 1), 1);
    EXPECT_FLOAT_EQ(input->GetCursorPositionRef().cursorX, 50.0f) << "the last inside position stays";
}

} // namespace
