/*
 * Keeps one waiting box for the life of the component and shows or hides it on the server's
 * commands. Init opens the box and fails without it, and Deinit closes it. In between, a command
 * takes effect only if its payload names this door's entity.
 */
#include "client/components/ComponentUsableDoorClient.h"

#include "core/BitStream.h"
#include "game/world/ClientEntity.h"
#include "gui/GUIManager.h"

bool CComponentUsableDoorClient::Init(std::uint32_t initValue)
{
    if (!CComponentUsableClient::Init(initValue))
        return false;
    boxOpen = OpenBox();
    boxShown = false;
    SetInitialised(boxOpen);
    return boxOpen;
}

void CComponentUsableDoorClient::Deinit()
{
    CComponentUsableClient::Deinit();
    if (boxOpen)
        CloseBox();
    boxOpen = false;
    boxShown = false;
}

void CComponentUsableDoorClient::ProcessOnlineCommand(std::int32_t commandId, CBitReader& reader)
{
    CComponentUsableClient::ProcessOnlineCommand(commandId, reader);
    if ((commandId != kShowCommand && commandId != kHideCommand) || !boxOpen || !GetOwner())
        return;
    // The commands go to one player but name their door: another usable
    // door on the same client leaves its own box alone.
    CBitReader payload = reader;
    // Reading from the copy leaves the caller's reader where it was. A failed read is dropped
    // before the id is acted on.
    const std::uint32_t id = payload.ReadBits(16);
    if (payload.HasError() || id != GetOwner()->GetId())
        return;
    if (commandId == kShowCommand) {
        ShowBox();
        boxShown = true;
    } else {
        HideBox();
        boxShown = false;
    }
}

bool CComponentUsableDoorClient::OpenBox()
{
    GUI::CGUIManager* manager = GetGUIManager();
    // The box is handed a pointer to this component, so it should be closed while the component
    // still exists.
    box = manager ? manager->OpenDefaultMsgBox(this, kWaitingText, true, GUI::MSGBOX_SPINNING, kBoxKind, 0.0f) : nullptr;
    return box != nullptr;
}

void CComponentUsableDoorClient::ShowBox()
{
    if (box)
        box->Show();
}

void CComponentUsableDoorClient::HideBox()
{
    if (box)
        box->Hide();
}

void CComponentUsableDoorClient::CloseBox()
{
    GUI::CGUIManager* manager = GetGUIManager();
    if (manager && box)
        manager->CloseMsgBox(box);
    // Cleared even without a manager, which turns later show and hide calls into no-ops.
    box = nullptr;
}
