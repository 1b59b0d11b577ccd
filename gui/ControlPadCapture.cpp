/*
 * Picks out the pad events a capturing control keeps, testing the key before the kind because a
 * Start or Back press would otherwise match the button cases.
 */
#include "gui/ControlPadCapture.h"

#include "core/input/InputDevices.h"

namespace GUI {

bool SPadCapture::Swallows(const SInputEvent& event)
{
    if (event.data0 == BUTTON_START || event.data0 == BUTTON_BACK)
        return false;
    switch (event.kind) {
    case EV_GAMEPAD_BUTTON_PRESSED:
    case EV_GAMEPAD_BUTTON_RELEASED:
    case EV_GAMEPAD_GUI_UP:
    case EV_GAMEPAD_GUI_DOWN:
    case EV_GAMEPAD_GUI_LEFT:
    case EV_GAMEPAD_GUI_RIGHT:
        return true;
    default:
        return false;
    }
}

} // namespace GUI
