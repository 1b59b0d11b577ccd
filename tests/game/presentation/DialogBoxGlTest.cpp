// The death pop-up of a multiplayer game's host (its message, RESTART and
// EXIT over the dimmed backdrop) drawn by the 2D pass on llvmpipe at
// 1280 x 720 over a cleared frame, through the shipped shaders, layout and
// picture recipes, compared with golden/DeathDialog.png. After a deliberate
// change of what it draws, regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/debug/bin/game_presentation_gl_tests
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "game/presentation/DialogBox.h"
#include "gui/GUIManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace Gfx = Platform::Gfx;

// The same size feeds the display mode, the GUI resolution and the golden comparison, so a change
// here calls for a new golden.
constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

// Builds the popup's world by hand: a real GL device, a baked font, compiled pictures and a small
// text table. The test body then only has to open the dialog and draw one frame.
class DialogBoxGlTest : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        // The backend and the display mode have to be in place before the base SetUp runs, since
        // the device is expected to exist right after it.
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so without this
        // check the set-up would carry on without a device.
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        // The face is baked with the characters 32 to 126 only, so the texts put in the table
        // below must stay within printable ASCII.
        ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                                 scratch.Path("Face.fnt") + "' --size 13 --page 256 --range 32-126"),
                  0);
        // Packed under the GUI manager's default font path, so the baked face stands in for the
        // default font.
        files.emplace_back(GUI::CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        for (const char* picture : {"GUI/MsgBox/Panel", "GUI/MsgBox/TooltipBack", "GUI/Buttons/Default",
                                    "GUI/Buttons/Selected", "GUI/Buttons/Pressed", "GUI/Buttons/DefaultBackground",
                                    "GUI/Buttons/SelectedBackground", "GUI/Buttons/PressedBackground"})
            AddRecipe(files, picture);
        for (const char* layout : GUI::CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(GUI::CGUIManager::kHelpTooltipPath,
                           TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        files.emplace_back(CDialogBox::kEndLevelPopupPath,
                           TestSupport::ReadFile(SourceData(CDialogBox::kEndLevelPopupPath)));
        // The list must be complete by now: shaders, font, pictures and layouts all go in
        // together.
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        // Fixed wording instead of the shipped table keeps the golden picture independent of later
        // changes to the game's texts.
        const std::pair<const char*, const char16_t*> texts[] = {
            {"TEXT_DEAD_MSG_MULTIPLAYER", u"You have fallen. Wait for your friends or start the run again."},
            {"TEXT_WAITING_HOST", u"Waiting for the host..."},
            {"TEXT_RESTART_LEVEL", u"Restart"},
            {"TEXT_EXIT_LEVEL", u"Exit"}};
        for (const auto& [key, text] : texts)
            (*GetTextTable())[key] = text;
        ASSERT_TRUE(CreateGUIManager());
        GetGUIManager()->SetResolution(kWidth, kHeight);
    }
    void TearDown() override
    {
        // The dialog goes first, while the GUI manager that its controls belong to still exists.
        dialog.reset();
        DestroyGUIManager();
        DestroyTextTable();
        // TearDown also runs after a SetUp that stopped early, and then this pointer may still be
        // null.
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // Textures/<name>.tex from data/Textures/<name>.texgen, compiled as the content build does.
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
        // The list grows by one with each recipe, so its size gives a fresh name each time: with 5
        // files packed, the picture becomes recipe-5.tga. The picture's own name contains slashes
        // and would need subfolders.
        const std::string tga = "recipe-" + std::to_string(files.size()) + ".tga";
        ASSERT_EQ(FontTest::RunTool("texgen",
                                    "'" + SourceData("Textures/" + name + ".texgen") + "' '" + scratch.Path(tga) + "'"),
                  0)
            << name;
        const Draw2DTest::Bytes tex = TexturesTest::CompileTexture(scratch, scratch.Read(tga), "--clamp");
        ASSERT_FALSE(tex.empty()) << name;
        files.emplace_back("Textures/" + name + ".tex", FontTest::AsText(tex));
    }

    Engine::CPrimitives2D* primitives = nullptr;
    // Created with the fixture, before SetUp has made the GUI manager; the layout is loaded only
    // when the test opens the popup.
    std::unique_ptr<CEndGameDialog> dialog = std::make_unique<CEndGameDialog>();
    IDialogBoxOpener opener;
};

TEST_F(DialogBoxGlTest, TheHostOfAMultiplayerGameSeesRestartAndExitOverTheDimmedFrame)
{
    ASSERT_TRUE(dialog->OpenEndLevelPopup());
    ASSERT_TRUE(dialog->SetupDeathDialog(&opener, CDialogBox::kDeathHost | CDialogBox::kDeathMultiplayer));
    // Past the fade-in; no wall clock is involved.
    for (int step = 0; step < 15; ++step) {
        // Fifteen steps of a thirtieth of a second make half a second of dialog time.
        dialog->Update(1.0f / 30.0f);
        dialog->Interpolate(1.0f / 30.0f, 1.0f);
    }
    // The clear colour is a middle tone because a dimmed backdrop over black could not be told
    // from no backdrop at all.
    rasterizer->SetClearColor(CColor(0.35f, 0.45f, 0.3f, 1.0f));
    ASSERT_TRUE(rasterizer->BeginScene());
    rasterizer->BeginFrame();
    // The dialog renders first and the 2D pass after it, both inside the frame, so that the pass
    // has the dialog's parts to draw.
    dialog->Render();
    primitives->Render();
    rasterizer->EndFrame();
    const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/game/presentation/golden/DeathDialog.png";
    // Compared after EndFrame but before EndScene, while the back buffer still holds the finished
    // picture.
    TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, "DeathDialog");
    rasterizer->EndScene();
}

} // namespace
