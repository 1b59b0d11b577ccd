/*
 * Runs a drag from its start to the search for a place to drop. Begin and End switch the manager's
 * flag and the control's own flag together, and the manager may be null. The drop search walks the
 * control tree and narrows one shared best result as it goes.
 */
#include "gui/ControlDrag.h"

#include "core/input/InputManager.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"

namespace GUI {

void CControlDrag::Begin(CGUIManager* manager)
{
    if (manager)
        manager->SetDragging(true);
    dragged = true;
}

void CControlDrag::End(CGUIManager* manager)
{
    if (manager)
        manager->SetDragging(false);
    dragged = false;
}

void CControlDrag::Follow(CControl& control)
{
    const CInputManager* input = GetInputManager();
    if (!input)
        return;
    CVector2 cursor = input->GetCursorPosition();
    if (CControl* parent = control.GetParent())
        cursor -= parent->GetAbsolutePosition();
    // The position is relative to the parent: cursor (300, 200) over a parent at (100, 50) gives
    // (200, 150).
    control.SetPositionImmediate(cursor);
}

// A target at (0, 0), 40 wide, gives (20, 20); a dragged control at (40, 50), 20 wide, gives (50,
// 60); the distance is 50.
float CControlDrag::DropDistance(CControl& target, CControl& dragged)
{
    const float ownHalf = target.GetSize().x * 0.5f;
    const CVector2 own = target.GetAbsolutePosition() + CVector2(ownHalf, ownHalf);
    const float draggedHalf = dragged.GetSize().x * 0.5f;
    const CVector2 moved = dragged.GetAbsolutePosition() + CVector2(draggedHalf, draggedHalf);
    return (own - moved).Length();
}

// The control's side of a drag.

bool CControl::CanDrag() { return drag.CanBegin() && IsVisible() && IsEnabled(); }

void CControl::BeginDrag() { drag.Begin(manager); }

void CControl::EndDrag() { drag.End(manager); }

void CControl::FindDropTarget(CControl* dragged, float value, CControl** best, float* bestDistance)
{
    if (drag.IsDropTarget() && IsVisible() && dragged) {
        const float distance = CControlDrag::DropDistance(*this, *dragged);
        // The caller's starting bestDistance acts as the limit, and a tie keeps the earlier find.
        if (distance < *bestDistance) {
            *best = this;
            *bestDistance = distance;
        }
    }
    for (auto& [key, child] : children)
        child->FindDropTarget(dragged, value, best, bestDistance);
}

} // namespace GUI
