#include "game/components/combat/ComponentShootSeek.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentShootSeekDef>> CComponentShootSeekDef::Keys()
{
    using T = CComponentShootSeekDef;
    static const SKey<T> keys[] = {
        Unsigned("BOUNCES", &T::bounces, 0u),
        Float("SPEED", &T::speed, 1.0f),
        Bool("STRAIGHT_VELOCITY", &T::straightVelocity, false),
        Bool("FORCEY_ZERO", &T::forceYZero, true),
        Bool("RANDOM_START", &T::randomStart, false),
        Float("SEEK_SCALE", &T::seekScale, 1.0f),
        Float("SEEK_DIST", &T::seekDist, 5.0f),
        Bool("OSC_MOV", &T::oscMov, false),
        Float("OSC_FREQ", &T::oscFreq, 1.0f),
        Float("OSC_AMP", &T::oscAmp, 1.0f),
        Float("SEEK_TIMER", &T::seekTimer, 0.15f),
    };
    return keys;
}

bool CComponentShootSeekDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
