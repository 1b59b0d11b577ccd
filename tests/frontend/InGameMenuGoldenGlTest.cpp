// The pause menu's layout drawn by the 2D pass on llvmpipe at 1280 x 720
// through the shipped shaders, layout and picture recipes, compared with a
// golden PNG in golden/. After a deliberate change of what it draws,
// regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/frontend_gl_tests --gtest_filter='InGameMenuGolden.*'
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "frontend/screens/InGameMenu.h"
#include "gui/GUIControlWrapper.h"
#include "gui/GUIManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace GUI;

namespace {

namespace Gfx = Platform::Gfx;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

class InGameMenuGolden : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                                 scratch.Path("Face.fnt") + "' --size 16 --page 256 --range 32-126"),
                  0);
        files.emplace_back(CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        for (const char* picture :
             {"GUI/Panels/Window", "GUI/Buttons/Default", "GUI/Buttons/DefaultBackground", "GUI/Buttons/Selected",
              "GUI/Buttons/SelectedBackground", "GUI/Buttons/Pressed", "GUI/Buttons/PressedBackground",
              "GUI/MsgBox/TooltipBack"})
            AddRecipe(files, picture);
        for (const char* layout : CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(CGUIManager::kHelpTooltipPath, TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        files.emplace_back(CInGameMenuState::kLayout, TestSupport::ReadFile(SourceData(CInGameMenuState::kLayout)));
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        const std::pair<const char*, const char16_t*> texts[] = {{"TEXT_PAUSE_TITLE", u"Paused"},
                                                                 {"TEXT_PAUSE_RESUME", u"Resume"},
                                                                 {"TEXT_PAUSE_OPTIONS", u"Options"},
                                                                 {"TEXT_PAUSE_QUIT_TO_MENU", u"Quit to menu"},
                                                                 {"TEXT_PAUSE_BACK", u"Back"}};
        for (const auto& [key, text] : texts)
            (*GetTextTable())[key] = text;
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        menu.reset();
        manager.Shutdown();
        DestroyTextTable();
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    void AddRecipe(GUITest::PackFiles& files, const std::string& name)
    {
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
    CGUIManager manager;
    std::unique_ptr<CGUIControlWrapper> menu;
};

} // namespace

TEST_F(InGameMenuGolden, ThePauseMenu)
{
    menu.reset(manager.LoadGUI(CInGameMenuState::kLayout));
    ASSERT_NE(menu, nullptr);
    for (const char* button : {"RESUME", "OPTIONS", "QUIT_TO_MENU", "BACK"})
        EXPECT_NE(menu->GetControl()->FindChild(button), nullptr) << button;
    menu->FadeIn(0.0f);
    menu->SetVisible(true);
    menu->Update(0.0f);
    manager.Update(0.0f);
    rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
    ASSERT_TRUE(rasterizer->BeginScene());
    rasterizer->BeginFrame();
    menu->Render();
    manager.Render();
    primitives->Render();
    rasterizer->EndFrame();
    const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/frontend/golden/InGameMenu.png";
    TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, "InGameMenu");
    rasterizer->EndScene();
}
