/*
 * Copies live values from the rasterizer, audio manager, client and profile into members, fills
 * the option rows from them and lets GUI events change those members. Sound, colour-blind and
 * send-limit events pass straight on, while display and quality choices wait for Apply, which
 * compares them with the read... members. A changed display mode stays provisional until
 * OnMsgBoxResult or Hide settles it, and keepPending decides which mode MakeConfig saves. The
 * order is Load, OpenBoxes, BuildOptionsTable, then Show and Hide; COptionsState drives the menu
 * through it and turns the BACK event into GoBack.
 */
#include "frontend/screens/OptionsMenu.h"

#include "audio/AudioManager.h"
#include "engine/device/Rasterizer.h"
#include "frontend/FrontEndServices.h"
#include "frontend/modes/MainGameMode.h"
#include "game/session/PlayerProfile.h"
#include "gui/Control.h"
#include "gui/ControlTypes.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIEvent.h"
#include "gui/GUIManager.h"
#include "gui/controls/Button.h"
#include "gui/controls/ButtonActions.h"
#include "gui/controls/Label.h"
#include "gui/controls/Selector.h"
#include "gui/controls/Table.h"
#include "gui/controls/VolumeSelector.h"
#include "net/Client.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr float kReferenceHeight = 1080.0f;
constexpr float kMinimumScale = 0.75f;
constexpr std::uint32_t kMsgBoxOkOnly = GUI::MSGBOX_OK;
constexpr const char* kPressKeyDialog = "PressKey_Dialog";
constexpr const char* kDeleteControl = "DELETE_SAVEGAME";
constexpr const char* kTableName = "OPTIONS_TABLE";
constexpr const char* kKeyLabel = "LabelKey";

//                                                 fwd ssao decal light shadow blur aa bloom dof heat sun soft
const SGraphicsSettings kPresets[COptionsMenu::kQualityCount] = {{1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0},
                                                                 {0, 2, 2, 2, 2, 0, 0, 1, 1, 1, 1, 1},
                                                                 {0, 3, 3, 3, 3, 0, 1, 1, 1, 1, 1, 1}};

// Indexed by the selector's value, in KB/s. Zero stands at both ends and means unlimited, so index
// 0 and index 7 set the same limit, while index 3 sets 15.
const std::uint32_t kSendLimits[COptionsMenu::kSendLimitCount] = {0, 7, 10, 15, 20, 25, 30, 0};

// Slot 0 is null because rows count from 1 and captureRow 0 means no capture. The row number also
// indexes the profile's code and kind arrays, so a changed order here would attach the names to
// other bindings.
const char* const kKeyRows[COptionsMenu::kKeyRowCount + 1] = {
    nullptr,      "KEY_UP",    "KEY_DOWN",  "KEY_LEFT",  "KEY_RIGHT", "KEY_WALK",        "KEY_SHOOT",
    "KEY_USE",    "KEY_POTION", "KEY_SKILL1", "KEY_SKILL2", "KEY_MAP", "KEY_MATCH_STATS", "KEY_ITEM1",
    "KEY_ITEM2",  "KEY_ITEM3", "KEY_ITEM4", "KEY_ITEM5", "KEY_ITEM6", "KEY_EXPRESSION1", "KEY_EXPRESSION2",
    "KEY_EXPRESSION3"};

// The name becomes the row control's name, by which events are routed back; the volume flag picks
// the layout and the control type that MakeRow expects.
struct STableRow {
    const char* name;
    const char* label;
    bool volume;
};
// MakeRow switches on the position in this array and the event handlers compare the names, so a
// moved or renamed row needs matching changes in both places.
const STableRow kTableRows[COptionsMenu::kTableRowCount] = {
    {"SCREENRESOLUTION", "TEXT_RESOLUTION", false},
    {"FULLSCREEN", "TEXT_FULLSCREEN", false},
    {"VSYNC", "TEXT_VSYNC", false},
    {"COLOR_BLIND_MODE", "TEXT_COLOR_BLIND_MODE", false},
    {"GRAPHIC_QUALITY", "TEXT_GRAPHICQUALITY", false},
    {"MAX_KBS_PER_CLIENT", "TEXT_MAX_KBS_PER_CLIENT", false},
    {"MUSIC", "TEXT_MUSIC", true},
    {"SOUNDFX", "TEXT_SOUNDFX", true},
};

// The type tag is checked before the static_cast, so a control that is missing or of another type
// gives null instead of a bad pointer. Callers need only the one null test.
template <typename T> T* As(GUI::CControl* control, GUI::EGUIControlType type)
{
    return control && control->GetControlType() == type ? static_cast<T*>(control) : nullptr;
}

void SetVisible(GUI::CControl* control, bool visible)
{
    if (control)
        control->SetVisible(visible);
}

// The values 0 and 1 match the handlers' test for a value other than 0, and the current index that
// MakeRow selects.
void AddYesNo(GUI::CSelector& selector)
{
    selector.AddValue("TEXT_NO", true, 0);
    selector.AddValue("TEXT_YES", true, 1);
    selector.SetWrap(true);
}

} // namespace

// ---------------------------------------------------------------- tables

const SGraphicsSettings& COptionsMenu::GetQualityPreset(std::int32_t index)
{
    // Out-of-range indices land on the nearest preset: -1 gives LOW and 5 gives HIGH, so the
    // returned reference is valid for any index.
    return kPresets[std::clamp(index, 0, kQualityCount - 1)];
}

// Compares field by field, and ReadDisplaySettings relies on it to recognise a preset. A field
// left out here would let two different settings count as the same quality.
bool COptionsMenu::SameGraphics(const SGraphicsSettings& a, const SGraphicsSettings& b)
{
    return a.forwardPath == b.forwardPath && a.ssaoLevel == b.ssaoLevel && a.decalLevel == b.decalLevel &&
           a.lightLevel == b.lightLevel && a.shadowLevel == b.shadowLevel && a.motionBlur == b.motionBlur &&
           a.edgeAA == b.edgeAA && a.bloom == b.bloom && a.depthOfField == b.depthOfField &&
           a.heatDistortion == b.heatDistortion && a.sunRays == b.sunRays && a.softAlpha == b.softAlpha;
}

std::uint32_t COptionsMenu::GetSendLimit(std::int32_t index)
{
    // An index outside the list also returns 0, the value for unlimited. MakeConfig therefore sets
    // hasSendLimit beside the number to tell the two cases apart.
    return index >= 0 && index < kSendLimitCount ? kSendLimits[index] : 0;
}

const char* COptionsMenu::GetKeyRowName(std::int32_t row)
{
    return row >= 1 && row <= kKeyRowCount ? kKeyRows[row] : nullptr;
}

const char* COptionsMenu::GetTableRowName(std::int32_t index)
{
    return index >= 0 && index < kTableRowCount ? kTableRows[index].name : nullptr;
}

// ---------------------------------------------------------------- life

COptionsMenu::COptionsMenu(IGameMode* owner, std::int32_t context) : owner(owner), context(context) {}

COptionsMenu::~COptionsMenu() { Unload(); }

// Null without an owner; callers test the result and then change only the menu's own copy.
CClient* COptionsMenu::Client() const { return owner ? owner->GetClient() : nullptr; }

bool COptionsMenu::Load()
{
    // Loading again starts from nothing, so handles and boxes of an earlier load are given back
    // before new ones are taken.
    Unload();
    GUI::CGUIManager* gui = GetGUIManager();
    if (gui) {
        selectorRow = gui->Acquire(kSelectorRow);
        // Each step runs only if the one before it succeeded. After a failure the handles already
        // acquired stay in the members, and Unload releases them.
        if (selectorRow != -1)
            volumeRow = gui->Acquire(kVolumeRow);
        if (volumeRow != -1)
            root.reset(gui->LoadGUI(kLayout));
    }
    // Runs after the layout is loaded because it also writes the key labels, which need the root.
    // It runs without a root too, so the getters report live values even when loading fails.
    ReadLiveValues();
    if (!root)
        return false;
    RescaleRoot();
    root->FadeOut(0.0f);
    root->SetVisible(false);
    return true;
}

// Needs the root, so it follows a successful Load. A box that is already open is kept, and a
// second call opens only what is missing.
bool COptionsMenu::OpenBoxes()
{
    GUI::CGUIManager* gui = GetGUIManager();
    if (!gui || !root)
        return false;
    if (!keepBox)
        keepBox = gui->OpenMsgBox(0, this, kKeepText, true,
                                  GUI::MSGBOX_OK | GUI::MSGBOX_CANCEL | GUI::MSGBOX_COUNT_DOWN, kBoxPriority,
                                  kKeepSeconds);
    if (!deleteBox)
        deleteBox = gui->OpenMsgBox(0, this, kDeleteText, true, GUI::MSGBOX_OK | GUI::MSGBOX_CANCEL, kBoxPriority,
                                    0.0f);
    return keepBox && deleteBox;
}

// Can be called repeatedly: each pointer becomes null and each handle -1 once given back. Load and
// the destructor both depend on this. Boxes and row handles go back through the GUI manager, and
// without one they are simply forgotten.
void COptionsMenu::Unload()
{
    GUI::CGUIManager* gui = GetGUIManager();
    for (GUI::CMsgBox** box : {&keepBox, &deleteBox}) {
        if (*box && gui)
            gui->CloseMsgBox(*box);
        *box = nullptr;
    }
    root.reset();
    for (std::int32_t* handle : {&selectorRow, &volumeRow}) {
        if (*handle != -1 && gui)
            gui->Release(*handle);
        *handle = -1;
    }
    // Only the flag is dropped here; a display mode still waiting for an answer is undone by Hide,
    // not by Unload.
    keepPending = false;
    waitingForKey = false;
    captureRow = 0;
    shown = false;
}

// What the rasterizer, the audio manager, the client and the profile hold now.
void COptionsMenu::ReadLiveValues()
{
    ReadDisplaySettings();
    if (const CAudioManager* audio = GetAudioManager()) {
        musicVolume = audio->GetMusicVolume();
        soundVolume = audio->GetSoundVolume();
    }
    // Index 0 is the fallback without a client or with a limit that is not in the list. A live
    // limit of 20 finds index 4, and a limit of 0 stops at index 0, never at 7.
    sendLimitIndex = 0;
    if (const CClient* client = Client()) {
        colorBlindMode = client->IsColorBlindMode();
        for (std::int32_t i = 0; i < kSendLimitCount; ++i) {
            if (kSendLimits[i] == client->GetServerOption()) {
                sendLimitIndex = i;
                break;
            }
        }
    }
    RefreshKeyLabels();
}

// Called after loading and again after Apply and UndoDisplayChange, since a new display mode can
// change the screen height the layout was scaled for.
void COptionsMenu::RescaleRoot()
{
    if (root && root->GetControl())
        root->GetControl()->ScaleToScreenHeight(kReferenceHeight, kMinimumScale);
}

// ---------------------------------------------------------------- table

GUI::CControl* COptionsMenu::MakeRow(std::int32_t index)
{
    // Returns a row carrying a reference that the caller must release, or null. The failure paths
    // below release the half-made row themselves.
    GUI::CGUIManager* gui = GetGUIManager();
    const STableRow& row = kTableRows[index];
    GUI::CControl* made = gui ? gui->InstantiateGUI(row.volume ? volumeRow : selectorRow) : nullptr;
    if (!made)
        return nullptr;
    // The row's root takes the option's name because OnGUIEvent identifies an option by the name
    // of the sender's parent.
    made->SetName(row.name);
    if (auto* label = As<GUI::CLabel>(made->FindChild("OptionLabel"), GUI::CONTROL_TYPE_LABEL))
        label->SetText(row.label, true);
    GUI::CControl* control = made->FindChild("OptionSelector");
    if (row.volume) {
        auto* volume = As<GUI::CVolumeSelector>(control, GUI::CONTROL_TYPE_VOLUME_SELECTOR);
        if (!volume) {
            made->Release();
            return nullptr;
        }
        // Volume rows return from this branch, so the switch below sees only the selector rows, 0
        // to 5.
        volume->SetVolume(std::strcmp(row.name, "MUSIC") == 0 ? musicVolume : soundVolume);
        return made;
    }
    auto* selector = As<GUI::CSelector>(control, GUI::CONTROL_TYPE_SELECTOR);
    if (!selector) {
        made->Release();
        return nullptr;
    }
    selector->ClearItems();
    std::uint32_t current = 0;
    switch (index) {
    case 0: {
        const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
        if (rasterizer) {
            std::int32_t value = 0;
            // Each mode's value is its position in the rasterizer's list, the same index that
            // displayModeIndex holds and Apply looks up. A mode of 1920 by 1080 reads "1920x1080"
            // and is shown as it stands, not as a text key.
            for (const SDisplayMode& mode : rasterizer->GetDisplayModes()) {
                char text[32];
                std::snprintf(text, sizeof(text), "%ux%u", mode.width, mode.height);
                selector->AddValue(text, false, value++);
            }
        }
        current = static_cast<std::uint32_t>(displayModeIndex);
        break;
    }
    case 1:
        AddYesNo(*selector);
        current = fullScreen ? 1 : 0;
        break;
    case 2:
        AddYesNo(*selector);
        current = verticalSync ? 1 : 0;
        break;
    case 3:
        AddYesNo(*selector);
        current = colorBlindMode ? 1 : 0;
        break;
    case 4:
        selector->AddValue("TEXT_LOW", true, 0);
        selector->AddValue("TEXT_MED", true, 1);
        selector->AddValue("TEXT_HIGH", true, 2);
        current = static_cast<std::uint32_t>(qualityIndex);
        break;
    // Of the selector rows only row 5, the send limit, arrives here. Its values are indices into
    // kSendLimits, not KB/s: choosing "15 KB/s" reports 3.
    default:
        for (std::int32_t i = 0; i < kSendLimitCount; ++i) {
            if (kSendLimits[i] == 0) {
                selector->AddValue("TEXT_UNLIMITED", true, i);
            } else {
                char text[32];
                std::snprintf(text, sizeof(text), "%u KB/s", kSendLimits[i]);
                selector->AddValue(text, false, i);
            }
        }
        current = static_cast<std::uint32_t>(sendLimitIndex);
        break;
    }
    selector->SetValue(current);
    return made;
}

bool COptionsMenu::BuildOptionsTable()
{
    // Both row layouts must be loaded, since the table mixes selector and volume rows.
    if (!root || selectorRow == -1 || volumeRow == -1)
        return false;
    auto* table = As<GUI::CTable>(root->GetControl()->FindChild(kTableName), GUI::CONTROL_TYPE_TABLE);
    if (!table)
        return false;
    table->ClearItems();
    for (std::int32_t i = 0; i < kTableRowCount; ++i) {
        GUI::CControl* row = MakeRow(i);
        if (!row)
            return false;
        table->AddItem(row);
        // Gives up the reference MakeRow returned, now that the row has been added to the table.
        row->Release();
    }
    return true;
}

// ---------------------------------------------------------------- show

void COptionsMenu::Show(float fadeSeconds)
{
    if (root) {
        root->FadeIn(fadeSeconds);
        root->SetVisible(true);
        // Deleting the saved game is offered only in the menu mode; without an owner the control
        // is hidden too.
        if (!owner || owner->GetModeId() != MODE_MENU)
            SetVisible(root->GetControl()->FindChild(kDeleteControl), false);
    }
    waitingForKey = false;
    captureRow = 0;
    // Display and quality choices that were never applied are replaced here by the live ones.
    ReadLiveValues();
    ShowPressKeyDialog(false);
    shown = true;
}

void COptionsMenu::Hide()
{
    if (root) {
        root->FadeOut(0.0f);
        root->SetVisible(false);
    }
    // Leaving the screen answers a waiting keep box as a refusal would.
    if (keepPending)
        UndoDisplayChange();
    for (GUI::CMsgBox* box : {keepBox, deleteBox})
        if (box)
            box->Hide();
    waitingForKey = false;
    captureRow = 0;
    // Captured keys have so far changed only the profile data in memory; this requests the save.
    if (CPlayerProfile* profile = GetPlayerProfile())
        profile->RequestSave();
    shown = false;
}

void COptionsMenu::Update(float dt)
{
    if (root)
        root->Update(dt);
}

void COptionsMenu::Interpolate(float dt, float alpha)
{
    if (root)
        root->Interpolate(dt, alpha);
}

void COptionsMenu::Render()
{
    if (root)
        root->Render();
}

void COptionsMenu::ShowPressKeyDialog(bool show)
{
    if (root)
        SetVisible(root->GetControl()->FindChild(kPressKeyDialog), show);
}

// ---------------------------------------------------------------- events

void COptionsMenu::OnGUIEvent(const GUI::SGUIEvent& event)
{
    // While a key is awaited the GUI is deaf, so the press meant as a binding can't also move a
    // selector or activate a button.
    if (waitingForKey)
        return;
    GUI::CControl* sender = event.GetSender();
    if (!sender)
        return;
    // Selectors and volume controls share one child name across rows, so the parent's name tells
    // them apart. Buttons are recognised by their own name instead.
    const GUI::CControl* parent = sender->GetParent();
    const std::string rowName = parent ? parent->GetName() : std::string();
    switch (event.GetType()) {
    case GUI::GUI_EVENT_SELECTOR_CHANGED:
        OnSelectorChanged(rowName, event.GetParams().GetInt("SELECTOR_VALUE", 0));
        break;
    case GUI::GUI_EVENT_VOLUME_CHANGED:
        OnVolumeChanged(rowName, event.GetParams().GetFloat("SELECTOR_VALUE", 0.0f));
        break;
    case GUI::GUI_EVENT_ACTIVATE:
        OnActivated(sender->GetName());
        break;
    default:
        break;
    }
}

// The first four rows only record the choice for Apply; the last two also reach the client at
// once.
void COptionsMenu::OnSelectorChanged(const std::string& row, std::int32_t value)
{
    if (row == "SCREENRESOLUTION") {
        displayModeIndex = value;
    } else if (row == "FULLSCREEN") {
        fullScreen = value != 0;
    } else if (row == "VSYNC") {
        verticalSync = value != 0;
    } else if (row == "GRAPHIC_QUALITY") {
        qualityIndex = std::clamp(value, 0, kQualityCount - 1);
    } else if (row == "COLOR_BLIND_MODE") {
        colorBlindMode = value != 0;
        if (CClient* client = Client())
            client->SetColorBlindMode(colorBlindMode);
    } else if (row == "MAX_KBS_PER_CLIENT") {
        // A negative value changes nothing. A value of 8 or more is stored but not sent, and
        // MakeConfig then reports that there is no send limit.
        if (value < 0)
            return;
        sendLimitIndex = value;
        if (value < kSendLimitCount)
            if (CClient* client = Client())
                client->SetServerOption(kSendLimits[value]);
    }
}

void COptionsMenu::OnVolumeChanged(const std::string& row, float value)
{
    CAudioManager* audio = GetAudioManager();
    if (row == "MUSIC") {
        musicVolume = value;
        if (audio)
            audio->SetMusicVolume(value);
    } else if (row == "SOUNDFX") {
        soundVolume = value;
        if (audio)
            audio->SetSoundVolume(value);
    }
}

void COptionsMenu::OnActivated(const std::string& name)
{
    for (std::int32_t row = 1; row <= kKeyRowCount; ++row) {
        // The button of row 1 is named "BUTTON_KEY_UP", built just as FindKeyButton builds it.
        if (name == std::string("BUTTON_") + kKeyRows[row]) {
            waitingForKey = true;
            captureRow = row;
            ShowPressKeyDialog(true);
            return;
        }
    }
    if (name == "BACK") {
        SInputEvent back;
        // The menu doesn't close itself: it posts BACK with its context, and the receiver acts on
        // it. In the menus that is COptionsState::OnInputEvent, which accepts only kContextMenu.
        back.Set(EV_LOGIC_EVENT, context, 0);
        back.payload[0] = GUI::BUTTON_ACTION_BACK;
        if (owner)
            GetMainModeLink(*owner, fallbackLink).PostInputEvent(back);
    } else if (name == "APPLY") {
        Apply();
    } else if (name == kDeleteControl) {
        if (deleteBox)
            deleteBox->Show();
    }
}

bool COptionsMenu::OnInputEvent(const SInputEvent& event)
{
    if (!waitingForKey || captureRow == 0)
        return false;
    if (event.kind == EV_MOUSE_PRESSED) {
        FinishCapture(event.data0, SKeyBindings::kKindMouse);
    } else if (event.kind == EV_KEY_PRESSED) {
        // Escape ends the capture and leaves the old binding, so it can't itself be bound to a
        // row.
        if (event.data0 == kEscapeKey) {
            waitingForKey = false;
            captureRow = 0;
            ShowPressKeyDialog(false);
        } else {
            FinishCapture(event.data0, SKeyBindings::kKindKey);
        }
    }
    return false;
}

void COptionsMenu::FinishCapture(std::int32_t code, std::int32_t kind)
{
    if (CPlayerProfile* profile = GetPlayerProfile()) {
        // The reference points into the profile's own data, so the binding changes without a
        // separate write back.
        SKeyBindings& keys = profile->GetData().keyBindings;
        keys.code[captureRow] = code;
        keys.kind[captureRow] = kind;
        // One key, one action: the row that had it loses it.
        for (std::int32_t row = 0; row < SKeyBindings::kRowCount; ++row) {
            // Code and kind must both match, because a mouse button and a key may share a number.
            // If row 8 held the key now given to row 1, row 8 becomes 0 and 0.
            if (row != captureRow && keys.code[row] == code && keys.kind[row] == kind) {
                keys.code[row] = 0;
                keys.kind[row] = 0;
            }
        }
    }
    RefreshKeyLabels();
    ShowPressKeyDialog(false);
    waitingForKey = false;
    captureRow = 0;
}

// Looks for the row's group first and then the button inside it: row 1 gives "KEY_UP", then
// "BUTTON_KEY_UP". A row outside 1 to 21, or a missing root, gives null.
GUI::CControl* COptionsMenu::FindKeyButton(std::int32_t row) const
{
    const char* name = GetKeyRowName(row);
    GUI::CControl* group = root && name ? root->GetControl()->FindChild(name) : nullptr;
    return group ? group->FindChild(std::string("BUTTON_") + name) : nullptr;
}

void COptionsMenu::RefreshKeyLabels()
{
    for (std::int32_t row = 1; row <= kKeyRowCount; ++row) {
        auto* button = As<GUI::CButton>(FindKeyButton(row), GUI::CONTROL_TYPE_BUTTON);
        if (!button)
            continue;
        const std::string text = GetBoundKeyName(row);
        // A button has a separate image for each of its states, each with its own label. All three
        // are set, or the key's name would change as the button is selected or pressed.
        for (GUI::CControl* image : {button->GetDefaultImage(), button->GetSelectedImage(), button->GetPressedImage()})
            if (auto* label = As<GUI::CLabel>(image ? image->FindChild(kKeyLabel) : nullptr, GUI::CONTROL_TYPE_LABEL))
                label->SetText(text, false);
    }
}

// ---------------------------------------------------------------- display

void COptionsMenu::ReadDisplaySettings()
{
    const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (!rasterizer)
        return;
    const auto& modes = rasterizer->GetDisplayModes();
    // If the current mode is not in the list, the last entry is taken, or 0 when the list is
    // empty. With 12 modes and no match the index is 11.
    displayModeIndex = modes.empty() ? 0 : static_cast<std::int32_t>(modes.size()) - 1;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        if (modes[i] == rasterizer->GetDisplayMode()) {
            displayModeIndex = static_cast<std::int32_t>(i);
            break;
        }
    }
    // Settings that match no preset are shown as the highest quality.
    qualityIndex = kQualityCount - 1;
    for (std::int32_t i = 0; i < kQualityCount; ++i) {
        if (SameGraphics(kPresets[i], rasterizer->GetGraphicsSettings())) {
            qualityIndex = i;
            break;
        }
    }
    // These copies are the baseline Apply compares against. Choices and baseline are set together,
    // so right after a read nothing counts as changed.
    readQualityIndex = qualityIndex;
    readDisplayModeIndex = displayModeIndex;
    fullScreen = readFullScreen = rasterizer->IsFullScreen();
    verticalSync = readVerticalSync = rasterizer->IsVerticalSync();
}

void COptionsMenu::Apply()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    IFrontEndApplication* application = GetFrontEndApplication();
    bool rebuild = false;
    if (rasterizer && (fullScreen != readFullScreen || verticalSync != readVerticalSync ||
                       displayModeIndex != readDisplayModeIndex)) {
        const auto& modes = rasterizer->GetDisplayModes();
        const SDisplayMode mode = displayModeIndex >= 0 && static_cast<std::size_t>(displayModeIndex) < modes.size()
                                      ? modes[static_cast<std::size_t>(displayModeIndex)]
                                      : SDisplayMode();
        // The old state is stored before the switch, since afterwards the rasterizer may already
        // report the new mode. UndoDisplayChange and MakeConfig both read these members.
        undoFullScreen = readFullScreen;
        undoVerticalSync = readVerticalSync;
        undoMode = rasterizer->GetDisplayMode();
        if (application && application->ApplyDisplayMode(mode, fullScreen, verticalSync, true)) {
            // Without a keep box nobody could answer, so the mode then counts as kept at once.
            keepPending = keepBox != nullptr;
            if (keepBox)
                keepBox->Show();
        } else {
            // The old mode comes back and the player hears why.
            if (application)
                application->ApplyDisplayMode(undoMode, undoFullScreen, undoVerticalSync, true);
            Tell(kDisplayFailedText);
            rebuild = true;
        }
    }
    // Quality needs no confirmation: it is applied even if the display change failed, and only
    // when the index differs from the one last read.
    if (rasterizer && qualityIndex != readQualityIndex)
        rasterizer->ApplyGraphicsSettings(GetQualityPreset(qualityIndex));
    // Moves the baseline to what is now in force, so a second APPLY without new choices changes
    // neither display nor quality.
    ReadDisplaySettings();
    // After a failure the rows still show the refused choices, so they are built again from the
    // values just read.
    if (rebuild)
        BuildOptionsTable();
    WriteConfig();
    RescaleRoot();
}

void COptionsMenu::UndoDisplayChange()
{
    // Cleared first because WriteConfig below goes through MakeConfig, which would otherwise still
    // take its branch for a pending mode.
    keepPending = false;
    if (IFrontEndApplication* application = GetFrontEndApplication())
        application->ApplyDisplayMode(undoMode, undoFullScreen, undoVerticalSync, true);
    ReadDisplaySettings();
    BuildOptionsTable();
    WriteConfig();
    RescaleRoot();
}

void COptionsMenu::OnMsgBoxResult(GUI::CMsgBox* box, std::int32_t result)
{
    if (box && box == keepBox) {
        // Ignores an answer that comes after the change was already settled, for example by Hide.
        if (!keepPending)
            return;
        // Result 1 keeps the mode and writes it to disk for the first time; every other result
        // brings back the old one.
        if (result == 1) {
            keepPending = false;
            WriteConfig();
        } else {
            UndoDisplayChange();
        }
    } else if (box && box == deleteBox && result == 1) {
        if (CPlayerProfile* profile = GetPlayerProfile()) {
            SProfileData& data = profile->GetData();
            data.Reset();
            Utf8ToProfileName(CPlayerProfile::kDefaultNickname, data.nickname, SProfileData::kNicknameUnits);
            profile->RequestSave();
        }
        // The bindings are part of the profile data just reset, so the buttons must show their new
        // names.
        RefreshKeyLabels();
    }
}

SOptionsConfig COptionsMenu::MakeConfig() const
{
    SOptionsConfig values;
    const Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    if (keepPending) {
        // Not kept yet: the disk keeps the mode the player last accepted.
        values.displayMode = undoMode;
        values.fullScreen = undoFullScreen;
        values.verticalSync = undoVerticalSync;
    } else {
        const std::size_t count = rasterizer ? rasterizer->GetDisplayModes().size() : 0;
        // False without a rasterizer or with an index past the list: with 12 modes, 11 passes and
        // 12 does not. The list is read only when this is true.
        values.hasDisplayMode = displayModeIndex >= 0 && static_cast<std::size_t>(displayModeIndex) < count;
        if (values.hasDisplayMode)
            values.displayMode = rasterizer->GetDisplayModes()[static_cast<std::size_t>(displayModeIndex)];
        values.fullScreen = fullScreen;
        values.verticalSync = verticalSync;
    }
    values.colorBlindMode = colorBlindMode;
    values.hasSendLimit = sendLimitIndex >= 0 && sendLimitIndex < kSendLimitCount;
    values.kilobytesPerClient = GetSendLimit(sendLimitIndex);
    values.graphics = GetQualityPreset(qualityIndex);
    // The audio manager's own levels are preferred; the menu's copies serve only when there is
    // none.
    if (const CAudioManager* audio = GetAudioManager()) {
        values.musicVolume = audio->GetMusicVolume();
        values.soundVolume = audio->GetSoundVolume();
    } else {
        values.musicVolume = musicVolume;
        values.soundVolume = soundVolume;
    }
    return values;
}

bool COptionsMenu::WriteConfig()
{
    // False also when there is no application to save through; in that case no message is shown.
    IFrontEndApplication* application = GetFrontEndApplication();
    if (!application)
        return false;
    if (application->SaveOptions(MakeConfig()))
        return true;
    Tell(kWriteFailedText);
    return false;
}

void COptionsMenu::Tell(const char* textKey)
{
    if (GUI::CGUIManager* gui = GetGUIManager())
        gui->ShowMsgBox(textKey, true, kMsgBoxOkOnly, kBoxPriority, 0.0f);
}

// ---------------------------------------------------------------- state 6

bool COptionsState::Load()
{
    IGameModeState::Load();
    menu = std::make_unique<COptionsMenu>(GetGameMode(), COptionsMenu::kContextMenu);
    // The menu object is kept even when its loading fails, and its later calls cope with a missing
    // root.
    SetLoaded(menu->Load());
    return IsLoaded();
}

bool COptionsState::Init()
{
    if (!menu)
        return false;
    // Stored first so that the table is built even when a box could not be opened; success needs
    // both.
    const bool boxes = menu->OpenBoxes();
    return menu->BuildOptionsTable() && boxes;
}

void COptionsState::Unload()
{
    // Destroying the menu runs its own Unload, which closes the boxes and releases the layouts
    // before the base state unloads.
    menu.reset();
    IGameModeState::Unload();
}

void COptionsState::ActiveUpdate(float dt)
{
    if (menu)
        menu->Update(dt);
}

void COptionsState::Interpolate(float dt, float alpha)
{
    if (menu)
        menu->Interpolate(dt, alpha);
}

void COptionsState::Render()
{
    if (menu)
        menu->Render();
}

void COptionsState::Enter()
{
    if (menu)
        menu->Show(0.5f);
}

void COptionsState::Leave()
{
    if (menu)
        menu->Hide();
}

// Without a menu there is no capture to protect, so going back is allowed.
bool COptionsState::CanGoBack() { return !menu || !menu->IsCapturing(); }

bool COptionsState::OnInputEvent(const SInputEvent& event)
{
    if (event.kind == EV_LOGIC_EVENT && event.data0 == COptionsMenu::kContextMenu &&
        event.payload[0] == GUI::BUTTON_ACTION_BACK) {
        // A BACK event that arrives during a key capture is dropped, so the screen stays open
        // until the capture has ended. Events other than this BACK go on to the menu.
        if (!menu || !menu->IsCapturing())
            GetGameMode()->GoBack();
        return false;
    }
    if (menu)
        menu->OnInputEvent(event);
    return false;
}

void COptionsState::OnGUIEvent(const GUI::SGUIEvent& event)
{
    if (menu)
        menu->OnGUIEvent(event);
}
