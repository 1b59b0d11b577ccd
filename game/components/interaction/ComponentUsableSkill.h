#pragma once
// USABLE_SKILL: a use that teaches a skill.

#include "game/components/ComponentUsable.h"

class CComponentUsableSkillDef : public CComponentUsableDef {
public:
    explicit CComponentUsableSkillDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_SKILL; }
};
