/*
 * Turns a loaded layout into a box that reports one number to its opener. Init builds the tree and
 * looks up its named parts, Show applies the flags to them, and Update, HandleInput and OnGUIEvent
 * can each end in Answer. Init has to come before Show, because the flags and part pointers it
 * fills decide what appears.
 */
#include "gui/MsgBox.h"

#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/controls/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace GUI {

namespace {

// Checks the reported kind before the cast, so a part of another kind under the expected name
// gives null and is left alone.
CLabel* AsLabel(CControl* control)
{
    return control && control->GetControlType() == CONTROL_TYPE_LABEL ? static_cast<CLabel*>(control) : nullptr;
}

void ShowPart(CControl* part, bool visible)
{
    if (part)
        part->SetVisible(visible);
}

} // namespace

CMsgBox::CMsgBox(CGUIManager* manager, IMsgBoxOpener* opener, std::int32_t priority)
    : manager(manager), opener(opener), priority(priority)
{
}

CMsgBox::~CMsgBox() { ReleaseParts(); }

// Also runs at the start of Init, so a second Init drops the old tree first. The part pointers are
// cleared along with the root, whose children they point to.
void CMsgBox::ReleaseParts()
{
    if (listening && manager)
        manager->RemoveEventListener(this);
    listening = false;
    background = label = okButton = cancelButton = nullptr;
    spinner = timeLabel = countdownLabel = errorIcon = nullptr;
    if (root) {
        root->Release();
        root = nullptr;
    }
    flags = 0;
}

bool CMsgBox::Init(std::int32_t layout, const std::string& text, bool localise, std::uint32_t boxFlags,
                   float seconds)
{
    ReleaseParts();
    if (!manager)
        return false;
    // Registration comes before the layout check, so after a failed Init the box still listens
    // until ReleaseParts removes it.
    manager->AddEventListener(this);
    listening = true;
    time = remaining = seconds;
    if (layout == -1)
        return false;
    root = manager->InstantiateGUI(layout);
    if (!root)
        return false;
    flags = boxFlags;
    background = FindControl("MSG_BACKGROUND");
    label = FindControl("MSG_LABEL");
    okButton = FindControl("MSG_BUTTON_OK");
    cancelButton = FindControl("MSG_BUTTON_CANCEL");
    spinner = FindControl("MSG_SPINNING");
    timeLabel = FindControl("MSG_TIME");
    countdownLabel = FindControl("MSG_COUNT_DOWN");
    errorIcon = FindControl("MSG_ICON_ERROR");
    SetText(text, localise);
    Hide();
    return true;
}

void CMsgBox::SetText(const std::string& text, bool localise)
{
    if (CLabel* textLabel = AsLabel(label))
        textLabel->SetText(text, localise);
}

void CMsgBox::SetTextW(const std::u16string& text)
{
    if (CLabel* textLabel = AsLabel(label))
        textLabel->SetTextW(text);
}

CControl* CMsgBox::FindControl(const std::string& name) const { return root ? root->FindChild(name) : nullptr; }

void CMsgBox::Show()
{
    if (root)
        root->SetVisible(true);
    // The one inverted flag: with flags 0 the background shows and the other parts are hidden.
    ShowPart(background, !(flags & MSGBOX_NO_BACKGROUND));
    ShowPart(spinner, (flags & MSGBOX_SPINNING) != 0);
    ShowPart(timeLabel, (flags & MSGBOX_TIME) != 0);
    ShowPart(countdownLabel, (flags & MSGBOX_COUNT_DOWN) != 0);
    ShowPart(okButton, (flags & MSGBOX_OK) != 0);
    ShowPart(cancelButton, (flags & MSGBOX_CANCEL) != 0);
    ShowPart(errorIcon, (flags & MSGBOX_ICON_ERROR) != 0);
    elapsed = 0.0f;
    shown = true;
    remaining = time;
    if (root)
        root->PlaySound("MSGBOX_OPEN");
}

void CMsgBox::Hide()
{
    if (root)
        root->SetVisible(false);
    shown = false;
}

void CMsgBox::Answer(std::int32_t result)
{
    // Hidden first, so a Show made from the opener's callback is not undone here.
    Hide();
    if (opener)
        opener->OnMsgBoxResult(this, result);
}

void CMsgBox::Update(float dt)
{
    elapsed += dt;
    if (spinner)
        spinner->SetRotationImmediate(elapsed * kSpinnerDegreesPerSecond);
    if (root)
        root->Update(dt);
    if (!shown)
        return;
    // Clamped at zero and rounded up for display: 2.3 seconds left reads 3, and 0 appears only in
    // the update that answers. Answer clears shown, so later updates return above and do not
    // answer again.
    remaining = std::max(remaining - dt, 0.0f);
    if (!(flags & MSGBOX_COUNT_DOWN))
        return;
    if (CLabel* countdown = AsLabel(countdownLabel)) {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(std::ceil(remaining)));
        countdown->SetText(digits, false);
    }
    if (remaining <= 0.0f)
        Answer(0);
}

void CMsgBox::Render()
{
    if (root)
        root->Render();
}

bool CMsgBox::HandleInput(const SInputEvent& event, bool handled)
{
    if (!root || !root->IsVisible() || !root->IsEnabled())
        return false;
    // Cancel wins when both button flags are set; with neither, Escape goes on to the tree like
    // other input.
    if (event.kind == EV_KEY_PRESSED && event.data0 == kEscapeKey) {
        if (flags & MSGBOX_CANCEL) {
            Answer(0);
            return true;
        }
        if (flags & MSGBOX_OK) {
            Answer(1);
            return true;
        }
    }
    return root->DispatchInput(event, handled);
}

void CMsgBox::ResetInputState()
{
    if (root)
        root->ResetInputState();
}

void CMsgBox::OnResolutionChanged()
{
    if (root)
        root->OnResolutionChanged();
}

void CMsgBox::OnGUIEvent(const SGUIEvent& event)
{
    if (event.GetType() != GUI_EVENT_ACTIVATE || !event.GetSender())
        return;
    // A button the layout lacks is null and cannot match, since a null sender has already
    // returned.
    if (event.GetSender() == cancelButton)
        Answer(0);
    else if (event.GetSender() == okButton)
        Answer(1);
}

} // namespace GUI
