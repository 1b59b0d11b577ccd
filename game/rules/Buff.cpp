/*
 * Puts timed effects on an entity and takes them off again. CreateBuff chooses the class for a
 * kind; Activate announces the special state and applies the effect, and Deactivate undoes both in
 * reverse order, so each ApplyEffect needs a RemoveEffect that cancels it. The target is held by
 * handle and looked up at each use, so the effect is skipped once the entity is gone. Update only
 * counts the time down and, for healing and damage over time, fires the ticks; ending the buff
 * takes a call of Deactivate.
 */
#include "game/rules/Buff.h"

#include "game/actions/ComponentActionOnEvent.h"
#include "game/components/ComponentBrain.h"
#include "game/components/ComponentStats.h"
#include "game/components/StatModifierRegister.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/components/combat/ComponentTavorak.h"
#include "game/rules/ComponentBuffs.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"

#include <algorithm>
#include <cmath>

namespace {

// Every brain derives from the brain base; a component filed under the
// brain key that is not one has no foe to set.
CComponentBrain* BrainOf(CEntity& entity)
{
    // A missing component gives null as well, since dynamic_cast passes null through.
    return dynamic_cast<CComponentBrain*>(entity.GetComponent(COMPONENT_BRAIN));
}

CComponentTakeDamage* HealthOf(CEntity& entity)
{
    return dynamic_cast<CComponentTakeDamage*>(entity.GetComponent(COMPONENT_TAKE_DAMAGE));
}

// Another active buff of the kind on the entity.
bool HasOtherActive(CEntity& entity, EBuffType kind)
{
    const auto* buffs = dynamic_cast<const CComponentBuffs*>(entity.GetComponent(COMPONENT_BUFFS));
    if (buffs == nullptr)
        return false;
    // The search knows nothing of the buff that asks; that one is left out only because its active
    // flag is already cleared.
    for (const CBuff* buff : buffs->GetBuffs())
        if (buff->GetKind() == kind && buff->IsActive())
            return true;
    return false;
}

} // namespace

// Any negative duration is stored as -1 and means endless. The modifier owner is drawn for each
// buff, so that a stat buff can later name its own modifiers when it removes them.
CBuff::CBuff(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId, const CHandle<CEntity>& source,
             std::uint16_t definition, float duration, const CParamMap& params)
    : kind(kind), target(target), sourceId(sourceId), source(source), definition(definition),
      remaining(duration < 0.0f ? -1.0f : duration), params(params), modifierOwner(NextStatModifierOwner())
{
}

void CBuff::Activate()
{
    // A second call must not apply the effect again, since some effects add up and would be
    // removed only once.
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
    // Cleared before RemoveEffect, because HasOtherActive would otherwise find this very buff and
    // god mode would never be switched off.
    active = false;
    if (CEntity* entity = target.Get())
        RemoveEffect(*entity);
    SendSpecialState(ENTITY_EVENT_REVERT_SPECIAL_STATE);
}

void CBuff::SendSpecialState(std::int32_t eventType)
{
    const char* word = BuffTypeSpecialState(kind);
    CEntity* entity = target.Get();
    // Many calls may end here: a kind without a special state word sends no event, though its
    // effect still applies.
    if (entity == nullptr || word == nullptr || *word == '\0')
        return;
    entity->SendEntityEvent(SEntityEvent::FromTypeAndName(eventType, word));
}

void CBuff::Update(float dt)
{
    // The sign is the mark of an endless buff, so a negative time must not be counted down.
    if (!active || remaining < 0.0f)
        return;
    remaining -= dt;
    // Steps summed in float can leave a sliver above zero; the slack takes it as expired. Stopping
    // at exactly 0 also matters, as a value below it would read as endless.
    if (remaining <= kTimeSlack)
        remaining = 0.0f;
}

void CBuff::Refresh(float duration)
{
    // A refresh never shortens a buff: with 3 left, a duration of 5 gives 5 and a duration of 2
    // leaves 3. If either side is endless, the result is endless.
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
    // An empty handle clears the foe, whichever foe the brain has by then.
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
    // The cast is unchecked, so the component under this key must be of this type.
    if (auto* actions = static_cast<CComponentActionOnEvent*>(entity.GetComponent(COMPONENT_ACTION_ON_EVENT)))
        actions->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", GetModifier());
}

void CBuffTauntChance::RemoveEffect(CEntity& entity)
{
    // The value is additive, so the chance is taken back by adding its negative. GetModifier must
    // give the same number here as it did when the buff was applied.
    if (auto* actions = static_cast<CComponentActionOnEvent*>(entity.GetComponent(COMPONENT_ACTION_ON_EVENT)))
        actions->AddEventValue(ENTITY_EVENT_PROJECTILE_HIT, "TAUNT", -GetModifier());
}

void CBuffTavorak::ApplyEffect(CEntity& entity)
{
    if (auto* frenzy = static_cast<CComponentTavorak*>(entity.GetComponent(COMPONENT_TAVORAK)))
        frenzy->Activate();
}

void CBuffTavorak::RemoveEffect(CEntity& entity)
{
    if (auto* frenzy = static_cast<CComponentTavorak*>(entity.GetComponent(COMPONENT_TAVORAK)))
        frenzy->Deactivate();
}

void CBuffDamageSwitch::ApplyEffect(CEntity& entity)
{
    CComponentTakeDamage* health = HealthOf(entity);
    if (health == nullptr)
        return;
    switch (GetKind()) {
    case BUFF_TYPE_THORNS: health->SetThorns(true); break;
    case BUFF_TYPE_HEAL_HITTER: health->SetHealHitter(true); break;
    // CreateBuff uses this class for four kinds, so the default stands for invulnerable and
    // evading.
    default: health->SetGodMode(true); break;
    }
}

void CBuffDamageSwitch::RemoveEffect(CEntity& entity)
{
    CComponentTakeDamage* health = HealthOf(entity);
    if (health == nullptr)
        return;
    switch (GetKind()) {
    case BUFF_TYPE_THORNS: health->SetThorns(false); break;
    case BUFF_TYPE_HEAL_HITTER: health->SetHealHitter(false); break;
    default:
        // Invulnerable and evading both hold god mode: it ends with the last.
        health->SetGodMode(HasOtherActive(entity, BUFF_TYPE_INVULNERABLE) || HasOtherActive(entity, BUFF_TYPE_EVADE));
        break;
    }
}

std::int32_t CBuffExtraProjectiles::GetCount() const
{
    // Rounds to the nearest whole number and gives at least one: 2.4 becomes 2, 2.5 becomes 3, and
    // 0 or less becomes 1.
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(GetModifier())));
}

void CBuffExtraProjectiles::ApplyEffect(CEntity& entity)
{
    if (CComponentBrain* brain = BrainOf(entity)) {
        // Remembered so that removal takes off exactly what was added. Without a brain nothing is
        // recorded here.
        applied = GetCount();
        brain->AddExtraProjectiles(applied);
    }
}

void CBuffExtraProjectiles::RemoveEffect(CEntity& entity)
{
    if (CComponentBrain* brain = BrainOf(entity))
        brain->AddExtraProjectiles(-applied);
    applied = 0;
}

CBuffHeal::CBuffHeal(EBuffType kind, const CHandle<CEntity>& target, std::uint16_t sourceId,
                     const CHandle<CEntity>& source, std::uint16_t definition, float duration, const CParamMap& params)
    : CBuff(kind, target, sourceId, source, definition, duration, params),
      interval(std::max(CBuffDamageOverTime::kMinInterval, params.GetFloat("DAMAGE_TIME", 1.0f)))
{
}

void CBuffHeal::ApplyEffect(CEntity& entity)
{
    // The first heal comes at once and the interval starts from here. Amounts below 1 are skipped;
    // this also keeps negative ones from the unsigned cast, where they would wrap to huge values.
    elapsed = 0.0f;
    if (CComponentTakeDamage* health = HealthOf(entity); health != nullptr && GetModifier() >= 1.0f)
        health->Heal(static_cast<std::uint32_t>(std::lround(GetModifier())));
}

void CBuffHeal::Update(float dt)
{
    if (!IsActive())
        return;
    elapsed += dt;
    // At most one heal per update. The remainder is carried over, so ticks do not drift: with
    // interval 1, an elapsed time of 1.2 heals and leaves 0.2.
    if (elapsed + kTimeSlack >= interval) {
        elapsed -= interval;
        CEntity* entity = GetTarget().Get();
        CComponentTakeDamage* health = entity ? HealthOf(*entity) : nullptr;
        if (health != nullptr && !health->IsDead() && GetModifier() >= 1.0f)
            health->Heal(static_cast<std::uint32_t>(std::lround(GetModifier())));
    }
    CBuff::Update(dt);
}

void CBuffStat::ApplyEffect(CEntity& entity)
{
    // The sign turns the modifier into a reduction where a kind needs it. The owner id ties the
    // entry to this buff, so RemoveEffect leaves those of other buffs on the same stat.
    if (CComponentStats* stats = CComponentStats::Of(&entity))
        stats->AddModifier(stat, operation, sign * GetModifier(), GetModifierOwner(), STAT_PRIORITY_MEDIUM);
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
    // Without health or with damage below 1, whole intervals are used up silently. Otherwise one
    // hit ends the loop and the rest waits: with interval 1 and 2.3 elapsed, one hit lands now and
    // 1.3 stays for the next update.
    while (elapsed + kTimeSlack >= interval) {
        elapsed -= interval;
        CEntity* entity = GetTarget().Get();
        auto* health =
            entity ? static_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
        if (health == nullptr || damage < 1.0f)
            continue;
        const CEntity* attacker = GetSource().Get();
        // The source may be gone before its damage is done; the hit then counts as coming from the
        // target's own position.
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
    // Shortens the plain stat kinds below, which differ only in the stat and in whether the
    // modifier is added or multiplied. Armour is built by hand because it passes a sign: a
    // modifier of 20 is added as -20.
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
    case BUFF_TYPE_THORNS:
    case BUFF_TYPE_HEAL_HITTER:
    case BUFF_TYPE_INVULNERABLE:
    case BUFF_TYPE_EVADE:
        return std::make_unique<CBuffDamageSwitch>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_EXTRAPROJECTILES:
        return std::make_unique<CBuffExtraProjectiles>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_HEAL:
        return std::make_unique<CBuffHeal>(kind, target, sourceId, source, definition, duration, params);
    case BUFF_TYPE_ARMOR:
        // Armour takes MODIFIER points off the damage taken in percent.
        return std::make_unique<CBuffStat>(STAT_DAMAGE_MODIFIER, STAT_MODIFIER_ADD, kind, target, sourceId, source,
                                           definition, duration, params, -1.0f);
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
