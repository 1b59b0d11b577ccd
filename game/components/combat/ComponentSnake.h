#pragma once
// SNAKE: an entity dragging a chain of segments behind it.

#include "game/components/ComponentDef.h"

class CComponentSnakeDef : public IComponentDef {
public:
    explicit CComponentSnakeDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_SNAKE; }
};
