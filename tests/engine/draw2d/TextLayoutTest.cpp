// Tag matching, measuring and layout against a small font made in memory
// (line height 20; see Draw2DTestUtil.h for its glyphs).

#include "engine/draw2d/TextLayout.h"
#include "engine/resources/Font.h"
#include "engine/resources/TextTags.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

CTextTagSpanMap Parse(const std::u16string& text)
{
    CTextTagSpanMap tags;
    ParseTextTags(text.c_str(), tags);
    return tags;
}

class TextLayoutTest : public Draw2DTest::CDraw2DFixture {
protected:
    // The record whose glyph is the character's (the layout sorts by page).
    const SGlyphQuad* Find(std::uint16_t code) const
    {
        for (const SGlyphQuad& quad : quads)
            if (quad.glyph && quad.glyph->code == code)
                return &quad;
        return nullptr;
    }
    std::size_t TagRecords() const
    {
        std::size_t count = 0;
        for (const SGlyphQuad& quad : quads)
            count += quad.glyph == nullptr;
        return count;
    }

    CGlyphQuadArray quads;
};

} // namespace

TEST(TextTags, MatchingNeedsBothDelimitersAndANameInsideTheText)
{
    struct SCase {
        const char16_t* text;
        STextTagSpan span;
    };
    const SCase cases[] = {
        {u"<%KEY%>", {3, 2, 2}},
        {u"<%KEY%> and more", {3, 2, 2}},
        {u"<%A%>", {1, 2, 2}},
        {u"<%%>", {0, 0, 0}},     // not longer than the two delimiters
        {u"<%%>x", {0, 2, 2}},    // an empty name, which parsing ignores
        {u"<%KEY", {0, 0, 0}},    // no closing at all
        {u"<%KEY%", {0, 0, 0}},   // the closing cut after its first character
        {u"<%KEY%x>", {0, 0, 0}}, // a wrong second character
        {u"x<%KEY%>", {0, 0, 0}}, // not at the start
        {u"", {0, 0, 0}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MatchTextTag(c.text), c.span) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(MatchTextTag(nullptr), (STextTagSpan{}));

    CTextTagSpanMap tags = Parse(u"a<%KEY%>b<%%>c<%GEM%>");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags.at(1), (STextTagSpan{3, 2, 2}));
    EXPECT_EQ(tags.at(14), (STextTagSpan{3, 2, 2}));
    // A text that ends inside a tag holds none there.
    EXPECT_TRUE(Parse(u"ab<%KEY%").empty());
    // A tag is usable only when it ends within the drawn length: "<%KEY%>" at
    // 1 takes 7 characters and ends at 8.
    const CTextTagSpanMap one = Parse(u"x<%KEY%>y");
    struct SUse {
        std::int32_t index, length;
        bool usable;
    };
    for (const SUse& u : {SUse{1, 9, true}, SUse{1, 8, true}, SUse{1, 7, false}, SUse{1, 0, false}, SUse{0, 9, false}})
        EXPECT_EQ(FindUsableTag(one, u.index, u.length) != nullptr, u.usable) << u.index << " within " << u.length;
    EXPECT_EQ(FindUsableTag(one, 1, 8), &one.at(1));
    // The map is not cleared first.
    ParseTextTags(u"<%GEM%>", tags);
    EXPECT_EQ(tags.size(), 3u);
}

TEST_F(TextLayoutTest, MeasuresLinesTagsAndScale)
{
    const CFont& face = Font();
    const CTextTagSpanMap none;
    struct SCase {
        std::u16string text;
        float scaleX, scaleY;
        float width, height;
    };
    const SCase cases[] = {
        {u"AB\nC", 1, 1, 18, 40},         // max(10 + 8, 9), two lines
        {u"C\nAB", 1, 1, 18, 40},
        {u"AB\n", 1, 1, 18, 40},          // a trailing newline counts a line
        {u"", 1, 1, 0, 20},
        {u"A B", 2, 0.5f, 44, 10},        // a space moves by its advance
        {u"AQ", 1, 1, 21, 20},            // a missing character measures as '#'
        {u"x<%KEY%>y", 1, 1, 26, 20},     // 6 + 8 + '<' 3 + '>' 3 + 6
        {u"x<%GEM%>y", 1, 1, 30.1f, 20},  // 6 + 1.1 * (10 + 1) + 3 + 3 + 6
        {u"x<%NONE%>y", 1, 1, 18, 20},    // an unknown tag adds no picture
    };
    for (const SCase& c : cases) {
        const CVector2 size = face.MeasureText(CVector2(c.scaleX, c.scaleY), c.text.c_str(), -1, Parse(c.text));
        EXPECT_NEAR(size.x, c.width, 1e-4f) << std::string(c.text.begin(), c.text.end());
        EXPECT_NEAR(size.y, c.height, 1e-4f) << std::string(c.text.begin(), c.text.end());
    }
    // The 8-bit form reads bytes as codes, with the same tags.
    const std::string narrow = "x<%KEY%>y";
    EXPECT_FLOAT_EQ(face.MeasureText(CVector2(1, 1), narrow.c_str(), -1, Parse(ToWide(narrow.c_str()))).x, 26.0f);
    // Through the command buffer: no tags, and (0, 0) for a font it does not hold.
    EXPECT_FLOAT_EQ(primitives->MeasureText(u"AB\nC", -1, CVector2(1, 1), font).y, 40.0f);
    EXPECT_FLOAT_EQ(primitives->MeasureTextA("AB", 1, CVector2(1, 1), font).x, 10.0f);
    EXPECT_FLOAT_EQ(primitives->MeasureTextA("AB", 99, CVector2(1, 1), font).x, 18.0f);
    const CVector2 missing = primitives->MeasureTextA("AB", -1, CVector2(1, 1), font + 100);
    EXPECT_EQ(missing.x, 0.0f);
    EXPECT_EQ(missing.y, 0.0f);
}

TEST_F(TextLayoutTest, LaysOutLinesFromTheAnchoredStartPoint)
{
    const CFont& face = Font();
    struct SExpected {
        std::uint16_t code;
        float x, y;
    };
    struct SCase {
        const char* name;
        std::int32_t align;
        float rotation;
        std::vector<SExpected> records;
    };
    // "AB\nC" measures 18 x 40; the first baseline lies one line (20) below
    // the start point; A has offsets (1, 9), B (0, 9), C (2, 11).
    const SCase cases[] = {
        {"top-left", 0, 0, {{'A', 101, 61}, {'B', 110, 61}, {'C', 102, 79}}},
        {"top-right", 1, 0, {{'A', 83, 61}, {'B', 92, 61}, {'C', 84, 79}}},
        {"bottom-left", 2, 0, {{'A', 101, 21}, {'B', 110, 21}, {'C', 102, 39}}},
        {"bottom-right", 3, 0, {{'A', 83, 21}, {'B', 92, 21}, {'C', 84, 39}}},
        {"centre", 4, 0, {{'A', 92, 41}, {'B', 101, 41}, {'C', 93, 59}}},
        {"unknown align as top-left", 9, 0, {{'A', 101, 61}, {'B', 110, 61}, {'C', 102, 79}}},
        // Right is down the screen, down is to the left: lines stack leftwards.
        {"rotated 90", 0, 90, {{'A', 89, 51}, {'B', 89, 60}, {'C', 71, 52}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        face.LayoutText(c.align, CVector2(100, 50), CVector2(1, 1), c.rotation, u"AB\nC", -1, quads, {});
        ASSERT_EQ(quads.size(), 3u);
        for (const SExpected& e : c.records) {
            const SGlyphQuad* quad = Find(e.code);
            ASSERT_NE(quad, nullptr);
            EXPECT_NEAR(quad->originX, e.x, 1e-3f) << char(e.code);
            EXPECT_NEAR(quad->originY, e.y, 1e-3f) << char(e.code);
            EXPECT_EQ(quad->texture, face.GetTexture(quad->glyph->page));
        }
    }
    // Rotated, the width vector points down and the height vector left.
    const SGlyphQuad* a = Find('A');
    EXPECT_NEAR(a->widthX, 0.0f, 1e-4f);
    EXPECT_NEAR(a->widthY, 8.0f, 1e-4f);
    EXPECT_NEAR(a->heightX, -10.0f, 1e-4f);
    EXPECT_NEAR(a->heightY, 0.0f, 1e-4f);

    // Sorted by page texture, each page's records in their order of writing.
    face.LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0, u"BACBA", -1, quads, {});
    ASSERT_EQ(quads.size(), 5u);
    for (std::size_t i = 1; i < quads.size(); ++i)
        EXPECT_LE(static_cast<std::uint32_t>(quads[i - 1].texture), static_cast<std::uint32_t>(quads[i].texture));
    std::vector<float> pageOneX;
    for (const SGlyphQuad& quad : quads)
        if (quad.glyph->page == 1)
            pageOneX.push_back(quad.originX);
    EXPECT_EQ(pageOneX, (std::vector<float>{0.0f, 27.0f})); // the two Bs, left to right
}

TEST_F(TextLayoutTest, ThinGlyphsScaleAndTheEightBitForm)
{
    const CFont& face = Font();
    face.LayoutText(0, CVector2(0, 0), CVector2(2, 3), 0, "A x", -1, quads, {});
    ASSERT_EQ(quads.size(), 3u);
    const SGlyphQuad* space = Find(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_FLOAT_EQ(space->widthX, 1.5f) << "a glyph of width 0 still gets a quad";
    EXPECT_FLOAT_EQ(space->heightY, 1.5f);
    EXPECT_FLOAT_EQ(space->originX, 20.0f);
    EXPECT_FLOAT_EQ(Find('x')->originX, 28.0f) << "the space moved the pen by its advance";
    EXPECT_FLOAT_EQ(Find('A')->originY, 60.0f - 27.0f);
    EXPECT_FLOAT_EQ(Find('A')->widthX, 16.0f);

    // A byte above 127 is a code of its own; one the font lacks draws '#'.
    face.LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0, "\xE9", -1, quads, {});
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].glyph->code, '#');
    // The layout keeps the array's capacity from one text to the next.
    quads.reserve(64);
    const auto* before = quads.data();
    face.LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0, "ABCABC", -1, quads, {});
    EXPECT_EQ(quads.data(), before);
}

TEST_F(TextLayoutTest, TagsBecomeOnePictureEach)
{
    const CFont& face = Font();
    const std::u16string text = u"x<%KEY%>y";
    face.LayoutText(0, CVector2(100, 50), CVector2(1, 1), 0, text.c_str(), -1, quads, Parse(text));
    ASSERT_EQ(quads.size(), 3u);
    ASSERT_EQ(TagRecords(), 1u);
    const SGlyphQuad* tag = nullptr;
    for (const SGlyphQuad& quad : quads)
        if (!quad.glyph)
            tag = &quad;
    EXPECT_EQ(tag->texture, face.GetTagTexture(u"KEY", 3));
    EXPECT_FLOAT_EQ(tag->originX, 106.0f);
    EXPECT_FLOAT_EQ(tag->originY, 70.0f - 3.0f) << "three quarters above the baseline";
    EXPECT_FLOAT_EQ(tag->widthX, 8.0f);
    EXPECT_FLOAT_EQ(tag->heightY, 4.0f);
    EXPECT_FLOAT_EQ(Find('y')->originX, 114.0f);

    // With a border: a tenth of the width before it, 1.1 times its advance after.
    const std::u16string gem = u"x<%GEM%>y";
    face.LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0, gem.c_str(), -1, quads, Parse(gem));
    ASSERT_EQ(TagRecords(), 1u);
    for (const SGlyphQuad& quad : quads) {
        if (!quad.glyph) {
            EXPECT_FLOAT_EQ(quad.originX, 7.0f);
        }
    }
    EXPECT_NEAR(Find('y')->originX, 6.0f + 1.1f * 11.0f, 1e-4f);

    // A name the table lacks: a 1.5-pixel picture without texture that does not move the pen.
    const std::u16string unknown = u"x<%NONE%>y";
    face.LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0, unknown.c_str(), -1, quads, Parse(unknown));
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(Find('y')->originX, 6.0f);
    for (const SGlyphQuad& quad : quads)
        if (!quad.glyph) {
            EXPECT_EQ(quad.texture, -1);
            EXPECT_FLOAT_EQ(quad.widthX, 1.5f);
        }
}

// A text that ends inside a tag, a map made for more characters than are
// drawn, and a map that does not fit the text at all: every record is a
// character or a whole tag inside the drawn length.
TEST_F(TextLayoutTest, TagsThatDoNotEndInsideTheTextAreIgnored)
{
    const CFont& face = Font();
    struct SCase {
        const char* name;
        std::u16string text;
        std::int32_t length;
        CTextTagSpanMap tags;
        std::size_t records;
        std::size_t tagRecords;
        float width;
    };
    const std::u16string full = u"x<%KEY%>y";
    CTextTagSpanMap outsized;
    outsized[1] = STextTagSpan{100, 2, 2};
    CTextTagSpanMap negative;
    negative[0] = STextTagSpan{-5, 2, 2};
    const SCase cases[] = {
        {"ends after the closing's first character", u"ab<%KEY%", -1, Parse(u"ab<%KEY%"), 8, 0, 0},
        {"cut inside the tag by the drawn length", full, 4, Parse(full), 4, 0, 6 + 3 + 11 + 11},
        {"cut one character before the tag ends", full, 7, Parse(full), 7, 0, 0},
        {"cut just after the tag", full, 8, Parse(full), 2, 1, 6 + 8 + 3 + 3},
        {"a span longer than the text", full, -1, outsized, 9, 0, 0},
        {"a negative name length", u"<%KEY%>", -1, negative, 7, 0, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        face.LayoutText(0, CVector2(0, 0), CVector2(1, 1), 0, c.text.c_str(), c.length, quads, c.tags);
        EXPECT_EQ(quads.size(), c.records);
        EXPECT_EQ(TagRecords(), c.tagRecords);
        if (c.width > 0) {
            EXPECT_FLOAT_EQ(face.MeasureText(CVector2(1, 1), c.text.c_str(), c.length, c.tags).x, c.width);
        }
    }
}
