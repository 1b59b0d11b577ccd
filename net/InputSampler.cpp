/*
 * Turns one state of the controls into one input record, through a pad path or a
 * keyboard-and-mouse path that Sample chooses anew on each call. Both paths share the stored
 * facing, which carries over when a call gives no new direction, so a record depends on the
 * samples before it until Reset. Angles are wrapped before they are packed as halves.
 */
#include "net/InputSampler.h"

#include "core/math/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesPerRadian = 57.29577951308232f;

// The negated test also sends NaN to 0. Rounding is to nearest: 0.5 gives 127.5 and so 128, while
// 0.001 gives 0.
std::uint8_t AmountByte(float amount)
{
    if (!(amount > 0.0f))
        return 0;
    return static_cast<std::uint8_t>(std::lround(std::min(amount, 1.0f) * 255.0f));
}

} // namespace

float WrapCompassDegrees(float degrees)
{
    // fmod of an infinity is NaN, which would pass both range tests below and could stay in the
    // stored facing.
    if (!std::isfinite(degrees))
        return 0.0f;
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
    // becomes -90, and -180 becomes 180.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180.0f)
        wrapped -= 360.0f;
    else if (wrapped <= -180.0f)
        wrapped += 360.0f;
    return wrapped;
}

bool IsBindingRowHeld(const SControlsState& controls, const SKeyBindings& bindings, int row)
{
    if (row < 1 || row >= SKeyBindings::kRowCount)
        return false;
    const std::int32_t code = bindings.code[row];
    if (bindings.kind[row] == SKeyBindings::kKindMouse)
        return code >= 1 && code <= 3 && controls.mouseButtons[code];
    if (bindings.kind[row] != SKeyBindings::kKindKey || code <= 0 || code >= 256)
        return false;
    return controls.keys.test(static_cast<std::size_t>(code));
}

void CInputSampler::Reset()
{
    facing = 0.0f;
    mouseAiming = false;
}

SPlayerInput CInputSampler::Sample(const SControlsState& controls, const SKeyBindings& bindings)
{
    return controls.usingPad ? SamplePad(controls) : SampleKeyboardMouse(controls, bindings);
}

SPlayerInput CInputSampler::SamplePad(const SControlsState& controls)
{
    SPlayerInput input;
    const float move = WrapCompassDegrees(controls.moveAngle);
    const float fire = WrapCompassDegrees(controls.fireAngle);
    input.moveAngle = FloatToHalf(move);
    input.moveAmount = AmountByte(controls.moveMagnitude);
    input.fireAngle = FloatToHalf(fire);
    input.fireAmount = AmountByte(controls.fireMagnitude);
    // The raw stick value is compared here, but the move test uses the rounded byte, so a push too
    // small to be sent does not turn the player.
    if (controls.fireMagnitude > kFacingFireThreshold)
        facing = fire;
    else if (input.moveAmount > 0)
        facing = move;
    input.facingAngle = FloatToHalf(facing);
    mouseAiming = false;
    return input;
}

SPlayerInput CInputSampler::SampleKeyboardMouse(const SControlsState& controls, const SKeyBindings& bindings)
{
    SPlayerInput input;
    // Rows 1-4: up, down, left, right on the screen.
    float x = 0.0f;
    float z = 0.0f;
    if (IsBindingRowHeld(controls, bindings, 1))
        z += 1.0f;
    if (IsBindingRowHeld(controls, bindings, 2))
        z -= 1.0f;
    if (IsBindingRowHeld(controls, bindings, 3))
        x -= 1.0f;
    if (IsBindingRowHeld(controls, bindings, 4))
        x += 1.0f;
    if (x != 0.0f || z != 0.0f) {
        // With x as the first argument, atan2 measures from up the screen: up and left give -45,
        // and a yaw of 90 makes that 45. Opposite keys cancel to no movement.
        input.moveAngle = FloatToHalf(WrapCompassDegrees(std::atan2(x, z) * kDegreesPerRadian + controls.cameraYaw));
        input.moveAmount = AmountByte(IsBindingRowHeld(controls, bindings, 5) ? kWalkAmount : 1.0f);
    }

    if (controls.hasAimPoint) {
        const float dx = controls.aimPoint.x - controls.playerPosition.x;
        const float dz = controls.aimPoint.z - controls.playerPosition.z;
        // The cursor right on the player leaves the facing as it was.
        if (std::isfinite(dx) && std::isfinite(dz) && (dx != 0.0f || dz != 0.0f))
            facing = WrapCompassDegrees(std::atan2(dx, dz) * kDegreesPerRadian);
    }
    input.facingAngle = FloatToHalf(facing);
    input.flags |= SPlayerInput::kFlagMouseAim;
    mouseAiming = true;

    for (int row = SPlayerInput::kFirstButtonRow; row < SKeyBindings::kRowCount; ++row)
        if (IsBindingRowHeld(controls, bindings, row))
            input.buttons = static_cast<std::uint16_t>(input.buttons | (1u << (row - SPlayerInput::kFirstButtonRow)));
    if (IsBindingRowHeld(controls, bindings, SPlayerInput::kFirstButtonRow)) {
        // Copies the packed facing, so this must come after facingAngle is set above.
        input.fireAngle = input.facingAngle;
        input.fireAmount = 255;
    }
    return input;
}
