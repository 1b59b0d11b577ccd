// The table's pad selection against the input manager over injected devices
// (its pad watcher is a thread): the selected row is highlighted while the
// pad is in use, the highlight goes when the mouse or keyboard takes over,
// and a table shown again highlights its first row.

#include "gui/GUIManager.h"
#include "gui/controls/Table.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GUI;
using GUITest::CProbe;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class GUITablePad : public InputManagerFixture {
protected:
    void SetUp() override
    {
        InputManagerFixture::SetUp();
        table = dynamic_cast<CTable*>(GUITest::BuildTree(manager, "*TYPE \"TABLE\" *MAX_VISIBLE_ROWS 2\n"));
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 4; ++i) {
            auto* row = new CProbe(&manager, "Row" + std::to_string(i));
            row->Place(CVector2(0, 0), CVector2(50, 10));
            table->AddItem(row);
            row->Release();
            rows.push_back(row);
        }
    }
    void TearDown() override
    {
        if (table)
            table->Release();
        InputManagerFixture::TearDown();
    }
    std::vector<bool> Selected() const
    {
        std::vector<bool> selected;
        for (const CProbe* row : rows)
            selected.push_back(row->IsSelected());
        return selected;
    }

    CGUIManager manager;
    CTable* table = nullptr;
    std::vector<CProbe*> rows;
};

} // namespace

TEST_F(GUITablePad, TheSelectedRowShowsWhileThePadIsInUse)
{
    table->Update(kFrame);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false}));

    PlugPad(0);
    ASSERT_TRUE(input->IsUsingGamepad());
    table->Update(kFrame);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false}));
    table->DispatchInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_DOWN, 0, 0), false);
    table->DispatchInput(GUITest::MakeEvent(EV_GAMEPAD_GUI_DOWN, 0, 0), false);
    table->Update(kFrame);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(table->GetFirstRow(), 1u);

    // Hidden and shown again: back to the first row, which alone shows it.
    table->SetVisible(false);
    table->SetVisible(true);
    EXPECT_EQ(table->GetSelectedRow(), 0u);
    EXPECT_EQ(Selected(), (std::vector<bool>{true, false, false, false}));

    // The keyboard takes over: every row loses the highlight once.
    devices.keys[VK('K')] = 0x80;
    input->Update(kFrame);
    ASSERT_FALSE(input->IsUsingGamepad());
    const int endsBefore = rows[3]->hoverEnds;
    table->Update(kFrame);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(rows[3]->hoverEnds, endsBefore + 1);
    table->Update(kFrame);
    EXPECT_EQ(rows[3]->hoverEnds, endsBefore + 1);
}
