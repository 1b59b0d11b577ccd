#pragma once
// Window-system input turned into the messages the input manager's handlers
// take: mouse buttons, wheel steps of 120 per notch and UTF-16 characters.
// The window's event pump calls TranslateInputEvent for every event it reads
// and hands each message to the input manager. The same call keeps the key,
// button and cursor state of Input.h and opens and closes hot-plugged pads
// (Pads.h), so every event must pass through it, on the main thread.

#include <cstdint>

union SDL_Event;

namespace Platform {

enum class EMouseButton : std::uint8_t { Left = 0, Right = 1, Middle = 2 };

struct SInputMessage {
    enum class EKind : std::uint8_t { MouseButtonDown, MouseButtonUp, MouseWheel, Char };
    EKind kind = EKind::Char;
    EMouseButton button = EMouseButton::Left; // MouseButtonDown/Up
    int wheelDelta = 0;                       // MouseWheel: +120 per notch away from the user
    char16_t character = 0;                   // Char: one UTF-16 unit
};

// Writes at most capacity messages for one event and returns how many; 0 for
// events that carry no such input. Text input gives one Char per UTF-16 unit;
// Backspace, Tab, Enter and Escape key presses give their control characters.
int TranslateInputEvent(const SDL_Event& event, SInputMessage* out, int capacity);

} // namespace Platform
