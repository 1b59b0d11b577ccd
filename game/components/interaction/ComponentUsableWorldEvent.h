#pragma once
// USABLE_WORLD_EVENT: a use that sends a world event. EVENT has no default:
// a definition without it does not load.

#include "game/components/ComponentUsable.h"

#include <cstdint>

class CComponentUsableWorldEventDef : public CComponentUsableDef {
public:
    explicit CComponentUsableWorldEventDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    bool Load(const DefinitionBlock::CDefNodeRef& params, const std::string& archetypeName) override;
    EComponentType GetType() const override { return COMPONENT_USABLE_WORLD_EVENT; }

    std::int32_t GetEvent() const { return event; }

private:
    std::int32_t event = 0;
};

class CComponentUsableWorldEvent : public CComponentUsable {
public:
    CComponentUsableWorldEvent(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_WORLD_EVENT; }
    // Broadcasts the event with this entity's id.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
};
