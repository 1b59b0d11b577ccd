#include "game/components/combat/ComponentSnake.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentSnakeDef>> CComponentSnakeDef::Keys()
{
    using T = CComponentSnakeDef;
    static const SKey<T> keys[] = {
        String("LINK_ARCH", &T::linkArchetype, ""),
        Unsigned("NUM_SEGMENTS", &T::numSegments, 5),
        Float("SEGMENT_DIST", &T::segmentDist, 1.0f),
        Bool("CHAIN_DESTRUCTION", &T::chainDestruction, false),
        Float("CHAIN_DESTRUCTION_TIME", &T::chainDestructionTime, 0.25f),
        Bool("DESTROY_WITH_LAST_LINK", &T::destroyWithLastLink, false),
        Bool("RENORMALIZE_VEL", &T::renormalizeVel, true),
        Bool("USE_HISTORY", &T::useHistory, true),
    };
    return keys;
}

bool CComponentSnakeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    if (ok) {
        ReadKeys(*this, params, Keys());
        const char* tail = params.GetString("TAIL_ARCH", linkArchetype.c_str());
        tailArchetype = tail ? tail : "";
        segmentDist = std::max(segmentDist, 0.1f);
    }
    SetLoaded(ok);
    return ok;
}

bool CComponentSnakeDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {linkArchetype.c_str(), tailArchetype.c_str()});
}

void CComponentSnakeDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {linkArchetype.c_str(), tailArchetype.c_str()});
}

void CComponentSnake::Deinit()
{
    for (CHandle<CEntity>& segment : segments)
        DestroyOwnedEntity(GetEntity(), segment);
    segments.clear();
    history.reset();
    historyIndex = 0;
    historyCapacity = 0;
    IComponent::Deinit();
}
