#pragma once
// The front end's golden images: the 2D pass on llvmpipe (1280 x 720 unless
// a test sets another size)
// through the shipped shaders, layouts and picture recipes, with the texts a
// test names. A test lists its extra layouts, recipes and texts before the
// fixture's SetUp; with useGlobalManager the program's GUI manager is made
// (screens reach it through GetGUIManager), else the fixture's own. After a
// deliberate change of what a test draws, regenerate its golden once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/frontend_gl_tests --gtest_filter='<Test>.*'
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "core/TextTable.h"
#include "engine/device/Rasterizer.h"
#include "engine/draw2d/Primitives2D.h"
#include "engine/pipeline/renderer/MaterialTypesManager.h"
#include "gui/GUIManager.h"
#include "tests/engine/draw2d/Draw2DTestUtil.h"
#include "tests/engine/textures/TexturesTestUtil.h"
#include "tests/gui/GUITestUtil.h"
#include "tests/support/GlDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace FrontEndGolden {

namespace Gfx = Platform::Gfx;

constexpr int kTolerance = 4;

inline std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }
inline std::string GoldenPath(const std::string& name)
{
    return std::string(FJT_SOURCE_DIR) + "/tests/frontend/golden/" + name + ".png";
}

class CGoldenFixture : public FontTest::FontFixture {
protected:
    void SetUp() override
    {
        factory = [] { return Gfx::CreateSystem(Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(width, height, 11);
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
        files.emplace_back(GUI::CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        std::vector<std::string> pictures = {"GUI/Panels/Window",          "GUI/Buttons/Default",
                                             "GUI/Buttons/DefaultBackground", "GUI/Buttons/Selected",
                                             "GUI/Buttons/SelectedBackground", "GUI/Buttons/Pressed",
                                             "GUI/Buttons/PressedBackground",  "GUI/MsgBox/TooltipBack"};
        pictures.insert(pictures.end(), recipes.begin(), recipes.end());
        for (const std::string& picture : pictures) {
            AddRecipe(files, picture);
            if (HasFatalFailure())
                return;
        }
        for (const char* layout : GUI::CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(GUI::CGUIManager::kHelpTooltipPath,
                           TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        for (const std::string& layout : layouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        for (const auto& [key, text] : texts)
            (*GetTextTable())[key] = text;
        if (useGlobalManager) {
            ASSERT_TRUE(CreateGUIManager());
            GetGUIManager()->SetResolution(width, height);
        } else {
            ASSERT_TRUE(manager.Init());
        }
    }
    void TearDown() override
    {
        BeforeManagerShutdown();
        manager.Shutdown();
        DestroyGUIManager();
        DestroyTextTable();
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // What the test holds of the GUI goes here, before the managers go.
    virtual void BeforeManagerShutdown() {}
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
    // Clears, draws, and compares the back buffer with golden/<name>.png.
    template <class Draw> void ExpectFrameMatches(const std::string& name, Draw&& draw)
    {
        ExpectFrameMatchesFile(GoldenPath(name), name, std::forward<Draw>(draw));
    }
    // The same against a golden elsewhere.
    template <class Draw> void ExpectFrameMatchesFile(const std::string& path, const std::string& name, Draw&& draw)
    {
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        draw();
        primitives->Render();
        rasterizer->EndFrame();
        TestSupport::ExpectBackBufferMatchesGolden(*device, width, height, path, kTolerance, name.c_str());
        rasterizer->EndScene();
    }

    // Filled before SetUp.
    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    std::vector<std::string> recipes; // under Textures/, without ".texgen"
    std::vector<std::string> layouts;
    std::vector<std::pair<std::string, std::u16string>> texts;
    bool useGlobalManager = false;

    Engine::CPrimitives2D* primitives = nullptr;
    GUI::CGUIManager manager;
};

} // namespace FrontEndGolden
