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

// Grants its stat modifiers and buffs to an entity while it stands inside
// the entity's area, and takes them back when it leaves.
class CComponentEffectArea : public IComponent, public IStatModifierRegister, public IBuffRegister {
public:
    CComponentEffectArea(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentEffectArea() override { CComponentEffectArea::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_EFFECTAREA; }
    // Copies of the definition's modifiers and buffs.
    bool Init() override;
    // Both lists released: the modifiers leave every entity.
    void Deinit() override;
    // Switched off, everything granted is taken back; the entries stay.
    void OnActiveChanged(bool active, float delay) override;
    void OnEntityEntered(const CHandle<CEntity>& other) override;
    void OnEntityLeft(const CHandle<CEntity>& other) override;

    bool AffectsTeam() const { return affectTeam; }

private:
    bool affectTeam = true;
};
