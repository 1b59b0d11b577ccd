#include "core/math/Random.h"
#include "core/math/ValueNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// The lattice value computed with 64-bit arithmetic reduced by hand.
float ReferenceLattice(std::int64_t n)
{
    const std::uint64_t u = static_cast<std::uint64_t>(n) & 0xFFFFFFFFull;
    const std::uint64_t k = (u ^ (u << 13)) & 0xFFFFFFFFull;
    const std::uint64_t inner = (k * k % 4294967296ull * 15731ull + 789221ull) % 4294967296ull;
    const std::uint64_t m = ((k * inner) % 4294967296ull + 4294967296ull - 771171059ull) % 4294967296ull & 0x7FFFFFFFull;
    return 1.0f - static_cast<float>(m) / 1073741824.0f;
}

float ReferenceSmoothed(std::int64_t n)
{
    return 0.25f * ReferenceLattice(n - 1) + 0.5f * ReferenceLattice(n) + 0.25f * ReferenceLattice(n + 1);
}

TEST(ValueNoise, LatticeMatchesItsDefinition)
{
    EXPECT_EQ(CValueNoise::LatticeNoise(0), 1.0f - 1376312589.0f / 1073741824.0f);
    for (std::int32_t n : {1, -1, 2, 77, -12345, 1 << 20, 2147483647, -2147483647 - 1}) {
        EXPECT_EQ(CValueNoise::LatticeNoise(n), ReferenceLattice(n)) << n;
        EXPECT_GE(CValueNoise::LatticeNoise(n), -1.0f);
        EXPECT_LE(CValueNoise::LatticeNoise(n), 1.0f);
    }
    // The neighbours of the extreme indices wrap around.
    EXPECT_EQ(CValueNoise::SmoothedNoise(2147483647),
              0.25f * ReferenceLattice(2147483646) + 0.5f * ReferenceLattice(2147483647) + 0.25f * ReferenceLattice(-2147483647 - 1));
}

TEST(ValueNoise, SampleSumsOneOctaveFewerThanTheCount)
{
    const CValueNoise noise;
    const float s0 = ReferenceSmoothed(0);
    EXPECT_FLOAT_EQ(noise.Sample(0.0f), s0 + 0.25f * s0 + 0.0625f * s0);

    CValueNoise single;
    single.octaveCount = 1;
    CValueNoise silent;
    silent.SetAmplitudeFrequency(0.0f, 3.0f);
    CValueNoise first;
    first.octaveCount = 2; // one term: the first octave alone
    for (float x : {-3.7f, -0.5f, 0.0f, 0.25f, 9.9f}) {
        EXPECT_EQ(single.Sample(x), 0.0f);
        EXPECT_EQ(silent.Sample(x), 0.0f);
        EXPECT_EQ(noise.Sample(x), CValueNoise().Sample(x)); // the same x, the same value
    }
    // Between -1 and 0 the index is cut toward zero: s(0) and s(1) are
    // extrapolated with a negative fraction.
    const float s1 = ReferenceSmoothed(1);
    EXPECT_FLOAT_EQ(first.Sample(-0.5f), s0 + (s1 - s0) * -0.5f);
    EXPECT_FLOAT_EQ(first.Sample(2.25f), ReferenceSmoothed(2) + (ReferenceSmoothed(3) - ReferenceSmoothed(2)) * 0.25f);

    CValueNoise flicker;
    flicker.SetAmplitudeFrequency(0.2f, 20.0f);
    EXPECT_FLOAT_EQ(flicker.Sample(0.05f), 0.2f * noise.Sample(1.0f));
    EXPECT_EQ(&GetGlobalValueNoise(), &GetGlobalValueNoise());
    EXPECT_EQ(GetGlobalValueNoise().Sample(1.5f), noise.Sample(1.5f));
}

TEST(ValueNoise, ContinuousForNonNegativeInput)
{
    // Each octave is piecewise linear: with the defaults the slope is at most
    // 2 * (1 + 2 * 0.25 + 4 * 0.0625) = 3.5 per unit.
    const CValueNoise noise;
    const float step = 0.001f;
    float previous = noise.Sample(0.0f);
    float lowest = previous, highest = previous;
    for (int i = 1; i <= 20000; ++i) {
        const float x = static_cast<float>(i) * step;
        const float value = noise.Sample(x);
        ASSERT_LE(std::fabs(value - previous), 3.5f * step + 1e-5f) << x;
        previous = value;
        lowest = std::fmin(lowest, value);
        highest = std::fmax(highest, value);
    }
    EXPECT_GE(lowest, -1.75f);
    EXPECT_LE(highest, 1.75f);
    EXPECT_GT(highest - lowest, 0.5f); // it does vary
    // Across a lattice point: no jump.
    for (float k : {1.0f, 2.0f, 7.0f, 100.0f})
        EXPECT_NEAR(noise.Sample(k - 1e-4f), noise.Sample(k + 1e-4f), 1e-3f) << k;
}

TEST(ValueNoise, ExtremeInputStaysDefined)
{
    const CValueNoise noise;
    for (float x : {1e10f, -1e10f, 3.4e38f}) {
        const float value = noise.Sample(x);
        (void)value; // no fault; the value has no meaning that far out
    }
    EXPECT_TRUE(std::isnan(noise.Sample(std::nanf(""))));
}

TEST(Random, ExactSequence)
{
    CRandom random;
    EXPECT_EQ(random.GetState(), 0u);
    EXPECT_EQ(random.Next(), 38u);
    EXPECT_EQ(random.GetState(), 2531011u);
    EXPECT_EQ(random.Next(), 7719u);

    // The same sequence as the step computed in 64 bits, for a seed.
    for (std::uint32_t seed : {12345u, 0x7FFFFFFFu, 0xFFFFFFFFu, 1u}) {
        CRandom generator(seed);
        std::uint64_t state = seed;
        for (int i = 0; i < 1000; ++i) {
            state = (state * 214013ull + 2531011ull) % 4294967296ull % 2147483648ull;
            const std::uint32_t value = generator.Next();
            ASSERT_EQ(value, static_cast<std::uint32_t>(state >> 16)) << seed << " step " << i;
            ASSERT_LE(value, 32767u);
            ASSERT_LT(generator.GetState(), 0x80000000u);
        }
    }
    CRandom reseeded;
    reseeded.SetSeed(12345u);
    CRandom seeded(12345u);
    EXPECT_EQ(reseeded.Next(), seeded.Next());
}

// The seed whose next state is the given one (214013 is odd, so invertible).
std::uint32_t SeedBefore(std::uint32_t nextState)
{
    std::uint32_t inverse = 214013u;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    return (nextState - 2531011u) * inverse;
}

TEST(Random, RangesAndBools)
{
    CRandom random(99u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(random.RangeInt(5u, 5u), 5u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(random.RangeInt(0u, 0xFFFFFFFFu), 0u); // the span wraps to 0 and counts as 1
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t value = random.RangeInt(10u, 12u);
        ASSERT_GE(value, 10u);
        ASSERT_LE(value, 12u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 3u);

    CRandom copy = random;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(random.NextBool(), (copy.Next() & 1u) != 0);

    // RandomRange reaches both ends exactly.
    CRandom low(SeedBefore(0u));
    EXPECT_EQ(RandomRange(low, 2.0f, 5.0f), 2.0f);
    CRandom high(SeedBefore(0x7FFFFFFFu));
    EXPECT_NEAR(RandomRange(high, 2.0f, 5.0f), 5.0f, 1e-6f);
    CRandom reversed(SeedBefore(0x7FFFFFFFu));
    EXPECT_NEAR(RandomRange(reversed, 5.0f, 2.0f), 2.0f, 1e-6f);
    for (int i = 0; i < 100; ++i) {
        const float value = RandomRange(random, 5.0f, -1.0f);
        ASSERT_GE(value, -1.0f);
        ASSERT_LE(value, 5.0f);
    }
}

TEST(Random, GlobalGeneratorIsOneObject)
{
    EXPECT_EQ(&GetGlobalRandom(), &GetGlobalRandom());
    const std::uint32_t state = GetGlobalRandom().GetState();
    CRandom expected(state);
    EXPECT_EQ(GetGlobalRandom().Next(), expected.Next());
}

} // namespace
