#pragma once
// SYNCHRONIZATION: groups of entities that act in step.

#include "game/components/Component.h"
#include "game/components/ComponentDef.h"

#include <cstdint>
#include <vector>

// One switching pattern: on while (tick / div) mod mod == reference, negated
// when inverse. The delay is kept, not used.
struct SSyncGroup {
    float delay = 0.0f;
    std::uint32_t div = 1; // at least 1
    std::uint32_t mod = 1; // at least 1
    std::uint32_t reference = 0;
    bool inverse = false;

    bool IsOn(std::uint32_t tick) const { return ((tick / div) % mod == reference) != inverse; }
};

class CComponentSynchronizationDef : public IComponentDef {
public:
    explicit CComponentSynchronizationDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    // One group per unnamed child of GROUPS; without any, one default group.
    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    void Clear() override
    {
        groups.clear();
        IComponentDef::Clear();
    }
    EComponentType GetType() const override { return COMPONENT_SYNCHRONIZATION; }

    const std::vector<SSyncGroup>& GetGroups() const { return groups; }

private:
    std::vector<SSyncGroup> groups;
};

// Turns the entity manager's ticks into SYNCHRONIZED_ON and _OFF for its own
// entity, by the group its sync index picks; an event only on a change.
class CComponentSynchronization : public IComponent {
public:
    CComponentSynchronization(CEntity* entity, const IComponentDef* def) : IComponent(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_SYNCHRONIZATION; }
    void HandleEntityEvent(const SEntityEvent& event) override;
    std::int32_t GetLastState() const { return lastState; }

private:
    std::int32_t lastState = -1; // none yet: the first tick always tells
};
