/*
 * Turns the numbers of input events, keys, pad buttons and languages into names and back. The
 * tables searched are indexed by the number itself, so a search returns the position of the match,
 * and a look-up by number is one array read after a range check. Event, button and language names
 * are constant arrays, while the key table is filled by code on the first key look-up and shared
 * from then on. Returned names live in static storage, so callers must not free them.
 */
#include "core/input/InputNames.h"

#include "core/input/InputDevices.h"
#include "core/input/InputEvent.h"

#include <cstdio>
#include <cstring>

namespace {

// The position is the number returned for a name: EV_KEY_PRESSED is entry 5 and EV_CHAR entry 45.
// Too many names fail to compile, but too few would leave null entries at the end, which the
// search would hand to strcmp.
const char* const kEventNames[kInputEventCount] = {
    "EV_NONE",
    "EV_WII_BUTTON_PRESSED",
    "EV_WII_BUTTON_RELEASED",
    "EV_GAMEPAD_BUTTON_PRESSED",
    "EV_GAMEPAD_BUTTON_RELEASED",
    "EV_KEY_PRESSED",
    "EV_KEY_RELEASED",
    "EV_MOUSE_PRESSED",
    "EV_MOUSE_RELEASED",
    "EV_MOUSE_WHEEL_ROLLUP",
    "EV_MOUSE_WHEEL_ROLLDOWN",
    "EV_CURSOR_MOVE",
    "EV_WIIMOTE_0_CONNECTED",
    "EV_WIIMOTE_1_CONNECTED",
    "EV_WIIMOTE_2_CONNECTED",
    "EV_WIIMOTE_3_CONNECTED",
    "EV_WIIMOTE_0_DISCONNECTED",
    "EV_WIIMOTE_1_DISCONNECTED",
    "EV_WIIMOTE_2_DISCONNECTED",
    "EV_WIIMOTE_3_DISCONNECTED",
    "EV_EXTENSION_0_CONNECTED",
    "EV_EXTENSION_1_CONNECTED",
    "EV_EXTENSION_2_CONNECTED",
    "EV_EXTENSION_3_CONNECTED",
    "EV_EXTENSION_0_DISCONNECTED",
    "EV_EXTENSION_1_DISCONNECTED",
    "EV_EXTENSION_2_DISCONNECTED",
    "EV_EXTENSION_3_DISCONNECTED",
    "EV_GAMEPAD_0_CONNECTED",
    "EV_GAMEPAD_1_CONNECTED",
    "EV_GAMEPAD_2_CONNECTED",
    "EV_GAMEPAD_3_CONNECTED",
    "EV_GAMEPAD_0_DISCONNECTED",
    "EV_GAMEPAD_1_DISCONNECTED",
    "EV_GAMEPAD_2_DISCONNECTED",
    "EV_GAMEPAD_3_DISCONNECTED",
    "EV_GAMEPAD_GUI_UP",
    "EV_GAMEPAD_GUI_DOWN",
    "EV_GAMEPAD_GUI_LEFT",
    "EV_GAMEPAD_GUI_RIGHT",
    "EV_GAMEPAD_GUI_NE",
    "EV_GAMEPAD_GUI_SE",
    "EV_GAMEPAD_GUI_SW",
    "EV_GAMEPAD_GUI_NW",
    "EV_LOGIC_EVENT",
    "EV_CHAR",
};

// Indexed by button number; swapping two entries would silently swap the buttons that the names
// select.
const char* const kButtonNames[kGamepadButtonCount] = {
    "BUTTON_NONE", "BUTTON_A",     "BUTTON_B",  "BUTTON_X",  "BUTTON_Y",  "BUTTON_UP",
    "BUTTON_DOWN", "BUTTON_LEFT",  "BUTTON_RIGHT", "BUTTON_START", "BUTTON_RB", "BUTTON_LB",
    "BUTTON_LS",   "BUTTON_RS",    "BUTTON_BACK", "BUTTON_LT", "BUTTON_RT",
};

// ENGLISH has to stay at index 1, because kLanguageEnglish serves both as the fallback result and
// as an index into this array.
const char* const kLanguageNames[kLanguageCount] = {
    "JAPANESE", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN", "DUTCH",
};

struct SNamedKey {
    int code;
    const char* name;
};

// Codes 186 to 222 carry these names, not their usual US-layout ones.
constexpr SNamedKey kNamedKeys[] = {
    {8, "KEY_BACK"},        {9, "KEY_TAB"},         {13, "KEY_RETURN"},     {16, "KEY_SHIFT"},
    {17, "KEY_CONTROL"},    {18, "KEY_ALT"},        {19, "KEY_PAUSE"},      {20, "KEY_CAPSLOCK"},
    {27, "KEY_ESCAPE"},     {32, "KEY_SPACE"},      {33, "KEY_PGUP"},       {34, "KEY_PGDN"},
    {35, "KEY_END"},        {36, "KEY_HOME"},       {37, "KEY_LEFT"},       {38, "KEY_UP"},
    {39, "KEY_RIGHT"},      {40, "KEY_DOWN"},       {44, "KEY_SYSRQ"},      {45, "KEY_INSERT"},
    {46, "KEY_DELETE"},     {48, "KEY_0"},          {49, "KEY_1"},          {50, "KEY_2"},
    {51, "KEY_3"},          {52, "KEY_4"},          {53, "KEY_5"},          {54, "KEY_6"},
    {55, "KEY_7"},          {56, "KEY_8"},          {57, "KEY_9"},          {65, "KEY_A"},
    {66, "KEY_B"},          {67, "KEY_C"},          {68, "KEY_D"},          {69, "KEY_E"},
    {70, "KEY_F"},          {71, "KEY_G"},          {72, "KEY_H"},          {73, "KEY_I"},
    {74, "KEY_J"},          {75, "KEY_K"},          {76, "KEY_L"},          {77, "KEY_M"},
    {78, "KEY_N"},          {79, "KEY_O"},          {80, "KEY_P"},          {81, "KEY_Q"},
    {82, "KEY_R"},          {83, "KEY_S"},          {84, "KEY_T"},          {85, "KEY_U"},
    {86, "KEY_V"},          {87, "KEY_W"},          {88, "KEY_X"},          {89, "KEY_Y"},
    {90, "KEY_Z"},          {91, "KEY_LWIN"},       {92, "KEY_RWIN"},       {93, "KEY_APPS"},
    {95, "KEY_SLEEP"},      {96, "KEY_NUMPAD0"},    {97, "KEY_NUMPAD1"},    {98, "KEY_NUMPAD2"},
    {99, "KEY_NUMPAD3"},    {100, "KEY_NUMPAD4"},   {101, "KEY_NUMPAD5"},   {102, "KEY_NUMPAD6"},
    {103, "KEY_NUMPAD7"},   {104, "KEY_NUMPAD8"},   {105, "KEY_NUMPAD9"},   {106, "KEY_MULTIPLY"},
    {107, "KEY_ADD"},       {109, "KEY_SUBTRACT"},  {110, "KEY_DECIMAL"},   {111, "KEY_DIVIDE"},
    {112, "KEY_F1"},        {113, "KEY_F2"},        {114, "KEY_F3"},        {115, "KEY_F4"},
    {116, "KEY_F5"},        {117, "KEY_F6"},        {118, "KEY_F7"},        {119, "KEY_F8"},
    {120, "KEY_F9"},        {121, "KEY_F10"},       {122, "KEY_F11"},       {123, "KEY_F12"},
    {124, "KEY_F13"},       {125, "KEY_F14"},       {126, "KEY_F15"},       {144, "KEY_NUMLOCK"},
    {145, "KEY_SCROLL"},    {160, "KEY_LSHIFT"},    {161, "KEY_RSHIFT"},    {162, "KEY_LCONTROL"},
    {163, "KEY_RCONTROL"},  {164, "KEY_LALT"},      {165, "KEY_RALT"},      {186, "KEY_LBRACKET"},
    {187, "KEY_RBRACKET"},  {188, "KEY_COMMA"},     {189, "KEY_SLASH"},     {190, "KEY_PERIOD"},
    {191, "KEY_BACKSLASH"}, {192, "KEY_SEMICOLON"}, {219, "KEY_MINUS"},     {220, "KEY_GRAVE"},
    {221, "KEY_EQUALS"},    {222, "KEY_APOSTROPHE"},
};
// Catches an entry dropped or added by accident, but not a code listed twice, where the later name
// would win.
static_assert(sizeof(kNamedKeys) / sizeof(kNamedKeys[0]) == 110);

// "KEY_0x" and two digits, except code 180 which the table spells "KEY_0XB4".
struct SKeyTable {
    // Eight characters and the terminator fill the 9 bytes exactly. The names array points into
    // these buffers, so a copied table would still refer to the original's storage.
    char hexNames[256][9] = {};
    const char* names[kKeyInvalid + 1] = {};

    SKeyTable()
    {
        for (int code = 0; code < 256; ++code) {
            // The digits come out in upper case, so code 10 becomes KEY_0x0A and a search for
            // KEY_0x0a finds nothing.
            std::snprintf(hexNames[code], sizeof(hexNames[code]), code == 180 ? "KEY_0X%02X" : "KEY_0x%02X", code);
            names[code] = hexNames[code];
        }
        // Has to follow the loop above, which would otherwise overwrite these names. A key named
        // here loses its hexadecimal spelling: code 8 is found as KEY_BACK, while KEY_0x08 gives
        // 256.
        for (const SNamedKey& key : kNamedKeys)
            names[key.code] = key.name;
        // Slot 256 lies past the generated names and would stay null without this line; KeyName
        // falls back on it.
        names[kKeyInvalid] = "KEY_INVALID";
    }
};

const SKeyTable& Keys()
{
    // Built on the first call, so a look-up made while other globals are being initialised still
    // finds a complete table.
    static const SKeyTable table;
    return table;
}

bool Equal(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// Scans the whole table, so among duplicate names the highest index wins. A null name returns the
// fallback before strcmp could read it.
int LastMatch(const char* const* table, int count, const char* name, int fallback)
{
    int found = fallback;
    if (!name)
        return found;
    for (int i = 0; i < count; ++i) {
        if (Equal(table[i], name))
            found = i;
    }
    return found;
}

// Stops at the first hit, so among duplicate names the lowest index wins. Entries 0 to count - 1
// must not be null.
int FirstMatch(const char* const* table, int count, const char* name, int fallback)
{
    if (!name)
        return fallback;
    for (int i = 0; i < count; ++i) {
        if (Equal(table[i], name))
            return i;
    }
    return fallback;
}

} // namespace

int InputEventFromName(const char* name)
{
    return LastMatch(kEventNames, kInputEventCount, name, EV_NONE);
}

int KeyFromName(const char* name)
{
    // The KEY_INVALID entry itself is not compared; the name gives 256 anyway.
    return FirstMatch(Keys().names, 256, name, kKeyInvalid);
}

int GamepadButtonFromName(const char* name)
{
    return LastMatch(kButtonNames, kGamepadButtonCount, name, BUTTON_NONE);
}

// Other codes give an empty string rather than null, so the result can be used as a string without
// a check.
const char* MouseButtonName(int code)
{
    switch (code) {
    case 1:
        return "LMB";
    case 2:
        return "MMB";
    case 3:
        return "RMB";
    default:
        return "";
    }
}

// FRENCH gives 3; French, differing in case, gives 1, so a caller cannot tell an unknown name from
// ENGLISH.
int LanguageFromName(const char* name)
{
    return FirstMatch(kLanguageNames, kLanguageCount, name, kLanguageEnglish);
}

// The range check comes before the array read, so -1 or 46 reads the EV_NONE entry.
const char* InputEventName(int kind)
{
    return kEventNames[kind >= 0 && kind < kInputEventCount ? kind : EV_NONE];
}

// Code 256 and out-of-range codes read the last slot. For 0 to 255, KeyFromName turns the result
// back into the same code, as no two entries share a name.
const char* KeyName(int code)
{
    return Keys().names[code >= 0 && code < kKeyInvalid ? code : kKeyInvalid];
}

const char* GamepadButtonName(int button)
{
    return kButtonNames[button >= 0 && button < kGamepadButtonCount ? button : BUTTON_NONE];
}

const char* LanguageName(int language)
{
    return kLanguageNames[language >= 0 && language < kLanguageCount ? language : kLanguageEnglish];
}
