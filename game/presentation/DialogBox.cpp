/*
 * Runs a dialog held in a full-screen container with an optional dark backdrop behind its content.
 * Init or Load builds the controls hidden, Show reveals them and remembers the opener, and a menu
 * event reports its result to that opener and closes the dialog. The controls survive Close, so
 * the dialog can be shown again without loading.
 */
#include "game/presentation/DialogBox.h"

#include "game/presentation/LogicEvent.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"

namespace {

CVector2 ScreenSize(const GUI::CGUIManager& manager)
{
    return CVector2(static_cast<float>(manager.GetScreenWidth()), static_cast<float>(manager.GetScreenHeight()));
}

} // namespace

CDialogBox::~CDialogBox()
{
    ReleaseGUI();
}

CEndGameDialog::~CEndGameDialog() = default;

// Takes ownership of newContent only when it returns true; on false the caller still has to delete
// it. The previous controls are released in either case.
bool CDialogBox::Init(GUI::CGUIControlWrapper* newContent, bool withBackdrop)
{
    ReleaseGUI();
    GUI::CGUIManager* manager = GetGUIManager();
    if (!newContent || !manager)
        return false;
    GUI::CGUIControlWrapper* made = manager->CreateWrappedControl(GUI::CONTROL_TYPE_NULL);
    if (!made)
        return false;
    const CVector2 screen = ScreenSize(*manager);
    made->SetPriority(kContainerPriority);
    made->SetPivot(GUI::TOP_LEFT);
    made->SetSizeImmediate(screen);
    if (withBackdrop) {
        // A backdrop that cannot be created is left out, and the dialog still works.
        if (GUI::CGUIControlWrapper* backdrop = manager->CreateWrappedControl(GUI::CONTROL_TYPE_BITMAP)) {
            backdrop->SetName(kBackdropName);
            backdrop->SetPriority(kBackdropPriority);
            backdrop->SetSizeImmediate(screen);
            backdrop->SetColorImmediate(CColor(0.0f, 0.0f, 0.0f, 1.0f));
            backdrop->SetAlphaImmediate(kBackdropAlpha);
            made->AddChild(backdrop);
        }
    }
    newContent->SetPriority(kContentPriority);
    made->AddChild(newContent);
    container = made;
    content = newContent;
    // Starts fully faded out and hidden; Show makes it visible.
    container->GetControl()->SetFaderImmediate(0.0f);
    container->SetVisible(false);
    return true;
}

bool CDialogBox::Load(const char* path, bool withBackdrop)
{
    GUI::CGUIManager* manager = GetGUIManager();
    GUI::CGUIControlWrapper* loaded = manager && path ? manager->LoadGUI(path) : nullptr;
    if (!loaded)
        return false;
    if (!Init(loaded, withBackdrop)) {
        // Init refused the content, so it still belongs to this method.
        delete loaded;
        return false;
    }
    return true;
}

void CDialogBox::ReleaseGUI()
{
    // The container's wrapper holds the backdrop's and the content's.
    delete container;
    container = nullptr;
    content = nullptr;
}

bool CDialogBox::Show(IDialogBoxOpener* newOpener)
{
    if (open)
        return false;
    open = true;
    opener = newOpener;
    // Without controls the dialog still counts as open and takes input, but the opener's
    // OnDialogShown is not called.
    if (!container)
        return true;
    // The screen may have changed size since Init, so the sizes are set again on each showing.
    Layout();
    if (content)
        content->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
    if (opener)
        opener->OnDialogShown();
    container->SetEnabled(true);
    container->SetVisible(true);
    container->FadeIn(kFadeInSeconds);
    return true;
}

void CDialogBox::Close()
{
    // The state is reset before the owner is told, so the owner finds the dialog already closed.
    open = false;
    opener = nullptr;
    if (container) {
        container->GetControl()->SetFaderImmediate(0.0f);
        container->SetEnabled(false);
        container->SetVisible(false);
    }
    if (owner)
        owner->CloseDialog(this);
}

void CDialogBox::Layout()
{
    GUI::CGUIManager* manager = GetGUIManager();
    if (!container || !manager)
        return;
    const CVector2 screen = ScreenSize(*manager);
    container->SetSizeImmediate(screen);
    // Looked up by name because no pointer to the backdrop is kept; a dialog made without one
    // skips this.
    if (GUI::CGUIControlWrapper* backdrop = container->FindChild(kBackdropName))
        backdrop->SetSizeImmediate(screen);
}

void CDialogBox::Update(float dt)
{
    if (container)
        container->Update(dt);
}

void CDialogBox::Interpolate(float dt, float alpha)
{
    if (container)
        container->Interpolate(dt, alpha);
}

void CDialogBox::Render()
{
    if (container)
        container->Render();
}

bool CDialogBox::OnInputEvent(const SInputEvent& event)
{
    if (!open)
        return false;
    // An open dialog is modal: other events are reported as handled and go no further.
    if (!IsMenuLogicEvent(event))
        return true;
    // The result must go out before Close, which clears opener. A menu event with any other action
    // closes the dialog without a result.
    if (opener) {
        const std::int32_t action = event.payload[0];
        if (action == GUI::BUTTON_ACTION_DIALOG_OK)
            opener->OnDialogResult(this, kResultOk, event.payload[1]);
        else if (action == GUI::BUTTON_ACTION_DIALOG_CANCEL)
            opener->OnDialogResult(this, kResultCancel, event.payload[1]);
    }
    Close();
    return true;
}

void CDialogBox::OnGUIEvent(const GUI::SGUIEvent& event)
{
    // Controls do not act on the dialog directly: their events are posted as menu logic events,
    // the kind OnInputEvent answers.
    if (open)
        PostMenuLogicEvent(event);
}

// Only loads the popup; it stays hidden until Show.
bool CDialogBox::OpenEndLevelPopup()
{
    return Load(kEndLevelPopupPath, true);
}

// Shows the dialog, then fits its controls to the player's role. A host playing alone sees EXIT
// but not RESTART; a multiplayer client sees WAITING_HOST and neither button. Controls missing
// from the content are skipped.
bool CDialogBox::SetupDeathDialog(IDialogBoxOpener* newOpener, std::int32_t flags)
{
    if (!Show(newOpener))
        return false;
    if (!content)
        return true;
    const bool host = (flags & kDeathHost) != 0;
    const bool multiplayer = (flags & kDeathMultiplayer) != 0;
    if (GUI::CGUIControlWrapper* waiting = content->FindChild("WAITING_HOST"))
        waiting->SetVisible(!host);
    if (GUI::CGUIControlWrapper* restart = content->FindChild("RESTART"))
        restart->SetVisible(host && multiplayer);
    if (GUI::CGUIControlWrapper* exit = content->FindChild("EXIT"))
        exit->SetVisible(host);
    if (GUI::CGUIControlWrapper* found = content->FindChild("MSG_LABEL")) {
        // The cast below is unchecked, so the control type is tested first.
        if (found->GetControl()->GetControlType() == GUI::CONTROL_TYPE_LABEL)
            static_cast<GUI::CLabel*>(found->GetControl())
                ->SetText(multiplayer ? "TEXT_DEAD_MSG_MULTIPLAYER" : "TEXT_DEAD_MSG", true);
    }
    return true;
}
