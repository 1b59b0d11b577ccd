#include "game/components/ComponentAudio.h"

#include "game/components/ComponentKeys.h"

#include <span>

using namespace ComponentKeys;

namespace {

std::span<const SKey<CComponentAudioDef>> AudioKeys()
{
    using T = CComponentAudioDef;
    static const SKey<T> keys[] = {
        String("SOUND_BANK", &T::soundBankName, ""),
        String("EMITTER_SOUND", &T::emitterSound, ""),
        String("ON_CREATION_SOUND", &T::creationSound, "ON_CREATION"),
        String("ON_DEAD_SOUND", &T::deathSound, "ON_DEAD"),
        Bool("EMITTER_LOOP", &T::emitterLoop, false),
    };
    return keys;
}

} // namespace

bool CComponentAudioDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, AudioKeys());
    SetLoaded(ok);
    return ok;
}
