#pragma once
// The 3D-positioning library's place on this platform: gains, a direct-path
// low-pass coefficient and a Doppler factor for a one-channel emitter given
// in listener space (listener at the origin, front +z, up +y, right +x).
// Panning is constant-power by azimuth over the two device channels;
// distance attenuation follows a piecewise-linear curve scaled by the
// emitter's radius. Doppler is not modelled: its factor is always 1.

#include <cstdint>

namespace Platform::Audio {

struct SDistanceCurvePoint {
    float distance = 0.0f; // normalised: 1 is the emitter's radius
    float level = 0.0f;
};

struct SPositionalEmitter {
    float position[3] = {};
    float velocity[3] = {}; // unused while Doppler is fixed at 1
    float radius = 1.0f;    // the curve's distance scaler
    // Points in increasing distance; null or none is the straight line from
    // (0, 1) to (1, 0).
    const SDistanceCurvePoint* curve = nullptr;
    std::uint32_t curvePointCount = 0;
};

struct SPositionalResult {
    float coefficients[2] = {}; // left, right: the mono voice's output matrix
    float lowPassDirect = 1.0f; // 1 at the listener, 0.75 at the radius and beyond
    float dopplerFactor = 1.0f;
};

// Distance below which a source counts as at the listener (centre gains).
constexpr float kAtListenerDistance = 0.00001f;

// Level of the curve at a normalised distance: 0 at 1 and beyond, the end
// levels outside the points, linear between them.
float EvaluateDistanceCurve(const SDistanceCurvePoint* curve, std::uint32_t pointCount, float distance);

SPositionalResult CalculatePositional(const SPositionalEmitter& emitter);

} // namespace Platform::Audio
