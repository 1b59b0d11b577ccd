/*
 * Checks the player input record that a client sends: angles packed as 16-bit half floats, stick
 * amounts as bytes, and buttons as a bit mask. One test feeds raw halves to the angle getters, the
 * other writes a record to bytes and reads it back.
 */
#include "game/session/PlayerInput.h"

#include "core/math/MathUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Halves a client could send: NaN and infinities must not reach the server's
// velocities, nor angles of many turns.
TEST(PlayerInput, AnglesReadAsZeroWhenNotFiniteOrBeyondAFullTurn)
{
    struct SCase {
        std::uint16_t half;
        float degrees;
    };
    // A full turn either way is still accepted; 362 and -400 read as 0. The raw halves are both
    // infinities, two NaNs, the largest finite half (65504) and the smallest positive one, which
    // is tiny but valid and so comes back unchanged.
    const SCase cases[] = {
        {FloatToHalf(90.0f), 90.0f},   {FloatToHalf(-180.0f), -180.0f}, {FloatToHalf(360.0f), 360.0f},
        {FloatToHalf(-360.0f), -360.0f}, {FloatToHalf(362.0f), 0.0f},   {FloatToHalf(-400.0f), 0.0f},
        {0x7C00, 0.0f},                 {0xFC00, 0.0f},                  {0x7E00, 0.0f},
        {0xFFFF, 0.0f},                 {0x7BFF, 0.0f},                  {0x0001, HalfToFloat(0x0001)},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.half);
        SPlayerInput input;
        input.moveAngle = input.facingAngle = input.fireAngle = c.half;
        EXPECT_EQ(input.GetMoveAngle(), c.degrees);
        EXPECT_EQ(input.GetFacingAngle(), c.degrees);
        EXPECT_EQ(input.GetFireAngle(), c.degrees);
        EXPECT_EQ(input.GetMoveStick().GetAngle(), c.degrees);
    }
}

TEST(PlayerInput, WireLayoutAndAccessors)
{
    SPlayerInput input;
    input.buttons = 0x8001;
    input.fireAngle = FloatToHalf(45.0f);
    input.moveAngle = FloatToHalf(-90.0f);
    input.facingAngle = FloatToHalf(180.0f);
    input.moveAmount = 255;
    input.fireAmount = 51;
    input.flags = SPlayerInput::kFlagMouseAim;

    std::uint8_t bytes[SPlayerInput::kSize];
    input.Write(bytes);
    // Fields are little-endian, with the fire angle before the move angle: 0x8001 gives 01 80, 45
    // degrees is half 0x51A0 and gives A0 51, -90 is 0xD5A0 and 180 is 0x59A0.
    const std::uint8_t expected[SPlayerInput::kSize] = {0x01, 0x80, 0xA0, 0x51, 0xA0, 0xD5, 0xA0, 0x59, 255, 51, 1, 0};
    for (std::size_t i = 0; i < SPlayerInput::kSize; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;

    SPlayerInput back;
    // One byte short is refused, and the target keeps its defaults instead of being half filled.
    EXPECT_FALSE(back.Read(bytes, SPlayerInput::kSize - 1));
    EXPECT_EQ(back, SPlayerInput());
    ASSERT_TRUE(back.Read(bytes, SPlayerInput::kSize));
    EXPECT_EQ(back, input);
    EXPECT_EQ(back.GetMoveAmount(), 1.0f);
    // Amounts are bytes over 255: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(back.GetFireAmount(), 0.2f);
    EXPECT_EQ(back.GetFireStick().GetAmount(), back.GetFireAmount());
    EXPECT_TRUE(back.IsMouseAiming());
    // Bit n is key-binding row 6 + n.
    EXPECT_TRUE(back.IsBindingHeld(6));
    // 0x8001 has bits 0 and 15 set, which are rows 6 and 21. Rows 5 and 22 lie just outside the 16
    // bits and must read as not held.
    EXPECT_FALSE(back.IsBindingHeld(7));
    EXPECT_TRUE(back.IsBindingHeld(21));
    EXPECT_FALSE(back.IsBindingHeld(5));
    EXPECT_FALSE(back.IsBindingHeld(22));
}

} // namespace
