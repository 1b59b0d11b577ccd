#pragma once
// The speaker dialog: a picture, a message that types itself out two
// characters a frame, and the OK, CANCEL and NEXT buttons that show once it
// is complete. Its parts are controls of its layout, found by name below a
// child "DialogBackground"; what the buttons do is their actions' business.

#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>

namespace Audio {
class CSoundBankInstance;
} // namespace Audio

namespace GUI {

enum EDialogButtonFlags : std::int32_t {
    DIALOG_BUTTON_OK = 1,
    DIALOG_BUTTON_CANCEL = 2,
    DIALOG_BUTTON_NEXT = 4,
};

// Common keys only; "SOUND_BANK" is the bank of the dialog's sounds.
class CDialogDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    EGUIControlType GetType() const override { return CONTROL_TYPE_DIALOG; }
};

class CDialog : public CControl {
public:
    static constexpr std::uint32_t kCharactersPerUpdate = 2;
    static constexpr const char* kOpenSound = "DIALOG_OPEN";

    using CControl::CControl;
    ~CDialog() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_DIALOG; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;

    // A texture handle (-1 for none), the whole message, EDialogButtonFlags.
    void Show(std::int32_t speakerTextureId, const std::u16string& text, std::int32_t buttonFlags);

    bool IsTyping() const { return typing; }
    const std::u16string& GetShownText() const { return shownText; }
    CControl* GetSpeakerImage() const { return speakerImage; }
    CControl* GetMessageLabel() const { return messageLabel; }
    CControl* GetOkButton() const { return okButton; }
    CControl* GetCancelButton() const { return cancelButton; }
    CControl* GetNextButton() const { return nextButton; }
    Audio::CSoundBankInstance* GetSounds() const { return sounds; }

private:
    void FindParts();
    void ShowButtons(std::int32_t flags);
    void SetMessage(const std::u16string& text);

    bool partsFound = false;
    bool typing = false;
    std::int32_t buttonFlags = 0;
    std::u16string shownText;
    std::u16string fullText;
    std::uint32_t shownLength = 0;
    // Children of the background, found by name; not held.
    CControl* speakerImage = nullptr;
    CControl* messageLabel = nullptr;
    CControl* okButton = nullptr;
    CControl* cancelButton = nullptr;
    CControl* nextButton = nullptr;
    Audio::CSoundBankInstance* sounds = nullptr;
};

} // namespace GUI
