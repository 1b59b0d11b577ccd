#include "game/components/ComponentStandins.h"

bool AcquireAnimationEventResources(CArchetypeManager*, std::int32_t, std::vector<std::int32_t>&)
{
    return true;
}

void ReleaseAnimationEventResources(CArchetypeManager*, std::vector<std::int32_t>& handles)
{
    handles.clear();
}
