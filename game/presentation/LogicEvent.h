#pragma once
// A GUI button does not act inside its GUI event: the screen that hears the
// activation posts an EV_LOGIC_EVENT input event carrying the button's
// action, and acts when the input manager delivers it at its next update, so
// that no button changes screens or closes dialogs in the middle of the GUI
// manager's own pass.

#include <cstdint>

namespace GUI {
struct SGUIEvent;
}
struct SInputEvent;

// The first word of a logic event posted for a button of LOGIC_BUTTON MENU.
constexpr std::int32_t kLogicEventMenu = 1;

// An activation (type 0) of a MENU button becomes a logic event: first word
// MENU, second 0, data words the sender's LOGIC_DATA and LOGIC_PARAM1, 0, 0.
// False (nothing posted) for anything else or without an input manager.
bool PostMenuLogicEvent(const GUI::SGUIEvent& event);
// A posted MENU event; the action is data word 0, the parameter data word 1.
bool IsMenuLogicEvent(const SInputEvent& event);
