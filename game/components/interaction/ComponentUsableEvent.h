#pragma once
// USABLE_EVENT: a use that starts a world-event script, loaded when the
// component initialises.

#include "game/components/ComponentUsable.h"

#include <cstdint>
#include <string>

class CComponentUsableEventDef : public CComponentUsableDef {
public:
    explicit CComponentUsableEventDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_USABLE_EVENT; }

    const std::string& GetEvent() const { return event; }

private:
    std::string event;
};

class CComponentUsableEvent : public CComponentUsable {
public:
    CComponentUsableEvent(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_EVENT; }

    // Loads the script named by EVENT (or, when empty, one of the act's) when
    // the world has scripts; fails when that load fails. Without scripts the
    // usable has no event.
    bool Init() override;
    // Starts the script with this entity as its source.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;

    bool HasEvent() const { return hasEvent; }
    std::uint32_t GetEventId() const { return eventId; }

private:
    std::uint32_t eventId = 0;
    bool hasEvent = false;
};
