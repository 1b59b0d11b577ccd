// The HUD layouts as the content build packed them: each loads as its kind
// with the parts the code looks up and pictures that are in the pack, and the
// run-time parts (buff slots, shop entries, cards) build from their templates.

#include "core/files/FileSystem.h"
#include "engine/device/Rasterizer.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Button.h"
#include "gui/hud/CardList.h"
#include "gui/hud/HUDBuffs.h"
#include "gui/hud/HUDSlot.h"
#include "gui/hud/HUDVendor.h"
#include "gui/hud/MapPath.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace GUI;

namespace {

// Loads the packed HUD layouts through a real GUI manager over a recording graphics system, so
// textures get ids without a GPU drawing anything. Load instantiates a layout and casts its root
// to the expected kind; the tests then look up named parts and let the run-time parts be built.
// The wrapper owns the loaded tree, so one layout is alive at a time. SetUp goes from graphics
// system to rasterizer to manager, and TearDown undoes this in reverse.
class HUDBuiltLayouts : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // The factory has to be in place before the rasterizer is initialised, or the default
        // graphics system would be used; TearDown resets it only once the rasterizer is gone.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // The controls are dropped while the manager and the rasterizer still exist.
        wrapper.reset();
        manager.Shutdown();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // The returned pointer is borrowed from wrapper and dies with the next Load or in TearDown. It
    // is null both when loading fails and when the root is of another kind; only the first is
    // reported here, so callers assert on the result.
    template <typename T> T* Load(const char* path)
    {
        wrapper.reset(manager.LoadGUI(path));
        EXPECT_NE(wrapper, nullptr) << path;
        return wrapper ? dynamic_cast<T*>(wrapper->GetControl()) : nullptr;
    }
    // True for a bitmap that holds a texture, -1 meaning none. Null gives false, because
    // dynamic_cast passes null through, so a FindChild result can be handed in directly.
    static bool Textured(const CControl* control)
    {
        const auto* bitmap = dynamic_cast<const CBitmap*>(control);
        return bitmap && bitmap->GetTexture() != -1;
    }

    TestSupport::CHeadlessWindow window;
    CGUIManager manager;
    std::unique_ptr<CGUIControlWrapper> wrapper;
};

} // namespace

TEST_F(HUDBuiltLayouts, ThePicturesAreInThePack)
{
    for (const char* name : {"SlotBack", "SlotCooldown", "BuffFrame", "CardBackDefault", "CardBackSelected",
                             "CardBackPressed", "PathDot"}) {
        const std::string path = std::string("Textures/GUI/HUD/") + name + ".tex";
        // EXPECT rather than ASSERT, so a single run lists every missing picture.
        EXPECT_TRUE(GetFileSystem()->IsInPack(path.c_str())) << path;
    }
}

TEST_F(HUDBuiltLayouts, TheSlotTemplateHoldsItsItemAndMarks)
{
    auto* slot = Load<CHUDSlot>("GUI/HUD/Slot.gui");
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->IsDragTarget());
    ASSERT_NE(slot->GetItem(), nullptr);
    EXPECT_TRUE(slot->GetItem()->IsDraggable());
    EXPECT_NE(slot->GetItem()->FindChild("ItemBitmap"), nullptr);
    EXPECT_TRUE(Textured(slot->GetItem()->FindChild("Cooldown")));
    EXPECT_TRUE(Textured(slot->FindChild("Back")));
    for (const char* part : {"PickupFX", "BindedKey", "Usable", "Selected"})
        EXPECT_NE(slot->FindChild(part), nullptr) << part;
    EXPECT_NE(slot->FindChild("BindedKey")->FindChild("KeyText"), nullptr);
}

TEST_F(HUDBuiltLayouts, TheBuffBarMakesThePassiveAndEightSlots)
{
    auto* bar = Load<CHUDBuffs>("GUI/HUD/Buffs.gui");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->CreateSlots(8));
    EXPECT_EQ(bar->GetCount(), 8u);
    // The passive and both ends of the numbered row stand for the rest; with eight slots the last
    // name is Buff7.
    for (const std::string name : {"LoaPassive", "Buff0", "Buff7"}) {
        const CControl* slot = bar->FindChild(name);
        ASSERT_NE(slot, nullptr) << name;
        EXPECT_NE(slot->FindChild("ItemBitmap"), nullptr);
        EXPECT_TRUE(Textured(slot->FindChild("Cooldown")));
    }
    bar->SetLoaPassive(-1);
    bar->SetBuff(0, 3, -1, 1.0f, 4.0f);
    // 1 of 4 has passed, leaving three quarters: 27 corresponds to a packed overlay 36 high.
    EXPECT_FLOAT_EQ(bar->FindChild("Buff0")->FindChild("Cooldown")->GetTargetState().size.y, 27.0f);
}

TEST_F(HUDBuiltLayouts, TheShopFillsItsGoldAndARowOfEntries)
{
    auto* shop = Load<CHUDVendor>("GUI/HUD/Shop.gui");
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(shop->FindChild("CurrentGold"), nullptr);
    shop->SetGold(40);
    // Counted before any entry is added, so the layout's own children do not have to be known
    // here.
    const std::size_t before = shop->GetChildren().size();
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(shop->AddItem(i, "Textures/GUI/HUD/PathDot.tex", 10 * i));
    EXPECT_EQ(shop->GetChildren().size(), before + 3);
    for (CControl* entry : shop->GetSortedChildren()) {
        auto* button = dynamic_cast<CButton*>(entry->FindChild("ItemButton"));
        // The shop's other children, CurrentGold among them, are no entries and have no
        // ItemButton.
        if (!button)
            continue;
        EXPECT_NE(entry->FindChild("ItemCost"), nullptr);
        EXPECT_TRUE(Textured(button->GetDefaultImage()));
        EXPECT_TRUE(Textured(button->GetSelectedImage()));
        EXPECT_TRUE(Textured(button->GetPressedImage()));
    }
}

TEST_F(HUDBuiltLayouts, TheCardListBuildsCardsWithTheirPicturesAndPages)
{
    auto* list = Load<CCardList>("GUI/HUD/CardList.gui");
    ASSERT_NE(list, nullptr);
    for (std::uint32_t i = 0; i < 6; ++i)
        ASSERT_NE(list->AddCard("Textures/GUI/HUD/CardBackSelected.tex", i), nullptr);
    // Six cards need a second page, which the page buttons checked below depend on.
    EXPECT_EQ(list->GetPageCount(), 2u);
    list->SetPage(0);
    for (const char* part : {"BackDef", "BackSel", "BackPress"}) {
        // Card5 is the sixth card, as names count from 0. It is found by name whatever page is
        // set, and the one picture given to AddCard must have reached all three of its backs.
        const auto* back = dynamic_cast<const CBitmap*>(list->FindChild("Card5")->FindChild(part));
        ASSERT_NE(back, nullptr) << part;
        EXPECT_EQ(back->GetTextureName(), "Textures/GUI/HUD/CardBackSelected.tex");
    }
    // On the first of two pages there is nothing to the left and one page to the right.
    EXPECT_FALSE(list->FindChild("ButtonLeft")->GetFlags() & CONTROL_VISIBLE);
    EXPECT_TRUE(list->FindChild("ButtonRight")->GetFlags() & CONTROL_VISIBLE);
}

TEST_F(HUDBuiltLayouts, TheMapPathStampsItsDot)
{
    auto* path = Load<CMapPath>("GUI/HUD/MapPath.gui");
    ASSERT_NE(path, nullptr);
    EXPECT_NE(path->GetTexture(), -1);
    // Checked ahead of the stamps, so a changed dot size in the layout is reported by itself
    // before the count that follows.
    EXPECT_FLOAT_EQ(path->GetDotSize(), 16.0f);
    path->SetEndpoints(CVector2(0, 0), CVector2(120, 0), 12);
    EXPECT_EQ(path->ComputeStamps(false).size(), 4u);
}
