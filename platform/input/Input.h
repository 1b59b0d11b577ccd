#pragma once
// The keyboard and cursor as the input manager reads them. Their state is
// kept from the events that pass through TranslateInputEvent, so it is what
// the window pump has seen, synthetic events included.

#include <cstdint>

namespace Platform {

// Main thread. Starts SDL's game-controller and event subsystems and opens the
// controllers already attached; calls nest, each InitInput that succeeded
// wants one ShutdownInput.
bool InitInput();
void ShutdownInput();

// Windows virtual-key code of an SDL scancode; 0 when it has none.
int VirtualKeyFromScancode(int scancode);

// 0x80 for every virtual key held, including the generic shift, control and
// alt codes while either side is down and the mouse buttons (1, 2, 4).
void ReadKeyboardState(std::uint8_t (&keys)[256]);
// Forgets held keys and buttons (focus lost).
void ResetKeyboardState();

enum class ECursorRead : std::uint8_t { Unavailable, Inside, Outside };
// The cursor in the pixels of sdlWindow's drawable (an SDL_Window*): the
// back buffer the GUI is laid out against, which on a high-DPI screen is
// larger than the window's own units. Unavailable without a window or before
// the first motion over it; Outside (x and y untouched) when the pointer has
// left the client area.
ECursorRead ReadCursor(void* sdlWindow, float& x, float& y);
// A point in window units into drawable pixels; unchanged while either size
// is empty.
void ScaleCursorToDrawable(float& x, float& y, int windowWidth, int windowHeight, int drawableWidth,
                           int drawableHeight);

} // namespace Platform
