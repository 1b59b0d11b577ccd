#include "game/components/interaction/ComponentLifeTime.h"

#include "core/math/MathUtils.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentLifeTimeDef>> CComponentLifeTimeDef::Keys()
{
    using T = CComponentLifeTimeDef;
    static const SKey<T> keys[] = {
        Float("LIFE_TIME", &T::lifeTime, 1.0f),
        Float("SHRINK_TIME", &T::shrinkTime, 0.0f),
        Float("PROXIMITY_RADIUS", &T::proximityRadius, -1.0f),
        Bool("PREDICT_DEATH_ON_CLIENT", &T::predictDeathOnClient, false),
        Bool("PAUSED", &T::paused, false),
    };
    return keys;
}

bool CComponentLifeTimeDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    if (CompareFloats(proximityRadius, 0.0f, GetEpsilon()) > 0)
        paused = true;
    SetLoaded(ok);
    return ok;
}

bool CComponentLifeTime::Init()
{
    const bool ok = IComponent::Init();
    if (const auto* def = dynamic_cast<const CComponentLifeTimeDef*>(GetDef()))
        remainingTime = def->GetLifeTime();
    SetInitialised(ok);
    return ok;
}
