/*
 * Checks scalar helpers: angle wrapping, rounding, clamping, alignment, half-float decoding and
 * colour packing. Several tests walk a table of inputs and expected results, with the stress on
 * NaN, infinities, values past the integer range and ties. The half-float test compares against a
 * second decoder written here from the format's definition. The tests share no mutable state, so
 * they can run in any order.
 */
#include "core/math/MathUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(MathUtils, WrapAngleStaysInOneTurn)
{
    struct Case {
        float x;
        float expected;
    };
    const Case cases[] = {
        {-0.5f, TWO_PI - 0.5f}, {7.0f, 7.0f - TWO_PI}, {0.0f, 0.0f},     {PI, PI},
        {TWO_PI, 0.0f},         {-TWO_PI, 0.0f}, // exact negative turns land on 0, not on 2pi
        {-2.0f * TWO_PI, 0.0f}, {3.0f * TWO_PI + 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const float r = WrapAngle(c.x);
        EXPECT_GE(r, 0.0f) << c.x;
        EXPECT_LT(r, TWO_PI) << c.x;
        // Compared as headings: a hair below a full turn is next to 0.
        const float apart = std::fabs(r - c.expected);
        // For an expected 0, a result one float below 2pi gives apart of almost 2pi, but TWO_PI -
        // apart is under 1e-6 and passes.
        EXPECT_LT(std::fmin(apart, TWO_PI - apart), 2e-6f) << "x = " << c.x;
    }
    // The circular distance above would also accept a value just under a full turn, so the exact 0
    // is pinned here.
    EXPECT_EQ(WrapAngle(-TWO_PI), 0.0f);

    // Rounding next to a whole turn must not leave [0, 2pi) either.
    for (float x : {-1e-9f, -1e-7f, TWO_PI - 1e-7f, std::nextafter(TWO_PI, 0.0f), 1e6f, -1e6f, 12345.678f}) {
        // Floats near 2pi are about 5e-7 apart, so -1e-9 + 2pi rounds to 2pi itself; adding one
        // turn is not enough to stay below the bound.
        const float r = WrapAngle(x);
        EXPECT_GE(r, 0.0f) << x;
        EXPECT_LT(r, TWO_PI) << x;
    }
}

TEST(MathUtils, WrapAngle360StaysInOneTurn)
{
    EXPECT_FLOAT_EQ(WrapAngle360(370.0f), 10.0f);
    EXPECT_FLOAT_EQ(WrapAngle360(-90.0f), 270.0f);
    EXPECT_FLOAT_EQ(WrapAngle360(-360.0f), 0.0f);
    EXPECT_FLOAT_EQ(WrapAngle360(360.0f), 0.0f);
    EXPECT_FLOAT_EQ(WrapAngle360(359.5f), 359.5f);
    EXPECT_LT(WrapAngle360(-1e-6f), 360.0f);
}

TEST(MathUtils, AngleDifferenceTakesTheShortWay)
{
    struct Case {
        float a;
        float b;
        float expected;
    };
    // The sign gives the direction from a to b: for 3 and -3 the plain difference is -6, and one
    // added turn makes it about 0.283.
    const Case cases[] = {
        {0.1f, TWO_PI, -0.1f},        // b loses one turn
        {3.0f, -3.0f, TWO_PI - 6.0f}, // b gains one turn
        {0.0f, PI, PI},               // exactly half a turn stays positive when a < b
        {PI, 0.0f, -PI},
        {1.0f, 1.0f, 0.0f},
        {0.0f, 5.0f * TWO_PI + 0.5f, 0.5f},
        {-7.0f * TWO_PI, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AngleDifference(c.a, c.b), c.expected, 2e-5f) << c.a << " -> " << c.b;
}

TEST(MathUtils, AngleDifferenceEndsForExtremeInput)
{
    // Values whose float spacing exceeds a turn, or that are far apart, or
    // not finite: the result is bounded and the call returns.
    const float pairs[][2] = {{2e8f, 2e8f + 16.0f}, {0.0f, 1e30f}, {-1e30f, 1e30f}, {1e9f, -3.0f}};
    // Neighbouring floats at 2e8 are 16 apart, so adding or subtracting 2pi there changes nothing,
    // and a loop that steps by one turn would never end.
    for (const auto& p : pairs) {
        const float d = AngleDifference(p[0], p[1]);
        EXPECT_GE(d, -PI - 1e-5f);
        EXPECT_LE(d, PI + 1e-5f);
    }
    EXPECT_EQ(AngleDifference(kNaN, 0.0f), 0.0f);
    EXPECT_EQ(AngleDifference(0.0f, kInf), 0.0f);
}

TEST(MathUtils, LerpAngleFollowsTheShorterArc)
{
    // The short way from 0.1 to 2pi - 0.1 is -0.2, through zero, so halfway is 0 and not pi. In
    // the next case a quarter of +0.4 lands on 2pi, which has to come back as 0.
    EXPECT_NEAR(LerpAngle(0.1f, TWO_PI - 0.1f, 0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(LerpAngle(TWO_PI - 0.1f, 0.3f, 0.25f), 0.0f, 1e-5f);
    EXPECT_NEAR(LerpAngle(1.0f, 2.0f, 0.5f), 1.5f, 1e-6f);
    EXPECT_NEAR(LerpAngle(1.0f, 2.0f, 0.0f), 1.0f, 1e-6f);
}

TEST(MathUtils, Rounding)
{
    // Halves go away from zero, values beyond the int range saturate, and NaN gives 0.
    const std::pair<float, int> toInt[] = {{2.5f, 3}, {-2.5f, -3}, {-0.4f, 0}, {0.49f, 0}, {1.5f, 2}, {-1.5f, -2},
                                           {1e20f, INT_MAX}, {-1e20f, INT_MIN}, {kNaN, 0}};
    for (const auto& [x, expected] : toInt)
        EXPECT_EQ(RoundToInt(x), expected) << x;

    // Negative values give 0, but large ones do not saturate as they do in the signed version: the
    // low 32 bits remain, which are 0 for 1e30.
    const std::pair<float, std::uint32_t> toUnsigned[] = {
        {-0.7f, 0u}, {0.5f, 1u}, {2.5f, 3u}, {2.49f, 2u}, {-3.0f, 0u}, {kNaN, 0u}, {kInf, 0u},
        {4294967808.0f, 512u}, // the low 32 bits of 2^32 + 512
        {1e30f, 0u},
    };
    for (const auto& [x, expected] : toUnsigned)
        EXPECT_EQ(RoundToUnsigned(x), expected) << x;

    EXPECT_EQ(DoubleToUIntRounded(2.5), 3u);
    EXPECT_EQ(DoubleToUIntRounded(-0.2), 0u);
    EXPECT_EQ(DoubleToUIntRounded(4294967295.2), 4294967295u);
    EXPECT_EQ(SecondsToMilliseconds(1.0f / 30.0f), 33u);

    EXPECT_EQ(TruncateToInt(-2.9f), -2);
    EXPECT_EQ(TruncateToInt(3e9f), INT_MAX);
}

TEST(MathUtils, ClampAndMinMax)
{
    EXPECT_EQ(Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Clamp(-5.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(Clamp(0.5f, 1.0f, 0.0f), 1.0f); // lo wins when lo > hi
    EXPECT_EQ(Clamp(kNaN, 0.0f, 1.0f), 1.0f); // NaN takes the high bound
    EXPECT_EQ(ClampUnsigned(7u, 2u, 5u), 5u);
    EXPECT_EQ(ClampUnsigned(1u, 2u, 5u), 2u);

    // Ties return the second argument.
    EXPECT_TRUE(std::signbit(MaxFloat(0.0f, -0.0f)));
    // 0.0 and -0.0 compare equal, so only the sign bit shows which argument came back.
    EXPECT_FALSE(std::signbit(MinFloat(-0.0f, 0.0f)));
    EXPECT_EQ(MaxInt(3, 4), 4);
    EXPECT_EQ(MinUnsigned(3u, 4u), 3u);
    EXPECT_EQ(MaxUnsigned(3u, 4u), 4u);
}

TEST(MathUtils, CompareFloatsUsesTheTolerance)
{
    EXPECT_EQ(CompareFloats(1.0f, 1.000005f, GetEpsilon()), 0);
    EXPECT_EQ(CompareFloats(1.0f, 1.00002f, GetEpsilon()), -1);
    EXPECT_EQ(CompareFloats(1.00002f, 1.0f, GetEpsilon()), 1);
    // NaN also reports 0, so a result of 0 does not prove that the values are close.
    EXPECT_EQ(CompareFloats(kNaN, 1.0f, GetEpsilon()), 0);
}

TEST(MathUtils, IntegerHelpers)
{
    // The logarithm is rounded up, so 1025 gives 11. Inputs above 2^31 give 32, which is not a
    // valid shift count for a 32-bit value.
    const std::pair<std::uint32_t, int> log2Cases[] = {{0u, 0},     {1u, 0},      {2u, 1},          {3u, 2},
                                                       {1024u, 10}, {1025u, 11}, {0x80000000u, 31}, {0x80000001u, 32},
                                                       {0xFFFFFFFFu, 32}};
    for (const auto& [n, expected] : log2Cases)
        EXPECT_EQ(CeilLog2(n), expected) << n;

    const std::pair<int, int> align4[] = {{5, 8}, {8, 8}, {0, 0}, {1, 4}, {-4, -4}};
    for (const auto& [n, expected] : align4)
        EXPECT_EQ(AlignUp4(n), expected) << n;
    EXPECT_EQ(AlignUp32(33), 64);
    EXPECT_EQ(AlignUp32(64), 64);
    EXPECT_EQ(AlignUp32(1), 32);

    EXPECT_EQ(ByteToUnit(0x1FFu), 1.0f); // only the low byte counts
    EXPECT_EQ(ByteToUnit(0u), 0.0f);
    EXPECT_EQ(DegToRad(180.0f), PI);
    EXPECT_NEAR(RadToDeg(HALF_PI), 90.0f, 1e-5f);
}

// The exact value of a half by its definition, for comparison.
float ReferenceHalf(std::uint16_t h)
{
    const int sign = (h & 0x8000) ? -1 : 1;
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    // Exponent 0 holds zeros and subnormals, which have no implied leading 1: mantissa 1 is 2^-24.
    // Other halves add the 1 and remove a bias of 15, so 0x3C00 gives 1.0 * 2^0.
    if (exponent == 0)
        return static_cast<float>(sign * std::ldexp(static_cast<double>(mantissa), -24));
    return static_cast<float>(sign * std::ldexp(1.0 + mantissa / 1024.0, exponent - 15));
}

TEST(MathUtils, HalfToFloatIsExactForEveryFiniteHalf)
{
    // The counter is wider than 16 bits because a 16-bit one would wrap to 0 and never reach the
    // end.
    for (std::uint32_t h = 0; h < 0x10000u; ++h) {
        // Exponent 31 marks infinities and NaNs, which ReferenceHalf does not decode.
        if (((h >> 10) & 0x1F) == 0x1F)
            continue;
        const float value = HalfToFloat(static_cast<std::uint16_t>(h));
        ASSERT_EQ(value, ReferenceHalf(static_cast<std::uint16_t>(h))) << std::hex << h;
        // The equality above cannot tell -0.0 from 0.0, so 0x8000 needs this separate sign check.
        ASSERT_EQ(std::signbit(value), (h & 0x8000u) != 0) << std::hex << h;
    }
}

TEST(MathUtils, HalfToFloatSpecialValues)
{
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x7C00), kInf);
    EXPECT_EQ(HalfToFloat(0xFC00), -kInf);
    const float nan = HalfToFloat(0x7C01);
    EXPECT_TRUE(std::isnan(nan));
    std::uint32_t bits;
    // NaN never equals itself, so its bits are compared: payload 1 shifted left by 13 is 0x2000,
    // below the exponent bits 0x7F800000.
    std::memcpy(&bits, &nan, sizeof bits);
    EXPECT_EQ(bits, 0x7F802000u); // the payload moves to the top mantissa bits
}

TEST(MathUtils, ColourBytes)
{
    // 0.5 * 255 is 127.5, and the fraction is dropped rather than rounded.
    EXPECT_EQ(ColorChannelToByte(0.5f), 127u);
    EXPECT_EQ(ColorChannelToByte(1.0f), 255u);
    EXPECT_EQ(ColorChannelToByte(7.0f), 255u);
    EXPECT_EQ(ColorChannelToByte(-1.0f), 0u);
    EXPECT_EQ(ColorChannelToByte(kNaN), 0u);
    // Alpha is the last argument but lands in the top byte.
    EXPECT_EQ(PackARGB(0x12, 0x34, 0x56, 0x78), 0x78123456u);
    EXPECT_EQ(AlphaOfARGB(0x80FF4000u), 0x80u);
}

} // namespace
