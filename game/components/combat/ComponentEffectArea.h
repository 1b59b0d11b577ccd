#pragma once
// EFFECTAREA: an area that changes the stats of what stands in it and
// grants it buffs.

#include "game/components/BuffRegister.h"
#include "game/components/ComponentDef.h"
#include "game/components/StatModifierRegister.h"

class CComponentEffectAreaDef : public IComponentDef, public IStatModifierRegister, public IBuffRegister {
public:
    explicit CComponentEffectAreaDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentEffectAreaDef() override { CComponentEffectAreaDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_EFFECTAREA; }
};
