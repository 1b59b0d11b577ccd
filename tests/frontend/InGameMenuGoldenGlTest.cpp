// The pause menu's layout drawn by the 2D pass on llvmpipe at 1280 x 720
// through the shipped shaders, layout and picture recipes, compared with a
// golden PNG in golden/. After a deliberate change of what it draws,
// regenerate the golden once with
//   FJT_UPDATE_GOLDENS=1 build/asan/bin/frontend_gl_tests --gtest_filter='InGameMenuGolden.*'
// (SDL_VIDEODRIVER=offscreen LP_NUM_THREADS=2 as CTest sets them), look at it, and commit it.

#include "frontend/screens/InGameMenu.h"
#include "gui/GUIControlWrapper.h"
#include "tests/frontend/GuiGoldenFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace GUI;

namespace {

class InGameMenuGolden : public GuiGolden::GuiGoldenFixture {
protected:
    void AddFiles(GUITest::PackFiles& files) override
    {
        files.emplace_back(CInGameMenuState::kLayout,
                           TestSupport::ReadFile(GuiGolden::SourceData(CInGameMenuState::kLayout)));
    }
    std::vector<std::pair<const char*, const char16_t*>> Texts() const override
    {
        return {{"TEXT_PAUSE_TITLE", u"Paused"},
                {"TEXT_PAUSE_RESUME", u"Resume"},
                {"TEXT_PAUSE_OPTIONS", u"Options"},
                {"TEXT_PAUSE_QUIT_TO_MENU", u"Quit to menu"},
                {"TEXT_PAUSE_BACK", u"Back"}};
    }
    void BeforeTearDown() override { menu.reset(); }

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
    ExpectFrameMatches([this] { menu->Render(); }, std::string(FJT_SOURCE_DIR) + "/tests/frontend/golden/InGameMenu.png",
                       "InGameMenu");
}
