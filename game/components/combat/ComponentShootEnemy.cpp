#include "game/components/combat/ComponentShootEnemy.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentShootEnemyDef>> CComponentShootEnemyDef::Keys()
{
    using T = CComponentShootEnemyDef;
    static const SKey<T> keys[] = {
        Float("MIN_DISTANCE", &T::minDistance, 10.0f),
        Unsigned("NUM_TARGETS", &T::numTargets, 1u),
    };
    return keys;
}

bool CComponentShootEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
