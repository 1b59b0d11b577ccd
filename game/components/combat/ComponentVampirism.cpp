/*
 * Trades a steady loss of health for healing on kills, with stat modifiers while enabled. The
 * definition reads the modifiers and Init copies them into the component, which applies and
 * removes its own set. Update does the draining and HandleEntityEvent the healing, both through
 * the entity's take-damage component; without one, neither has an effect.
 */
#include "game/components/combat/ComponentVampirism.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentStats.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"

#include <algorithm>

namespace {

constexpr float kDrainPeriod = 1.0f;

CComponentTakeDamage* HealthOf(CEntity* entity)
{
    return entity ? dynamic_cast<CComponentTakeDamage*>(entity->GetComponent(COMPONENT_TAKE_DAMAGE)) : nullptr;
}

} // namespace

bool CComponentVampirismDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    DefBlocks::ReadStatsModifBlock(params, *this, ok);
    SetLoaded(ok);
    return ok;
}

void CComponentVampirismDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}

bool CComponentVampirism::Init()
{
    const bool ok = IComponent::Init();
    if (ok) {
        // Old copies go first, so a repeated Init does not pile up modifiers.
        ReleaseStatModifiers();
        modifiersApplied = 0;
        if (const auto* def = dynamic_cast<const CComponentVampirismDef*>(GetDef()))
            def->CopyStatModifiersTo(*this);
    }
    elapsed = 0.0f;
    SetInitialised(ok);
    return ok;
}

void CComponentVampirism::Deinit()
{
    ReleaseStatModifiers();
    modifiersApplied = 0;
    IComponent::Deinit();
}

void CComponentVampirism::SetEnabled(bool on)
{
    IComponent::SetEnabled(on);
    CEntity* entity = GetEntity();
    if (entity == nullptr)
        return;
    // The flag keeps a repeated call from applying the set twice. IsEnabled is asked as well,
    // after the base call, so the modifiers follow the state actually reached.
    if (on && IsEnabled() && modifiersApplied == 0) {
        ApplyStatModifiers(entity->GetHandle(), std::nullopt);
        modifiersApplied = 1;
    } else if (!on && modifiersApplied != 0) {
        RemoveStatModifiers(entity->GetHandle());
        modifiersApplied = 0;
    }
}

void CComponentVampirism::Update(float dt)
{
    IComponent::Update(dt);
    elapsed += dt;
    if (elapsed < kDrainPeriod)
        return;
    // Starts again from zero, so one long frame costs a single drain.
    elapsed = 0.0f;
    CEntity* self = GetEntity();
    CComponentTakeDamage* health = HealthOf(self);
    // At 1 health the drain pauses, and it resumes once health has risen.
    if (health == nullptr || health->GetHealth() <= 1)
        return;
    SDamageOptions options;
    options.noHitReaction = true;
    health->ApplyDamage(self->GetHandle(), self->GetPosition(), static_cast<std::uint32_t>(selfDamagePerSecond), 0.0f,
                        options, 0);
}

void CComponentVampirism::HandleEntityEvent(const SEntityEvent& event)
{
    IComponent::HandleEntityEvent(event);
    CEntity* self = GetEntity();
    CEntity* killed = event.source.Get();
    if (event.type != ENTITY_EVENT_KILLEDENTITY || self == nullptr || killed == nullptr ||
        killed->GetTeam() == self->GetTeam())
        return;
    CComponentStats* stats = CComponentStats::Of(killed);
    if (stats == nullptr)
        return;
    // The event's source is the victim. Its stat is cut to a whole number, then halved downwards:
    // 75.9 becomes 75 and heals 37, while 1 heals nothing.
    const std::uint32_t healed = static_cast<std::uint32_t>(std::max(stats->GetStat(STAT_HEALTH), 0.0f)) / 2;
    CComponentTakeDamage* health = HealthOf(self);
    if (healed > 0 && health != nullptr)
        health->Heal(healed);
}
