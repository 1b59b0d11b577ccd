#include "core/math/ValueNoise.h"

#include "core/math/MathUtils.h"

namespace {

// Neighbours of a lattice index wrap like the rest of the 32-bit arithmetic.
std::int32_t Offset(std::int32_t n, std::uint32_t delta)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + delta);
}

} // namespace

float CValueNoise::LatticeNoise(std::int32_t n)
{
    const std::uint32_t u = static_cast<std::uint32_t>(n);
    const std::uint32_t k = u ^ (u << 13);
    const std::uint32_t m = (k * (k * k * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(m) / 1073741824.0f;
}

float CValueNoise::SmoothedNoise(std::int32_t n)
{
    return 0.25f * LatticeNoise(Offset(n, 0xFFFFFFFFu)) + 0.5f * LatticeNoise(n) + 0.25f * LatticeNoise(Offset(n, 1));
}

float CValueNoise::Sample(float x) const
{
    const float scaled = frequency * x;
    float sum = 0.0f;
    float multiplier = 1.0f;
    float weight = 1.0f;
    // One term fewer than the octave count.
    for (std::int32_t octave = 1; octave < octaveCount; ++octave) {
        const float t = multiplier * scaled;
        // Cut toward zero, not floored: below 0 the fraction is negative.
        const std::int32_t i = TruncateToInt(t);
        const float fraction = t - static_cast<float>(i);
        const float s0 = SmoothedNoise(i);
        const float s1 = SmoothedNoise(Offset(i, 1));
        sum += (s0 + (s1 - s0) * fraction) * weight;
        multiplier *= 2.0f;
        weight *= persistence;
    }
    return amplitude * sum;
}

const CValueNoise& GetGlobalValueNoise()
{
    static const CValueNoise noise;
    return noise;
}
