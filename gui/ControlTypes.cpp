/*
 * Maps layout names to enum values and back through tables in which an entry's position is its
 * enum value. The look-ups by name share one linear search and cast the index it finds; those by
 * value check the range and index the table directly.
 */
#include "gui/ControlTypes.h"

#include <cstring>

namespace GUI {

namespace {

// Entry i must be the name of enum value i, so a new kind goes at the same place in both. A
// missing entry would leave a null pointer for strcmp to read.
constexpr const char* kControlTypeNames[CONTROL_TYPE_COUNT] = {
    "NULL",          "BITMAP",          "LABEL",        "BUTTON",       "PROGRESS_BAR",     "TABLE",
    "EXTENDED_TABLE", "FANCY",          "PRIMITIVE",    "TAB",          "LIST_VIEW",        "WINDOW",
    "BUTTON_CONTAINER", "FANCY_LOGO",   "CREDITS",      "SELECTOR",     "VOLUME_SELECTOR",  "HUDINVENTORY",
    "HUDSLOT",       "HUDSLOTITEM",     "CARDLIST",     "VENDOR",       "HUDBUFFS",         "BUFFS_SLOT",
    "PLAYER_STATS",  "DUNGEON_STATS",   "CONSOLE",      "DIALOG",       "SLIDER",           "COOLSLIDER",
    "EDIT",          "MAP_PATH",        "ANNOUNCER",
};

constexpr const char* kAnchorNames[ANCHOR_COUNT] = {
    "TOP_LEFT",     "TOP_CENTER",  "TOP_RIGHT",     "CENTER_LEFT",  "CENTER",
    "CENTER_RIGHT", "BOTTOM_LEFT", "BOTTOM_CENTER", "BOTTOM_RIGHT",
};

constexpr const char* kButtonStateNames[BUTTON_STATE_COUNT] = {"DEFAULT", "SELECTED", "PRESSED", "DISABLED"};

// "LABEL" gives 2; "label" matches nothing and gives 0, the same result as "NULL".
template <std::size_t N> std::int32_t FindName(const char* const (&table)[N], const char* name)
{
    if (!name)
        return 0;
    for (std::size_t i = 0; i < N; ++i)
        if (std::strcmp(table[i], name) == 0)
            return static_cast<std::int32_t>(i);
    return 0;
}

} // namespace

EGUIControlType ControlTypeFromName(const char* name)
{
    return static_cast<EGUIControlType>(FindName(kControlTypeNames, name));
}

EGUIAnchor AnchorFromName(const char* name) { return static_cast<EGUIAnchor>(FindName(kAnchorNames, name)); }

EButtonState ButtonStateFromName(const char* name)
{
    return static_cast<EButtonState>(FindName(kButtonStateNames, name));
}

const char* ControlTypeName(std::int32_t type)
{
    return type >= 0 && type < CONTROL_TYPE_COUNT ? kControlTypeNames[type] : kControlTypeNames[0];
}

const char* AnchorName(std::int32_t anchor)
{
    return anchor >= 0 && anchor < ANCHOR_COUNT ? kAnchorNames[anchor] : kAnchorNames[0];
}

} // namespace GUI
