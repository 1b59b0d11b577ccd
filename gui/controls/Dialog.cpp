/*
 * Runs a message dialog whose text appears gradually. For a message with text, Show stores it with
 * the button flags, hides the buttons and starts the typing state; Update then lengthens the shown
 * prefix until it is complete and reveals the requested buttons. The part pointers are looked up
 * on the first Show after InitFromDef, which clears them because they are borrowed from the child
 * tree, while the sound instance is owned and released here.
 */
#include "gui/controls/Dialog.h"

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "audio/SoundBankInstance.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"

namespace GUI {

CDialog::~CDialog()
{
    if (sounds)
        sounds->Release();
}

void CDialog::InitFromDef(CControlDef* definition)
{
    if (sounds) {
        sounds->Release();
        sounds = nullptr;
    }
    // The base drops every child: the parts are looked up again.
    partsFound = false;
    speakerImage = messageLabel = okButton = cancelButton = nextButton = nullptr;
    typing = false;
    CControl::InitFromDef(definition);
    if (definition && definition->GetSoundBank() != -1)
        if (Audio::CSoundBankManager* banks = GetSoundBankManager())
            sounds = banks->CreateInstance(definition->GetSoundBank());
}

void CDialog::FindParts()
{
    // Without the background partsFound stays false, so the next Show looks again. A single
    // missing part merely stays null and is skipped where it is used.
    const CControl* background = FindChild("DialogBackground");
    if (!background)
        return;
    speakerImage = background->FindChild("SpeakerTexture");
    messageLabel = background->FindChild("DialogMessage");
    okButton = background->FindChild("OK");
    cancelButton = background->FindChild("CANCEL");
    nextButton = background->FindChild("NEXT");
    partsFound = true;
}

void CDialog::ShowButtons(std::int32_t flags)
{
    if (okButton)
        okButton->SetVisible((flags & DIALOG_BUTTON_OK) != 0);
    if (cancelButton)
        cancelButton->SetVisible((flags & DIALOG_BUTTON_CANCEL) != 0);
    if (nextButton)
        nextButton->SetVisible((flags & DIALOG_BUTTON_NEXT) != 0);
}

void CDialog::SetMessage(const std::u16string& text)
{
    // The type is checked before the static_cast because the part was found by name alone.
    if (messageLabel && messageLabel->GetControlType() == CONTROL_TYPE_LABEL)
        static_cast<CLabel*>(messageLabel)->SetTextW(text);
}

void CDialog::Show(std::int32_t speakerTextureId, const std::u16string& text, std::int32_t flags)
{
    SetVisible(true);
    if (!partsFound)
        FindParts();
    shownText.clear();
    fullText = text;
    if (speakerImage && speakerImage->GetControlType() == CONTROL_TYPE_BITMAP)
        static_cast<CBitmap*>(speakerImage)->SetTextureId(speakerTextureId);
    SetMessage(shownText);
    if (text.empty()) {
        typing = false;
        ShowButtons(flags);
    } else {
        typing = true;
        buttonFlags = flags;
        shownLength = 0;
        ShowButtons(0);
    }
    if (sounds)
        sounds->Play(kOpenSound, true, 1.0f, 1.0f);
}

void CDialog::Update(float dt)
{
    CControl::Update(dt);
    if (!typing)
        return;
    // A five-character message shows 2, 4 and then 5 characters, as substr cuts the count of 6 at
    // the end. The buttons come on the fourth update, not together with the last character.
    if (shownLength < fullText.size()) {
        shownLength += kCharactersPerUpdate;
        shownText = fullText.substr(0, shownLength);
        SetMessage(shownText);
    } else {
        typing = false;
        ShowButtons(buttonFlags);
    }
}

} // namespace GUI
