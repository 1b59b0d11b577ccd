#pragma once
// ACTION_IF_PERSISTENT_EVENT: actions run when level-wide events have (or
// have not) happened.

#include "game/actions/ActionDefHandler.h"
#include "game/components/ComponentDef.h"

class CComponentActionIfPersistentEventDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentActionIfPersistentEventDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentActionIfPersistentEventDef() override { CComponentActionIfPersistentEventDef::Clear(); }

    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ACTION_IF_PERSISTENT_EVENT; }
};
