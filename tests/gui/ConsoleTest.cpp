// The console: rows newest first with the oldest dropped, wrapped and
// coloured lines, the palette's clamped ends and drawing upwards from the
// bottom-left corner.

#include "engine/draw2d/Commands2D.h"
#include "gui/controls/Console.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CConsole;

namespace {

// Cuts each UTF-16 unit down to a char. That is right for ASCII, which is what the texts of these
// tests use.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Owns one console, replaced by Build and released in TearDown.
class GUIConsole : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        if (console)
            console->Release();
        // Drops the text commands a test has recorded but not released, while the rasterizer still
        // exists. The primitives may be missing, hence the check.
        if (Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D())
            primitives->ReleaseCommands();
        ManagerFixture::TearDown();
    }
    // Takes over the reference of the new control. If it is not a console, the control is released
    // here and null is returned.
    CConsole* Build(const std::string& keys)
    {
        if (console)
            console->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"CONSOLE\" *NAME \"Chat\" " + keys + "\n");
        console = dynamic_cast<CConsole*>(control);
        if (!console && control)
            control->Release();
        return console;
    }
    // Each row's segments joined by '+', newest first.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (const GUI::ConsoleRow& row : console->GetRows()) {
            std::string joined;
            // The '+' makes visible where a row is split: a prefix "Bo: " with a piece "hi" would
            // read "Bo: +hi". It goes in front of a segment once there is text before it.
            for (const GUI::SConsoleSegment& segment : row)
                joined += (joined.empty() ? "" : "+") + Narrow(segment.text);
            rows.push_back(joined);
        }
        return rows;
    }

    CConsole* console = nullptr;
};

} // namespace

TEST_F(GUIConsole, TheOldestRowGoesWhenTheConsoleIsFull)
{
    ASSERT_NE(Build(""), nullptr);
    // Without keys a console has room for 16 rows of 32 columns.
    EXPECT_EQ(console->GetLines(), 16u);
    EXPECT_EQ(console->GetColumns(), 32u);
    // Seventeen lines run from "line a" to "line q", as 'a' + 16 is 'q'. One more than fits, so
    // "line a" is gone and "line b" is the oldest left.
    for (int i = 0; i < 17; ++i)
        console->AddLine(0, u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    ASSERT_EQ(console->GetRows().size(), 16u);
    EXPECT_EQ(Rows().front(), "line q");
    EXPECT_EQ(Rows().back(), "line b");

    console->Clear();
    EXPECT_TRUE(console->GetRows().empty());
    console->AddLine(1, u"fresh");
    EXPECT_EQ(Rows(), std::vector<std::string>{"fresh"});
}

TEST_F(GUIConsole, LongTextsWrapIntoRowsOrPiecesBesideAPrefix)
{
    ASSERT_NE(Build("*LINES 4"), nullptr);
    // 70 letters without a space: cut into three rows.
    console->AddLine(0, std::u16string(70, u'x'));
    ASSERT_EQ(console->GetRows().size(), 3u);
    // Newest first also holds within one text: its first piece is row 2 and its end is row 0.
    EXPECT_EQ(console->GetRows()[2][0].text.size(), 33u);
    EXPECT_EQ(console->GetRows()[0][0].text.size(), 3u);

    // Full (4 rows after one more), then a coloured line of two pieces: two
    // old rows go, one row fewer than LINES remains.
    console->AddLine(0, u"old");
    ASSERT_EQ(console->GetRows().size(), 4u);
    const CColor gold(1.0f, 0.8f, 0.0f, 1.0f);
    console->AddColoredLine(3, u"Ann: ", gold, u"hello there my friend, how goes the hunt today");
    ASSERT_EQ(console->GetRows().size(), 3u);
    const GUI::ConsoleRow& row = console->GetRows()[0];
    // Unlike a plain line, which makes a new row of every piece, a coloured line puts its pieces
    // into the one row that begins with the prefix.
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(Narrow(row[0].text), "Ann: ");
    EXPECT_EQ(row[0].colour.g, 0.8f);
    // The break falls on a space, which is dropped. The first piece is 31 characters long, and "
    // the" would bring it to 35, over the 32 columns.
    EXPECT_EQ(Narrow(row[1].text), "hello there my friend, how goes");
    EXPECT_EQ(Narrow(row[2].text), "the hunt today");
    EXPECT_EQ(row[2].colour.r, 1.0f);
    // The prefix has the colour passed in, while the pieces take the palette's entry 3, which is
    // red.
    EXPECT_EQ(row[2].colour.g, 0.0f);
    // Before the call the rows were "old" and the three pieces of the x text, newest first. The
    // two oldest pieces went, so "old" and one x row remain behind the new row.
    EXPECT_EQ(Rows()[1], "old");

    // Wrapping off: split only at the text's own newlines.
    ASSERT_NE(Build("*COLUMNS 200"), nullptr);
    // The 70 letters fit into 200 columns and stay whole. The part after the newline was added
    // later, so it comes first in the list.
    console->AddLine(4, std::u16string(70, u'y') + u"\nsecond");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"second", std::string(70, 'y')}));
}

TEST_F(GUIConsole, ZeroLinesKeepsOneRowAndColourIndexesAreClamped)
{
    ASSERT_NE(Build("*LINES 0"), nullptr);
    // A console of no rows is raised to one, so adding a line always leaves that line to show.
    EXPECT_EQ(console->GetLines(), 1u);
    console->AddLine(0, u"one");
    console->AddLine(0, u"two");
    EXPECT_EQ(Rows(), std::vector<std::string>{"two"});
    // The prefix row is the newest and goes for the first piece: nothing is left.
    console->AddColoredLine(0, u"Bo: ", CColor::WHITE, u"hi");
    EXPECT_TRUE(console->GetRows().empty());
    // An empty text has no piece to push the prefix row out, so the prefix stays.
    console->AddColoredLine(0, u"Bo: ", CColor::WHITE, u"");
    EXPECT_EQ(Rows(), std::vector<std::string>{"Bo: "});

    struct SCase {
        std::int32_t index;
        CColor colour;
    };
    // The palette has entries 0 to 4. Indexes below it give entry 0, so -7 is green, and indexes
    // above it give entry 4, so 5 and INT32_MAX are both cyan.
    const SCase cases[] = {
        {0, {0.0f, 1.0f, 0.0f, 1.0f}},   {1, {0.0f, 0.0f, 1.0f, 1.0f}}, {2, {1.0f, 0.5f, 0.125f, 1.0f}},
        {3, {1.0f, 0.0f, 0.0f, 1.0f}},   {4, {0.0f, 1.0f, 1.0f, 1.0f}}, {-7, {0.0f, 1.0f, 0.0f, 1.0f}},
        {5, {0.0f, 1.0f, 1.0f, 1.0f}},   {INT32_MAX, {0.0f, 1.0f, 1.0f, 1.0f}},
    };
    for (const SCase& c : cases) {
        const CColor colour = CConsole::PaletteColor(c.index);
        EXPECT_EQ(colour.r, c.colour.r) << c.index;
        EXPECT_EQ(colour.g, c.colour.g) << c.index;
        EXPECT_EQ(colour.b, c.colour.b) << c.index;
    }
    console->AddLine(99, u"clamped");
    EXPECT_EQ(console->GetRows()[0][0].colour.b, 1.0f);
    // Clamping happens when the colour is looked up; the row keeps the index it was given.
    EXPECT_EQ(console->GetRows()[0][0].colourIndex, 99);
}

TEST_F(GUIConsole, RowsDrawUpwardsFromTwoLinesAboveTheBottomLeftCorner)
{
    Engine::CPrimitives2D* primitives = rasterizer->GetPrimitives2D();
    ASSERT_NE(primitives, nullptr);
    // The bottom-left corner is at x 10 and y 100 + 300 = 400. The alpha of 0.5 must reach the
    // commands of both rows.
    ASSERT_NE(Build("*POS_X 10 *POS_Y 100 *SIZE_X 200 *SIZE_Y 300 *COLOR_A 0.5"), nullptr);
    console->AddLine(0, u"AA");
    console->AddColoredLine(1, u"A", CColor(1.0f, 1.0f, 1.0f, 1.0f), u"AAA");
    console->Render();
    const std::vector<Draw2DTest::SRecord> records = Draw2DTest::Records(*primitives);
    // Render records commands, which are read back here: one per segment, so two for the coloured
    // line and one for "AA".
    ASSERT_EQ(records.size(), 3u);
    // Measured with the console's own font, so the expected rows do not depend on a particular
    // line height.
    const float lineHeight = primitives->MeasureText(u"A", 1, CVector2(1.0f, 1.0f), manager.GetDefaultFont()).y;
    struct SExpected {
        float x, y;
        std::uint32_t rgb;
    };
    // Newest row lowest: its prefix, then its piece 8 units on (one 'A').
    const SExpected expected[] = {
        {10.0f, 400.0f - 2.0f * lineHeight, 0xffffffu},
        {18.0f, 400.0f - 2.0f * lineHeight, 0x0000ffu},
        {10.0f, 400.0f - 3.0f * lineHeight, 0x00ff00u},
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i].header.type, static_cast<std::uint32_t>(Engine::COMMAND_2D_TEXT_WIDE));
        Engine::S2DTextCommand text;
        Engine::Read2DCommand(records[i].payload, text);
        EXPECT_EQ(text.align, 2) << i;
        EXPECT_FALSE(text.shadow) << i;
        EXPECT_FLOAT_EQ(text.positionX, expected[i].x) << i;
        EXPECT_FLOAT_EQ(text.positionY, expected[i].y) << i;
        EXPECT_EQ(text.color & 0xffffffu, expected[i].rgb) << i;
        // Half of 255 is 127.5, and the tolerance of 1 accepts rounding either way.
        EXPECT_NEAR(static_cast<int>(text.color >> 24), 127, 1) << i;
        EXPECT_EQ(text.font, manager.GetDefaultFont()) << i;
    }
    // Drops the first drawing, as the next one would otherwise be added to the same records.
    primitives->ReleaseCommands();

    // Turned a quarter: rows step along the turned up axis, segments along x only.
    console->SetRotationImmediate(90.0f);
    console->Render();
    const std::vector<Draw2DTest::SRecord> turned = Draw2DTest::Records(*primitives);
    ASSERT_EQ(turned.size(), 3u);
    Engine::S2DTextCommand prefix, piece, older;
    Engine::Read2DCommand(turned[0].payload, prefix);
    Engine::Read2DCommand(turned[1].payload, piece);
    Engine::Read2DCommand(turned[2].payload, older);
    EXPECT_FLOAT_EQ(piece.positionX - prefix.positionX, 8.0f);
    EXPECT_FLOAT_EQ(piece.positionY, prefix.positionY);
    // After a quarter turn "up" points along x: the older row has moved by one line height in x
    // and keeps its y. The piece after the prefix is still 8 further in x, as before the turn.
    EXPECT_NEAR(older.positionX - prefix.positionX, lineHeight, 1e-3f);
    EXPECT_NEAR(older.positionY, prefix.positionY, 1e-3f);
    EXPECT_EQ(prefix.rotation, 90.0f);
}
