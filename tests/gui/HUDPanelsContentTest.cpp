// The item bar and the player panel as the content build packed them: each
// loads as its kind with every part its code looks up, the pictures it names
// are in the pack, the slots it builds fit a 1280 x 720 screen, its texts
// translate, and the player panel holds the HUD's sound bank.

#include "audio/AudioManager.h"
#include "audio/SoundBank.h"
#include "core/TextTable.h"
#include "core/files/FileSystem.h"
#include "engine/device/Rasterizer.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDPlayerStats.h"
#include "gui/hud/HUDSlot.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/support/HeadlessWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace GUI;

namespace {

// Loads the real layouts from the content build and checks that everything the HUD code looks up
// in them is there. The fixture brings up a recording graphics system, the text table, an offline
// audio manager and the GUI manager, in that order, because a layout pulls in textures, texts and
// sounds as it loads. Load then keeps one layout at a time in the wrapper and hands out its root
// as the wanted type. The tests drive that root through the calls the HUD uses, run Update, and
// read back textures, texts and absolute places. One test reads generated picture files directly
// instead.
class HUDPanelsContent : public ContentTest::CDataRootTest {
protected:
    void SetUp() override
    {
        CDataRootTest::SetUp();
        // The factory has to be in place before the rasterizer is created, and TearDown takes it
        // back only after the rasterizer is gone.
        Platform::Gfx::SetSystemFactory(TexturesTest::MakeRecordingSystem);
        ASSERT_TRUE(Engine::CreateRasterizer());
        Engine::SRasterizerSettings settings;
        settings.window = &window;
        // The size matters to the tests: absolute places are compared with 1280 and 720.
        settings.displayMode = ::SDisplayMode(1280, 720, 11);
        ASSERT_TRUE(Engine::GetRasterizer()->Init(settings));
        ASSERT_TRUE(CreateTextTable());
        ASSERT_TRUE(GetTextTable()->Load(1));
        ASSERT_TRUE(CreateAudioManager(SAudioVolumes{}, CAudioManager::EOutput::Offline));
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // The loaded layout goes first, since its controls hold textures and the HUD sound bank,
        // which belong to the systems taken down below. The rest follows in the reverse order of
        // SetUp.
        wrapper.reset();
        manager.Shutdown();
        DestroyAudioManager();
        DestroyTextTable();
        Engine::DestroyRasterizer();
        Platform::Gfx::SetSystemFactory(nullptr);
        CDataRootTest::TearDown();
    }
    // The wrapper keeps the layout, so the returned pointer is good only until the next Load or
    // TearDown. A root of another type gives null, which callers assert on.
    template <typename T> T* Load(const char* path)
    {
        wrapper.reset(manager.LoadGUI(path));
        EXPECT_NE(wrapper, nullptr) << path;
        return wrapper ? dynamic_cast<T*>(wrapper->GetControl()) : nullptr;
    }
    static const CBitmap* Bitmap(const CControl* control) { return dynamic_cast<const CBitmap*>(control); }
    // A texture handle of -1 means none is loaded. A null control or one that is no bitmap also
    // gives false, so a missing child fails the check without a crash.
    static bool Textured(const CControl* control)
    {
        const CBitmap* bitmap = Bitmap(control);
        return bitmap && bitmap->GetTexture() != -1;
    }
    // The marker text keeps a missing or wrong child apart from a label that is merely empty.
    static std::u16string Text(const CControl* control)
    {
        const auto* label = dynamic_cast<const CLabel*>(control);
        return label ? label->GetText() : u"<no label>";
    }

    // The rasterizer settings point at this window, so it has to outlive the rasterizer; as a
    // member it lasts until after TearDown.
    TestSupport::CHeadlessWindow window;
    CGUIManager manager;
    std::unique_ptr<CGUIControlWrapper> wrapper;
};

} // namespace

TEST_F(HUDPanelsContent, ThePicturesTheCodeNamesAreInThePack)
{
    // These paths are checked one by one against the pack without stopping, so one run reports
    // every missing picture.
    for (const char* path : {CHUDInventoryDef::kDefaultWeaponTexture, "Textures/RogueLike/Exclamation.tex",
                             "Textures/GUI/HUD/StaffBox.tex", "Textures/GUI/HUD/BoxRelic.tex"})
        EXPECT_TRUE(GetFileSystem()->IsInPack(path)) << path;
}

TEST_F(HUDPanelsContent, OverlayAndFramePicturesHaveTheirStatedColour)
{
    // A solid recipe whose colour went unread would come out opaque white and
    // hide the item under its cooldown.
    const struct {
        const char* name;
        // The channels are listed blue first, the order in which an uncompressed TGA stores a
        // 32-bit pixel.
        std::uint8_t b, g, r, a;
    } cases[] = {{"SlotCooldown", 0, 0, 0, 153}, {"FrameMid", 20, 33, 41, 204}, {"GaugeBack", 15, 10, 10, 217}};
    for (const auto& c : cases) {
        const std::string tga = TestSupport::ReadFile(std::string(FJT_BINARY_DIR) +
                                                      "/data/generated/Textures/GUI/HUD/" + c.name + ".tga");
        // 22 bytes are the 18-byte TGA header and one pixel of four bytes, the least the reads
        // below need.
        ASSERT_GE(tga.size(), 22u) << c.name;
        // The first header byte gives the length of an id field between header and pixels. With an
        // id of 10 bytes the first pixel is at 28, hence the second size check.
        const std::size_t first = 18 + static_cast<unsigned char>(tga[0]);
        ASSERT_GE(tga.size(), first + 4) << c.name;
        // The cast to unsigned char comes first because char may be signed: an alpha of 153 would
        // otherwise read as -103.
        const auto channel = [&](std::size_t k) { return static_cast<int>(static_cast<unsigned char>(tga[first + k])); };
        // One step of slack covers rounding: 0.85 of 255 is 216.75, which may be stored as 216 or
        // 217. One pixel is enough for a picture of a single colour.
        EXPECT_NEAR(channel(0), c.b, 1) << c.name;
        EXPECT_NEAR(channel(1), c.g, 1) << c.name;
        EXPECT_NEAR(channel(2), c.r, 1) << c.name;
        EXPECT_NEAR(channel(3), c.a, 1) << c.name;
    }
}

TEST_F(HUDPanelsContent, TheItemBarBuildsItsSlotsAndFitsTheScreen)
{
    auto* bar = Load<CHUDInventory>("GUI/HUD/Inventory.gui");
    ASSERT_NE(bar, nullptr);
    const auto* def = dynamic_cast<const CHUDInventoryDef*>(bar->GetDef());
    ASSERT_NE(def, nullptr);
    EXPECT_NE(def->GetDefaultWeaponTexture(), -1); // resident while the layout is
    ASSERT_NE(def->GetSlotDef(), nullptr);
    // The slots are made from this template, and the cast to CHUDSlot in the loop below relies on
    // its type.
    EXPECT_EQ(def->GetSlotDef()->GetType(), CONTROL_TYPE_HUDSLOT);

    // The layout's own rogue-like setting is passed on, so the slots are built in the variant the
    // file asks for.
    bar->CreateSlots(6, 5, def->IsRogueLike());
    bar->SetMode(6, 5);
    // Bits 0, 1 and 3 show the use, drop and swap texts. The captions of the hidden ones are still
    // checked below, as a label keeps its text while hidden.
    bar->ShowHelpText(1 | 2 | 8);
    // The slots get their places here, so the bounds below have to be read after it.
    bar->Update(0.0f);

    auto* weapon = dynamic_cast<CHUDSlot*>(bar->FindChild("ActiveWeapon"));
    ASSERT_NE(weapon, nullptr);
    ASSERT_NE(Bitmap(weapon->FindChild("Back")), nullptr);
    EXPECT_EQ(Bitmap(weapon->FindChild("Back"))->GetTextureName(), "Textures/GUI/HUD/StaffBox.tex");
    EXPECT_TRUE(Textured(weapon->FindChild("Back")));
    EXPECT_TRUE(Textured(weapon->GetItem()->FindChild("ItemBitmap"))); // the default weapon
    for (int k = 0; k < 11; ++k) {
        SCOPED_TRACE(k);
        CControl* slot = bar->FindChild(CHUDInventory::SlotName(k));
        ASSERT_NE(slot, nullptr);
        const CBitmap* back = Bitmap(slot->FindChild("Back"));
        ASSERT_NE(back, nullptr);
        // Equipment slots get their own back; inventory slots keep the template's.
        if (k < 5) {
            // The first five numbers are the equipment slots, whose back is replaced when the
            // slots are created.
            EXPECT_EQ(back->GetTextureName(), "Textures/GUI/HUD/BoxRelic.tex");
        }
        EXPECT_TRUE(Textured(back));
        // These parts are looked up by name, so a renamed child in the template would go unnoticed
        // until its slot needed it.
        for (const char* part : {"PickupFX", "BindedKey", "Usable"})
            EXPECT_NE(slot->FindChild(part), nullptr) << part;
        EXPECT_TRUE(Textured(static_cast<CHUDSlot*>(slot)->GetItem()->FindChild("Cooldown")));
        // Absolute values include the parents' offsets, which makes them comparable with the
        // screen edges; the places the layout sets are relative and can be negative.
        const CVector2 at = slot->GetAbsolutePosition();
        const CVector2 size = slot->GetAbsoluteSize();
        EXPECT_GE(at.x, 0.0f);
        EXPECT_LE(at.x + size.x, 1280.0f);
        EXPECT_GE(at.y, 0.0f);
        EXPECT_LE(at.y + size.y, 720.0f);
    }

    // Frame pieces, markers and the power gauge each need a loaded picture; being present as a
    // child is not enough.
    for (const char* part : {"InvLeft", "InvMid", "InvRight", "EquipLeft", "EquipMid", "EquipRight", "Selected",
                             "Active", "WeaponPowerBck", "WeaponPower"})
        EXPECT_TRUE(Textured(bar->FindChild(part))) << part;
    const struct {
        const char* part;
        const char16_t* text;
    } texts[] = {{"InvDesc", u"Inventory"},  {"EquipDesc", u"Relics"},
                 {"UseHelp", u"Use"},        {"DropHelp", u"Drop"},
                 {"SwapHelp", u"Swap"},      {"SelectHelp", u"Select"},
                 {"MoveToInventoryHelp", u"To inventory"}};
    for (const auto& t : texts)
        EXPECT_EQ(Text(bar->FindChild(t.part)), t.text) << t.part;
    // The help texts right of the bar stay on the screen.
    CControl* drop = bar->FindChild("DropHelp");
    EXPECT_LE(drop->GetAbsolutePosition().x + drop->GetAbsoluteSize().x, 1280.0f);
}

TEST_F(HUDPanelsContent, ACooldownOverlayStaysOnItsSlot)
{
    auto* bar = Load<CHUDInventory>("GUI/HUD/Inventory.gui");
    ASSERT_NE(bar, nullptr);
    bar->CreateSlots(6, 5, false);
    bar->SetMode(6, 5);
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
    // The overlay covers what is left to recharge: on a slot 64 high, 0 covers all 64, 0.25 covers
    // 48 and 0.9 covers 6.4.
    for (const float cooldown : {0.0f, 0.25f, 0.9f}) {
        SCOPED_TRACE(cooldown);
        // Slot 5 is the first inventory slot. It is filled again for each value, so the overlay
        // has to shrink on a slot already in use.
        bar->SetSlot(5, "Textures/GUI/HUD/LifeIcon.tex", white, true, cooldown, false, "1", false);
        bar->Update(0.0f);
        auto* slot = dynamic_cast<CHUDSlot*>(bar->FindChild(CHUDInventory::SlotName(5)));
        ASSERT_NE(slot, nullptr);
        CControl* overlay = slot->GetItem()->FindChild("Cooldown");
        ASSERT_NE(overlay, nullptr);
        // Checked before the measures, since a hidden overlay could have the right size and still
        // show nothing.
        ASSERT_TRUE(overlay->IsVisible());
        const CVector2 slotAt = slot->GetAbsolutePosition(), slotSize = slot->GetAbsoluteSize();
        const CVector2 at = overlay->GetAbsolutePosition(), size = overlay->GetAbsoluteSize();
        // Flush with the slot across and at the top; the recharged part is the bottom.
        EXPECT_NEAR(at.x, slotAt.x, 0.5f);
        EXPECT_NEAR(at.y, slotAt.y, 0.5f);
        EXPECT_NEAR(size.x, slotSize.x, 0.5f);
        EXPECT_NEAR(size.y, slotSize.y * (1.0f - cooldown), 0.5f);
    }
}

TEST_F(HUDPanelsContent, ThePlayerPanelFillsItsPartsAndHoldsTheHUDSounds)
{
    auto* panel = Load<CHUDPlayerStats>("GUI/HUD/PlayerStats.gui");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetSounds(), nullptr);
    panel->SetMaskTexture(CHUDInventoryDef::kDefaultWeaponTexture);
    EXPECT_TRUE(Textured(panel->FindChild("PlayerInfo")->FindChild("PlayerMask")));
    // Health 30 of 120, 7 gold, 2 medals, 3 lives and 2 extra lives; the extra lives become the
    // "+2" text, the lives the icons.
    panel->SetPlayerStats(u"Ayo", 30, 120, 42.9f, 7, 2, 3, 2);
    panel->SetStatValues(120, 14, 1.5f, 0.8f);
    // Gold and medals count toward their values over time. Three seconds are plenty for 7 and 2,
    // which run at 30 and 20 a second.
    for (int i = 0; i < 30; ++i)
        panel->Update(0.1f);

    const CControl* info = panel->FindChild("PlayerInfo");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Text(info->FindChild("NameBck")->FindChild("PlayerName")), u"Ayo");
    EXPECT_EQ(Text(info->FindChild("HealthText")), u"30 / 120");
    EXPECT_EQ(Text(info->FindChild("ExtraLifes")), u"+2");
    EXPECT_NE(info->FindChild("HealthBar"), nullptr);
    EXPECT_NE(info->FindChild("JuvoBar"), nullptr);
    EXPECT_EQ(Text(panel->FindChild("GoldContainer")->FindChild("Gold")->FindChild("GoldNum")), u"7");
    EXPECT_NE(panel->FindChild("GoldContainer")->FindChild("GoldFX"), nullptr);
    EXPECT_EQ(Text(panel->FindChild("MedalsContainer")->FindChild("Medals")->FindChild("MedalsNum")), u"2");
    const CControl* stats = panel->FindChild("Stats");
    ASSERT_NE(stats, nullptr);
    const struct {
        const char* part;
        const char16_t* text;
    } texts[] = {{"Stat_Health", u"120"},         {"Stat_Damage", u"14"},          {"Stat_Speed", u"1.5"},
                 {"Stat_Rate", u"0.8"},           {"Caption_Health", u"Health"},   {"Caption_Damage", u"Damage"},
                 {"Caption_Speed", u"Speed"},     {"Caption_Rate", u"Rate"}};
    // Values and captions share one table: the first four come from SetStatValues, the captions
    // from the translated layout.
    for (const auto& t : texts)
        EXPECT_EQ(Text(stats->FindChild(t.part)), t.text) << t.part;

    // Three life icons from the bitmap template, in a row at y 95 of the panel.
    ASSERT_EQ(panel->GetLifeIcons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CControl* icon = panel->GetLifeIcons()[i];
        EXPECT_TRUE(Textured(icon));
        EXPECT_EQ(icon->GetParent(), panel); // unnamed, so every icon is a child
        // The target is read, not the current place, so the result does not depend on how far the
        // slide has come. The icons stand 24 apart: 69, 93 and 117.
        EXPECT_FLOAT_EQ(icon->GetTargetState().position.x, 45.0f + 24.0f * static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(icon->GetTargetState().position.y, 95.0f);
    }

    // Both of the panel's sounds are in its bank, over sounds in the pack.
    Audio::CSoundBankManager* banks = GetSoundBankManager();
    // This takes a hold of its own on the bank, next to the panel's, and is paired with the
    // Release below; the bank and node pointers are used only in between.
    const std::int32_t handle = banks->Acquire(CHUDPlayerStats::kSoundBankPath);
    ASSERT_NE(handle, -1);
    const Audio::CSoundBank* bank = banks->GetResource(handle);
    ASSERT_NE(bank, nullptr);
    for (const char* name : {"GOLD_PICKUP", "BUY_ITEM"}) {
        const Audio::SSoundBankNode* node = bank->FindNode(name);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_TRUE(node->localPlayerSound) << name;
        ASSERT_EQ(node->variants.size(), 1u) << name;
        // A node can exist while its sound was not found, so the handle is checked too.
        EXPECT_NE(node->variants[0].sound, -1) << name;
    }
    banks->Release(handle);
    // No result is compared here; the call only has to run with the packed bank and offline
    // output.
    panel->PlayBuySound();
}
