// The in-game HUD's item bar and player panel drawn by the 2D pass on
// llvmpipe at 1280 x 720 through the shipped shaders and layouts, compared
// with a golden PNG in golden/. The pictures come from the shipped recipes
// through texgen and texc, the font from fontc. After a deliberate change of
// what these draw, regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/gui_gl_tests --gtest_filter='HUDGlTest.*'
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "gui/Control.h"
#include "gui/GUIManager.h"
#include "gui/hud/HUDInventory.h"
#include "gui/hud/HUDPlayerStats.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <string>

using namespace GUI;

namespace {

namespace Gfx = Platform::Gfx;

// Renders the item bar and the player panel through a surfaceless OpenGL device and compares the
// back buffer with a golden picture. SetUp compiles font and textures with the build tools, packs
// them with the layouts from the source tree and starts the manager. The test fills both panels,
// steps them until their animations have settled and calls ExpectGolden, which queues and draws
// one frame. Both panels belong to the fixture, which releases them before the manager shuts down.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

// Reads from the source tree and not from a built pack, so an edited recipe or layout shows in the
// picture without a content build.
std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

class HUDGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        // Backend and display mode must be set before FontFixture::SetUp, which starts the device
        // with them.
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on without a device.
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        // The range 32-126 is printable ASCII, so all text shown in this test has to stay within
        // it. The tool's exit code must be 0.
        ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                                 scratch.Path("Face.fnt") + "' --size 13 --page 256 --range 32-126"),
                  0);
        files.emplace_back(CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        for (const char* picture :
             {"GUI/HUD/SlotBack", "GUI/HUD/SlotCooldown", "GUI/HUD/BuffFrame", "GUI/HUD/CoinFlash", "GUI/HUD/StaffBox",
              "GUI/HUD/BoxRelic", "GUI/HUD/GaugeBack", "GUI/HUD/WeaponPower", "GUI/HUD/FrameEnd", "GUI/HUD/FrameMid",
              "GUI/HUD/SelectedMarker", "GUI/HUD/ActiveMarker", "GUI/HUD/PlayerFrame", "GUI/HUD/MaskFrame",
              "GUI/HUD/NameBack", "GUI/HUD/HealthFill", "GUI/HUD/JuvoFill", "GUI/HUD/LifeIcon", "GUI/HUD/CoinIcon",
              "GUI/HUD/MedalIcon", "GUI/Icons/DefaultWeapon", "GUI/MsgBox/TooltipBack"})
            AddRecipe(files, picture);
        // The manager holds the message-box layouts from its start.
        for (const char* layout : CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(CGUIManager::kHelpTooltipPath, TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        for (const char* layout : {"GUI/HUD/Inventory.gui", "GUI/HUD/PlayerStats.gui"})
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        // The test brings its own texts, so a reworded or translated string in the game does not
        // change the golden.
        const std::pair<const char*, const char16_t*> texts[] = {
            {"TEXT_HUD_INVENTORY", u"Inventory"}, {"TEXT_HUD_EQUIPMENT", u"Relics"},
            {"TEXT_HUD_HELP_USE", u"Use"},         {"TEXT_HUD_HELP_DROP", u"Drop"},
            {"TEXT_HUD_HELP_SWAP", u"Swap"},       {"TEXT_HUD_STAT_HEALTH", u"Health"},
            {"TEXT_HUD_STAT_DAMAGE", u"Damage"},   {"TEXT_HUD_STAT_SPEED", u"Speed"},
            {"TEXT_HUD_STAT_RATE", u"Rate"}};
        for (const auto& [key, text] : texts)
            (*GetTextTable())[key] = text;
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        // Either panel is null when SetUp or the test stopped early. The casts give both pointers
        // one type, which the braced list needs.
        for (CControl* panel : {static_cast<CControl*>(bar), static_cast<CControl*>(stats)})
            if (panel)
                panel->Release();
        manager.Shutdown();
        DestroyTextTable();
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // Textures/<name>.tex from data/Textures/<name>.texgen, compiled as the content build does.
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
        // The picture's name contains slashes, so the count of files gives a flat name instead. It
        // is unique because each finished recipe adds one entry: recipe-9.tga is followed by
        // recipe-10.tga.
        const std::string tga = "recipe-" + std::to_string(files.size()) + ".tga";
        ASSERT_EQ(FontTest::RunTool("texgen",
                                    "'" + SourceData("Textures/" + name + ".texgen") + "' '" + scratch.Path(tga) + "'"),
                  0)
            << name;
        const Draw2DTest::Bytes tex = TexturesTest::CompileTexture(scratch, scratch.Read(tga), "--clamp");
        ASSERT_FALSE(tex.empty()) << name;
        files.emplace_back("Textures/" + name + ".tex", FontTest::AsText(tex));
    }
    // Draws one frame and compares it with golden/<name>.png, allowing for kTolerance. Both panels
    // must exist and have settled beforehand.
    void ExpectGolden(const char* name)
    {
        // The background is part of the compared picture, so another clear colour means another
        // golden.
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        bar->Render();
        stats->Render();
        manager.Render();
        // The panels and the manager have only queued their 2D commands; this call draws them, so
        // it must come after all three.
        primitives->Render();
        rasterizer->EndFrame();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/gui/golden/" + name + ".png";
        // The back buffer is read after the frame has ended but while the scene is still open.
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, name);
        rasterizer->EndScene();
    }

    Engine::CPrimitives2D* primitives = nullptr;
    CGUIManager manager;
    CHUDInventory* bar = nullptr;
    CHUDPlayerStats* stats = nullptr;
};

} // namespace

TEST_F(HUDGlTest, TheItemBarAndThePlayerPanel)
{
    bar = dynamic_cast<CHUDInventory*>(manager.InstantiateGUIFile("GUI/HUD/Inventory.gui"));
    stats = dynamic_cast<CHUDPlayerStats*>(manager.InstantiateGUIFile("GUI/HUD/PlayerStats.gui"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(stats, nullptr);

    // Slots have to exist before SetSlot can fill them. Only indices 0, 5 and 6 are filled below,
    // so the golden also covers the look of empty slots.
    bar->CreateSlots(6, 5, false);
    bar->SetMode(6, 5);
    const CColor white(1.0f, 1.0f, 1.0f, 1.0f);
    // A relic, an item recharging (its overlay a quarter down), a tinted one ready for use.
    bar->SetSlot(0, "Textures/GUI/HUD/MedalIcon.tex", white, false, 0.0f, false, "", true);
    bar->SetSlot(5, "Textures/GUI/HUD/LifeIcon.tex", white, true, 0.25f, false, "1", false);
    bar->SetSlot(6, "Textures/GUI/HUD/CoinIcon.tex", CColor(0.6f, 1.0f, 0.6f, 1.0f), true, 0.0f, false, "2", true);
    // The mask is 11; bit 4 is left out.
    bar->ShowHelpText(1 | 2 | 8);

    stats->SetMaskTexture("Textures/GUI/Icons/DefaultWeapon.tex");
    // The 25 is the gold, which the check on GetShownGold below expects to have been reached.
    stats->SetPlayerStats(u"Ayo the Bold", 90, 120, 60.0f, 25, 3, 3, 2);
    stats->SetStatValues(120, 14, 1.5f, 0.8f);
    // Long enough for the counters, the bars and the icons to settle, short
    // of the medals box's fade.
    for (int frame = 0; frame < 60; ++frame) {
        bar->Update(0.05f);
        stats->Update(0.05f);
        bar->Interpolate(0.05f, 1.0f);
        stats->Interpolate(0.05f, 1.0f);
    }
    // The shown gold runs towards its value over time. Both checks are fatal, so a picture caught
    // in mid-animation is neither compared nor written as a new golden.
    ASSERT_DOUBLE_EQ(stats->GetShownGold(), 25.0);
    ASSERT_TRUE(stats->AreMedalsVisible());
    ExpectGolden("HUD");
}
