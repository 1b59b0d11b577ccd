/*
 * Shows a challenge with its options, and later the outcome of the chosen one, in two windows
 * built from GUI layouts. Init acquires the layouts and the sound bank; each window is loaded at
 * its first showing and then kept, so hiding only switches it off. Texts, images and outcomes come
 * from the game info, looked up by challenge id and option index. Release gives everything back
 * and leaves the object empty.
 */
#include "frontend/screens/ChallengeWindow.h"

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"
#include "gui/controls/Table.h"

namespace {

// The cast is unchecked, so kind must be the type value that belongs to T. A missing parent, child
// or control and a control of another kind all give null, so a changed layout loses that element
// instead of crashing.
template <typename T> T* OfKind(GUI::CGUIControlWrapper* parent, const char* name, GUI::EGUIControlType kind)
{
    GUI::CGUIControlWrapper* found = parent ? parent->FindChild(name) : nullptr;
    GUI::CControl* control = found ? found->GetControl() : nullptr;
    return control && control->GetControlType() == kind ? static_cast<T*>(control) : nullptr;
}

void SetImageText(GUI::CControl* image, const std::string& key)
{
    if (image && image->GetControlType() == GUI::CONTROL_TYPE_LABEL)
        static_cast<GUI::CLabel*>(image)->SetText(key, true);
}

// Accepts null, so a window can be hidden before it was ever loaded.
void Show(GUI::CGUIControlWrapper* wrapper, bool on)
{
    if (!wrapper)
        return;
    wrapper->SetVisible(on);
    wrapper->SetEnabled(on);
}

} // namespace

CChallengeWindow::~CChallengeWindow()
{
    Release();
}

// Layout ids go back to the manager returned here, so the override must stay the same from Init to
// Release.
GUI::CGUIManager* CChallengeWindow::Gui() const
{
    return guiOverride ? guiOverride : GetGUIManager();
}

const CGameInfo* CChallengeWindow::Info() const
{
    if (infoOverride)
        return infoOverride;
    return world ? world->GetArchetypeManager().GetGameInfo() : nullptr;
}

// Succeeds without any resources: ids left at -1 and a null bank instance make the later calls
// skip their work. The world is borrowed, not owned.
bool CChallengeWindow::Init(CClientWorld* clientWorld)
{
    world = clientWorld;
    if (GUI::CGUIManager* gui = Gui()) {
        windowLayout = gui->Acquire(kWindowLayout);
        resultLayout = gui->Acquire(kResultLayout);
    }
    if (Audio::CSoundBankManager* banks = GetSoundBankManager()) {
        soundBank = banks->Acquire(kSoundBank);
        if (soundBank != -1)
            bankInstance = banks->CreateInstance(soundBank);
    }
    return true;
}

// Also run by the destructor. The -1 ids and null pointers it leaves make a second call harmless.
void CChallengeWindow::Release()
{
    if (GUI::CGUIManager* gui = Gui()) {
        if (windowLayout != -1)
            gui->Release(windowLayout);
        if (resultLayout != -1)
            gui->Release(resultLayout);
    }
    windowLayout = resultLayout = -1;
    // The instance goes before the bank it was created from is released.
    delete bankInstance;
    bankInstance = nullptr;
    if (soundBank != -1) {
        if (Audio::CSoundBankManager* banks = GetSoundBankManager())
            banks->Release(soundBank);
    }
    soundBank = -1;
    delete window;
    window = nullptr;
    delete resultDialog;
    resultDialog = nullptr;
    world = nullptr;
}

// The name is recorded even when there is no bank to play it.
void CChallengeWindow::Play(const char* name)
{
    lastSound = name;
    if (bankInstance)
        bankInstance->Play(name, true, 1.0f, 1.0f);
}

void CChallengeWindow::ShowChallenge(std::uint32_t challengeId, std::uint8_t node)
{
    GUI::CGUIManager* gui = Gui();
    // Loaded once and reused; a failed load leaves null, so the next showing tries again.
    if (!window && gui && windowLayout != -1)
        window = gui->LoadGUIResource(windowLayout);
    if (!window)
        return;
    Show(window, true);
    const CGameInfo* info = Info();
    const SChallengeInfo* challenge = info ? info->GetChallengeDef(challengeId) : nullptr;
    if (!challenge)
        return;
    Play("CHALLENGE_OPEN");
    if (auto* image = OfKind<GUI::CBitmap>(window, "CHALLENGE_IMAGE", GUI::CONTROL_TYPE_BITMAP))
        image->SetTexture(challenge->texture);
    if (auto* text = OfKind<GUI::CLabel>(window, "CHALLENGE_TEXT", GUI::CONTROL_TYPE_LABEL))
        text->SetText(challenge->text, true);
    auto* table = OfKind<GUI::CTable>(window, "CHALLENGE_TABLE", GUI::CONTROL_TYPE_TABLE);
    if (!table)
        return;
    std::uint32_t shown = 0;
    // Stops at the smaller of kShownOptions and the table's rows, so options beyond that are not
    // shown.
    for (std::uint32_t i = 0; i < kShownOptions && i < table->GetRowCount(); ++i) {
        GUI::CControl* row = table->GetSelector(i);
        if (!row)
            continue;
        // Rows are reused between challenges, so spare ones must be switched off. With three rows
        // and two options, rows 0 and 1 are filled, row 2 is hidden and the used row count becomes
        // 2.
        const bool has = i < challenge->options.size();
        row->SetVisible(has);
        row->SetEnabled(has);
        if (!has)
            continue;
        ++shown;
        // The row itself carries the option index, the challenge and the node, so a choice can be
        // identified from the control alone.
        row->SetLogicParam1(i);
        row->SetLogicParam2(challengeId);
        row->SetLogicParam3(node);
        if (row->GetControlType() == GUI::CONTROL_TYPE_BUTTON) {
            auto* button = static_cast<GUI::CButton*>(row);
            const std::string& key = challenge->options[i].text;
            // Each state of the button has its own image, so all three need the text or it would
            // change with the state.
            SetImageText(button->GetDefaultImage(), key);
            SetImageText(button->GetSelectedImage(), key);
            SetImageText(button->GetPressedImage(), key);
        }
    }
    table->SetUsedRowCount(shown);
}

void CChallengeWindow::HideChallenge()
{
    Show(window, false);
}

// Unlike ShowChallenge, this looks up the definition before showing the window, so a bad id or
// option leaves it as it was.
void CChallengeWindow::ShowResult(std::uint32_t challengeId, std::uint32_t option)
{
    GUI::CGUIManager* gui = Gui();
    if (!resultDialog && gui && resultLayout != -1)
        resultDialog = gui->LoadGUIResource(resultLayout);
    if (!resultDialog)
        return;
    // The server only sends pairs it knows; anything else shows nothing.
    const CGameInfo* info = Info();
    const SChallengeInfo* challenge = info ? info->GetChallengeDef(challengeId) : nullptr;
    // The index is checked against the list: with two options, 0 and 1 pass and 2 is refused.
    if (!challenge || option >= challenge->options.size())
        return;
    Show(resultDialog, true);
    const SChallengeOption& chosen = challenge->options[option];
    Play(chosen.failed ? "CHALLENGE_FAIL" : "CHALLENGE_SUCCESS");
    if (auto* label = OfKind<GUI::CLabel>(resultDialog, "MSG_LABEL", GUI::CONTROL_TYPE_LABEL))
        label->SetText(chosen.dialogText, true);
}

void CChallengeWindow::HideResult()
{
    Show(resultDialog, false);
}

void CChallengeWindow::HideAll()
{
    HideChallenge();
    HideResult();
}

// Loaded windows are updated even while hidden; being hidden is a state of the wrapper, not of
// this class.
void CChallengeWindow::Update(float dt)
{
    if (window)
        window->Update(dt);
    if (resultDialog)
        resultDialog->Update(dt);
}

void CChallengeWindow::Render()
{
    // The result is rendered second, after the challenge window.
    if (window)
        window->Render();
    if (resultDialog)
        resultDialog->Render();
}
