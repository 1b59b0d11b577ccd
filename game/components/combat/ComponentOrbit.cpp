#include "game/components/combat/ComponentOrbit.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentOrbitDef>> CComponentOrbitDef::Keys()
{
    using T = CComponentOrbitDef;
    static const SKey<T> keys[] = {
        Float("SPEED", &T::speed, 0.5f),
        Float("ORBIT_DIST", &T::orbitDist, 1.0f),
        Bool("OSC_MOV", &T::oscMov, false),
        Float("OSC_FREQ", &T::oscFreq, 1.0f),
        Float("OSC_AMP", &T::oscAmp, 1.0f),
        Float("DESTROY_TIME", &T::destroyTime, 0.0f),
    };
    return keys;
}

bool CComponentOrbitDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
