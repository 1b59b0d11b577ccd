/*
 * Lends stat modifiers and buffs to entities for as long as they stay in an area. The definition
 * reads both lists, Init copies them into the component, and the enter and leave callbacks apply
 * and remove them per entity. Switching the area off takes everything back at once, without
 * waiting for anyone to leave.
 */
#include "game/components/combat/ComponentEffectArea.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/world/Entity.h"

bool CComponentEffectAreaDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    affectTeam = params.GetBool("AFFECT_TEAM", true);
    DefBlocks::ReadStatsModifBlock(params, *this, ok);
    DefBlocks::ReadBuffBlock(params, *this, GetArchetypeManager(), ok, archetypeName);
    SetLoaded(ok);
    return ok;
}

void CComponentEffectAreaDef::Clear()
{
    ReleaseBuffs();
    ReleaseStatModifiers();
    IComponentDef::Clear();
}

bool CComponentEffectArea::Init()
{
    const bool ok = IComponent::Init();
    if (ok) {
        if (const auto* def = dynamic_cast<const CComponentEffectAreaDef*>(GetDef())) {
            // A second Init starts over from the definition.
            ReleaseStatModifiers();
            def->CopyStatModifiersTo(*this);
            // Buff entries are not released above as the modifiers are, so copying only into an
            // empty list keeps a second Init from adding them twice.
            if (GetBuffEntries().empty())
                def->CopyBuffsTo(*this);
            affectTeam = def->AffectsTeam();
        }
    }
    SetInitialised(ok);
    return ok;
}

void CComponentEffectArea::Deinit()
{
    ReleaseStatModifiers();
    ReleaseBuffs();
    IComponent::Deinit();
}

void CComponentEffectArea::OnActiveChanged(bool active, float delay)
{
    IComponent::OnActiveChanged(active, delay);
    if (active)
        return;
    UnregisterAll();
    RemoveAllBuffs();
}

void CComponentEffectArea::OnEntityEntered(const CHandle<CEntity>& other)
{
    IComponent::OnEntityEntered(other);
    if (!other.IsValid() || GetEntity() == nullptr)
        return;
    ApplyStatModifiers(other, std::nullopt);
    ApplyBuffs(GetEntity()->GetHandle(), other);
}

void CComponentEffectArea::OnEntityLeft(const CHandle<CEntity>& other)
{
    IComponent::OnEntityLeft(other);
    // Unlike entering, leaving needs no entity of its own: what was granted is looked up by the
    // other's handle.
    if (!other.IsValid())
        return;
    RemoveStatModifiers(other);
    RemoveBuffsFrom(other, true);
}
