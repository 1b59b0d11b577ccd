#pragma once
// The name tables that layout files use for control kinds, anchors and button
// states. Look-ups compare exactly, case included; a null name or one not in
// a table gives entry 0.

#include <cstdint>

namespace GUI {

enum EGUIControlType : std::int32_t {
    CONTROL_TYPE_NULL = 0,
    CONTROL_TYPE_BITMAP = 1,
    CONTROL_TYPE_LABEL = 2,
    CONTROL_TYPE_BUTTON = 3,
    CONTROL_TYPE_PROGRESS_BAR = 4,
    CONTROL_TYPE_TABLE = 5,
    CONTROL_TYPE_EXTENDED_TABLE = 6,
    CONTROL_TYPE_FANCY = 7,
    CONTROL_TYPE_PRIMITIVE = 8,
    CONTROL_TYPE_TAB = 9,
    CONTROL_TYPE_LIST_VIEW = 10,
    CONTROL_TYPE_WINDOW = 11,
    CONTROL_TYPE_BUTTON_CONTAINER = 12,
    CONTROL_TYPE_FANCY_LOGO = 13,
    CONTROL_TYPE_CREDITS = 14,
    CONTROL_TYPE_SELECTOR = 15,
    CONTROL_TYPE_VOLUME_SELECTOR = 16,
    CONTROL_TYPE_HUDINVENTORY = 17,
    CONTROL_TYPE_HUDSLOT = 18,
    CONTROL_TYPE_HUDSLOTITEM = 19,
    CONTROL_TYPE_CARDLIST = 20,
    CONTROL_TYPE_VENDOR = 21,
    CONTROL_TYPE_HUDBUFFS = 22,
    CONTROL_TYPE_BUFFS_SLOT = 23,
    CONTROL_TYPE_PLAYER_STATS = 24,
    CONTROL_TYPE_DUNGEON_STATS = 25,
    CONTROL_TYPE_CONSOLE = 26,
    CONTROL_TYPE_DIALOG = 27,
    CONTROL_TYPE_SLIDER = 28,
    CONTROL_TYPE_COOLSLIDER = 29,
    CONTROL_TYPE_EDIT = 30,
    CONTROL_TYPE_MAP_PATH = 31,
    CONTROL_TYPE_ANNOUNCER = 32,
    CONTROL_TYPE_COUNT = 33,
};

enum EGUIAnchor : std::int32_t {
    TOP_LEFT = 0,
    TOP_CENTER = 1,
    TOP_RIGHT = 2,
    CENTER_LEFT = 3,
    CENTER = 4,
    CENTER_RIGHT = 5,
    BOTTOM_LEFT = 6,
    BOTTOM_CENTER = 7,
    BOTTOM_RIGHT = 8,
    ANCHOR_COUNT = 9,
};

enum EButtonState : std::int32_t {
    BUTTON_STATE_DEFAULT = 0,
    BUTTON_STATE_SELECTED = 1,
    BUTTON_STATE_PRESSED = 2,
    BUTTON_STATE_DISABLED = 3,
    BUTTON_STATE_COUNT = 4,
};

EGUIControlType ControlTypeFromName(const char* name);
EGUIAnchor AnchorFromName(const char* name);
EButtonState ButtonStateFromName(const char* name);

// Table entries by value; a value outside a table gives its entry 0.
const char* ControlTypeName(std::int32_t type);
const char* AnchorName(std::int32_t anchor);

} // namespace GUI
