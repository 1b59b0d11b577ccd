/*
 * Keeps a picture of the keyboard, mouse buttons and cursor in one shared struct and answers
 * queries from it. The Note functions write that struct as events are translated, while
 * ReadKeyboardState and ReadCursor only read it, so an answer is as fresh as the last event
 * pumped. SDL scancodes are turned into virtual-key codes through a table built once. InitInput
 * and ShutdownInput count their callers, and the subsystems and pads live from the first
 * successful start to the last matching stop.
 */
#include "platform/input/Input.h"

#include "platform/input/InputState.h"
#include "platform/input/Pads.h"

#include <SDL.h>

#include <array>

namespace Platform {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
// Successful InitInput calls not yet matched by ShutdownInput; the subsystems run while this is
// above zero.
int initCount = 0;

struct SKeyMapping {
    SDL_Scancode scancode;
    std::uint8_t virtualKey;
};

// Windows virtual-key codes by SDL scancode; punctuation by its US-layout code.
constexpr SKeyMapping kKeyMappings[] = {
    {SDL_SCANCODE_BACKSPACE, 0x08},   {SDL_SCANCODE_TAB, 0x09},          {SDL_SCANCODE_RETURN, 0x0D},
    {SDL_SCANCODE_KP_ENTER, 0x0D},    {SDL_SCANCODE_PAUSE, 0x13},        {SDL_SCANCODE_CAPSLOCK, 0x14},
    {SDL_SCANCODE_ESCAPE, 0x1B},      {SDL_SCANCODE_SPACE, 0x20},        {SDL_SCANCODE_PAGEUP, 0x21},
    {SDL_SCANCODE_PAGEDOWN, 0x22},    {SDL_SCANCODE_END, 0x23},          {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_LEFT, 0x25},        {SDL_SCANCODE_UP, 0x26},           {SDL_SCANCODE_RIGHT, 0x27},
    {SDL_SCANCODE_DOWN, 0x28},        {SDL_SCANCODE_PRINTSCREEN, 0x2C},  {SDL_SCANCODE_INSERT, 0x2D},
    {SDL_SCANCODE_DELETE, 0x2E},      {SDL_SCANCODE_0, '0'},             {SDL_SCANCODE_1, '1'},
    {SDL_SCANCODE_2, '2'},            {SDL_SCANCODE_3, '3'},             {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'},            {SDL_SCANCODE_6, '6'},             {SDL_SCANCODE_7, '7'},
    {SDL_SCANCODE_8, '8'},            {SDL_SCANCODE_9, '9'},             {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},        {SDL_SCANCODE_APPLICATION, 0x5D},  {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_KP_0, 0x60},        {SDL_SCANCODE_KP_1, 0x61},         {SDL_SCANCODE_KP_2, 0x62},
    {SDL_SCANCODE_KP_3, 0x63},        {SDL_SCANCODE_KP_4, 0x64},         {SDL_SCANCODE_KP_5, 0x65},
    {SDL_SCANCODE_KP_6, 0x66},        {SDL_SCANCODE_KP_7, 0x67},         {SDL_SCANCODE_KP_8, 0x68},
    {SDL_SCANCODE_KP_9, 0x69},        {SDL_SCANCODE_KP_MULTIPLY, 0x6A},  {SDL_SCANCODE_KP_PLUS, 0x6B},
    {SDL_SCANCODE_KP_MINUS, 0x6D},    {SDL_SCANCODE_KP_PERIOD, 0x6E},    {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_F1, 0x70},          {SDL_SCANCODE_F2, 0x71},           {SDL_SCANCODE_F3, 0x72},
    {SDL_SCANCODE_F4, 0x73},          {SDL_SCANCODE_F5, 0x74},           {SDL_SCANCODE_F6, 0x75},
    {SDL_SCANCODE_F7, 0x76},          {SDL_SCANCODE_F8, 0x77},           {SDL_SCANCODE_F9, 0x78},
    {SDL_SCANCODE_F10, 0x79},         {SDL_SCANCODE_F11, 0x7A},          {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C},         {SDL_SCANCODE_F14, 0x7D},          {SDL_SCANCODE_F15, 0x7E},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_SCROLLLOCK, 0x91},  {SDL_SCANCODE_LSHIFT, 0xA0},
    {SDL_SCANCODE_RSHIFT, 0xA1},      {SDL_SCANCODE_LCTRL, 0xA2},        {SDL_SCANCODE_RCTRL, 0xA3},
    {SDL_SCANCODE_LALT, 0xA4},        {SDL_SCANCODE_RALT, 0xA5},         {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_EQUALS, 0xBB},      {SDL_SCANCODE_COMMA, 0xBC},        {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_PERIOD, 0xBE},      {SDL_SCANCODE_SLASH, 0xBF},        {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},    {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},  {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
};

// Array indexed directly by scancode, so a lookup needs no search. Entries that nothing fills stay
// 0, which means no virtual key. Several scancodes may share one code, as Return and keypad Enter
// both give 0x0D.
struct SVirtualKeyTable {
    std::array<std::uint8_t, SDL_NUM_SCANCODES> codes{};

    SVirtualKeyTable()
    {
        // SDL numbers the letter scancodes consecutively from A to Z, so a loop can fill them: i =
        // 2 maps SDL_SCANCODE_C to 'C', 0x43. The digits are listed one by one instead because SDL
        // places 0 after 9.
        for (int i = 0; i < 26; ++i)
            codes[SDL_SCANCODE_A + i] = static_cast<std::uint8_t>('A' + i);
        for (const SKeyMapping& mapping : kKeyMappings)
            codes[mapping.scancode] = mapping.virtualKey;
    }
};

const SVirtualKeyTable virtualKeys;

// What the pump has shown us; main thread only.
struct SInputState {
    // Indexed by physical key and not by virtual key, so releasing one of two keys that share a
    // code leaves the other one held.
    std::array<bool, SDL_NUM_SCANCODES> scancodeDown{};
    bool buttonDown[3] = {}; // left, right, middle
    // False until the first motion or button event; before that the window and position below mean
    // nothing.
    bool cursorSeen = false;
    bool cursorLeft = false; // a leave event came after the last motion
    // SDL id of the window the position belongs to. The position is in that window's own units,
    // not in drawable pixels.
    Uint32 cursorWindow = 0;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
};

SInputState state;

} // namespace

bool InitInput()
{
    if (initCount == 0) {
        // Pads keep reporting while another window has the focus, as XInput does.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // On failure the count stays at 0, so the caller owes no ShutdownInput and a later
        // InitInput tries again from the start.
        if (SDL_InitSubSystem(kSubsystems) != 0)
            return false;
        OpenAttachedPads();
    }
    ++initCount;
    return true;
}

void ShutdownInput()
{
    // A call without a matching InitInput is ignored, which keeps the count from going negative.
    if (initCount == 0)
        return;
    if (--initCount == 0) {
        // Pads are closed while the controller subsystem is still running, because SDL's
        // controller handles do not outlive it.
        CloseAllPads();
        SDL_QuitSubSystem(kSubsystems);
    }
}

int VirtualKeyFromScancode(int scancode)
{
    // The table has exactly SDL_NUM_SCANCODES entries, so values outside it are answered here
    // before the index is used.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return 0;
    return virtualKeys.codes[static_cast<std::size_t>(scancode)];
}

void ReadKeyboardState(std::uint8_t (&keys)[256])
{
    constexpr std::uint8_t kDown = 0x80;
    for (std::uint8_t& key : keys)
        key = 0;
    // Keys are only ever set in this loop, not cleared, so when two scancodes share a code either
    // one held is enough. With the left shift held, keys[0xA0] becomes 0x80 here and the generic
    // 0x10 picks it up below, which is why the loop has to run first.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int virtualKey = VirtualKeyFromScancode(scancode);
        if (virtualKey != 0 && state.scancodeDown[static_cast<std::size_t>(scancode)])
            keys[virtualKey] = kDown;
    }
    // The generic codes are down while either side is.
    keys[0x10] = keys[0xA0] | keys[0xA1];
    keys[0x11] = keys[0xA2] | keys[0xA3];
    keys[0x12] = keys[0xA4] | keys[0xA5];
    // The middle button is code 4, not 3, so the codes do not simply follow the button index.
    keys[0x01] = state.buttonDown[0] ? kDown : 0;
    keys[0x02] = state.buttonDown[1] ? kDown : 0;
    keys[0x04] = state.buttonDown[2] ? kDown : 0;
}

void ResetKeyboardState()
{
    // A key released while another window has the focus may not be reported here, and would
    // otherwise read as held until pressed again. The cursor fields are left alone.
    state.scancodeDown.fill(false);
    for (bool& button : state.buttonDown)
        button = false;
}

ECursorRead ReadCursor(void* sdlWindow, float& x, float& y)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    // The null test comes first so that SDL is not asked for the id of a missing window. A
    // position noted for another window also counts as unavailable, since its coordinates have a
    // different origin.
    if (!window || !state.cursorSeen || state.cursorWindow != SDL_GetWindowID(window))
        return ECursorRead::Unavailable;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // The leave flag is needed besides the bounds test, because the last motion before the pointer
    // left usually still lies within the window. The bounds are compared in window units, before
    // scaling.
    const bool inside = !state.cursorLeft && state.cursorX >= 0.0f && state.cursorY >= 0.0f &&
                        state.cursorX <= static_cast<float>(width) && state.cursorY <= static_cast<float>(height);
    if (!inside)
        return ECursorRead::Outside;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // The outputs are written only on this path; the earlier returns leave the caller's values as
    // they were.
    x = state.cursorX;
    y = state.cursorY;
    ScaleCursorToDrawable(x, y, width, height, drawableWidth, drawableHeight);
    return ECursorRead::Inside;
}

void ScaleCursorToDrawable(float& x, float& y, int windowWidth, int windowHeight, int drawableWidth, int drawableHeight)
{
    // Also guards the divisions below against a zero window size.
    if (windowWidth <= 0 || windowHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0)
        return;
    // Each axis has its own ratio. In an 800x600 window with a 1600x1200 drawable, the point (400,
    // 300) becomes (800, 600).
    x *= static_cast<float>(drawableWidth) / static_cast<float>(windowWidth);
    y *= static_cast<float>(drawableHeight) / static_cast<float>(windowHeight);
}

void NoteKey(int scancode, bool down)
{
    // Scancodes outside the table are dropped, so the array is not written out of bounds.
    if (scancode >= 0 && scancode < SDL_NUM_SCANCODES)
        state.scancodeDown[static_cast<std::size_t>(scancode)] = down;
}

void NoteMouseButton(int button, bool down)
{
    // Index 0 is left, 1 right and 2 middle, the order ReadKeyboardState relies on.
    if (button >= 0 && button < 3)
        state.buttonDown[button] = down;
}

void NoteCursor(std::uint32_t windowId, float x, float y)
{
    state.cursorSeen = true;
    // Fresh input from a window cancels an earlier leave, so ReadCursor can report Inside again.
    state.cursorLeft = false;
    state.cursorWindow = windowId;
    state.cursorX = x;
    state.cursorY = y;
}

void NoteCursorLeft()
{
    // Position and window are kept; only the flag makes ReadCursor answer Outside until the next
    // NoteCursor.
    state.cursorLeft = true;
}

} // namespace Platform
