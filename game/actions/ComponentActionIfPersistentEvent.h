#pragma once
// ACTION_IF_PERSISTENT_EVENT: actions run when level-wide events have (or
// have not) happened.

#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <string>
#include <vector>

struct SPersistentEventCondition {
    std::int32_t event = 0; // EPersistentEvent
    std::string tag;
    // True: the actions run when the event has happened; false: when it has not.
    bool ifPresent = true;
};

class CComponentActionIfPersistentEventDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentActionIfPersistentEventDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentActionIfPersistentEventDef() override { CComponentActionIfPersistentEventDef::Clear(); }

    // The ACTIONS list when the base loaded, then the EVENTS entries.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ACTION_IF_PERSISTENT_EVENT; }
    // The base's resources, then the action list's.
    bool AcquireResources() override;
    void ReleaseResources() override;

    const std::vector<SPersistentEventCondition>& GetEvents() const { return events; }

private:
    std::vector<SPersistentEventCondition> events;
};

class CComponentActionIfPersistentEvent : public IComponent, public IActionHandler {
public:
    CComponentActionIfPersistentEvent(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentActionIfPersistentEvent() override { CComponentActionIfPersistentEvent::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ACTION_IF_PERSISTENT_EVENT; }
    // Every definition's action (seed 0), then, once, the tag of each
    // condition whose event's presence in the world is what it asks.
    bool Init() override;
    // Deletes the actions.
    void Deinit() override;
    void Update(float dt) override;
};
