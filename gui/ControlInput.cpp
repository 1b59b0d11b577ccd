// A control's input: the path of an event through the tree and the cursor
// and key reaction every control shares. The layers' roles are stated where
// they are declared, in Control.h.

#include "gui/Control.h"

#include "core/input/InputManager.h"
#include "core/math/MathUtils.h"
#include "gui/ControlPadCapture.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"

#include <cmath>

namespace GUI {

namespace {

constexpr std::int32_t kLeftButton = 1;
constexpr std::int32_t kRightButton = 3;

} // namespace

// Offers the event to the children in priority order until one takes it, then to this control's
// own layers. InterceptInput runs only if no child took the event, but HandleInput runs even then,
// so a parent can keep its hover state current. A disabled or hidden control stops the event for
// its whole subtree.
bool CControl::DispatchInput(const SInputEvent& event, bool handled)
{
    if (!IsEnabled() || !IsVisible() || handled)
        return false;
    SortChildrenByPriority();
    bool consumed = false;
    std::size_t taker = sortedChildren.size();
    for (std::size_t i = 0; i < sortedChildren.size(); ++i)
        if (sortedChildren[i]->DispatchInput(event, false)) {
            consumed = true;
            taker = i;
            break;
        }
    if (!consumed)
        consumed = InterceptInput(event, false);
    // Siblings after the taker never saw the event, so their hover and press state is dropped. If
    // the second of three children takes it, taker is 1 and the third is reset; if none does,
    // taker is the child count and the loop does not run.
    for (std::size_t i = taker + 1; i < sortedChildren.size(); ++i)
        sortedChildren[i]->ResetInputState();
    // HandleInput stands first in the expression so that it is called even when consumed is
    // already true.
    if (flags & CONTROL_ACCEPTS_INPUT)
        consumed = HandleInput(event, false) || consumed;
    if (!consumed && (flags & CONTROL_CAPTURE_GAMEPAD_INPUT))
        consumed = SPadCapture::Swallows(event);
    return consumed;
}

bool CControl::AcceptsPad(const SInputEvent& event) const
{
    const CInputManager* input = GetInputManager();
    return event.data1 == (input ? input->GetActivePad() : 0);
}

bool CControl::HandleInput(const SInputEvent& event, bool handled)
{
    // With ignoreCursor set, key and character events are turned away here as well, not just those
    // of the mouse.
    if (!AcceptsPad(event) || ignoreCursor)
        return false;
    const CInputManager* input = GetInputManager();
    // The pad in use: the cursor's state goes until the mouse moves again.
    if (input && input->IsUsingGamepad()) {
        if (hovered || leftPressed || rightPressed) {
            OnHoverEnd(false);
            hovered = leftPressed = rightPressed = false;
            helpTooltip.Hide(manager, this);
        }
        return false;
    }
    bool consumed = false;
    switch (event.kind) {
    case EV_CURSOR_MOVE: {
        const bool wasHovered = hovered;
        hovered = IsCursorInside(event.data1) && !handled;
        if (hovered != wasHovered) {
            // leftPressed survives the cursor leaving, so coming back with the button still held
            // resumes the press instead of starting a plain hover.
            if (hovered && leftPressed)
                OnPress();
            else if (hovered)
                OnHoverBegin(false);
            else
                OnHoverEnd(false);
            helpTooltip.OnHoverChanged(manager, this, hovered);
        }
        consumed = hovered;
        break;
    }
    case EV_MOUSE_PRESSED:
        if ((event.data0 == kLeftButton || event.data0 == kRightButton) && hovered) {
            consumed = true;
            if (event.data0 == kLeftButton)
                leftPressed = true;
            else
                rightPressed = true;
            // The button's flag must be set before this call, since OnPress reads the flags to
            // tell a drag from a secondary press.
            OnPress();
        }
        break;
    case EV_MOUSE_RELEASED:
        if (event.data0 == kLeftButton || event.data0 == kRightButton) {
            // Activation needs both a left press that began here and the cursor still over the
            // control; releasing outside only clears the flag. It runs before the drag ends and
            // the flags change, so OnActivate still sees both as they were.
            if (hovered && leftPressed) {
                consumed = true;
                OnActivate(event.data1);
            }
            if (drag.IsDraggable() && drag.IsDragged())
                EndDrag();
            if (event.data0 == kLeftButton)
                leftPressed = false;
            else
                rightPressed = false;
        }
        break;
    // Needs no hover. OnKey sees each key that gets this far, but only the bound key consumes the
    // event; characters are passed on without being consumed.
    case EV_KEY_PRESSED:
        OnKey(event.data0);
        if (event.data0 == bindedKey) {
            OnActivate(event.data1);
            OnHoverEnd(false);
            consumed = true;
        }
        break;
    case EV_CHAR:
        OnChar(static_cast<std::uint32_t>(event.data0));
        break;
    default:
        break;
    }
    return consumed;
}

bool CControl::IsCursorInside(std::int32_t)
{
    const CInputManager* input = GetInputManager();
    const CVector2 cursor = input ? input->GetCursorPosition() : CVector2();
    const CVector2& corner = GetAbsolutePosition();
    const CVector2& extent = GetAbsoluteSize();
    const float radians = DegToRad(GetAbsoluteRotation());
    // The sides are turned about the control's corner: 100 by 50 at 90 degrees gives x = (0, 100)
    // and y = (-50, 0). The four corners must follow the outline in order, or the polygon would
    // cross itself.
    const CVector2 x = CVector2(std::cos(radians), std::sin(radians)) * extent.x;
    const CVector2 y = CVector2(-std::sin(radians), std::cos(radians)) * extent.y;
    const CVector2 corners[4] = {corner, corner + x, corner + x + y, corner + y};
    return PointInPolygon2D(corners, 4, cursor, false);
}

// Relies on the hover flags left by earlier events and does no geometry of its own. A control that
// ignores the cursor can still answer true through a child.
bool CControl::IsUnderCursor()
{
    if (!IsEnabled() || !IsVisible())
        return false;
    if (!ignoreCursor && hovered)
        return true;
    if (drag.IsDragged() && !children.empty())
        return true;
    for (auto& [key, child] : children)
        if (child->IsUnderCursor())
            return true;
    return false;
}

// Silent and for this control alone: OnHoverEnd is not called and the children keep their state,
// unlike in ResetInputState.
void CControl::ClearInputState()
{
    hovered = false;
    leftPressed = false;
    rightPressed = false;
    helpTooltip.Hide(manager, this);
}

void CControl::ResetInputState()
{
    if (hovered) {
        helpTooltip.Hide(manager, this);
        OnHoverEnd(false);
    }
    hovered = leftPressed = rightPressed = false;
    for (auto& [key, child] : children)
        child->ResetInputState();
}

// With propagate, the whole subtree is marked selected and each colour flag is cleared on the way
// down. Without it only this control is selected, and InvalidateColorTree deals with the colours.
// OnHoverEnd mirrors this.
void CControl::OnHoverBegin(bool propagate)
{
    flags |= CONTROL_SELECTED;
    if (propagate) {
        flags &= ~CONTROL_COLOR_VALID;
        for (auto& [key, child] : children)
            child->OnHoverBegin(true);
    } else {
        flags |= CONTROL_COLOR_VALID;
        InvalidateColorTree();
    }
}

void CControl::OnHoverEnd(bool propagate)
{
    flags &= ~CONTROL_SELECTED;
    if (propagate) {
        flags &= ~CONTROL_COLOR_VALID;
        for (auto& [key, child] : children)
            child->OnHoverEnd(true);
    } else {
        flags |= CONTROL_COLOR_VALID;
        InvalidateColorTree();
    }
}

// Also reached when the cursor returns with the left button held; CanDrag refuses a control
// already being dragged, so the drag does not begin twice.
void CControl::OnPress()
{
    if (leftPressed && CanDrag())
        BeginDrag();
    if (rightPressed && IsEnabled() && manager)
        manager->SendGUIEvent(SGUIEvent(this, GUI_EVENT_SECONDARY_PRESS, 0));
}

void CControl::OnActivate(std::int32_t value)
{
    if (sendPulsedEvent && manager)
        manager->SendGUIEvent(SGUIEvent(this, GUI_EVENT_ACTIVATE, value));
}

} // namespace GUI
