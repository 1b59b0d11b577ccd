// The HUD item bar under the pad, against the input manager over injected
// devices (its pad watcher is a thread): the shoulder buttons walk the
// sections over locked and empty slots, a walk without a selectable slot
// ends where it began, the face buttons ask for uses, drops and moves, and
// the markers show only under the pad, the active one on the pick.

#include "core/input/InputDevices.h"
#include "gui/GUIManager.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDSlot.h"
#include "tests/core/input/InputTestSupport.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace GUI;
using GUITest::MakeEvent;

namespace {

const char* const kPanel = R"(*TYPE "HUDINVENTORY" *NAME "Inventory"
*SLOT { *TYPE "HUDSLOT" *SIZE_X 64 *SIZE_Y 64 *CHILDREN {
    { *TYPE "BITMAP" *NAME "Back" }
    { *TYPE "HUDSLOTITEM" *NAME "Item" *CHILDREN { { *TYPE "BITMAP" *NAME "Cooldown" } } } } }
*CHILDREN { { *NAME "Selected" } { *NAME "Active" } }
)";

class HUDInventoryPad : public InputManagerFixture {
protected:
    void SetUp() override
    {
        InputManagerFixture::SetUp();
        manager.AddEventListener(&events);
        panel = dynamic_cast<CHUDInventory*>(GUITest::BuildTree(manager, kPanel));
        ASSERT_NE(panel, nullptr);
        panel->CreateSlots(6, 5, false);
        panel->SetMode(6, 5);
    }
    void TearDown() override
    {
        if (panel)
            panel->Release();
        manager.RemoveEventListener(&events);
        InputManagerFixture::TearDown();
    }
    void Fill(std::int32_t slot, bool locked = false)
    {
        panel->SetSlot(slot, "Test/Item", CColor::WHITE, true, 0.0f, locked, "", false);
    }
    bool Press(std::int32_t button, std::int32_t pad = 0)
    {
        return panel->HandleInput(MakeEvent(EV_GAMEPAD_BUTTON_PRESSED, button, pad), false);
    }
    std::pair<std::int32_t, std::int32_t> At() const { return {panel->GetSection(), panel->GetIndex()}; }
    // The parameters of the events of a type, in order.
    std::vector<std::uint32_t> Sent(std::int32_t type, const char* key) const
    {
        std::vector<std::uint32_t> values;
        for (const auto& [sentType, value] : log)
            if (sentType == type)
                values.push_back(value.GetUInt(key, 9999));
        return values;
    }

    CGUIManager manager;
    CHUDInventory* panel = nullptr;
    GUITest::CEventLog events;
    std::vector<std::pair<std::int32_t, CParamMap>> log;
};

} // namespace

TEST_F(HUDInventoryPad, ShouldersWalkTheSectionsOverLockedAndEmptySlots)
{
    events.onEvent = [this](const SGUIEvent& event) { log.emplace_back(event.GetType(), event.GetParams()); };
    panel->SetActiveWeapon("Test/Staff", CColor::WHITE, false);
    Fill(0);
    Fill(3);
    Fill(4, true); // the last equipment slot is locked
    Fill(5);
    Fill(10);
    panel->SetSelection(CHUDInventory::SECTION_INVENTORY, 0);
    struct SStep {
        std::int32_t button;
        std::int32_t section, index;
    };
    const SStep steps[] = {
        {BUTTON_LB, 1, 3},  // first inventory slot to the last selectable equipment slot
        {BUTTON_LB, 1, 0},  // over the empty ones
        {BUTTON_LB, 3, 0},  // first equipment slot to the active weapon
        {BUTTON_LB, 0, 5},  // the active weapon to the last inventory slot
        {BUTTON_RB, 3, 0},  // and back the other way
        {BUTTON_RB, 1, 0},
        {BUTTON_RB, 1, 3},
        {BUTTON_RB, 0, 0},
    };
    for (const SStep& step : steps) {
        EXPECT_TRUE(Press(step.button));
        EXPECT_EQ(At(), std::make_pair(step.section, step.index)) << step.button;
    }
    EXPECT_EQ(Sent(18, "SLOTID"), (std::vector<std::uint32_t>{3, 0, 128, 10, 128, 0, 3, 5}));
}

TEST_F(HUDInventoryPad, AWalkWithoutASelectableSlotEndsWhereItBegan)
{
    // Default weapon picture: locked. Every slot else is empty.
    struct SCase {
        std::uint32_t inventory, equipment;
        std::int32_t section, index;
    };
    const SCase cases[] = {{6, 5, 0, 2}, {6, 0, 0, 0}, {0, 5, 1, 1}, {0, 0, 3, 0}, {0, 0, 0, 0}};
    for (const SCase& c : cases) {
        for (std::int32_t button : {BUTTON_LB, BUTTON_RB}) {
            SCOPED_TRACE(std::to_string(c.inventory) + " " + std::to_string(c.equipment) + " " +
                         std::to_string(button));
            panel->SetMode(c.inventory, c.equipment);
            panel->SetSelection(c.section, c.index);
            const int before = events.Count(18);
            EXPECT_TRUE(Press(button)); // never hangs
            EXPECT_EQ(At(), std::make_pair(c.section, c.index));
            if (c.section == 3 || c.inventory + c.equipment > 0) {
                EXPECT_EQ(events.Count(18), before + 1);
            }
        }
    }
}

TEST_F(HUDInventoryPad, FaceButtonsAskForUsesDropsAndMoves)
{
    events.onEvent = [this](const SGUIEvent& event) { log.emplace_back(event.GetType(), event.GetParams()); };
    // B on the active weapon: a drop of slot 128, then the reset.
    panel->SetSelection(CHUDInventory::SECTION_ACTIVE_WEAPON, 0);
    EXPECT_TRUE(Press(BUTTON_B));
    EXPECT_EQ(Sent(11, "SLOT"), std::vector<std::uint32_t>{128});
    EXPECT_EQ(log.back().first, 20);

    // A on an inventory slot uses it.
    panel->SetSelection(CHUDInventory::SECTION_INVENTORY, 2);
    EXPECT_TRUE(Press(BUTTON_A));
    EXPECT_EQ(Sent(12, "SLOT"), std::vector<std::uint32_t>{7});

    // Y twice on one slot: no move, but a reset.
    log.clear();
    EXPECT_TRUE(Press(BUTTON_Y));
    EXPECT_EQ(Sent(19, "SLOTID"), std::vector<std::uint32_t>{7});
    EXPECT_EQ(panel->GetPickedSection(), CHUDInventory::SECTION_INVENTORY);
    EXPECT_TRUE(Press(BUTTON_Y));
    EXPECT_TRUE(Sent(10, "ORIGIN").empty());
    EXPECT_EQ(log.back().first, 20);
    EXPECT_EQ(panel->GetPickedSection(), CHUDInventory::kNothingPicked);

    // Y on an equipment slot, then on an inventory slot: a move between them.
    panel->SetSelection(CHUDInventory::SECTION_EQUIPMENT, 1);
    EXPECT_TRUE(Press(BUTTON_Y));
    panel->SetSelection(CHUDInventory::SECTION_INVENTORY, 0);
    EXPECT_TRUE(Press(BUTTON_Y));
    EXPECT_EQ(Sent(10, "ORIGIN"), std::vector<std::uint32_t>{1});
    EXPECT_EQ(Sent(10, "DEST"), std::vector<std::uint32_t>{5});

    // Another pad's buttons are not the panel's.
    log.clear();
    EXPECT_FALSE(Press(BUTTON_B, 1));
    EXPECT_TRUE(log.empty());
}

TEST_F(HUDInventoryPad, MarkersShowUnderThePadAndTheActiveOneFollowsThePick)
{
    CControl* selected = panel->FindChild("Selected");
    CControl* active = panel->FindChild("Active");
    Fill(6);
    panel->SetSelection(CHUDInventory::SECTION_INVENTORY, 1);
    panel->Update(0.0f);
    // On the mouse the cursor marker is hidden even over a slot.
    ASSERT_FALSE(input->IsUsingGamepad());
    EXPECT_FLOAT_EQ(selected->GetColor().a, 0.0f);

    PlugPad(0);
    ASSERT_TRUE(input->IsUsingGamepad());
    panel->Update(0.0f);
    EXPECT_FLOAT_EQ(selected->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(active->GetColor().a, 0.0f); // nothing picked

    // Picked: the active marker stays on the pick while the cursor moves on.
    EXPECT_TRUE(Press(BUTTON_Y));
    EXPECT_TRUE(Press(BUTTON_RB));
    panel->Update(0.0f);
    const CControl* picked = panel->FindChild(CHUDInventory::SlotName(6));
    EXPECT_FLOAT_EQ(active->GetColor().a, 1.0f);
    EXPECT_FLOAT_EQ(active->GetPosition().x, picked->GetPosition().x);
    EXPECT_FLOAT_EQ(active->GetPosition().y, picked->GetPosition().y - 4.0f);
    EXPECT_NE(selected->GetPosition().x, active->GetPosition().x);

    // The second Y on another slot ends the pick and hides the marker.
    EXPECT_TRUE(Press(BUTTON_Y));
    panel->Update(0.0f);
    EXPECT_FLOAT_EQ(active->GetColor().a, 0.0f);
}
