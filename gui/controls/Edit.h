#pragma once
// A label the player types into: it takes the manager's text focus when
// pressed, appends typed characters of a fixed set up to a maximum count,
// deletes the last one on backspace, gives the focus up on Enter and shows a
// blinking marker after the text while focused.

#include "gui/controls/Label.h"

#include <cstdint>
#include <string>

namespace GUI {

class CEditDef : public CLabelDef {
public:
    using CLabelDef::CLabelDef;
    ~CEditDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_EDIT; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;

    std::uint32_t GetMaxEditChars() const { return maxEditChars; }
    // -1 without a marker.
    std::int32_t GetMarker() const { return marker; }

private:
    void ReleaseMarker();

    std::uint32_t maxEditChars = 16;
    std::int32_t marker = -1;
};

// The characters an edit takes: Latin letters with the Spanish ones, digits,
// common punctuation and the accented vowels.
bool IsEditCharacter(std::uint32_t character);

class CEdit : public CLabel {
public:
    static constexpr std::uint32_t kBackspace = 8;
    static constexpr std::int32_t kEnterKey = 13;
    static constexpr std::uint32_t kMarkerTextureFlags = 2;

    using CLabel::CLabel;
    // Gives the manager's text focus up when it still points here.
    ~CEdit() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_EDIT; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void Render() override;
    void OnPress() override;
    void OnKey(std::int32_t key) override;
    void OnChar(std::uint32_t character) override;

    // True takes the manager's focus; false clears it, whichever edit holds it.
    void SetFocus(bool focus);
    bool HasFocus() const;
    const std::u16string& GetText() const { return CLabel::GetText(); }
    std::uint32_t GetMaxChars() const { return maxChars; }
    void SetMaxChars(std::uint32_t value) { maxChars = value; }
    std::int32_t GetMarker() const { return marker; }
    float GetBlinkTimer() const { return blinkTimer; }

private:
    void ReleaseMarker();

    std::uint32_t maxChars = 16;
    std::int32_t marker = -1;
    float blinkTimer = 0.0f;
};

} // namespace GUI
