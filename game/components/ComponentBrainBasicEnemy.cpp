#include "game/components/ComponentBrainBasicEnemy.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainBasicEnemyDef>> CComponentBrainBasicEnemyDef::Keys()
{
    using T = CComponentBrainBasicEnemyDef;
    static const SKey<T> keys[] = {
        Bool("WAIT", &T::wait, false),
        Float("ACTIVATE_RADIUS", &T::activateRadius, -1.0f),
    };
    return keys;
}

bool CComponentBrainBasicEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = CComponentBrainCompoundDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
