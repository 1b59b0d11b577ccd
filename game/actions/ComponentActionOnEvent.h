#pragma once
// ACTION_ON_EVENT: actions run when entity events arrive.

#include "game/actions/ActionDefHandler.h"
#include "game/components/ComponentDef.h"

class CComponentActionOnEventDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentActionOnEventDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentActionOnEventDef() override { CComponentActionOnEventDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_EVENT; }
};
