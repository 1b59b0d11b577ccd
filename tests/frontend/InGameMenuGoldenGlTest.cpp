// The pause menu's layout drawn by the 2D pass on llvmpipe at 1280 x 720
// through the shipped shaders, layout and picture recipes, compared with a
// golden PNG in golden/ (see FrontEndGoldenFixture.h for regenerating it).

#include "frontend/screens/InGameMenu.h"
#include "gui/GUIControlWrapper.h"
#include "tests/frontend/FrontEndGoldenFixture.h"

#include <memory>

using namespace GUI;

namespace {

class InGameMenuGolden : public FrontEndGolden::CGoldenFixture {
protected:
    void SetUp() override
    {
        layouts = {CInGameMenuState::kLayout};
        texts = {{"TEXT_PAUSE_TITLE", u"Paused"},
                 {"TEXT_PAUSE_RESUME", u"Resume"},
                 {"TEXT_PAUSE_OPTIONS", u"Options"},
                 {"TEXT_PAUSE_QUIT_TO_MENU", u"Quit to menu"},
                 {"TEXT_PAUSE_BACK", u"Back"}};
        CGoldenFixture::SetUp();
    }
    void BeforeManagerShutdown() override { menu.reset(); }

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
    ExpectFrameMatches("InGameMenu", [&] {
        menu->Render();
        manager.Render();
    });
}
