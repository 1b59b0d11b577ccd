// The local player's HUD drawn by the 2D pass on llvmpipe at 1280 x 720
// through the shipped shaders, layouts and picture recipes, with a recorded
// local block, in a normal and in a rogue-like level, compared with golden
// PNGs in golden/. After a deliberate change of what they draw, regenerate
// them once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/client_components_gl_tests --gtest_filter='PlayerGUIGlTest.*'
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at them, and commit them.

#include "client/components/ComponentPlayerGUI.h"

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "game/components/ClientComponentDefs.h"
#include "game/session/ProfileData.h"
#include "game/world/SnapshotRecords.h"
#include "gui/GUIManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"
#include "tests/support/GlobalState.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Gfx = Platform::Gfx;

// The size is used for the device, the GUI's resolution and the comparison alike, so changing it
// makes the stored pictures unusable.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

// The HUD with a profile, a few items and the level's kind of its own.
class CGoldenHUD : public CComponentPlayerGUI {
public:
    explicit CGoldenHUD(const IComponentDef* def) : CComponentPlayerGUI(nullptr, def)
    {
        const char16_t name[] = u"Ayo the Bold";
        // The array's size includes the closing zero, so the copied name is terminated.
        for (std::size_t i = 0; i < std::size(name); ++i)
            profile.nickname[i] = name[i];
        // The one-time help pop-ups are switched off: the goldens show the HUD itself.
        profile.hiddenHelpTopics = ~0u;
    }
    // Reports success without sending, so the HUD runs without a connection.
    bool SendCommand(std::uint16_t, const void*, std::uint32_t) override { return true; }
    const SProfileData& Profile() const override { return profile; }
    // Describes the three ids used in the recorded block: 1 is a relic, 2 a usable item and 3 a
    // weapon. Any other id is reported as known too, so this answer does not tell whether a slot
    // is empty.
    SItemInfo DescribeItem(std::uint16_t id, std::uint16_t) const override
    {
        SItemInfo item;
        item.known = item.hasPickup = true;
        item.usable = id == 2;
        item.relic = id == 1;
        item.weapon = id == 3;
        item.texture = id == 1 ? "Textures/GUI/HUD/MedalIcon.tex" : "Textures/GUI/HUD/CoinIcon.tex";
        item.rogueLikeColour = CColor(1.0f, 0.8f, 0.3f, 1.0f);
        item.hasPowerColour = id == 3;
        return item;
    }
    std::int16_t GetRemainingLives() const override { return 3; }
    bool IsRogueLikeWorld() const override { return rogueLikeWorld; }

    SProfileData profile;
    bool rogueLikeWorld = false;
};

// Builds the whole chain the HUD draws through: a surfaceless GL device, a pack of shaders, font,
// textures and layouts made from the source tree, the text table, the GUI manager and the
// definition's layout handles. A test then creates the HUD, feeds it states, lets it settle and
// compares one rendered frame.
class PlayerGUIGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        // The factory and the display mode must be set before the base class's SetUp, which
        // creates the device from them.
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        // A fatal failure in the base's SetUp returns only from that function, so it has to be
        // checked here before the device is used.
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        // The font is compiled with the characters 32 to 126, so the texts shown by these tests
        // have to stay within printable ASCII.
        ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                                 scratch.Path("Face.fnt") + "' --size 13 --page 256 --range 32-126"),
                  0);
        // Stored under the manager's default path, so the GUI finds this font without being told
        // about it.
        files.emplace_back(GUI::CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        for (const char* picture :
             {"GUI/HUD/SlotBack", "GUI/HUD/SlotCooldown", "GUI/HUD/BuffFrame", "GUI/HUD/CoinFlash",
              "GUI/HUD/GaugeBack", "GUI/HUD/WeaponPower", "GUI/HUD/FrameEnd", "GUI/HUD/FrameMid",
              "GUI/HUD/SelectedMarker", "GUI/HUD/ActiveMarker", "GUI/HUD/PlayerFrame", "GUI/HUD/MaskFrame",
              "GUI/HUD/NameBack", "GUI/HUD/HealthFill", "GUI/HUD/JuvoFill", "GUI/HUD/LifeIcon", "GUI/HUD/CoinIcon",
              "GUI/HUD/MedalIcon", "GUI/Icons/DefaultWeapon", "GUI/MsgBox/TooltipBack", "GUI/DamageStains01",
              "GUI/DamageStains02", "GUI/DamageStains03", "GUI/Low_Life01", "GUI/Low_Life02", "GUI/Low_Life03",
              "GUI/Heart", "GUI/Heart_2", "GUI/Heart_border", "RogueLike/Default", "RogueLike/Exclamation"})
            AddRecipe(files, picture);
        for (const char* layout : GUI::CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(GUI::CGUIManager::kHelpTooltipPath,
                           TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        // Takes the layouts out of the definition's resource list. The same filter is used below
        // when the handles are acquired, so what is acquired there has been packed here.
        for (std::size_t i = 0; i < CComponentPlayerGUIDef::kResourceCount; ++i) {
            const std::string name = CComponentPlayerGUIDef::kResourceNames[i];
            if (name.ends_with(".gui"))
                files.emplace_back(name, TestSupport::ReadFile(SourceData(name)));
        }
        files.emplace_back("GUI/MenuSkillButton.gui", TestSupport::ReadFile(SourceData("GUI/MenuSkillButton.gui")));
        // Everything must be in the list by now, as the pack is made from it here.
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        // The HUD's texts are given here in the table, so the pictures do not depend on a language
        // file.
        const std::pair<const char*, const char16_t*> texts[] = {
            {"TEXT_HUD_INVENTORY", u"Inventory"}, {"TEXT_HUD_EQUIPMENT", u"Relics"},
            {"TEXT_HUD_STAT_HEALTH", u"Health"},  {"TEXT_HUD_STAT_DAMAGE", u"Damage"},
            {"TEXT_HUD_STAT_SPEED", u"Speed"},    {"TEXT_HUD_STAT_RATE", u"Rate"},
            {"TEXT_HUD_HELP_USE", u"Use"},         {"TEXT_HUD_HELP_DROP", u"Drop"},
            {"TEXT_HUD_HELP_SWAP", u"Swap"},       {"TEXT_HUD_HELP_SELECT", u"Select"},
            {"TEXT_HUD_HELP_MOVE_TO_INVENTORY", u"To inventory"}};
        for (const auto& [key, text] : texts)
            (*GetTextTable())[key] = text;
        ASSERT_TRUE(CreateGUIManager());
        GetGUIManager()->SetResolution(kWidth, kHeight);
        def = std::make_unique<CComponentPlayerGUIDef>(nullptr);
        for (std::size_t i = 0; i < CComponentPlayerGUIDef::kResourceCount; ++i) {
            const std::string name = CComponentPlayerGUIDef::kResourceNames[i];
            // A handle has to sit at the index of its name, because the definition's two arrays
            // are matched by position.
            if (name.ends_with(".gui"))
                def->resources[i] = GetGUIManager()->Acquire(name.c_str());
        }
    }
    void TearDown() override
    {
        // The HUD goes first because it uses the definition. The handles are then given back while
        // the GUI manager still exists, and the device is left to the base class at the end. The
        // checks for null cover a SetUp that stopped early.
        hud.reset();
        if (def && GetGUIManager())
            for (std::int32_t& handle : def->resources)
                if (handle != -1) {
                    GetGUIManager()->Release(handle);
                    handle = -1;
                }
        def.reset();
        DestroyGUIManager();
        DestroyTextTable();
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
        // The list grows by one with each recipe, so its size gives every picture a scratch file
        // of its own.
        const std::string tga = "recipe-" + std::to_string(files.size()) + ".tga";
        ASSERT_EQ(FontTest::RunTool("texgen",
                                    "'" + SourceData("Textures/" + name + ".texgen") + "' '" + scratch.Path(tga) + "'"),
                  0)
            << name;
        // The recipe has become a TGA picture; this turns it into the engine's texture format,
        // which is what goes into the pack.
        const Draw2DTest::Bytes tex = TexturesTest::CompileTexture(scratch, scratch.Read(tga), "--clamp");
        ASSERT_FALSE(tex.empty()) << name;
        files.emplace_back("Textures/" + name + ".tex", FontTest::AsText(tex));
    }
    // The recorded block: relics, items, a weapon, stats and counters.
    static SNetPlayerBlock RecordedBlock()
    {
        SNetPlayerBlock block;
        // Fills the slots with the empty id first; the four set below are then the ones that hold
        // something.
        for (std::uint16_t& id : block.itemIds)
            id = 0xFFFF;
        block.itemIds[0] = 1;
        block.itemIds[5] = 2;
        block.itemIds[6] = 2;
        block.itemIds[7] = 3;
        // The same id as in slot 7, so the held weapon is also one the player carries.
        block.heldItemId = 3;
        block.byte86 = 6;
        block.byte87 = 3;
        block.gold = 25;
        block.value78 = 3;
        block.value100 = 60;
        block.value104 = 40;
        block.extraLives = 2;
        block.attackRate = 128;
        block.healthStat = 120;
        block.damageStat = 14;
        // A half-precision number: 0x3C00 is 1.0, and the 0x200 added to it is half of the 0x400
        // steps up to 2.0.
        block.movementSpeed = 0x3E00; // 1.5
        block.castSlots[0] = block.castSlots[1] = 255;
        return block;
    }
    static SNetEntityState Health(std::uint32_t health)
    {
        SNetEntityState state{};
        state.flags = 1;
        state.health = health;
        // The same 120 as in the recorded block, so both sources agree on the health stat.
        state.healthStat = 120;
        return state;
    }
    void Settle()
    {
        // Long enough for the counters and bars to settle, short of the medals box's fade.
        for (int frame = 0; frame < 60; ++frame) {
            // State first, then visuals, as a frame would do it; 60 rounds of 0.05 s make 3 s.
            hud->Update(0.05f);
            hud->UpdateVisuals(0.05f, 1.0f);
        }
    }
    void ExpectGolden(const char* name, bool rogueLike)
    {
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        // The HUD, the GUI and the 2D primitives are rendered in this order within one frame. Its
        // flag should agree with the level's kind that the HUD was started with.
        hud->RenderLocalPlayer(rogueLike);
        GetGUIManager()->Render();
        primitives->Render();
        rasterizer->EndFrame();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/client/components/golden/" + name + ".png";
        // The back buffer is read after the frame has ended but before the scene is closed.
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
        rasterizer->EndScene();
    }

    // Fixes the global random numbers for each test, so anything picked by chance while the HUD
    // runs comes out the same from run to run.
    TestSupport::CGlobalRandomSeed globalRandom{0};
    Engine::CPrimitives2D* primitives = nullptr;
    std::unique_ptr<CComponentPlayerGUIDef> def;
    std::unique_ptr<CGoldenHUD> hud;
};

} // namespace

TEST_F(PlayerGUIGlTest, TheNormalHUDWithADamageFlash)
{
    hud = std::make_unique<CGoldenHUD>(def.get());
    hud->Init(0);
    hud->SetHUDVisible(true);
    hud->ApplyServerState(RecordedBlock(), Health(100));
    // Settled before the damage arrives, since the 3 s this takes would use up the flash if it
    // came afterwards.
    Settle();
    // Ten points less than the state before; the drop is what starts the flash.
    hud->ApplyServerState(RecordedBlock(), Health(90));
    ASSERT_TRUE(hud->IsDamageFlashOn());
    // Half a second fading: the stain at alpha 1, as it is for its first half second.
    hud->Update(0.5f);
    hud->UpdateVisuals(0.5f, 1.0f);
    ExpectGolden("PlayerHUD", false);
}

TEST_F(PlayerGUIGlTest, TheRogueLikeHUDAtLowHealth)
{
    hud = std::make_unique<CGoldenHUD>(def.get());
    // Set before Init, so the HUD finds the same kind of level from the beginning.
    hud->rogueLikeWorld = true;
    hud->Init(0);
    hud->SetHUDVisible(true);
    hud->Update(0.0f); // the level's kind before the first state
    // 20 of 120 is a sixth of the health, low enough for the warning that is checked next.
    hud->ApplyServerState(RecordedBlock(), Health(20));
    ASSERT_TRUE(hud->IsLowHealthOn());
    Settle();
    ExpectGolden("PlayerHUDRogueLike", true);
}
