// The table: its scrolling window over rows it holds itself, the arrows, pad
// selection and the rows' placement against the table.

#include "core/input/InputDevices.h"
#include "gui/controls/Table.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using GUI::CTable;
using GUITest::CProbe;
using GUITest::MakeEvent;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class GUITable : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        manager.AddEventListener(&events);
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        table = nullptr;
        ManagerFixture::TearDown();
    }
    // A table of the keys with the given number of probe rows, 20 high each.
    CTable* Build(const std::string& keys, int rowCount = 0)
    {
        if (table)
            table->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"TABLE\" *NAME \"Table\" " + keys + "\n");
        table = dynamic_cast<CTable*>(control);
        if (!table && control)
            control->Release();
        probes.clear();
        log.clear();
        for (int i = 0; table && i < rowCount; ++i) {
            auto* row = new CProbe(&manager, "Row" + std::to_string(i), &log);
            row->Place(CVector2(0, 0), CVector2(100, 20));
            table->AddItem(row);
            row->Release();
            probes.push_back(row);
        }
        return table;
    }
    void ClickArrow(GUI::CControl* arrow)
    {
        manager.SendGUIEvent(GUI::SGUIEvent(arrow, GUI::GUI_EVENT_ACTIVATE, 0));
    }
    bool Pad(std::int32_t kind, std::int32_t code = 0)
    {
        return table->DispatchInput(MakeEvent(kind, code, 0), false);
    }
    std::vector<std::string> Logged(const char* what)
    {
        std::vector<std::string> names;
        const std::string prefix = std::string(what) + ":";
        for (const std::string& entry : log)
            if (entry.rfind(prefix, 0) == 0)
                names.push_back(entry.substr(prefix.size()));
        return names;
    }

    static constexpr const char* kArrows = "*ARROW_UP { *TYPE \"BUTTON\" *NAME \"Up\" } "
                                           "*ARROW_DOWN { *TYPE \"BUTTON\" *NAME \"Down\" } *SCROLLABLE 1 ";

    CTable* table = nullptr;
    std::vector<CProbe*> probes;
    std::vector<std::string> log;
    GUITest::CEventLog events;
};

} // namespace

TEST_F(GUITable, ArrowsMoveTheWindowByRowsOrFullPages)
{
    struct SCase {
        const char* keys;
        int rows;
        bool down;
        std::vector<std::uint32_t> firstRows; // after each press
    };
    const SCase cases[] = {
        {"*MAX_VISIBLE_ROWS 10 *SCROLL_FULL_PAGE 1", 30, true, {10, 20, 20}},
        // The last page may hold a single row.
        {"*MAX_VISIBLE_ROWS 10 *SCROLL_FULL_PAGE 1", 21, true, {10, 20, 20}},
        {"*MAX_VISIBLE_ROWS 10", 12, true, {1, 2, 2}},
        // A window larger than the rows never moves.
        {"*MAX_VISIBLE_ROWS 10", 8, true, {0, 0}},
    };
    for (const SCase& c : cases) {
        ASSERT_NE(Build(std::string(kArrows) + c.keys, c.rows), nullptr);
        ASSERT_NE(table->GetArrowDown(), nullptr);
        std::vector<std::uint32_t> seen;
        for (std::size_t i = 0; i < c.firstRows.size(); ++i) {
            ClickArrow(table->GetArrowDown());
            seen.push_back(table->GetFirstRow());
            // The arrows select the window's first row.
            EXPECT_EQ(table->GetSelectedRow(), table->GetFirstRow()) << c.keys;
        }
        EXPECT_EQ(seen, c.firstRows) << c.keys << " rows " << c.rows;
    }

    // 21 rows by pages: the second page shows row 20 alone; up comes back page by page.
    ASSERT_NE(Build(std::string(kArrows) + "*MAX_VISIBLE_ROWS 10 *SCROLL_FULL_PAGE 1", 21), nullptr);
    ClickArrow(table->GetArrowDown());
    ClickArrow(table->GetArrowDown());
    table->Update(kFrame);
    EXPECT_EQ(Logged("update"), std::vector<std::string>{"Row20"});
    ClickArrow(table->GetArrowUp());
    EXPECT_EQ(table->GetFirstRow(), 10u);
    ClickArrow(table->GetArrowUp());
    ClickArrow(table->GetArrowUp());
    EXPECT_EQ(table->GetFirstRow(), 0u);
}

TEST_F(GUITable, ArrowsAreEnabledOnlyWhenScrollableAndOnlyTheTablesOwnCount)
{
    ASSERT_NE(Build("*ARROW_DOWN { *TYPE \"BUTTON\" *NAME \"Down\" } *MAX_VISIBLE_ROWS 2", 5), nullptr);
    EXPECT_FALSE(table->GetArrowDown()->IsEnabled());
    EXPECT_EQ(table->GetArrowUp(), nullptr);

    // Another table's arrow, or an arrow's event of another type, moves nothing.
    CTable* first = table;
    first->AddRef();
    ASSERT_NE(Build(std::string(kArrows) + "*MAX_VISIBLE_ROWS 2", 5), nullptr);
    ClickArrow(first->GetArrowDown());
    manager.SendGUIEvent(GUI::SGUIEvent(table->GetArrowDown(), GUI::GUI_EVENT_BUTTON_HOVER, 0));
    manager.SendGUIEvent(GUI::SGUIEvent(probes[0], GUI::GUI_EVENT_ACTIVATE, 0));
    EXPECT_EQ(table->GetFirstRow(), 0u);
    EXPECT_EQ(first->GetFirstRow(), 1u);
    ClickArrow(table->GetArrowDown());
    EXPECT_EQ(table->GetFirstRow(), 1u);
    EXPECT_EQ(first->GetFirstRow(), 1u);
    first->Release();
}

TEST_F(GUITable, PadNavigationMovesTheSelectionAndScrollsAtTheWindowsEdges)
{
    ASSERT_NE(Build("*MAX_VISIBLE_ROWS 3", 5), nullptr);
    struct SStep {
        std::int32_t kind;
        std::uint32_t selected;
        std::uint32_t first;
    };
    const SStep steps[] = {
        {EV_GAMEPAD_GUI_DOWN, 1, 0}, {EV_GAMEPAD_GUI_DOWN, 2, 0}, {EV_GAMEPAD_GUI_DOWN, 3, 1},
        {EV_GAMEPAD_GUI_DOWN, 4, 2},
        // From the last used row: no move, still consumed.
        {EV_GAMEPAD_GUI_DOWN, 4, 2}, {EV_GAMEPAD_GUI_UP, 3, 2}, {EV_GAMEPAD_GUI_UP, 2, 2},
        {EV_GAMEPAD_GUI_UP, 1, 1}, {EV_GAMEPAD_GUI_UP, 0, 0}, {EV_GAMEPAD_GUI_UP, 0, 0},
    };
    int step = 0;
    for (const SStep& s : steps) {
        EXPECT_TRUE(Pad(s.kind)) << "step " << step;
        EXPECT_EQ(table->GetSelectedRow(), s.selected) << "step " << step;
        EXPECT_EQ(table->GetFirstRow(), s.first) << "step " << step;
        // Exactly the selected row shows the selection.
        for (std::size_t i = 0; i < probes.size(); ++i)
            EXPECT_EQ(probes[i]->IsSelected(), i == s.selected) << "step " << step << " row " << i;
        ++step;
    }
    // Selection moved 8 times: every move ends one hover and begins one.
    int begins = 0;
    int ends = 0;
    for (const CProbe* probe : probes) {
        begins += probe->hoverBegins;
        ends += probe->hoverEnds;
    }
    EXPECT_EQ(begins, 8);
    EXPECT_EQ(ends, 8);
    // Another pad's event is not the table's: it goes on to the rows.
    EXPECT_FALSE(table->DispatchInput(MakeEvent(EV_GAMEPAD_GUI_DOWN, 0, 1), false));
    EXPECT_EQ(table->GetSelectedRow(), 0u);
}

TEST_F(GUITable, ButtonAActivatesAButtonRowAndPassesOverOtherRows)
{
    ASSERT_NE(Build(""), nullptr);
    GUI::CControl* button = GUITest::BuildTree(manager, "*TYPE \"BUTTON\" *NAME \"Go\" *SIZE_X 50 *SIZE_Y 20\n");
    ASSERT_NE(button, nullptr);
    auto* label = new CProbe(&manager, "Plain", &log);
    table->AddItem(label);
    table->AddItem(button);
    label->Release();
    button->Release();

    // Row 0 is not a button: the event goes on to the rows, which do not take it.
    EXPECT_FALSE(Pad(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_A));
    EXPECT_EQ(label->presses, 0);
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 0);
    EXPECT_EQ(label->kinds.size(), 1u);

    EXPECT_TRUE(Pad(EV_GAMEPAD_GUI_DOWN));
    EXPECT_TRUE(Pad(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_A));
    ASSERT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 1);
    EXPECT_EQ(events.events.back().sender, button);
    // Another button of the pad is offered to the rows.
    EXPECT_FALSE(Pad(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_B));
    EXPECT_EQ(events.Count(GUI::GUI_EVENT_ACTIVATE), 1);
}

TEST_F(GUITable, WindowRowsAreStackedAgainstTheTableAndOnlyTheyUpdateAndDraw)
{
    ASSERT_NE(Build("*POS_X 100 *POS_Y 50 *MAX_VISIBLE_ROWS 3 *EXTRA_SPACE 5 *COLOR_A 0.5", 5), nullptr);
    probes[1]->SetSizeImmediate(CVector2(100, 40));
    probes[2]->SetColorImmediate(CColor(1.0f, 0.0f, 1.0f, 1.0f));
    table->ScrollDown(false);
    table->Update(kFrame);
    EXPECT_EQ(Logged("update"), (std::vector<std::string>{"Row1", "Row2", "Row3"}));
    struct SPlaced {
        int row;
        float y;
    };
    for (const SPlaced& p : {SPlaced{1, 50.0f}, SPlaced{2, 95.0f}, SPlaced{3, 120.0f}}) {
        EXPECT_EQ(probes[p.row]->GetAbsolutePosition().x, 100.0f) << p.row;
        EXPECT_EQ(probes[p.row]->GetAbsolutePosition().y, p.y) << p.row;
    }
    // The colour takes in the table's.
    EXPECT_FLOAT_EQ(probes[2]->GetAbsoluteColor().a, 0.5f);
    EXPECT_FLOAT_EQ(probes[2]->GetAbsoluteColor().g, 0.0f);
    // A row that changes itself after the update is still drawn against the table.
    probes[3]->SetSizeImmediate(CVector2(100, 25));
    probes[3]->SetColorImmediate(CColor(1.0f, 1.0f, 1.0f, 1.0f));
    log.clear();
    table->Render();
    EXPECT_EQ(Logged("render"), (std::vector<std::string>{"Row1", "Row2", "Row3"}));
    EXPECT_EQ(probes[3]->GetAbsolutePosition().x, 100.0f);
    EXPECT_EQ(probes[3]->GetAbsolutePosition().y, 120.0f);
    EXPECT_FLOAT_EQ(probes[3]->GetAbsoluteColor().a, 0.5f);

    // A cursor event reaches only the window rows, in order.
    table->DispatchInput(MakeEvent(EV_CURSOR_MOVE, 0, 0), false);
    EXPECT_EQ(Logged("input"), (std::vector<std::string>{"Row1", "Row2", "Row3"}));

    // A disabled table leaves its rows where they are.
    table->SetEnabled(false);
    EXPECT_FALSE(probes[0]->IsEnabled());
    log.clear();
    table->Update(kFrame);
    EXPECT_TRUE(Logged("update").empty());
}

TEST_F(GUITable, TheWindowRowsAndTheirPartsReachTheirTargets)
{
    ASSERT_NE(Build("*MAX_VISIBLE_ROWS 2", 3), nullptr);
    GUI::CControl* part = GUITest::AddProbe(*probes[0], "Part", CVector2(0, 0), CVector2(5, 5));
    GUI::CControl* hidden = GUITest::AddProbe(*probes[2], "Part", CVector2(0, 0), CVector2(5, 5));
    ASSERT_TRUE(part && hidden);
    part->SetAlpha(0.25f);
    hidden->SetAlpha(0.25f);
    table->Update(kFrame);
    table->Interpolate(kFrame, 1.0f);
    EXPECT_EQ(part->GetAlpha(), 0.25f);
    // Outside the window only a snap brings a row's parts there.
    EXPECT_EQ(hidden->GetAlpha(), 1.0f);
    table->SnapInterpolation();
    EXPECT_EQ(hidden->GetAlpha(), 0.25f);
}

TEST_F(GUITable, ShowingAgainStartsFromTheFirstRowAndKeepsRowsThatIgnoreIt)
{
    ASSERT_NE(Build("*MAX_VISIBLE_ROWS 2", 4), nullptr);
    for (int i = 0; i < 3; ++i)
        Pad(EV_GAMEPAD_GUI_DOWN);
    ASSERT_EQ(table->GetFirstRow(), 2u);
    GUI::CControl* own =
        GUITest::BuildTree(manager, "*NAME \"Own\" *IGNORE_PARENT_VISIBLE 1 *VISIBLE 0 *SIZE_Y 20\n");
    ASSERT_NE(own, nullptr);
    table->AddItem(own);
    own->Release();

    table->SetVisible(false);
    EXPECT_FALSE(probes[0]->IsVisible());
    EXPECT_EQ(table->GetFirstRow(), 2u); // hiding alone moves nothing
    table->SetVisible(true);
    EXPECT_EQ(table->GetFirstRow(), 0u);
    EXPECT_EQ(table->GetSelectedRow(), 0u);
    EXPECT_TRUE(probes[3]->IsVisible());
    EXPECT_FALSE(own->IsVisible());
    // Showing a shown table keeps its place.
    Pad(EV_GAMEPAD_GUI_DOWN);
    Pad(EV_GAMEPAD_GUI_DOWN);
    table->SetVisible(true);
    EXPECT_EQ(table->GetFirstRow(), 1u);
}

TEST_F(GUITable, UsedRowCountLimitsTheWindowWithoutDroppingRows)
{
    ASSERT_NE(Build("*MAX_VISIBLE_ROWS 2", 6), nullptr);
    for (int i = 0; i < 5; ++i)
        Pad(EV_GAMEPAD_GUI_DOWN);
    ASSERT_EQ(table->GetSelectedRow(), 5u);
    ASSERT_EQ(table->GetFirstRow(), 4u);

    // Below firstRow: an empty window, selection on the last used row.
    table->SetUsedRowCount(3);
    EXPECT_EQ(table->GetSelectedRow(), 2u);
    EXPECT_EQ(table->GetFirstRow(), 4u);
    table->Update(kFrame);
    EXPECT_TRUE(Logged("update").empty());
    table->ScrollUp(false);
    table->ScrollUp(false);
    EXPECT_EQ(table->GetFirstRow(), 2u);

    table->SetUsedRowCount(0);
    EXPECT_EQ(table->GetSelectedRow(), 0u);
    EXPECT_EQ(table->GetRowCount(), 6u);
    EXPECT_TRUE(Pad(EV_GAMEPAD_GUI_DOWN));
    EXPECT_EQ(table->GetSelectedRow(), 0u);
    EXPECT_FALSE(Pad(EV_GAMEPAD_BUTTON_PRESSED, BUTTON_A));

    // More than held is cut to the rows held.
    table->SetUsedRowCount(100);
    EXPECT_EQ(table->GetUsedRowCount(), 6u);
    table->ClearItems();
    EXPECT_EQ(table->GetRowCount(), 0u);
    EXPECT_EQ(table->GetFirstRow(), 0u);
    table->AddItem(nullptr);
    EXPECT_EQ(table->GetRowCount(), 0u);
}

TEST_F(GUITable, DefaultEntriesBecomeRowsAndBrokenBlocksAreReportedAndLeftOut)
{
    testing::internal::CaptureStderr();
    ASSERT_NE(Build("*DEFAULT_ENTRIES { { *NAME \"A\" *SIZE_Y 10 } { *TYPE \"FANCY_LOGO\" } "
                    "{ *TYPE \"LABEL\" *NAME \"B\" } } *ARROW_UP { *TYPE \"FANCY_LOGO\" }"),
              nullptr);
    const std::string reports = testing::internal::GetCapturedStderr();
    ASSERT_EQ(table->GetRowCount(), 2u);
    EXPECT_EQ(table->GetSelector(0)->GetName(), "A");
    EXPECT_EQ(table->GetSelector(1)->GetName(), "B");
    EXPECT_EQ(table->GetSelector(2), nullptr);
    EXPECT_EQ(table->GetArrowUp(), nullptr);
    // Rows are not children of the table.
    EXPECT_EQ(table->FindChild("A"), nullptr);
    EXPECT_NE(reports.find("table \"Table\": block DEFAULT_ENTRIES 1 gives no control"), std::string::npos) << reports;
    EXPECT_NE(reports.find("table \"Table\": block ARROW_UP gives no control"), std::string::npos) << reports;
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 2) << reports;
}

TEST_F(GUITable, ArrowsNestedWithoutEndAreCutAtTheTreeDepthLimit)
{
    // Each arrow is a table with an arrow of its own: the parts count
    // towards the layout's depth like children do. Deep past the cut, and
    // within what the parser reads.
    std::string text = "*TYPE \"TABLE\"";
    const int levels = 200;
    for (int i = 0; i < levels; ++i)
        text += " *ARROW_UP { *TYPE \"TABLE\"";
    text += std::string(levels, '}') + "\n";
    testing::internal::CaptureStderr();
    GUI::CControlDef* def = GUITest::ReadTree(manager, text);
    GUI::CControl* control = manager.CreateControlTree(def);
    const std::string reports = testing::internal::GetCapturedStderr();
    ASSERT_NE(def, nullptr);
    ASSERT_NE(control, nullptr);
    std::uint32_t depth = 0;
    for (const auto* level = dynamic_cast<const GUI::CTableDef*>(def); level;
         level = dynamic_cast<const GUI::CTableDef*>(level->GetArrowUp()))
        ++depth;
    EXPECT_EQ(depth, GUI::kMaxControlTreeDepth);
    std::uint32_t built = 0;
    for (const auto* level = dynamic_cast<const CTable*>(control); level;
         level = dynamic_cast<const CTable*>(level->GetArrowUp()))
        ++built;
    EXPECT_EQ(built, GUI::kMaxControlTreeDepth);
    // The one block past the limit is reported.
    EXPECT_EQ(std::count(reports.begin(), reports.end(), '\n'), 1) << reports;
    control->Release();
    def->Release();
}
