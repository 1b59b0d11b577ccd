/*
 * Checks two lossy ways to pack a vector: three 16-bit numbers in hundredths, and a single 32-bit
 * word with 11 bits each for x and z and 10 for y. The first cuts toward zero and stops at 320
 * either way; the second rounds down and covers -32 up to just below 32. Both must turn NaN into
 * the packed form of zero.
 */
#include "game/session/VectorPacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(VectorPacking, ShortClampsAndTruncates)
{
    struct SCase {
        float value;
        std::int16_t packed;
    };
    // 0.019 is 1.9 hundredths and packs to 1, and -0.019 to -1, so the fraction is dropped on both
    // sides of zero.
    const SCase cases[] = {
        {0.0f, 0},       {1.5f, 150},       {-1.5f, -150},      {0.019f, 1},     {-0.019f, -1},
        {320.0f, 32000}, {320.5f, 32000},   {-1.0e6f, -32000},  {kNaN, 0},
        {std::numeric_limits<float>::infinity(), 32000},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.value);
        // 7 is none of the expected values, so a component that was not written shows.
        std::int16_t out[3] = {7, 7, 7};
        PackVector3Short({c.value, -c.value, c.value}, out);
        EXPECT_EQ(out[0], c.packed);
        EXPECT_EQ(out[1], std::isnan(c.value) ? 0 : -c.packed);
        EXPECT_EQ(out[2], c.packed);
    }
    const std::int16_t in[3] = {150, -32000, 1};
    const CVector3 v = UnpackVector3Short(in);
    EXPECT_FLOAT_EQ(v.x, 1.5f);
    EXPECT_FLOAT_EQ(v.y, -320.0f);
    EXPECT_FLOAT_EQ(v.z, 0.01f);
}

// x and z have steps of 1/32, y of 1/16: a value comes back at or below itself
// and within one step, in its own bits.
TEST(VectorPacking, Packed32RoundTripWithinOneStep)
{
    // 0.37 is no multiple of either step, so the values fall at varying points between two steps.
    for (float value = -32.0f; value < 32.0f; value += 0.37f) {
        SCOPED_TRACE(value);
        const CVector3 back = UnpackVector3Packed32(PackVector3Packed32({value, value, value}));
        EXPECT_LE(back.x, value);
        EXPECT_GT(back.x, value - 1.0f / 32.0f);
        EXPECT_LE(back.y, value);
        EXPECT_GT(back.y, value - 1.0f / 16.0f);
        EXPECT_EQ(back.z, back.x);
    }
    // Three different values that lie exactly on a step, which would show components changing
    // places.
    const CVector3 mixed = UnpackVector3Packed32(PackVector3Packed32({1.0f, -2.0f, 3.0f}));
    EXPECT_EQ(mixed.x, 1.0f);
    EXPECT_EQ(mixed.y, -2.0f);
    EXPECT_EQ(mixed.z, 3.0f);
}

TEST(VectorPacking, Packed32EndsClampsAndNaN)
{
    struct SCase {
        float value;
        std::uint32_t xStep;
        std::uint32_t yStep;
    };
    // The largest float below 32 must stay in the last step, 2047. One step more would be 2048,
    // which needs a twelfth bit and would run into the neighbouring component.
    const float belowTop = std::nextafter(32.0f, 0.0f);
    const SCase cases[] = {
        {-32.0f, 0, 0},     {belowTop, 2047, 1023}, {32.0f, 2047, 1023},  {1000.0f, 2047, 1023},
        {-1000.0f, 0, 0},   {0.0f, 1024, 512},      {kNaN, 1024, 512},
        {-std::numeric_limits<float>::infinity(), 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.value);
        const std::uint32_t packed = PackVector3Packed32({c.value, c.value, c.value});
        EXPECT_EQ(packed & 0x7FFu, c.xStep);
        EXPECT_EQ((packed >> 11) & 0x7FFu, c.xStep);
        EXPECT_EQ(packed >> 22, c.yStep);
    }
    // A step unpacks to its lower end, so even all ones stay one step below 32.
    const CVector3 top = UnpackVector3Packed32(0xFFFFFFFFu);
    EXPECT_EQ(top.x, 32.0f - 1.0f / 32.0f);
    EXPECT_EQ(top.y, 32.0f - 1.0f / 16.0f);
    const CVector3 bottom = UnpackVector3Packed32(0);
    EXPECT_EQ(bottom.x, -32.0f);
    EXPECT_EQ(bottom.y, -32.0f);
}

} // namespace
