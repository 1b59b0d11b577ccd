/*
 * Marks the object busy from its use until a stop event arrives, and notifies both the dragger and
 * the dragged object when the drag starts.
 */
#include "game/components/interaction/ComponentUsableDrag.h"

#include "game/world/Entity.h"
#include "game/world/EntityEvent.h"

void CComponentUsableDrag::SetUser(const CHandle<CEntity>& user, std::uint8_t forAllPlayers)
{
    CComponentUsable::SetUser(user, forAllPlayers);
    CEntity* self = GetEntity();
    // The handle may no longer resolve; then just the dragger's notification is skipped.
    if (CEntity* dragger = user.Get())
        dragger->SendEntityEvent(
            SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_DRAGGING_OBJECT, self->GetHandle(), {}, ""));
    self->SendEntityEvent(SEntityEvent::FromTypeEntitiesAndName(ENTITY_EVENT_BEING_DRAGGED, user, {}, ""));
    dragging = true;
}

void CComponentUsableDrag::HandleEntityEvent(const SEntityEvent& event)
{
    CComponentUsable::HandleEntityEvent(event);
    // Nothing else in this class resets the flag.
    if (event.type == ENTITY_EVENT_STOP_BEING_DRAGGED)
        dragging = false;
}
