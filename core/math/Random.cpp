#include "core/math/Random.h"

namespace {

CRandom g_globalRandom;

} // namespace

CRandom& GetGlobalRandom()
{
    return g_globalRandom;
}

float RandomRange(CRandom& generator, float min, float max)
{
    constexpr float kInverseMax = 1.0f / 32767.0f;
    const float n = static_cast<float>(generator.Next());
    return min + (max - min) * n * kInverseMax;
}
