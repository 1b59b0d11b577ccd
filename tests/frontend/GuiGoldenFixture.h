#pragma once
// GUI golden images: the 2D pass on llvmpipe at a given size through the
// shipped shaders, the default font made from DejaVu Sans, the button and
// box pictures from their recipes and the message-box layouts; a test adds
// its own layouts, pictures and texts, draws and compares with a golden PNG.
// After a deliberate change of what a test draws, regenerate its golden once
// with FJT_UPDATE_GOLDENS=1 (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as
// CTest sets them), look at it, and commit it. Header only.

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

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace GuiGolden {

inline std::string SourceData(const std::string& path) { return std::string(FJT_SOURCE_DIR) + "/data/" + path; }

class GuiGoldenFixture : public FontTest::FontFixture {
protected:
    static constexpr int kTolerance = 4;

    // Before SetUp: the back buffer's size.
    void SetScreen(std::uint32_t screenWidth, std::uint32_t screenHeight)
    {
        width = screenWidth;
        height = screenHeight;
    }
    // The test's own files and texts, added to the shared ones.
    virtual void AddFiles(GUITest::PackFiles&) {}
    virtual std::vector<std::pair<const char*, const char16_t*>> Texts() const { return {}; }

    void SetUp() override
    {
        factory = [] { return Platform::Gfx::CreateSystem(Platform::Gfx::EBackend::OpenGLSurfaceless); };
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
        for (const char* picture :
             {"GUI/Panels/Window", "GUI/Buttons/Default", "GUI/Buttons/DefaultBackground", "GUI/Buttons/Selected",
              "GUI/Buttons/SelectedBackground", "GUI/Buttons/Pressed", "GUI/Buttons/PressedBackground",
              "GUI/MsgBox/TooltipBack"})
            AddRecipe(files, picture);
        for (const char* layout : GUI::CGUIManager::kMsgBoxLayouts)
            files.emplace_back(layout, TestSupport::ReadFile(SourceData(layout)));
        files.emplace_back(GUI::CGUIManager::kHelpTooltipPath,
                           TestSupport::ReadFile(SourceData("GUI/HelpTooltip.gui")));
        AddFiles(files);
        if (HasFatalFailure())
            return;
        StartFonts(files);
        ASSERT_TRUE(fontsReady);
        ASSERT_TRUE(CreateTextTable());
        for (const auto& [key, text] : Texts())
            (*GetTextTable())[key] = text;
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        BeforeTearDown();
        manager.Shutdown();
        DestroyTextTable();
        if (primitives)
            primitives->ReleaseCommands();
        FontFixture::TearDown();
    }
    // What the test made over the manager goes first.
    virtual void BeforeTearDown() {}

    // A picture of data/Textures/<name>.texgen as "Textures/<name>.tex".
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
    // One frame of draw over a clear colour, compared with the golden of that name.
    void ExpectFrameMatches(const std::function<void()>& draw, const std::string& goldenPath, const char* name)
    {
        rasterizer->SetClearColor(CColor(0.1f, 0.1f, 0.2f, 1.0f));
        ASSERT_TRUE(rasterizer->BeginScene());
        rasterizer->BeginFrame();
        draw();
        manager.Render();
        primitives->Render();
        rasterizer->EndFrame();
        TestSupport::ExpectBackBufferMatchesGolden(*device, width, height, goldenPath, kTolerance, name);
        rasterizer->EndScene();
    }

    std::uint32_t width = 1280;
    std::uint32_t height = 720;
    Engine::CPrimitives2D* primitives = nullptr;
    GUI::CGUIManager manager;
};

} // namespace GuiGolden
