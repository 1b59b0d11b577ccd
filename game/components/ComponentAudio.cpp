/*
 * Reads the sound settings of an audio definition and holds its sound bank. Load fills the fields
 * from the key table, and Resources ties the bank's name to its handle and to the manager that
 * provides it. Acquiring and releasing both use that one entry, so they work on the same bank.
 */
#include "game/components/ComponentAudio.h"

#include "game/components/ComponentKeys.h"
#include "game/world/ArchetypeManager.h"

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

std::array<SClientResource, 1> CComponentAudioDef::Resources()
{
    // The entry holds addresses of this definition's own members, so it must not outlive the
    // definition. A further resource needs a larger array size and its own row.
    return {{
        {&soundBankName, &soundBank, &IMetaManager::GetSoundBankManager},
    }};
}

bool CComponentAudioDef::AcquireResources()
{
    // A side that runs no sound system (a client started without audio)
    // holds no bank and plays nothing; a bank that a manager cannot give
    // still fails.
    CArchetypeManager* archetypes = GetArchetypeManager();
    IMetaManager* meta = archetypes ? archetypes->GetMetaManager() : nullptr;
    if (meta && !meta->GetSoundBankManager())
        return true;
    return AcquireClientResources(archetypes, Resources());
}

void CComponentAudioDef::ReleaseResources()
{
    ReleaseClientResources(GetArchetypeManager(), Resources());
}
