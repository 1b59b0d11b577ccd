/*
 * Drives a block through a cycle of watching, attacking, stopping and returning, one phase per
 * update. A strike starts only in TryAttack, which also restarts phaseTime and records the axis
 * that the later phases reuse. The physics linear factor acts as a lock: zero at home, opened
 * along the attack axis for a strike, and zero again once Return has put the block back.
 */
#include "game/components/combat/ComponentBrainSpikesBlock.h"

#include "core/math/MathUtils.h"
#include "core/math/Random.h"
#include "game/components/combat/ComponentBrainCannon.h"
#include "game/components/combat/ComponentPhysic.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"
#include "game/world/World.h"
#include "game/world/physics/PhysicWorld.h"

#include <algorithm>
#include <cmath>

using namespace ComponentKeys;

namespace {

struct SSearchPair {
    CVector3 direction;
    CVector3 side;
};

// Each side is a horizontal unit vector at right angles to its direction; Watch turns both by the
// same yaw, so they stay that way.
constexpr SSearchPair kSearchPairs[] = {
    {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
    {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}},
    {{-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
    {{0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}},
};

CWorld* WorldOf(const CEntity* entity)
{
    const CEntityManager* manager = entity ? entity->GetEntityManager() : nullptr;
    return manager ? manager->GetWorld() : nullptr;
}

CVector3 Abs(const CVector3& v) { return CVector3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

} // namespace

std::span<const SKey<CComponentBrainSpikesBlockDef>> CComponentBrainSpikesBlockDef::Keys()
{
    using T = CComponentBrainSpikesBlockDef;
    static const SKey<T> keys[] = {
        Float("ATTACK_VELOCITY", &T::attackVelocity, 10.0f),
        Float("RETURN_VELOCITY", &T::returnVelocity, 2.5f),
    };
    return keys;
}

bool CComponentBrainSpikesBlockDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = CComponentBrainDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

const CComponentBrainSpikesBlockDef* CComponentBrainSpikesBlock::BlockDef() const
{
    return dynamic_cast<const CComponentBrainSpikesBlockDef*>(GetDef());
}

CComponentPhysic* CComponentBrainSpikesBlock::Physic() const
{
    CEntity* entity = GetEntity();
    return entity ? dynamic_cast<CComponentPhysic*>(entity->GetComponent(COMPONENT_PHYSIC)) : nullptr;
}

bool CComponentBrainSpikesBlock::PostInit()
{
    const bool ok = CComponentBrain::PostInit();
    if (CComponentPhysic* physic = Physic())
        physic->SetPhysicParam(PHYSIC_PARAM_LINEAR_FACTOR, CVector3(), 0.0f, false);
    return ok;
}

bool CComponentBrainSpikesBlock::TryAttack(const CVector3& direction, const CVector3& side, bool renewed)
{
    CEntity* entity = GetEntity();
    const CComponentBrainSpikesBlockDef* def = BlockDef();
    CWorld* world = WorldOf(entity);
    CPhysicWorld* physics = world ? world->GetPhysicWorld() : nullptr;
    if (def == nullptr || physics == nullptr || !physics->IsReady())
        return false;
    float nearest = 0.0f;
    // Nothing has changed up to here, so a failed try leaves phase, velocity and axis as they
    // were.
    if (!SLineOfFire::Test(*physics, *entity, direction, side, nearest))
        return false;
    // Opened before the velocity is set, since the factor is zero while watching. A strike along
    // (-1, 0, 0) gives the factor (1, 0, 0); the sign stays in the velocity.
    if (CComponentPhysic* physic = Physic())
        physic->SetPhysicParam(PHYSIC_PARAM_LINEAR_FACTOR, Abs(direction), 0.0f, false);
    // With ATTACK_VELOCITY 10, a renewed strike with nearest 25 runs at 5; with nearest 144 the
    // root, 12, is cut to 10.
    const float speed = renewed ? std::min(def->GetAttackVelocity(), std::sqrt(nearest)) : def->GetAttackVelocity();
    entity->SetVelocity(direction * speed);
    phase = PHASE_ATTACKING;
    phaseTime = 0.0f;
    // Callers may pass these very members by reference, so they must not change before direction
    // and side have been used.
    moveDirection = direction;
    sideDirection = side;
    return true;
}

void CComponentBrainSpikesBlock::Watch()
{
    CEntity* entity = GetEntity();
    CWorld* world = WorldOf(entity);
    if (world == nullptr)
        return;
    // A random start keeps the table order from favouring one direction when several hold a foe;
    // start 3 tries pairs 3, 0, 1, 2.
    const std::uint32_t start = world->GetRandom().RangeInt(0, 3);
    const float yaw = entity->GetDisplayedYaw();
    for (std::uint32_t i = 0; i < 4; ++i) {
        const SSearchPair& pair = kSearchPairs[(start + i) % 4];
        if (TryAttack(RotatedAroundY(pair.direction, yaw), RotatedAroundY(pair.side, yaw), false))
            return;
    }
}

// Relies on Update having checked the entity and the definition.
void CComponentBrainSpikesBlock::Return()
{
    CEntity* entity = GetEntity();
    const CVector3 away = entity->GetPosition() - entity->GetHomePosition();
    // The dot product tells how far the block still is from home along the strike. After a strike
    // along +x, 3 units past home gives 3 and it keeps sliding; at home or behind it, the block is
    // snapped into place and locked.
    if (CompareFloats(moveDirection.Dot(away), 0.0f, GetEpsilon()) > 0) {
        // Set before the try, so that a new strike replaces the homeward velocity and not the
        // other way round.
        entity->SetVelocity(moveDirection * -BlockDef()->GetReturnVelocity());
        TryAttack(moveDirection, sideDirection, false);
        return;
    }
    entity->MoveTo(entity->GetHomePosition());
    entity->SetVelocity(CVector3());
    if (CComponentPhysic* physic = Physic())
        physic->SetPhysicParam(PHYSIC_PARAM_LINEAR_FACTOR, CVector3(), 0.0f, false);
    phase = PHASE_WATCHING;
}

void CComponentBrainSpikesBlock::Update(float dt)
{
    CComponentBrain::Update(dt);
    if (GetEntity() == nullptr || BlockDef() == nullptr)
        return;
    switch (phase) {
    case PHASE_WATCHING:
        Watch();
        break;
    case PHASE_ATTACKING: {
        const CComponentPhysic* physic = Physic();
        // Without physics the speed counts as zero, which ends the attack.
        const float speedSquared = physic ? physic->GetLinearVelocity().LengthSquared() : 0.0f;
        if (phaseTime > kGiveUpTime || speedSquared <= kStoppedSpeedSquared)
            phase = PHASE_STOPPED;
        break;
    }
    case PHASE_STOPPED:
        // Stopping does not restart phaseTime, so kRenewDelay counts from the start of the strike:
        // one that lasted 3 seconds is followed up on the next update, one stopped after 0.4 waits
        // until the time has passed 1.
        if (phaseTime > kRenewDelay && !TryAttack(moveDirection, sideDirection, true))
            phase = PHASE_RETURNING;
        break;
    case PHASE_RETURNING:
        Return();
        break;
    default:
        break;
    }
    phaseTime += dt;
}
