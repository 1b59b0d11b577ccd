#include "game/components/combat/ComponentBrainSpikesBlock.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainSpikesBlockDef>> CComponentBrainSpikesBlockDef::Keys()
{
    using T = CComponentBrainSpikesBlockDef;
    static const SKey<T> keys[] = {
        Float("ATTACK_VELOCITY", &T::attackVelocity, 10.0f),
        Float("RETURN_VELOCITY", &T::returnVelocity, 2.5f),
    };
    return keys;
}

bool CComponentBrainSpikesBlockDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
