/*
 * Keeps open SDL game controllers in a fixed table and converts their state to the XInput layout.
 * The start-up scan and the added event both end in OpenDevice, which fills the first free slot; a
 * removal event or CloseAllPads empties slots through CloseSlot. The table has no lock and belongs
 * to the main thread. A parallel array of atomic flags repeats which slots are taken, so that
 * IsPadAttached can answer on other threads without touching the table.
 */
#include "platform/input/Pads.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace Platform {

namespace {

// A slot is free exactly when controller is null. SDL's valid instance ids are not negative, so -1
// matches no device.
struct SPadSlot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
};

SPadSlot slots[kMaxPads];
// Changed only just after the slot of the same index is filled or emptied, so an answer read on
// another thread may already be slightly out of date.
std::atomic<bool> attached[kMaxPads];

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kMaxPads;
}

void OpenDevice(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex))
        return;
    // A device index shifts as devices come and go. The instance id stays fixed while the device
    // is connected, so the slot stores that for matching the removal event.
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0)
        return;
    int freeSlot = -1;
    // The scan goes on after a free slot is found: with slot 0 empty and this pad already in slot
    // 1, stopping early would give it two slots.
    for (int i = 0; i < kMaxPads; ++i) {
        if (slots[i].controller && slots[i].instance == instance)
            return; // seen already: start-up scan and its added event
        if (!slots[i].controller && freeSlot < 0)
            freeSlot = i;
    }
    if (freeSlot < 0)
        return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller)
        return;
    slots[freeSlot] = SPadSlot{controller, instance};
    attached[freeSlot].store(true);
}

// Accepts an empty slot, which lets CloseAllPads run over the whole table and be called again. The
// index is not checked here.
void CloseSlot(int slot)
{
    if (slots[slot].controller)
        SDL_GameControllerClose(slots[slot].controller);
    slots[slot] = SPadSlot();
    attached[slot].store(false);
}

std::int16_t FlipAxis(Sint16 value)
{
    // SDL's y points down; -(-32768) does not fit and becomes 32767.
    return static_cast<std::int16_t>(std::min(32767, -static_cast<int>(value)));
}

std::uint8_t TriggerByte(Sint16 value)
{
    // Negative values are clamped first, or the narrowing cast would wrap them. Multiplying before
    // dividing keeps the precision: 16384 gives 4177920 / 32767 = 127, and 32767 gives exactly
    // 255.
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value), 0, 32767) * 255 / 32767);
}

} // namespace

bool IsPadAttached(int slot)
{
    return ValidSlot(slot) && attached[slot].load();
}

bool ReadPadState(int slot, SGamepadState& state)
{
    if (!ValidSlot(slot) || !slots[slot].controller)
        return false;
    SDL_GameController* pad = slots[slot].controller;
    // SDL may know that the device is gone before its removal event has been handled; until then
    // the slot stays taken but reads fail.
    if (!SDL_GameControllerGetAttached(pad))
        return false;

    struct SButton {
        SDL_GameControllerButton button;
        std::uint16_t bit;
    };
    static constexpr SButton kButtons[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
        {SDL_CONTROLLER_BUTTON_START, kPadStart},
        {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kPadA},
        {SDL_CONTROLLER_BUTTON_B, kPadB},
        {SDL_CONTROLLER_BUTTON_X, kPadX},
        {SDL_CONTROLLER_BUTTON_Y, kPadY},
    };
    // Reset only after the checks, so a failed read leaves the caller's state as it was. The loop
    // below only sets bits and needs to start from zero.
    state = SGamepadState();
    for (const SButton& button : kButtons) {
        if (SDL_GameControllerGetButton(pad, button.button))
            state.buttons |= button.bit;
    }
    state.leftTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = TriggerByte(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state.thumbLX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    state.thumbLY = FlipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY));
    state.thumbRX = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    state.thumbRY = FlipAxis(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

void HandlePadEvent(const SDL_Event& event)
{
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        OpenDevice(event.cdevice.which); // a device index
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        for (int i = 0; i < kMaxPads; ++i) {
            if (slots[i].controller && slots[i].instance == event.cdevice.which) // an instance id
                CloseSlot(i);
        }
    }
}

void OpenAttachedPads()
{
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i)
        OpenDevice(i);
}

void CloseAllPads()
{
    for (int i = 0; i < kMaxPads; ++i)
        CloseSlot(i);
}

} // namespace Platform
