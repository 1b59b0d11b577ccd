/*
 * Fires an entity's shots. Shoot merges the definition, the stats and the carried weapon's shoot
 * info into a count, spread, speed and archetype, then spawns the volley through SpawnProjectile.
 * Ray weapons instead keep one spawned entity alive between calls, and for the plain ray FireRay
 * finds the target and deals the damage. The last projectile's handle, the ray flag and two timers
 * carry state from call to call; Update ages the timers, ends rays that are no longer renewed and
 * drains weapon power while one is active. Init registers a world listener that Deinit has to
 * remove.
 */
#include "game/components/combat/ComponentShoot.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentDamage.h"
#include "game/components/combat/ComponentLagComp.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/components/combat/ComponentShootInfo.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/interaction/ComponentInventory.h"
#include "game/rules/GameInfo.h"
#include "game/rules/MatchManager.h"
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/GameDefs.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;

std::span<const SKey<CComponentShootDef>> CComponentShootDef::Keys()
{
    using T = CComponentShootDef;
    // The three OFFSET keys fill the axes of one vector, which by default lifts the muzzle by 0.5.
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
    // Keeps both factors positive and in order, as Shoot draws a random value between them. A
    // minimum of 0.05 with a maximum of 3 becomes 0.1 and 2; a minimum of 2.5 with a maximum of 1
    // becomes 2.5 for both.
    projectileSpeedMinMod = std::max(projectileSpeedMinMod, 0.1f);
    // The minimum wins over the upper bound should it be above 2.
    projectileSpeedMaxMod = std::max(std::min(projectileSpeedMaxMod, 2.0f), projectileSpeedMinMod);
    SetLoaded(ok);
    return ok;
}

bool CComponentShootDef::AcquireResources()
{
    // The two fixed names are acquired whatever the definition holds, since steady shots and
    // homing missiles depend on stats and state rather than on its keys.
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {shootArchetype.c_str(), spawnTarget.c_str(),
                                                                "STEADY_SHOT_FX", "PROJ_HOMINGMISSILE"});
}

void CComponentShootDef::ReleaseResources()
{
    // Has to name the same four archetypes as AcquireResources, or acquires and releases no longer
    // pair up.
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {shootArchetype.c_str(), spawnTarget.c_str(),
                                                          "STEADY_SHOT_FX", "PROJ_HOMINGMISSILE"});
}

namespace {

// A direction of (nearly) no length is the shooter's forward one: a shot
// without aim or at its own origin still goes somewhere.
CVector3 UnitOr(const CVector3& v, const CEntity& shooter)
{
    const float length = v.Length();
    // Also keeps the division below away from zero.
    if (CompareFloats(length, 0.0f, GetEpsilon()) <= 0)
        return {std::sin(shooter.GetYaw()), 0.0f, std::cos(shooter.GetYaw())};
    return v * (1.0f / length);
}

CComponentShootInfo* ShootInfoOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentShootInfo*>(entity->GetComponent(COMPONENT_SHOOTINFO)) : nullptr;
}

CComponentInventory* InventoryOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentInventory*>(entity->GetComponent(COMPONENT_INVENTORY)) : nullptr;
}

bool IsArenaMatch(const CWorld* world)
{
    const CMatchManager* match = world ? world->GetMatchManager() : nullptr;
    return match != nullptr && match->IsArenaMatch();
}

CComponentParamsMap DamageParams(float damage)
{
    CComponentParamsMap params;
    // Damage travels as a stats parameter of the spawned entity, so each projectile carries the
    // value from the moment it was fired.
    params.AddParams(COMPONENT_STATS).SetFloat(StatTypeName(STAT_DAMAGE), damage);
    return params;
}

} // namespace

const CComponentShootDef* CComponentShoot::Def() const
{
    return dynamic_cast<const CComponentShootDef*>(GetDef());
}

CEntityManager* CComponentShoot::Manager() const
{
    CEntity* entity = GetEntity();
    return entity ? entity->GetEntityManager() : nullptr;
}

CWorld* CComponentShoot::World() const
{
    CEntityManager* manager = Manager();
    return manager ? manager->GetWorld() : nullptr;
}

CHandle<CEntity> CComponentShoot::CurrentWeapon() const
{
    const CComponentInventory* inventory = InventoryOf(GetEntity());
    return inventory ? inventory->GetWeapon() : CHandle<CEntity>();
}

std::int32_t CComponentShoot::WeaponKind(const CEntity& weapon) const
{
    const CEntityManager* manager = Manager();
    const CArchetypeManager* archetypes = manager ? manager->GetArchetypeManager() : nullptr;
    const CGameInfo* info = archetypes ? archetypes->GetGameInfo() : nullptr;
    const SWeaponInfo* def = info ? info->GetWeaponDef(info->FindWeaponId(weapon.GetName())) : nullptr;
    // The weapon is looked up by its entity name; when any step of the lookup fails it counts as a
    // normal weapon.
    return def ? def->weaponType : kWeaponNormal;
}

bool CComponentShoot::IsLastProjectile(const char* name) const
{
    // A handle that no longer resolves counts as no projectile, so a ray that has vanished can be
    // spawned anew.
    const CEntity* last = lastProjectile.Get();
    return last != nullptr && last->GetName() == name;
}

void CComponentShoot::EndRay()
{
    // Only the two ray kinds are ended here; an ordinary projectile in flight is left alone.
    if (IsLastProjectile(kRayArchetype) || IsLastProjectile(kRayBlastArchetype)) {
        if (CEntityManager* manager = Manager())
            manager->DestroyEntityByHandle(lastProjectile, true, false);
        rayActive = false;
    }
}

bool CComponentShoot::Init()
{
    const bool ok = IComponent::Init();
    // Lets the first shot go without waiting: CanShoot floors the rate at 0.01, so its longest
    // interval is 100 seconds.
    timeSinceLastShot = 1000.0f;
    if (CWorld* world = World()) {
        world->AddWorldEventListener(this);
        // The world is remembered so that Deinit removes the listener from the same one, even if
        // the entity no longer leads to it.
        listeningTo = world;
    }
    SetInitialised(ok);
    return ok;
}

void CComponentShoot::Deinit()
{
    spawnOnKill.clear();
    if (listeningTo != nullptr) {
        listeningTo->RemoveWorldEventListener(this);
        // Cleared so that a repeated Deinit does not remove the listener twice.
        listeningTo = nullptr;
    }
    IComponent::Deinit();
}

void CComponentShoot::Update(float dt)
{
    timeSinceLastShot += dt;
    CEntityManager* manager = Manager();
    // Shoot resets this timer, so a ray lives as long as shots follow one another within
    // kRayTimeout.
    if (CompareFloats(timeSinceLastShot, kRayTimeout, GetEpsilon()) > 0 && IsLastProjectile(kRayArchetype)) {
        manager->DestroyEntityByHandle(lastProjectile, true, false);
        rayActive = false;
    }
    if (CompareFloats(timeSinceLastShot, kRayBlastTimeout, GetEpsilon()) > 0 && IsLastProjectile(kRayBlastArchetype)) {
        manager->DestroyEntityByHandle(lastProjectile, true, false);
        rayActive = false;
    }
    // An active ray is charged by time: over one second the dt values add up to the amount of 1
    // that an ordinary shot pays at once.
    if (rayActive && InventoryOf(GetEntity()) != nullptr)
        ConsumeWeaponPower(CurrentWeapon(), dt);
    // Stops once it is at or below zero, which FireRay reads as damage being due.
    if (CompareFloats(rayDamageTimer, 0.0f, GetEpsilon()) > 0)
        rayDamageTimer -= dt;
}

void CComponentShoot::HandleEntityEvent(const SEntityEvent& event)
{
    if (event.type == ENTITY_EVENT_DEAD)
        EndRay();
}

void CComponentShoot::OnWorldEvent(const SWorldEvent& event)
{
    const CEntity* self = GetEntity();
    // The event's param holds the id of the entity whose weapon changed; events for others are
    // ignored. The running ray belongs to the weapon just replaced.
    if (event.type == WORLD_EVENT_WEAPON_CHANGED && self != nullptr && event.param == self->GetId() && IsEnabled() &&
        self->IsActive())
        EndRay();
}

bool CComponentShoot::CanShoot()
{
    CEntity* self = GetEntity();
    const CHandle<CEntity> weapon = CurrentWeapon();
    if (const CEntity* carried = weapon.Get()) {
        const std::int32_t kind = WeaponKind(*carried);
        // Ray weapons skip the attack rate, as they need frequent calls to stay alive; FireRay
        // spaces its damage with its own timer.
        if (kind == kWeaponRay || kind == kWeaponRayBlast)
            return true;
    }
    CComponentStats* stats = CComponentStats::Of(self);
    if (stats == nullptr)
        return false;
    float rate = stats->GetStat(STAT_ATTACK_RATE);
    // The weapon's value multiplies the stat instead of replacing it: a rate of 2 with a value of
    // 1.5 gives 3 shots a second.
    if (const CComponentShootInfo* info = ShootInfoOf(weapon.Get()); info != nullptr && info->GetForceAttackRate() > 0.0f)
        rate *= info->GetForceAttackRate();
    // The floor avoids a division by zero and caps the wait at 100 seconds.
    const float interval = 1.0f / std::max(rate, 0.01f);
    if (CompareFloats(timeSinceLastShot, interval, GetEpsilon()) < 0)
        return false;
    const CComponentShootDef* def = Def();
    // An exclusive shooter waits until the handle of its last projectile is no longer valid.
    return !(def != nullptr && def->IsExclusive() && lastProjectile.IsValid());
}

bool CComponentShoot::Shoot(const CVector3& direction, bool force, bool useMuzzleOffset,
                            const CHandle<CEntity>& weaponArgument, const CVector3* origin, const CVector3* target,
                            float randomRadius)
{
    if (!force && !CanShoot())
        return false;
    CEntity* self = GetEntity();
    CComponentStats* stats = CComponentStats::Of(self);
    CEntityManager* manager = Manager();
    CWorld* world = World();
    const CComponentShootDef* def = Def();
    // The result is still true here although nothing is spawned; false means only that CanShoot
    // refused.
    if (stats == nullptr || manager == nullptr || def == nullptr)
        return true;

    // Counted signed and bounded: a count of 0 with SHOOT_NUMBER 0, or a
    // negative stat, must not wrap into billions of spawns.
    std::int64_t count = TruncateToInt(stats->GetStat(STAT_PROJECTILES_COUNT));
    const float damage = stats->GetStat(STAT_DAMAGE);
    float spread = def->GetShootSpread();
    // A speed of 0 means that the direction's own length is used as the velocity.
    float speed = def->ForcesProjectileSpeedFromStats() ? stats->GetStat(STAT_PROJECTILE_SPEED) : 0.0f;
    float speedY = 0.0f;
    std::string archetype = def->GetShootArchetype();
    std::int32_t kind = def->ForcesRay() ? kWeaponRay : kWeaponNormal;

    CHandle<CEntity> weapon = weaponArgument;
    const bool hasInventory = InventoryOf(self) != nullptr;
    // A weapon passed by the caller wins over the carried one, but either changes the shot only if
    // the shooter has an inventory.
    if (!weapon.IsValid() && hasInventory)
        weapon = CurrentWeapon();
    if (CEntity* carried = weapon.Get(); carried != nullptr && hasInventory) {
        kind = WeaponKind(*carried);
        if (const CComponentShootInfo* info = ShootInfoOf(carried)) {
            archetype = info->GetShootArchetype();
            if (info->GetForceSpread())
                spread = info->GetShootSpread();
            // Both numbers count the basic shot, so one is taken off: a stat of 2 and a
            // SHOOT_NUMBER of 3 give 4 projectiles.
            count += static_cast<std::int64_t>(info->GetShootNumber()) - 1;
            speed = info->GetShootSpeed();
            speedY = info->GetSpeedY();
        }
    }
    count = std::clamp<std::int64_t>(count, 0, kMaxVolley);

    // Paired with EndSpawnGroup below; a return added in between would leave the group open.
    manager->BeginSpawnGroup();
    const bool aimed = origin != nullptr && target != nullptr;
    CRandom* random = world ? &world->GetRandom() : nullptr;
    // Without a world there is no random source, and the low bound is used.
    const auto draw = [random](float low, float high) { return random ? RandomRange(*random, low, high) : low; };
    for (std::int64_t i = 0; i < count; ++i) {
        // A fresh copy for each projectile, because the steps below scale, snap and rotate it.
        CVector3 v = direction;
        v.y += speedY;
        CVector3 aimedPoint;
        if (aimed) {
            aimedPoint = *target;
            if (randomRadius > 0.0f) {
                // One draw sets the reach and two more set the share on each axis. With a reach of
                // 2 and shares of 0.5 and -1, the point moves by +1 in x and -2 in z.
                const float r = draw(0.0f, randomRadius);
                aimedPoint.x += draw(-1.0f, 1.0f) * r;
                aimedPoint.z += draw(-1.0f, 1.0f) * r;
            }
            v = aimedPoint - *origin;
        }
        // Sets the length outright: speed 10 with factors from 0.8 to 1.2 gives velocities of 8 to
        // 12 units.
        if (speed > 0.0f)
            v = UnitOr(v, *self) * (speed * draw(def->GetProjectileSpeedMinMod(), def->GetProjectileSpeedMaxMod()));
        // Keeps the length while snapping the direction. It has to come before the fan below, or
        // the spread would be snapped away.
        if (def->LocksSide())
            v = GetDominantDirectionVector(v) * v.Length();
        // Spreads the volley evenly around the aim: three shots turn by -1, 0 and +1 times the
        // spread, four by -1.5, -0.5, 0.5 and 1.5. Aimed shots head for their own points instead.
        if (count > 1 && !aimed)
            RotateAroundY(v, (static_cast<float>(i) - static_cast<float>(count - 1) * 0.5f) * spread);

        CVector3 muzzleOffset;
        CVector3 attachOffset;
        // The muzzle offset is turned by the yaw because it is added to a world position; the
        // attach offset stays unturned for SetAttachment. Steep shots, and aimed ones without the
        // flag, use a plain lift of 0.5.
        if (useMuzzleOffset || (!aimed && CompareFloats(v.y, 0.5f, GetEpsilon()) < 0)) {
            attachOffset = def->GetOffset();
            muzzleOffset = RotatedAroundY(def->GetOffset(), self->GetYaw());
        } else {
            muzzleOffset = CVector3(0.0f, 0.5f, 0.0f);
            attachOffset = muzzleOffset;
        }

        // SpawnProjectile asks CanShoot again. For an exclusive shooter the first projectile of a
        // volley would block the rest, so volleys are forced.
        const bool forceSpawn = count > 1 || force;
        bool spawnNew = true;
        CVector3 spawnPosition;
        const CVector3* spawnAt = origin;
        if (kind == kWeaponRay) {
            // FireRay makes v a unit vector and supplies the point where the ray entity goes. Its
            // result is false when the existing ray was moved instead.
            spawnNew = FireRay(v, muzzleOffset, spawnPosition);
            spawnAt = &spawnPosition;
        } else if (kind == kWeaponRayBlast) {
            // The blast keeps its one attached entity; later shots only mark it as active and
            // renew its timer.
            spawnNew = !IsLastProjectile(kRayBlastArchetype);
            rayActive = true;
        }
        if (spawnNew)
            SpawnProjectile(archetype, kind == kWeaponRayBlast, damage, v, muzzleOffset, attachOffset,
                            def->AimsEntity(), forceSpawn, spawnAt, !aimed);
        if (!def->GetSpawnTarget().empty())
            manager->SpawnEntity(self->GetTeam(), def->GetSpawnTarget(), aimedPoint, CVector3(), self->GetHandle(), -1,
                                 CComponentParamsMap(), 0, false, 0, 0);
    }

    // Paid once per call, not per projectile. Rays are skipped because Update charges them over
    // time.
    if (weapon.IsValid() && !rayActive)
        ConsumeWeaponPower(weapon, 1.0f);
    manager->EndSpawnGroup();
    // Reset only after the loop: an unforced single shot goes through CanShoot once more in
    // SpawnProjectile and would be refused as too early.
    timeSinceLastShot = 0.0f;

    const float homingChance = stats->GetStat(STAT_HOMING_MISSILE_PROB);
    if (CompareFloats(homingChance, 0.0f, GetEpsilon()) > 0 &&
        CompareFloats(draw(0.0f, 100.0f), homingChance, GetEpsilon()) <= 0) {
        const float x = draw(-5.0f, 5.0f);
        const float z = draw(-5.0f, 5.0f);
        // Thrown upwards with a random sideways drift and ten times the shot's damage, so 30
        // becomes 300.
        manager->SpawnEntity(self->GetTeam(), kHomingMissile, self->GetPosition() + CVector3(0.0f, 1.0f, 0.0f),
                             CVector3(x, 10.0f, z), self->GetHandle(), self->GetZoneId(), DamageParams(damage * 10.0f),
                             0, false, 0, 0);
    }
    return true;
}

// Traces one step of the ray and deals its damage. The result tells the caller whether a ray
// entity still has to be spawned; hitPoint is set either way.
bool CComponentShoot::FireRay(CVector3& v, const CVector3& muzzleOffset, CVector3& hitPoint)
{
    CEntity* self = GetEntity();
    CEntityManager* manager = Manager();
    CWorld* world = World();
    v = UnitOr(v, *self);
    const CVector3 muzzle = self->GetPosition() + muzzleOffset;
    const CVector3 end = muzzle + v * kRayLength;
    hitPoint = end;
    const bool spawnNew = !IsLastProjectile(kRayArchetype);
    // Calls may come faster than the damage interval; those in between only move the ray.
    const bool damageDue = CompareFloats(rayDamageTimer, 0.0f, GetEpsilon()) <= 0;
    // For a new ray SpawnProjectile sends this event, so only a running one sends it here.
    if (damageDue && !spawnNew)
        self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SHOOT));

    // The cone starts at the entity's position, not at the muzzle. A target found here takes
    // precedence over the wall cast below.
    const CHandle<CEntity> target = manager->FindTargetInCone(
        self->GetPosition(), v, GetOpposingTeamMask(self->GetTeam(), false), kRayLength, DegToRad(kRayConeDegrees));
    if (CEntity* victim = target.Get()) {
        // Copied before any damage is dealt, as the damage may remove the victim; the end point
        // below needs only this copy.
        const CVector3 victimPosition = victim->GetPosition();
        if (damageDue) {
            const float damage = CComponentStats::Of(self)->GetStat(STAT_DAMAGE);
            if (auto* health = dynamic_cast<CComponentTakeDamage*>(victim->GetComponent(COMPONENT_TAKE_DAMAGE))) {
                SDamageOptions options;
                options.noBlock = true;
                // Health loses the truncated value while the hit event reports the rounded one:
                // 12.7 becomes 12 and 13. Negative values are raised to 0 before the unsigned
                // cast.
                const int amount = TruncateToInt(damage);
                health->ApplyDamage(self->GetHandle(), victimPosition, static_cast<std::uint32_t>(std::max(amount, 0)),
                                    0.0f, options, 0);
            }
            if (spawnNew) {
                SEntityEvent hit(ENTITY_EVENT_PROJECTILE_HIT, static_cast<std::int32_t>(std::max(RoundToInt(damage), 0)));
                hit.source = target;
                self->SendEntityEvent(hit);
                // The handle is resolved again because the damage and the event above may have
                // removed the target.
                if (target.Get() != nullptr && target.Get()->IsPlayer() && IsArenaMatch(world)) {
                    SEntityEvent pvp = SEntityEvent::FromType(ENTITY_EVENT_PVP_HIT);
                    pvp.source = target;
                    self->SendEntityEvent(pvp);
                }
            }
            // Started only when a target was found, so a ray sweeping through empty space can hurt
            // the first one it meets at once.
            rayDamageTimer = kRayDamageInterval;
        }
        // Raised by the muzzle's height so that the ray ends level with its origin above the
        // victim's feet position.
        hitPoint = victimPosition + CVector3(0.0f, muzzleOffset.y, 0.0f);
    } else if (CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr) {
        CVector3 hit;
        // Without a target the ray stops at what blocks sight, or else runs its full length.
        if (physics->RayCast(kSightMask, muzzle, end, &hit))
            hitPoint = hit;
    }
    if (!spawnNew)
        lastProjectile.Get()->MoveTo(hitPoint);
    rayActive = true;
    return spawnNew;
}

bool CComponentShoot::SpawnProjectile(const std::string& archetype, bool attach, float damage,
                                      const CVector3& velocity, const CVector3& muzzleOffset,
                                      const CVector3& attachOffset, bool aimEntity, bool force,
                                      const CVector3* position, bool)
{
    if (!force && !CanShoot())
        return false;
    CEntity* self = GetEntity();
    CEntityManager* manager = Manager();
    if (self == nullptr || manager == nullptr)
        return true;
    const std::int32_t direction = GetDominantDirection(velocity);
    const CVector3 shotOrigin = self->GetLagCompensatedPosition();

    const auto* physic = dynamic_cast<const CComponentPhysic*>(self->GetComponent(COMPONENT_PHYSIC));
    // The squared speed is compared with 0 at a tolerance of 0.5, so moving slower than about 0.7
    // still counts as standing. A shooter without a physics component gets no bonus.
    if (steadyShot && physic != nullptr &&
        CompareFloats(physic->GetLinearVelocity().LengthSquared(), 0.0f, 0.5f) == 0) {
        // Has to come before the parameters are built, since they take the damage by value.
        damage *= steadyShotFactor;
        manager->SpawnEntity(self->GetTeam(), kSteadyShotFx, shotOrigin, CVector3(), self->GetHandle(), -1,
                             CComponentParamsMap(), self->GetDirectionIndex(), true, 0, 0);
    }

    CComponentParamsMap params = DamageParams(damage);
    if (!spawnOnKill.empty())
        params.AddParams(COMPONENT_DAMAGE)
            .SetCString(CComponentDamage::kSpawnOnKillParam, CComponentDamage::JoinNames(spawnOnKill).c_str());
    // A given position replaces both the shooter's position and the muzzle offset.
    const CVector3 at = position ? *position : shotOrigin + muzzleOffset;
    const auto* lag = dynamic_cast<const CComponentLagComp*>(self->GetComponent(COMPONENT_LAG_COMPESATION));
    const std::uint32_t delay = lag ? lag->GetDelayTicks() : 0;
    self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_SHOOT));

    // Each spawn overwrites the handle, so after a volley only its last projectile is tracked.
    lastProjectile = manager->SpawnEntity(self->GetTeam(), archetype, at, velocity, self->GetHandle(),
                                          self->GetZoneId(), params, 0, attach, 0, delay);
    if (CEntity* projectile = lastProjectile.Get()) {
        // An attached projectile follows the shooter and takes over its yaw; a free one gets the
        // dominant direction of its velocity.
        if (attach) {
            projectile->SetYawImmediate(self->GetYaw());
            projectile->SetAttachment(true, true, attachOffset, 0.0f);
        } else {
            projectile->SetDirectionIndex(direction);
        }
    }
    if (aimEntity)
        self->FaceDirectionFor(direction);
    return true;
}

void CComponentShoot::ConsumeWeaponPower(const CHandle<CEntity>& weapon, float amount)
{
    CComponentShootInfo* info = ShootInfoOf(weapon.Get());
    if (info == nullptr)
        return;
    CEntity* self = GetEntity();
    CComponentStats* stats = CComponentStats::Of(self);
    float divisor = stats ? stats->GetStat(STAT_WEAPON_POWER) : 1.0f;
    // A weapon-power stat of 0 or less would make the cost infinite and spend
    // the weapon on its first shot: it counts as 1.
    if (CompareFloats(divisor, 0.0f, GetEpsilon()) <= 0)
        divisor = 1.0f;
    // With power 10, cost 2, a stat of 2 and an amount of 1, 9 is left. Power already at or below
    // 0 is not lowered further, but the weapon is still dropped below.
    if (info->GetPower() > 0.0f)
        info->SetPower(info->GetPower() - info->GetCost() * amount / divisor);
    if (CompareFloats(info->GetPower(), 0.0f, GetEpsilon()) <= 0) {
        if (CComponentInventory* inventory = InventoryOf(self))
            inventory->DropCurrentWeapon();
    }
}

float CComponentShoot::GetProjectileMass()
{
    const CComponentShootDef* def = Def();
    const CComponentShootInfo* info = ShootInfoOf(CurrentWeapon().Get());
    // The carried weapon's archetype comes before the definition's, the same preference that Shoot
    // has.
    const std::string name = info ? info->GetShootArchetype() : def ? def->GetShootArchetype() : std::string();
    const CEntityManager* manager = Manager();
    const CArchetypeManager* archetypes = manager ? manager->GetArchetypeManager() : nullptr;
    const CArchetype* archetype = archetypes ? archetypes->FindArchetype(name) : nullptr;
    // Reads the mass from the archetype's definition, so no projectile has to exist yet; anything
    // missing on the way gives 0.
    const auto* physic =
        archetype ? dynamic_cast<const CComponentPhysicDef*>(archetype->GetComponentDef(COMPONENT_PHYSIC)) : nullptr;
    return physic ? physic->GetMass() : 0.0f;
}
