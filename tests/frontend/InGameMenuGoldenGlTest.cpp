// The pause menu's layout drawn at 1280 x 720 and compared with its golden
// (see MenuGoldenFixture.h for regenerating it).

#include "frontend/screens/InGameMenu.h"
#include "gui/GUIControlWrapper.h"
#include "tests/frontend/MenuGoldenFixture.h"

#include <memory>

using namespace GUI;

namespace {

class InGameMenuGolden : public MenuGoldenTest::CMenuGoldenFixture {
protected:
    SContent Content() const override
    {
        return {{},
                {CInGameMenuState::kLayout},
                {{"TEXT_PAUSE_TITLE", u"Paused"},
                 {"TEXT_PAUSE_RESUME", u"Resume"},
                 {"TEXT_PAUSE_OPTIONS", u"Options"},
                 {"TEXT_PAUSE_QUIT_TO_MENU", u"Quit to menu"},
                 {"TEXT_PAUSE_BACK", u"Back"}}};
    }
    void SetUp() override
    {
        CMenuGoldenFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(manager.Init());
    }
    void TearDown() override
    {
        menu.reset();
        manager.Shutdown();
        CMenuGoldenFixture::TearDown();
    }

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
    ExpectFrameMatches("InGameMenu", [&] {
        menu->Render();
        manager.Render();
    });
}
