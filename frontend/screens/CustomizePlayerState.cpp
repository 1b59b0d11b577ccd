/*
 * Edits the nickname and sells and selects masks, working directly on the profile that
 * ScreenProfile returns. Clicks are posted as logic events by OnGUIEvent and acted on when they
 * come back in OnInputEvent. The main layout must load, while the popup is optional and stays
 * hidden until it is opened. Carousel items carry their mask's index in logic param 1, which links
 * a click or the centred item to the mask table. Purchases and selections ask for a profile save
 * at once; a typed nickname reaches the profile only with the save action.
 */
#include "frontend/screens/CustomizePlayerState.h"

#include "frontend/screens/FrontEndLinks.h"
#include "game/presentation/LogicEvent.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/CoolSlider.h"
#include "gui/controls/Label.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// An edit control passes as a label here, so one helper serves typed and plain text. Null or a
// control of another type gives null, which callers take as "nothing to write to".
GUI::CLabel* LabelOf(GUI::CControl* control)
{
    return control && (control->GetControlType() == GUI::CONTROL_TYPE_LABEL ||
                       control->GetControlType() == GUI::CONTROL_TYPE_EDIT)
               ? static_cast<GUI::CLabel*>(control)
               : nullptr;
}

GUI::CLabel* NicknameField(GUI::CGUIControlWrapper* root)
{
    GUI::CGUIControlWrapper* info = root ? root->FindChild("UserInfo") : nullptr;
    GUI::CGUIControlWrapper* field = info ? info->FindChild("NickName") : nullptr;
    return LabelOf(field ? field->GetControl() : nullptr);
}

void SetImage(GUI::CControl* image, const std::string& texture)
{
    if (image && image->GetControlType() == GUI::CONTROL_TYPE_BITMAP)
        static_cast<GUI::CBitmap*>(image)->SetTexture(texture);
}

// The range test comes before the array is read. The 64-bit parameter keeps an unsigned logic
// param positive: 0xFFFFFFFF arrives as 4294967295 and fails the upper bound instead of turning
// into -1.
bool Owned(const SProfileData& profile, std::int64_t mask)
{
    return mask >= 0 && mask < SProfileData::kMaskCount && profile.maskOwned[mask] != 0;
}

} // namespace

const CGameInfo::MaskTable* CCustomizePlayerState::Masks() const
{
    if (masksOverride)
        return masksOverride;
    const CGameInfo* info = ScreenGameInfo(GetGameMode());
    return info ? &info->GetMaskTable() : nullptr;
}

// An index must be below the table's size and also be a key in it. With keys 0, 1 and 2, index 3
// gives null, as does -1.
const SMaskInfo* CCustomizePlayerState::Mask(std::int64_t index) const
{
    const CGameInfo::MaskTable* masks = Masks();
    if (!masks || index < 0 || index >= static_cast<std::int64_t>(masks->size()))
        return nullptr;
    const auto found = masks->find(static_cast<std::int32_t>(index));
    return found != masks->end() ? &found->second : nullptr;
}

GUI::CCoolSlider* CCustomizePlayerState::GetCarousel() const
{
    GUI::CGUIControlWrapper* found = popup ? popup->FindChild("SELECT_MASK_SLIDER") : nullptr;
    GUI::CControl* control = found ? found->GetControl() : nullptr;
    return control && control->GetControlType() == GUI::CONTROL_TYPE_COOLSLIDER
               ? static_cast<GUI::CCoolSlider*>(control)
               : nullptr;
}

bool CCustomizePlayerState::Load()
{
    IGameModeState::Load();
    GUI::CGUIManager* gui = GetGUIManager();
    if (gui)
        root.reset(gui->LoadGUI(kLayout));
    if (root) {
        root->FadeOut(0.0f);
        ShowNickname();
        // Loaded only after the main layout, which also proves gui is not null. A missing popup
        // does not fail the load; the popup methods then do nothing.
        popup.reset(gui->LoadGUI(kPopupLayout));
        if (popup)
            popup->SetVisible(false);
    }
    SetLoaded(root != nullptr);
    return root != nullptr;
}

void CCustomizePlayerState::Unload()
{
    IGameModeState::Unload();
    root.reset();
    popup.reset();
}

void CCustomizePlayerState::ActiveUpdate(float dt)
{
    IGameModeState::ActiveUpdate(dt);
    if (root)
        root->Update(dt);
    if (popup)
        popup->Update(dt);
}

void CCustomizePlayerState::Interpolate(float dt, float alpha)
{
    IGameModeState::Interpolate(dt, alpha);
    if (root)
        root->Interpolate(dt, alpha);
    if (popup)
        popup->Interpolate(dt, alpha);
}

void CCustomizePlayerState::Render()
{
    if (root)
        root->Render();
    if (popup)
        popup->Render();
}

void CCustomizePlayerState::Enter()
{
    IGameModeState::Enter();
    if (root) {
        root->FadeIn(kFadeSeconds);
        root->SetVisible(true);
    }
    // Refills the field from the profile, so text typed on an earlier visit and not saved is
    // dropped.
    ShowNickname();
}

void CCustomizePlayerState::Leave()
{
    IGameModeState::Leave();
    if (root) {
        root->FadeOut(0.0f);
        root->SetVisible(false);
    }
}

// The page takes no input while a dialog is up; OnDialogResult enables it again whatever the
// answer was.
void CCustomizePlayerState::OnDialogShown()
{
    if (root)
        root->SetEnabled(false);
}

void CCustomizePlayerState::OnDialogResult(CDialogBox*, std::int32_t, std::int32_t)
{
    if (root)
        root->SetEnabled(true);
}

void CCustomizePlayerState::OnGUIEvent(const GUI::SGUIEvent& event) { PostMenuLogicEvent(event); }

bool CCustomizePlayerState::OnInputEvent(const SInputEvent& event)
{
    // The posted click returns here with the action in payload[0] and logic param 1 in payload[1].
    // The result is false even for actions handled below.
    if (!IsMenuLogicEvent(event))
        return false;
    switch (event.payload[0]) {
    case GUI::BUTTON_ACTION_SAVE_DATA:
        // The field is copied into the profile before the save is requested, so the request covers
        // the new name.
        SaveNickname();
        RequestScreenProfileSave(GetGameMode());
        if (GetGameMode())
            GetGameMode()->GoBack();
        break;
    case GUI::BUTTON_ACTION_OPEN_SELECT_MASK:
        OpenPopup();
        break;
    case GUI::BUTTON_ACTION_CLOSE_SELECT_MASK:
        ClosePopup();
        break;
    case GUI::BUTTON_ACTION_CLOSE_SELECT_MASK_OK:
        ConfirmSelection();
        ClosePopup();
        break;
    case GUI::BUTTON_ACTION_SELECT_MASK:
        BuyMask(event.payload[1]);
        break;
    default:
        break;
    }
    return false;
}

void CCustomizePlayerState::ShowNickname()
{
    GUI::CLabel* field = NicknameField(root.get());
    if (!field)
        return;
    const SProfileData& profile = ScreenProfile(GetGameMode());
    std::u16string name;
    // Stops at the first zero or after kNicknameChars, so a name that fills all 16 places needs no
    // terminator to be read.
    for (std::size_t i = 0; i < kNicknameChars && profile.nickname[i] != 0; ++i)
        name.push_back(profile.nickname[i]);
    field->SetTextW(name);
}

void CCustomizePlayerState::SaveNickname()
{
    GUI::CLabel* field = NicknameField(root.get());
    if (!field)
        return;
    SProfileData& profile = ScreenProfile(GetGameMode());
    const std::u16string& text = field->GetText();
    // Longer text is cut: 20 typed units keep the first 16.
    const std::size_t count = std::min(text.size(), kNicknameChars);
    // The whole array is cleared first, or a shorter name would keep the tail of the old one:
    // "Bob" over "Alexander" would read "Bobxander".
    std::fill(std::begin(profile.nickname), std::end(profile.nickname), u'\0');
    std::copy_n(text.begin(), count, profile.nickname);
}

void CCustomizePlayerState::OpenPopup()
{
    if (!popup)
        return;
    popup->SetVisible(true);
    popup->SetEnabled(true);
    // Has to run before CentreOn, which searches the carousel's items and finds none in an empty
    // one.
    FillCarousel();
    const CGameInfo::MaskTable* masks = Masks();
    const std::int32_t selected = ScreenProfile(GetGameMode()).selectedMask;
    // A stored selection outside the table falls back to mask 0.
    const bool valid = masks && selected >= 0 && static_cast<std::size_t>(selected) < masks->size();
    CentreOn(valid ? selected : 0);
    ShowGold();
}

void CCustomizePlayerState::ClosePopup()
{
    if (!popup)
        return;
    popup->SetVisible(false);
    popup->SetEnabled(false);
}

// Takes the mask from the centred item. If that mask is unknown or not owned, the earlier
// selection stays and no save is requested, though the caller still closes the popup.
void CCustomizePlayerState::ConfirmSelection()
{
    GUI::CCoolSlider* carousel = GetCarousel();
    GUI::CControl* item = carousel ? carousel->GetItem(carousel->GetCurrentItem()) : nullptr;
    if (!item)
        return;
    const std::uint32_t mask = item->GetLogicParam1();
    SProfileData& profile = ScreenProfile(GetGameMode());
    if (!Mask(mask) || !Owned(profile, mask))
        return;
    profile.selectedMask = static_cast<std::int32_t>(mask);
    RequestScreenProfileSave(GetGameMode());
}

void CCustomizePlayerState::BuyMask(std::int32_t mask)
{
    const SMaskInfo* info = Mask(mask);
    SProfileData& profile = ScreenProfile(GetGameMode());
    // Gold equal to the price is enough. The ownership test keeps a second click from charging
    // again.
    if (!info || Owned(profile, mask) || profile.gold < info->price)
        return;
    // With 500 gold and a price of 300 this leaves 200. Gold and ownership both change before the
    // single save request, so the request follows a complete purchase.
    SetScreenProfileGold(GetGameMode(), profile.gold - info->price);
    profile.maskOwned[mask] = 1;
    RequestScreenProfileSave(GetGameMode());
    ShowGold();
    CentreOn(mask);
}

void CCustomizePlayerState::ShowGold()
{
    GUI::CGUIControlWrapper* found = popup ? popup->FindChild("Gold") : nullptr;
    GUI::CLabel* label = LabelOf(found ? found->GetControl() : nullptr);
    if (!label)
        return;
    char text[32];
    std::snprintf(text, sizeof(text), "Gold: %d", static_cast<int>(ScreenProfile(GetGameMode()).gold));
    label->SetText(text, false);
}

void CCustomizePlayerState::FillCarousel()
{
    GUI::CCoolSlider* carousel = GetCarousel();
    GUI::CGUIManager* gui = GetGUIManager();
    const CGameInfo::MaskTable* masks = Masks();
    // An already filled carousel is left alone, so opening the popup again adds no duplicates.
    if (!carousel || !gui || !masks || carousel->GetItemCount() != 0)
        return;
    const SProfileData& profile = ScreenProfile(GetGameMode());
    for (const auto& [index, mask] : *masks) {
        GUI::CControl* item = gui->InstantiateGUIFile(kItemLayout);
        if (!item)
            continue;
        // Siblings need their own names.
        item->SetName("Mask" + std::to_string(index));
        // BuyMask receives this value through the click, and ConfirmSelection and CentreOn read it
        // from the item.
        item->SetLogicParam1(static_cast<std::uint32_t>(index));
        if (item->GetControlType() == GUI::CONTROL_TYPE_BUTTON) {
            auto* button = static_cast<GUI::CButton*>(item);
            // The default, selected and pressed images get the same texture, so the mask stays in
            // view in those button states.
            SetImage(button->GetDefaultImage(), mask.texture);
            SetImage(button->GetSelectedImage(), mask.texture);
            SetImage(button->GetPressedImage(), mask.texture);
        }
        GUI::CLabel* price = LabelOf(item->FindChild("Price"));
        // An owned mask shows no price and keeps its plain colours; one still for sale shows its
        // price and is tinted red.
        if (Owned(profile, index)) {
            if (price)
                price->SetText("", false);
            item->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 1.0f));
        } else {
            char text[32];
            std::snprintf(text, sizeof(text), "%d G", static_cast<int>(mask.price));
            if (price)
                price->SetText(text, false);
            item->SetColorImmediate(CColor(1.0f, 0.0f, 0.0f, 1.0f));
        }
        carousel->AddItem(item);
        // Gives up the reference held here once the carousel has the item.
        item->Release();
    }
}

void CCustomizePlayerState::CentreOn(std::int32_t mask)
{
    GUI::CCoolSlider* carousel = GetCarousel();
    if (!carousel || carousel->GetItemCount() == 0)
        return;
    // Searches by logic param, not by position, because an item that could not be instantiated
    // shifts those after it. Without a match the carousel stays where it is.
    for (std::uint32_t i = 0; i < carousel->GetItemCount(); ++i)
        if (carousel->GetItem(i) && carousel->GetItem(i)->GetLogicParam1() == static_cast<std::uint32_t>(mask)) {
            carousel->SelectItem(i);
            return;
        }
}
