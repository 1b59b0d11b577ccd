/*
 * Checks how CalculatePositional turns an emitter's position, radius and distance curve into a
 * left and a right gain, a low-pass value and a Doppler factor. One table walks positions around
 * the listener, another check pins the result for a default emitter, and a last table feeds radii
 * and positions that must give silence. Each case builds a fresh emitter, so nothing carries over
 * from one row to the next.
 */
#include "platform/audio/Positional.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Platform::Audio;

// Curve points pair a fraction of the radius with a level. This curve falls straight from 1 to 0,
// so half the radius gives 0.5.
const SDistanceCurvePoint kLinear[] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
const SDistanceCurvePoint kSteep[] = {{0.0f, 1.0f},    {0.067f, 0.98f}, {0.133f, 0.937f}, {0.2f, 0.625f},
                                      {0.267f, 0.469f}, {0.333f, 0.375f}, {0.4f, 0.313f},  {1.0f, 0.0f}};
// Begins and ends inside the radius to test the held ends: below 0.25 the level stays 0.8 and past
// 0.5 it stays 0.4, until the radius itself cuts it to 0.
const SDistanceCurvePoint kLate[] = {{0.25f, 0.8f}, {0.5f, 0.4f}};

constexpr float kQuarterPi = 0.785398163f;

struct SCase {
    const char* name;
    float x, y, z;
    float radius;
    const SDistanceCurvePoint* curve;
    std::uint32_t points;
    float gain;     // expected distance level
    float pan;      // sin of the azimuth; the gains follow the constant-power law
    // Expected as 1 - 0.25 * distance / radius, held at 0.75 from the radius outwards; 5 of 10
    // gives 0.875. The curve has no part in it.
    float lowPass;
};

TEST(Positional, GainsPanAndLowPassByPosition)
{
    // For the emitter at (3, 0, 3), x over the horizontal distance is 3 / sqrt(18), about 0.7071,
    // the sine of 45 degrees.
    const float diagonal = std::sin(kQuarterPi);
    const SCase cases[] = {
        {"ahead, half the radius", 0, 0, 5, 10, kLinear, 2, 0.5f, 0.0f, 0.875f},
        {"hard right", 5, 0, 0, 10, kLinear, 2, 0.5f, 1.0f, 0.875f},
        {"hard left", -3, 0, 0, 6, kLinear, 2, 0.5f, -1.0f, 0.875f},
        {"behind pans like ahead", 0, 0, -4, 8, kLinear, 2, 0.5f, 0.0f, 0.875f},
        {"front right diagonal", 3, 0, 3, 100, kLinear, 2, 1.0f - std::sqrt(18.0f) / 100.0f, diagonal,
         1.0f - 0.25f * std::sqrt(18.0f) / 100.0f},
        {"straight above is centred", 0, 2, 0, 8, kLinear, 2, 0.75f, 0.0f, 0.9375f},
        {"at the listener", 0, 0, 0, 10, kLinear, 2, 1.0f, 0.0f, 1.0f},
        {"just off the listener counts as at it", 0.000005f, 0, 0, 10, kLinear, 2, 1.0f, 0.0f, 1.0f},
        // The last tenth of the radius still sounds, faint on the linear
        // curve and at full level past a curve's last point.
        {"just inside the radius", 0, 0, 9.5f, 10, kLinear, 2, 0.05f, 0.0f, 0.7625f},
        {"a hair inside the radius", 0, 0, 9.99f, 10, kLinear, 2, 0.001f, 0.0f, 0.75025f},
        {"the last tenth past a curve's last point", 0, 0, 9.2f, 10, kLate, 2, 0.4f, 0.0f, 0.77f},
        {"at the radius", 10, 0, 0, 10, kLinear, 2, 0.0f, 1.0f, 0.75f},
        {"at the radius past a curve's last point", 0, 0, 10, 10, kLate, 2, 0.0f, 0.0f, 0.75f},
        {"beyond the radius", 0, 0, 20, 10, kLinear, 2, 0.0f, 0.0f, 0.75f},
        {"no curve is the linear one", 0, 0, 2.5f, 10, nullptr, 0, 0.75f, 0.0f, 0.9375f},
        {"between curve points", 0, 0, 3, 10, kSteep, 8, 0.469f + (0.375f - 0.469f) * (0.3f - 0.267f) / 0.066f, 0.0f,
         0.925f},
        {"on a curve point", 0, 0, 2, 10, kSteep, 8, 0.625f, 0.0f, 0.95f},
        {"before a curve's first point", 0, 0, 1, 10, kLate, 2, 0.8f, 0.0f, 0.975f},
        {"past a curve's last point", 0, 0, 8, 10, kLate, 2, 0.4f, 0.0f, 0.8f},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SPositionalEmitter emitter;
        emitter.position[0] = c.x;
        emitter.position[1] = c.y;
        emitter.position[2] = c.z;
        emitter.velocity[2] = 30.0f; // Doppler stays 1 whatever the motion
        emitter.radius = c.radius;
        emitter.curve = c.curve;
        emitter.curvePointCount = c.points;
        const SPositionalResult result = CalculatePositional(emitter);
        // Maps pan -1..1 onto 0..pi/2. Pan -1 puts the whole gain on the left, pan 0 gives both
        // sides 0.7071 of it, and the squares of the two gains sum to the same power at any pan.
        const float angle = (c.pan + 1.0f) * kQuarterPi;
        // The tolerance must stay well below the faintest expected gain, about 0.0007 for the row
        // at 9.99 of 10, or that row would pass as silence.
        EXPECT_NEAR(result.coefficients[0], c.gain * std::cos(angle), 1e-5f);
        EXPECT_NEAR(result.coefficients[1], c.gain * std::sin(angle), 1e-5f);
        EXPECT_NEAR(result.lowPassDirect, c.lowPass, 1e-6f);
        EXPECT_EQ(result.dopplerFactor, 1.0f);
    }
}

TEST(Positional, CentreGainsAreTheMixersMonoDefault)
{
    const SPositionalResult result = CalculatePositional(SPositionalEmitter{});
    EXPECT_FLOAT_EQ(result.coefficients[0], 0.70710678f);
    EXPECT_FLOAT_EQ(result.coefficients[1], 0.70710678f);
}

TEST(Positional, NoRadiusOrNoPositionIsSilent)
{
    const struct {
        const char* name;
        float radius;
        float z;
    } cases[] = {
        {"zero radius", 0.0f, 1.0f},
        {"negative radius", -5.0f, 1.0f},
        {"NaN radius", std::nanf(""), 1.0f},
        {"zero radius at the listener", 0.0f, 0.0f},
        {"NaN position", 10.0f, std::nanf("")},
        {"infinite position", 10.0f, INFINITY},
    };
    // Exact comparison is intended: a NaN that leaked through the division or the curve lookup
    // equals nothing and would fail here. The low-pass value is the one used at the radius and
    // beyond.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SPositionalEmitter emitter;
        emitter.radius = c.radius;
        emitter.position[2] = c.z;
        const SPositionalResult result = CalculatePositional(emitter);
        EXPECT_EQ(result.coefficients[0], 0.0f);
        EXPECT_EQ(result.coefficients[1], 0.0f);
        EXPECT_EQ(result.lowPassDirect, 0.75f);
        EXPECT_EQ(result.dopplerFactor, 1.0f);
    }
}

} // namespace
