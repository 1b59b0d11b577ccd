#pragma once
// The text control: a 16-bit string drawn in a font, optionally looked up in
// the text table, word-wrapped to a number of characters per line, with a
// shadow, inline picture tags and a marquee through a fixed character window.

#include "core/math/Color.h"
#include "engine/draw2d/TextLayout.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <string>

namespace GUI {

// A wrap width of this many characters turns wrapping off.
constexpr std::uint32_t kNoWrapLineSize = 200;

// Wraps length characters of text into output, every line ending with a
// newline; the character at a break point (space, carriage return, '@' or
// newline) is dropped. With reparse the tags of text are added to tags
// first. False (output untouched) when lineSize turns wrapping off.
bool WrapText(const char16_t* text, std::int32_t length, std::u16string& output, std::uint32_t lineSize,
              std::uint32_t maxLines, bool reparse, Engine::CTextTagSpanMap& tags);

class CLabelDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CLabelDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_LABEL; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;

    const std::string& GetText() const { return text; }
    bool Translates() const { return translate; }
    std::int32_t GetFont() const { return font; }
    bool HasShadow() const { return shadow; }
    const CColor& GetShadowColor() const { return shadowColour; }
    std::uint32_t GetMaxLineSize() const { return maxLineSize; }
    std::uint32_t GetMaxLines() const { return maxLines; }
    bool IsScrollable() const { return scrollable; }
    std::uint32_t GetScrollVisibleChars() const { return scrollVisibleChars; }

private:
    void ReleaseFont();

    std::string text;
    bool translate = true;
    std::int32_t font = -1;
    bool shadow = true;
    CColor shadowColour{0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t maxLineSize = kNoWrapLineSize;
    std::uint32_t maxLines = 200;
    bool scrollable = false;
    std::uint32_t scrollVisibleChars = 6;
};

class CLabel : public CControl {
public:
    static constexpr float kMarqueeStep = 0.15f;
    static constexpr std::int32_t kMarqueeGap = 5;

    using CControl::CControl;
    ~CLabel() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_LABEL; }
    void InitFromDef(CControlDef* definition) override;
    void Update(float dt) override;
    void Render() override;
    void ReadProperties(const DefinitionBlock::CDefNodeRef& block) override;

    void SetText(const std::string& value, bool translate);
    void SetTextW(const std::u16string& value);
    void SetTextN(const char* value, std::int32_t count);
    // False when the font could not be loaded; the default font draws then.
    bool SetFont(const std::string& fontName);
    void SetFontHandle(std::int32_t handle);
    void Relayout();
    void UpdateSize();

    const std::u16string& GetText() const { return text; }
    const std::u16string& GetWindowText() const { return windowText; }
    const Engine::CTextTagSpanMap& GetTags() const { return tags; }
    std::int32_t GetFont() const { return font; }
    // The held font, else the manager's default.
    std::int32_t GetDrawFont() const;
    void SetMaxLineSize(std::uint32_t value) { maxLineSize = value; }
    void SetMaxLines(std::uint32_t value) { maxLines = value; }
    void SetScrollable(bool value, std::uint32_t visibleChars)
    {
        scrollable = value;
        scrollVisibleChars = visibleChars;
    }
    void SetShadow(bool value, const CColor& colour)
    {
        shadow = value;
        shadowColour = colour;
    }

private:
    void ReleaseFont();
    void UpdateMarquee(float dt);
    const std::u16string& ShownText() const { return scrollable ? windowText : text; }

    std::u16string text;
    std::u16string windowText;
    CColor shadowColour{0.0f, 0.0f, 0.0f, 1.0f};
    float marqueeTimer = 0.0f;
    std::int32_t font = -1;
    std::uint32_t maxLineSize = kNoWrapLineSize;
    std::uint32_t maxLines = 200;
    std::uint32_t scrollVisibleChars = 6;
    std::int32_t marqueePosition = 0;
    bool shadow = true;
    bool scrollable = false;
    Engine::CTextTagSpanMap tags;
};

} // namespace GUI
