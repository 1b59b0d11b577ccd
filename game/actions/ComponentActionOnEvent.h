#pragma once
// ACTION_ON_EVENT: tagged actions run when entity events arrive, each with a
// chance that other game objects register at run time.

#include "game/actions/ActionDefHandler.h"
#include "game/actions/ActionHandler.h"
#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SActionEventChance {
    std::string tag;
    // Percent: the entry fires when a draw in [1, 100] does not exceed it.
    float chance = 0.0f;
};

class CComponentActionOnEventDef : public IComponentDef, public IActionDefHandler {
public:
    explicit CComponentActionOnEventDef(CArchetypeManager* manager) : IComponentDef(manager) {}
    ~CComponentActionOnEventDef() override { CComponentActionOnEventDef::Clear(); }

    // The ACTIONS list, read only when the base loaded; reading it never fails.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override;
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_EVENT; }
    // The base's resources, then the action list's.
    bool AcquireResources() override;
    void ReleaseResources() override;
};

class CComponentActionOnEvent : public IComponent, public IActionHandler {
public:
    CComponentActionOnEvent(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    ~CComponentActionOnEvent() override { CComponentActionOnEvent::Deinit(); }
    EComponentType GetType() const override { return COMPONENT_ACTION_ON_EVENT; }
    // Every definition's action (seed 0).
    bool Init() override;
    // Deletes the actions and forgets the chances.
    void Deinit() override;
    void Update(float dt) override;
    // One draw in [1, 100] from the world's generator per entry of the
    // event's type; an entry whose chance it does not exceed performs its
    // tag with the event's source as the other entity.
    void HandleEntityEvent(const SEntityEvent& event) override;

    // Adds to the chance of every entry of the tag under the event type, or
    // appends the entry when there is none; a caller taking its chance back
    // adds the negated value.
    void AddEventValue(std::int32_t eventType, const std::string& tag, float value);
    // The summed chance; 0 when never added.
    float GetEventValue(std::int32_t eventType, const std::string& tag) const;
    const std::map<std::int32_t, std::vector<SActionEventChance>>& GetEventTable() const { return eventTable; }

private:
    std::map<std::int32_t, std::vector<SActionEventChance>> eventTable;
};
