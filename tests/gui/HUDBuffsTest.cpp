// The HUD buff bar: its slots built from the template, buffs filled and
// hidden, the passive's slot, and the cooldown overlay.

#include "engine/device/TextureFormat.h"
#include "engine/resources/TextureManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/hud/HUDBuffs.h"
#include "tests/gui/GUITestUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using GUI::CBuffsSlot;
using GUI::CHUDBuffs;

namespace {

// Checks the buff bar through its target state and flags, without rendering or advancing time.
// Build turns a slot template into a bar and runs CreateSlots; the tests then fill or hide buffs
// and look the slots up by name. The fixture keeps one reference to the bar and one to a small
// icon texture, and gives both back in TearDown before the manager shuts down. This template has
// the two parts the tests inspect, a bitmap and a cooldown overlay 40 high.
const char* const kBuffSlot = R"(*TYPE "BUFFS_SLOT" *SIZE_X 44 *SIZE_Y 44
  *CHILDREN { { *TYPE "BITMAP" *NAME "ItemBitmap" *SIZE_X 44 *SIZE_Y 44 } { *NAME "Cooldown" *SIZE_X 40 *SIZE_Y 40 } })";

class HUDBuffBar : public GUITest::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        ASSERT_TRUE(manager.Init());
        const std::vector<std::uint32_t> pixels(8 * 8, 0xffffffffu);
        icon = textures->CreateTextureFromData("Test/Icon", pixels.data(), 8, 8, Engine::TEXFMT_A8R8G8B8);
        ASSERT_NE(icon, -1);
    }
    void TearDown() override
    {
        if (bar)
            bar->Release();
        if (icon != -1)
            textures->Release(icon);
        ManagerFixture::TearDown();
    }
    // Parses the template into a bar that the fixture then owns, and checks that CreateSlots
    // answers as expected. Returns null, releasing the control, when the tree is not a CHUDBuffs.
    // A test that builds again must first release bar and clear it, since the pointer is simply
    // overwritten.
    CHUDBuffs* Build(const std::string& slot, std::uint32_t n = 8, bool created = true)
    {
        GUI::CControl* control =
            GUITest::BuildTree(manager, "*TYPE \"HUDBUFFS\" *NAME \"Buffs\" *SLOT { " + slot + " }\n");
        bar = dynamic_cast<CHUDBuffs*>(control);
        if (!bar) {
            if (control)
                control->Release();
            return nullptr;
        }
        EXPECT_EQ(bar->CreateSlots(n), created);
        return bar;
    }
    CBuffsSlot* Slot(const std::string& name) const { return dynamic_cast<CBuffsSlot*>(bar->FindChild(name)); }
    // Looks at the control's own visible flag only, not at its parents; a null control counts as
    // not shown.
    static bool Shown(const GUI::CControl* control) { return control && (control->GetFlags() & GUI::CONTROL_VISIBLE); }
    static const GUI::CControl* Overlay(const CBuffsSlot* slot) { return slot->FindChild("Cooldown"); }

    std::int32_t icon = -1;
    CHUDBuffs* bar = nullptr;
};

} // namespace

TEST_F(HUDBuffBar, CreatesThePassiveAndTheNumberedSlotsHiddenInARow)
{
    ASSERT_NE(Build(kBuffSlot), nullptr);
    EXPECT_EQ(bar->GetCount(), 8u);
    // The eight numbered slots plus the passive's, which GetCount leaves out.
    EXPECT_EQ(bar->GetChildren().size(), 9u);
    const CBuffsSlot* passive = Slot("LoaPassive");
    ASSERT_NE(passive, nullptr);
    EXPECT_FLOAT_EQ(passive->GetTargetState().position.x, 0.0f);
    EXPECT_FALSE(Shown(passive));
    for (int i = 0; i < 8; ++i) {
        const CBuffsSlot* slot = Slot("Buff" + std::to_string(i));
        ASSERT_NE(slot, nullptr) << i;
        // The step is the slot's width of 44 plus a gap of 4, and the passive takes the first
        // place: Buff0 sits at 48 and Buff7 at 384.
        EXPECT_FLOAT_EQ(slot->GetTargetState().position.x, 48.0f * static_cast<float>(i + 1));
        EXPECT_FALSE(Shown(slot));
        EXPECT_EQ(slot->GetBuffId(), 0u);
    }
}

TEST_F(HUDBuffBar, ATemplateOfAnotherKindOrNoneCreatesNothing)
{
    for (const char* slot : {"*TYPE \"BITMAP\" *SIZE_X 44", ""}) {
        SCOPED_TRACE(slot);
        ASSERT_NE(Build(slot, 8, false), nullptr);
        EXPECT_EQ(bar->GetCount(), 0u);
        EXPECT_TRUE(bar->GetChildren().empty());
        // Released here because the next Build would overwrite the pointer; cleared so that
        // TearDown does not release it twice.
        bar->Release();
        bar = nullptr;
    }
}

TEST_F(HUDBuffBar, ABuffShowsItsIconAndOverlayAndHidingKeepsTheFirstOnes)
{
    ASSERT_NE(Build(kBuffSlot), nullptr);
    bar->SetBuff(2, 17, icon, 3.0f, 12.0f);
    CBuffsSlot* slot = Slot("Buff2");
    EXPECT_TRUE(Shown(slot));
    EXPECT_EQ(slot->GetBuffId(), 17u);
    EXPECT_EQ(dynamic_cast<const GUI::CBitmap*>(slot->FindChild("ItemBitmap"))->GetTexture(), icon);
    EXPECT_FLOAT_EQ(Overlay(slot)->GetTargetState().size.x, 40.0f);
    // 3 of 12 have passed, so three quarters of the overlay's 40 remain: 30. The width stays as
    // the template has it.
    EXPECT_FLOAT_EQ(Overlay(slot)->GetTargetState().size.y, 30.0f);
    bar->SetBuff(9, 5, icon, 0.0f, 1.0f); // no such slot

    for (int i = 0; i < 8; ++i)
        bar->SetBuff(i, static_cast<std::uint16_t>(i), -1, 1.0f, 1.0f);
    struct SCase {
        std::int32_t first;
        int hiddenFrom;
    };
    // Starting at the slot count hides nothing, 3 hides slots 3 to 7, and a negative start acts
    // like 0 and hides them all.
    for (const SCase c : {SCase{8, 8}, SCase{3, 3}, SCase{-5, 0}}) {
        SCOPED_TRACE(c.first);
        // Every slot is shown again first, since the case before may have left some hidden.
        for (int i = 0; i < 8; ++i)
            Slot("Buff" + std::to_string(i))->SetVisible(true);
        bar->HideBuffsFrom(c.first);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Shown(Slot("Buff" + std::to_string(i))), i < c.hiddenFrom) << i;
    }
}

TEST_F(HUDBuffBar, WithoutAMaximumTheOverlayHasNoHeight)
{
    ASSERT_NE(Build(kBuffSlot), nullptr);
    CBuffsSlot* passive = Slot("LoaPassive");
    bar->SetLoaPassive(icon);
    EXPECT_TRUE(Shown(passive));
    EXPECT_EQ(dynamic_cast<const GUI::CBitmap*>(passive->FindChild("ItemBitmap"))->GetTexture(), icon);
    EXPECT_FLOAT_EQ(Overlay(passive)->GetTargetState().size.x, 40.0f);
    EXPECT_FLOAT_EQ(Overlay(passive)->GetTargetState().size.y, 0.0f);
    bar->SetLoaPassive(-1);
    EXPECT_FALSE(Shown(passive));
    EXPECT_EQ(dynamic_cast<const GUI::CBitmap*>(passive->FindChild("ItemBitmap"))->GetTexture(), -1);

    // Neither maximum can serve as a divisor for the share: 2 of -4 would give 40 * 1.5 = 60,
    // taller than the template's overlay. Both must yield a height of 0.
    for (float maximum : {0.0f, -4.0f}) {
        bar->SetBuff(0, 1, icon, 2.0f, maximum);
        EXPECT_FLOAT_EQ(Overlay(Slot("Buff0"))->GetTargetState().size.y, 0.0f) << maximum;
    }
}
