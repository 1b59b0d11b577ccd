/*
 * Runs the menu screen where a player picks a quest, then a god, pins and a mask, spends medals
 * and gold, takes level-ups and starts the game. Button presses come in through OnGUIEvent, go to
 * a handler chosen by the current page, change the profile, and are followed by Refresh calls that
 * redraw from it. Purchases that need a yes pass through one shared confirmation box: a Buy or
 * Request method notes what is pending and OnMsgBoxResult carries it out. Load must succeed before
 * OpenMessageBoxes, and Open then fills the cards from the profile. Equipped pins live twice, in a
 * working queue used for stats and drawing and in the profile's fixed array, and must be kept in
 * step.
 */
#include "frontend/screens/NewGame.h"

#include "audio/AudioContext.h"
#include "audio/AudioManager.h"
#include "audio/SoundEmitter.h"
#include "audio/SoundFX.h"
#include "client/hud/TooltipManager.h"
#include "core/TextTable.h"
#include "core/math/MathUtils.h"
#include "engine/resources/TextureManager.h"
#include "frontend/FrontEndServices.h"
#include "frontend/modes/MenuGameMode.h"
#include "frontend/screens/FrontEndLinks.h"
#include "game/rules/Skill.h"
#include "game/session/ProfileData.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/CoolSlider.h"
#include "gui/controls/Label.h"
#include "gui/controls/ProgressBar.h"
#include "gui/hud/CardList.h"
#include "net/Client.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Named constants rather than temporaries, because several callers keep a reference or pass an
// address, such as &kGreen to SetKey.
const CColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const CColor kRed(1.0f, 0.0f, 0.0f, 1.0f);
const CColor kGreen(0.0f, 1.0f, 0.0f, 1.0f);
const CColor kYellow(1.0f, 1.0f, 0.0f, 1.0f);
const CColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const CColor kSideQuest(0.6f, 0.2f, 1.0f, 1.0f);
const CColor kGodGrey(0.7f, 0.7f, 0.7f, 1.0f);
const CColor kSkillGrey(0.33f, 0.33f, 0.33f, 1.0f);
const CColor kPinGrey(0.8f, 0.8f, 0.8f, 1.0f);
const CColor kMaskGrey(0.3f, 0.3f, 0.3f, 1.0f);
const CColor kOrange(1.0f, 0.5f, 0.125f, 1.0f);

// Reaching one of these levels brings a pin slot.
bool LevelGivesPinSlot(std::uint32_t level)
{
    // True for 2, 4, 6, 8, 10, 12 and 14, so a climb from level 1 meets seven of these levels; 15
    // and 16 give nothing.
    return level >= 2 && level <= 14 && level % 2 == 0;
}

// The level-up hint about pins shows at these levels.
bool LevelShowsPinHint(std::uint32_t level)
{
    return level == 1 || level == 3 || level == 6 || level == 9;
}

// Accepts a null parent and returns null for a missing child, so lookups can be nested without a
// test at each step. The casting helpers below accept null in the same way.
GUI::CControl* ControlOf(GUI::CGUIControlWrapper* parent, const char* name)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    return found ? found->GetControl() : nullptr;
}

// Edit boxes pass as labels too, which is how the nickname field is read and written through the
// same helper as plain text.
GUI::CLabel* LabelOf(GUI::CControl* control)
{
    return control && (control->GetControlType() == GUI::CONTROL_TYPE_LABEL ||
                       control->GetControlType() == GUI::CONTROL_TYPE_EDIT)
               ? static_cast<GUI::CLabel*>(control)
               : nullptr;
}

GUI::CButton* ButtonOf(GUI::CControl* control)
{
    return control && control->GetControlType() == GUI::CONTROL_TYPE_BUTTON ? static_cast<GUI::CButton*>(control)
                                                                            : nullptr;
}

GUI::CBitmap* BitmapOf(GUI::CControl* control)
{
    return control && control->GetControlType() == GUI::CONTROL_TYPE_BITMAP ? static_cast<GUI::CBitmap*>(control)
                                                                            : nullptr;
}

// The default, selected and pressed images of a button; null entries
// otherwise.
struct SImages {
    // Index 0 is the default image, 1 the selected one and 2 the pressed one.
    GUI::CControl* image[3] = {};
};

SImages ImagesOf(GUI::CControl* control)
{
    // A control that isn't a button yields three nulls, so the SetImages helpers do nothing on it
    // instead of failing.
    SImages images;
    if (GUI::CButton* button = ButtonOf(control)) {
        images.image[0] = button->GetDefaultImage();
        images.image[1] = button->GetSelectedImage();
        images.image[2] = button->GetPressedImage();
    }
    return images;
}

// A button draws a different image per state, so the texture goes on the three of them; changing
// just one would bring the old picture back when the button is selected or pressed.
void SetImagesTexture(GUI::CControl* control, const std::string& texture)
{
    for (GUI::CControl* image : ImagesOf(control).image)
        if (GUI::CBitmap* bitmap = BitmapOf(image))
            bitmap->SetTexture(texture);
}

void SetImagesTextureId(GUI::CControl* control, std::int32_t texture)
{
    // -1 marks a texture that was not loaded. Leaving here keeps the picture the button already
    // has.
    if (texture == -1)
        return;
    for (GUI::CControl* image : ImagesOf(control).image)
        if (GUI::CBitmap* bitmap = BitmapOf(image))
            bitmap->SetTextureId(texture);
}

// Unlike the texture helpers this colours any kind of image control, not just bitmaps.
void SetImagesColour(GUI::CControl* control, const CColor& colour)
{
    for (GUI::CControl* image : ImagesOf(control).image)
        if (image)
            image->SetColorImmediate(colour);
}

// The mark, for example "Checkmark" or "Lock", is looked up inside each state image, so it has to
// be switched in all three to stay put while the button changes state.
void ShowImageChild(GUI::CControl* control, const char* child, bool visible)
{
    for (GUI::CControl* image : ImagesOf(control).image)
        if (GUI::CControl* mark = image ? image->FindChild(child) : nullptr)
            mark->SetVisible(visible);
}

void SetVisible(GUI::CControl* control, bool visible)
{
    if (control)
        control->SetVisible(visible);
}

// The colour is a pointer so that callers can leave the label's present colour alone by passing
// nothing.
void SetKey(GUI::CControl* control, const std::string& key, const CColor* colour = nullptr)
{
    if (GUI::CLabel* label = LabelOf(control)) {
        label->SetText(key, true);
        if (colour)
            label->SetColorImmediate(*colour);
    }
}

void SetWide(GUI::CControl* control, const std::u16string& text, const CColor& colour)
{
    if (GUI::CLabel* label = LabelOf(control)) {
        label->SetTextW(text);
        label->SetColorImmediate(colour);
    }
}

// Without a text table the key itself is shown, so a label still gets readable text.
std::u16string Localised(const std::string& key)
{
    const CTextTable* table = GetTextTable();
    return table ? table->GetText(key.c_str()) : NarrowToWide(key);
}

// A localised key used as the first "%s" of a format with one further value.
template <class... Args> std::u16string Format(const char* format, Args... args)
{
    // snprintf cuts the result to 255 characters and still ends it with a zero, so a long
    // translation loses its tail but can't overrun the buffer.
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return NarrowToWide(buffer);
}

// Needed because Format works on narrow strings while localised text is UTF-16. Callers pass
// Narrow(...).c_str() straight into Format; the temporary lives until the end of that full
// expression, so the pointer must not be stored for later.
std::string Narrow(const std::u16string& text)
{
    std::string narrow;
    WideToNarrow(text.data(), text.size(), narrow);
    return narrow;
}

std::u16string Digits(std::int64_t value)
{
    const std::string digits = std::to_string(value);
    // Decimal digits and the minus sign have the same values in UTF-16, so copying the characters
    // one by one is a full conversion.
    return std::u16string(digits.begin(), digits.end());
}

void StartBitmapPulse(GUI::CControl* control)
{
    if (GUI::CBitmap* bitmap = BitmapOf(control))
        bitmap->StartPulse();
}

bool PanelShown(GUI::CGUIControlWrapper* wrapper)
{
    return wrapper && wrapper->IsVisible();
}

} // namespace

CGUINewGame::CGUINewGame(IGameMode* owner) : owner(owner) {}

CGUINewGame::~CGUINewGame() { CGUINewGame::Unload(); }

// An override, when set, wins over the game info of the owner. The result can be null, and callers
// test it before use.
const CGameInfo* CGUINewGame::Info() const { return infoOverride ? infoOverride : ScreenGameInfo(owner); }

// Hands out a reference to the live profile even from const methods, so writes take effect at once
// but still need RequestSave to be asked for.
SProfileData& CGUINewGame::Profile() const { return ScreenProfile(owner); }

void CGUINewGame::RequestSave() const { RequestScreenProfileSave(owner); }

bool CGUINewGame::GodUnlocked(std::uint32_t god) const
{
    // The range test comes first so that a god number beyond the table reads as locked instead of
    // indexing past the array.
    return god < static_cast<std::uint32_t>(SProfileData::kGodCount) && Profile().godUnlocked[god] != 0;
}

GUI::CControl* CGUINewGame::RootControl(const char* name) const { return ControlOf(root.get(), name); }

GUI::CCardList* CGUINewGame::GetGodCards() const
{
    // The control type is checked before the static_cast, since the layout decides what "CardList"
    // really is. The other list getters follow the same pattern, and callers must expect null.
    GUI::CControl* control = ControlOf(godPanel, "CardList");
    return control && control->GetControlType() == GUI::CONTROL_TYPE_CARDLIST ? static_cast<GUI::CCardList*>(control)
                                                                             : nullptr;
}

GUI::CCardList* CGUINewGame::GetPinCards() const
{
    GUI::CControl* control = ControlOf(pinsPanel, "CardList");
    return control && control->GetControlType() == GUI::CONTROL_TYPE_CARDLIST ? static_cast<GUI::CCardList*>(control)
                                                                             : nullptr;
}

GUI::CCardList* CGUINewGame::GetAchievementCards() const
{
    GUI::CControl* control = ControlOf(questPanel, "Achievements");
    return control && control->GetControlType() == GUI::CONTROL_TYPE_CARDLIST ? static_cast<GUI::CCardList*>(control)
                                                                             : nullptr;
}

GUI::CCoolSlider* CGUINewGame::GetMaskCarousel() const
{
    GUI::CControl* control = ControlOf(maskMenu, "SELECT_MASK_SLIDER");
    return control && control->GetControlType() == GUI::CONTROL_TYPE_COOLSLIDER
               ? static_cast<GUI::CCoolSlider*>(control)
               : nullptr;
}

bool CGUINewGame::Load()
{
    // Starts from a clean state, so a second Load gives back the handles of the first before
    // taking new ones.
    CGUINewGame::Unload();
    GUI::CGUIManager* gui = GetGUIManager();
    if (gui)
        root.reset(gui->LoadGUI(kLayout));
    if (root) {
        // A fade of zero seconds makes the screen start faded out; FadeIn brings it up later.
        root->FadeOut(0.0f);
        // These panels are borrowed pointers into the tree that root owns. A missing one stays
        // null and the code that uses it skips it.
        pinsPanel = root->FindChild("SELECTPINS");
        questPanel = root->FindChild("SELECTQUEST");
        godPanel = root->FindChild("SELECTGOD");
        customizePanel = root->FindChild("CUSTOMIZE");
        resetButton = root->FindChild("RESET_STATS");
        maskMenu = customizePanel ? customizePanel->FindChild("SELECT_MASK_MENU") : nullptr;
        if (maskMenu)
            maskMenu->SetVisible(false);

        // Acquire returns a handle that Unload must give back; the tooltip manager is created from
        // that handle.
        itemTooltipGui = gui->Acquire(kTooltipLayout);
        tooltips = std::make_unique<CTooltipManager>();
        tooltips->Create(itemTooltipGui, -1, -1);
        if (Engine::CTextureManager* textures = Engine::GetTextureManager()) {
            lockedQuestTexture = textures->Load(kLockedQuestTexture, kTextureFlag);
            reachedTexture = textures->Load(kReachedTexture, kTextureFlag);
            unreachedTexture = textures->Load(kUnreachedTexture, kTextureFlag);
        }
        if (CAudioManager* audio = GetAudioManager())
            if (Audio::CSoundFXManager* sounds = audio->GetSoundFXManager())
                unlockSound = sounds->Acquire(kUnlockSound);
    }
    // Runs even when the layout failed to load: the page code tests its panels for null, so just
    // the page number changes in that case.
    SetPage(0);
    // The result is false when the layout or the unlock sound is missing, though whatever did load
    // is kept until Unload.
    return root != nullptr && unlockSound != -1;
}

// Can be called again: a box that is already open is kept, so a retry after a partial failure
// opens just the missing ones. It needs the layout from Load and reports false without it.
bool CGUINewGame::OpenMessageBoxes()
{
    GUI::CGUIManager* gui = GetGUIManager();
    if (!root || !gui)
        return false;
    if (!stepBox)
        stepBox = gui->OpenMsgBox(2, this, "", true, GUI::MSGBOX_OK, 0, 0.0f);
    // The one box with a cancel button. Resetting stats, buying a god, buying a mask and starting
    // with free pin slots share it, told apart by pendingConfirmation.
    if (!confirmBox)
        confirmBox = gui->OpenMsgBox(0, this, "", false, GUI::MSGBOX_OK | GUI::MSGBOX_CANCEL, 0, 0.0f);
    if (!noticeBox)
        noticeBox = gui->OpenMsgBox(0, this, "", false, GUI::MSGBOX_OK, 0, 0.0f);
    return stepBox && confirmBox && noticeBox;
}

// Gives back what Load and OpenMessageBoxes took. Handles return to -1 and pointers to null, so a
// repeated call, as from Load or the destructor, finds nothing left to release.
void CGUINewGame::Unload()
{
    if (unlockSound != -1) {
        if (CAudioManager* audio = GetAudioManager())
            if (Audio::CSoundFXManager* sounds = audio->GetSoundFXManager())
                sounds->Release(unlockSound);
        unlockSound = -1;
    }
    // Cleared before root is reset, because these pointers lead into the tree that root destroys.
    pinsPanel = questPanel = godPanel = customizePanel = resetButton = maskMenu = nullptr;
    root.reset();
    GUI::CGUIManager* gui = GetGUIManager();
    if (itemTooltipGui != -1) {
        if (gui)
            gui->Release(itemTooltipGui);
        itemTooltipGui = -1;
    }
    tooltips.reset();
    for (GUI::CMsgBox** box : {&stepBox, &confirmBox, &noticeBox}) {
        // The boxes are closed through the GUI manager rather than deleted here; the pointer is
        // cleared even when the manager is already gone.
        if (*box && gui)
            gui->CloseMsgBox(*box);
        *box = nullptr;
    }
    if (Engine::CTextureManager* textures = Engine::GetTextureManager())
        for (std::int32_t* texture : {&lockedQuestTexture, &reachedTexture, &unreachedTexture}) {
            if (*texture != -1)
                textures->Release(*texture);
            *texture = -1;
        }
    // Covers the case with no texture manager, where the loop above doesn't run and the handles
    // would otherwise keep their old numbers.
    lockedQuestTexture = reachedTexture = unreachedTexture = -1;
    pendingConfirmation = kPendingNone;
    pendingMask = pendingGod = -1;
}

void CGUINewGame::OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result)
{
    // Answers from the step box and the notice box carry no decision, so they stop here.
    if (!box || box != confirmBox)
        return;
    // The pending kind is taken and cleared before anything is done, so one answer triggers one
    // action and a cancelled question leaves no action waiting for the next.
    const std::int32_t kind = pendingConfirmation;
    pendingConfirmation = kPendingNone;
    // Only the answer 1 goes on; any other result counts as a refusal.
    if (result != 1)
        return;
    switch (kind) {
    case kPendingResetStats: {
        // The level may have changed since the question: the price is the one of now.
        const std::uint32_t cost = GetResetStatsCost(Profile().level);
        const std::uint32_t gold = Profile().gold;
        // Gold is unsigned, so a plain subtraction could wrap round to a huge sum. With 100 gold
        // and a cost of 150 the player ends at 0.
        SetGold(gold > cost ? gold - cost : 0);
        ResetStats();
        break;
    }
    case kPendingStart:
        if (owner)
            owner->StartGame();
        break;
    case kPendingBuyMask:
        OnConfirmedMask();
        break;
    case kPendingBuyGod:
        OnConfirmedGod();
        break;
    default:
        break;
    }
}

void CGUINewGame::Update(float dt)
{
    if (root)
        root->Update(dt);
    if (tooltips)
        tooltips->Update(dt);
    // Hover texts and card colours are worked out only while the screen is visible, and again at
    // each update, since no event reports the cursor leaving a card.
    if (root && root->IsVisible())
        UpdateHoverHelp();
}

void CGUINewGame::Interpolate(float dt, float alpha)
{
    if (root)
        root->Interpolate(dt, alpha);
    if (tooltips)
        tooltips->Interpolate(dt, alpha);
}

void CGUINewGame::Render()
{
    if (root)
        root->Render();
    // Drawn after the root so that tooltips lie on top of the screen.
    if (tooltips)
        tooltips->Render(false);
}

// Raw input is not consumed here; the screen reacts to the GUI events that arrive in OnGUIEvent.
bool CGUINewGame::OnInputEvent(const SInputEvent&) { return false; }

void CGUINewGame::FadeIn(float seconds)
{
    if (root)
        root->FadeIn(seconds);
}

void CGUINewGame::FadeOut(float seconds)
{
    if (root)
        root->FadeOut(seconds);
}

void CGUINewGame::SetVisible(bool visible)
{
    if (root)
        root->SetVisible(visible);
}

void CGUINewGame::StartLocalGame()
{
    CClient* client = owner ? owner->GetClient() : nullptr;
    if (!client)
        return;
    const SProfileData& profile = Profile();
    SGameSettings settings;
    // The hardcore tick is one flag for the whole screen and stays set when the player moves to
    // another quest. It therefore counts only if the chosen quest is completed; on an unfinished
    // quest a set tick still sends 0.
    settings.hardcore = hardcore && profile.IsQuestCompleted(profile.selectedQuest) ? 1 : 0;
    settings.mainQuest = profile.selectedQuest;
    settings.level = profile.level;
    const SLocalServerStart start{true, false, 0, 0, 0, 1, 0, kSinglePlayerServerName, true, settings};
    // Connecting to a server that never started would leave the player
    // waiting on a link nobody answers: say so and stay on the screen.
    if (!StartLocalServer(start)) {
        ShowNotice(Localised("TEXT_ERROR_CREATING_SERVER"));
        return;
    }
    client->StartConnecting();
}

void CGUINewGame::MoveMenuCamera(const char* dummy, float seconds)
{
    // The owner may be a game mode without a menu scene, or null. The dynamic_cast gives null in
    // both cases and the camera stays as it is.
    auto* menu = dynamic_cast<CMenuGameMode*>(owner);
    if (CScene* scene = menu ? menu->GetScene() : nullptr)
        scene->MoveCamera(dummy, seconds);
}

void CGUINewGame::WearMask(std::int32_t mask)
{
    if (auto* menu = dynamic_cast<CMenuGameMode*>(owner))
        menu->AttachHead(mask);
}

// Prepares the screen from the profile each time it is shown. With the quest page it begins on
// page 0; without it the character page comes first and Back leaves the screen instead of
// returning to the quests.
void CGUINewGame::Open(bool withQuestPage)
{
    SProfileData& profile = Profile();
    if (withQuestPage) {
        // A saved quest number outside the table would index past the quest arrays, so it falls
        // back to quest 0 and the repaired value is saved.
        if (profile.selectedQuest >= SProfileData::kQuestCount) {
            profile.selectedQuest = 0;
            RequestSave();
        }
        SetPage(0);
    } else {
        questPage = false;
        // Forgets which god the panel shows, so the next ShowGodDetails fills it again even for
        // the same god.
        shownGod = kNoGod;
        SetPage(1);
    }
    FillGodCards();
    FillPinCards();
    // Rebuilds the working queue from the profile's fixed places, skipping empty ones. Places
    // holding 4, none, 7 become the queue 4, 7, and that order later decides which pin is dropped
    // first.
    equippedPins.clear();
    for (std::uint8_t pin : profile.equippedPins)
        if (pin != SProfileData::kNoPin)
            equippedPins.push_back(pin);
    // SetPage may already have drawn the pins and stats, but with the queue as it was before; they
    // are drawn again now that it matches the profile.
    RefreshPinCards();
    RefreshStats();
    // SelectGod on a locked god would open a purchase question, so a saved choice that is locked
    // falls back to god 0 first.
    if (!GodUnlocked(profile.selectedGod))
        profile.selectedGod = 0;
    SelectGod(profile.selectedGod);
    if (GUI::CLabel* nickname = LabelOf(ControlOf(customizePanel, "NickName"))) {
        std::u16string name;
        // Stops at the first zero or one unit before the end of the array, so a stored name with
        // no terminator can't be read past its end.
        for (int i = 0; i < SProfileData::kNicknameUnits - 1 && profile.nickname[i] != 0; ++i)
            name.push_back(profile.nickname[i]);
        nickname->SetTextW(name);
    }
    if (root)
        root->GetControl()->ScaleToScreenHeight(kReferenceHeight, 0.0f);
}

void CGUINewGame::SetPage(std::int32_t newPage)
{
    // Set before anything is redrawn. OnGUIEvent uses this number to pick the handler, so a press
    // always goes to the page last set here.
    page = newPage;
    if (page == 0) {
        if (questPanel)
            questPanel->SetVisible(true);
        for (GUI::CGUIControlWrapper* panel : {pinsPanel, customizePanel, godPanel, resetButton})
            if (panel)
                panel->SetVisible(false);
        ::SetVisible(RootControl("PlayerStats"), false);
        // A level-up waits for the character page; its choice is not taken here.
        ::SetVisible(RootControl("LevelUpDialog"), false);
        // The mask menu is hidden and disabled apart from the panels because page 1 also has to
        // fill and centre its carousel when it comes back.
        HideMaskMenu();
        RefreshQuestPage();
    } else if (page == 1) {
        if (questPanel)
            questPanel->SetVisible(false);
        for (GUI::CGUIControlWrapper* panel : {pinsPanel, customizePanel, godPanel, resetButton})
            if (panel)
                panel->SetVisible(true);
        ::SetVisible(RootControl("PlayerStats"), true);
        RefreshPinCards();
        RefreshStats();
        ShowMaskMenu();
        MoveMenuCamera(kFocusCamera, kCameraSeconds);
        // Comes last so that a level-up earned earlier appears over a page that is already filled
        // in.
        ShowLevelUpIfReady();
    }
}

void CGUINewGame::RefreshQuestPage()
{
    const CGameInfo* info = Info();
    if (!questPanel || !info)
        return;
    const SProfileData& profile = Profile();
    const std::uint32_t quest = profile.selectedQuest;
    const SMainQuestInfo* record = info->GetMainQuest(quest);
    // The quest state serves as both lock and progress: 0 is locked and larger numbers are steps
    // reached. A quest beyond the table reads as locked.
    const std::uint8_t progress = quest < SProfileData::kQuestCount ? profile.questState[quest] : 0;
    const bool unlocked = progress != 0;

    ::SetVisible(ControlOf(questPanel, "NEXT"), unlocked);
    if (GUI::CBitmap* card = BitmapOf(ControlOf(questPanel, "QuestCard"))) {
        if (unlocked)
            card->SetTexture(record->texture);
        else if (lockedQuestTexture != -1)
            card->SetTextureId(lockedQuestTexture);
    }
    // Red for a locked quest, green for an open main quest and purple for an open side quest. The
    // three choices are constants, so the reference stays valid.
    const CColor& nameColour = !unlocked ? kRed : record->mainQuest ? kGreen : kSideQuest;
    SetKey(ControlOf(questPanel, "GodName"), record->name, &nameColour);
    SetKey(ControlOf(questPanel, "GodDesc"), unlocked ? record->desc : std::string("TEXT_QUEST_LOCKED"));

    for (int i = 1; i <= kProgressMarkers; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "Progress%d", i);
        GUI::CControl* marker = ControlOf(questPanel, name);
        if (!marker)
            continue;
        // Marker i is reached once the progress is greater than i. At progress 3 markers 1 and 2
        // are lit and marker 3 is not.
        const bool reached = unlocked && i < progress;
        marker->SetEnabled(reached);
        SetImagesTextureId(marker, reached ? reachedTexture : unreachedTexture);
        // Step 0 of the progression has no marker, so a quest with 4 steps shows markers 1 to 3.
        // Side quests show none.
        marker->SetVisible(record->mainQuest && static_cast<std::size_t>(i) < record->progression.size());
    }

    if (GUI::CCardList* achievements = GetAchievementCards()) {
        achievements->ClearCards();
        for (const std::string& name : record->achievements) {
            const SAchievementInfo* achievement = info->FindAchievement(name);
            // An achievement name with no record still gets a card, with an empty texture and its
            // texts left alone.
            GUI::CControl* card = achievements->AddCard(achievement ? achievement->texture : std::string(),
                                                        kCardAchievement);
            if (!card)
                continue;
            if (achievement) {
                GUI::CControl* infoPanel = card->FindChild("Info");
                SetKey(infoPanel ? infoPanel->FindChild("Desc") : nullptr, achievement->desc);
                SetKey(infoPanel ? infoPanel->FindChild("Reward") : nullptr, achievement->reward);
            }
            // Achievements of a locked quest are drawn at half opacity.
            card->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, unlocked ? 1.0f : 0.5f));
        }
        achievements->SetPage(0);
        achievements->SetVisible(record->mainQuest);
    }

    GUI::CControl* hardcoreBox = ControlOf(questPanel, "Hardcore");
    ::SetVisible(hardcoreBox, progress == SProfileData::kQuestCompleted);
    if (hardcoreBox && progress == SProfileData::kQuestCompleted)
        SetImagesTextureId(hardcoreBox->FindChild("Tick"), hardcore ? reachedTexture : unreachedTexture);
}

// Takes the same index as the markers, so pressing "Progress2" shows progression[2]. A step beyond
// the list is ignored, since marker buttons exist in the layout whatever the length of the quest.
void CGUINewGame::ShowProgressStep(std::uint32_t step)
{
    const CGameInfo* info = Info();
    if (!info || !stepBox)
        return;
    const SMainQuestInfo* record = info->GetMainQuest(Profile().selectedQuest);
    if (step >= record->progression.size())
        return;
    const SProgressionStep& entry = record->progression[step];
    stepBox->SetText(entry.text, true);
    if (GUI::CBitmap* image = BitmapOf(stepBox->FindControl("MSG_IMAGE"))) {
        image->SetTexture(entry.image);
        image->SetVisible(true);
    }
    stepBox->Show();
}

// Adds a card per table entry, in order and with no gaps. The refresh, hover and select code
// treats card i as god i, so skipping or sorting entries here would sell and select the wrong god.
void CGUINewGame::FillGodCards()
{
    GUI::CCardList* list = GetGodCards();
    const CGameInfo* info = Info();
    if (!list)
        return;
    list->ClearCards();
    if (info)
        for (const SGodInfo& god : info->GetGodTable())
            list->AddCard(GodUnlocked(god.index) ? god.texture : god.textureLocked, kCardGod);
    list->SetPage(0);
    RefreshGodCards();
}

void CGUINewGame::RefreshGodCards()
{
    GUI::CCardList* list = GetGodCards();
    const CGameInfo* info = Info();
    if (!list || !info)
        return;
    const auto& cards = list->GetCards();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const SGodInfo* god = info->GetGodDef(static_cast<std::uint32_t>(i));
        if (!god)
            continue;
        // A texture that is already loaded is used by handle; when the handle is -1 the code below
        // falls back to the texture's name.
        const std::int32_t texture = GodUnlocked(static_cast<std::uint32_t>(i)) ? god->textureHandle
                                                                                : god->textureLockedHandle;
        if (texture != -1)
            SetImagesTextureId(cards[i], texture);
        else
            SetImagesTexture(cards[i], GodUnlocked(static_cast<std::uint32_t>(i)) ? god->texture : god->textureLocked);
        cards[i]->SetColorImmediate(i == selectedGod ? kWhite : kGodGrey);
    }
    // At least 1, so a list that reports no columns or rows doesn't cause a division by zero. With
    // 3 columns and 2 rows, god 7 is on page 7 / 6 = 1.
    const std::uint32_t perPage = std::max<std::uint32_t>(1, list->GetColumns() * list->GetRows());
    list->SetPage(selectedGod / perPage);
}

void CGUINewGame::SelectGod(std::uint8_t god)
{
    // Pressing a locked god asks to buy it and leaves the current choice alone. After a yes,
    // OnConfirmedGod sets the unlock flag and calls back here, and the second pass goes on to
    // select it.
    if (!GodUnlocked(god)) {
        BuyGod(god);
        return;
    }
    ShowGodDetails(god);
    selectedGod = god;
    Profile().selectedGod = god;
    RequestSave();
    if (GUI::CCardList* list = GetGodCards()) {
        const auto& cards = list->GetCards();
        for (std::size_t i = 0; i < cards.size(); ++i)
            ShowImageChild(cards[i], "Checkmark", i == Profile().selectedGod);
    }
    RefreshGodCards();
}

// Fills the text, passive and skill pictures for a god that may be merely hovered, not selected.
// selectedGod and the profile don't change here.
void CGUINewGame::ShowGodDetails(std::uint8_t god)
{
    // The hover code calls this at each update, so it returns early while the same god stays on
    // show. Code that needs a forced refill sets shownGod to kNoGod.
    if (god == shownGod)
        return;
    const CGameInfo* info = Info();
    const SGodInfo* record = info ? info->GetGodDef(god) : nullptr;
    if (!record)
        return;
    shownGod = god;
    SetKey(ControlOf(godPanel, "GodName"), record->name);
    SetKey(ControlOf(godPanel, "GodDesc"), record->desc);
    if (!record->passiveTexture.empty())
        SetImagesTexture(ControlOf(godPanel, "Passive"), record->passiveTexture);
    for (std::uint32_t i = 0; i < 2; ++i) {
        GUI::CControl* button = ControlOf(godPanel, i == 0 ? "Skill0" : "Skill1");
        if (!button)
            continue;
        // The slot number travels with the button and comes back as the argument of BuyGodSkill
        // when the button is pressed.
        button->SetLogicParam2(i);
        const std::string id = record->GetSkillName(i);
        const CSkillDef* skill = id.empty() ? nullptr : info->FindSkillDef(id);
        button->SetVisible(skill != nullptr);
        if (skill) {
            // A skill with step textures shows the first of them; one without shows its own
            // texture.
            const auto& steps = skill->GetStepTextures();
            SetImagesTexture(button, steps.empty() ? skill->GetTexture() : steps.front());
        }
    }
    RefreshSkillIcons();
}

void CGUINewGame::RefreshSkillIcons()
{
    const std::uint8_t god = selectedGod;
    const bool godUnlocked = GodUnlocked(god);
    ShowImageChild(ControlOf(godPanel, "Passive"), "Checkmark", false);
    for (std::uint32_t i = 0; i < 2; ++i) {
        GUI::CControl* button = ControlOf(godPanel, i == 0 ? "Skill0" : "Skill1");
        if (!button)
            continue;
        button->SetEnabled(godUnlocked);
        button->ResetInputState();
        ShowImageChild(button, "Checkmark", false);
        // Skill flags lie in one flat array, kSkillsPerGod entries to a god. If that were 2, god 3
        // would own entries 6 and 7.
        const bool skillUnlocked =
            god < SProfileData::kGodCount && Profile().godSkillUnlocked[god * SProfileData::kSkillsPerGod + i] != 0;
        SetImagesColour(button, godUnlocked && skillUnlocked ? kWhite : kSkillGrey);
    }
}

// Card i stands for pin i in the refresh, hover and purchase code, so a card is added for each
// table entry. Locked pins get their locked picture.
void CGUINewGame::FillPinCards()
{
    GUI::CCardList* list = GetPinCards();
    const CGameInfo* info = Info();
    if (!list)
        return;
    list->ClearCards();
    if (info)
        for (const auto& [index, pin] : info->GetPinTable()) {
            const bool bought = index < SProfileData::kPinCount && Profile().pinLevel[index] > 0;
            list->AddCard(bought ? pin.texture : pin.textureLocked, kCardPin);
        }
    list->SetPage(0);
}

bool CGUINewGame::PinEquipped(std::int32_t pin) const
{
    return std::find(equippedPins.begin(), equippedPins.end(), pin) != equippedPins.end();
}

void CGUINewGame::RefreshPinCards()
{
    GUI::CCardList* list = GetPinCards();
    const CGameInfo* info = Info();
    if (!list || !info)
        return;
    const SProfileData& profile = Profile();
    const auto& cards = list->GetCards();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const SPinInfo* pin = info->GetPinDef(static_cast<std::uint32_t>(i));
        const std::uint8_t level = i < SProfileData::kPinCount ? profile.pinLevel[i] : 0;
        GUI::CControl* card = cards[i];
        card->SetEnabled(true);
        card->ResetInputState();
        ShowImageChild(card, "Checkmark", PinEquipped(static_cast<std::int32_t>(i)));
        card->SetColorImmediate(level > 0 ? kWhite : kPinGrey);
        if (GUI::CControl* upgrade = card->FindChild("UPGRADEPIN")) {
            const bool affordable = pin && profile.gold >= GetPinUpgradeCost(*pin, level);
            // The upgrade button shows only if the pin is bought, the gold suffices, and the pin's
            // level is below both the player's level and the pin's own limit. A pin at level 2
            // with a player at level 2 has to wait until the player reaches 3.
            upgrade->SetVisible(pin && level > 0 && affordable && level < profile.level && level < pin->levels);
        }
    }
}

// Takes off a pin that is on and puts on a bought one that is off, then copies the queue to the
// profile. With no pin slots it does nothing.
void CGUINewGame::TogglePin(std::int32_t pin)
{
    SProfileData& profile = Profile();
    if (profile.pinSlots == 0)
        return;
    const auto found = std::find(equippedPins.begin(), equippedPins.end(), pin);
    if (found != equippedPins.end()) {
        equippedPins.erase(found);
    } else if (pin >= 0 && pin < SProfileData::kPinCount && profile.pinLevel[pin] > 0) {
        // A tampered save may claim more slots than the profile has places.
        const std::size_t slots = std::min<std::size_t>(profile.pinSlots, SProfileData::kPinSlotCount);
        // The front of the queue is the pin worn longest, and it makes room for the new one. With
        // 2 slots and pins 4, 7 worn, choosing 9 leaves 7, 9. The loop also trims a queue that was
        // already longer than the slots allow.
        while (equippedPins.size() >= slots)
            equippedPins.pop_front();
        equippedPins.push_back(pin);
    }
    RefreshStats();
    RefreshPinCards();
    // The places are emptied first, so those beyond the end of a shorter queue read as kNoPin and
    // not as a pin just taken off.
    std::fill(std::begin(profile.equippedPins), std::end(profile.equippedPins), SProfileData::kNoPin);
    std::size_t slot = 0;
    for (std::int32_t equipped : equippedPins)
        if (slot < SProfileData::kPinSlotCount)
            profile.equippedPins[slot++] = static_cast<std::uint8_t>(equipped);
    RequestSave();
}

std::uint32_t CGUINewGame::MaskCount() const
{
    const CGameInfo* info = Info();
    return info ? static_cast<std::uint32_t>(info->GetMaskTable().size()) : 0;
}

void CGUINewGame::FillMaskCarousel()
{
    GUI::CCoolSlider* carousel = GetMaskCarousel();
    GUI::CGUIManager* gui = GetGUIManager();
    const CGameInfo* info = Info();
    // The carousel is filled once; later calls leave its items in place and RefreshMaskCarousel
    // updates their look.
    if (!carousel || !gui || !info || carousel->GetItemCount() != 0)
        return;
    for (const auto& [index, mask] : info->GetMaskTable()) {
        GUI::CControl* item = gui->InstantiateGUIFile(kMaskItemLayout);
        if (!item)
            continue;
        item->SetName("Mask" + std::to_string(index));
        carousel->AddItem(item);
        // Gives back the reference this code got from creating the item; from here on the item is
        // reached through the carousel.
        item->Release();
    }
}

void CGUINewGame::RefreshMaskCarousel()
{
    GUI::CCoolSlider* carousel = GetMaskCarousel();
    const CGameInfo* info = Info();
    // Item m is taken as mask m, which holds only if an item was made for each mask. If one could
    // not be created the counts differ and nothing is redrawn.
    if (!carousel || !info || carousel->GetItemCount() != MaskCount())
        return;
    const SProfileData& profile = Profile();
    for (std::uint32_t m = 0; m < carousel->GetItemCount(); ++m) {
        GUI::CControl* item = carousel->GetItem(m);
        const SMaskInfo* mask = info->GetMaskDef(static_cast<std::int32_t>(m));
        if (!item || !mask)
            continue;
        // The mask number stored here comes back to SelectMask when the item is pressed.
        item->SetLogicParam1(m);
        SetImagesTexture(item, mask->texture);
        const bool owned = m < SProfileData::kMaskCount && profile.maskOwned[m] != 0;
        ShowImageChild(item, "Lock", !owned);
        // Three looks: white for an owned mask, dark grey for one that can be bought with the
        // medals at hand, and black for one that is too dear or can't be bought.
        if (owned)
            item->SetColorImmediate(kWhite);
        else if (profile.medals >= mask->price && mask->canUnlock)
            item->SetColorImmediate(kMaskGrey);
        else
            item->SetColorImmediate(kBlack);
    }
}

// Fills the carousel if needed, redraws it, and then selects; an empty carousel has nothing to
// select, so the call is left out.
void CGUINewGame::CentreMask(std::int32_t mask)
{
    FillMaskCarousel();
    RefreshMaskCarousel();
    if (GUI::CCoolSlider* carousel = GetMaskCarousel())
        if (carousel->GetItemCount() != 0)
            carousel->SelectItem(static_cast<std::uint32_t>(mask));
}

void CGUINewGame::ShowMaskMenu()
{
    if (!maskMenu)
        return;
    maskMenu->SetVisible(true);
    maskMenu->SetEnabled(true);
    const std::int32_t selected = Profile().selectedMask;
    // A saved mask outside the table, negative numbers included, centres the first item. The
    // profile's own value is left as it is.
    CentreMask(selected >= 0 && static_cast<std::uint32_t>(selected) < MaskCount() ? selected : 0);
}

void CGUINewGame::HideMaskMenu()
{
    if (!maskMenu)
        return;
    maskMenu->SetVisible(false);
    maskMenu->SetEnabled(false);
}

// Brings the mask to the centre in either case. An owned mask is saved and worn at once; one for
// sale leads to BuyMask, and one that can't be bought has no further effect.
void CGUINewGame::SelectMask(std::int32_t mask)
{
    const CGameInfo* info = Info();
    if (!info || mask < 0 || static_cast<std::uint32_t>(mask) >= MaskCount())
        return;
    CentreMask(mask);
    SProfileData& profile = Profile();
    const SMaskInfo* record = info->GetMaskDef(mask);
    if (mask < SProfileData::kMaskCount && profile.maskOwned[mask] != 0) {
        profile.selectedMask = mask;
        RequestSave();
        WearMask(mask);
    } else if (record && record->canUnlock) {
        BuyMask(mask);
    }
}

void CGUINewGame::OnGUIEvent(const GUI::SGUIEvent& event)
{
    GUI::CControl* sender = event.GetSender();
    if (event.GetType() != GUI::GUI_EVENT_ACTIVATE || !sender || !root)
        return;
    // Routing by page keeps the two handlers apart, so a control name or action is read only in
    // the meaning it has on the page being shown.
    if (page == 0)
        OnQuestPageEvent(sender);
    else if (page == 1)
        OnCharacterPageEvent(sender);
}

void CGUINewGame::OnQuestPageEvent(GUI::CControl* sender)
{
    SProfileData& profile = Profile();
    switch (sender->GetLogicData()) {
    case GUI::BUTTON_ACTION_BACK:
        if (owner)
            owner->GoBack();
        return;
    case GUI::BUTTON_ACTION_NEXT:
        SetPage(1);
        return;
    case GUI::BUTTON_ACTION_HARDCORE_MODE:
        hardcore = !hardcore;
        RefreshQuestPage();
        return;
    default:
        break;
    }
    const std::string& name = sender->GetName();
    if (name == "QuestRight") {
        // Wraps from the last quest page to the first. The comparison is "at least", so a saved
        // number beyond the pages also returns to 0.
        profile.selectedQuest = profile.selectedQuest + 1 >= kQuestPageCount ? 0 : profile.selectedQuest + 1;
        RequestSave();
        RefreshQuestPage();
    } else if (name == "QuestLeft") {
        // Wraps from the first page to the last, and takes a number beyond the page count to the
        // last page instead of stepping down through quests that have no page.
        profile.selectedQuest = profile.selectedQuest == 0 || profile.selectedQuest > kQuestPageCount
                                    ? kQuestPageCount - 1
                                    : profile.selectedQuest - 1;
        RequestSave();
        RefreshQuestPage();
    } else if (name.size() == 9 && name.compare(0, 8, "Progress") == 0 && name[8] >= '1' && name[8] <= '6') {
        ShowProgressStep(static_cast<std::uint32_t>(name[8] - '0'));
    }
}

// Controls known by name are handled first and return; the rest are told apart by the action
// number set on the button.
void CGUINewGame::OnCharacterPageEvent(GUI::CControl* sender)
{
    const std::string& name = sender->GetName();
    if (name == "LOAS") {
        if (godPanel)
            godPanel->SetVisible(true);
        if (pinsPanel)
            pinsPanel->SetVisible(false);
        return;
    }
    if (name == "PINS") {
        if (godPanel)
            godPanel->SetVisible(false);
        if (pinsPanel)
            pinsPanel->SetVisible(true);
        return;
    }
    if (name == "UPGRADEPIN") {
        // The upgrade button sits inside a pin card, so the pin's number is read from its parent
        // and not from the button.
        if (sender->GetParent())
            UpgradePin(static_cast<std::int32_t>(sender->GetParent()->GetLogicParam2()));
        return;
    }
    if (name == "LevelUpHealth") {
        LevelUpHealth();
        return;
    }
    if (name == "LevelUpDamage") {
        LevelUpDamage();
        return;
    }
    if (name == "LevelUpSpeed") {
        LevelUpSpeed();
        return;
    }
    if (name == "LevelUpRate") {
        LevelUpRate();
        return;
    }
    switch (sender->GetLogicData()) {
    case GUI::BUTTON_ACTION_SELECTCARD: {
        const std::uint32_t index = sender->GetLogicParam2();
        if (sender->GetLogicParam3() == kCardGod) {
            // The god number is cut to 8 bits below, where 256 would turn into god 0, so larger
            // values are refused.
            if (index < 256)
                SelectGod(static_cast<std::uint8_t>(index));
        } else if (sender->GetLogicParam3() == kCardPin) {
            // The same press has two meanings: a bought pin is put on or taken off, and a pin
            // still at level 0 is bought.
            if (index < SProfileData::kPinCount && Profile().pinLevel[index] > 0)
                TogglePin(static_cast<std::int32_t>(index));
            else
                BuyPin(static_cast<std::int32_t>(index));
        }
        break;
    }
    case GUI::BUTTON_ACTION_BACK:
        // Back leads to the quest page only if the screen was opened with one; otherwise it leaves
        // the screen.
        if (questPage)
            SetPage(0);
        else if (owner)
            owner->GoBack();
        break;
    case GUI::BUTTON_ACTION_PLAY:
        CheckStart();
        break;
    case GUI::BUTTON_ACTION_SELECT_MASK:
        SelectMask(static_cast<std::int32_t>(sender->GetLogicParam1()));
        break;
    case GUI::BUTTON_ACTION_SELECTSKILL:
        BuyGodSkill(sender->GetLogicParam2());
        break;
    case GUI::BUTTON_ACTION_RESET_STATS:
        RequestResetStats();
        break;
    default:
        break;
    }
}

// --- Boxes and money ---

void CGUINewGame::ShowNotice(const std::u16string& text)
{
    if (!noticeBox)
        return;
    noticeBox->SetTextW(text);
    noticeBox->Show();
}

void CGUINewGame::ShowConfirmation(const std::u16string& text, std::int32_t kind)
{
    if (!confirmBox)
        return;
    confirmBox->SetTextW(text);
    confirmBox->Show();
    // One box serves several questions, so this kind is the sole record of what a yes will do. It
    // is set only when the box exists, and a new question replaces the former one.
    pendingConfirmation = kind;
}

void CGUINewGame::SetMedals(std::uint32_t medals) const { SetScreenProfileMedals(owner, medals); }

void CGUINewGame::SetGold(std::uint32_t gold) const { SetScreenProfileGold(owner, gold); }

// Silent when there is no audio or when Load got no sound.
void CGUINewGame::PlayUnlockSound()
{
    CAudioManager* audio = GetAudioManager();
    Audio::CAudioContext* context = audio ? audio->GetAudioContext() : nullptr;
    if (context && unlockSound != -1)
        context->PlaySoundAtListener(Audio::CSoundEmitter::kNoOwner, Audio::CSoundEmitter::kNoOwner, unlockSound,
                                     1.0f, 1.0f, kUnlockSoundPriority);
}

// --- Purchases ---

void CGUINewGame::BuyGod(std::uint8_t god)
{
    const CGameInfo* info = Info();
    if (!info || !info->GetGodDef(god) || god >= SProfileData::kGodCount || GodUnlocked(god))
        return;
    if (Profile().medals < kGodPrice) {
        ShowNotice(FormatNumberText(Localised("TEXT_WARNING_NOT_ENOUGH_MEDALS"), kGodPrice));
        return;
    }
    pendingGod = god;
    ShowConfirmation(Localised("TEXT_WARNING_BUY_LOA"), kPendingBuyGod);
}

void CGUINewGame::OnConfirmedGod()
{
    if (pendingGod < 0 || pendingGod >= SProfileData::kGodCount)
        return;
    const auto god = static_cast<std::uint8_t>(pendingGod);
    SProfileData& profile = Profile();
    // The price stops at 0 instead of wrapping, in case the medals fell while the question was
    // open.
    SetMedals(profile.medals > kGodPrice ? profile.medals - kGodPrice : 0);
    // These flags must be set before SelectGod below, which would otherwise see a locked god and
    // ask for the purchase again. The god's first two skills come with it.
    profile.godUnlocked[god] = 1;
    profile.godSkillUnlocked[god * SProfileData::kSkillsPerGod] = 1;
    profile.godSkillUnlocked[god * SProfileData::kSkillsPerGod + 1] = 1;
    RefreshStats();
    RequestSave();
    SelectGod(god);
    pendingGod = -1;
    PlayUnlockSound();
}

// Buys at once, without a question. Skills bought together with their god are already open and
// stop at the unlocked test, so this is for an open god whose skill is still locked.
void CGUINewGame::BuyGodSkill(std::uint32_t skill)
{
    const CGameInfo* info = Info();
    const SGodInfo* god = info ? info->GetGodDef(selectedGod) : nullptr;
    if (!god || !GodUnlocked(selectedGod) || skill >= SProfileData::kSkillsPerGod)
        return;
    SProfileData& profile = Profile();
    std::uint8_t& unlocked = profile.godSkillUnlocked[selectedGod * SProfileData::kSkillsPerGod + skill];
    if (unlocked != 0)
        return;
    const std::string id = god->GetSkillName(skill);
    const CSkillDef* record = id.empty() ? nullptr : info->FindSkillDef(id);
    if (!record || profile.medals < record->GetPrice())
        return;
    unlocked = 1;
    SetMedals(profile.medals - record->GetPrice());
    GUI::CControl* button = ControlOf(godPanel, skill == 0 ? "Skill0" : skill == 1 ? "Skill1" : "");
    StartBitmapPulse(button ? button->FindChild("CastFX") : nullptr);
    RefreshSkillIcons();
    RefreshStats();
    RequestSave();
}

void CGUINewGame::BuyMask(std::int32_t mask)
{
    const CGameInfo* info = Info();
    const SMaskInfo* record = info ? info->GetMaskDef(mask) : nullptr;
    // The mask number is checked against the array size before maskOwned is read, as the table
    // could hold more masks than the profile has places for.
    if (!record || !record->canUnlock || mask < 0 || mask >= SProfileData::kMaskCount ||
        Profile().maskOwned[mask] != 0)
        return;
    if (Profile().medals < record->price) {
        ShowNotice(FormatNumberText(Localised("TEXT_WARNING_NOT_ENOUGH_MEDALS"), record->price));
        return;
    }
    pendingMask = mask;
    ShowConfirmation(Localised("TEXT_WARNING_BUY_MASK"), kPendingBuyMask);
}

void CGUINewGame::OnConfirmedMask()
{
    const CGameInfo* info = Info();
    const SMaskInfo* record = info && pendingMask >= 0 ? info->GetMaskDef(pendingMask) : nullptr;
    if (record && pendingMask < SProfileData::kMaskCount) {
        SProfileData& profile = Profile();
        // Pays, marks the mask as owned and then wears it, so a bought mask is also the selected
        // one without a second press. The price stops at 0 like that of a god.
        SetMedals(profile.medals > record->price ? profile.medals - record->price : 0);
        profile.maskOwned[pendingMask] = 1;
        RefreshStats();
        RequestSave();
        profile.selectedMask = pendingMask;
        RequestSave();
        WearMask(pendingMask);
        RefreshMaskCarousel();
    }
    pendingMask = -1;
    PlayUnlockSound();
}

void CGUINewGame::BuyPin(std::int32_t pin)
{
    const CGameInfo* info = Info();
    const SPinInfo* record = info && pin >= 0 ? info->GetPinDef(static_cast<std::uint32_t>(pin)) : nullptr;
    if (!record || pin >= SProfileData::kPinCount)
        return;
    SProfileData& profile = Profile();
    // The gold test comes before the subtraction, so the unsigned sum can't go below zero. A pin
    // is bought at once, with no question, and starts at level 1.
    if (profile.pinLevel[pin] == 0 && profile.gold >= record->price) {
        SetGold(profile.gold - record->price);
        profile.pinLevel[pin] = 1;
        // The card keeps the picture it was created with, and RefreshPinCards changes only colour
        // and marks, so the locked picture has to be replaced here on each of the three
        // backgrounds.
        if (GUI::CCardList* list = GetPinCards())
            if (static_cast<std::size_t>(pin) < list->GetCards().size())
                for (const char* part : {"BackDef", "BackSel", "BackPress"})
                    if (GUI::CBitmap* background = BitmapOf(list->GetCards()[pin]->FindChild(part)))
                        background->SetTexture(record->texture);
        PlayUnlockSound();
    }
    RefreshPinCards();
    RefreshStats();
    RequestSave();
}

void CGUINewGame::UpgradePin(std::int32_t pin)
{
    const CGameInfo* info = Info();
    const SPinInfo* record = info && pin >= 0 ? info->GetPinDef(static_cast<std::uint32_t>(pin)) : nullptr;
    if (!record || pin >= SProfileData::kPinCount)
        return;
    SProfileData& profile = Profile();
    // Copied before the change, because the cost is that of leaving the current level; after the
    // increment the same formula would be asked about the next one.
    const std::uint8_t level = profile.pinLevel[pin];
    const std::uint32_t cost = GetPinUpgradeCost(*record, level);
    // Level 0 means the pin is not bought, and a pin at its last level has nothing to gain;
    // neither can be upgraded.
    if (level == 0 || level >= record->levels || profile.gold < cost)
        return;
    profile.pinLevel[pin] = static_cast<std::uint8_t>(level + 1);
    SetGold(profile.gold - cost);
    RequestSave();
    RefreshPinCards();
    RefreshStats();
}

// Quotes the price and asks; the gold is taken in OnMsgBoxResult when the player agrees.
void CGUINewGame::RequestResetStats()
{
    const std::uint32_t cost = GetResetStatsCost(Profile().level);
    if (Profile().gold < cost) {
        ShowNotice(FormatNumberText(Localised("TEXT_NOT_ENOUGH_MONEY"), cost));
        return;
    }
    ShowConfirmation(FormatNumberText(Localised("TEXT_WARNING_RESET_STATS"), cost), kPendingResetStats);
}

// Takes back levels, stat choices and pin slots but leaves experience, so the player can choose
// afresh. Bought pins and their levels stay. Charging for it is up to the caller.
void CGUINewGame::ResetStats()
{
    SProfileData& profile = Profile();
    profile.level = 1;
    profile.pinSlots = 0;
    profile.healthLevel = profile.damageLevel = profile.speedLevel = profile.rateLevel = 0;
    std::fill(std::begin(profile.equippedPins), std::end(profile.equippedPins), SProfileData::kNoPin);
    // Both copies of the worn pins are emptied before the refresh below, which computes stats from
    // this queue and would otherwise still add the old bonuses.
    equippedPins.clear();
    // The kept experience is usually enough for a level-up again, so the dialog opens at once and
    // the lost levels are chosen one by one.
    ShowLevelUpIfReady();
    RefreshPinCards();
    RequestSave();
}

// --- Level-ups and stats ---

bool CGUINewGame::CanLevelUp() const
{
    const SProfileData& profile = Profile();
    return profile.level < kMaxLevel && profile.experience >= GetLevelUpExperience(profile.level);
}

// Opens the dialog for one level at a time and doesn't close it: LevelUp hides it and calls here
// again, so experience for three levels brings it up three times.
void CGUINewGame::ShowLevelUpIfReady()
{
    SProfileData& profile = Profile();
    GUI::CControl* dialog = RootControl("LevelUpDialog");
    if (CanLevelUp()) {
        ::SetVisible(dialog, true);
        ::SetVisible(dialog ? dialog->FindChild("LevelUpSpeed") : nullptr, profile.speedLevel < kMaxSpeedLevel);
        ::SetVisible(dialog ? dialog->FindChild("LevelUpRate") : nullptr, profile.rateLevel < kMaxRateLevel);
        ::SetVisible(dialog ? dialog->FindChild("InfoPin") : nullptr, LevelShowsPinHint(profile.level));
    } else if (profile.level >= kMaxLevel) {
        // At the top level experience is held at a fixed amount, so more play doesn't pile it up.
        profile.experience = kMaxLevelExperience;
    }
    RefreshStats();
    RefreshPinCards();
}

void CGUINewGame::LevelUpHealth() { LevelUp("Stat_Health"); }
void CGUINewGame::LevelUpDamage() { LevelUp("Stat_Damage"); }
void CGUINewGame::LevelUpSpeed() { LevelUp("Stat_Speed"); }
void CGUINewGame::LevelUpRate() { LevelUp("Stat_Rate"); }

// The name does two jobs: it picks the level counter to raise and it is the name of the label that
// blinks in the stats panel.
void CGUINewGame::LevelUp(const std::string& stat)
{
    SProfileData& profile = Profile();
    // The dialog is hidden whenever a choice is not allowed; a press that
    // still arrives changes nothing.
    if (!CanLevelUp() || (stat == "Stat_Speed" && profile.speedLevel >= kMaxSpeedLevel) ||
        (stat == "Stat_Rate" && profile.rateLevel >= kMaxRateLevel))
        return;
    // Raised before the dialog and the pin slot are worked out, as both go by the level just
    // reached. Going from 3 to 4 gives a slot; going from 4 to 5 does not.
    profile.level = static_cast<std::uint8_t>(profile.level + 1);
    // A name that matches none of the first three falls to rate. The four callers above pass
    // nothing but the four known names.
    std::uint8_t& chosen = stat == "Stat_Health"   ? profile.healthLevel
                           : stat == "Stat_Damage" ? profile.damageLevel
                           : stat == "Stat_Speed"  ? profile.speedLevel
                                                   : profile.rateLevel;
    // An 8-bit counter at 255 would wrap round to 0 and lose all its bonus, so it stays there.
    if (chosen < 255)
        ++chosen;
    ::SetVisible(RootControl("LevelUpDialog"), false);
    GUI::CControl* stats = RootControl("PlayerStats");
    GUI::CControl* label = stats ? stats->FindChild(stat) : nullptr;
    StartBitmapPulse(label ? label->FindChild("BlinkFX") : nullptr);
    ShowLevelUpIfReady();
    if (LevelGivesPinSlot(profile.level) && profile.pinSlots < SProfileData::kPinSlotCount)
        ++profile.pinSlots;
    // Drawn again because the slot was added after ShowLevelUpIfReady had already shown the old
    // count.
    RefreshStats();
    RequestSave();
}

// Works from its arguments alone and changes nothing, so it can be asked about any profile and set
// of pins. Without game info it returns the stats before pins.
CGUINewGame::SStats CGUINewGame::ComputeStats(const SProfileData& profile, const std::deque<std::int32_t>& pins,
                                              const CGameInfo* info)
{
    SStats stats;
    const std::int32_t level = profile.level;
    // At level 5 with 2 health choices this gives 200 + 160 + 40 = 400. For damage, level 5 with 1
    // choice gives 15 + 12 + 2 = 29.
    stats.health = 200 + 40 * (level - 1) + 20 * profile.healthLevel;
    stats.damage = 15 + 3 * (level - 1) + 2 * profile.damageLevel;
    stats.rate = 4.0f + 0.5f * static_cast<float>(profile.rateLevel);
    stats.speed = 7.0f + 0.5f * static_cast<float>(profile.speedLevel);
    if (!info)
        return stats;
    for (std::int32_t pin : pins) {
        const SPinInfo* record = pin >= 0 ? info->GetPinDef(static_cast<std::uint32_t>(pin)) : nullptr;
        if (!record || pin >= SProfileData::kPinCount)
            continue;
        const std::uint8_t pinLevel = profile.pinLevel[pin];
        // Level 1 gives the plain bonus and each further level adds one step. A bonus of 10 with a
        // level value of 5 is worth 20 at pin level 3.
        const std::int32_t steps = pinLevel > 0 ? pinLevel - 1 : 0;
        for (const SBonusInfo& bonus : record->bonuses) {
            // Health and damage are whole numbers, and both parts are cut before they are added.
            // With a bonus of 2.5 and a level value of 1.5, pin level 3 gives 2 + 2 * 1 = 4 here,
            // while the exact figure used for speed and rate is 5.5.
            const std::int32_t whole = static_cast<std::int32_t>(bonus.value) +
                                       steps * static_cast<std::int32_t>(record->levelValue);
            const float exact = bonus.value + static_cast<float>(steps) * record->levelValue;
            if (bonus.name == "EXTRAHEALTH") {
                stats.health += whole;
                stats.pinnedHealth = true;
            } else if (bonus.name == "EXTRADAMAGE") {
                stats.damage += whole;
                stats.pinnedDamage = true;
            } else if (bonus.name == "MOVESPEED") {
                // The cap is applied as a speed pin is added, so stacked pins can't go beyond it.
                // Rate works the same way with its own cap.
                stats.speed = std::min(stats.speed + exact, kMaxPinnedSpeed);
                stats.pinnedSpeed = true;
            } else if (bonus.name == "EXTRARATE") {
                stats.rate = std::min(stats.rate + exact, kMaxPinnedRate);
                stats.pinnedRate = true;
            }
        }
    }
    return stats;
}

// Redraws the stats panel, the money, the experience bar and the pin count from the profile and
// the queue of worn pins. Call it after changing either.
void CGUINewGame::RefreshStats()
{
    SProfileData& profile = Profile();
    // Saved counters above the limits are brought down before the stats are computed, so what is
    // shown and what is saved agree.
    if (profile.rateLevel > kMaxRateLevel || profile.speedLevel > kMaxSpeedLevel) {
        profile.rateLevel = std::min(profile.rateLevel, kMaxRateLevel);
        profile.speedLevel = std::min(profile.speedLevel, kMaxSpeedLevel);
        // Kept as shown.
        RequestSave();
    }
    const SStats stats = ComputeStats(profile, equippedPins, Info());
    GUI::CControl* panel = RootControl("PlayerStats");
    auto child = [](GUI::CControl* parent, const char* name) { return parent ? parent->FindChild(name) : nullptr; };
    char text[64];
    // Shows whatever the shared buffer holds at that moment, so each call must directly follow the
    // snprintf for its own stat. Green marks a stat that a worn pin adds to.
    const auto show = [&](const char* name, bool pinned) {
        SetWide(child(panel, name), NarrowToWide(text), pinned ? kGreen : kWhite);
    };
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(stats.health));
    show("Stat_Health", stats.pinnedHealth);
    std::snprintf(text, sizeof(text), "%d", static_cast<int>(stats.damage));
    show("Stat_Damage", stats.pinnedDamage);
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(stats.rate));
    show("Stat_Rate", stats.pinnedRate);
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(stats.speed));
    show("Stat_Speed", stats.pinnedSpeed);

    if (GUI::CLabel* gold = LabelOf(child(RootControl("Gold"), "GoldNum")))
        gold->SetTextW(Digits(profile.gold));
    if (GUI::CLabel* medals = LabelOf(child(RootControl("Medals"), "MedalsNum")))
        medals->SetTextW(Digits(profile.medals));

    GUI::CControl* bar = child(panel, "ExperienceBar");
    auto* experienceBar = bar && bar->GetControlType() == GUI::CONTROL_TYPE_PROGRESS_BAR
                              ? static_cast<GUI::CProgressBar*>(bar)
                              : nullptr;
    GUI::CControl* experienceText = child(panel, "ExperienceText");
    if (profile.level >= kMaxLevel) {
        if (experienceBar)
            experienceBar->SetValue(100.0f);
        SetKey(experienceText, "TEXT_MAX_LEVEL_REACHED");
    } else {
        // The bar covers the current level alone, running from 500 * (level - 1)^2 to 500 *
        // level^2. At level 3 that is 2000 to 4500, so 3000 experience fills 1000 / 2500 = 40
        // percent, while the text reads "3000 / 4500".
        const double level = profile.level;
        const double low = (level - 1) * (level - 1) * 500.0;
        const double high = level * level * 500.0;
        const double share = high > low ? (static_cast<double>(profile.experience) - low) / (high - low) : 0.0;
        // Experience can lie outside the level's range, for example after a stat reset that keeps
        // it, so the share is held between 0 and 1.
        if (experienceBar)
            experienceBar->SetValue(static_cast<float>(100.0 * std::clamp(share, 0.0, 1.0)));
        if (GUI::CLabel* label = LabelOf(experienceText))
            label->SetTextW(Digits(profile.experience) + u" / " + Digits(static_cast<std::int64_t>(high)));
    }
    if (GUI::CLabel* level = LabelOf(child(panel, "Level")))
        level->SetTextW(Digits(profile.level));

    const std::size_t slots = profile.pinSlots;
    // Worn pins against slots, as in "2/3"; green when they are equal and orange when they differ.
    SetWide(ControlOf(pinsPanel, "CardInfo"),
            Localised("TEXT_PIN_INFO") + u": " + Digits(static_cast<std::int64_t>(equippedPins.size())) + u"/" +
                Digits(static_cast<std::int64_t>(slots)),
            equippedPins.size() == slots ? kGreen : kOrange);
}

// --- The start ---

void CGUINewGame::CheckStart()
{
    SProfileData& profile = Profile();
    std::u16string name;
    if (GUI::CLabel* edit = LabelOf(ControlOf(customizePanel, "NickName")))
        name = edit->GetText();
    if (name.empty())
        name = NarrowToWide(kDefaultNickname);
    // The whole array is cleared and at most kNicknameUnits - 1 units are copied, so the name
    // always ends with a zero and no tail of a longer old name remains.
    std::fill(std::begin(profile.nickname), std::end(profile.nickname), u'\0');
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), SProfileData::kNicknameUnits - 1),
                profile.nickname);

    // Slots past the profile's places are not free places.
    const std::size_t slots = std::min<std::size_t>(profile.pinSlots, SProfileData::kPinSlotCount);
    if (equippedPins.size() < slots) {
        // Can't wrap below zero, because the test above has shown there are more slots than pins.
        // With 3 slots and 1 pin worn the warning names 2 and uses the plural text.
        const std::size_t free = slots - equippedPins.size();
        const char* key = free == 1 ? "TEXT_WARNING_PINS_SINGULAR" : "TEXT_WARNING_PINS";
        ShowConfirmation(FormatNumberText(Localised(key), static_cast<std::int64_t>(free)), kPendingStart);
        return;
    }
    if (owner)
        owner->StartGame();
}

// --- Hover help ---

void CGUINewGame::SetHelp(const std::u16string& first, const CColor& firstColour, const std::u16string& second,
                          const CColor& secondColour)
{
    // Pairs the two texts, colours and labels by index so that both lines are treated alike: a
    // text fades its label in, an empty one fades it out.
    const std::u16string* texts[2] = {&first, &second};
    const CColor* colours[2] = {&firstColour, &secondColour};
    const char* names[2] = {"HelpText", "HelpText2"};
    for (int i = 0; i < 2; ++i) {
        GUI::CLabel* label = LabelOf(RootControl(names[i]));
        if (!label)
            continue;
        label->SetTextW(*texts[i]);
        label->SetColorImmediate(*colours[i]);
        if (texts[i]->empty())
            label->FadeOut(kHelpFadeOut);
        else
            label->FadeIn(kHelpFadeIn);
    }
}

void CGUINewGame::UpdateHoverHelp()
{
    // The first check that claims the cursor ends the chain, so the later ones don't run in that
    // update. The god, skill and pin checks also restore their idle display when they find
    // nothing, which is why they are called even with the cursor elsewhere.
    if (HoverGodCards() || HoverSkills() || HoverPinCards() || HoverMasks() || HoverResetButton())
        return;
    SetHelp(u"", kWhite, u"", kWhite);
}

bool CGUINewGame::HoverGodCards()
{
    GUI::CCardList* list = GetGodCards();
    const CGameInfo* info = Info();
    if (!list || !info || !PanelShown(godPanel))
        return false;
    const auto& cards = list->GetCards();
    std::int32_t hovered = -1;
    for (std::size_t i = 0; i < cards.size() && hovered < 0; ++i)
        if (cards[i]->IsUnderCursor())
            hovered = static_cast<std::int32_t>(i);
    // Recoloured at each update so that a card goes back to grey once the cursor leaves; the
    // selected god stays white.
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i]->SetColorImmediate(static_cast<std::int32_t>(i) == hovered || i == selectedGod ? kWhite : kGodGrey);
    if (hovered < 0) {
        // With no card under the cursor the panel returns to the selected god, undoing what an
        // earlier hover had shown.
        ShowGodDetails(selectedGod);
        return false;
    }
    const SGodInfo* god = info->GetGodDef(static_cast<std::uint32_t>(hovered));
    if (!god)
        return false;
    if (GodUnlocked(static_cast<std::uint32_t>(hovered))) {
        SetHelp(Localised(god->name), kGreen, u"", kYellow);
    } else {
        // The narrow strings are temporaries that last until this whole call is done, so their
        // pointers are good while Format runs.
        SetHelp(Format("%s - %s", Narrow(Localised(god->name)).c_str(), Narrow(Localised("TEXT_GOD_LOCKED")).c_str()),
                kRed, Format("%s: %d", Narrow(Localised("TEXT_TOOLTIP_MEDALS")).c_str(), static_cast<int>(kGodPrice)),
                kYellow);
    }
    ShowGodDetails(static_cast<std::uint8_t>(hovered));
    return true;
}

bool CGUINewGame::HoverSkills()
{
    const CGameInfo* info = Info();
    const SGodInfo* god = info ? info->GetGodDef(selectedGod) : nullptr;
    // Skill help belongs to the selected god, and is given only while that god is unlocked and its
    // panel is visible.
    if (!god || !GodUnlocked(selectedGod) || !PanelShown(godPanel))
        return false;
    GUI::CControl* passive = ControlOf(godPanel, "Passive");
    if (passive) {
        // The passive icon is shown only for gods that have a passive text, and this is settled at
        // each update along with the hover test.
        passive->SetVisible(!god->passiveText.empty());
        if (!god->passiveText.empty() && passive->IsUnderCursor()) {
            if (tooltips) {
                SItemTooltipInfo tip;
                tip.name = "TEXT_PASSIVE";
                tip.kindText = god->passiveText;
                tip.desc1 = god->passiveTextDesc;
                tip.bitmap = god->passiveTexture;
                tip.kindColour = kGreen;
                tooltips->ShowInfo(tip);
            }
            return true;
        }
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        GUI::CControl* button = ControlOf(godPanel, i == 0 ? "Skill0" : "Skill1");
        const std::string id = god->GetSkillName(i);
        const CSkillDef* skill = id.empty() ? nullptr : info->FindSkillDef(id);
        if (!button || !skill || !button->IsUnderCursor())
            continue;
        const bool unlocked = Profile().godSkillUnlocked[selectedGod * SProfileData::kSkillsPerGod + i] != 0;
        // A locked skill adds its price in medals to the help lines; the skill tooltip itself
        // appears either way.
        if (!unlocked)
            SetHelp(Localised("TEXT_SKILL_LOCKED"), kRed,
                    Format("%s: %d", Narrow(Localised("TEXT_TOOLTIP_MEDALS")).c_str(),
                           static_cast<int>(skill->GetPrice())),
                    kWhite);
        if (tooltips)
            tooltips->BuildSkillText(*skill, CVector2(0.0f, 0.0f), false);
        return true;
    }
    // Reached only if neither the passive nor a skill is under the cursor, so a tooltip left from
    // an earlier update goes away.
    if (tooltips)
        tooltips->Hide();
    return false;
}

// Builds the text of the pin's first bonus, such as "+ 20" or "+ 2.5%" after its description.
// Further bonuses count in ComputeStats but are not listed here.
std::u16string CGUINewGame::PinBonusLine(const SPinInfo& pin, std::uint8_t level) const
{
    if (pin.bonuses.empty())
        return u"";
    const SBonusInfo& bonus = pin.bonuses.front();
    const std::string desc = Narrow(Localised(bonus.desc));
    if (!pin.showValue)
        return Format("%s", desc.c_str());
    float value = bonus.value;
    // A pin not yet bought shows the value it would have at level 1. At level 3, a value of 10
    // with a level value of 5 shows 20.
    if (level > 0)
        value += static_cast<float>(level - 1) * pin.levelValue;
    // Whole values are printed without a decimal; the comparison allows a small error, since
    // repeated fractions seldom add up exactly.
    if (CompareFloats(value, std::floor(value), GetEpsilon()) == 0)
        return Format(pin.percentValue ? "%s + %d%%" : "%s + %d", desc.c_str(), static_cast<int>(std::floor(value)));
    return Format(pin.percentValue ? "%s + %.1f%%" : "%s + %.1f", desc.c_str(), static_cast<double>(value));
}

bool CGUINewGame::HoverPinCards()
{
    GUI::CCardList* list = GetPinCards();
    const CGameInfo* info = Info();
    if (!list || !info || !PanelShown(pinsPanel))
        return false;
    const char* detailNames[] = {"CardName", "CardBonus", "CardLevel", "CardCost"};
    const auto& cards = list->GetCards();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!cards[i]->IsUnderCursor())
            continue;
        const SPinInfo* pin = info->GetPinDef(static_cast<std::uint32_t>(i));
        if (!pin)
            return false;
        const SProfileData& profile = Profile();
        const std::uint8_t level = i < SProfileData::kPinCount ? profile.pinLevel[i] : 0;
        SetKey(ControlOf(pinsPanel, "CardName"), pin->name, level > 0 ? &kGreen : &kRed);
        SetWide(ControlOf(pinsPanel, "CardBonus"), PinBonusLine(*pin, level), kWhite);
        if (level > 0)
            SetWide(ControlOf(pinsPanel, "CardLevel"),
                    Format("%s: %d/%d", Narrow(Localised("TEXT_PIN_LEVEL")).c_str(), static_cast<int>(level),
                           static_cast<int>(pin->levels)),
                    kWhite);
        else
            SetKey(ControlOf(pinsPanel, "CardLevel"), "TEXT_PIN_LOCKED", &kRed);
        ::SetVisible(ControlOf(pinsPanel, "CardUnlockInfo"), level == 0);
        GUI::CControl* cost = ControlOf(pinsPanel, "CardCost");
        // The pin's own limit is tested before the player's level, so a pin that is finished for
        // good isn't described as waiting for the next level. At pin level 3 of 5 with a player at
        // level 3 the second text appears.
        if (level > 0 && level == pin->levels)
            SetKey(cost, "TEXT_PIN_MAXED", &kWhite);
        else if (level > 0 && level == profile.level)
            SetKey(cost, "TEXT_PIN_MAXED_CURRENT", &kWhite);
        else if (level > 0)
            SetWide(cost,
                    Format("%s: %d", Narrow(Localised("TEXT_PIN_UPGRADE_COST")).c_str(),
                           static_cast<int>(GetPinUpgradeCost(*pin, level))),
                    kWhite);
        else
            SetWide(cost, Format("%s: %d", Narrow(Localised("TEXT_PIN_PRICE")).c_str(), static_cast<int>(pin->price)),
                    kWhite);
        // The details take the place of the general pin count, which is hidden in the next step;
        // the code after the loop swaps them back when no card is hovered.
        for (const char* name : detailNames)
            ::SetVisible(ControlOf(pinsPanel, name), true);
        ::SetVisible(ControlOf(pinsPanel, "CardInfo"), false);
        return true;
    }
    for (const char* name : detailNames)
        ::SetVisible(ControlOf(pinsPanel, name), false);
    ::SetVisible(ControlOf(pinsPanel, "CardUnlockInfo"), false);
    ::SetVisible(ControlOf(pinsPanel, "CardInfo"), true);
    return false;
}

bool CGUINewGame::HoverMasks()
{
    GUI::CCoolSlider* carousel = GetMaskCarousel();
    const CGameInfo* info = Info();
    if (!carousel || !info || !PanelShown(maskMenu))
        return false;
    for (std::uint32_t m = 0; m < carousel->GetItemCount(); ++m) {
        GUI::CControl* item = carousel->GetItem(m);
        const SMaskInfo* mask = info->GetMaskDef(static_cast<std::int32_t>(m));
        if (!item || !mask || !item->IsUnderCursor())
            continue;
        // An owned mask shows its name and description, one for sale its price, and the rest that
        // they can't be bought. The index test keeps masks beyond the profile's array from being
        // read.
        if (m < SProfileData::kMaskCount && Profile().maskOwned[m] != 0)
            SetHelp(Localised(mask->name), kGreen, Localised(mask->desc), kYellow);
        else if (mask->canUnlock)
            SetHelp(Localised("TEXT_CLICK_TO_UNLOCK"), kRed,
                    Format("%s: %u", Narrow(Localised("TEXT_TOOLTIP_MEDALS")).c_str(), mask->price), kYellow);
        else
            SetHelp(Localised("TEXT_CANT_UNLOCK"), kRed, Localised("TEXT_CANT_UNLOCK_REQUIREMENTS"), kYellow);
        return true;
    }
    return false;
}

bool CGUINewGame::HoverResetButton()
{
    // The button is hidden on the quest page but the pointer remains, so the test is for the
    // control under the cursor and not for the page.
    GUI::CControl* reset = resetButton ? resetButton->GetControl() : nullptr;
    if (!reset || !reset->IsUnderCursor())
        return false;
    SetHelp(Localised("TEXT_BUTTON_RESET"), kGreen, Localised("TEXT_BUTTON_RESET_DESC"), kYellow);
    return true;
}
