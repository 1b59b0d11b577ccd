#include "game/components/combat/ComponentAttackEnemy.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentAttackEnemyDef>> CComponentAttackEnemyDef::Keys()
{
    using T = CComponentAttackEnemyDef;
    static const SKey<T> keys[] = {
        Float("MIN_DISTANCE", &T::minDistance, 10.0f),
        Angle("ANGLE", &T::angle, 0.0f),
        Bool("SPECIAL_ATTACK_SHOOT", &T::specialAttackShoot, false),
        Bool("SPECIAL_ATTACK_EXPLODE", &T::specialAttackExplode, false),
        Float("TARGET_RAND_RADIUS", &T::targetRandRadius, 0.0f),
        Bool("BLAST", &T::blast, false),
        Unsigned("BLAST_NUM", &T::blastNum, 1u),
        Float("BLAST_TIME", &T::blastTime, 1.0f),
    };
    return keys;
}

bool CComponentAttackEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    ranged = minDistance >= 5.0f;
    SetLoaded(ok);
    return ok;
}
