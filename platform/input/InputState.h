#pragma once
// What TranslateInputEvent records for the keyboard and cursor reads of
// Input.h. Main thread only; not for callers outside platform/input.

#include <cstdint>

namespace Platform {

void NoteKey(int scancode, bool down);
// 0 left, 1 right, 2 middle.
void NoteMouseButton(int button, bool down);
void NoteCursor(std::uint32_t windowId, float x, float y);
void NoteCursorLeft();

} // namespace Platform
