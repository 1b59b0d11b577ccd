#pragma once
// USABLE_EVENT: a use that sends an entity event.

#include "game/components/ComponentUsable.h"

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
};
