/*
 * Keeps a label's text wrapped, measured and, if asked, scrolling, and hands it to the 2D
 * primitives for drawing. A definition is read first and then copied into a label, which takes its
 * own reference on the font. The text setters end in Relayout, which parses the tags, replaces the
 * text by its wrapped form and resizes the control. The wrap limits are read at that moment, so
 * they must be set before the text. Font handles are counted references, with -1 for none.
 */
#include "gui/controls/Label.h"

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/resources/Font.h"
#include "engine/resources/FontManager.h"
#include "engine/resources/TextTags.h"
#include "gui/GUIManager.h"

#include <algorithm>

namespace GUI {

namespace {

// Null without a rasterizer, so callers test the result before they use a font.
Engine::CFontManager* Fonts()
{
    Engine::CRasterizer* rasterizer = Engine::GetRasterizer();
    return rasterizer ? rasterizer->GetFontManager() : nullptr;
}

const Engine::STextTagSpan* TagAt(const Engine::CTextTagSpanMap& tags, std::int32_t index)
{
    const auto found = tags.find(index);
    return found == tags.end() ? nullptr : &found->second;
}

} // namespace

// i scans the text, s is the start of the open line, p the latest place to cut and j the
// characters counted in the line. With "ab cd ef" and a lineSize of 5, the spaces at 2 and 5 set p
// in turn; 'e' then finds j at 6, so "ab cd" goes out, s becomes 6 and the scan resumes there,
// giving "ab cd" and "ef". output is appended to, not cleared.
bool WrapText(const char16_t* text, std::int32_t length, std::u16string& output, std::uint32_t lineSize,
              std::uint32_t maxLines, bool reparse, Engine::CTextTagSpanMap& tags)
{
    if (reparse && text)
        Engine::ParseTextTags(text, tags);
    // Just this one value turns wrapping off; 201 would wrap. With reparse the tags are filled
    // even when the result is false.
    if (lineSize == kNoWrapLineSize)
        return false;
    if (!text || length <= 0)
        return true;
    const std::int64_t n = length;
    const std::int64_t a = lineSize;
    std::int64_t i = 0;
    std::int64_t j = 0;
    std::int64_t s = 0;
    std::int64_t p = 0;
    bool hasBreak = false;
    std::uint32_t lines = 0;
    bool cutShort = false;
    while (i < n) {
        const char16_t c = text[i];
        bool lineEnd = true;
        if (j <= a) {
            bool atEnd = j == n - 1 || i == n - 1 || (j == a && !hasBreak);
            const bool forced = c == u'@' || c == u'\n';
            // The maximum with 1 keeps i from stepping back on a span of length 0.
            if (const Engine::STextTagSpan* tag = TagAt(tags, static_cast<std::int32_t>(i))) {
                // The tag counts as one character; a span past the text stops at its end.
                i = std::min(n - 1, i + std::max<std::int64_t>(tag->GetTotalLength(), 1) - 1);
                // i has moved, so the end test is repeated from the tag's last character.
                atEnd = j == n - 1 || i == n - 1;
            }
            // A later break point replaces an earlier one, so the line is cut at the last one that
            // fits.
            if ((c == u'\r' || c == u' ' || forced) && !atEnd) {
                p = i;
                hasBreak = true;
            } else if (atEnd) {
                p = i + 1;
            }
            // '@' and a newline close the line at once, so two in a row give an empty line.
            lineEnd = atEnd || forced;
            ++j;
        }
        if (lineEnd) {
            // Counted before the test: with maxLines 2 the third line ends the loop unwritten, and
            // cutShort keeps the tail below from adding it.
            if (++lines > maxLines) {
                cutShort = true;
                break;
            }
            if (p == s && !hasBreak)
                p = i - 1;
            // A cut must move on, or the same line would be cut forever.
            if (p <= s && !hasBreak)
                p = std::min(n, s + 1);
            output.append(text + s, text + p);
            output.push_back(u'\n');
            // After a break point the next line starts one past it, which drops that character; a
            // hard cut drops nothing.
            s = hasBreak ? p + 1 : p;
            i = p;
            j = 0;
            hasBreak = false;
        }
        ++i;
    }
    // A cut that leaves one character steps past it; it still gets its line.
    if (!cutShort && s < n && lines < maxLines) {
        output.append(text + s, text + n);
        output.push_back(u'\n');
    }
    return true;
}

CLabelDef::~CLabelDef() { ReleaseFont(); }

// Going back to -1 makes a repeated call harmless, as both Read and the destructor come here.
// Without a font manager the handle is just forgotten.
void CLabelDef::ReleaseFont()
{
    if (font != -1) {
        if (Engine::CFontManager* fonts = Fonts())
            fonts->Release(font);
        font = -1;
    }
}

void CLabelDef::Read(const DefinitionBlock::CDefNodeRef& block)
{
    CControlDef::Read(block);
    // A repeated Read must give back the earlier font before it acquires another.
    ReleaseFont();
    text = block.GetString("TEXT", "");
    translate = block.GetBool("TRANSLATE", true);
    // Without a name font stays -1, and labels made from this definition draw in the manager's
    // default font.
    const std::string fontName = block.GetString("FONT", "");
    if (!fontName.empty())
        if (Engine::CFontManager* fonts = Fonts())
            font = fonts->Acquire(fontName.c_str());
    shadow = block.GetBool("SHADOW", true);
    shadowColour = CColor(block.GetFloat("SHADOW_COLOR_R", 0.0f), block.GetFloat("SHADOW_COLOR_G", 0.0f),
                          block.GetFloat("SHADOW_COLOR_B", 0.0f), block.GetFloat("SHADOW_COLOR_A", 1.0f));
    maxLineSize = block.GetUInt("MAX_LINE_SIZE", kNoWrapLineSize);
    maxLines = block.GetUInt("MAX_LINES", 200);
    scrollable = block.GetBool("SCROLLABLE", false);
    scrollVisibleChars = block.GetUInt("SCROLL_VISIBLE_CHARS", 6);
}

CLabel::~CLabel() { ReleaseFont(); }

void CLabel::ReleaseFont()
{
    if (font != -1) {
        if (Engine::CFontManager* fonts = Fonts())
            fonts->Release(font);
        font = -1;
    }
}

std::int32_t CLabel::GetDrawFont() const
{
    if (font != -1)
        return font;
    return GetManager() ? GetManager()->GetDefaultFont() : -1;
}

// A definition of another kind sets up the base part alone and leaves the label's own fields as
// they were.
void CLabel::InitFromDef(CControlDef* definition)
{
    CControl::InitFromDef(definition);
    auto* labelDef = dynamic_cast<CLabelDef*>(definition);
    if (!labelDef)
        return;
    ReleaseFont();
    // Takes a separate reference, so the label still holds the font after the definition has
    // released its own.
    SetFontHandle(labelDef->GetFont());
    maxLineSize = labelDef->GetMaxLineSize();
    maxLines = labelDef->GetMaxLines();
    shadow = labelDef->HasShadow();
    shadowColour = labelDef->GetShadowColor();
    scrollable = labelDef->IsScrollable();
    scrollVisibleChars = labelDef->GetScrollVisibleChars();
    // Comes last because laying out the text reads the font and the limits set above.
    SetText(labelDef->GetText(), labelDef->Translates());
}

// With translate, value is a key into the text table; when there is no table the key itself is
// shown.
void CLabel::SetText(const std::string& value, bool translate)
{
    if (translate) {
        const CTextTable* table = GetTextTable();
        text = table ? table->GetText(value.c_str()) : Engine::ToWide(value.c_str());
    } else {
        Engine::ToWide(value.data(), static_cast<std::int32_t>(std::min<std::size_t>(value.size(), INT32_MAX)),
                       text);
    }
    Relayout();
}

void CLabel::SetTextW(const std::u16string& value)
{
    text = value;
    Relayout();
}

void CLabel::SetTextN(const char* value, std::int32_t count)
{
    // A null value or a negative count is passed on as length 0.
    Engine::ToWide(value, value ? std::max(count, 0) : 0, text);
    Relayout();
}

bool CLabel::SetFont(const std::string& fontName)
{
    ReleaseFont();
    if (Engine::CFontManager* fonts = Fonts())
        font = fonts->Acquire(fontName.c_str());
    // The wrap counts characters, not widths, so a new font changes the size but not the line
    // breaks.
    UpdateSize();
    return font != -1;
}

// The handle is kept only if the manager grants a reference; otherwise font stays -1 and the
// default font draws.
void CLabel::SetFontHandle(std::int32_t handle)
{
    ReleaseFont();
    if (handle != -1)
        if (Engine::CFontManager* fonts = Fonts(); fonts && fonts->AddRef(handle) > 0)
            font = handle;
    UpdateSize();
}

void CLabel::Relayout()
{
    // WrapText is called without reparse and finds tags by position, so the spans must match the
    // unwrapped text before the call.
    tags.clear();
    Engine::ParseTextTags(text.c_str(), tags);
    std::u16string wrapped;
    if (WrapText(text.c_str(), static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX)), wrapped,
                 maxLineSize, maxLines, false, tags)) {
        text = std::move(wrapped);
        // The wrap moved characters: the spans must name the wrapped text's.
        tags.clear();
        Engine::ParseTextTags(text.c_str(), tags);
    }
    UpdateSize();
}

void CLabel::UpdateSize()
{
    CVector2 measured;
    if (Engine::CFontManager* fonts = Fonts())
        if (const Engine::CFont* drawFont = fonts->GetResource(GetDrawFont())) {
            const std::u16string& shown = ShownText();
            measured = drawFont->MeasureText(CVector2(1.0f, 1.0f), shown.c_str(),
                                             static_cast<std::int32_t>(std::min<std::size_t>(shown.size(), INT32_MAX)),
                                             tags);
        }
    // Starting from the target size lets an axis without its auto-size flag keep the size it has.
    CVector2 result = GetTargetState().size;
    if (GetFlags() & CONTROL_AUTO_SIZE_X)
        result.x = measured.x;
    if (GetFlags() & CONTROL_AUTO_SIZE_Y)
        result.y = measured.y;
    SetContentSize(result);
}

void CLabel::Update(float dt)
{
    CControl::Update(dt);
    // A hidden label stands still and later goes on from the same character.
    if (scrollable && IsVisible())
        UpdateMarquee(dt);
}

// Shows a window that moves one character per step over the text and a gap of spaces, joined into
// a ring. Ten characters and the gap of 5 make a ring of 15; with 6 visible, position 12 shows
// three spaces and then the first three characters. Text that fits the window does not move.
void CLabel::UpdateMarquee(float dt)
{
    if (text.size() <= scrollVisibleChars) {
        windowText = text;
        return;
    }
    marqueeTimer += dt;
    if (marqueeTimer < kMarqueeStep)
        return;
    const std::u16string loop = text + std::u16string(kMarqueeGap, u' ');
    // The position is kept when the text changes, so the modulo brings it back into a shorter
    // ring.
    const std::size_t start = static_cast<std::size_t>(marqueePosition) % loop.size();
    windowText.clear();
    for (std::size_t k = 0; k < scrollVisibleChars; ++k)
        windowText.push_back(loop[(start + k) % loop.size()]);
    UpdateSize();
    marqueePosition = static_cast<std::int32_t>((start + 1) % loop.size());
    // Reset rather than reduced by the step, so one update moves the text by at most one
    // character, however long dt was.
    marqueeTimer = 0.0f;
}

void CLabel::Render()
{
    if (!IsDrawn())
        return;
    if (Engine::CRasterizer* rasterizer = Engine::GetRasterizer())
        if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D()) {
            const CColor& colour = GetAbsoluteColor();
            // The shadow fades with the text: a label alpha of 0.5 halves all four components.
            const CColor shade(shadowColour.r * colour.a, shadowColour.g * colour.a, shadowColour.b * colour.a,
                               shadowColour.a * colour.a);
            primitives->AddTextW(0, GetAbsolutePosition(), GetAbsoluteScale(), GetAbsoluteRotation(),
                                 ShownText().c_str(), GetDrawFont(), colour, shadow, shade, CVector2(1.4f, 1.4f), -1,
                                 tags);
        }
    CControl::Render();
}

void CLabel::ReadProperties(const DefinitionBlock::CDefNodeRef& block)
{
    CControl::ReadProperties(block);
    UpdateSize();
}

} // namespace GUI
