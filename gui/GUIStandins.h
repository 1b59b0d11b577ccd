#pragma once
// Stand-ins for the parts of the GUI toolkit that are not built yet; each is
// replaced here when its own part arrives:
//   the button-action and GUI-action name tables, which give 0 ("NONE") for
//   every name until the buttons bring theirs.

#include <cstdint>

namespace GUI {

// LOGIC_BUTTON words.
std::int32_t GuiActionFromName(const char* name);
// LOGIC_DATA words.
std::int32_t ButtonActionFromName(const char* name);

} // namespace GUI
