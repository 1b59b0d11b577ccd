/*
 * Runs a timed damage boost paid for out of the entity's CComponentLoa value. Activate raises the
 * active flag, switches the animation and player brain over, spawns the explosion whose archetype
 * the definition acquires, and adds a DAMAGE modifier. While the flag is up, Update drains the
 * value and calls Deactivate at zero, which undoes the modifier and both modes.
 */
#include "game/components/combat/ComponentTavorak.h"

#include "game/components/ComponentAnimation.h"
#include "game/components/ComponentDefBlocks.h"
#include "game/components/ComponentParams.h"
#include "game/components/ComponentStats.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentBrainPlayer.h"
#include "game/rules/ComponentLoa.h"
#include "game/world/Entity.h"
#include "game/world/EntityManager.h"

bool CComponentTavorakDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    DefBlocks::ReadStatsModifBlock(params, *this, ok);
    SetLoaded(ok);
    return ok;
}

void CComponentTavorakDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}

bool CComponentTavorakDef::AcquireResources()
{
    return DefBlocks::AcquireArchetypes(GetArchetypeManager(), {CComponentTavorak::kExplosion});
}

void CComponentTavorakDef::ReleaseResources()
{
    DefBlocks::ReleaseArchetypes(GetArchetypeManager(), {CComponentTavorak::kExplosion});
}

bool CComponentTavorak::Init()
{
    const bool ok = IComponent::Init();
    // Entries from an earlier Init go first, so they cannot remain beside the new copies.
    ReleaseStatModifiers();
    if (const auto* def = dynamic_cast<const CComponentTavorakDef*>(GetDef()))
        def->CopyStatModifiersTo(*this);
    SetInitialised(ok);
    return ok;
}

// Does not test the entity for null; both callers do so first. An absent animation or player brain
// is skipped.
void CComponentTavorak::SetModes(bool on)
{
    CEntity* self = GetEntity();
    if (auto* animation = dynamic_cast<CComponentAnimation*>(self->GetComponent(COMPONENT_ANIMATION)))
        animation->SetTavorakMode(on);
    if (auto* brain = dynamic_cast<CComponentBrainPlayer*>(self->FindComponent(COMPONENT_BRAIN, COMPONENT_BRAIN_PLAYER)))
        brain->SetTavorakMode(on);
}

void CComponentTavorak::Activate()
{
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    active = true;
    SetModes(true);
    if (CEntityManager* entities = self->GetEntityManager())
        entities->SpawnEntity(self->GetTeam(), kExplosion, self->GetPosition(), CVector3(), CHandle<CEntity>(),
                              self->GetZoneId(), CComponentParamsMap(), 0, false, 0, 0);
    // One modifier per owner: activating again adds none.
    if (CComponentStats* stats = CComponentStats::Of(self))
        stats->AddModifier(STAT_DAMAGE, STAT_MODIFIER_MULTIPLY, kDamageFactor, GetOwnerId(), STAT_PRIORITY_LOW);
}

void CComponentTavorak::Deactivate()
{
    CEntity* self = GetEntity();
    if (self == nullptr)
        return;
    // Must name the same stat and owner id that Activate added the modifier under.
    if (CComponentStats* stats = CComponentStats::Of(self))
        stats->RemoveModifier(STAT_DAMAGE, GetOwnerId());
    active = false;
    SetModes(false);
}

void CComponentTavorak::Update(float dt)
{
    IComponent::Update(dt);
    CEntity* self = GetEntity();
    // Without a CComponentLoa nothing drains, so the frenzy does not end here.
    auto* loa = active && self ? dynamic_cast<CComponentLoa*>(self->GetComponent(COMPONENT_LOA)) : nullptr;
    if (loa == nullptr)
        return;
    // With dt 0.1 a step costs 0.5: 20 becomes 19.5, while 0.3 would fall to -0.2, so 0 is stored
    // instead and the frenzy ends.
    const float value = loa->GetLoaValue() - kDrainPerSecond * dt;
    if (value > 0.0f) {
        loa->StartLoa(value);
        return;
    }
    loa->StartLoa(0.0f);
    Deactivate();
}

void CComponentTavorak::WriteSnapshot(SNetEntityState& state)
{
    IComponent::WriteSnapshot(state);
    // OR keeps the bits already set in this word.
    if (active)
        state.*SnapshotLayout::kFlags2 |= SnapshotLayout::kWord1Frenzy;
}
