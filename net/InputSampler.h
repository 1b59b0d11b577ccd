#pragma once
// One input record per client step from the controls. Angles are compass
// degrees (0 up the screen, 90 right), so an angle a points along
// (sin a, 0, cos a) as the player's brain reads it; they are kept within
// (-180, 180] so that the record's halves stay within their bounds.
//
// Pad: move is the left stick, fire the right; facing is the fire angle
// while the fire stick passes 0.25, else the move angle while moving, else
// the last facing. Keyboard and mouse: move from binding rows 1-4 turned by
// the camera's yaw (amount 1, half with row 5 held), facing towards the
// cursor's point on the ground, fire 1 while row 6 is held; rows 6-21 set
// the button bits.

#include "game/session/PlayerInput.h"
#include "game/session/ProfileData.h"
#include "net/ClientServices.h"

class CInputSampler {
public:
    static constexpr float kFacingFireThreshold = 0.25f;
    static constexpr float kWalkAmount = 0.5f;

    SPlayerInput Sample(const SControlsState& controls, const SKeyBindings& bindings);

    // The last sampled keyboard-and-mouse record aimed with the mouse.
    bool IsMouseAiming() const { return mouseAiming; }
    float GetFacing() const { return facing; }
    void Reset();

private:
    SPlayerInput SamplePad(const SControlsState& controls);
    SPlayerInput SampleKeyboardMouse(const SControlsState& controls, const SKeyBindings& bindings);

    float facing = 0.0f;
    bool mouseAiming = false;
};

// Whether a binding row (1-21) is held: a virtual key for kind 0, a mouse
// button for kind 1; anything out of range is not.
bool IsBindingRowHeld(const SControlsState& controls, const SKeyBindings& bindings, int row);
// An angle in degrees into (-180, 180]; 0 for one that is not finite.
float WrapCompassDegrees(float degrees);
