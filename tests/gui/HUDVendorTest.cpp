// The HUD shop panel and the dungeon statistics container: the gold text,
// the row of entries from the template, and the kinds the factory builds.

#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/controls/Label.h"
#include "gui/hud/HUDVendor.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CHUDVendor;

namespace {

// One shop entry: AddItem puts the picture on both button images and the cost into the label. The
// entry itself has no *NAME, which lets the same template be added repeatedly.
const char* const kEntry = R"(*VENDOR_ITEM { *CHILDREN {
    { *TYPE "BUTTON" *NAME "ItemButton" *SIZE_X 80 *SIZE_Y 80
      *DEFAULT { *TYPE "BITMAP" *SIZE_X 80 *SIZE_Y 80 } *SELECTED { *TYPE "BITMAP" *SIZE_X 80 *SIZE_Y 80 }
      *SOUND_BANK "NONE" }
    { *TYPE "LABEL" *NAME "ItemCost" *TRANSLATE 0 } } })";

// Registers the picture for the entries but builds no shop, since each test needs its own layout
// keys; Build() keeps the current shop in the fixture for TearDown to release.
class HUDShop : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(8 * 8, 0xffffffffu);
        picture = textures->CreateTextureFromData("Test/Sword", pixels.data(), 8, 8, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(picture, -1);
    }
    void TearDown() override
    {
        // A test may have built no shop, or the set-up may have stopped before the texture
        // existed, so both are checked.
        if (shop)
            shop->Release();
        if (picture != -1)
            textures->Release(picture);
        ManagerFixture::TearDown();
    }
    // Replaces the fixture's shop with one built from the given keys. Pointers to the previous
    // shop or its children must not be used after this call.
    CHUDVendor* Build(const std::string& keys)
    {
        if (shop)
            shop->Release();
        GUI::CControl* control = GUITest::BuildTree(manager, "*TYPE \"VENDOR\" *NAME \"Shop\" " + keys + R"(
*CHILDREN { { *NAME "Back" *PRIORITY 1 } { *TYPE "LABEL" *NAME "CurrentGold" *TRANSLATE 0 } }
)");
        shop = dynamic_cast<CHUDVendor*>(control);
        // A control of another kind is released here, because shop is null then and TearDown could
        // not reach it.
        if (!shop && control)
            control->Release();
        return shop;
    }

    std::int32_t picture = -1;
    CHUDVendor* shop = nullptr;
};

} // namespace

TEST_F(HUDShop, EntriesLineUpWithTheirIdCostAndPicture)
{
    ASSERT_NE(Build(kEntry), nullptr);
    // The layout brings children of its own, so the entries are counted as the difference.
    const std::size_t before = shop->GetChildren().size();
    // The last cost is above 2147483647, the largest signed 32-bit value, so it shows that costs
    // stay unsigned in both the button parameter and the text.
    const std::uint32_t costs[] = {5, 120, 4000000000u};
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(shop->AddItem(40 + i, "Test/Sword", costs[i]));
    EXPECT_EQ(shop->GetCount(), 3u);
    ASSERT_EQ(shop->GetChildren().size(), before + 3);

    // The entries are unnamed: each has a name of its own, listed in the order added.
    std::vector<GUI::CControl*> entries;
    // Picks the entries out by their button, as Back and CurrentGold have none.
    for (GUI::CControl* child : shop->GetSortedChildren())
        if (child->FindChild("ItemButton"))
            entries.push_back(child);
    ASSERT_EQ(entries.size(), 3u);
    std::vector<float> xs;
    for (GUI::CControl* entry : entries) {
        EXPECT_EQ(entry->GetPriority(), 2);
        EXPECT_FLOAT_EQ(entry->GetTargetState().position.y, 100.0f);
        xs.push_back(entry->GetTargetState().position.x);
        auto* button = dynamic_cast<GUI::CButton*>(entry->FindChild("ItemButton"));
        ASSERT_NE(button, nullptr);
        // Recovers the index from the id, 40 to 42 for the three entries. An id below 40 wraps to
        // a huge unsigned number, so the next assertion catches it before costs is indexed.
        const std::uint32_t i = button->GetLogicParam1() - 40;
        ASSERT_LT(i, 3u);
        // Entries stand 90 apart from -150, which gives -150, -60 and 30.
        EXPECT_FLOAT_EQ(entry->GetTargetState().position.x, static_cast<float>(i) * 90.0f - 150.0f);
        EXPECT_EQ(button->GetLogicParam2(), costs[i]);
        EXPECT_EQ(dynamic_cast<GUI::CBitmap*>(button->GetDefaultImage())->GetTextureName(), "Test/Sword");
        EXPECT_EQ(dynamic_cast<GUI::CBitmap*>(button->GetSelectedImage())->GetTextureName(), "Test/Sword");
        const auto* cost = dynamic_cast<GUI::CLabel*>(entry->FindChild("ItemCost"));
        ASSERT_NE(cost, nullptr);
        const std::string text = std::to_string(costs[i]);
        // Copying char by char widens correctly because the text is digits only.
        EXPECT_EQ(cost->GetText(), std::u16string(text.begin(), text.end()));
    }
    // Above the panel's other children.
    EXPECT_EQ(shop->GetSortedChildren().back()->GetName(), "CurrentGold");
}

TEST_F(HUDShop, WithoutATemplateNothingIsAddedAndANamedOneKeepsItsFirstEntry)
{
    ASSERT_NE(Build(""), nullptr);
    const std::size_t before = shop->GetChildren().size();
    EXPECT_FALSE(shop->AddItem(1, "Test/Sword", 10));
    EXPECT_EQ(shop->GetCount(), 0u);
    EXPECT_EQ(shop->GetChildren().size(), before);

    // With a fixed name the second entry collides with the first: AddItem returns false and no
    // child is added, yet the count still goes up to 2. The number in before stays valid for this
    // new shop, as Build() gives both the same children.
    ASSERT_NE(Build("*VENDOR_ITEM { *NAME \"Entry\" }"), nullptr);
    EXPECT_TRUE(shop->AddItem(1, "Test/Sword", 10));
    EXPECT_FALSE(shop->AddItem(2, "Test/Sword", 20));
    EXPECT_EQ(shop->GetCount(), 2u);
    EXPECT_EQ(shop->GetChildren().size(), before + 1);
}

TEST_F(HUDShop, TheGoldTextFillsItsFormatAndALayoutWithoutItIgnoresIt)
{
    ASSERT_NE(Build(""), nullptr);
    shop->SetGold(250);
    const auto* gold = dynamic_cast<GUI::CLabel*>(shop->FindChild("CurrentGold"));
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->GetText(), u"Gold: 250");
    shop->SetGold(-3);
    EXPECT_EQ(gold->GetText(), u"Gold: -3");

    // This shop has no CurrentGold label, so SetGold has nothing to write to and the check is that
    // the call returns.
    GUI::CControl* bare = GUITest::BuildTree(manager, "*TYPE \"VENDOR\" *NAME \"Bare\"\n");
    ASSERT_NE(bare, nullptr);
    dynamic_cast<CHUDVendor*>(bare)->SetGold(250);
    // The fixture does not hold this control, so the test releases it.
    bare->Release();
}

TEST_F(HUDShop, TheFactoryBuildsBothKinds)
{
    struct SCase {
        const char* name;
        GUI::EGUIControlType type;
    };
    // The type is compared on the control and on its definition, since the two are read
    // separately.
    for (const SCase c : {SCase{"VENDOR", GUI::CONTROL_TYPE_VENDOR}, SCase{"DUNGEON_STATS", GUI::CONTROL_TYPE_DUNGEON_STATS}}) {
        GUI::CControl* control = GUITest::BuildTree(manager, std::string("*TYPE \"") + c.name + "\"\n");
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->GetControlType(), c.type);
        EXPECT_EQ(control->GetDef()->GetType(), c.type);
        control->Release();
    }
}
