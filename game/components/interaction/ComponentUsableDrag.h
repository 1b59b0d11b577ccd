#pragma once
// USABLE_DRAG: an object a player can drag.

#include "game/components/ComponentUsable.h"

class CComponentUsableDragDef : public CComponentUsableDef {
public:
    explicit CComponentUsableDragDef(CArchetypeManager* manager) : CComponentUsableDef(manager) {}

    EComponentType GetType() const override { return COMPONENT_USABLE_DRAG; }
};

// Busy while its object is being dragged.
class CComponentUsableDrag : public CComponentUsable {
public:
    CComponentUsableDrag(CEntity* entity, const IComponentDef* def) : CComponentUsable(entity, def) {}
    EComponentType GetType() const override { return COMPONENT_USABLE_DRAG; }
    bool IsBusy() const override { return beingDragged; }
    void SetBeingDragged(bool on) { beingDragged = on; }

private:
    bool beingDragged = false;
};
