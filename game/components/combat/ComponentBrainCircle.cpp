#include "game/components/combat/ComponentBrainCircle.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainCircleDef>> CComponentBrainCircleDef::Keys()
{
    using T = CComponentBrainCircleDef;
    static const SKey<T> keys[] = {
        Bool("CLOCKWISE", &T::clockwise, false),
        Bool("ZIGZAG", &T::zigzag, false),
        Float("HALF_TIME_SCALE", &T::halfTimeScale, 1.0f),
        Float("TIME", &T::time, 1.0f),
    };
    return keys;
}

bool CComponentBrainCircleDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
