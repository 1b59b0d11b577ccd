#pragma once
// OFFSCREEN_ARROW: the arrow at the screen's edge that points to an entity
// out of view.

#include "game/components/ComponentDef.h"

class CComponentOffScreenArrowDef : public IComponentDef {
public:
    explicit CComponentOffScreenArrowDef(CArchetypeManager* manager) : IComponentDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_OFFSCREEN_ARROW; }
    bool HasClientPart() const override { return true; }
};
