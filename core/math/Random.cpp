#include "core/math/Random.h"

namespace {

// One per thread: the main thread, the server thread and the loaders all draw
// from "the" generator, and a shared state would be a data race between them.
thread_local CRandom t_globalRandom;

} // namespace

CRandom& GetGlobalRandom()
{
    return t_globalRandom;
}

float RandomRange(CRandom& generator, float min, float max)
{
    constexpr float kInverseMax = 1.0f / 32767.0f;
    const float n = static_cast<float>(generator.Next());
    return min + (max - min) * n * kInverseMax;
}
