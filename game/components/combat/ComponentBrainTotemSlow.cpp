#include "game/components/combat/ComponentBrainTotemSlow.h"
#include "game/components/ComponentBody.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentBrainTotemSlowDef>> CComponentBrainTotemSlowDef::Keys()
{
    using T = CComponentBrainTotemSlowDef;
    static const SKey<T> keys[] = {
        Float("MAX_DISTANCE", &T::maxDistance, 10.0f),
    };
    return keys;
}

bool CComponentBrainTotemSlowDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentBrainTotemSlowDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({"TOTEMSLOW_RAY"});
    return base && own;
}

void CComponentBrainTotemSlowDef::ReleaseResources()
{
    ReleaseArchetypes({"TOTEMSLOW_RAY"});
    CComponentBrainDef::ReleaseResources();
}

void CComponentBrainTotemSlow::Deinit()
{
    DestroyOwnedEntity(GetEntity(), ray);
    CComponentBrain::Deinit();
}
