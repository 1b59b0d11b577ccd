#pragma once
// A scrolling text log drawn upwards from its bottom-left corner: lines in
// one of five palette colours, optionally behind a prefix in a colour of its
// own, word-wrapped to a number of characters; when the console holds its
// most rows the oldest goes.

#include "core/math/Color.h"
#include "gui/Control.h"
#include "gui/ControlDef.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace GUI {

class CConsoleDef : public CControlDef {
public:
    using CControlDef::CControlDef;
    ~CConsoleDef() override;

    EGUIControlType GetType() const override { return CONTROL_TYPE_CONSOLE; }
    void Read(const DefinitionBlock::CDefNodeRef& block) override;

    std::int32_t GetFont() const { return font; }
    std::uint32_t GetLines() const { return lines; }
    std::uint32_t GetColumns() const { return columns; }

private:
    void ReleaseFont();

    std::int32_t font = -1;
    std::uint32_t lines = 16;
    std::uint32_t columns = 32;
};

struct SConsoleSegment {
    std::int32_t colourIndex = 0;
    CColor colour;
    std::u16string text;
};

using ConsoleRow = std::vector<SConsoleSegment>;

class CConsole : public CControl {
public:
    static constexpr std::int32_t kPaletteSize = 5;
    static constexpr float kFallbackLineHeight = 20.0f;

    using CControl::CControl;
    ~CConsole() override;

    EGUIControlType GetControlType() const override { return CONTROL_TYPE_CONSOLE; }
    void InitFromDef(CControlDef* definition) override;
    void Render() override;

    // Every wrapped line of the text becomes a row of its own.
    void AddLine(std::int32_t colourIndex, const std::u16string& text);
    // One row: the prefix, then every wrapped piece of the text beside it.
    void AddColoredLine(std::int32_t colourIndex, const std::u16string& prefix, const CColor& prefixColour,
                        const std::u16string& text);
    void Clear() { rows.clear(); }

    // The palette colour; an index outside it is clamped into it.
    static CColor PaletteColor(std::int32_t index);

    // Newest first.
    const std::deque<ConsoleRow>& GetRows() const { return rows; }
    std::uint32_t GetLines() const { return lines; }
    std::uint32_t GetColumns() const { return columns; }
    // The console's own font, else the manager's default.
    std::int32_t GetDrawFont() const;

private:
    void ReleaseFont();
    // The text wrapped (or, with wrapping off, split at its newlines).
    std::vector<std::u16string> Pieces(const std::u16string& text) const;
    void MakeRoom();
    void AddRow(const SConsoleSegment& segment);
    void AppendToNewest(const SConsoleSegment& segment);

    std::uint32_t lines = 16;
    std::uint32_t columns = 32;
    std::deque<ConsoleRow> rows;
    std::int32_t font = -1;
};

} // namespace GUI
