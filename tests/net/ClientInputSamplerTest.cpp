/*
 * Feeds hand-built control states and a binding table to CInputSampler::Sample and checks the
 * packed SPlayerInput that comes back. Angles are expected in degrees wrapped around 180 and
 * stored as half floats, stick and key strength as a byte, and held rows as bits. The sampler
 * remembers its last facing between calls, so tests that need a known facing take one sample to
 * set it and a later one to check it. Pad, keyboard, cursor and binding cases are kept apart, each
 * with its own sampler.
 */
#include "net/InputSampler.h"

#include "core/math/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

SKeyBindings DefaultBindings()
{
    SKeyBindings bindings;
    bindings.Reset();
    return bindings;
}

float Angle(std::uint16_t half) { return HalfToFloat(half); }

TEST(ClientInputSamplerTest, PadSticksGiveMoveFireAndAFacingThatFallsBackInOrder)
{
    struct SRow {
        const char* what;
        float move, moveMagnitude, fire, fireMagnitude;
        float facing; // expected, after a first sample that faced 30
    };
    // The threshold is strict: 0.3 on the fire stick takes the facing, exactly 0.25 leaves it to
    // the move stick. Angles past 180 come back wrapped, so 200 is expected as 200 - 360 = -160.
    const SRow rows[] = {
        {"fire stick past 0.25 wins", 90.0f, 1.0f, 200.0f, 0.3f, -160.0f},
        {"fire stick at 0.25 is not enough", 90.0f, 1.0f, 200.0f, 0.25f, 90.0f},
        {"moving without firing faces the move", 270.0f, 0.5f, 0.0f, 0.0f, -90.0f},
        {"idle keeps the last facing", 270.0f, 0.0f, 0.0f, 0.1f, 30.0f},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh sampler per row keeps the facing remembered from one row out of the next.
        CInputSampler sampler;
        SControlsState controls;
        controls.usingPad = true;
        controls.fireAngle = 30.0f;
        controls.fireMagnitude = 1.0f;
        // Leaves 30 as the remembered facing. Without this sample the idle row could not tell a
        // kept facing from a default one.
        sampler.Sample(controls, DefaultBindings());

        controls.moveAngle = row.move;
        controls.moveMagnitude = row.moveMagnitude;
        controls.fireAngle = row.fire;
        controls.fireMagnitude = row.fireMagnitude;
        const SPlayerInput input = sampler.Sample(controls, DefaultBindings());
        EXPECT_FLOAT_EQ(Angle(input.facingAngle), row.facing);
        // Amounts travel in steps of 1/255, so rounding can be off by about 0.002: 0.5 becomes
        // 128/255 = 0.50196.
        EXPECT_NEAR(input.GetMoveAmount(), row.moveMagnitude, 0.003f);
        EXPECT_NEAR(input.GetFireAmount(), row.fireMagnitude, 0.003f);
        EXPECT_FALSE(input.IsMouseAiming());
        EXPECT_FALSE(sampler.IsMouseAiming());
    }
}

TEST(ClientInputSamplerTest, PadMagnitudeInACornerIsClampedAndAnglesStayInBounds)
{
    CInputSampler sampler;
    SControlsState controls;
    controls.usingPad = true;
    controls.moveAngle = 315.0f;
    // Both axes at full deflection give about the square root of 2. Unclamped, 1.414 * 255 is
    // about 360, more than a byte holds.
    controls.moveMagnitude = 1.414f;
    controls.fireAngle = NAN;
    controls.fireMagnitude = 1.0f;
    const SPlayerInput input = sampler.Sample(controls, DefaultBindings());
    EXPECT_EQ(input.moveAmount, 255);
    EXPECT_FLOAT_EQ(input.GetMoveAngle(), -45.0f);
    // A broken stick angle travels as 0, never as a NaN.
    EXPECT_FLOAT_EQ(input.GetFireAngle(), 0.0f);
    // Fire magnitude 1 still wins the facing, so the result is the cleaned 0 and not the move
    // stick's -45.
    EXPECT_FLOAT_EQ(input.GetFacingAngle(), 0.0f);
}

TEST(ClientInputSamplerTest, KeyboardRowsMoveRelativeToTheCameraAndWalkHalvesTheAmount)
{
    struct SRow {
        const char* what;
        std::vector<int> keys;
        float yaw;
        float angle;
        std::uint8_t amount;
    };
    // Camera yaw is added to the key direction and the sum wrapped: down is 180, plus 90 gives
    // 270, expected as -90. Walking halves 255 to 127.5, which rounds to 128.
    const SRow rows[] = {
        {"up", {0x57}, 0.0f, 0.0f, 255},
        {"right", {0x44}, 0.0f, 90.0f, 255},
        {"down left", {0x53, 0x41}, 0.0f, -135.0f, 255},
        {"up turned by the camera", {0x57}, 100.0f, 100.0f, 255},
        {"down turned past 180 wraps", {0x53}, 90.0f, -90.0f, 255},
        {"walk", {0x57, 0x10}, 0.0f, 0.0f, 128},
        {"opposite keys cancel", {0x57, 0x53}, 0.0f, 0.0f, 0},
        {"walk alone does not move", {0x10}, 0.0f, 0.0f, 0},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        CInputSampler sampler;
        SControlsState controls;
        controls.cameraYaw = row.yaw;
        for (int key : row.keys)
            controls.keys.set(static_cast<std::size_t>(key));
        const SPlayerInput input = sampler.Sample(controls, DefaultBindings());
        EXPECT_NEAR(input.GetMoveAngle(), row.angle, 0.1f);
        EXPECT_EQ(input.moveAmount, row.amount);
        // The flag is expected even though this test never supplies an aim point.
        EXPECT_TRUE(input.IsMouseAiming());
    }
}

TEST(ClientInputSamplerTest, TheCursorsGroundPointSetsTheFacingAndShootingFiresAlongIt)
{
    CInputSampler sampler;
    SControlsState controls;
    controls.hasAimPoint = true;
    controls.playerPosition = CVector3(2.0f, 0.0f, 3.0f);
    // The offset from the player is x 0, z -4, which gives 180 degrees because angle 0 points
    // along +z. The height difference of 5 must not matter.
    controls.aimPoint = CVector3(2.0f, 5.0f, -1.0f); // straight down the screen
    controls.mouseButtons[1] = true;                   // row 6: left mouse button
    SPlayerInput input = sampler.Sample(controls, DefaultBindings());
    EXPECT_FLOAT_EQ(input.GetFacingAngle(), 180.0f);
    // The direction the brain builds from the angle points at the cursor.
    const float radians = input.GetFacingAngle() * 3.14159265f / 180.0f;
    EXPECT_NEAR(std::sin(radians), 0.0f, 1e-3f);
    EXPECT_NEAR(std::cos(radians), -1.0f, 1e-3f);
    EXPECT_EQ(input.fireAmount, 255);
    // Compares the stored half-float bits, so both angles must be exactly the same value.
    EXPECT_EQ(input.fireAngle, input.facingAngle);
    EXPECT_TRUE(input.IsBindingHeld(6));
    EXPECT_TRUE(sampler.IsMouseAiming());

    // The cursor on the player, or no ground point, keeps the facing; no fire without row 6.
    controls.mouseButtons[1] = false;
    // A zero offset has no direction; computing an angle from it would typically turn the player
    // to 0 instead of keeping 180.
    controls.aimPoint = controls.playerPosition;
    input = sampler.Sample(controls, DefaultBindings());
    EXPECT_FLOAT_EQ(input.GetFacingAngle(), 180.0f);
    controls.hasAimPoint = false;
    input = sampler.Sample(controls, DefaultBindings());
    EXPECT_FLOAT_EQ(input.GetFacingAngle(), 180.0f);
    EXPECT_EQ(input.fireAmount, 0);
    EXPECT_EQ(input.buttons, 0);
}

TEST(ClientInputSamplerTest, ButtonBitsFollowTheProfilesBindings)
{
    SKeyBindings bindings = DefaultBindings();
    // Row 21 moved to the middle mouse button, row 7 to a key no one holds.
    bindings.code[21] = 2;
    // The kind decides how a code is read: 2 is the middle button here, but the right button when
    // read as a key.
    bindings.kind[21] = SKeyBindings::kKindMouse;
    bindings.code[7] = 0x70;
    // Broken rows never read outside the key table.
    bindings.code[8] = 300;
    bindings.code[9] = -4;
    bindings.code[11] = 9;
    bindings.kind[11] = SKeyBindings::kKindMouse;
    // Neither a key nor a mouse kind. Its code is held below, so treating an unknown kind as a key
    // would set bit 6.
    bindings.kind[12] = 7;

    CInputSampler sampler;
    SControlsState controls;
    controls.mouseButtons[2] = true;
    controls.keys.set(0x45);           // E: row 7's default, no longer bound
    controls.keys.set(0x02);           // row 10's default: the right button as a key
    controls.keys.set(0x09);           // row 12's default code under a broken kind
    for (int key = 0x31; key <= 0x36; ++key)
        controls.keys.set(static_cast<std::size_t>(key)); // rows 13-18
    const SPlayerInput input = sampler.Sample(controls, bindings);
    // Row r owns bit r - 6: row 10 gives 0x10, rows 13-18 give 0x1F80 and row 21 the top bit
    // 0x8000, together 0x9F90.
    const std::uint16_t expected = (1u << (10 - 6)) | (0x3Fu << (13 - 6)) | (1u << (21 - 6));
    EXPECT_EQ(input.buttons, expected);
    // Rows 0 and 22 lie just outside the rows 6-21 that fill the sixteen bits, so they are asked
    // for directly.
    EXPECT_FALSE(IsBindingRowHeld(controls, bindings, 0));
    EXPECT_FALSE(IsBindingRowHeld(controls, bindings, 22));
}

} // namespace
