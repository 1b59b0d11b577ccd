/*
 * Keeps a bounded log of text rows and draws it from the bottom edge upwards. AddLine and
 * AddColoredLine break incoming text up through Pieces, give the pieces a colour and store them at
 * the front of a shared deque, where index 0 is the newest row. Render walks that deque from the
 * front and moves up one line per row. The definition and the console hold their fonts by separate
 * counted references, with -1 for none; InitFromDef takes over the definition's font, row limit
 * and wrap width.
 */
#include "gui/controls/Console.h"

#include "core/math/MathUtils.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/draw2d/TextLayout.h"
#include "engine/resources/Font.h"
#include "engine/resources/FontManager.h"
#include "gui/GUIManager.h"
#include "gui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

Engine::CFontManager* Fonts()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetFontManager() : nullptr;
}

// The handle goes back to -1 even when no font manager can be reached, so a repeated call, such as
// Read followed by the destructor, releases nothing twice.
void ReleaseFontHandle(std::int32_t& handle)
{
    if (handle != -1) {
        if (Engine::CFontManager* fonts = Fonts())
            fonts->Release(handle);
        handle = -1;
    }
}

std::int32_t ClampedLength(const std::u16string& text)
{
    return static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
}

// Pieces between newlines; a newline at the end closes the last piece.
std::vector<std::u16string> SplitLines(const std::u16string& text)
{
    std::vector<std::u16string> pieces;
    std::size_t start = 0;
    // "a\n\nb\n" gives "a", "" and "b": start reaches the size after the last newline, so no empty
    // piece follows. Empty text gives no pieces.
    while (start < text.size()) {
        const std::size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

} // namespace

CConsoleDef::~CConsoleDef() { ReleaseFont(); }

void CConsoleDef::ReleaseFont() { ReleaseFontHandle(font); }

void CConsoleDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // A second Read would otherwise overwrite the handle and lose its reference; without a FONT
    // key the font stays at -1.
    ReleaseFont();
    const std::string fontName = block.GetString("FONT", "");
    if (!fontName.empty())
        if (Engine::CFontManager* fonts = Fonts())
            font = fonts->Acquire(fontName.c_str());
    lines = block.GetUInt("LINES", 16);
    columns = block.GetUInt("COLUMNS", 32);
}

CConsole::~CConsole() { ReleaseFont(); }

void CConsole::ReleaseFont() { ReleaseFontHandle(font); }

std::int32_t CConsole::GetDrawFont() const
{
    if (font != -1)
        return font;
    return manager ? manager->GetDefaultFont() : -1;
}

void CConsole::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    const auto* consoleDef = dynamic_cast<const CConsoleDef*>(definition);
    if (!consoleDef)
        return;
    ReleaseFont();
    // The console takes a reference of its own, so its font does not depend on the definition
    // staying alive. If AddRef returns no positive count, font stays -1 and GetDrawFont uses the
    // manager's default.
    if (consoleDef->GetFont() != -1)
        if (Engine::CFontManager* fonts = Fonts(); fonts && fonts->AddRef(consoleDef->GetFont()) > 0)
            font = consoleDef->GetFont();
    // No rows at all would leave nothing to drop the oldest from.
    lines = std::max<std::uint32_t>(consoleDef->GetLines(), 1);
    columns = consoleDef->GetColumns();
}

CColor CConsole::PaletteColor(std::int32_t index)
{
    static const CColor kPalette[kPaletteSize] = {
        {0.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 0.5f, 0.125f, 1.0f},
        {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f, 1.0f},
    };
    return kPalette[std::clamp(index, 0, kPaletteSize - 1)];
}

std::vector<std::u16string> CConsole::Pieces(const std::u16string& text) const
{
    std::u16string wrapped;
    Engine::CTextTagSpanMap tags;
    if (WrapText(text.c_str(), ClampedLength(text), wrapped, columns, lines, false, tags))
        return SplitLines(wrapped);
    return SplitLines(text);
}

void CConsole::MakeRoom()
{
    if (rows.size() >= lines && !rows.empty())
        rows.pop_back();
}

void CConsole::AddRow(const SConsoleSegment& segment)
{
    // Making room comes before the push: with a limit of 16 and 16 rows held, the oldest goes
    // first and the new row brings the count back to 16.
    MakeRoom();
    rows.push_front(ConsoleRow{segment});
}

void CConsole::AppendToNewest(const SConsoleSegment& segment)
{
    MakeRoom();
    if (!rows.empty())
        rows.front().push_back(segment);
}

void CConsole::AddLine(std::int32_t colourIndex, const std::u16string& text)
{
    const CColor colour = PaletteColor(colourIndex);
    // Pieces go in reading order and each is pushed to the front, so the last one is the newest
    // row and is drawn lowest; the text then reads downwards.
    for (std::u16string& piece : Pieces(text))
        AddRow({colourIndex, colour, std::move(piece)});
}

void CConsole::AddColoredLine(std::int32_t colourIndex, const std::u16string& prefix, const CColor& prefixColour,
                              const std::u16string& text)
{
    // The row has to exist first, because AppendToNewest extends whatever row is at the front.
    AddRow({colourIndex, prefixColour, prefix});
    const CColor colour = PaletteColor(colourIndex);
    for (std::u16string& piece : Pieces(text))
        AppendToNewest({colourIndex, colour, std::move(piece)});
}

void CConsole::Render()
{
    if (!IsDrawn())
        return;
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    Engine::CPrimitives2D* primitives = rasterizer ? rasterizer->GetPrimitives2D() : nullptr;
    if (primitives) {
        const std::int32_t drawFont = GetDrawFont();
        Engine::CFontManager* fonts = Fonts();
        const Engine::CFont* loaded = fonts ? fonts->GetResource(drawFont) : nullptr;
        const float lineHeight = loaded ? loaded->GetLineHeight() : kFallbackLineHeight;
        const CVector2& absScale = GetAbsoluteScale();
        const float absRotation = GetAbsoluteRotation();
        const float radians = DegToRad(absRotation);
        const float up = -lineHeight * absScale.y;
        // The upward offset of one line, turned by the control's rotation: at 0 degrees, line
        // height 20 and scale 1 it is (0, -20). With the bottom edge at y 200 the newest row
        // starts at 160 and the next at 140.
        const CVector2 step(-up * std::sin(radians), up * std::cos(radians));
        CVector2 start =
            ComputeAnchoredPosition(BOTTOM_LEFT, GetAbsolutePosition(), absRotation, GetSize(), absScale) +
            step * 2.0f;
        const CColor& absColour = GetAbsoluteColor();
        const CColor shade(0.0f, 0.0f, 0.0f, absColour.a);
        for (const ConsoleRow& row : rows) {
            // A copy, so the advance along one row does not shift the start of the rows above it.
            CVector2 pen = start;
            for (const SConsoleSegment& segment : row) {
                primitives->AddTextW(2, pen, absScale, absRotation, segment.text.c_str(), drawFont,
                                     absColour.Modulate(segment.colour), false, shade, CVector2(1.0f, 1.0f), -1);
                pen.x += primitives->MeasureText(segment.text.c_str(), ClampedLength(segment.text), absScale,
                                                 drawFont).x;
            }
            start += step;
        }
    }
    CControl::Render();
}

} // namespace GUI
