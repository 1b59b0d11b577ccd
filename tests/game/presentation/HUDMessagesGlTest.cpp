// A level title, an event banner, two enemies' health bars and their damage
// numbers drawn by the 2D pass on llvmpipe at 1280 x 720 over a cleared
// frame, through the shipped shaders, layouts, fonts' faces and picture
// recipes, compared with golden/HUDMessages.png. After a deliberate change of
// what it draws, regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/game_presentation_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "client/components/ComponentTakeDamageClient.h"
#include "core/BitStream.h"
#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "game/components/SnapshotLayout.h"
#include "game/components/combat/ComponentTakeDamage.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/rules/GameInfo.h"
#include "game/world/ClientEntity.h"
#include "game/world/SnapshotRecords.h"
#include "gui/GUIManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/game/components/ComponentTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;
constexpr float kStep = 1.0f / 30.0f;

// Built on the source directory fixed at compile time, so the data is found whatever directory the
// test is started from.
std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

// A camera straight above the floor: world x and z are pixels / 10, y lifts.
bool Project(const CVector3& point, std::int32_t out[2])
{
    out[0] = static_cast<std::int32_t>(point.x * 10.0f);
    // The grunt at (40, 0, 36) lands on pixel (400, 360). Raising a point by 2.4 moves it about 48
    // pixels up the screen, as screen y grows downwards.
    out[1] = static_cast<std::int32_t>(point.z * 10.0f - point.y * 20.0f);
    return true;
}

class CFixedCameraCanvas : public IHUDMessageCanvas {
public:
    // Only the projection and the height are fixed here. Fonts, rectangles and texts go on to the
    // engine's own canvas, so the picture comes from the real drawing path.
    bool WorldToScreen(const CVector3& point, std::int32_t out[2]) override { return Project(point, out); }
    float GetBackBufferHeight() const override { return static_cast<float>(kHeight); }
    std::int32_t AcquireFont(const char* path) override { return GetEngineHUDCanvas().AcquireFont(path); }
    // Font handles come from the engine canvas, so they have to be given back to that same canvas.
    void ReleaseFont(std::int32_t font) override { GetEngineHUDCanvas().ReleaseFont(font); }
    void DrawRect(const CVector2& corner0, const CVector2& corner1, const CColor& colour, std::int32_t sourceBlend,
                  std::int32_t destBlend) override
    {
        GetEngineHUDCanvas().DrawRect(corner0, corner1, colour, sourceBlend, destBlend);
    }
    void AddText(std::int32_t flags, const CVector2& position, const CVector2& size, const char* text,
                 std::int32_t font, const CColor& colour, bool effect, const CColor& effectColour,
                 const CVector2& effectOffset) override
    {
        GetEngineHUDCanvas().AddText(flags, position, size, text, font, colour, effect, effectColour, effectOffset);
    }
};

// An enemy's damage display on the shipped small bar, seen by the fixed camera.
class CEnemyDisplay : public CComponentTakeDamageClient {
public:
    CEnemyDisplay(CClientEntity* owner, const IComponentDef* def, CHUDMessageManager* hud)
        : CComponentTakeDamageClient(owner, def), hud(hud)
    {
    }
    // Deinit is called here, while this class's overrides still apply; in the base destructor,
    // virtual calls would no longer reach them.
    ~CEnemyDisplay() override { Deinit(); }

protected:
    GUI::CGUIControlWrapper* LoadHealthGUI() const override
    {
        // The path must be one of the files SetUp packs, where the same layout is added under this
        // name.
        return GetGUIManager()->LoadGUI("GUI/HealthBarGUI.gui");
    }
    // With no local player and an owner that is not one, the display takes its enemy path.
    CClientEntity* LocalPlayerEntity() const override { return nullptr; }
    bool OwnerIsPlayer() const override { return false; }
    // The fixture creates no audio manager, so there is no component to offer.
    CComponentAudio* Audio() const override { return nullptr; }
    CHUDMessageManager* HUDMessages() const override { return hud; }
    // Shares Project with the canvas, so that the bars and the damage numbers are placed by the
    // same camera.
    bool ProjectToScreen(const CVector3& point, std::int32_t out[2]) const override { return Project(point, out); }
    void SetDeathGrading(bool) override {}

private:
    CHUDMessageManager* hud;
};

class HUDMessagesGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        // Both inherited members are set before the base SetUp runs, so that the device it opens
        // is the surfaceless one at the golden's size.
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be looked up here before the device is used.
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        // Collects everything the scene will load, under the paths the engine asks for. StartFonts
        // takes the finished list, so new files have to be added above that call.
        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        const std::string faces = "/usr/share/fonts/truetype/dejavu/";
        struct SFace {
            const char* path;
            std::string ttf;
            const char* options;
        };
        // Each font path the GUI and the HUD ask for is served by a face compiled here from an
        // installed DejaVu font. The golden depends on these faces and sizes.
        const SFace faceFiles[] = {
            {GUI::CGUIManager::kDefaultFontPath, FontTest::kDejaVuSans, "--size 13 --page 256"},
            {CHUDMessageManager::kTitleFont, faces + "DejaVuSans-Bold.ttf", "--size 40 --page 512"},
            {CHUDMessageManager::kSmallFont, faces + "DejaVuSansCondensed-Bold.ttf", "--size 25 --page 512"},
        };
        for (const SFace& face : faceFiles) {
            // Every round appends one file, so the current count gives each compiled face its own
            // name in the scratch directory.
            const std::string out = "Face" + std::to_string(files.size()) + ".fnt";
            // The faces hold only the characters 32 to 126, printable ASCII, so any text added to
            // the scene has to stay within that range.
            ASSERT_EQ(FontTest::RunTool("fontc", "'" + face.ttf + "' '" + scratch.Path(out) + "' " + face.options +
                                                     " --range 32-126"),
                      0)
                << face.path;
            files.emplace_back(face.path, FontTest::AsText(scratch.Read(out)));
        }
        for (const char* picture :
             {"GUI/MsgBox/Panel", "GUI/MsgBox/TooltipBack", "GUI/Buttons/Default", "GUI/Buttons/Selected",
              "GUI/Buttons/Pressed", "GUI/Buttons/DefaultBackground", "GUI/Buttons/SelectedBackground",
              "GUI/Buttons/PressedBackground", "GUI/Banners/EventBack", "GUI/Banners/CardFrame", "GUI/HUD/GaugeBack",
              "Status/HealthBarFill"})
            AddRecipe(files, picture);
        for (const char* layout : GUI::CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(GUI::CGUIManager::kHelpTooltipPath,
                           TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        files.emplace_back(CHUDMessageManager::kLevelTitleLayout,
                           TestSupport::ReadFile(SourceData(CHUDMessageManager::kLevelTitleLayout)));
        for (const char* layout : CHUDMessageManager::kLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back("GUI/HealthBarGUI.gui", TestSupport::ReadFile(SourceData("GUI/HealthBarGUI.gui")));
        StartFonts(files);
        // StartFonts reports through this flag; stopping here keeps the GUI manager from being
        // created without its fonts.
        ASSERT_TRUE(fontsReady);
        // Filled by hand instead of loaded, so the golden does not change with the shipped
        // translations. The first key is the title of stat message 1, the second is passed to
        // ShowLevelTitle.
        ASSERT_TRUE(CreateTextTable());
        (*GetTextTable())["TEXT_GUIMSG_SECRETFOUND"] = u"Secret found!";
        (*GetTextTable())["TEXT_DUNGEON_CRYPT"] = u"The Crypt";
        ASSERT_TRUE(CreateGUIManager());
        GetGUIManager()->SetResolution(kWidth, kHeight);
    }
    void TearDown() override
    {
        // The displays hold a pointer to the HUD and run Deinit when destroyed, so they go before
        // the HUD's layouts and the GUI manager.
        grunt.reset();
        archer.reset();
        hud.ReleaseGUIs();
        DestroyGUIManager();
        DestroyTextTable();
        // Still null when SetUp stopped early. The queued commands are dropped before the base
        // fixture takes down the device.
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // Textures/<name>.tex from data/Textures/<name>.texgen, compiled as the content build does.
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
        // Works in two stages: texgen turns the recipe into a TGA in the scratch directory, then
        // the texture compiler turns that into the .tex bytes that are packed. The file count
        // keeps the names apart.
        const std::string tga = "recipe-" + std::to_string(files.size()) + ".tga";
        ASSERT_EQ(FontTest::RunTool("texgen",
                                    "'" + SourceData("Textures/" + name + ".texgen") + "' '" + scratch.Path(tga) + "'"),
                  0)
            << name;
        const Draw2DTest::Bytes tex = TexturesTest::CompileTexture(scratch, scratch.Read(tga), "--clamp");
        ASSERT_FALSE(tex.empty()) << name;
        files.emplace_back("Textures/" + name + ".tex", FontTest::AsText(tex));
    }
    // The stat stays at 60 for both enemies, so healths of 60, 30 and 45 are the whole, a half and
    // three quarters of it.
    static SNetEntityState Health(std::uint32_t health)
    {
        SNetEntityState state;
        state.*SnapshotLayout::kHealth = health;
        state.*SnapshotLayout::kHealthStat = 60;
        return state;
    }
    static void Hit(CComponentTakeDamageClient& display, std::uint16_t id, std::uint16_t amount, std::uint32_t flags)
    {
        SDamageMessage message;
        message.entityId = id;
        message.shown = amount;
        message.flags = flags;
        // The message is written to bytes and read back through a bit reader, so the hit reaches
        // the display as a network command would, including the decoding.
        std::uint8_t bytes[SDamageMessage::kSize];
        message.Write(bytes);
        CBitReader reader(bytes, sizeof bytes);
        display.ProcessOnlineCommand(SDamageMessage::kCommand, reader);
    }
    // Advances all logic first and the visuals afterwards, with a blend factor of 1 so that they
    // show the newest state. It uses both displays unchecked, so they must exist before the first
    // call.
    void Step()
    {
        hud.Update(kStep);
        grunt->Update(kStep);
        archer->Update(kStep);
        hud.Interpolate(kStep, 1.0f);
        grunt->UpdateVisuals(kStep, 1.0f);
        archer->UpdateVisuals(kStep, 1.0f);
    }

    Engine::CPrimitives2D* primitives = nullptr;
    CFixedCameraCanvas canvas;
    CGameInfo info;
    CHUDMessageManager hud;
    CComponentTakeDamageDef def{nullptr};
    // The ids 5 and 6 are the ones the test passes to Hit. The positions project to (400, 360) and
    // (860, 300), which keeps the two bars apart.
    CClientEntity gruntEntity{nullptr, 5, 0xFFFF, 255, CVector3(40.0f, 0.0f, 36.0f), 0.0f, 2, 0, false};
    CClientEntity archerEntity{nullptr, 6, 0xFFFF, 255, CVector3(86.0f, 0.0f, 30.0f), 0.0f, 2, 0, false};
    // Declared after the entities, the definition and the HUD they point to, so they would be
    // destroyed before them even without the reset in TearDown.
    std::unique_ptr<CEnemyDisplay> grunt;
    std::unique_ptr<CEnemyDisplay> archer;
};

TEST_F(HUDMessagesGlTest, TheTitleABannerTwoEnemyBarsAndTheirDamageNumbersOverTheFrame)
{
    hud.SetCanvas(&canvas);
    ASSERT_TRUE(hud.Init(&info));
    ASSERT_TRUE(def.Load(ComponentTest::ParseBlock("*DRAWGUIHEALTH 1 *GUIHEALTHOFFSET 2.4"), "ENEMY"));
    grunt = std::make_unique<CEnemyDisplay>(&gruntEntity, &def, &hud);
    archer = std::make_unique<CEnemyDisplay>(&archerEntity, &def, &hud);
    ASSERT_TRUE(grunt->Init(0));
    ASSERT_TRUE(archer->Init(0));
    // The first snapshot has no predecessor, so it is compared with an empty state and flagged
    // true. The later ones pass the previous health and false.
    grunt->ApplySnapshot(Health(60), SNetEntityState(), true);
    archer->ApplySnapshot(Health(60), SNetEntityState(), true);

    hud.ShowLevelTitle("TEXT_DUNGEON_CRYPT");
    // At the picture's 1.0 s the title and the banner have both finished their half-second rise
    // and neither has begun to fade, so small timing changes do not alter their alpha.
    hud.ShowStatMessage(1);
    // No wall clock: fixed steps, the hits at 0.6 s, the picture at 1.0 s.
    for (int step = 0; step < 18; ++step)
        Step();
    // The drop from 60 to 30 matches the 30 shown by the hit that follows, just as 60 to 45
    // matches the archer's 15.
    grunt->ApplySnapshot(Health(30), Health(60), false);
    Hit(*grunt, 5, 30, 0);
    archer->ApplySnapshot(Health(45), Health(60), false);
    Hit(*archer, 6, 15, SDamageMessage::kFlagCritical);
    for (int step = 0; step < 12; ++step)
        Step();
    // One number for each hit: the health lost in the snapshots must not add numbers of its own.
    // This also proves that both texts are still alive 0.4 s after the hits.
    ASSERT_EQ(hud.GetFloatingTexts().size(), 2u);
    ASSERT_TRUE(grunt->GetBarView().shown);
    ASSERT_TRUE(archer->GetBarView().shown);

    rasterizer->SetClearColor(CColor(0.22f, 0.26f, 0.3f, 1.0f));
    ASSERT_TRUE(rasterizer->BeginScene());
    rasterizer->BeginFrame();
    grunt->Render(false);
    archer->Render(false);
    hud.Render(false);
    // The Render calls above only queue their commands; this one draws the queue, so it has to
    // come after them and before the frame ends.
    primitives->Render();
    rasterizer->EndFrame();
    const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/game/presentation/golden/HUDMessages.png";
    // Compared after EndFrame but before EndScene, while the scene is still open and the back
    // buffer holds the finished picture.
    TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, "HUDMessages");
    rasterizer->EndScene();
}

} // namespace
