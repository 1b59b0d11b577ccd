/*
 * Feeds made-up input to SDL: key and mouse events are filled in by hand and put on SDL's event
 * queue for the game's window, while CVirtualPad drives a virtual joystick. The pad remembers what
 * it acquired from SDL, so that its destructor can give it back. Attach has to succeed before
 * Button, Stick and Centre have any effect.
 */
#include "app/VirtualInput.h"

#include "platform/input/Input.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace VirtualInput {

std::uint32_t GameWindowId()
{
    // SDL's window ids start at 1, which leaves 0 for none. With two windows open, the one with
    // the lower id is taken.
    for (std::uint32_t id = 1; id <= 64; ++id)
        if (SDL_GetWindowFromID(id))
            return id;
    return 0;
}

void PushKey(std::int32_t scancode, bool down)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The symbol depends on the keyboard layout in use; the scancode does not.
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    event.key.windowID = GameWindowId();
    SDL_PushEvent(&event);
}

void PushMouseMove(std::int32_t x, std::int32_t y)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = GameWindowId();
    event.motion.x = static_cast<Sint32>(x);
    event.motion.y = static_cast<Sint32>(y);
    SDL_PushEvent(&event);
}

void PushMouseButton(std::int32_t x, std::int32_t y, std::int32_t button, bool down)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = GameWindowId();
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = static_cast<Sint32>(x);
    event.button.y = static_cast<Sint32>(y);
    SDL_PushEvent(&event);
}

std::int32_t ScancodeOfVirtualKey(std::int32_t virtualKey)
{
    // Inverts the input layer's mapping by trial: when several scancodes give the same virtual
    // key, the lowest is returned.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode)
        if (Platform::VirtualKeyFromScancode(scancode) == virtualKey)
            return scancode;
    return -1;
}

CVirtualPad::~CVirtualPad()
{
    // Undoes Attach in reverse order, and just the steps that were reached, so an Attach that
    // stopped halfway is cleaned up too.
    if (joystick)
        SDL_JoystickClose(joystick);
    if (deviceIndex >= 0)
        SDL_JoystickDetachVirtual(deviceIndex);
    if (subsystem)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool CVirtualPad::Attach()
{
    if (joystick)
        return true;
    if (!subsystem) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            return false;
        // SDL counts these initialisations; the flag makes a repeated Attach take no second one.
        subsystem = true;
    }
    deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                            SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1, 0);
    if (deviceIndex < 0)
        return false;
    joystick = SDL_JoystickOpen(deviceIndex);
    return joystick != nullptr;
}

void CVirtualPad::Button(std::int32_t button, bool down)
{
    if (joystick)
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
}

void CVirtualPad::Stick(bool left, float degrees, float magnitude)
{
    if (!joystick)
        return;
    // Compass degrees run clockwise from up, hence sine for x and cosine for y: 90 degrees at
    // magnitude 1 sets x to 32767 and y to 0.
    const float radians = degrees * 3.14159265f / 180.0f;
    const float x = std::sin(radians) * magnitude;
    const float y = -std::cos(radians) * magnitude; // SDL's y grows downwards
    SDL_JoystickSetVirtualAxis(joystick, left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX,
                               static_cast<Sint16>(std::lround(x * 32767.0f)));
    SDL_JoystickSetVirtualAxis(joystick, left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY,
                               static_cast<Sint16>(std::lround(y * 32767.0f)));
}

void CVirtualPad::Centre()
{
    Stick(true, 0.0f, 0.0f);
    Stick(false, 0.0f, 0.0f);
}

} // namespace VirtualInput
