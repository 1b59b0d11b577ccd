#include "game/components/combat/ComponentBrainSpikes.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainSpikesDef>> CComponentBrainSpikesDef::Keys()
{
    using T = CComponentBrainSpikesDef;
    static const SKey<T> keys[] = {
        String("ANIM_OUT", &T::animOut, "Out"),
        String("ANIM_IN", &T::animIn, "In"),
        String("ANIM_WARNING", &T::animWarning, "Warning"),
        Bool("WORLD_EVENTS", &T::worldEvents, false),
        Float("ACTIVATION_DELAY", &T::activationDelay, 0.2f),
    };
    return keys;
}

bool CComponentBrainSpikesDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}
