/*
 * Checks the lookup from SDL scancodes to Windows virtual-key codes against fixed pairs, with 0 as
 * the answer for a key that has no mapping.
 */
#include "platform/input/Input.h"

#include <SDL.h>

#include <gtest/gtest.h>

namespace {

TEST(ScancodeTableTest, MapsToWindowsVirtualKeys)
{
    struct SCase {
        SDL_Scancode scancode;
        int virtualKey;
    };
    // Letters and digits use their ASCII value. F15 is 0x70 + 14 = 0x7E, while F24 gives 0 like an
    // unknown key.
    const SCase cases[] = {
        {SDL_SCANCODE_A, 'A'},           {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_0, '0'},
        {SDL_SCANCODE_1, '1'},           {SDL_SCANCODE_F1, 0x70},        {SDL_SCANCODE_F15, 0x7E},
        {SDL_SCANCODE_KP_0, 0x60},       {SDL_SCANCODE_KP_9, 0x69},      {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_KP_MINUS, 0x6D},   {SDL_SCANCODE_KP_ENTER, 0x0D},  {SDL_SCANCODE_LSHIFT, 0xA0},
        {SDL_SCANCODE_RCTRL, 0xA3},      {SDL_SCANCODE_RALT, 0xA5},      {SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_SEMICOLON, 0xBA},  {SDL_SCANCODE_GRAVE, 0xC0},     {SDL_SCANCODE_PAGEUP, 0x21},
        {SDL_SCANCODE_ESCAPE, 0x1B},     {SDL_SCANCODE_PRINTSCREEN, 0x2C}, {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_F24, 0},
    };
    for (const SCase& test : cases)
        EXPECT_EQ(Platform::VirtualKeyFromScancode(test.scancode), test.virtualKey) << SDL_GetScancodeName(test.scancode);
    // One step past each end of the scancode range, where a plain table index would read out of
    // bounds.
    EXPECT_EQ(Platform::VirtualKeyFromScancode(-1), 0);
    EXPECT_EQ(Platform::VirtualKeyFromScancode(SDL_NUM_SCANCODES), 0);
}

} // namespace
