/*
 * Pins the lookups between input names and their numbers in both directions. Tables of spellings
 * check single names, then loops over whole ranges turn each number into its name and back, so a
 * duplicated name or a spelling that differs between the two directions shows up. Failed lookups
 * answer with a number instead of an error: 256 for keys, 0 for events and gamepad buttons, 1 for
 * languages.
 */
#include "core/input/InputNames.h"

#include "core/input/InputDevices.h"
#include "core/input/InputEvent.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(InputNamesTest, KeyNamesIncludingTheOddOnes)
{
    struct SCase {
        const char* name;
        int code;
    };
    // Matching is exact, including case. A hexadecimal spelling is accepted only for a code
    // without a word name: 27 answers to KEY_ESCAPE, so KEY_0x1B gives 256.
    const SCase cases[] = {
        {"KEY_ESCAPE", 27},     {"KEY_0x1B", 256},       {"KEY_0XB4", 180},      {"KEY_0xB4", 256},
        {"KEY_a", 256},         {"key_A", 256},          {"KEY_A", 65},          {"KEY_INVALID", 256},
        {"KEY_0x0A", 10},       {"KEY_0xFF", 255},       {"KEY_0x00", 0},        {"KEY_0xff", 256},
        {"KEY_LBRACKET", 186},  {"KEY_MINUS", 219},      {"KEY_SLASH", 189},     {"KEY_BACKSLASH", 191},
        {"KEY_SEMICOLON", 192}, {"KEY_GRAVE", 220},      {"KEY_EQUALS", 221},    {"KEY_APOSTROPHE", 222},
        {"KEY_0", 48},          {"KEY_9", 57},           {"KEY_NUMPAD0", 96},    {"KEY_F15", 126},
        {"KEY_0x7F", 127},      {"KEY_0x6C", 108},       {"KEY_SLEEP", 95},      {"KEY_0x5E", 94},
        {"KEY_RALT", 165},      {"KEY_SCROLL", 145},     {"", 256},              {"KEY_", 256},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(KeyFromName(test.name), test.code) << test.name;
    EXPECT_EQ(KeyFromName(nullptr), 256);
}

TEST(InputNamesTest, KeyTableHas110NamedCodesAndHexForTheRest)
{
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const std::string name = KeyName(code);
        char hex[16];
        // Code 180 is the one spelled with a capital X; formatted like the others it would count
        // as a named key and make the total 111.
        std::snprintf(hex, sizeof(hex), code == 180 ? "KEY_0X%02X" : "KEY_0x%02X", code);
        if (name != hex)
            ++named;
        EXPECT_EQ(KeyFromName(name.c_str()), code) << name;
    }
    EXPECT_EQ(named, 110);
    EXPECT_STREQ(KeyName(256), "KEY_INVALID");
    EXPECT_STREQ(KeyName(-1), "KEY_INVALID");
    EXPECT_STREQ(KeyName(180), "KEY_0XB4");
}

TEST(InputNamesTest, EventAndButtonNames)
{
    EXPECT_EQ(InputEventFromName("EV_CHAR"), EV_CHAR);
    EXPECT_EQ(InputEventFromName("EV_NONE"), EV_NONE);
    EXPECT_EQ(InputEventFromName("EV_GAMEPAD_3_DISCONNECTED"), EV_GAMEPAD_3_DISCONNECTED);
    EXPECT_EQ(InputEventFromName("EV_EXTENSION_2_CONNECTED"), EV_EXTENSION_2_CONNECTED);
    EXPECT_EQ(InputEventFromName("EV_GAMEPAD_GUI_NW"), EV_GAMEPAD_GUI_NW);
    EXPECT_EQ(InputEventFromName("EV_UNKNOWN"), 0);
    EXPECT_EQ(InputEventFromName(""), 0);
    EXPECT_EQ(InputEventFromName("ev_char"), 0);
    // Kind 0 passes with the same 0 that an unknown name gives, so a caller can't tell these two
    // answers apart.
    for (int kind = 0; kind < kInputEventCount; ++kind)
        EXPECT_EQ(InputEventFromName(InputEventName(kind)), kind) << InputEventName(kind);

    EXPECT_EQ(GamepadButtonFromName("BUTTON_RT"), BUTTON_RT);
    EXPECT_EQ(GamepadButtonFromName("BUTTON_R"), 0);
    EXPECT_EQ(GamepadButtonFromName("BUTTON_LS"), 12);
    EXPECT_EQ(GamepadButtonFromName("BUTTON_LT"), 15);
    EXPECT_EQ(GamepadButtonFromName(nullptr), 0);
    for (int button = 0; button < kGamepadButtonCount; ++button)
        EXPECT_EQ(GamepadButtonFromName(GamepadButtonName(button)), button);
}

TEST(InputNamesTest, MouseButtonsAndLanguages)
{
    EXPECT_STREQ(MouseButtonName(1), "LMB");
    EXPECT_STREQ(MouseButtonName(2), "MMB");
    EXPECT_STREQ(MouseButtonName(3), "RMB");
    // 0 and 4, just outside the range, give an empty string and not a null pointer, which
    // EXPECT_STREQ would reject.
    EXPECT_STREQ(MouseButtonName(0), "");
    EXPECT_STREQ(MouseButtonName(4), "");

    struct SCase {
        const char* name;
        int language;
    };
    // Unknown names fall back to 1, so the lower-case english row would pass whether or not case
    // is ignored.
    const SCase cases[] = {
        {"JAPANESE", 0}, {"ENGLISH", 1}, {"GERMAN", 2}, {"FRENCH", 3}, {"SPANISH", 4},
        {"ITALIAN", 5},  {"DUTCH", 6},   {"english", 1}, {"KLINGON", 1}, {"", 1},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(LanguageFromName(test.name), test.language) << test.name;
    EXPECT_STREQ(LanguageName(6), "DUTCH");
}

} // namespace
