/*
 * Drives an enemy that attacks whenever its target is near, visible and in front of it. Each
 * Update either waits out the cooldown or, when ready, checks reach and picks one of three
 * attacks: the special shot, the explosion or the regular one. A successful attack leads to the
 * next one of a burst or to the cooldown, whereas a refused one changes nothing and is tried again
 * on the next Update. Two timers are kept apart: one for the cooldown, one for the pause inside a
 * burst.
 */
#include "game/components/combat/ComponentAttackEnemy.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentChaseEnemy.h"
#include "game/components/combat/ComponentShoot.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;

std::span<const SKey<CComponentAttackEnemyDef>> CComponentAttackEnemyDef::Keys()
{
    using T = CComponentAttackEnemyDef;
    static const SKey<T> keys[] = {
        Float("MIN_DISTANCE", &T::minDistance, 10.0f),
        Angle("ANGLE", &T::angle, 0.0f),
        Bool("SPECIAL_ATTACK_SHOOT", &T::specialAttackShoot, false),
        Bool("SPECIAL_ATTACK_EXPLODE", &T::specialAttackExplode, false),
        Float("TARGET_RAND_RADIUS", &T::targetRandRadius, 0.0f),
        Bool("BLAST", &T::blast, false),
        Unsigned("BLAST_NUM", &T::blastNum, 1u),
        Float("BLAST_TIME", &T::blastTime, 1.0f),
    };
    return keys;
}

bool CComponentAttackEnemyDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    // Both this and the clamp work on values ReadKeys has just stored, so they must follow it. A
    // MIN_DISTANCE of exactly 5 is ranged, and an angle of 95 degrees becomes 89.
    ranged = minDistance >= 5.0f;
    angle = Clamp(angle, 0.0f, DegToRad(kMaxAngleDegrees));
    SetLoaded(ok);
    return ok;
}

const CComponentAttackEnemyDef* CComponentAttackEnemy::Def() const
{
    return dynamic_cast<const CComponentAttackEnemyDef*>(GetDef());
}

bool CComponentAttackEnemy::Init()
{
    state = kReady;
    timer = 0.0f;
    burstCount = 0;
    burstTimer = 0.0f;
    return CComponentBrain::Init();
}

float CComponentAttackEnemy::GetMinDistance() const
{
    const CComponentAttackEnemyDef* def = Def();
    return def ? def->GetMinDistance() : 0.0f;
}

void CComponentAttackEnemy::SetState(std::int32_t newState)
{
    timer = 0.0f;
    state = newState;
    if (newState == kCoolingDown)
        burstCount = 0;
}

void CComponentAttackEnemy::Update(float dt)
{
    CComponentBrain::Update(dt);
    CEntity* self = GetEntity();
    const CComponentAttackEnemyDef* def = Def();
    if (self == nullptr || def == nullptr)
        return;
    if (state == kCoolingDown) {
        timer += dt;
        CComponentStats* stats = CComponentStats::Of(self);
        // An attack rate of 2 gives a cooldown of 0.5 seconds; without stats it is 1 second. The
        // Update that ends the cooldown returns too, so the next attack comes one Update later at
        // the earliest.
        const float interval = stats ? 1.0f / std::max(stats->GetStat(STAT_ATTACK_RATE), 0.01f) : 1.0f;
        if (timer > interval)
            SetState(kReady);
        return;
    }
    bool ready = true;
    if (def->GetBlast()) {
        burstTimer += dt;
        // The first attack of a burst does not wait. The timer also runs while there is no target,
        // so an interrupted burst can resume at once when one is back in reach.
        ready = burstCount == 0 || burstTimer >= def->GetBlastTime();
    }
    const CEntity* target = LiveTargetOf(*this);
    if (target == nullptr || !ready)
        return;
    const CVector3 d = target->GetPosition() - self->GetPosition();
    const float dist = d.Length();
    if (!IsTargetInReach())
        return;
    bool fired = false;
    if (def->GetSpecialAttackShoot()) {
        fired = SpecialAttackShoot();
    } else if (def->GetSpecialAttackExplode()) {
        // Leaves before the burst and cooldown bookkeeping, so neither limits this branch.
        SpecialAttackExplode();
        return;
    } else {
        fired = Attack(d, dist, *def);
    }
    if (!fired)
        return;
    // With BLAST_NUM 3 the count goes 0, 1, 2, and the third attack starts the cooldown, since 2 +
    // 1 is not below 3. A BLAST_NUM of 0 or 1 gives a single attack.
    if (def->GetBlast() && burstCount + 1 < def->GetBlastNum()) {
        ++burstCount;
        burstTimer = 0.0f;
    } else {
        SetState(kCoolingDown);
    }
}

bool CComponentAttackEnemy::Attack(CVector3 d, float dist, const CComponentAttackEnemyDef& def)
{
    if (!def.IsRanged())
        return StartAttack(def.GetBlast());
    if (dist <= 0.0f)
        return false;
    const float angle = def.GetAngle();
    if (angle != 0.0f) {
        // Launch speed from the range formula v = sqrt(R * g / sin(2 * angle)): a distance of 10
        // at 45 degrees gives sqrt(98), about 9.9. The angle 0 must stay out of this branch, as
        // its sine would make the division fail.
        const float v = std::sqrt(dist * 9.8f / std::sin(2.0f * angle));
        // Replaces the height difference by the rise that matches the launch angle; the next step
        // scales the direction to the launch speed.
        d.y = std::tan(angle) * std::sqrt(d.x * d.x + d.z * d.z);
        d = d / d.Length() * v;
    } else {
        d = d / dist;
        // Without stats the shot keeps a velocity of length 1.
        if (CComponentStats* stats = CComponentStats::Of(GetEntity()))
            d = d * stats->GetStat(STAT_PROJECTILE_SPEED);
    }
    return ShootAt(d, def.GetBlast(), false);
}

bool CComponentAttackEnemy::IsTargetInReach()
{
    CEntity* self = GetEntity();
    const CEntity* target = LiveTargetOf(*this);
    if (self == nullptr || target == nullptr)
        return false;
    const CVector3 offset = target->GetPosition() - self->GetPosition();
    if (offset.Length() > GetMinDistance())
        return false;
    CEntityManager* entities = self->GetEntityManager();
    CWorld* world = entities ? entities->GetWorld() : nullptr;
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    if (physics != nullptr && physics->RayCast(kStaticRayMask, self->GetPosition(), target->GetPosition(), nullptr))
        return false;
    // A target straight above or below counts as faced.
    const float ground = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (ground <= GetEpsilon())
        return true;
    const float yaw = self->GetYaw();
    // Cosine of the angle between the facing and the target on the ground plane. At yaw 0 an
    // offset of (3, 0, 4) gives 0.8, above cos 45 of about 0.707, and is in reach; (4, 0, 3) gives
    // 0.6 and is not.
    const float facing = (offset.x * std::sin(yaw) + offset.z * std::cos(yaw)) / ground;
    return facing >= std::cos(DegToRad(kReachHalfAngleDegrees)) - GetEpsilon();
}

bool CComponentAttackEnemy::SpecialAttackShoot()
{
    CEntity* self = GetEntity();
    const CEntity* target = LiveTargetOf(*this);
    auto* shoot = self ? static_cast<CComponentShoot*>(self->GetComponent(COMPONENT_SHOOT)) : nullptr;
    const CComponentAttackEnemyDef* def = Def();
    if (shoot == nullptr || target == nullptr || def == nullptr)
        return false;
    const CVector3 aimPoint = target->GetPosition();
    const CVector3 origin = aimPoint + CVector3(0.0f, kSpecialShotHeight, 0.0f);
    return shoot->Shoot(CVector3(), false, false, self->GetHandle(), &origin, &aimPoint, def->GetTargetRandRadius());
}
