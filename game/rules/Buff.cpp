#include "game/rules/Buff.h"

#include "game/actions/ComponentActionOnEvent.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentStats.h"
#include "game/components/StatModifierRegister.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"

#include <cmath>

namespace {

// Every brain derives from the brain base; a component filed under the
// brain key that is not one has no foe to set.
CComponentBrain* BrainOf(CEntity& entity)
{
    return dynamic_cast<CComponentBrain*>(entity.GetComponent(COMPONENT_BRAIN));
}

} // namespace

CBuff::CBuff(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId, const CHandle<CEntity>& source,
             std::uint16_t definition, float duration, const CParamMap& params)
    : kind(kind), target(target), sourceId(sourceId), source(source), definition(definition),
      remaining(duration < 0.0f ? -1.0f : duration), params(params), modifierOwner(NextStatModifierOwner())
{
}

void CBuff::Activate()
{
    if (active)
        return;
    active = true;
    SendSpecialState(ENTITY_EVENT_CHANGE_SPECIAL_STATE);
    if (CEntity* entity = target.Get())
        ApplyEffect(*entity);
}

void CBuff::Deactivate()
{
    if (!active)
        return;
    active = false;
    if (CEntity* entity = target.Get())
        RemoveEffect(*entity);
    SendSpecialState(ENTITY_EVENT_REVERT_SPECIAL_STATE);
}

void CBuff::SendSpecialState(std::int32_t eventType)
{
    const char* word = BuffTypeSpecialState(kind);
    CEntity* entity = target.Get();
    if (entity == nullptr || word == nullptr || *word == '\0')
        return;
    entity->SendEntityEvent(SEntityEvent::FromTypeAndName(eventType, word));
}

void CBuff::Update(float dt)
{
    if (!active || remaining < 0.0f)
        return;
    remaining -= dt;
    if (remaining <= kTimeSlack)
        remaining = 0.0f;
}

void CBuff::Refresh(float duration)
{
    if (remaining < 0.0f || duration < 0.0f)
        remaining = -1.0f;
    else
        remaining = std::max(remaining, duration);
}

void CBuffTaunt::ApplyEffect(CEntity& entity)
{
    if (CComponentBrain* brain = BrainOf(entity))
        brain->SetFoe(GetSource());
}

void CBuffTaunt::RemoveEffect(CEntity& entity)
{
    if (CComponentBrain* brain = BrainOf(entity))
        brain->SetFoe(CHandle<CEntity>());
}

void CBuffTwoSidedShoot::ApplyEffect(CEntity& entity)
{
    if (CComponentBrain* brain = BrainOf(entity))
        brain->SetTwoSidedShooting(true);
}

void CBuffTwoSidedShoot::RemoveEffect(CEntity& entity)
{
    if (CComponentBrain* brain = BrainOf(entity))
        brain->SetTwoSidedShooting(false);
}

void CBuffTauntChance::ApplyEffect(CEntity& entity)
{
    if (auto* actions = static_cast<CComponentActionOnEvent*>(entity.GetComponent(COMPONENT_ACTION_ON_EVENT)))
        actions->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", GetModifier());
}

void CBuffTauntChance::RemoveEffect(CEntity& entity)
{
    if (auto* actions = static_cast<CComponentActionOnEvent*>(entity.GetComponent(COMPONENT_ACTION_ON_EVENT)))
        actions->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", -GetModifier());
}

void CBuffTavorak::ApplyEffect(CEntity& entity)
{
    if (auto* frenzy = static_cast<CComponentTavorak*>(entity.GetComponent(COMPONENT_TAVORAK)))
        frenzy->Activate();
}

void CBuffStat::ApplyEffect(CEntity& entity)
{
    if (CComponentStats* stats = CComponentStats::Of(&entity))
        stats->AddModifier(stat, operation, GetModifier(), GetModifierOwner(), STAT_PRIORITY_MEDIUM);
}

void CBuffStat::RemoveEffect(CEntity& entity)
{
    if (CComponentStats* stats = CComponentStats::Of(&entity))
        stats->RemoveModifier(stat, GetModifierOwner());
}

CBuffDamageOverTime::CBuffDamageOverTime(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId,
                                         const CHandle<CEntity>& source, std::uint16_t definition, float duration,
                                         const CParamMap& params)
    : CBuff(kind, target, sourceId, source, definition, duration, params),
      // At 0 or below it would fire every step.
      interval(std::max(kMinInterval, params.GetFloat("DAMAGE_TIME", 1.0f)))
{
}

void CBuffDamageOverTime::Update(float dt)
{
    if (!IsActive())
        return;
    elapsed += dt;
    const float damage = GetParams().GetFloat("DAMAGE", 0.0f);
    while (elapsed + kTimeSlack >= interval) {
        elapsed -= interval;
        CEntity* entity = GetTarget().Get();
        auto* health =
            entity ? static_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
        if (health == nullptr || damage < 1.0f)
            continue;
        const CEntity* attacker = GetSource().Get();
        const CVector3 from = attacker ? attacker->GetPosition() : entity->GetPosition();
        health->ApplyDamage(GetSource(), from, static_cast<std::uint32_t>(std::lround(damage)), 0.0f,
                            SDamageOptions(), 0);
        // The hit may have destroyed the entity and this buff with it.
        break;
    }
    CBuff::Update(dt);
}

std::unique_ptr<CBuff> CreateBuff(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId,
                                  const CHandle<CEntity>& source, std::uint16_t definition, float duration,
                                  const CParamMap& params)
{
    const auto stat = [&](EStatType type, EStatModifierOp op) {
        return std::make_unique<CBuffStat>(type, op, kind, target, sourceId, source, definition, duration, params);
    };
    switch (kind) {
    case BUFF_TYPE_TAUNT:
        return std::make_unique<CBuffTaunt>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_TWOSIDEDSHOOT:
        return std::make_unique<CBuffTwoSidedShoot>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_TAUNT_CHANCE:
        return std::make_unique<CBuffTauntChance>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_TAVORAK:
        return std::make_unique<CBuffTavorak>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_DOT:
    case BUFF_TYPE_ELECTROCUTE:
        return std::make_unique<CBuffDamageOverTime>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_SPEED: return stat(STAT_MOVEMENT_SPEED, STAT_MODIFIER_MULTIPLY);
    case BUFF_TYPE_DAMAGE: return stat(STAT_DAMAGE, STAT_MODIFIER_MULTIPLY);
    case BUFF_TYPE_ATTACK_SPEED: return stat(STAT_ATTACK_RATE, STAT_MODIFIER_MULTIPLY);
    case BUFF_TYPE_CRIT: return stat(STAT_CRIT_CHANCE, STAT_MODIFIER_ADD);
    case BUFF_TYPE_HEAL_MODIFIER: return stat(STAT_HEAL_MODIFIER, STAT_MODIFIER_ADD);
    case BUFF_TYPE_DAMAGE_MODIFIER: return stat(STAT_DAMAGE_MODIFIER, STAT_MODIFIER_ADD);
    default:
        // The special states carry their words alone; the remaining kinds
        // are timed states that others read.
        return std::make_unique<CBuff>(kind, target, sourceId, source, definition, duration, params);
    }
}
