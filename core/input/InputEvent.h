#pragma once
// Input events and the receivers they are delivered to. The kind names double
// as the names definition files use (InputNames.h).

#include <cstdint>

enum EInputEvent : std::int32_t {
    EV_NONE = 0,
    EV_WII_BUTTON_PRESSED = 1, // named only: no device makes the Wii kinds
    EV_WII_BUTTON_RELEASED = 2,
    EV_GAMEPAD_BUTTON_PRESSED = 3, // data0 EGamepadButton, data1 pad
    EV_GAMEPAD_BUTTON_RELEASED = 4,
    EV_KEY_PRESSED = 5, // data0 virtual-key code
    EV_KEY_RELEASED = 6,
    EV_MOUSE_PRESSED = 7, // data0 1 left, 2 middle, 3 right
    EV_MOUSE_RELEASED = 8,
    EV_MOUSE_WHEEL_ROLLUP = 9, // data0 2
    EV_MOUSE_WHEEL_ROLLDOWN = 10,
    EV_CURSOR_MOVE = 11, // data1 pointer 0 to 3
    EV_WIIMOTE_0_CONNECTED = 12,
    EV_WIIMOTE_1_CONNECTED = 13,
    EV_WIIMOTE_2_CONNECTED = 14,
    EV_WIIMOTE_3_CONNECTED = 15,
    EV_WIIMOTE_0_DISCONNECTED = 16,
    EV_WIIMOTE_1_DISCONNECTED = 17,
    EV_WIIMOTE_2_DISCONNECTED = 18,
    EV_WIIMOTE_3_DISCONNECTED = 19,
    EV_EXTENSION_0_CONNECTED = 20,
    EV_EXTENSION_1_CONNECTED = 21,
    EV_EXTENSION_2_CONNECTED = 22,
    EV_EXTENSION_3_CONNECTED = 23,
    EV_EXTENSION_0_DISCONNECTED = 24,
    EV_EXTENSION_1_DISCONNECTED = 25,
    EV_EXTENSION_2_DISCONNECTED = 26,
    EV_EXTENSION_3_DISCONNECTED = 27,
    EV_GAMEPAD_0_CONNECTED = 28, // data1 pad
    EV_GAMEPAD_1_CONNECTED = 29,
    EV_GAMEPAD_2_CONNECTED = 30,
    EV_GAMEPAD_3_CONNECTED = 31,
    EV_GAMEPAD_0_DISCONNECTED = 32,
    EV_GAMEPAD_1_DISCONNECTED = 33,
    EV_GAMEPAD_2_DISCONNECTED = 34,
    EV_GAMEPAD_3_DISCONNECTED = 35,
    EV_GAMEPAD_GUI_UP = 36, // data1 pad
    EV_GAMEPAD_GUI_DOWN = 37,
    EV_GAMEPAD_GUI_LEFT = 38,
    EV_GAMEPAD_GUI_RIGHT = 39,
    EV_GAMEPAD_GUI_NE = 40,
    EV_GAMEPAD_GUI_SE = 41,
    EV_GAMEPAD_GUI_SW = 42,
    EV_GAMEPAD_GUI_NW = 43,
    EV_LOGIC_EVENT = 44, // posted by game code; every field is the poster's
    EV_CHAR = 45,        // data0 one 16-bit character unit
};

constexpr int kInputEventCount = 46;

struct SInputEvent {
    std::int32_t kind = EV_NONE;
    std::int32_t data0 = 0;
    std::int32_t data1 = 0;
    std::int32_t payload[4] = {0, 0, 0, 0};

    SInputEvent() = default;
    // Leaves the payload alone.
    void Set(std::int32_t newKind, std::int32_t newData0, std::int32_t newData1)
    {
        kind = newKind;
        data0 = newData0;
        data1 = newData1;
    }
};

class IInputReceiver {
public:
    virtual ~IInputReceiver() = default;
    // True when the receiver consumed the event: later receivers do not see it.
    virtual bool OnInputEvent(const SInputEvent& event) = 0;
};
