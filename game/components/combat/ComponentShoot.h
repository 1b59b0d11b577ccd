#pragma once
// SHOOT: the projectiles an entity fires.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

#include <set>
#include <span>
#include <string>

class CComponentShootDef : public IComponentDef {
public:
    explicit CComponentShootDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // The speed modifiers are kept in order: the minimum at least 0.1, the
    // maximum between the minimum and 2.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_SHOOT; }
    // SHOOT_ARCHETYPE and SPAWN_TARGET when named, then STEADY_SHOT_FX and
    // PROJ_HOMINGMISSILE.
    bool AcquireResources() override;
    void ReleaseResources() override;

    bool LocksSide() const { return shootLockSide; }
    bool AimsEntity() const { return shootAimEntity; }
    bool IsExclusive() const { return exclusive; }
    float GetShootSpread() const { return shootSpread; }
    bool ForcesProjectileSpeedFromStats() const { return forceProjectileSpeedFromStats; }
    float GetProjectileSpeedMinMod() const { return projectileSpeedMinMod; }
    float GetProjectileSpeedMaxMod() const { return projectileSpeedMaxMod; }
    const std::string& GetShootArchetype() const { return shootArchetype; }
    const std::string& GetSpawnTarget() const { return spawnTarget; }
    const CVector3& GetOffset() const { return offset; }
    bool ForcesRay() const { return forceRay; }

private:
    bool shootLockSide = true;
    bool shootAimEntity = true;
    bool exclusive = false;
    float shootSpread = 0.0f;
    bool forceProjectileSpeedFromStats = false;
    float projectileSpeedMinMod = 1.0f;
    float projectileSpeedMaxMod = 1.0f;
    std::string shootArchetype;
    std::string spawnTarget;
    CVector3 offset{0.0f, 0.5f, 0.0f};
    bool forceRay = false;

    static std::span<const ComponentKeys::SKey<CComponentShootDef>> Keys();
};

class CComponentShoot : public IComponent, public IWorldEventListener {
public:
    CComponentShoot(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentShoot() override { CComponentShoot::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SHOOT; }
    // Forgets the spawn-on-kill archetypes.
    void Deinit() override;
    void OnWorldEvent(const SWorldEvent&) override {}
    float GetSteadyShotFactor() const { return steadyShotFactor; }

private:
    float steadyShotFactor = 2.0f;
    CHandle<CEntity> lastProjectile;
    std::set<std::string> spawnOnKill;
};
