#pragma once
// Whether a control may be dragged or dropped on, and its drag in progress.
// The manager knows that some control is being dragged (its tooltip stays
// hidden meanwhile); the dragged control follows the cursor until the
// release of a mouse button ends the drag.

namespace GUI {

class CControl;
class CGUIManager;

class CControlDrag {
public:
    bool IsDraggable() const { return draggable; }
    void SetDraggable(bool value) { draggable = value; }
    bool IsDropTarget() const { return dropTarget; }
    void SetDropTarget(bool value) { dropTarget = value; }
    bool IsDragged() const { return dragged; }
    // Draggable and not yet dragged.
    bool CanBegin() const { return draggable && !dragged; }

    void Begin(CGUIManager* manager);
    void End(CGUIManager* manager);
    // Puts the dragged control under the cursor, in its parent's space.
    static void Follow(CControl& control);
    // What the drop-target search measures between a target and the dragged
    // control: their corners offset by half their widths on both axes (the
    // heights are left out).
    static float DropDistance(CControl& target, CControl& dragged);

private:
    bool draggable = false;
    bool dropTarget = false;
    bool dragged = false;
};

} // namespace GUI
