#pragma once
// Game controllers in four slots, read as XInput-shaped states. Controllers
// are opened and closed on the main thread when their hot-plug events pass
// through TranslateInputEvent; other threads may only ask whether a slot is
// occupied.

#include <cstdint>

union SDL_Event;

namespace Platform {

constexpr int kMaxPads = 4;

// Button bits in the XInput layout.
enum EPadButtonBit : std::uint16_t {
    kPadDpadUp = 0x0001,
    kPadDpadDown = 0x0002,
    kPadDpadLeft = 0x0004,
    kPadDpadRight = 0x0008,
    kPadStart = 0x0010,
    kPadBack = 0x0020,
    kPadLeftThumb = 0x0040,
    kPadRightThumb = 0x0080,
    kPadLeftShoulder = 0x0100,
    kPadRightShoulder = 0x0200,
    kPadA = 0x1000,
    kPadB = 0x2000,
    kPadX = 0x4000,
    kPadY = 0x8000,
};

// Thumbs -32768..32767 with y pointing up, triggers 0..255.
struct SGamepadState {
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;
};

// Any thread.
bool IsPadAttached(int slot);
// Main thread; false when the slot is empty or its controller is gone.
bool ReadPadState(int slot, SGamepadState& state);

// Main thread: controller added/removed events; others are ignored.
void HandlePadEvent(const SDL_Event& event);
// Main thread: opens every controller SDL already knows (start-up), closes all.
void OpenAttachedPads();
void CloseAllPads();

} // namespace Platform
