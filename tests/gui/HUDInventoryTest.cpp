// The HUD item bar: the slots it builds from its template, their places and
// the frames around the shown rows, the markers and the help texts.

#include "gui/GUIManager.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDSlot.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace GUI;

namespace {

// Builds the item bar from a layout string held here and checks what it creates and where it puts
// it. The string goes through the fixture's Build, which creates slots for six inventory and five
// equipment places and sets the same counts as the mode. Tests then change the mode, the selection
// or the help bits, and call Update before they read slot places or markers. Slot numbers run
// through both sections: 0 to 4 are equipment, 5 to 10 inventory, while the weapon slot carries
// the id 128.
std::string Panel(const char* keys = "")
{
    return std::string("*TYPE \"HUDINVENTORY\" *NAME \"Inventory\" ") + keys + R"(
*SLOT { *TYPE "HUDSLOT" *SIZE_X 64 *SIZE_Y 64 *CHILDREN {
    { *TYPE "BITMAP" *NAME "Back" }
    { *TYPE "HUDSLOTITEM" *NAME "Item" *CHILDREN { { *TYPE "BITMAP" *NAME "Cooldown" } } } } }
*CHILDREN { { *NAME "Selected" } { *NAME "Active" } { *NAME "InvLeft" } { *NAME "InvMid" *SIZE_Y 12 }
  { *NAME "InvRight" } { *NAME "InvDesc" } { *NAME "EquipLeft" } { *NAME "EquipMid" *SIZE_Y 12 }
  { *NAME "EquipRight" } { *NAME "EquipDesc" } { *NAME "UseHelp" } { *NAME "DropHelp" } { *NAME "SwapHelp" }
  { *NAME "SelectHelp" } { *NAME "MoveToInventoryHelp" } { *NAME "WeaponPowerBck" } }
)";
}

class HUDInventoryBar : public ::testing::Test {
protected:
    // The panel is released here, while the manager it was built with is still alive as a member
    // of the fixture.
    void TearDown() override
    {
        if (panel)
            panel->Release();
    }
    // Extra keys land in the panel's own block ahead of the slot template. The result is null when
    // the root is not an item bar, so each test asserts on it first.
    CHUDInventory* Build(const char* keys = "")
    {
        panel = dynamic_cast<CHUDInventory*>(GUITest::BuildTree(manager, Panel(keys)));
        if (panel) {
            panel->CreateSlots(6, 5, false);
            panel->SetMode(6, 5);
        }
        return panel;
    }
    // A missing child reads as -9999, a place no case expects, so the comparison fails instead of
    // following a null pointer.
    float X(const std::string& name) const
    {
        const CControl* child = panel->FindChild(name);
        return child ? child->GetPosition().x : -9999.0f;
    }
    CHUDSlot* Slot(int k) const { return dynamic_cast<CHUDSlot*>(panel->FindChild(CHUDInventory::SlotName(k))); }

    CGUIManager manager;
    CHUDInventory* panel = nullptr;
};

} // namespace

TEST_F(HUDInventoryBar, SlotsAreBuiltWithTheirIdsAndTheDefaultWeapon)
{
    ASSERT_NE(Build(), nullptr);
    EXPECT_EQ(panel->GetInventorySlotCount(), 6u);
    for (int k = 0; k < 11; ++k) {
        ASSERT_NE(Slot(k), nullptr) << k;
        EXPECT_EQ(Slot(k)->GetSlotId(), k);
        EXPECT_TRUE(Slot(k)->IsEmpty());
    }
    // Six and five slots end at number 10, so the lookup of the next name has to find nothing.
    EXPECT_EQ(Slot(11), nullptr);
    auto* weapon = dynamic_cast<CHUDSlot*>(panel->FindChild("ActiveWeapon"));
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->GetSlotId(), 128);
    // The default weapon fills the slot but is locked, so the slot is neither empty nor
    // selectable.
    EXPECT_FALSE(weapon->IsEmpty());
    EXPECT_FALSE(weapon->IsSelectable()); // the default picture is locked
    EXPECT_EQ(weapon->GetItem()->GetData().texture, CHUDInventoryDef::kDefaultWeaponTexture);
    EXPECT_FLOAT_EQ(weapon->GetPosition().x, -510.0f);
    // The place is reached by interpolation; snapping ends the slide so that the final value can
    // be read without running time.
    panel->FindChild("WeaponPowerBck")->SnapInterpolation();
    EXPECT_FLOAT_EQ(panel->FindChild("WeaponPowerBck")->GetPosition().y, -48.0f);
    panel->SetDefaultActiveWeapon(true);
    EXPECT_EQ(weapon->GetItem()->GetData().texture, "Textures/RogueLike/Exclamation.tex");
}

TEST_F(HUDInventoryBar, TheLayoutPlacesTheShownSlotsAndTheirFrames)
{
    ASSERT_NE(Build(), nullptr);
    struct SCase {
        std::uint32_t inventory, equipment, skills;
        std::vector<float> slots; // slots 0 to 10; NaN: keeps its last place
        float invRight, equipRight, invMidWidth;
    };
    // NaN can mark "unchanged" because no real place equals it. It has to be tested with isnan, as
    // NaN also differs from itself.
    const float keep = std::nanf("");
    const std::vector<SCase> cases = {
        {6, 5, 0, {-350, -284, -218, -152, -86, 60, 126, 192, 258, 324, 390}, 436, -40, 336},
        // Three inventory slots shown: the rest stay, the frame spans three.
        {3, 5, 0, {-350, -284, -218, -152, -86, 60, 126, 192, keep, keep, keep}, 238, -40, 168},
        // Two skill buttons shift everything by 144.
        {6, 5, 2, {-206, -140, -74, -8, 58, 204, 270, 336, 402, 468, 534}, 580, 104, 336},
    };
    // The cases run in order on one panel: the second finds slots 8 to 10 where the first left
    // them. The right frame sits 46 past the last shown slot, 390 + 46 = 436 or 192 + 46 = 238,
    // and the middle piece is 56 wide per shown inventory slot.
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.inventory) + " " + std::to_string(c.skills));
        std::vector<float> before;
        for (int k = 0; k < 11; ++k)
            before.push_back(Slot(k)->GetPosition().x);
        panel->SetSkillCount(c.skills);
        panel->SetMode(c.inventory, c.equipment);
        panel->Update(0.0f);
        for (int k = 0; k < 11; ++k)
            EXPECT_FLOAT_EQ(Slot(k)->GetPosition().x, std::isnan(c.slots[k]) ? before[k] : c.slots[k]) << k;
        EXPECT_FLOAT_EQ(X("InvRight"), c.invRight);
        EXPECT_FLOAT_EQ(X("EquipRight"), c.equipRight);
        EXPECT_FLOAT_EQ(panel->FindChild("InvMid")->GetSize().x, c.invMidWidth);
        EXPECT_FLOAT_EQ(panel->FindChild("InvMid")->GetSize().y, 12.0f);
        EXPECT_FLOAT_EQ(X("UseHelp"), c.invRight + 50.0f);
        EXPECT_FLOAT_EQ(X("SelectHelp"), X("SwapHelp"));
    }
    // A hidden slot is skipped: the next one takes its place.
    panel->SetSkillCount(0);
    panel->SetMode(6, 5);
    // Slot 5 is the first inventory slot, so slot 6 moves from 126 to 60.
    panel->HideSlot(5);
    panel->Update(0.0f);
    EXPECT_FLOAT_EQ(Slot(6)->GetPosition().x, 60.0f);
}

TEST_F(HUDInventoryBar, MarkersFollowTheSelectionAndThePick)
{
    ASSERT_NE(Build(), nullptr);
    panel->Update(0.0f);
    CControl* selected = panel->FindChild("Selected");
    // Index 1 of the inventory is slot 5 + 1 = 6, which the layout puts at x 126.
    panel->SetSelection(CHUDInventory::SECTION_INVENTORY, 1);
    panel->Update(0.0f);
    EXPECT_FLOAT_EQ(selected->GetPosition().x, 126.0f);
    EXPECT_FLOAT_EQ(selected->GetPosition().y, -4.0f);
    EXPECT_FLOAT_EQ(selected->GetScale().x, 0.9f);
    panel->SetSelection(CHUDInventory::SECTION_ACTIVE_WEAPON, 0);
    panel->Update(0.0f);
    EXPECT_FLOAT_EQ(selected->GetPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(selected->GetScale().x, 1.025f);
    // Nothing picked: the active marker is hidden.
    EXPECT_FLOAT_EQ(panel->FindChild("Active")->GetColor().a, 0.0f);
}

TEST_F(HUDInventoryBar, TheRogueLikeBoxMarkerSitsHigherAndSmaller)
{
    // Only the layout key differs from the plain bar, where the same selection gives y 0 and scale
    // 1.025.
    ASSERT_NE(Build("*ROGUE_LIKE 1"), nullptr);
    panel->SetSelection(CHUDInventory::SECTION_ACTIVE_WEAPON, 0);
    panel->Update(0.0f);
    EXPECT_FLOAT_EQ(panel->FindChild("Selected")->GetPosition().y, -4.0f);
    EXPECT_FLOAT_EQ(panel->FindChild("Selected")->GetScale().x, 0.9f);
}

TEST_F(HUDInventoryBar, HelpTextsFollowTheirBits)
{
    ASSERT_NE(Build(), nullptr);
    // The order is that of the bits, not of the children in the layout: flags 4 has bit 2 set and
    // shows SelectHelp alone.
    const char* const names[] = {"UseHelp", "DropHelp", "SelectHelp", "SwapHelp", "MoveToInventoryHelp"};
    // None, each bit alone and all five together, so a text tied to a wrong bit shows up.
    for (std::uint32_t flags : {0u, 1u, 2u, 4u, 8u, 16u, 31u}) {
        panel->ShowHelpText(flags);
        for (std::uint32_t bit = 0; bit < 5; ++bit)
            EXPECT_EQ((panel->FindChild(names[bit])->GetFlags() & CONTROL_VISIBLE) != 0, (flags >> bit & 1u) != 0)
                << names[bit] << " " << flags;
    }
}
