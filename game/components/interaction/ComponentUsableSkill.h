#pragma once
// USABLE_SKILL: a use that teaches a skill.

#include "game/components/ComponentUsable.h"

class CComponentUsableSkillDef : public CComponentUsableDef {
public:
    explicit CComponentUsableSkillDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_SKILL; }
};

class CComponentUsableSkill : public CComponentUsable {
public:
    CComponentUsableSkill(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_SKILL; }
    // 0xFF: none offered.
    std::uint8_t GetOfferedSkill() const { return offeredSkill; }

private:
    std::uint8_t offeredSkill = 0xFF;
};
