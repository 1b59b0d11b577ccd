#pragma once
// SHOOT: the projectiles an entity fires.

#include "core/math/Vector3.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/ComponentKeys.h"
#include "game/world/Handle.h"
#include "game/world/WorldEvent.h"

class CEntityManager;
class CWorld;

#include <cstdint>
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
    // The ray entities Update ends after their silences.
    static constexpr const char* kRayArchetype = "PROJ_RAY";
    static constexpr const char* kRayBlastArchetype = "PROJ_RAY_BLAST";
    static constexpr const char* kSteadyShotFx = "STEADY_SHOT_FX";
    static constexpr const char* kHomingMissile = "PROJ_HOMINGMISSILE";
    static constexpr float kRayTimeout = 0.3f;
    static constexpr float kRayBlastTimeout = 0.1f;
    static constexpr float kRayLength = 10.0f;
    static constexpr float kRayConeDegrees = 20.0f;
    static constexpr float kRayDamageInterval = 0.25f;
    // Weapon kinds of the game info's weapons; FLAMES (2) fires as NORMAL.
    static constexpr std::int32_t kWeaponNormal = 0;
    static constexpr std::int32_t kWeaponRay = 1;
    static constexpr std::int32_t kWeaponRayBlast = 3;
    // STATIC_WALL and STATIC: what stops a ray without a target.
    static constexpr std::uint16_t kSightMask = 20;
    // Bounds the projectiles of one volley, whatever the stats and weapon say.
    static constexpr std::int32_t kMaxVolley = 64;

    CComponentShoot(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentShoot() override { CComponentShoot::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_SHOOT; }

    // Ends a ray after its silence and drains the weapon while one is live.
    void Update(float dt) override;
    // Shots reach clients as the projectiles' own entities.
    void WriteSnapshot(SNetEntityState& state) override { IComponent::WriteSnapshot(state); }
    bool Init() override;
    // Forgets the spawn-on-kill archetypes and stops listening to the world.
    void Deinit() override;
    // DEAD ends a live ray.
    void HandleEntityEvent(const SEntityEvent& event) override;
    // WEAPON_CHANGED of this entity ends a live ray.
    void OnWorldEvent(const SWorldEvent& event) override;

    // One volley. False only when the fire rate or exclusivity refuses it.
    bool Shoot(const CVector3& direction, bool force, bool useMuzzleOffset, const CHandle<CEntity>& weapon,
               const CVector3* origin, const CVector3* target, float randomRadius);
    // True also when the archetype does not spawn; the last flag is unused.
    bool SpawnProjectile(const std::string& archetype, bool attach, float damage, const CVector3& velocity,
                         const CVector3& muzzleOffset, const CVector3& attachOffset, bool aimEntity, bool force,
                         const CVector3* position, bool aimless);
    bool CanShoot();
    // Power spent on the weapon; a weapon left without power is dropped.
    void ConsumeWeaponPower(const CHandle<CEntity>& weapon, float amount);
    // The physics mass of the projectile a shot would use now; 0 without one.
    float GetProjectileMass();
    void AddSpawnOnKillArchetype(const std::string& name) { spawnOnKill.insert(name); }
    void RemoveSpawnOnKillArchetype(const std::string& name) { spawnOnKill.erase(name); }
    void SetSteadyShot(bool enabled, float factor)
    {
        steadyShot = enabled;
        steadyShotFactor = factor;
    }

    float GetTimeSinceLastShot() const { return timeSinceLastShot; }
    const CHandle<CEntity>& GetLastProjectile() const { return lastProjectile; }
    bool IsRayActive() const { return rayActive; }
    bool IsSteadyShot() const { return steadyShot; }
    float GetSteadyShotFactor() const { return steadyShotFactor; }
    float GetRayDamageTimer() const { return rayDamageTimer; }
    const std::set<std::string>& GetSpawnOnKill() const { return spawnOnKill; }

private:
    const CComponentShootDef* Def() const;
    CEntityManager* Manager() const;
    CWorld* World() const;
    // The inventory's weapon; empty without an inventory.
    CHandle<CEntity> CurrentWeapon() const;
    // The weapon kind of the game info's weapon named as the entity's archetype.
    std::int32_t WeaponKind(const CEntity& weapon) const;
    bool IsLastProjectile(const char* name) const;
    void EndRay();
    // The continuous ray of one shot: damages what it finds, moves a live ray
    // entity, and answers whether a new one is to be spawned and where.
    bool FireRay(CVector3& v, const CVector3& muzzleOffset, CVector3& hitPoint);
    void SpawnHomingMissile();

    float timeSinceLastShot = 0.0f;
    CHandle<CEntity> lastProjectile;
    bool rayActive = false;
    bool steadyShot = false;
    float steadyShotFactor = 2.0f;
    float rayDamageTimer = 0.0f;
    std::set<std::string> spawnOnKill;
    CWorld* listeningTo = nullptr;
};
