#pragma once
// EFFECTAREA: an area that changes the stats of what stands in it and
// grants it buffs.

#include "game/actions/BuffList.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentEffectAreaDef : public IComponentDef, public IStatModifierRegister, public IBuffRegister {
public:
    explicit CComponentEffectAreaDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentEffectAreaDef() override { CComponentEffectAreaDef::Clear(); }

    // AFFECT_TEAM, then the STATSMODIF and BUFF blocks; the result is that
    // of the last block read, or the base's without either.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_EFFECTAREA; }

    bool AffectsTeam() const { return affectTeam; }

private:
    bool affectTeam = true;
};

class CComponentEffectArea : public IComponent, public IStatModifierRegister, public IBuffRegister {
public:
    CComponentEffectArea(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_EFFECTAREA; }
};
