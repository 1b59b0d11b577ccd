/*
 * Runs a timed close attack that works by spawning another entity. A start only sets flags and
 * clears the rate timer; Update then advances the timers, spawns the attack archetype once the
 * delay has passed and returns to idle when the duration is over. The start and end events form a
 * pair guarded by one flag, since the end can come either from the animation or from Update. The
 * definition supplies the archetype, offset and delay, while rate and damage come from the
 * entity's stats at the time of use.
 */
#include "game/components/combat/ComponentAttack.h"

#include "core/math/MathUtils.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"
#include "game/world/EntityManager.h"

#include <algorithm>

using namespace ComponentKeys;

std::span<const SKey<CComponentAttackDef>> CComponentAttackDef::Keys()
{
    using T = CComponentAttackDef;
    // Static because the returned span only points at the table, which must outlive the call.
    static const SKey<T> keys[] = {
        String("ATTACK_ARCHETYPE", &T::attackArchetype, ""),
        Float("OFFSET", &T::offset, 0.0f),
        Float("TIME_DELAY", &T::timeDelay, 0.0f),
        Bool("USE_TARGET_POS", &T::useTargetPos, false),
    };
    return keys;
}

bool CComponentAttackDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    const bool ok = IComponentDef::Load(params, archetypeName);
    ReadKeys(*this, params, Keys());
    SetLoaded(ok);
    return ok;
}

bool CComponentAttackDef::AcquireResources()
{
    // Must name the same archetype as ReleaseResources, so that each acquire is matched by its
    // release.
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {attackArchetype.c_str()});
}

void CComponentAttackDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {attackArchetype.c_str()});
}

const CComponentAttackDef* CComponentAttack::Def() const
{
    return dynamic_cast<const CComponentAttackDef*>(GetDef());
}

bool CComponentAttack::CanAttack()
{
    CComponentStats* stats = CComponentStats::Of(GetEntity());
    if (stats == nullptr)
        return false;
    // The floor of 0.01 keeps the division finite: a rate of 2 allows a start every 0.5 seconds, a
    // rate of 0 one every 100 seconds.
    return timeSinceAttack >= 1.0f / std::max(stats->GetStat(STAT_ATTACK_RATE), 0.01f);
}

bool CComponentAttack::StartAttackFromAnimation(bool force)
{
    if (!force && !CanAttack())
        return false;
    // attackTimer is left alone here. With a delay of 0.5, a forced start 1.5 seconds into an
    // attack spawns again on the next Update, and the attack still ends at 2 seconds.
    attacking = kAttacking;
    spawned = false;
    timeSinceAttack = 0.0f;
    return true;
}

bool CComponentAttack::StartAttack(bool force)
{
    if (!StartAttackFromAnimation(force))
        return false;
    // A player's brain sends its own attack events.
    CEntity* self = GetEntity();
    if (self != nullptr && !self->IsPlayer()) {
        announced = true;
        self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_ATTACK_START));
    }
    return true;
}

void CComponentAttack::OnAttackAnimationEnded() { EndAnnouncement(); }

void CComponentAttack::EndAnnouncement()
{
    if (!announced)
        return;
    // Cleared before the event is sent, so a handler that calls back into this component finds
    // nothing left to end and no second ATTACK_END goes out.
    announced = false;
    if (CEntity* self = GetEntity())
        self->SendEntityEvent(SEntityEvent::FromType(ENTITY_EVENT_ATTACK_END));
}

void CComponentAttack::Update(float dt)
{
    IComponent::Update(dt);
    timeSinceAttack += dt;
    if (!IsAttacking())
        return;
    attackTimer += dt;
    const CComponentAttackDef* def = Def();
    // Tested before the end of the attack, so one long step that passes both the delay and the
    // duration still spawns.
    if (!spawned && def != nullptr && attackTimer > def->GetTimeDelay()) {
        SpawnAttack();
        // Set even when SpawnAttack gave up, for example on a dead target: each start gets one
        // try.
        spawned = true;
    }
    if (attackTimer >= attackDuration) {
        attacking = kIdle;
        attackTimer = 0.0f;
        // Without an animation to end it, the attack does.
        EndAnnouncement();
    }
}

void CComponentAttack::SpawnAttack()
{
    CEntity* self = GetEntity();
    CEntityManager* manager = self ? self->GetEntityManager() : nullptr;
    const CComponentAttackDef* def = Def();
    if (manager == nullptr)
        return;
    // The definition is used unchecked because Update calls this only when there is one. At yaw 0
    // an offset of 1.5 puts the attack 1.5 along +z.
    CVector3 position = self->GetPosition() + RotatedAroundY(CVector3(0.0f, 0.0f, 1.0f), self->GetDisplayedYaw()) *
                                                  def->GetOffset();
    if (def->UsesTargetPos()) {
        const auto* brain = dynamic_cast<const CComponentBrain*>(self->GetComponent(COMPONENT_BRAIN));
        const CEntity* target = brain ? brain->GetTarget().Get() : nullptr;
        const auto* health =
            target ? dynamic_cast<const CComponentTakeDamage*>(target->GetComponentConst(COMPONENT_TAKE_DAMAGE))
                   : nullptr;
        // A target without a take-damage component counts as alive.
        if (target == nullptr || (health != nullptr && health->IsDead()))
            return;
        position = target->GetPosition();
    }
    CComponentParamsMap params;
    if (CComponentStats* stats = CComponentStats::Of(self))
        params.AddParams(COMPONENT_STATS).SetFloat(StatTypeName(STAT_DAMAGE), stats->GetStat(STAT_DAMAGE));
    const CHandle<CEntity> made = manager->SpawnEntity(self->GetTeam(), def->GetAttackArchetype(), position,
                                                       CVector3(), self->GetHandle(), self->GetZoneId(), params, 0,
                                                       false, 0, 0);
    if (CEntity* attack = made.Get())
        attack->SetYaw(self->GetDisplayedYaw(), false);
}
