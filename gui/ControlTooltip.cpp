/*
 * Turns hover and input-state changes into show or hide calls on the GUI manager, passing the
 * owner so the manager can tell whose tooltip it is.
 */
#include "gui/ControlTooltip.h"

#include "gui/GUIManager.h"

namespace GUI {

void CHelpTooltip::OnHoverChanged(CGUIManager* manager, CControl* owner, bool hovered) const
{
    if (!manager)
        return;
    if (hovered && !text.empty() && !manager->IsDragging())
        manager->ShowHelpTooltip(text, owner);
    else
        manager->HideHelpTooltip(owner);
}

void CHelpTooltip::Hide(CGUIManager* manager, CControl* owner) const
{
    if (!text.empty() && manager)
        manager->HideHelpTooltip(owner);
}

} // namespace GUI
