#pragma once
// Input made up for the game's own input path: keys pushed as the keyboard
// sends them to the game's window, and a virtual game controller. The
// scripted runs and the play tests drive the game through these.

#include <cstdint>

struct _SDL_Joystick;

namespace VirtualInput {

// The id of the game's window; 0 while there is none.
std::uint32_t GameWindowId();

// A key pressed or let go on the game's window (an SDL scancode).
void PushKey(std::int32_t scancode, bool down);

// The cursor moved to (x, y) on the game's window, in its pixels.
void PushMouseMove(std::int32_t x, std::int32_t y);
// An SDL mouse button pressed or let go at (x, y) on the game's window.
void PushMouseButton(std::int32_t x, std::int32_t y, std::int32_t button, bool down);

// The SDL scancode whose key the input layer reads as the virtual key code;
// -1 when no key does.
std::int32_t ScancodeOfVirtualKey(std::int32_t virtualKey);

// A game controller of every SDL axis and button, seen by the game as a
// plugged-in pad; unplugged when it goes.
class CVirtualPad {
public:
    CVirtualPad() = default;
    CVirtualPad(const CVirtualPad&) = delete;
    CVirtualPad& operator=(const CVirtualPad&) = delete;
    ~CVirtualPad();

    // Plugs the pad in; false (SDL_GetError tells why) when SDL refuses.
    bool Attach();
    bool IsAttached() const { return joystick != nullptr; }
    // An SDL_GameControllerButton held or let go.
    void Button(std::int32_t button, bool down);
    // A stick pushed towards compass degrees (0 up, 90 right) by a
    // magnitude of 0 to 1.
    void Stick(bool left, float degrees, float magnitude);
    // Both sticks let go.
    void Centre();

private:
    bool subsystem = false;
    int deviceIndex = -1;
    _SDL_Joystick* joystick = nullptr;
};

} // namespace VirtualInput
