/*
 * Sizes a container from its background and translates pad button presses into window events.
 * InitFromDef builds the background from the definition, Update copies its size while the option
 * is on, and HandleInput sends the matching event before passing the input on to the base control.
 */
#include "gui/controls/Window.h"

#include "core/input/InputEvent.h"
#include "core/input/InputManager.h"
#include "gui/GUIEvent.h"
#include "gui/controls/ControlParts.h"

namespace GUI {

CWindowDef::~CWindowDef() { ReleasePart(background); }

void CWindowDef::Clear()
{
    CControlDef::Clear();
    ReleasePart(background);
}

void CWindowDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    ReleasePart(background);
    background = ReadPartDef(GetManager(), block, "BACKGROUND");
    sizeAsBackground = block.GetBool("SET_SIZE_AS_BACKGROUND", false);
}

CWindow::~CWindow() { ReleasePart(background); }

void CWindow::InitFromDef(CControlDef* definition)
{
    // The old background goes before the base class initialises again; a definition of another
    // type then leaves the window without one.
    ReleasePart(background);
    CControl::InitFromDef(definition);
    auto* windowDef = dynamic_cast<CWindowDef*>(definition);
    background = windowDef ? BuildPart(*this, windowDef->GetBackgroundDef()) : nullptr;
    sizeAsBackground = windowDef && windowDef->SizesAsBackground();
}

void CWindow::Update(float dt)
{
    // Copied on each update, so the window follows a background that changes size, and before the
    // base update, which then works with the new size.
    if (sizeAsBackground && background)
        SetSize(background->GetSize());
    CControl::Update(dt);
}

bool CWindow::HandleInput(const SInputEvent& event, bool handled)
{
    if (!AcceptsPad(event))
        return false;
    bool matched = false;
    if (event.kind == EV_GAMEPAD_BUTTON_PRESSED) {
        const CInputManager* input = GetInputManager();
        const std::int32_t cancel = input ? input->GetCancelButton() : BUTTON_B;
        const std::int32_t accept = input ? input->GetAcceptButton() : BUTTON_A;
        std::int32_t type = -1;
        // The order decides when buttons coincide: cancel and accept come from the input manager,
        // so a cancel button set to BUTTON_X sends cancel, not the X event.
        if (event.data0 == cancel)
            type = GUI_EVENT_WINDOW_CANCEL;
        else if (event.data0 == BUTTON_X)
            type = GUI_EVENT_WINDOW_X;
        else if (event.data0 == accept)
            type = GUI_EVENT_WINDOW_ACCEPT;
        else if (event.data0 == BUTTON_Y)
            type = GUI_EVENT_WINDOW_Y;
        else if (event.data0 == BUTTON_RB)
            type = GUI_EVENT_WINDOW_RIGHT_SHOULDER;
        if (type != -1) {
            matched = true;
            if (GetManager())
                GetManager()->SendGUIEvent(SGUIEvent(this, type, event.data1));
        }
    }
    // The base class still sees a matched press, but marked as handled.
    return CControl::HandleInput(event, handled || matched);
}

// The argument is ignored: the base class is always told to propagate.
void CWindow::OnHoverBegin(bool) { CControl::OnHoverBegin(true); }

void CWindow::OnHoverEnd(bool) { CControl::OnHoverEnd(true); }

} // namespace GUI
