#pragma once
// SHOCKWAVE: a growing wave that runs actions on what it reaches.

#include "game/actions/ActionDefHandler.h"
#include "game/components/ComponentDef.h"

class CComponentShockwaveDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentShockwaveDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentShockwaveDef() override { CComponentShockwaveDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_SHOCKWAVE; }
    bool HasClientPart() const override { return true; }
};
