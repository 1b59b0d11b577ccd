#pragma once
// ACTION_ON_EVENT: actions run when entity events arrive.

#include "game/actions/ActionDefHandler.h"
#include "game/components/ComponentDef.h"

class CComponentActionOnEventDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentActionOnEventDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentActionOnEventDef() override { CComponentActionOnEventDef::Clear(); }

    // The ACTIONS list, read only when the base loaded; reading it never fails.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_EVENT; }
    // The resources of the action list.
    bool AcquireResources() override { return IActionDefHandler::AcquireResources(); }
    void ReleaseResources() override { IActionDefHandler::ReleaseResources(); }
};
