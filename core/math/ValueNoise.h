#pragma once
// One-dimensional fractal value noise: a deterministic function of one float
// summing octaves of smoothed, linearly interpolated lattice noise. No tables,
// no allocation.

#include <cstdint>

class CValueNoise {
public:
    float persistence = 0.25f; // weight factor from one octave to the next
    std::int32_t octaveCount = 4;
    float amplitude = 1.0f;
    float frequency = 1.0f;

    constexpr CValueNoise() = default;

    void SetAmplitudeFrequency(float amplitudeValue, float frequencyValue)
    {
        amplitude = amplitudeValue;
        frequency = frequencyValue;
    }
    // Sums octaveCount - 1 terms; 0 for a count of 1 or less.
    float Sample(float x) const;

    // The lattice value of n in [-1, 1], and its 1-2-1 smoothing.
    static float LatticeNoise(std::int32_t n);
    static float SmoothedNoise(std::int32_t n);
};
static_assert(sizeof(CValueNoise) == 16);

// The shared instance with the defaults; never changed.
const CValueNoise& GetGlobalValueNoise();
