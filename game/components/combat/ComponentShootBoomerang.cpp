#include "game/components/combat/ComponentShootBoomerang.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentShootBoomerangDef>> CComponentShootBoomerangDef::Keys()
{
    using T = CComponentShootBoomerangDef;
    static const SKey<T> keys[] = {
        Float("FLYTIME", &T::flyTime, 1.0f),
        Float("RETURNSPEED", &T::returnSpeed, 1.0f),
        Bool("RETURN_ON_COLLISION", &T::returnOnCollision, false),
    };
    return keys;
}

bool CComponentShootBoomerangDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
