#include "game/components/combat/ComponentShoot.h"

#include "game/components/ComponentDefBlocks.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentShootDef>> CComponentShootDef::Keys()
{
    using T = CComponentShootDef;
    static const SKey<T> keys[] = {
        Bool("SHOOT_LOCK_SIDE", &T::shootLockSide, true),
        Bool("SHOOT_AIM_ENTITY", &T::shootAimEntity, true),
        Bool("EXCLUSIVE", &T::exclusive, false),
        Float("SHOOT_SPREAD", &T::shootSpread, 0.0f),
        Bool("FORCE_PROJECTILE_SPEED_FROM_STATS", &T::forceProjectileSpeedFromStats, false),
        Float("PROJECTILE_SPEED_FROM_STATS_MIN_MOD", &T::projectileSpeedMinMod, 1.0f),
        Float("PROJECTILE_SPEED_FROM_STATS_MAX_MOD", &T::projectileSpeedMaxMod, 1.0f),
        String("SHOOT_ARCHETYPE", &T::shootArchetype, ""),
        String("SPAWN_TARGET", &T::spawnTarget, ""),
        Axis("OFFSET_X", &T::offset, 0, 0.0f),
        Axis("OFFSET_Y", &T::offset, 1, 0.5f),
        Axis("OFFSET_Z", &T::offset, 2, 0.0f),
        Bool("FORCE_RAY", &T::forceRay, false),
    };
    return keys;
}

bool CComponentShootDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    projectileSpeedMinMod = std::max(projectileSpeedMinMod, 0.1f);
    // The minimum wins over the upper bound should it be above 2.
    projectileSpeedMaxMod = std::max(std::min(projectileSpeedMaxMod, 2.0f), projectileSpeedMinMod);
    SetLoaded(ok);
    return ok;
}

bool CComponentShootDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {shootArchetype.c_str(), spawnTarget.c_str(),
                                                                "STEADY_SHOT_FX", "PROJ_HOMINGMISSILE"});
}

void CComponentShootDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {shootArchetype.c_str(), spawnTarget.c_str(),
                                                          "STEADY_SHOT_FX", "PROJ_HOMINGMISSILE"});
}

void CComponentShoot::Deinit()
{
    spawnOnKill.clear();
    IComponent::Deinit();
}
