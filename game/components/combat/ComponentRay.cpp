#include "game/components/combat/ComponentRay.h"

#include "game/components/ComponentBody.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/physics/PhysicWorld.h"

using namespace ComponentKeys;
using DefBlocks::EResource;

std::span<const SKey<CComponentRayDef>> CComponentRayDef::Keys()
{
    using T = CComponentRayDef;
    static const SKey<T> keys[] = {
        String("PARTICLE_SYSTEM", &T::particleSystem, ""),
        String("RAY_EFFECT", &T::rayEffect, ""),
        String("ROGUE_LIKE_PARTICLE_SYSTEM", &T::rogueLikeParticleSystem, ""),
        String("ROGUE_LIKE_RAY_EFFECT", &T::rogueLikeRayEffect, ""),
        String("RAY_BONE", &T::rayBone, ""),
        Float("WIDTH", &T::width, 0.1f),
        Float("HEIGHT", &T::height, 1.0f),
        Float("RANGE", &T::range, 10.0f),
        Name("TEAM_TEST", &T::teamTest, "ALL", &DefBlocks::TeamRelationKey),
    };
    return keys;
}

bool CComponentRayDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    if (ok) {
        CPhysicWorld* world = GetArchetypeManager() ? GetArchetypeManager()->GetPhysicWorld() : nullptr;
        box = world ? world->CreateBoxShape(CVector3(width, height, range)) : nullptr;
        ok = box != nullptr;
    }
    SetLoaded(ok);
    return ok;
}

void CComponentRayDef::Clear()
{
    DefBlocks::ReleaseShape(box);
    IComponentDef::Clear();
}

bool CComponentRayDef::AcquireResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    bool ok = DefBlocks::AcquireDefResource(manager, EResource::PARTICLE_SYSTEM, particleSystem, particleSystemHandle);
    ok = DefBlocks::AcquireDefResource(manager, EResource::RAY, rayEffect, rayEffectHandle) && ok;
    ok = DefBlocks::AcquireDefResource(manager, EResource::PARTICLE_SYSTEM, rogueLikeParticleSystem,
                                       rogueLikeParticleSystemHandle) &&
         ok;
    ok = DefBlocks::AcquireDefResource(manager, EResource::RAY, rogueLikeRayEffect, rogueLikeRayEffectHandle) && ok;
    return ok;
}

void CComponentRayDef::ReleaseResources()
{
    const CArchetypeManager* manager = GetArchetypeManager();
    DefBlocks::ReleaseDefResource(manager, EResource::RAY, rogueLikeRayEffectHandle);
    DefBlocks::ReleaseDefResource(manager, EResource::PARTICLE_SYSTEM, rogueLikeParticleSystemHandle);
    DefBlocks::ReleaseDefResource(manager, EResource::RAY, rayEffectHandle);
    DefBlocks::ReleaseDefResource(manager, EResource::PARTICLE_SYSTEM, particleSystemHandle);
}

void CComponentRay::Deinit()
{
    DestroyOwnedBody(box);
    IComponent::Deinit();
}
