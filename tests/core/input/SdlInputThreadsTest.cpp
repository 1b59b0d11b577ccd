// The SDL path end to end: synthetic events and a virtual game controller go
// through TranslateInputEvent and the platform devices into the manager.

#include "InputTestSupport.h"

#include "platform/input/Input.h"
#include "platform/input/InputMessages.h"
#include "platform/input/Pads.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs SDL with a hidden window and the real platform layer instead of the fake devices. A test
// queues events with the Push helpers, Pump hands them on, and Update turns the resulting device
// state into the events that the receiver records. SetUp creates no manager; tests call
// CreateManager, and until then Pump only collects messages.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Platform::InitInput()) << SDL_GetError();
        // Each flag is set straight after its step succeeds. A failed ASSERT leaves SetUp, but
        // TearDown still runs and must undo only what was done.
        inputOpen = true;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        videoOpen = true;
        window = SDL_CreateWindow("input test", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // Drains the events that opening the window caused, so the tests start with an empty queue
        // and list.
        Pump();
        Platform::ResetKeyboardState();
        messages.clear();
    }
    void TearDown() override
    {
        // The manager was given the window pointer and reads the pads, so it goes before both.
        DestroyInputManager();
        if (joystickIndex >= 0)
            SDL_JoystickDetachVirtual(joystickIndex);
        Pump();
        if (window)
            SDL_DestroyWindow(window);
        if (videoOpen)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (inputOpen)
            Platform::ShutdownInput();
    }

    void CreateManager()
    {
        ASSERT_TRUE(CreateInputManager());
        input = GetInputManager();
        input->SetWindow(window);
        input->AddReceiver(&receiver);
    }

    // What the window pump does: every event through TranslateInputEvent,
    // each message to the manager's handler.
    void Pump()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // One event can give several messages. A text event holds 32 bytes with its
            // terminator, so even one message per byte fits in 64.
            Platform::SInputMessage out[64];
            const int count = Platform::TranslateInputEvent(event, out, 64);
            for (int i = 0; i < count; ++i) {
                messages.push_back(out[i]);
                if (input)
                    Dispatch(out[i]);
            }
        }
    }

    void Dispatch(const Platform::SInputMessage& message)
    {
        using EKind = Platform::SInputMessage::EKind;
        using Platform::EMouseButton;
        switch (message.kind) {
        case EKind::MouseButtonDown:
            message.button == EMouseButton::Left    ? input->OnLeftButtonDown()
            : message.button == EMouseButton::Right ? input->OnRightButtonDown()
                                                    : input->OnMiddleButtonDown();
            break;
        case EKind::MouseButtonUp:
            message.button == EMouseButton::Left    ? input->OnLeftButtonUp()
            : message.button == EMouseButton::Right ? input->OnRightButtonUp()
                                                    : input->OnMiddleButtonUp();
            break;
        case EKind::MouseWheel:
            input->OnMouseWheel(message.wheelDelta);
            break;
        case EKind::Char:
            input->OnChar(message.character);
            break;
        }
    }

    void PushKey(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        // SDL answers 1 when the event is queued, 0 when a filter drops it and a negative number
        // on error. Nothing reaches the manager before Pump.
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(window);
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void PushMotion(int x, int y)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.x = x;
        event.motion.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void PushButton(Uint8 button, bool down, int x, int y)
    {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void PushWheel(int y, bool flipped)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = SDL_GetWindowID(window);
        event.wheel.y = y;
        event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    void PushWindowEvent(Uint8 kind)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window);
        event.window.event = kind;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    SDL_Joystick* AttachVirtualPad()
    {
        SDL_VirtualJoystickDesc desc;
        std::memset(&desc, 0, sizeof(desc));
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Counted by the controller enums, so that the tests can use a controller button or axis
        // constant as the index on the virtual joystick.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "virtual pad";
        joystickIndex = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(joystickIndex, 0) << SDL_GetError();
        // ASSERT needs a void function, so the failure is recorded above and the early return is
        // written out.
        if (joystickIndex < 0)
            return nullptr;
        // A device index can shift when devices come and go; the instance id stays with the
        // joystick, so it is taken before pumping.
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(joystickIndex);
        Pump(); // the added event opens the controller
        // Finds only opened joysticks, so null here means that Pump did not open the controller.
        return SDL_JoystickFromInstanceID(instance);
    }

    SDL_Window* window = nullptr;
    bool inputOpen = false;
    bool videoOpen = false;
    int joystickIndex = -1;
    CInputManager* input = nullptr;
    CRecordingReceiver receiver;
    std::vector<Platform::SInputMessage> messages;
};

TEST_F(SdlInputTest, KeysReachTheManagerWithGenericCodes)
{
    CreateManager();
    PushKey(SDL_SCANCODE_RSHIFT, true);
    PushKey(SDL_SCANCODE_A, true);
    Pump();
    input->Update(kFrame);
    // Two keys give three events, because right shift sets both the generic code 0x10 and its own
    // 0xA1. They arrive by ascending code, not in the order pressed: 0x10, 0x41, 0xA1.
    ASSERT_EQ(receiver.events.size(), 3u);
    EXPECT_EQ(receiver.events[0].data0, 0x10);
    EXPECT_EQ(receiver.events[1].data0, 'A');
    EXPECT_EQ(receiver.events[2].data0, 0xA1);
    EXPECT_FALSE(input->IsUsingGamepad());

    receiver.events.clear();
    PushKey(SDL_SCANCODE_RSHIFT, false);
    PushKey(SDL_SCANCODE_A, false);
    Pump();
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_KEY_RELEASED), 3);

    // Focus loss forgets held keys.
    PushKey(SDL_SCANCODE_B, true);
    // The press is queued first and no release follows, so the 0 read below can only come from the
    // focus loss.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    std::uint8_t keys[256];
    Platform::ReadKeyboardState(keys);
    EXPECT_EQ(keys[VK('B')], 0);
}

TEST_F(SdlInputTest, TextBecomesUtf16UnitsAndControlKeysBecomeCharacters)
{
    CreateManager();
    // The face is U+1F600: less 0x10000 that leaves 0xF600, whose upper ten bits give 0xD800 +
    // 0x3D = 0xD83D and lower ten 0xDC00 + 0x200 = 0xDE00.
    PushText("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"); // a, e acute, euro, a face beyond the BMP
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_TAB, true);
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_X, true); // its character comes as text input
    // The literal is split because b is a hex digit and would extend the \xAF escape. Each
    // malformed byte gives one 0xFFFD: two before the b, three after it.
    PushText("\xC0\xAF" "b\xED\xA0\x80"); // overlong and surrogate forms
    Pump();
    std::vector<std::int32_t> characters;
    for (const SInputEvent& event : receiver.events) {
        // Characters reach the receiver during Pump. The held keys would add events at Update,
        // which has not been called.
        EXPECT_EQ(event.kind, EV_CHAR);
        characters.push_back(event.data0);
    }
    const std::vector<std::int32_t> expected = {'a', 0xE9, 0x20AC, 0xD83D, 0xDE00, 8, 9, 13, 27,
                                                0xFFFD, 0xFFFD, 'b', 0xFFFD, 0xFFFD, 0xFFFD};
    EXPECT_EQ(characters, expected);

    // A short output buffer takes what fits.
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "xyz");
    Platform::SInputMessage out[2];
    EXPECT_EQ(Platform::TranslateInputEvent(event, out, 2), 2);
    EXPECT_EQ(Platform::TranslateInputEvent(event, nullptr, 5), 0);
}

TEST_F(SdlInputTest, MouseInWindowCoordinatesWithButtonsAndWheel)
{
    CreateManager();
    PushMotion(40, 30);
    PushButton(SDL_BUTTON_LEFT, true, 40, 30);
    PushWheel(2, false);
    PushWheel(1, true);
    PushWheel(0, false); // horizontal only: nothing
    Pump();
    // The motion makes no message; the manager reads the cursor position itself at Update. What
    // remains is the button and two wheel turns of 120 units a step: 2 * 120 = 240, and 1 flipped
    // = -120.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].kind, Platform::SInputMessage::EKind::MouseWheel);
    EXPECT_EQ(messages[1].wheelDelta, 240);
    EXPECT_EQ(messages[2].wheelDelta, -120);

    input->Update(kFrame);
    EXPECT_FLOAT_EQ(input->GetCursorPositionRef().cursorX, 40.0f);
    EXPECT_FLOAT_EQ(input->GetCursorPositionRef().cursorY, 30.0f);
    EXPECT_EQ(receiver.Count(EV_MOUSE_PRESSED), 1);
    EXPECT_EQ(receiver.Count(EV_MOUSE_WHEEL_ROLLUP), 1);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 4);
    EXPECT_TRUE(input->GetKeyState()[1]) << "the left button is virtual key 1";

    // Dragged out of the window: the held button is released there.
    receiver.events.clear();
    // The window is 320 wide, so x = 400 is outside. No button-up is queued: the release comes
    // from the cursor leaving, and the stored position keeps its last inside value.
    PushMotion(400, 30);
    Pump();
    input->Update(kFrame);
    EXPECT_EQ(receiver.Count(EV_MOUSE_RELEASED), 1);
    EXPECT_EQ(receiver.Count(EV_CURSOR_MOVE), 0);
    EXPECT_FLOAT_EQ(input->GetCursorPositionRef().cursorX, 40.0f);

    float x = 0.0f;
    float y = 0.0f;
    PushMotion(100, 100);
    Pump();
    EXPECT_EQ(Platform::ReadCursor(window, x, y), Platform::ECursorRead::Inside);
    // The last motion was inside at 100, 100, so the leave event alone must turn the answer to
    // Outside.
    PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
    Pump();
    EXPECT_EQ(Platform::ReadCursor(window, x, y), Platform::ECursorRead::Outside);
    EXPECT_EQ(Platform::ReadCursor(nullptr, x, y), Platform::ECursorRead::Unavailable);
}

TEST_F(SdlInputTest, VirtualPadIsPickedUpWhileRunningAndLost)
{
    CreateManager();
    input->Update(kFrame);
    EXPECT_FALSE(input->GetPad(0).connected);

    SDL_Joystick* joystick = AttachVirtualPad();
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    ASSERT_TRUE(Platform::IsPadAttached(0));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_PRESSED);
    // SDL's y axis points down, so up is -32768; negated it would be 32768, one above the 16-bit
    // maximum, hence the 32767 expected below.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, SDL_JOYSTICK_AXIS_MIN); // pushed up
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MAX);
    // Virtual button and axis values take effect at SDL's next joystick update, which polling
    // events performs.
    Pump();

    Platform::SGamepadState state;
    ASSERT_TRUE(Platform::ReadPadState(0, state));
    EXPECT_EQ(state.buttons, Platform::kPadA | Platform::kPadLeftThumb);
    EXPECT_EQ(state.thumbLY, 32767) << "y points up";
    EXPECT_EQ(state.rightTrigger, 255);
    EXPECT_FALSE(Platform::ReadPadState(1, state));

    WaitForFreshPadPass();
    input->Update(kFrame);
    input->Update(kFrame);
    EXPECT_TRUE(input->GetPad(0).connected);
    EXPECT_TRUE(input->IsUsingGamepad());
    EXPECT_EQ(receiver.Count(EV_GAMEPAD_0_CONNECTED), 1);
    EXPECT_EQ(receiver.Count(EV_GAMEPAD_GUI_UP), 1);
    // The pulled trigger and the stick click count as buttons beside A; the pushed stick adds no
    // bit and shows up as the GUI direction and the angle.
    const std::uint32_t expected = (1u << BUTTON_A) | (1u << BUTTON_LT) | (1u << BUTTON_RS);
    EXPECT_EQ(input->GetPad(0).buttons, expected);
    EXPECT_NEAR(input->GetPad(0).leftAngle, 0.0f, 1e-3f);

    ASSERT_EQ(SDL_JoystickDetachVirtual(joystickIndex), 0) << SDL_GetError();
    // Keeps TearDown from detaching the same pad again.
    joystickIndex = -1;
    Pump();
    EXPECT_FALSE(Platform::IsPadAttached(0));
    receiver.events.clear();
    input->Update(kFrame);
    input->Update(kFrame);
    // The test does not wait for a watcher pass before expecting the loss. The list must hold this
    // event alone: the held buttons give no release events.
    EXPECT_EQ(receiver.Kinds(), std::vector<std::int32_t>{EV_GAMEPAD_0_DISCONNECTED});
}

} // namespace
