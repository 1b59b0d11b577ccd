/*
 * Checks the parts of the input code that work on plain values, with no manager or device behind
 * them. The event record and the bit test are called directly, while the stick conversion and the
 * gamepad button mask run through tables of inputs and expected results.
 */
#include "core/input/InputDevices.h"
#include "core/input/InputEvent.h"
#include "core/input/InputManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

namespace {

std::uint32_t Bit(int button)
{
    return 1u << button;
}

TEST(InputEventTest, DefaultIsZeroAndSetKeepsPayload)
{
    SInputEvent event;
    EXPECT_EQ(event.kind, EV_NONE);
    event.payload[2] = 7;
    event.Set(EV_LOGIC_EVENT, 1, 2);
    EXPECT_EQ(event.kind, EV_LOGIC_EVENT);
    EXPECT_EQ(event.data0, 1);
    EXPECT_EQ(event.data1, 2);
    EXPECT_EQ(event.payload[2], 7);
}

TEST(InputHelpersTest, TestBitWrapsAndDeadZone)
{
    EXPECT_TRUE(TestBit(0x2u, 1));
    // The bit index wraps at 32: 33 reads bit 1, which is set in 0x2.
    EXPECT_TRUE(TestBit(0x2u, 33));
    EXPECT_FALSE(TestBit(0x2u, 2));
    EXPECT_TRUE(TestBit(0x80000000u, 31));
    EXPECT_FLOAT_EQ(GetStickDeadZone(), 0.25f);
}

TEST(PadRecordTest, StickCompassAnglesAndMagnitudes)
{
    struct SCase {
        float x, y, angle, magnitude;
    };
    // Angles run clockwise from straight up, so x = 1 gives 90. The magnitude is not clamped: a
    // full diagonal gives the square root of 2.
    const SCase cases[] = {
        {1.0f, 0.0f, 90.0f, 1.0f},    {0.0f, 1.0f, 0.0f, 1.0f},   {-1.0f, 0.0f, 270.0f, 1.0f},
        {0.0f, -1.0f, 180.0f, 1.0f},  {0.0f, 0.0f, 0.0f, 0.0f},   {1.0f, 1.0f, 45.0f, 1.41421356f},
        {-1.0f, 1.0f, 315.0f, 1.41421356f},
    };
    for (const SCase& test : cases) {
        // Both start at a value no case expects, so an output left unwritten fails.
        float angle = -1.0f;
        float magnitude = -1.0f;
        StickToCompass(test.x, test.y, angle, magnitude);
        EXPECT_NEAR(angle, test.angle, 1e-4f) << test.x << ", " << test.y;
        EXPECT_NEAR(magnitude, test.magnitude, 1e-5f) << test.x << ", " << test.y;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 360.0f);
    }
}

TEST(PadRecordTest, ButtonMaskFollowsTheTable)
{
    struct SCase {
        std::uint16_t buttons;
        std::uint8_t leftTrigger, rightTrigger;
        std::uint32_t mask;
    };
    // A trigger counts as pressed from 127 up; 126 does not. Triggers set BUTTON_LS and BUTTON_RS,
    // thumb clicks BUTTON_LT and BUTTON_RT.
    const SCase cases[] = {
        {0, 126, 126, 0},
        {0, 127, 0, Bit(BUTTON_LS)},
        {0, 0, 255, Bit(BUTTON_RS)},
        {Platform::kPadLeftThumb, 0, 0, Bit(BUTTON_LT)},
        {Platform::kPadRightThumb, 0, 0, Bit(BUTTON_RT)},
        {Platform::kPadRightShoulder, 0, 0, Bit(BUTTON_RB)},
        {Platform::kPadLeftShoulder, 0, 0, Bit(BUTTON_LB)},
        {Platform::kPadA | Platform::kPadY | Platform::kPadStart | Platform::kPadBack, 0, 0,
         Bit(BUTTON_A) | Bit(BUTTON_Y) | Bit(BUTTON_START) | Bit(BUTTON_BACK)},
        {Platform::kPadDpadUp | Platform::kPadDpadRight, 0, 0, Bit(BUTTON_UP) | Bit(BUTTON_RIGHT)},
    };
    for (const SCase& test : cases) {
        Platform::SGamepadState state;
        state.buttons = test.buttons;
        state.leftTrigger = test.leftTrigger;
        state.rightTrigger = test.rightTrigger;
        EXPECT_EQ(GamepadButtonMask(state), test.mask) << std::hex << test.buttons;
    }
}

} // namespace
