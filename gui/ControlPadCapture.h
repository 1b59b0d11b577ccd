#pragma once
// A control that captures the pad (CONTROL_CAPTURE_GAMEPAD_INPUT) keeps the
// pad's buttons and straight directions that nothing in its tree took from
// the trees below it. Start and Back still pass, so the menus stay reachable.

#include "core/input/InputEvent.h"

namespace GUI {

struct SPadCapture {
    // Whether a capturing control swallows an event none of its tree took.
    static bool Swallows(const SInputEvent& event);
};

} // namespace GUI
