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
    // Tells the user it drags this entity and this entity it is dragged.
    void SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers) override;
    bool IsBusy() const override { return dragging; }
    // STOP_BEING_DRAGGED ends the drag.
    void HandleEntityEvent(const SEntityEvent& event) override;

private:
    bool dragging = false;
};
