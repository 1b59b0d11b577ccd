#include "game/components/combat/ComponentDamageRay.h"
#include "game/components/ComponentBody.h"

using namespace ComponentKeys;

std::span<const SKey<CComponentDamageRayDef>> CComponentDamageRayDef::Keys()
{
    using T = CComponentDamageRayDef;
    static const SKey<T> keys[] = {
        Float("MAX_DISTANCE", &T::maxDistance, 10.0f),
        Float("DAMAGE_TIME", &T::damageTime, 0.25f),
        Float("DAMAGE_MOD", &T::damageMod, 0.3f),
    };
    return keys;
}

bool CComponentDamageRayDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentDamageRayDef::AcquireResources()
{
    const bool base = CComponentBrainDef::AcquireResources();
    const bool own = AcquireArchetypes({"SKELETONHEAD_RAY"});
    return base && own;
}

void CComponentDamageRayDef::ReleaseResources()
{
    ReleaseArchetypes({"SKELETONHEAD_RAY"});
    CComponentBrainDef::ReleaseResources();
}

void CComponentDamageRay::Deinit()
{
    DestroyOwnedEntity(GetEntity(), ray);
    CComponentBrain::Deinit();
}
