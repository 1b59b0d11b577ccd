/*
 * Lets the player set a row of digits, each shown as a medal picture on a button, and try them as
 * a spell. Mouse clicks arrive through OnGUIEvent and pad input through OnInputEvent; both change
 * digits by CycleDigit, which redraws the row through RefreshVeves. TrySpell compares the digits
 * with the known spells, may unlock a mask in the profile, and answers through one message box
 * that is opened in Init and reused. Load must come before Init, since the box is opened only when
 * the layout exists.
 */
#include "frontend/screens/MainVeveState.h"

#include "core/input/InputManager.h"
#include "engine/resources/TextureManager.h"
#include "frontend/screens/FrontEndLinks.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Hidden unlock codes: they are told to players elsewhere, never shown here.
constexpr CMainVeveState::Digits kJokeSpell = {6, 6, 6, 0, 0, 1};
// The position in this table is also the index into kSpellMasks, so reordering the rows changes
// which mask a spell unlocks.
constexpr CMainVeveState::Digits kMaskSpells[CMainVeveState::kMaskSpellCount] = {
    {3, 1, 4, 1, 5, 9}, {2, 7, 1, 8, 2, 8}, {1, 6, 1, 8, 0, 3}, {1, 4, 1, 4, 2, 1}, {5, 7, 7, 2, 1, 5},
};

std::string MedalPath(int digit)
{
    char path[64];
    std::snprintf(path, sizeof(path), "Textures/GUI/MainVeve/medal%d.tex", digit);
    return path;
}

void SetImageTexture(GUI::CControl* image, std::int32_t texture)
{
    // Images that are missing or not bitmaps are skipped, as the cast is valid only for a bitmap
    // control.
    if (image && image->GetControlType() == GUI::CONTROL_TYPE_BITMAP)
        static_cast<GUI::CBitmap*>(image)->SetTextureId(texture);
}

} // namespace

const CMainVeveState::Digits& CMainVeveState::GetJokeSpell() { return kJokeSpell; }

const CMainVeveState::Digits& CMainVeveState::GetMaskSpell(int spell)
{
    // Numbers out of range are clamped: -1 gives the first spell and too large a number the last.
    return kMaskSpells[std::clamp(spell, 0, kMaskSpellCount - 1)];
}

std::int32_t CMainVeveState::GetMedalTexture(int digit) const
{
    return digit >= 0 && digit < kMedalCount ? medals[static_cast<std::size_t>(digit)] : -1;
}

bool CMainVeveState::Load()
{
    IGameModeState::Load();
    if (GUI::CGUIManager* gui = GetGUIManager())
        layout.reset(gui->LoadGUI(kLayout));
    if (layout)
        layout->FadeOut(0.0f);
    if (Engine::CTextureManager* textures = Engine::GetTextureManager())
        for (int digit = 0; digit < kMedalCount; ++digit)
            medals[static_cast<std::size_t>(digit)] = textures->Load(MedalPath(digit).c_str(), kMedalTextureFlag);
    // This has to follow the medal loading, because it puts the loaded textures on the buttons
    // right away.
    SetDigits(Digits{});
    SetLoaded(layout != nullptr);
    return layout != nullptr;
}

bool CMainVeveState::Init()
{
    GUI::CGUIManager* gui = GetGUIManager();
    if (!layout || !gui)
        return false;
    if (!msgBox)
        msgBox = gui->OpenMsgBox(0, this, kInvalidSpellText, true, kMsgBoxOkOnly, kMsgBoxValue, 0.0f);
    return msgBox != nullptr;
}

void CMainVeveState::Unload()
{
    IGameModeState::Unload();
    Engine::CTextureManager* textures = Engine::GetTextureManager();
    for (std::int32_t& medal : medals) {
        if (medal != -1 && textures)
            textures->Release(medal);
        // -1 marks an empty slot, so a repeated Unload, or one after a load without textures,
        // releases nothing twice.
        medal = -1;
    }
    if (msgBox) {
        if (GUI::CGUIManager* gui = GetGUIManager())
            gui->CloseMsgBox(msgBox);
        msgBox = nullptr;
    }
    layout.reset();
}

GUI::CControl* CMainVeveState::VeveButton(int index) const
{
    char name[16];
    // The buttons are found by name, index 0 being "Veve0"; a layout without that child gives
    // null, which the callers check for.
    std::snprintf(name, sizeof(name), "Veve%d", index);
    GUI::CGUIControlWrapper* found = layout ? layout->FindChild(name) : nullptr;
    return found ? found->GetControl() : nullptr;
}

void CMainVeveState::ActiveUpdate(float dt)
{
    IGameModeState::ActiveUpdate(dt);
    if (layout)
        layout->Update(dt);
    const CInputManager* input = GetInputManager();
    const bool usingPad = input && input->IsUsingGamepad();
    if (usingPad) {
        GUI::CControl* button = VeveButton(selected);
        // Checked on every update while the pad is in use, so the chosen button gets its highlight
        // back if something else took it.
        if (button && !button->IsSelected())
            button->OnHoverBegin(true);
    } else if (padInUse && layout && layout->GetControl()) {
        // Runs only on the update in which the player switches from pad to another device,
        // clearing the highlight the pad left behind.
        layout->GetControl()->OnHoverEnd(true);
    }
    padInUse = usingPad;
}

void CMainVeveState::Interpolate(float dt, float alpha)
{
    IGameModeState::Interpolate(dt, alpha);
    if (layout)
        layout->Interpolate(dt, alpha);
}

void CMainVeveState::Render()
{
    if (layout)
        layout->Render();
}

void CMainVeveState::Enter()
{
    IGameModeState::Enter();
    // The row is redrawn before it fades in. The digits themselves are kept from the last visit;
    // only the selection returns to the first button.
    RefreshVeves();
    if (layout) {
        layout->FadeIn(kFadeSeconds);
        layout->SetVisible(true);
    }
    selected = 0;
}

void CMainVeveState::Leave()
{
    IGameModeState::Leave();
    if (msgBox)
        msgBox->Hide();
    if (layout) {
        layout->FadeOut(0.0f);
        layout->SetVisible(false);
    }
}

bool CMainVeveState::OnInputEvent(const SInputEvent& event)
{
    const CInputManager* input = GetInputManager();
    // Events from a pad other than the active one are left for others to handle.
    if (!input || event.data1 != input->GetActivePad())
        return false;
    const int before = selected;
    switch (event.kind) {
    case EV_GAMEPAD_GUI_UP:
        // Up steps the digit down by one and down steps it up, both wrapping around at the ends.
        CycleDigit(selected, false);
        break;
    case EV_GAMEPAD_GUI_DOWN:
        CycleDigit(selected, true);
        break;
    case EV_GAMEPAD_GUI_LEFT:
        // Unlike the digits, the selection stops at the first and last button.
        selected = std::max(selected - 1, 0);
        break;
    case EV_GAMEPAD_GUI_RIGHT:
        selected = std::min(selected + 1, kVeveCount - 1);
        break;
    default:
        return false;
    }
    // At an end of the row the selection does not move, and the highlight is left alone.
    if (selected != before) {
        if (GUI::CControl* old = VeveButton(before))
            old->OnHoverEnd(true);
        if (GUI::CControl* now = VeveButton(selected))
            now->OnHoverBegin(true);
    }
    return true;
}

void CMainVeveState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    GUI::CControl* sender = event.GetSender();
    if (event.GetType() != GUI::GUI_EVENT_ACTIVATE || !sender)
        return;
    if (sender->GetLogicData() == GUI::BUTTON_ACTION_BACK) {
        if (GetGameMode())
            GetGameMode()->GoBack();
        return;
    }
    const std::string& name = sender->GetName();
    if (name == "TrySpell") {
        TrySpell();
        return;
    }
    for (int index = 0; index < kVeveCount; ++index)
        if (sender == VeveButton(index)) {
            CycleDigit(index, true);
            return;
        }
}

void CMainVeveState::CycleDigit(int index, bool up)
{
    if (index < 0 || index >= kVeveCount)
        return;
    std::uint8_t& digit = digits[static_cast<std::size_t>(index)];
    // Adding kMedalCount before subtracting keeps the value from going negative: from 0 it yields
    // kMedalCount - 1, whereas a plain 0 - 1 would end up as 255 in the byte.
    digit = up ? static_cast<std::uint8_t>((digit + 1) % kMedalCount)
               : static_cast<std::uint8_t>((digit + kMedalCount - 1) % kMedalCount);
    RefreshVeves();
}

void CMainVeveState::SetDigits(const Digits& value)
{
    digits = value;
    RefreshVeves();
}

void CMainVeveState::RefreshVeves()
{
    for (int index = 0; index < kVeveCount; ++index) {
        GUI::CControl* control = VeveButton(index);
        if (!control || control->GetControlType() != GUI::CONTROL_TYPE_BUTTON)
            continue;
        std::uint8_t& digit = digits[static_cast<std::size_t>(index)];
        // A digit set too high through SetDigits is lowered here, in the stored row itself, before
        // it is used as an index into medals.
        digit = std::min<std::uint8_t>(digit, kMedalCount - 1);
        const std::int32_t texture = medals[digit];
        auto* button = static_cast<GUI::CButton*>(control);
        // All three button images get the same medal, so the digit does not seem to change when
        // the button is hovered or pressed.
        SetImageTexture(button->GetDefaultImage(), texture);
        SetImageTexture(button->GetSelectedImage(), texture);
        SetImageTexture(button->GetPressedImage(), texture);
    }
}

void CMainVeveState::ShowAnswer(const char* textKey)
{
    if (!msgBox)
        return;
    // The box is shared by all answers, so its text is replaced before each showing.
    msgBox->SetText(textKey, true);
    msgBox->Show();
}

void CMainVeveState::TrySpell()
{
    // This spell is tested first and returns without touching the profile.
    if (MatchesDigits(kJokeSpell)) {
        ShowAnswer(kJokeText);
        return;
    }
    for (int spell = 0; spell < kMaskSpellCount; ++spell) {
        if (!MatchesDigits(kMaskSpells[spell]))
            continue;
        SProfileData& profile = ScreenProfile(GetGameMode());
        // A reference into the profile record, so the assignment below changes the profile
        // directly.
        std::uint8_t& owned = profile.maskOwned[kSpellMasks[static_cast<std::size_t>(spell)]];
        // A mask already owned gets its own answer, and no save is requested.
        if (owned != 0) {
            ShowAnswer(kSpellUsedText);
            return;
        }
        // Set before the save request, so that the request already finds the mask owned.
        owned = 1;
        RequestScreenProfileSave(GetGameMode());
        ShowAnswer(kMaskUnlockedText);
        return;
    }
    // Reached only when no spell matched; the digits stay as they are for another try.
    ShowAnswer(kInvalidSpellText);
}
