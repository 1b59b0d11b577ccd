// The extended table: its fixed geometry of title, headers and five data
// cells per column, hidden columns and title, and the rows' order and texts.

#include "gui/controls/ExtendedTable.h"
#include "gui/controls/Label.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using GUI::CExtendedTable;
using GUI::CLabel;

namespace {

// Writes one column block as definition text: a header cell with a label and a background, then a
// data cell with one label. With withData false the data label is called OTHER, so a lookup of
// DATA in that column's cells finds nothing. std::to_string writes the weight with six decimals,
// so 0.1f becomes 0.100000.
std::string Column(const char* header, float weight, bool withData = true)
{
    return std::string("{ *RELATIVE_WIDTH ") + std::to_string(weight) +
           " *HEADER { *CHILDREN { { *TYPE \"LABEL\" *NAME \"LABEL\" *TRANSLATE 0 *TEXT \"" + header +
           "\" } { *NAME \"BACKGROUND\" } } }" +
           (withData ? " *DATA { *CHILDREN { { *TYPE \"LABEL\" *NAME \"DATA\" *TRANSLATE 0 *TEXT \"old\" } } }"
                     : " *DATA { *CHILDREN { { *TYPE \"LABEL\" *NAME \"OTHER\" *TRANSLATE 0 *TEXT \"old\" } } }") +
           " }";
}

// The trailing space lets Build put this block straight in front of the next key. LABEL receives
// the text of SetTitleText, and BACKGROUND is the part whose size the width test reads.
constexpr const char* kTitle =
    "*TITLE { *CHILDREN { { *TYPE \"LABEL\" *NAME \"LABEL\" *TRANSLATE 0 } { *NAME \"BACKGROUND\" } } } ";

// Each char becomes one UTF-16 unit and Narrow cuts each unit back to one char, so the pair is
// exact for ASCII texts alone. Keep test texts within that range.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Holds at most one table at a time and owns one reference to it. The table pointer therefore
// stays valid until the next Build or TearDown, and a test must not release it itself.
class GUIExtendedTable : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // The table goes while the manager it was built with still stands, so this comes before
        // the base TearDown. The pointer is null when a test built nothing or Build failed.
        if (table)
            table->Release();
        ManagerFixture::TearDown();
    }
    // Columns: a name, then the three sort keys.
    CExtendedTable* Build(const std::string& keys, const std::string& columns)
    {
        // A second Build drops the table before it, so a test can build in a loop and TearDown has
        // just the last one to release. Pointers into the older table's columns must not be used
        // after this.
        if (table)
            table->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"EXTENDED_TABLE\" *NAME \"Score\" *SIZE_X 400 " +
                                                                 keys + " *COLUMNS { " + columns + " }\n");
        // If the tree's root is some other control, the cast gives null and the control is
        // released here, since nothing else would hold on to it. Callers check the returned
        // pointer, because a failed build also leaves table null.
        table = dynamic_cast<CExtendedTable*>(control);
        if (!table && control)
            control->Release();
        return table;
    }
    // Column 0 holds the name and takes no part in sorting; columns 1, 2 and 3 are the first,
    // second and third key. Extra keys are added behind these in the same block.
    CExtendedTable* BuildScores(const std::string& keys = "")
    {
        return Build("*SORT_COLUMN 1 *SORT_SUBCOLUMN 2 *SORT_SUBSUBCOLUMN 3 " + keys,
                     Column("Name", 0.1f) + Column("Kills", 0.1f) + Column("Gold", 0.1f) + Column("Deaths", 0.1f));
    }
    void Add(std::initializer_list<const char*> texts)
    {
        std::vector<std::u16string> row;
        for (const char* text : texts)
            row.push_back(Wide(text));
        table->AddRow(row);
    }
    std::string Cell(std::size_t column, std::size_t line)
    {
        const CLabel* data =
            dynamic_cast<const CLabel*>(table->GetColumns()[column].cells[line + 1]->FindChild("DATA"));
        return data ? Narrow(data->GetText()) : "<none>";
    }
    // Column 0 of the five lines.
    std::vector<std::string> Shown(std::size_t column = 0)
    {
        // Rendering first lets the table bring its cells up to date with the rows added since.
        // Calling Cell directly reads the labels as they are at that moment.
        table->Render();
        std::vector<std::string> shown;
        for (std::size_t line = 0; line < CExtendedTable::kDataCells; ++line)
            shown.push_back(Cell(column, line));
        return shown;
    }

    CExtendedTable* table = nullptr;
};

} // namespace

TEST(GUIExtendedTableKeys, CellTextsConvertLikeADecimalConversionKeptUnsigned)
{
    struct SCase {
        const char16_t* text;
        std::uint32_t key;
    };
    // The number is read as a signed 32-bit value, clamped, and then taken as unsigned. So "-1"
    // becomes 4294967295, 99999999999 stops at 2147483647, and its negative stops at -2147483648,
    // which reads as 2147483648. In "- 3" the blank after the sign ends the number before a digit,
    // which gives 0.
    const SCase cases[] = {
        {u"42", 42u},          {u"  \t7 kills", 7u},       {u"-1", 4294967295u}, {u"+5", 5u},
        {u"abc", 0u},          {u"", 0u},                  {u"- 3", 0u},         {u"99999999999", 2147483647u},
        {u"-99999999999", 2147483648u},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(GUI::ParseCellKey(c.text), c.key) << Narrow(c.text);
}

TEST(GUIExtendedTableOrder, TheRowOrderIsAStrictWeakOrder)
{
    // Sorting with an order under which a row comes before its equal is
    // undefined: every pair and triple of a small set of rows is checked.
    std::vector<GUI::SExtendedTableRow> rows;
    std::uint64_t sequence = 0;
    for (std::uint32_t k0 : {0u, 7u, 4294967295u})
        for (std::uint32_t k1 : {0u, 1u})
            for (std::uint32_t k2 : {0u, 3u})
                for (int copy = 0; copy < 2; ++copy) {
                    GUI::SExtendedTableRow row;
                    row.key0 = k0;
                    row.key1 = k1;
                    row.key2 = k2;
                    // The two copies share all three keys and differ just in the sequence, 0 and
                    // 1, so the order has to decide between them by that field. The loops give 3 *
                    // 2 * 2 * 2 = 24 rows.
                    row.sequence = copy == 0 ? sequence : sequence + 1;
                    rows.push_back(row);
                }
    // Rows with equal keys and an equal sequence as well: wholly equal.
    rows.push_back(rows[0]);
    const auto before = GUI::ExtendedTableRowComesBefore;
    // Violations are summed and checked once, since 25 rows make 15625 triples and one expectation
    // for each would drown the result.
    int faults = 0;
    for (const auto& a : rows) {
        // A row must not come before itself. The lines below add that two rows cannot each come
        // before the other, and that a before b and b before c puts a before c.
        faults += before(a, a);
        for (const auto& b : rows) {
            faults += before(a, b) && before(b, a);
            for (const auto& c : rows)
                faults += before(a, b) && before(b, c) && !before(a, c);
        }
    }
    EXPECT_EQ(faults, 0);
}

TEST_F(GUIExtendedTable, RowsShowByTwoDescendingKeysThenOneAscendingThenLatestFirst)
{
    struct SCase {
        std::vector<std::vector<const char*>> rows; // name, kills, gold, deaths
        std::vector<std::string> shown;
    };
    // In the fifth case the first keys are 7, 4294967295, 0 and 0. Rows c and d tie on every key,
    // so d, added later, stands above c. Unused lines show an empty text.
    const SCase cases[] = {
        {{{"a", "10"}, {"b", "30"}, {"c", "20"}}, {"b", "c", "a", "", ""}},
        {{{"a", "5", "1"}, {"b", "5", "9"}}, {"b", "a", "", "", ""}},
        {{{"a", "5", "1", "3"}, {"b", "5", "1", "1"}}, {"b", "a", "", "", ""}},
        {{{"a", "5", "1", "3"}, {"b", "5", "1", "3"}, {"c", "5", "1", "3"}}, {"c", "b", "a", "", ""}},
        // Minus one is the largest unsigned value; no digits is 0.
        {{{"a", "7"}, {"b", "-1"}, {"c", "none"}, {"d", "0"}}, {"b", "a", "d", "c", ""}},
        // Only five of seven show.
        {{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}, {"f", "6"}, {"g", "7"}},
         {"g", "f", "e", "d", "c"}},
    };
    for (const SCase& c : cases) {
        // A fresh table for each case, so that no rows of the case before remain in it.
        ASSERT_NE(BuildScores(), nullptr);
        for (const auto& row : c.rows) {
            std::vector<std::u16string> texts;
            for (const char* text : row)
                texts.push_back(Wide(text));
            // Missing keys are filled with "0", so {"a", "10"} is added as a, 10, 0, 0. Rows that
            // name fewer keys then tie on the rest instead of depending on how short rows are
            // handled.
            while (texts.size() < 4)
                texts.push_back(u"0");
            table->AddRow(texts);
        }
        EXPECT_EQ(Shown(), c.shown) << c.rows.size() << " rows, first " << c.rows[0][0];
    }
}

TEST_F(GUIExtendedTable, OrderOfManyRandomRowsMatchesTheReferenceOrder)
{
    ASSERT_NE(BuildScores(), nullptr);
    struct SRef {
        std::uint32_t key0, key1, key2;
        std::string name;
    };
    // The fixed seed gives the same rows on every run, so a mismatch can be reproduced.
    std::mt19937 random(7);
    // Few distinct values: many ties on every key, also full ones.
    const char* values[] = {"0", "1", "2", "3", "-1", "x"};
    std::vector<SRef> added;
    for (int i = 0; i < 10000; ++i) {
        const std::string name = std::to_string(i);
        const char* k0 = values[random() % 6];
        const char* k1 = values[random() % 6];
        const char* k2 = values[random() % 6];
        // The row and its reference are added in the same step, and the name is the running
        // number, so equal names at equal places mean the very same row.
        table->AddRow({Wide(name), Wide(k0), Wide(k1), Wide(k2)});
        added.push_back({GUI::ParseCellKey(Wide(k0)), GUI::ParseCellKey(Wide(k1)), GUI::ParseCellKey(Wide(k2)), name});
    }
    // Reversed, then a stable sort on the keys alone: ties end with the later row first.
    std::vector<SRef> expected(added.rbegin(), added.rend());
    std::stable_sort(expected.begin(), expected.end(), [](const SRef& a, const SRef& b) {
        if (a.key0 != b.key0)
            return a.key0 > b.key0;
        if (a.key1 != b.key1)
            return a.key1 > b.key1;
        // The third key sorts upwards, unlike the first two. "-1", the largest key, therefore
        // comes first in those and last in this one.
        return a.key2 < b.key2;
    });
    table->RefreshCells();
    // The whole list is compared, not just the five lines that show, so a wrong order further down
    // is found as well.
    const std::vector<GUI::SExtendedTableRow>& rows = table->GetRows();
    ASSERT_EQ(rows.size(), expected.size());
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        mismatches += Narrow(rows[i].texts[0]) != expected[i].name;
    EXPECT_EQ(mismatches, 0u);
    EXPECT_EQ(Shown()[0], expected[0].name);
}

TEST_F(GUIExtendedTable, ShortRowsShowEmptyTextsAndCellsWithoutALabelAreLeftAlone)
{
    // The middle column has no DATA label. It stands between two ordinary ones, so the test also
    // shows that such a column does not stop the filling of the next.
    ASSERT_NE(Build("*SORT_COLUMN 0", Column("Name", 0.1f) + Column("Odd", 0.1f, false) + Column("Last", 0.1f)), nullptr);
    // Before any row the cells keep the layout's texts.
    EXPECT_EQ(Cell(0, 0), "old");
    table->AddRow({u"12", u"x", u"y"});
    // This row has a text for column 0 alone, and the next has none at all, passed as a count of 0
    // with a null array. Sorted by column 0 they follow the row with 12.
    table->AddRow({u"7"});
    table->AddRow(0, nullptr);
    // The labels started as "old", so the empty strings prove that both the missing texts of short
    // rows and the lines without a row were written over.
    EXPECT_EQ(Shown(2), (std::vector<std::string>{"y", "", "", "", ""}));
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"12", "7", "", "", ""}));
    EXPECT_EQ(Cell(1, 0), "<none>");
    const CLabel* other = dynamic_cast<const CLabel*>(table->GetColumns()[1].cells[1]->FindChild("OTHER"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetText(), u"old");

    // Cleared rows leave the texts until a row comes again.
    table->ClearRows();
    EXPECT_EQ(Shown(0)[0], "12");
    // The new row refills all five lines: the first becomes 3, and the 7 left on the second from
    // the cleared rows is emptied.
    table->AddRow({u"3"});
    EXPECT_EQ(Shown(0), (std::vector<std::string>{"3", "", "", "", ""}));
}

TEST_F(GUIExtendedTable, ColumnsShareTheWidthAndHiddenPartsGiveUpTheirPlace)
{
    ASSERT_NE(Build(kTitle, Column("A", 0.1f) + Column("B", 0.2f) + Column("C", 0.1f)), nullptr);
    // Reads the target state, where a cell is meant to end up, so the checks do not depend on any
    // movement having been played.
    const auto cellTarget = [this](std::size_t column, std::size_t cell) {
        return table->GetColumns()[column].cells[cell]->GetTargetState();
    };
    // Seven strips of 30 make 210: the title, the headers and five data lines.
    EXPECT_EQ(table->GetSize().y, 210.0f);
    // The weights add up to 0.4, so B gets 400 * 0.2 / 0.4 = 200 and starts at 100, behind A.
    EXPECT_FLOAT_EQ(cellTarget(1, 0).size.x, 200.0f);
    EXPECT_FLOAT_EQ(cellTarget(1, 0).position.x, 100.0f);
    // Cell 5 is the last data line. The title, the header and four data lines of 30 lie above it,
    // which puts it at 180.
    EXPECT_FLOAT_EQ(cellTarget(2, 5).position.y, 180.0f);
    EXPECT_FLOAT_EQ(table->GetColumns()[1].cells[0]->FindChild("BACKGROUND")->GetTargetState().size.x, 200.0f);
    EXPECT_FLOAT_EQ(table->GetTitle()->GetTargetState().size.x, 400.0f);
    EXPECT_FLOAT_EQ(table->GetTitle()->FindChild("BACKGROUND")->GetTargetState().size.y, 30.0f);

    table->SetTitleText(u"Red team");
    EXPECT_EQ(dynamic_cast<const CLabel*>(table->GetTitle()->FindChild("LABEL"))->GetText(), u"Red team");

    // No header has this text, so the widths must stay as they were: C keeps 400 * 0.1 / 0.4 =
    // 100.
    table->HideColumn(u"Nothing");
    EXPECT_FLOAT_EQ(cellTarget(2, 0).size.x, 100.0f);
    table->HideColumn(u"B");
    EXPECT_FALSE(table->GetColumns()[1].cells[3]->IsVisible());
    // With B hidden the remaining weights add up to 0.2, so A and C take 200 each and C moves up
    // to 200. The hidden column keeps its index, so C is still column 2.
    EXPECT_FLOAT_EQ(cellTarget(0, 0).size.x, 200.0f);
    EXPECT_FLOAT_EQ(cellTarget(2, 0).size.x, 200.0f);
    EXPECT_FLOAT_EQ(cellTarget(2, 0).position.x, 200.0f);

    table->HideTitle();
    // Six strips remain, 6 * 30 = 180. The headers move up to 0 and the last data line from 180 to
    // 150.
    EXPECT_EQ(table->GetSize().y, 180.0f);
    EXPECT_FLOAT_EQ(cellTarget(0, 0).position.y, 0.0f);
    EXPECT_FLOAT_EQ(cellTarget(0, 5).position.y, 150.0f);

    // The table takes no input, its cells neither.
    EXPECT_FALSE(table->AcceptsInput());
    EXPECT_FALSE(table->GetColumns()[0].cells[1]->AcceptsInput());
}

TEST_F(GUIExtendedTable, WithoutATitleBlockTheStripStaysUntilHidden)
{
    ASSERT_NE(Build("", Column("A", 1.0f)), nullptr);
    ASSERT_NE(table->GetTitle(), nullptr);
    // A layout without a title block still gets a title control, of the plain type and without a
    // label. It keeps its strip of 30 until HideTitle, so the height starts at 210 here too.
    EXPECT_EQ(table->GetTitle()->GetControlType(), GUI::CONTROL_TYPE_NULL);
    EXPECT_EQ(table->GetSize().y, 210.0f);
    // There is no label to take the text, and the call has to pass without one.
    table->SetTitleText(u"ignored");
    table->HideTitle();
    EXPECT_EQ(table->GetSize().y, 180.0f);

    // No columns at all: nothing to fill.
    ASSERT_NE(Build("", ""), nullptr);
    table->AddRow({u"1"});
    table->Render();
    EXPECT_EQ(table->GetRows().size(), 1u);
}
