/*
 * Checks a text table that is filled from UTF-16 files of paired key and text lines and looked up
 * by narrow keys. The fixture's cases write loose files or a pack into a data folder, then load
 * them by file name or by language number; the plain cases need no files. The last cases cover
 * putting a number into a text and cutting the result to length.
 */
#include "core/TextTable.h"
#include "tests/core/defs/DefTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-16 LE bytes of the text, with the byte-order mark unless told otherwise.
std::string Utf16(const std::u16string& text, bool mark = true)
{
    std::string bytes;
    if (mark)
        bytes += "\xFF\xFE";
    for (char16_t unit : text) {
        // Low byte first whatever the host's byte order: U+4E2D becomes 2D 4E.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

using TextTableFiles = DataFolderTest;

} // namespace

TEST_F(TextTableFiles, PairsOfLinesWithEmptyLinesSkipped)
{
    // The empty line after TEXT_A costs that key its text, so TEXT_B is still read as a key and
    // not as TEXT_A's text.
    WriteLoose("Text/English/Game.txt", Utf16(u"TEXT_A\r\n\r\nTEXT_B\r\nHello\r\n\n\nTEXT_C\nLast line without end"));
    WriteLoose("Text/English/Menu.txt", Utf16(u"TEXT_D\nNo mark", false));
    WriteLoose("Text/English/Tips.txt", std::string("\xFF\xFE\x41", 3)); // a mark and half a unit
    CTextTable table;
    table.LoadTextFile("Text/English/", "Text/English/", "Game.txt");
    table.LoadTextFile("Text/English/", "Text/English/", "Menu.txt");
    table.LoadTextFile("Text/English/", "Text/English/", "Tips.txt");
    table.LoadTextFile("Text/English/", "Text/English/", "Absent.txt");
    EXPECT_EQ(table.GetText("TEXT_A"), u"TEXT_A");
    EXPECT_EQ(table.GetText("TEXT_B"), u"Hello");
    EXPECT_EQ(table.GetText("TEXT_C"), u"Last line without end");
    EXPECT_EQ(table.GetText("TEXT_D"), u"TEXT_D");
    // Only TEXT_B and TEXT_C count: the unmarked, cut and absent files add nothing, and neither do
    // the failed lookups above.
    EXPECT_EQ(table.GetCount(), 2u);
}

TEST(TextTable, MissingKeysComeBackThroughTheCodePage)
{
    CTextTable table;
    EXPECT_EQ(table.GetText("TEXT_\x80\xE9"), u"TEXT_\u20AC\u00E9");
    EXPECT_EQ(table.GetText(nullptr), u"");
}

TEST(TextTable, WideToNarrowUsesWindows1252)
{
    // U+0081 has no character in Windows-1252 and keeps its value, while U+0080 becomes an
    // underscore because byte 80 belongs to the euro sign.
    const std::u16string wide = u"A\u00E9\u20AC\u0081\u4E2D\u0080";
    // Old content shows that the result replaces the string instead of being appended.
    std::string narrow = "leftover";
    WideToNarrow(wide.data(), wide.size(), narrow);
    EXPECT_EQ(narrow, std::string("A\xE9\x80\x81__"));

}

TEST_F(TextTableFiles, KeysOutsideTheCodePageGetUnderscores)
{
    // The key is narrowed on loading, so its last character turns into a second underscore.
    WriteLoose("Text/English/Game.txt", Utf16(u"KEY_\u4E2D\nvalue\n"));
    CTextTable table;
    table.LoadTextFile("Text/English/", "Text/English/", "Game.txt");
    EXPECT_EQ(table.GetText("KEY__"), u"value");
}

TEST_F(TextTableFiles, LanguageFolderWithEnglishFallbackAndLaterFilesWinning)
{
    // The English files ship in the archives; a loose German file beats them.
    WritePack({{"Text/English/Game.txt", Utf16(u"TEXT_GAME\nGame only\nTEXT_EN\nEnglish\n")},
               {"Text/English/Menu.txt", Utf16(u"TEXT_SHARED\nMenu\n")},
               {"Text/English/Wands.txt", Utf16(u"TEXT_WAND\nWand\n", false)}});
    WriteLoose("Text/German/Game.txt", Utf16(u"TEXT_SHARED\nSpiel\nTEXT_GAME\nNur Spiel\n"));

    CTextTable german;
    EXPECT_TRUE(german.Load(2));
    EXPECT_EQ(german.GetText("TEXT_GAME"), u"Nur Spiel");
    // German has its own Game.txt: English texts are not filled in from it.
    EXPECT_EQ(german.GetText("TEXT_EN"), u"TEXT_EN");
    // Menu.txt only exists in English and is loaded after Game.txt.
    EXPECT_EQ(german.GetText("TEXT_SHARED"), u"Menu");
    // Wands.txt has no byte-order mark, so it is ignored in a pack too.
    EXPECT_EQ(german.GetText("TEXT_WAND"), u"TEXT_WAND");

    CTextTable unknown;
    // A number without a language folder still loads, from English.
    EXPECT_TRUE(unknown.Load(7));
    EXPECT_EQ(unknown.GetText("TEXT_EN"), u"English");
    EXPECT_EQ(unknown.GetText("TEXT_SHARED"), u"Menu");
    // The fallback is English although index 0 is Japanese.
    EXPECT_STREQ(CTextTable::GetLanguageFolder(-1), "English/");
    EXPECT_STREQ(CTextTable::GetLanguageFolder(0), "Japanese/");
}

TEST(TextTable, GlobalInstance)
{
    EXPECT_TRUE(CreateTextTable());
    ASSERT_NE(GetTextTable(), nullptr);
    const std::string key = "TEXT_X";
    (*GetTextTable())[key].assign(1, u'x');
    EXPECT_EQ(GetTextTable()->GetText("TEXT_X"), u"x");
    DestroyTextTable();
    EXPECT_EQ(GetTextTable(), nullptr);
    // Destroying again with no instance left must be harmless.
    DestroyTextTable();
}

TEST(TextTableNumbers, OnlyTheFirstIntegerTokenTakesTheNumberAndNothingElseIsRead)
{
    struct SCase {
        std::u16string text;
        // 64 bits hold both -2 and 4294967295.
        std::int64_t number;
        std::u16string expected;
    };
    // "%%" is passed over as a pair and stays doubled, so the d after it starts no token.
    const SCase cases[] = {
        {u"%d lives", 3, u"3 lives"},
        {u"Lives: %i", 3, u"Lives: 3"},
        {u"%ld left", 3, u"3 left"},
        {u"%u", 500, u"500"},
        {u"Reset for %u gold?", 4294967295, u"Reset for 4294967295 gold?"},
        {u"%d below", -2, u"-2 below"},
        // A stray conversion of a translation stays as it stands.
        {u"%s%s%n lives %d", 3, u"%s%s%n lives 3"},
        {u"%s medals", 5, u"%s medals"},
        {u"100%% sure: %d", 3, u"100%% sure: 3"},
        {u"%%d is not a token: %d", 3, u"%%d is not a token: 3"},
        {u"%d and %d", 3, u"3 and %d"},
        {u"%l", 3, u"%l"},
        {u"no token", 3, u"no token"},
        {u"ends in %", 3, u"ends in %"},
        {u"", 3, u""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FormatNumberText(c.text, c.number), c.expected);
}

TEST(TextTableNumbers, TheResultIsCutTo128Units)
{
    // 120 + 12 units make 132, so the cut at 128 drops "gold" but keeps the space before it.
    const std::u16string longText = std::u16string(120, u'a') + u" %d gold";
    const std::u16string formatted = FormatNumberText(longText, 123456);
    // Must stop here on failure, as substr throws when the text is shorter than 118.
    ASSERT_EQ(formatted.size(), kNumberTextUnits);
    EXPECT_EQ(formatted.substr(118), u"aa 123456 ");
    EXPECT_EQ(FormatNumberText(std::u16string(300, u'b'), 1).size(), kNumberTextUnits);
    // The limit counts units after the number is in: "7 apples" keeps four.
    EXPECT_EQ(FormatNumberText(u"%d apples", 7, 4), u"7 ap");
}
