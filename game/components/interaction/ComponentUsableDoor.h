#pragma once
// USABLE_DOOR: a door opened by use.

#include "game/components/ComponentUsable.h"

class CComponentUsableDoorDef : public CComponentUsableDef {
public:
    explicit CComponentUsableDoorDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_DOOR; }
    bool HasClientPart() const override { return true; }
};

class CComponentUsableDoor : public CComponentUsable {
public:
    CComponentUsableDoor(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_DOOR; }
};
