// HUD slots and their items without input: fills, the cooldown overlay, the
// pickup pulse, locking and the key binding.

#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/hud/HUDSlot.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CHUDSlot;
using GUI::CHUDSlotItem;
using GUI::SSlotItemData;

namespace {

// The overlay named Cooldown is 70 high, not 64 like the rest of the slot, so a cooldown of c is
// expected to leave a height of (1 - c) * 70. PickupFX starts hidden, and the tests look the parts
// up by these names, so a renamed part makes a lookup return null.
const char* const kSlotLayout = R"(
*TYPE "HUDSLOT" *NAME "Slot" *SIZE_X 64 *SIZE_Y 64 *ISDRAGTARGET 1
*CHILDREN
{
    { *TYPE "HUDSLOTITEM" *NAME "Item" *SIZE_X 64 *SIZE_Y 64 *DRAGGABLE 1
      *CHILDREN { { *TYPE "BITMAP" *NAME "ItemBitmap" *SIZE_X 64 *SIZE_Y 64 } { *NAME "Cooldown" *SIZE_X 70 *SIZE_Y 70 } } }
    { *TYPE "BITMAP" *NAME "PickupFX" *SIZE_X 64 *SIZE_Y 64 *VISIBLE 0 }
    { *NAME "BindedKey" *CHILDREN { { *TYPE "LABEL" *NAME "KeyText" *TRANSLATE 0 } } }
    { *NAME "Usable" }
    { *NAME "Selected" }
}
)";

// Builds one slot from the layout for each test, with a small white texture registered under the
// name that Data() puts into its records.
class HUDSlotFill : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        // The manager and the texture store used below belong to the base fixture, so its set-up
        // comes first.
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(8 * 8, 0xffffffffu);
        picture = textures->CreateTextureFromData("Test/Item", pixels.data(), 8, 8, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(picture, -1);
        // The cast gives null when the layout did not build a slot, and the assertion then stops
        // the set-up before a test can use it.
        slot = dynamic_cast<CHUDSlot*>(GUITest::BuildTree(manager, kSlotLayout));
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->GetItem(), nullptr);
    }
    void TearDown() override
    {
        // Google Test runs this even after a failed assertion in SetUp, so slot and picture may
        // still hold their initial values. The slot goes before the base fixture is torn down.
        if (slot)
            slot->Release();
        if (picture != -1)
            textures->Release(picture);
        ManagerFixture::TearDown();
    }
    // Looks up a child of the slot, or with a second name a child of that child. A missing first
    // part gives null instead of a call through it.
    GUI::CControl* Part(const char* path0, const char* path1 = nullptr) const
    {
        GUI::CControl* part = slot->FindChild(path0);
        return part && path1 ? part->FindChild(path1) : part;
    }
    // Reads the control's own visible flag, so a hidden parent does not count; null reads as not
    // shown.
    static bool Shown(const GUI::CControl* control) { return control && (control->GetFlags() & GUI::CONTROL_VISIBLE); }
    static SSlotItemData Data(float cooldown = 0.0f, bool showCooldown = false)
    {
        SSlotItemData data;
        data.texture = "Test/Item";
        data.cooldown = cooldown;
        data.showCooldown = showCooldown;
        data.colour = CColor(1.0f, 0.5f, 0.25f, 1.0f);
        return data;
    }

    std::int32_t picture = -1;
    CHUDSlot* slot = nullptr;
};

} // namespace

TEST_F(HUDSlotFill, TheCooldownOverlayShrinksAndHidesAtOneOrWhenOff)
{
    struct SCase {
        bool show;
        float value;
        bool shown;
        float height;
    };
    // Heights follow (1 - value) * 70: 0.25 gives 0.75 * 70 = 52.5 and 0 gives the full 70. From 1
    // on, or with show off, the overlay hides and its height is not compared.
    const SCase cases[] = {
        {true, 0.25f, true, 52.5f}, {true, 0.0f, true, 70.0f}, {true, 1.0f, false, 0.0f},
        {true, 1.5f, false, 0.0f},  {false, 0.25f, false, 0.0f},
    };
    CHUDSlotItem* item = slot->GetItem();
    GUI::CControl* overlay = item->FindChild("Cooldown");
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.show << " " << c.value);
        // Starts from the opposite visibility, so a SetCooldown that left the flag alone would
        // fail.
        overlay->SetVisible(!c.shown);
        item->SetCooldown(c.show, c.value);
        EXPECT_EQ(Shown(overlay), c.shown);
        // The value is stored as passed, even with show off or above 1: 1.5 stays 1.5.
        EXPECT_FLOAT_EQ(item->GetData().cooldown, c.value);
        if (c.shown) {
            EXPECT_FLOAT_EQ(overlay->GetSize().x, 70.0f);
            EXPECT_FLOAT_EQ(overlay->GetSize().y, c.height);
        }
    }
}

TEST_F(HUDSlotFill, AFillShowsThePictureAfterTheDelayAndTheFirstItemPulses)
{
    CHUDSlotItem* item = slot->GetItem();
    auto* bitmap = dynamic_cast<GUI::CBitmap*>(item->FindChild("ItemBitmap"));
    auto* pickup = dynamic_cast<GUI::CBitmap*>(Part("PickupFX"));
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(pickup, nullptr);
    EXPECT_TRUE(slot->IsEmpty());

    // Straight after the build the picture is still held back.
    const SSlotItemData data = Data(0.5f, true);
    slot->SetItem(&data, false);
    EXPECT_FALSE(slot->IsEmpty());
    EXPECT_TRUE(slot->IsSelectable());
    EXPECT_TRUE(pickup->IsPulsing());
    EXPECT_EQ(bitmap->GetTextureName(), "Test/Item");
    EXPECT_FLOAT_EQ(bitmap->GetColor().g, 0.5f);
    // Half the cooldown leaves half the overlay: 0.5 * 70 = 35.
    EXPECT_FLOAT_EQ(item->FindChild("Cooldown")->GetSize().y, 35.0f);

    // Both are hidden by hand, so the fill after the delay has to show them itself; the update of
    // 0.2 takes the item past that delay.
    item->SetVisible(false);
    bitmap->SetVisible(false);
    item->Update(0.2f);
    // Runs the first pulse out, or the later check could not tell it from a new one. The cap of
    // 100 steps, 5 seconds in all, keeps a pulse that never ends from hanging the test.
    for (int i = 0; i < 100 && pickup->IsPulsing(); ++i)
        pickup->Update(0.05f);
    ASSERT_FALSE(pickup->IsPulsing());
    slot->SetItem(&data, false);
    EXPECT_TRUE(Shown(item));
    EXPECT_TRUE(Shown(bitmap));
    EXPECT_FALSE(pickup->IsPulsing()) << "a second fill of a full slot";

    // Emptied and filled again it pulses again; a locked item is not selectable.
    slot->SetItem(nullptr, false);
    EXPECT_TRUE(slot->IsEmpty());
    EXPECT_FALSE(slot->IsSelectable());
    EXPECT_FALSE(Shown(item));
    EXPECT_TRUE(item->GetData().texture.empty());
    slot->SetItem(&data, true);
    EXPECT_TRUE(pickup->IsPulsing());
    EXPECT_FALSE(slot->IsSelectable());

    // A record without a picture hides the item and its picture.
    SSlotItemData none;
    // Unlike the null passed earlier, this is a real record whose texture name is empty.
    slot->SetItem(&none, false);
    EXPECT_FALSE(Shown(item));
    EXPECT_FALSE(Shown(bitmap));
}

TEST_F(HUDSlotFill, ALockedOrHiddenItemCannotBeDragged)
{
    CHUDSlotItem* item = slot->GetItem();
    item->SetVisible(true);
    EXPECT_TRUE(item->CanDrag());
    item->SetLocked(true);
    EXPECT_FALSE(item->CanDrag());
    item->SetLocked(false);
    item->SetVisible(false);
    EXPECT_FALSE(item->CanDrag());
}

TEST_F(HUDSlotFill, TheKeyBindingShowsWithTheUsableMarkAndTheSelectedMarkHides)
{
    slot->SetVisible(false);
    slot->SetUsable(true);
    slot->SetKeyText("Q");
    EXPECT_FALSE(Shown(slot)) << "stored only";
    slot->RefreshKeyBinding();
    EXPECT_TRUE(Shown(slot));
    EXPECT_TRUE(Shown(Part("BindedKey")));
    EXPECT_TRUE(Shown(Part("Usable")));
    auto* text = dynamic_cast<GUI::CLabel*>(Part("BindedKey", "KeyText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), u"Q");

    // The key text is still "Q" here, so it is the cleared usable state that hides the binding.
    slot->SetUsable(false);
    slot->RefreshKeyBinding();
    EXPECT_FALSE(Shown(Part("BindedKey")));
    EXPECT_FALSE(Shown(Part("Usable")));

    slot->Update(0.016f);
    EXPECT_FALSE(Shown(Part("Selected")));
}
