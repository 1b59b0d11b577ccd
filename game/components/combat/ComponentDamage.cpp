#include "game/components/combat/ComponentDamage.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentDamageDef>> CComponentDamageDef::Keys()
{
    using T = CComponentDamageDef;
    static const SKey<T> keys[] = {
        Float("IMPULSE_FORCE", &T::impulseForce, 0.0f),
        Float("TIME_BETWEEN_DAMAGES", &T::timeBetweenDamages, 1.0f),
        Float("HEAL_FACTOR_ON_DAMAGE", &T::healFactorOnDamage, 0.0f),
        Bool("APPLY_IMPULSE_FROM_PARENT", &T::applyImpulseFromParent, false),
        Bool("DAMAGE_ALL", &T::damageAll, false),
        Bool("APPLY_IMPULSE_ALWAYS", &T::applyImpulseAlways, false),
        Bool("PERCENT_DAMAGE", &T::percentDamage, false),
    };
    return keys;
}

bool CComponentDamageDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

void CComponentDamage::Deinit()
{
    rehitDelays.clear();
    spawnOnKill.clear();
    IComponent::Deinit();
}
