#include "game/components/combat/ComponentBrainFlag.h"
#include "game/components/ComponentBody.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainFlagDef>> CComponentBrainFlagDef::Keys()
{
    using T = CComponentBrainFlagDef;
    static const SKey<T> keys[] = {
        Byte("TEAM", &T::team, 0),
    };
    return keys;
}

bool CComponentBrainFlagDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainFlagDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({"FLAGBASE"});
    return base && own;
}

void CComponentBrainFlagDef::ReleaseResources()
{
    ReleaseArchetypes({"FLAGBASE"});
    CComponentBrainDef::ReleaseResources();
}

void CComponentBrainFlag::Deinit()
{
    DestroyOwnedEntity(GetEntity(), base);
    CComponentBrain::Deinit();
}
