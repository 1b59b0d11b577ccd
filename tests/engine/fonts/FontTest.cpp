/*
 * Checks the text string helpers, the loading of font files and the tag table. The font tests put
 * font bytes into a pack, start the managers with StartFonts, acquire a handle by file name and
 * compare what the font answers with the textures registered under its page names. StartFonts has
 * to run before Acquire, since it sets up the fonts, textures and fontsReady members that the
 * tests read. Fonts are released by handle, and some tests then look a name up again to see that
 * its texture is gone.
 */
#include "engine/resources/TextTags.h"
#include "tests/engine/fonts/FontTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Engine;
using namespace FontTest;

TEST(TextStrings, CopyAndAppendStayWithinTheirBuffers)
{
    struct SCase {
        const char* start;
        const char* source;
        std::int32_t size;
        bool append;
        const char* expected;
    };
    // The size is that of the whole buffer, terminator included, for appending too: "abc" plus
    // "def" at 5 leaves room for one more character and gives "abcd". A size of -1 sets no limit
    // and 0 changes nothing. A null source empties the buffer even when appending. A text that
    // already fills its size, such as "abcd" at 4, stays as it was.
    const SCase cases[] = {
        {"", "abcdef", 4, false, "abc"},   {"", "ab", 8, false, "ab"},     {"", "abcdef", -1, false, "abcdef"},
        {"xyz", nullptr, 4, false, ""},    {"xyz", "q", 0, false, "xyz"},  {"abc", "def", 5, true, "abcd"},
        {"abc", "def", -1, true, "abcdef"}, {"abc", nullptr, 5, true, ""}, {"abc", "def", 0, true, "abc"},
        {"abcd", "ef", 4, true, "abcd"},
    };
    for (const SCase& c : cases) {
        char buffer[16];
        // The filler is not zero, so a result without its own terminator would run on into Zs and
        // fail the comparison.
        std::memset(buffer, 'Z', sizeof buffer);
        std::strcpy(buffer, c.start);
        char* result = c.append ? AppendStringN(buffer, c.source, c.size) : CopyStringN(buffer, c.source, c.size);
        EXPECT_EQ(result, buffer);
        EXPECT_STREQ(buffer, c.expected) << c.start << " + " << (c.source ? c.source : "null") << " / " << c.size;
    }
    // A positive length zero-fills the rest of the buffer and touches nothing past it.
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    CopyStringN(buffer, "ab", 6);
    // A string comparison would stop at the first zero. These 8 bytes are 2 characters, 4 zeros up
    // to the size of 6, and 2 untouched Zs.
    EXPECT_EQ(std::memcmp(buffer, "ab\0\0\0\0ZZ", 8), 0);
    EXPECT_EQ(CopyStringN(nullptr, "ab", 4), nullptr);
}

TEST(TextStrings, ToWideMakesOneCodeUnitPerByte)
{
    // Starts longer than the result, so the conversion has to shrink the string as well as
    // overwrite it.
    std::u16string wide = u"longer than five";
    // Byte 0x80 becomes U+20AC, as in Windows-1252, while 0xE9 and 0x81 keep their values.
    ToWide("a\x80\xe9\x81z", 5, wide);
    EXPECT_EQ(wide, std::u16string(u"a\u20AC\u00E9\u0081z"));
    // The length alone decides the size of the result: a null source still gives five units, all
    // zero.
    ToWide(nullptr, 5, wide);
    EXPECT_EQ(wide, std::u16string(5, u'\0'));
    ToWide("abc", 0, wide);
    EXPECT_TRUE(wide.empty());
    EXPECT_EQ(ToWide("tag"), u"tag");
}

class FontLoad : public FontFixture {};

TEST_F(FontLoad, CompiledDejaVuFontHasGlyphsPagesAndTheFallback)
{
    // The next line reads the file this run writes, so a failed run has to end the test here.
    ASSERT_EQ(RunTool("fontc", std::string("'") + kDejaVuSans + "' '" + scratch.Path("Arial16.fnt") + "' --size 16"), 0);
    StartFonts({{"Fonts/Arial16.fnt", AsText(scratch.Read("Arial16.fnt"))}});
    ASSERT_TRUE(fontsReady);
    const std::int32_t handle = fonts->Acquire("Fonts/Arial16.fnt");
    ASSERT_NE(handle, -1);
    CFont* font = Font(handle);
    EXPECT_GT(font->GetLineHeight(), 16.0f);
    ASSERT_EQ(font->GetPageCount(), 1u);
    const SFontGlyph* a = font->GetGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->code, 'A');
    EXPECT_GT(a->width, 0.0f);
    EXPECT_GT(a->advance, a->width * 0.5f);
    EXPECT_LT(a->left, a->right);
    EXPECT_LE(a->right, 1.0f);
    EXPECT_NE(font->GetGlyph(0x20AC), nullptr); // the euro sign of the code page
    // A character the font lacks draws as '#'.
    EXPECT_EQ(font->GetGlyph(0x4E00), font->GetGlyph('#'));
    const std::int32_t page = font->GetTexture(0);
    ASSERT_NE(page, -1);
    // A page texture is registered as the font's name, an underscore and the page index.
    EXPECT_EQ(textures->Find("Fonts/Arial16.fnt_0"), page);
    EXPECT_EQ(font->GetCharTexture('A'), page);
    EXPECT_EQ(textures->GetTextureSize(page), std::make_pair(256u, 256u));

    // The same file with another param shares the page texture by name.
    const std::int32_t second = fonts->Acquire("Fonts/Arial16.fnt", 1);
    ASSERT_NE(second, -1);
    EXPECT_NE(second, handle);
    EXPECT_EQ(Font(second)->GetTexture(0), page);
    fonts->Release(second);
    fonts->Release(handle);
    // Two fonts held this texture, so the name is gone only if both gave up their hold.
    EXPECT_EQ(textures->Find("Fonts/Arial16.fnt_0"), -1);
}

TEST_F(FontLoad, GlyphMapKeepsTheFirstRecordAndFallsBackToHash)
{
    // A record here is code, page and advance; after the records come the page count the file
    // claims and the number of pages really stored. 'A' appears twice, so three records leave two
    // glyphs, and the advance of 5 wins over the later 9.
    StartFonts({{"Fonts/A.fnt", AsText(MakeFontFile({{'A', 0, 5.0f}, {'#', 0, 7.0f}, {'A', 0, 9.0f}}, 1, 1))},
                {"Fonts/B.fnt", AsText(MakeFontFile({{'B', 0, 5.0f}}, 1, 1))}});
    const std::int32_t a = fonts->Acquire("Fonts/A.fnt");
    const std::int32_t b = fonts->Acquire("Fonts/B.fnt");
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);
    EXPECT_EQ(Font(a)->GetGlyphCount(), 2u);
    EXPECT_FLOAT_EQ(Font(a)->GetGlyph('A')->advance, 5.0f);
    EXPECT_FLOAT_EQ(Font(a)->GetGlyph('z')->advance, 7.0f);
    // Without a '#' there is nothing to fall back to, so callers must expect null here.
    EXPECT_EQ(Font(b)->GetGlyph('z'), nullptr);
    EXPECT_EQ(Font(b)->GetCharTexture('z'), -1);
    EXPECT_FLOAT_EQ(Font(b)->GetLineHeight(), 18.0f);
    fonts->Release(a);
    fonts->Release(b);
}

TEST_F(FontLoad, PagesAreNamedByTheFontAndAMissingPageIsMinusOne)
{
    // Three pages in the file, the last one unreadable: the font loads, its last page is -1.
    Bytes file = MakeFontFile({{'#', 2, 1.0f}, {'A', 1, 1.0f}}, 3, 2);
    // Lands behind the two good pages and so becomes page 2, the one '#' is on.
    AppendPageTexture(file, 65);
    StartFonts({{"Fonts/Arial16.fnt", AsText(file)}});
    const std::int32_t handle = fonts->Acquire("Fonts/Arial16.fnt");
    ASSERT_NE(handle, -1);
    CFont* font = Font(handle);
    EXPECT_EQ(font->GetPageCount(), 3u);
    for (int page = 0; page < 2; ++page) {
        EXPECT_NE(font->GetTexture(page), -1);
        EXPECT_EQ(textures->Find(("Fonts/Arial16.fnt_" + std::to_string(page)).c_str()), font->GetTexture(page));
    }
    EXPECT_EQ(font->GetTexture(2), -1);
    // The glyph exists, but its page has no texture.
    EXPECT_EQ(font->GetCharTexture('#'), -1);
    EXPECT_EQ(font->GetTexture(99), -1);
    fonts->Release(handle);
    // Every page keeps its own name, long font names and three-digit pages included.
    EXPECT_NE(CFont::GetPageTextureName("Fonts/Arial16.fnt", 100), CFont::GetPageTextureName("Fonts/Arial16.fnt", 10));
    const std::string longName(70, 'f');
    EXPECT_NE(CFont::GetPageTextureName(longName, 1), CFont::GetPageTextureName(longName, 2));
}

TEST_F(FontLoad, BadFilesFailAndGlyphsOnMissingPagesAreMissing)
{
    Bytes truncated = MakeFontFile({{'A', 0, 1.0f}, {'B', 0, 1.0f}}, 1, 0);
    // The glyph count claims a third record the data does not hold.
    truncated[32 + 4] = 3;
    // The page of 'A' lies below the claimed count, so it is found missing only when compared with
    // the count after that has been cut.
    Bytes hugePages = MakeFontFile({{'#', 0, 1.0f}, {'A', 0x7FFFFFFF, 1.0f}}, 0xFFFFFFFFu, 1);
    Bytes wrongVersion = MakeFontFile({{'A', 0, 1.0f}}, 1, 1);
    // The rest of the file is sound, which leaves the version as the one reason to refuse it.
    wrongVersion[8] = 2;
    StartFonts({{"Fonts/Truncated.fnt", AsText(truncated)},
                {"Fonts/Version.fnt", AsText(wrongVersion)},
                {"Fonts/OutOfRange.fnt", AsText(MakeFontFile({{'#', 0, 1.0f}, {'A', 1, 3.0f}}, 1, 1))},
                {"Fonts/HugePages.fnt", AsText(hugePages)}});
    // A damaged file, a wrong version and an absent file all give -1, so the handle does not tell
    // them apart.
    EXPECT_EQ(fonts->Acquire("Fonts/Truncated.fnt"), -1);
    EXPECT_EQ(fonts->Acquire("Fonts/Version.fnt"), -1);
    EXPECT_EQ(fonts->Acquire("Fonts/Missing.fnt"), -1);

    // A glyph on page 1 of a one-page font is a missing glyph: it draws as '#'.
    const std::int32_t outOfRange = fonts->Acquire("Fonts/OutOfRange.fnt");
    ASSERT_NE(outOfRange, -1);
    EXPECT_EQ(Font(outOfRange)->GetGlyph('A'), Font(outOfRange)->GetGlyph('#'));
    EXPECT_EQ(Font(outOfRange)->GetCharTexture('A'), Font(outOfRange)->GetTexture(0));

    // A page count the file cannot hold is cut to what it can.
    const std::int32_t huge = fonts->Acquire("Fonts/HugePages.fnt");
    ASSERT_NE(huge, -1);
    EXPECT_LT(Font(huge)->GetPageCount(), 10u);
    EXPECT_NE(Font(huge)->GetTexture(0), -1);
    EXPECT_EQ(Font(huge)->GetGlyph('A'), Font(huge)->GetGlyph('#'));
    fonts->Release(outOfRange);
    fonts->Release(huge);
}

TEST_F(FontLoad, PageCountIsBoundByThePagesInTheFile)
{
    // A page is a whole compiled texture behind the font data: 64 bytes that
    // name a large texture without its levels are no page.
    Bytes bare;
    Engine::CRecordWriter writer(bare);
    for (std::uint32_t word : {6u, 4096u, 4096u, 0u, 0u, 1u, 1u, 0u})
        writer.U32(word);
    Bytes withoutLevels = MakeFontFile({{'#', 0, 1.0f}}, 3, 0);
    // Three blocks match the three pages claimed, so counting resources without checking their
    // size would accept them.
    for (int page = 0; page < 3; ++page)
        Engine::AppendResource(withoutLevels, kResourceTexture2D, bare);
    StartFonts({{"Fonts/Claims.fnt", AsText(MakeFontFile({{'#', 0, 1.0f}, {'A', 1, 1.0f}, {'B', 2, 1.0f}}, 1000, 2))},
                {"Fonts/Bare.fnt", AsText(withoutLevels)}});

    // A thousand pages named, two in the file: two pages, and glyphs beyond them are missing.
    const std::int32_t claims = fonts->Acquire("Fonts/Claims.fnt");
    ASSERT_NE(claims, -1);
    EXPECT_EQ(Font(claims)->GetPageCount(), 2u);
    EXPECT_NE(Font(claims)->GetTexture(1), -1);
    // 'A' and 'B' sit on either side of the limit: with two pages, page 1 is the last valid index
    // and page 2 is already outside.
    EXPECT_EQ(Font(claims)->GetCharTexture('A'), Font(claims)->GetTexture(1));
    EXPECT_EQ(Font(claims)->GetGlyph('B'), Font(claims)->GetGlyph('#'));

    const std::int32_t bare3 = fonts->Acquire("Fonts/Bare.fnt");
    ASSERT_NE(bare3, -1);
    EXPECT_LE(Font(bare3)->GetPageCount(), 1u);
    EXPECT_EQ(Font(bare3)->GetTexture(0), -1);
    // No page name may stay registered for a texture that could not be made.
    for (int page = 0; page < 3; ++page)
        EXPECT_EQ(textures->Find(("Fonts/Bare.fnt_" + std::to_string(page)).c_str()), -1) << page;
    fonts->Release(claims);
    fonts->Release(bare3);
}

class TextTagTable : public FontFixture {
protected:
    // Both images hold the same bytes, so tests tell them apart by name. Any other texture a tag
    // names is absent from the pack.
    void StartWithTags(const std::string& tags)
    {
        const std::string tga = TexturesTest::AsText(TexturesTest::MakeSolidTga(4, 4, 0xFF00FF00u));
        StartFonts({{"TextTags.def", tags}, {"Textures/Gold.tga", tga}, {"Textures/Key.tga", tga}});
    }
};

TEST_F(TextTagTable, TagsMapNamesToTexturesAndBorders)
{
    // The first entry leaves out *USE_BORDER, which then counts as true, and its *ALTERNATIVE
    // names an absent texture without failing the entry.
    StartWithTags("{ *TAG \"gold\" *SPRITE \"Textures/Gold.tga\" *ALTERNATIVE \"Textures/None.tga\" }\n"
                  "{ *TAG \"key\" *SPRITE \"Textures/Key.tga\" *USE_BORDER 0 }\n");
    ASSERT_TRUE(fontsReady);
    ASSERT_EQ(fonts->GetTagCount(), 2u);
    const std::int32_t gold = fonts->GetTagTexture("gold");
    EXPECT_NE(gold, -1);
    EXPECT_EQ(gold, textures->Find("Textures/Gold.tga"));
    EXPECT_EQ(fonts->GetTagTexture(u"gold"), gold);
    // With a length the name need not end there, so it can point into a longer text: 4 characters
    // of "golden" are "gold".
    EXPECT_EQ(fonts->GetTagTexture("golden", 4), gold);
    EXPECT_EQ(fonts->GetTagTexture(u"goldfish", 4), gold);
    EXPECT_TRUE(fonts->GetTagUseBorder("gold"));
    EXPECT_FALSE(fonts->GetTagUseBorder(u"key"));
    EXPECT_EQ(fonts->GetTagTexture("silver"), -1);
    // An unknown tag also reports a border; only the texture of -1 shows that it is unknown.
    EXPECT_TRUE(fonts->GetTagUseBorder("silver"));

    // A font reaches the table through its manager.
    WritePack({{"Fonts/F.fnt", AsText(MakeFontFile({{'#', 0, 1.0f}}, 1, 1))}});
    const std::int32_t font = fonts->Acquire("Fonts/F.fnt");
    ASSERT_NE(font, -1);
    EXPECT_EQ(Font(font)->GetTagTexture("gold"), gold);
    EXPECT_FALSE(Font(font)->GetTagUseBorder("key", 3));
    fonts->Release(font);

    // Shutdown also gives up the table's hold on its textures, so the name below finds nothing.
    fonts->Shutdown();
    EXPECT_EQ(fonts->GetTagCount(), 0u);
    EXPECT_EQ(textures->Find("Textures/Gold.tga"), -1);
}

TEST_F(TextTagTable, TheFirstBadEntryEndsTheTableAndFailsInit)
{
    // The bad entries are, in order, one without a sprite, one without a tag name, a repeat of "a"
    // and one whose texture is absent.
    for (const char* third : {"{ *TAG \"c\" }", "{ *SPRITE \"Textures/Key.tga\" }",
                              "{ *TAG \"a\" *SPRITE \"Textures/Key.tga\" }", "{ *TAG \"c\" *SPRITE \"Textures/No.tga\" }"}) {
        StartWithTags(std::string("{ *TAG \"a\" *SPRITE \"Textures/Gold.tga\" }\n"
                                  "{ *TAG \"b\" *SPRITE \"Textures/Key.tga\" }\n") +
                      third + "\n{ *TAG \"d\" *SPRITE \"Textures/Key.tga\" }\n");
        EXPECT_FALSE(fontsReady) << third;
        // The two entries before the bad one stay usable although start-up reports failure; "d" is
        // sound but comes after it and is not added.
        EXPECT_EQ(fonts->GetTagCount(), 2u) << third;
        EXPECT_EQ(fonts->GetTagTexture("d"), -1);
    }
}

TEST_F(TextTagTable, NoTagFileMeansNoTags)
{
    // An absent table is no error, unlike one with a bad entry.
    StartFonts({});
    EXPECT_TRUE(fontsReady);
    EXPECT_EQ(fonts->GetTagCount(), 0u);
}
