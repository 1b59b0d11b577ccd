#pragma once
// The devices behind the input manager: pad records with their compass
// angles, the mouse record, the keyboard diff, and the background watcher
// that notices pads being plugged in.

#include "platform/input/Input.h"
#include "platform/input/Pads.h"

#include <bitset>
#include <cstdint>

class CInputManager;

// Bit numbers of a pad's button mask.
enum EGamepadButton : std::int32_t {
    BUTTON_NONE = 0,
    BUTTON_A = 1,
    BUTTON_B = 2,
    BUTTON_X = 3,
    BUTTON_Y = 4,
    BUTTON_UP = 5,
    BUTTON_DOWN = 6,
    BUTTON_LEFT = 7,
    BUTTON_RIGHT = 8,
    BUTTON_START = 9,
    BUTTON_RB = 10,   // right shoulder
    BUTTON_LB = 11,   // left shoulder
    BUTTON_LS = 12,   // left trigger past the threshold
    BUTTON_RS = 13,   // right trigger
    BUTTON_BACK = 14,
    BUTTON_LT = 15,   // left stick pressed in
    BUTTON_RT = 16,   // right stick pressed in
};

constexpr int kGamepadButtonCount = 17;
constexpr int kMaxGamepads = Platform::kMaxPads;
// A trigger at this value or above counts as pressed.
constexpr std::uint8_t kTriggerThreshold = 127;

// Navigation directions, in the order of the held flags.
enum ENavDirection : int { NAV_UP, NAV_DOWN, NAV_LEFT, NAV_RIGHT, NAV_NE, NAV_SE, NAV_SW, NAV_NW, NAV_COUNT };

struct SPadState {
    float leftAngle = 0.0f; // compass degrees [0, 360): 0 up, 90 right
    float leftMagnitude = 0.0f; // axes scaled to [-1, 1]; up to ~1.414 in a corner
    float rightAngle = 0.0f;
    float rightMagnitude = 0.0f;
    std::uint32_t buttons = 0; // bit n = EGamepadButton n
    std::uint32_t previousButtons = 0;
    bool connected = false;
    bool previousConnected = false;
    bool navHeld[NAV_COUNT] = {};
};

struct SMouseState {
    float cursorX = 0.0f; // pixels from the client area's top-left corner
    float cursorY = 0.0f;
    bool leftHeld = false;
    bool rightHeld = false;
    bool middleHeld = false;
    bool leftPressed = false; // latches, cleared once their event is sent
    bool rightPressed = false;
    bool middlePressed = false;
    bool leftReleased = false;
    bool rightReleased = false;
    bool middleReleased = false;
    std::int32_t wheel = 0; // deltas since the last wheel event, 120 per notch
};

using CKeySet = std::bitset<256>;

// Button message handling shared by the window messages and the cursor poll.
// A repeated message latches nothing new and keeps a latch still waiting for
// its event, so a press is not lost to a stray second down message.
inline void MouseButtonDown(bool& held, bool& pressed)
{
    const bool old = held;
    held = true;
    pressed = pressed || !old;
}
inline void MouseButtonUp(bool& held, bool& released)
{
    const bool old = held;
    held = false;
    released = released || old;
}

// Where the device readings come from: the platform's by default, a fake in
// tests. ProbePad runs on the watcher thread, everything else on the main one.
class IInputDevices {
public:
    virtual ~IInputDevices() = default;
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual bool ProbePad(int index) = 0;
    virtual bool ReadPad(int index, Platform::SGamepadState& state) = 0;
    // False when the keyboard cannot be read; keys gets 0x80 per held key.
    virtual bool ReadKeyboard(std::uint8_t (&keys)[256]) = 0;
    virtual Platform::ECursorRead ReadCursor(void* window, float& x, float& y) = 0;
};

// Null goes back to the platform's devices. Set it while no manager exists.
void SetInputDevices(IInputDevices* devices);
IInputDevices& GetInputDevices();

// Brings a pad record up to date; a pad not yet connected only takes over the
// watcher's present flag and is first read at the next poll.
void PollPad(SPadState& pad, int index);
// Cursor into the record; outside the client area the held buttons are released.
void PollCursor(SMouseState& mouse, void* window);
// Reports every change of the key set to the manager, then takes it over.
void PollKeyboard(CInputManager& manager, CKeySet& keys);

// Compass bearing in degrees and length of a stick with axes in [-1, 1].
void StickToCompass(float x, float y, float& angle, float& magnitude);
// Mask of EGamepadButton bits for an XInput-shaped state.
std::uint32_t GamepadButtonMask(const Platform::SGamepadState& state);

// The watcher probes the four pads every 500 ms into the present flags.
bool StartPadPollThread();
void StopPadPollThread();
bool IsPadPresent(int index);
// Passes completed since the start; with WakePadPollThread, tests wait for a
// pass that began after a change.
std::uint32_t GetPadPollPassCount();
void WakePadPollThread();
