#pragma once
// The menus' layouts drawn by the 2D pass on llvmpipe at 1280 x 720 through
// the shipped shaders, layouts and picture recipes, for golden PNGs in
// golden/. A test names the layouts, pictures and texts it needs in
// AddContent before SetUp packs them. After a deliberate change of what a
// golden shows, regenerate it once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/frontend_gl_tests --gtest_filter='<Suite>.*'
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

namespace MenuGoldenTest {

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;
constexpr int kTolerance = 4;

inline std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

class CMenuGoldenFixture : public FontTest::FontFixture {
protected:
    // What a test adds to the shared pictures and layouts.
    struct SContent {
        std::vector<std::string> pictures; // under Textures/, without the extension
        std::vector<std::string> layouts;  // data paths
        std::vector<std::pair<const char*, const char16_t*>> texts;
    };
    virtual SContent Content() const = 0;

    void SetUp() override
    {
        factory = [] { return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::OpenGLSurfaceless); };
        startMode = ::SDisplayMode(kWidth, kHeight, 11);
        FontFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(device, nullptr) << "no GL 3.3 context on EGL surfaceless";
        ASSERT_TRUE(rasterizer->GetMaterialTypesManager()->Init());
        primitives = rasterizer->GetPrimitives2D();
        ASSERT_NE(primitives, nullptr);

        const SContent content = Content();
        GUITest::PackFiles files = Draw2DTest::ShaderFiles();
        ASSERT_EQ(FontTest::RunTool("fontc", std::string("'") + FontTest::kDejaVuSans + "' '" +
                                                 scratch.Path("Face.fnt") + "' --size 16 --page 256 --range 32-126"),
                  0);
        files.emplace_back(GUI::CGUIManager::kDefaultFontPath, FontTest::AsText(scratch.Read("Face.fnt")));
        std::vector<std::string> pictures = {"GUI/Panels/Window",
                                             "GUI/Buttons/Default",
                                             "GUI/Buttons/DefaultBackground",
                                             "GUI/Buttons/Selected",
                                             "GUI/Buttons/SelectedBackground",
                                             "GUI/Buttons/Pressed",
                                             "GUI/Buttons/PressedBackground",
                                             "GUI/MsgBox/TooltipBack"};
        pictures.insert(pictures.end(), content.pictures.begin(), content.pictures.end());
        for (const std::string& picture : pictures) {
            AddRecipe(files, picture);
            if (HasFatalFailure())
                return;
        }
        for (const char* layout : GUI::CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(GUI::CGUIManager::kHelpTooltipPath, TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        for (const std::string& layout : content.layouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        for (const auto& [key, text] : content.texts)
            (*GetTextTable())[key] = text;
    }
    void TearDown() override
    {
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
    // Draws one frame with the draw call and compares it with the golden.
    template <typename Draw> void ExpectFrameMatches(const char* golden, Draw draw)
    {
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        draw();
        primitives->Render();
        rasterizer->EndFrame();
        const std::string path = std::string(FJT_SOURCE_DIR) + "/tests/frontend/golden/" + golden + ".png";
        TestSupport::ExpectBackBufferMatchesGolden(*device, kWidth, kHeight, path, kTolerance, golden);
        rasterizer->EndScene();
    }

    Engine::CPrimitives2D* primitives = nullptr;
};

} // namespace MenuGoldenTest
