#pragma once
// ACTION_ON_EVENT: actions run when entity events arrive.

#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <map>
#include <utility>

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

class CComponentActionOnEvent : public IComponent, public IActionHandler {
public:
    CComponentActionOnEvent(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentActionOnEvent() override { CComponentActionOnEvent::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_EVENT; }
    // Deletes the actions and forgets the event values.
    void Deinit() override;

    // Adds to the value of the name under the event type.
    void AddEventValue(std::int32_t eventType, const std::string& name, float value);
    // 0 when never added.
    float GetEventValue(std::int32_t eventType, const std::string& name) const;

private:
    std::map<std::int32_t, std::vector<std::pair<std::string, float>>> eventValues;
};
