// The label against a fake font: every printable ASCII character and 0xE9
// advance 8, lines 18 high.

#include "core/TextTable.h"
#include "engine/draw2d/Commands2D.h"
#include "gui/controls/Label.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CLabel;

namespace {

// The pack entry and SetFont use this constant, but Build() spells the same path out in its layout
// text; change both together.
constexpr const char* kLabelFont = "Fonts/Label.fnt";

// Makes the font from codes 32 to 126 and 0xE9. The equal advance of 8 is what lets the tests work
// widths out as characters times 8.
std::string LabelFontFile()
{
    std::vector<FontTest::SGlyphSpec> glyphs;
    for (std::uint16_t code = 32; code < 127; ++code)
        glyphs.push_back({code, 0, 8.0f});
    glyphs.push_back({0xE9, 0, 8.0f});
    return FontTest::AsText(FontTest::MakeFontFile(glyphs, 1, 1));
}

// Provides the packed font and one label, which TearDown releases if a test leaves it set.
class GUILabel : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        WritePack({{kLabelFont, LabelFontFile()}});
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        if (label)
            label->Release();
        // Runs after each test so that a table made by one cannot translate the texts of the next.
        DestroyTextTable();
        ManagerFixture::TearDown();
    }
    // Overwrites label without releasing the old one, so a test that builds repeatedly has to
    // release it and set it to null first. A control of another kind is released here and null
    // returned.
    CLabel* Build(const std::string& keys)
    {
        GUI::CControl* control =
            GUITest::BuildTree(manager, "*TYPE \"LABEL\" *NAME \"Label\" *FONT \"Fonts/Label.fnt\" " + keys + "\n");
        label = dynamic_cast<CLabel*>(control);
        if (!label && control)
            control->Release();
        return label;
    }

    CLabel* label = nullptr;
};

// Cuts each 16-bit unit down to a char for readable messages and comparisons; it suits the ASCII
// texts used here, while higher units would lose their upper bits.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

} // namespace

TEST(GUIWrapText, BreaksCutsAndLineLimits)
{
    struct SCase {
        const char16_t* text;
        std::uint32_t lineSize;
        std::uint32_t maxLines;
        const char* wrapped;
    };
    // A break replaces the space or the '@', and each line ends with a newline, even a text that
    // fits. "three four" is exactly 10 characters and stays whole. Without a space the cut comes
    // later than the line size: 11 letters on the first line, 12 on the second. Text beyond
    // maxLines is dropped.
    const SCase cases[] = {
        {u"one two three four", 10, 200, "one two\nthree four\n"},
        {u"abcdefghijklmnopqrstuvwxyz", 10, 200, "abcdefghijk\nlmnopqrstuvw\nxyz\n"},
        {u"one two three four", 10, 1, "one two\n"},
        {u"ab@cd", 10, 200, "ab\ncd\n"},
        {u"ab\ncd", 10, 200, "ab\ncd\n"},
        {u"short", 10, 200, "short\n"},
        // One letter beyond a cut keeps its own line.
        {u"abcdefghijkl", 10, 200, "abcdefghijk\nl\n"},
        {u"abcdefghijkl", 10, 1, "abcdefghijk\n"},
    };
    for (const SCase& c : cases) {
        const std::u16string text = c.text;
        std::u16string out;
        Engine::CTextTagSpanMap tags;
        EXPECT_TRUE(GUI::WrapText(text.c_str(), static_cast<std::int32_t>(text.size()), out, c.lineSize, c.maxLines,
                                  false, tags))
            << Narrow(text);
        EXPECT_EQ(Narrow(out), c.wrapped) << Narrow(text);
    }
}

TEST(GUIWrapText, LineSize200LeavesTheTextAloneAndATagCountsAsOneCharacter)
{
    const std::u16string text = u"a@b <%Pic%>";
    std::u16string out;
    Engine::CTextTagSpanMap tags;
    // False means that nothing was wrapped and out was not filled, so the caller has to go on
    // using its own text.
    EXPECT_FALSE(GUI::WrapText(text.c_str(), static_cast<std::int32_t>(text.size()), out, 200, 200, true, tags));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(tags.size(), 1u); // the reparse still runs

    // Five characters (a, b, the tag, c, d) fit a line of 5.
    const std::u16string tagged = u"ab<%Pic%>cd";
    // The raw text is 11 characters, 7 of them the tag, and would be split if the tag counted in
    // full.
    tags.clear();
    EXPECT_TRUE(GUI::WrapText(tagged.c_str(), static_cast<std::int32_t>(tagged.size()), out, 5, 200, true, tags));
    EXPECT_EQ(Narrow(out), "ab<%Pic%>cd\n");
}

TEST_F(GUILabel, TextsAreTranslatedOrWidenedThroughWindows1252)
{
    // The table has to exist before the build, because *TEXT is translated while the label is
    // built.
    ASSERT_TRUE(CreateTextTable());
    (*GetTextTable())["MENU_PLAY"] = u"Play";
    ASSERT_NE(Build("*TEXT \"MENU_PLAY\""), nullptr);
    EXPECT_EQ(label->GetText(), u"Play");

    // A key that is not in the table comes back as the text itself.
    label->SetText("NO_SUCH_KEY", true);
    EXPECT_EQ(label->GetText(), u"NO_SUCH_KEY");
    // These bytes tell Windows-1252 from Latin-1: 0x80 becomes the euro sign U+20AC and 0x9F
    // becomes U+0178, while 0xE9 keeps its value.
    label->SetText("\x80\xe9\x9f", false);
    EXPECT_EQ(label->GetText(), u"\u20ac\u00e9\u0178");
    label->SetTextN("abcdef", 3);
    EXPECT_EQ(label->GetText(), u"abc");
    label->SetTextW(u"wide");
    EXPECT_EQ(label->GetText(), u"wide");
}

TEST_F(GUILabel, AutoSizeMeasuresTheLaidOutText)
{
    struct SCase {
        const char* keys;
        const char* text;
        CVector2 size;
    };
    // A size of -1 is measured from the text and the other axis keeps its given size. "abcd" is 4
    // * 8 = 32 wide and 18 high. The wrapped case is as wide as "three four", 10 * 8 = 80, and 3 *
    // 18 = 54 high.
    const SCase cases[] = {
        {"*SIZE_X -1 *SIZE_Y -1", "abcd", {32.0f, 18.0f}},
        {"*SIZE_X -1 *SIZE_Y 40", "abcd", {32.0f, 40.0f}},
        {"*SIZE_X 50 *SIZE_Y -1", "abcd", {50.0f, 18.0f}},
        // Every wrapped line ends with a newline: one more line is measured.
        {"*SIZE_X -1 *SIZE_Y -1 *MAX_LINE_SIZE 10", "one two three four", {80.0f, 54.0f}},
        // Unwrapped, '@' stays a character.
        {"*SIZE_X -1 *SIZE_Y -1", "a@b", {24.0f, 18.0f}},
    };
    for (const SCase& c : cases) {
        ASSERT_NE(Build(std::string(c.keys) + " *TRANSLATE 0 *TEXT \"" + c.text + "\""), nullptr);
        EXPECT_EQ(label->GetSize().x, c.size.x) << c.keys << " " << c.text;
        EXPECT_EQ(label->GetSize().y, c.size.y) << c.keys << " " << c.text;
        // Build() would lose this label, and TearDown would release a stale pointer if it were not
        // set to null.
        label->Release();
        label = nullptr;
    }
}

TEST_F(GUILabel, FontFallsBackToTheDefault)
{
    ASSERT_NE(Build("*TRANSLATE 0 *TEXT \"A\""), nullptr);
    EXPECT_NE(label->GetFont(), -1);
    EXPECT_EQ(label->GetDrawFont(), label->GetFont());
    // A failed load does not keep the earlier font: the label's own font becomes -1 and drawing
    // goes over to the manager's default.
    EXPECT_FALSE(label->SetFont("Fonts/Missing.fnt"));
    EXPECT_EQ(label->GetFont(), -1);
    EXPECT_EQ(label->GetDrawFont(), manager.GetDefaultFont());
    EXPECT_TRUE(label->SetFont(kLabelFont));
    EXPECT_EQ(label->GetDrawFont(), label->GetFont());
}

TEST_F(GUILabel, MarqueeAdvancesOneCharacterPerStepThroughFiveSpaces)
{
    // Twenty letters do not fit the window of six characters, so the label scrolls.
    ASSERT_NE(Build("*TRANSLATE 0 *SCROLLABLE 1 *SIZE_X -1 *TEXT \"ABCDEFGHIJKLMNOPQRST\""), nullptr);
    label->Update(0.1f);
    EXPECT_TRUE(label->GetWindowText().empty()); // not a full step yet
    std::vector<std::u16string> shown;
    // One turn is 20 letters plus 5 spaces, 25 steps, so the 26th window must equal the first.
    // Window n starts at character n: the 15th starts at P and takes in one space, the 20th holds
    // the five spaces and the A that follows.
    for (int step = 0; step < 26; ++step) {
        label->Update(CLabel::kMarqueeStep);
        shown.push_back(label->GetWindowText());
    }
    EXPECT_EQ(shown[0], u"ABCDEF");
    EXPECT_EQ(shown[1], u"BCDEFG");
    EXPECT_EQ(shown[15], u"PQRST ");
    EXPECT_EQ(shown[20], u"     A");
    EXPECT_EQ(shown[24], u" ABCDE");
    EXPECT_EQ(shown[25], u"ABCDEF"); // 20 characters and 5 spaces later
    // The width is that of the window, 6 * 8 = 48, not of the whole text.
    EXPECT_EQ(label->GetSize().x, 48.0f);

    label->SetTextW(u"short");
    // An update of no time is enough, as a text short enough for the window is shown whole without
    // waiting for a step.
    label->Update(0.0f);
    EXPECT_EQ(label->GetWindowText(), u"short");
}

TEST_F(GUILabel, TagSpansNameTheWrappedText)
{
    // The hard cut and the line ends shift every character after them.
    ASSERT_NE(Build("*TRANSLATE 0 *MAX_LINE_SIZE 10"), nullptr);
    // The three texts move the tag in different ways: a hard cut before it, a tag straight after a
    // long word, and breaks at spaces.
    for (const char16_t* text : {u"abcdefghijklmnop <%Pic%> qr", u"abcdefghijklmnopqrstuvwx<%Pic%>",
                                 u"one two three four <%Pic%>"}) {
        label->SetTextW(text);
        const std::u16string& wrapped = label->GetText();
        ASSERT_EQ(label->GetTags().size(), 1u) << Narrow(wrapped);
        for (const auto& [index, span] : label->GetTags()) {
            // The index must point into the wrapped text, so the whole span has to end within it;
            // an index taken from the unwrapped text would miss the tag by the newlines added
            // before it.
            ASSERT_LE(index + span.GetTotalLength(), static_cast<std::int64_t>(wrapped.size())) << Narrow(wrapped);
            EXPECT_EQ(wrapped.substr(static_cast<std::size_t>(index), 7), u"<%Pic%>") << Narrow(wrapped);
        }
    }
}

TEST_F(GUILabel, RendersOneTextCommandWithAShadowFadedByItsAlpha)
{
    Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    ASSERT_NE(primitives, nullptr);
    ASSERT_NE(Build("*TRANSLATE 0 *TEXT \"Hi\" *POS_X 12 *POS_Y 7 *COLOR_A 0.5 *SHADOW_COLOR_R 1"), nullptr);
    label->Render();
    const std::vector<Draw2DTest::SRecord> records = Draw2DTest::Records(*primitives);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_TEXT_WIDE));
    Engine::S2DTextCommand text;
    Engine::Read2DCommand(records[0].payload, text);
    EXPECT_EQ(text.align, 0);
    EXPECT_EQ(text.positionX, 12.0f);
    EXPECT_EQ(text.positionY, 7.0f);
    EXPECT_EQ(text.font, label->GetFont());
    EXPECT_TRUE(text.shadow);
    EXPECT_EQ(text.shadowOffsetX, 1.4f);
    EXPECT_EQ(text.shadowOffsetY, 1.4f);
    // Every shadow component times the label's alpha: red and alpha at half.
    EXPECT_NEAR(static_cast<int>(text.shadowColor >> 24), 127, 1);
    EXPECT_NEAR(static_cast<int>((text.shadowColor >> 16) & 0xff), 127, 1);
    EXPECT_EQ(text.shadowColor & 0xffff, 0u);
    // The commands are released last, after the payload has been read.
    primitives->ReleaseCommands();
}
