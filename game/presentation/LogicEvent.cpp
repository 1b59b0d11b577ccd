/*
 * Turns the activation of a GUI menu button into a queued input event and recognises that event on
 * delivery. Both functions rely on the same kind and first word, so a change to one has to be made
 * in the other.
 */
#include "game/presentation/LogicEvent.h"

#include "core/input/InputManager.h"
#include "gui/Control.h"
#include "gui/GUIEvent.h"
#include "gui/controls/ButtonActions.h"

bool PostMenuLogicEvent(const GUI::SGUIEvent& event)
{
    const GUI::CControl* sender = event.GetSender();
    CInputManager* input = GetInputManager();
    if (event.GetType() != 0 || !sender || sender->GetLogicButton() != GUI::GUI_ACTION_MENU || !input)
        return false;
    SInputEvent posted;
    posted.Set(EV_LOGIC_EVENT, kLogicEventMenu, 0);
    posted.payload[0] = sender->GetLogicData();
    posted.payload[1] = static_cast<std::int32_t>(sender->GetLogicParam1());
    input->PostEvent(posted);
    return true;
}

bool IsMenuLogicEvent(const SInputEvent& event)
{
    return event.kind == EV_LOGIC_EVENT && event.data0 == kLogicEventMenu;
}
