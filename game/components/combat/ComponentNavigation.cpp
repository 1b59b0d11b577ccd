#include "game/components/combat/ComponentNavigation.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentNavigationDef>> CComponentNavigationDef::Keys()
{
    using T = CComponentNavigationDef;
    static const SKey<T> keys[] = {
        Bool("USE_PATH_FINDING", &T::usePathFinding, false),
        Float("FOLLOW_PATH_RADIUS", &T::followPathRadius, 0.5f),
        Bool("ADD_NOISE", &T::addNoise, false),
        Bool("ADD_ANGLE_NOISE", &T::addAngleNoise, false),
        Float("NOISE_AMPLITUDE", &T::noiseAmplitude, 2.0f),
        Float("NOISE_FREQ", &T::noiseFreq, 0.5f),
    };
    return keys;
}

bool CComponentNavigationDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
