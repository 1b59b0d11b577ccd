#include "game/components/combat/ComponentAttack.h"

#include "game/components/ComponentDefBlocks.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentAttackDef>> CComponentAttackDef::Keys()
{
    using T = CComponentAttackDef;
    static const SKey<T> keys[] = {
        String("ATTACK_ARCHETYPE", &T::attackArchetype, ""),
        Float("OFFSET", &T::offset, 0.0f),
        Float("TIME_DELAY", &T::timeDelay, 0.0f),
        Bool("USE_TARGET_POS", &T::useTargetPos, false),
    };
    return keys;
}

bool CComponentAttackDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentAttackDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {attackArchetype.c_str()});
}

void CComponentAttackDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {attackArchetype.c_str()});
}
