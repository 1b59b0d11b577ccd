/*
 * Returns 0 for both lookups without reading the name passed.
 */
#include "gui/GUIStandins.h"

namespace GUI {

std::int32_t GuiActionFromName(const char*) { return 0; }

std::int32_t ButtonActionFromName(const char*) { return 0; }

} // namespace GUI
