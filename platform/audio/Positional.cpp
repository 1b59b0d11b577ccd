/*
 * Turns an emitter's position in listener space into stereo gains and a low-pass coefficient.
 * CalculatePositional divides the distance by the radius, takes one gain from
 * EvaluateDistanceCurve and splits it between left and right by azimuth. Both functions are pure
 * and share only the constants below.
 */
#include "platform/audio/Positional.h"

#include "platform/audio/Mixer.h"

#include <cmath>

namespace Platform::Audio {
namespace {

constexpr SDistanceCurvePoint kLinearCurve[2] = {{0.0f, 1.0f}, {1.0f, 0.0f}};
constexpr float kQuarterPi = 0.78539816f;
constexpr float kLowPassAtRadius = 0.75f;

} // namespace

float EvaluateDistanceCurve(const SDistanceCurvePoint* curve, std::uint32_t pointCount, float distance)
{
    if (!curve || pointCount == 0) {
        curve = kLinearCurve;
        pointCount = 2;
    }
    // Written as a negation so that NaN also gives silence. At exactly 1 the result is 0 even if
    // the last point has a higher level.
    if (!(distance < 1.0f))
        return 0.0f;
    if (distance <= curve[0].distance)
        return curve[0].level;
    for (std::uint32_t i = 1; i < pointCount; ++i) {
        const SDistanceCurvePoint& p = curve[i - 1];
        const SDistanceCurvePoint& q = curve[i];
        if (distance <= q.distance) {
            const float span = q.distance - p.distance;
            if (!(span > 0.0f))
                return q.level;
            return p.level + (q.level - p.level) * (distance - p.distance) / span;
        }
    }
    return curve[pointCount - 1].level;
}

SPositionalResult CalculatePositional(const SPositionalEmitter& emitter)
{
    SPositionalResult result;
    const float x = emitter.position[0], y = emitter.position[1], z = emitter.position[2];
    const float distance = std::sqrt(x * x + y * y + z * z);
    // A zero, negative or NaN radius, or a non-finite distance, leaves both gains at 0.
    if (!(emitter.radius > 0.0f) || !std::isfinite(distance)) {
        result.lowPassDirect = kLowPassAtRadius;
        return result;
    }
    const float normalised = distance / emitter.radius;
    const float gain = EvaluateDistanceCurve(emitter.curve, emitter.curvePointCount, normalised);

    float left = kCentreGain, right = kCentreGain;
    if (distance >= kAtListenerDistance) {
        // The sine folds rear azimuths onto the front, so straight behind is centred too. With x =
        // 1, z = 0, pan is 1 and the angle a quarter turn: left 0, right 1.
        const float pan = std::sin(std::atan2(x, z));
        const float angle = (pan + 1.0f) * kQuarterPi;
        left = std::cos(angle);
        right = std::sin(angle);
    }
    result.coefficients[0] = gain * left;
    result.coefficients[1] = gain * right;
    // Halfway to the radius this gives 1 - 0.25 * 0.5 = 0.875.
    result.lowPassDirect = 1.0f - (1.0f - kLowPassAtRadius) * (normalised < 1.0f ? normalised : 1.0f);
    return result;
}

} // namespace Platform::Audio
