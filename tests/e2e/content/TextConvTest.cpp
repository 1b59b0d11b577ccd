// textconv, the content build's text step, run as the build runs it.

#include "tests/e2e/content/ContentTestUtil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds the expected file bytes by shifting, so the result doesn't depend on the host's byte
// order. Empty text still gives the two bytes of the mark.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    // Goes by code units, not characters: U+1F480 is the pair D83D DC80 and comes out as 3D D8 80
    // DC.
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

class TextConv : public ContentTest::CScratchTest {
protected:
    // The exit code of textconv on the bytes; the output lands in out.txt.
    int Convert(const std::string& source)
    {
        // Only in.txt is rewritten here. Whatever out.txt held before the call is still there when
        // the tool starts, which the refusal test relies on.
        ContentTest::WriteFile(scratch / "in.txt", source);
        return TestSupport::RunTool("textconv", TestSupport::Quote((scratch / "in.txt").string()) + " " +
                                                    TestSupport::Quote((scratch / "out.txt").string()));
    }

};

} // namespace

TEST_F(TextConv, WritesLittleEndianUtf16WithTheMark)
{
    const struct {
        const char* name;
        std::string source;
        std::u16string expected;
    } cases[] = {
        {"plain", "TEXT_A\nHello\n", u"TEXT_A\nHello\n"},
        {"blank lines between pairs", "\nTEXT_A\nOne\n\n\nTEXT_B\nTwo\n", u"\nTEXT_A\nOne\n\n\nTEXT_B\nTwo\n"},
        {"CRLF and a UTF-8 mark dropped", "\xEF\xBB\xBFTEXT_A\r\nHi\r\n", u"TEXT_A\nHi\n"},
        {"last line ended", "TEXT_A\nNo end", u"TEXT_A\nNo end\n"},
        {"two- and three-byte sequences", "TEXT_A\n\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n", u"TEXT_A\n\u00E9t\u00E9 \u20AC\n"},
        {"beyond the BMP as a surrogate pair", "TEXT_A\n\xF0\x9F\x92\x80\n", u"TEXT_A\n\U0001F480\n"},
        {"empty source", "", u""},
    };
    for (const auto& c : cases) {
        // Stops at the first failed run, as out.txt could still hold the previous case's output
        // and the comparison below would mean nothing.
        ASSERT_EQ(Convert(c.source), 0) << c.name;
        EXPECT_EQ(ContentTest::ReadFile(scratch / "out.txt"), Utf16Le(c.expected)) << c.name;
    }
}

TEST_F(TextConv, RefusesBadSourcesAndLeavesTheOldOutput)
{
    // The zero character's case passes its length, 11, because a string built from the bare
    // literal would end at the zero, after "TEXT_A\nx".
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"a lone continuation byte", "TEXT_A\n\x80\n"},
        {"a truncated sequence at the end", "TEXT_A\nab\xE2\x82"},
        {"an overlong slash", "TEXT_A\n\xC0\xAF\n"},
        {"an encoded surrogate", "TEXT_A\n\xED\xA0\x80\n"},
        {"above U+10FFFF", "TEXT_A\n\xF4\x90\x80\x80\n"},
        {"a zero character", std::string("TEXT_A\nx\0y\n", 11)},
        {"a key with a blank", "TEXT A\nHello\n"},
        {"a key without text", "TEXT_A\n\nTEXT_B\nHello\n"},
        {"a key at the end", "TEXT_A\nHello\nTEXT_B\n"},
    };
    // Written once for all cases: a source wrongly converted replaces it, so the cases after that
    // one fail this comparison too.
    ContentTest::WriteFile(scratch / "out.txt", "old");
    for (const auto& c : cases) {
        EXPECT_EQ(Convert(c.source), 1) << c.name;
        EXPECT_EQ(ContentTest::ReadFile(scratch / "out.txt"), "old") << c.name;
    }
    EXPECT_FALSE(fs::exists(scratch / "out.txt.tmp"));
}
