/*
 * Brain of a cannon whose type decides what Update does between shots: watch a line of fire, turn
 * towards a foe, take a random facing, or nothing. Aligned cannons fire from Update under their
 * reload timer, while the synchronizing event can fire a cannon of any type and ignores that
 * timer. Both paths end in Fire, which also drops the target and asks for a new random facing, so
 * aiming starts afresh after each shot. The idle check must come first on both paths, because the
 * steps behind it use the definition and the entity unchecked.
 */
#include "game/components/combat/ComponentBrainCannon.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/ComponentAnimation.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ComponentKeys;

namespace {

// The position in this table is the ECannonType value, so the order must match the enum: SYNC_BOMB
// is at index 3.
constexpr const char* kCannonTypes[] = {"ALIGNED", "SYNC", "SYNC_AIM", "SYNC_BOMB"};

// Anyone but the shooter's own non-zero team.
constexpr std::int32_t kNotOwnTeam = 2;

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

} // namespace

std::int32_t CannonTypeFromName(const char* name) { return IndexOfName(name, kCannonTypes, CANNON_ALIGNED); }

bool SLineOfFire::Test(CPhysicWorld& physics, const CEntity& entity, const CVector3& direction, const CVector3& side,
                       float& nearestSquared)
{
    return Test(physics, entity.GetPosition(), entity.GetTeam(), &entity, direction, side, nearestSquared);
}

bool SLineOfFire::Test(CPhysicWorld& physics, const CVector3& position, std::uint8_t team, const void* owner,
                       const CVector3& direction, const CVector3& side, float& nearestSquared)
{
    const CVector3 muzzle = position + CVector3(0.0f, kMuzzleHeight, 0.0f);
    const CVector3 starts[] = {muzzle + side * kSideOffset, muzzle, muzzle - side * kSideOffset};
    // Direction and side need length 1 for the reach and the side offset to be true distances.
    const CVector3 reach = direction * kLength;
    nearestSquared = std::numeric_limits<float>::max();
    bool any = false;
    for (const CVector3& from : starts) {
        CVector3 hit;
        if (physics.RayCastClosest(CComponentBrain::kCharacterGroupMask, team, kNotOwnTeam, true, from,
                                   from + reach, nullptr, &hit)) {
            any = true;
            // Each distance is measured from its own ray's start, so hits of the side rays compare
            // fairly with the centre ray and the wall.
            nearestSquared = std::min(nearestSquared, (hit - from).LengthSquared());
        }
    }
    if (!any)
        return false;
    float wall = std::numeric_limits<float>::max();
    CVector3 hit;
    if (physics.RayCastClosest(CComponentBrain::kSightRayMask, 0, 0, false, muzzle, muzzle + reach, owner, &hit))
        wall = (hit - muzzle).LengthSquared();
    // Without a wall hit the limit is the largest float, so a character hit at normal range wins.
    // A character at 10 behind a wall at 8 compares 100 with 64 and gives false.
    return CompareFloats(nearestSquared, wall, GetEpsilon()) < 0;
}

std::span<const SKey<CComponentBrainCannonDef>> CComponentBrainCannonDef::Keys()
{
    using T = CComponentBrainCannonDef;
    static const SKey<T> keys[] = {
        Float("RELOAD_TIME", &T::reloadTime, 2.0f),
        Float("AIM_ANGULAR_SPEED", &T::aimAngularSpeed, 1.0f),
        Float("AIM_DISTANCE", &T::aimDistance, -1.0f),
        String("ANIM", &T::anim, "Shoot"),
        Name("TYPE", &T::cannonType, "ALIGNED", &CannonTypeFromName),
        Bool("CHECK_ROOM", &T::checkRoom, false),
    };
    return keys;
}

bool CComponentBrainCannonDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

const CComponentBrainCannonDef* CComponentBrainCannon::CannonDef() const
{
    return dynamic_cast<const CComponentBrainCannonDef*>(GetDef());
}

bool CComponentBrainCannon::IsIdle() const
{
    const CComponentBrainCannonDef* def = CannonDef();
    const CEntity* entity = GetEntity();
    // A missing definition or entity counts as idle, which is what lets Update and
    // HandleEntityEvent go on without null checks.
    return def == nullptr || entity == nullptr || (def->GetCheckRoom() && !entity->IsInActiveZone());
}

void CComponentBrainCannon::Update(float dt)
{
    if (IsIdle())
        return;
    CComponentBrain::Update(dt);
    // SYNC falls to the default: it has no step of its own and waits for the event.
    switch (CannonDef()->GetCannonType()) {
    case CANNON_ALIGNED:
        TestLineOfFire(dt);
        break;
    case CANNON_SYNC_AIM:
        Aim(dt);
        break;
    case CANNON_SYNC_BOMB:
        TurnRandomly();
        break;
    default:
        break;
    }
}

void CComponentBrainCannon::TestLineOfFire(float dt)
{
    if (CompareFloats(reloadTimer, 0.0f, GetEpsilon()) > 0) {
        // The Update that brings the timer to 0 still returns, so the line is tested on the next
        // one. The timer starts at 0, so a new cannon need not reload first.
        reloadTimer = std::max(reloadTimer - dt, 0.0f);
        return;
    }
    CEntity* entity = GetEntity();
    CWorld* world = WorldOf(entity);
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    if (physics == nullptr || !physics->IsReady())
        return;
    // The displayed yaw is also what Fire uses for a direct shot, so the line tested is the line
    // fired along.
    const float yaw = entity->GetDisplayedYaw();
    const CVector3 forward = RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), yaw);
    const CVector3 side = RotatedAroundY(CVector3(1.0f, 0.0f, 0.0f), yaw);
    float nearest = 0.0f;
    if (!SLineOfFire::Test(*physics, *entity, forward, side, nearest))
        return;
    Fire();
    reloadTimer = CannonDef()->GetReloadTime();
}

bool CComponentBrainCannon::IsInReach(const CEntity& target) const
{
    const float reach = CannonDef()->GetAimDistance();
    // A distance of 0 or less, such as the default -1, means no limit. It must be caught here,
    // since squaring -1 would turn it into a reach of 1.
    if (CompareFloats(reach, 0.0f, GetEpsilon()) <= 0)
        return true;
    const float squared = (target.GetPosition() - GetEntity()->GetPosition()).LengthSquared();
    return CompareFloats(squared, reach * reach, GetEpsilon()) <= 0;
}

void CComponentBrainCannon::Aim(float dt)
{
    // Searches only when the handle is no longer valid; a target that merely leaves reach is kept,
    // and the cannon stops turning meanwhile.
    if (!GetTarget().IsValid()) {
        CHandle<CEntity> found;
        FindTargetByName(found, "FOE", kAimHealthCeiling);
        SetTarget(found);
    }
    const CEntity* target = GetTarget().Get();
    CEntity* entity = GetEntity();
    if (target == nullptr || !IsInReach(*target))
        return;
    const CVector3 to = target->GetPosition() - entity->GetPosition();
    const float length = to.Length();
    // At the same position there is no direction to turn to, and the division below would fail.
    if (length <= GetEpsilon())
        return;
    const float wanted = (to * (1.0f / length)).GetYaw();
    const float difference = AngleDifference(entity->GetYaw(), wanted);
    const float step = CannonDef()->GetAimAngularSpeed() * dt;
    float yaw = wanted;
    // Turns by at most the step while far off, then lands exactly on the wanted yaw instead of
    // swinging around it. At speed 1 and dt 0.1, a difference of -0.5 turns the yaw by -0.1.
    if (CompareFloats(std::fabs(difference), step, step) > 0)
        yaw = entity->GetYaw() + (difference < 0.0f ? -step : step);
    entity->SetYaw(yaw, false);
}

void CComponentBrainCannon::TurnRandomly()
{
    if (!randomFacing)
        return;
    CEntity* entity = GetEntity();
    if (CWorld* world = WorldOf(entity)) {
        entity->SetYawImmediate(RandomRange(world->GetRandom(), -PI, PI));
        // Cleared only once a world has supplied the random number; until then each Update tries
        // again.
        randomFacing = false;
    }
}

void CComponentBrainCannon::HandleEntityEvent(const SEntityEvent& event)
{
    if (event.type != ENTITY_EVENT_SYNCHRONIZED_ON || IsIdle())
        return;
    const CEntity* target = GetTarget().Get();
    // With a positive AIM_DISTANCE the event needs a target in reach; otherwise it fires without
    // one.
    if (CompareFloats(CannonDef()->GetAimDistance(), 0.0f, GetEpsilon()) <= 0 ||
        (target != nullptr && IsInReach(*target)))
        Fire();
}

void CComponentBrainCannon::Fire()
{
    CEntity* entity = GetEntity();
    const std::string& anim = CannonDef()->GetAnim();
    auto* animation = dynamic_cast<CComponentAnimation*>(entity->GetComponent(COMPONENT_ANIMATION));
    // When the animation plays, no shot is made here. An empty name, a missing animation component
    // or a refused animation leads to the direct shot.
    const bool played = !anim.empty() && animation != nullptr && animation->PlayAnimation(anim);
    if (!played)
        ShootAt(RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), entity->GetDisplayedYaw()), true, false);
    SetTarget(CHandle<CEntity>());
    // Set for each type, though only the SYNC_BOMB step acts on it.
    randomFacing = true;
}
