/*
 * Loads a list of stat changes into a definition, copies it into each component at Init, and
 * passes chosen skills on to the entity's cast component. The level moves one step at a time
 * through LevelUp, which holds the upper bound.
 */
#include "game/components/ComponentLevel.h"

#include "game/components/ComponentDefBlocks.h"
#include "game/rules/ComponentCast.h"
#include "game/world/Entity.h"
#include "game/world/SnapshotRecords.h"

#include <algorithm>

bool CComponentLevelDef::Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName)
{
    bool ok = IComponentDef::Load(params, archetypeName);
    if (ok)
        DefBlocks::ReadStatsModifBlock(params, *this, ok);
    SetLoaded(ok);
    return ok;
}

void CComponentLevelDef::Clear()
{
    ReleaseStatModifiers();
    IComponentDef::Clear();
}

bool CComponentLevel::Init()
{
    const bool ok = IComponent::Init();
    level = 1;
    // A second Init must not hold the entries twice.
    ReleaseStatModifiers();
    if (const auto* def = dynamic_cast<const CComponentLevelDef*>(GetDef()))
        def->CopyStatModifiersTo(*this);
    SetInitialised(ok);
    return ok;
}

void CComponentLevel::WriteSpawnData(SNetPlayerBlock& block)
{
    IComponent::WriteSpawnData(block);
    // Despite the field's name this is the skill count, not the level; it stays at its initial 2
    // until AssignSkills reaches a cast component.
    block.levelByte = static_cast<std::uint8_t>(assignedSkills);
}

void CComponentLevel::AssignSkills(std::uint8_t god, const std::vector<std::uint8_t>& skills)
{
    godId = god;
    CEntity* entity = GetEntity();
    auto* cast = entity ? dynamic_cast<CComponentCast*>(entity->GetComponent(COMPONENT_CAST)) : nullptr;
    if (cast == nullptr)
        return;
    // Three skills give 2 and the third is ignored; an empty list gives 0 and leaves the slots
    // untouched.
    assignedSkills = std::min(static_cast<std::int32_t>(skills.size()), kMaxAssignedSkills);
    for (std::int32_t slot = 0; slot < assignedSkills; ++slot)
        cast->SetSkillFromGod(god, static_cast<std::size_t>(slot), skills[static_cast<std::size_t>(slot)]);
}

void CComponentLevel::LevelUp()
{
    if (level < kMaxLevel)
        ++level;
}

void CComponentLevel::RaiseLevelTo(std::uint32_t n)
{
    // The kMaxLevel test also ends the loop: with n = 15, LevelUp stops changing the level at 10.
    while (level < n && level < kMaxLevel)
        LevelUp();
}
