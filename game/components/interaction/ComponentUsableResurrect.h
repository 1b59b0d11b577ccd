#pragma once
// USABLE_RESURRECT: a use that brings a fallen player back.

#include "game/components/ComponentUsable.h"

class CComponentUsableResurrectDef : public CComponentUsableDef {
public:
    explicit CComponentUsableResurrectDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_RESURRECT; }
};

class CComponentUsableResurrect : public CComponentUsable {
public:
    CComponentUsableResurrect(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_RESURRECT; }
    // A team mate other than this entity, and only while this entity is a
    // corpse (or cannot die).
    bool CanBeUsedBy(const CHandle<CEntity>& user) const override;
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
};
