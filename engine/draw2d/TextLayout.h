#pragma once
// Inline picture tags ("<%" name "%>") and the records of laid-out text: one
// textured quad per drawn character or tag picture. The measure and the
// layout themselves are the font's (CFont::MeasureText, CFont::LayoutText).

#include "core/memory/MemoryManager.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Engine {

struct SFontGlyph;

// The anchor of a text block at its position; any other value is taken as 0.
enum ETextAlign : std::int32_t {
    TEXT_ALIGN_TOP_LEFT = 0,
    TEXT_ALIGN_TOP_RIGHT = 1,
    TEXT_ALIGN_BOTTOM_LEFT = 2,
    TEXT_ALIGN_BOTTOM_RIGHT = 3,
    TEXT_ALIGN_CENTRE = 4,
};

// One tag found in a string: it takes opening + name + closing characters.
struct STextTagSpan {
    std::int32_t nameLength = 0;
    std::int32_t openingLength = 0;
    std::int32_t closingLength = 0;

    std::int64_t GetTotalLength() const
    {
        return std::int64_t(openingLength) + nameLength + closingLength;
    }
    bool operator==(const STextTagSpan&) const = default;
};

// Tags by the character index at which each starts; empty when the string has none.
using CTextTagSpanMap = std::map<std::int32_t, STextTagSpan, std::less<std::int32_t>,
                                 CContainerAllocator<std::pair<const std::int32_t, STextTagSpan>>>;

struct SGlyphQuad {
    float originX = 0.0f;
    float originY = 0.0f;
    float widthX = 0.0f;
    float widthY = 0.0f;
    float heightX = 0.0f;
    float heightY = 0.0f;
    std::int32_t texture = -1;
    // The font's glyph; null for a tag picture.
    const SFontGlyph* glyph = nullptr;
};

using CGlyphQuadArray = std::vector<SGlyphQuad, CContainerAllocator<SGlyphQuad>>;

constexpr char16_t kTagOpening[] = u"<%";
constexpr char16_t kTagClosing[] = u"%>";

// The span of a tag at the first character of the zero-terminated text, or
// three zeros. The whole closing delimiter must lie inside the text.
STextTagSpan MatchTextTag(const char16_t* text);
// Adds every tag of the text with a name of at least one character; the map
// is not cleared first.
void ParseTextTags(const char16_t* text, CTextTagSpanMap& tags);

// The tag at index, when it lies wholly inside the first length characters;
// a map made for a longer string may hold tags that a shorter draw cuts.
const STextTagSpan* FindUsableTag(const CTextTagSpanMap& tags, std::int32_t index, std::int32_t length);

} // namespace Engine
