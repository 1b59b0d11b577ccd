#include "core/math/MathUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

bool IsFiniteHalf(std::uint32_t h) { return ((h >> 10) & 0x1Fu) != 0x1Fu; }

TEST(FloatToHalf, EveryFiniteHalfRoundTrips)
{
    for (std::uint32_t h = 0; h < 0x10000u; ++h) {
        if (!IsFiniteHalf(h))
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<std::uint16_t>(h))), h) << std::hex << h;
    }
}

// Just below the next half (normal and subnormal alike) still gives this one:
// the mantissa is cut, never rounded up.
TEST(FloatToHalf, TruncatesTowardZero)
{
    for (std::uint32_t h = 0; h < 0x7BFFu; ++h) {
        const float next = HalfToFloat(static_cast<std::uint16_t>(h + 1));
        const float below = std::nextafter(next, 0.0f);
        ASSERT_EQ(FloatToHalf(below), h) << std::hex << h;
        ASSERT_EQ(FloatToHalf(-below), h | 0x8000u) << std::hex << h;
    }
    // Beyond the largest half's range, but still below the next power of two.
    EXPECT_EQ(FloatToHalf(65535.0f), 0x7BFFu);
}

TEST(FloatToHalf, SpecialValues)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase {
        float value;
        std::uint16_t half;
    };
    const SCase cases[] = {
        {inf, 0x7C00},
        {-inf, 0xFC00},
        {65536.0f, 0x7C00},        // too large: infinity
        {-1.0e30f, 0xFC00},
        {std::ldexp(1.0f, -25), 0x0000}, // below the smallest subnormal
        {-std::ldexp(1.0f, -25), 0x8000},
        {-0.0f, 0x8000},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -14), 0x0400}, // the smallest normal
        {-2.5f, 0xC100},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;

    for (const float nan : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::signaling_NaN()}) {
        const std::uint16_t half = FloatToHalf(nan);
        EXPECT_TRUE(std::isnan(HalfToFloat(half))) << std::hex << half;
    }
}

} // namespace
