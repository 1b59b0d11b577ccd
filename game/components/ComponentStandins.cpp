#include "game/components/ComponentStandins.h"

#include "core/math/Random.h"

#include <algorithm>
#include <numeric>

bool AcquireAnimationEventResources(CArchetypeManager*, std::int32_t, std::vector<std::int32_t>&)
{
    return true;
}

void ReleaseAnimationEventResources(CArchetypeManager*, std::vector<std::int32_t>& handles)
{
    handles.clear();
}

void ListActionDefStats(const IActionDef&, std::map<EStatType, float>&, std::int32_t) {}

std::uint32_t PickRandomActionCount(std::uint32_t n, CRandom& random)
{
    if (n < 2)
        return 1;
    if (RandomRange(random, 0.0f, 1.0f) > 0.9f)
        return random.RangeInt(2, std::min(n, 3u));
    return random.RangeInt(1, std::min(n, 2u));
}

void PickRandomActionIndices(std::vector<std::uint32_t>& out, std::uint32_t n, std::uint32_t count, CRandom& random)
{
    std::vector<std::uint32_t> indices(n);
    std::iota(indices.begin(), indices.end(), 0u);
    for (std::uint32_t i = n; i > 1; --i)
        std::swap(indices[i - 1], indices[random.RangeInt(0, i - 1)]);
    out.insert(out.end(), indices.begin(), indices.begin() + std::min(n, count));
}
