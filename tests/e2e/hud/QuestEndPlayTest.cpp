// The end of a quest in the running game: the main mode with its own local
// server on the built content, in a level, hears END_OF_QUEST as the server
// sends it at a quest's end. The end-of-quest box shows over the level with
// the quest's last step and, the next quest being unlocked by it, the unlock
// line; a click on its OK closes it. A lost server shows its error in the
// game's own box over the menus it goes back to. With
// FJT_QUEST_END_CAPTURE=<file.png> and FJT_SERVER_LOST_CAPTURE=<file.png>
// the frames with the boxes are written out.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"
#include "tests/e2e/hud/HUDPlayUtil.h"

#include "app/MainApp.h"
#include "app/VirtualInput.h"
#include "client/components/ComponentPlayerGUI.h"
#include "frontend/FrontEndServices.h"
#include "game/session/NetMessage.h"
#include "game/session/PlayerProfile.h"
#include "gui/Control.h"
#include "gui/MsgBox.h"
#include "gui/controls/Bitmap.h"
#include "gui/controls/Label.h"
#include "net/Client.h"
#include "net/GameMode.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "tests/support/Png.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace HUDPlay;

using QuestEnd = ContentTest::CScratchTest;

CFrontEndClientServices* Services()
{
    CClient* client = GetMainApp().GetClient();
    return client ? dynamic_cast<CFrontEndClientServices*>(&client->GetServices()) : nullptr;
}

bool Frames(ContentTest::CGameHarness& game, int count)
{
    for (int i = 0; i < count; ++i)
        if (!game.RunFrame(kFrameSeconds))
            return false;
    return true;
}

bool Shown(const GUI::CControl* control) { return control && control->IsVisible(); }

// A left click in the middle of a shown control, the cursor first, as a hand
// on the mouse makes it.
bool ClickCentre(ContentTest::CGameHarness& game, GUI::CControl* control)
{
    return Shown(control) && HUDPlay::ClickCentre(*control, [&](int count) { return Frames(game, count); });
}

std::string Text(GUI::CControl* control)
{
    auto* label = dynamic_cast<GUI::CLabel*>(control);
    return label ? std::string(label->GetText().begin(), label->GetText().end()) : std::string("<no label>");
}

} // namespace

TEST_F(QuestEnd, TheEndOfTheQuestShowsItsBoxOverTheLevelAndOkClosesIt)
{
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch);
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;
    ASSERT_TRUE(RunUntil(game, 600, [] {
        CClientEntity* player = LocalPlayer();
        const auto* hud = player ? dynamic_cast<CComponentPlayerGUI*>(player->GetComponent(COMPONENT_PLAYER_GUI))
                                 : nullptr;
        const CFrontEndClientServices* services = Services();
        return hud && hud->IsHUDVisible() && services && !services->IsLoadingScreenShown();
    })) << "the level never showed";
    CFrontEndClientServices* services = Services();
    ASSERT_NE(services, nullptr);
    ASSERT_EQ(services->GetQuestBox(), nullptr);
    const bool nextLocked = services->GetProfile().questState[1] == 0;

    // The run map's quest 0 ends, as the server tells its clients.
    const std::uint8_t quest = 0;
    LockServer();
    CServer* server = GetLocalServerForTest();
    const bool sent = server && server->SendMessageToClients(255, GetWireId(ENetMessage::END_OF_QUEST), &quest, 1);
    UnlockServer();
    ASSERT_TRUE(sent);
    ASSERT_TRUE(RunUntil(game, 150, [services] {
        return services->GetQuestBox() && services->GetQuestBox()->IsShown();
    })) << "the end-of-quest box never showed";

    GUI::CMsgBox* box = services->GetQuestBox();
    EXPECT_EQ(services->GetProfile().questState[0], SProfileData::kQuestCompleted);
    EXPECT_EQ(Text(box->FindControl("MSG_LABEL")).rfind("Step 3 of the long road.", 0), 0u)
        << Text(box->FindControl("MSG_LABEL"));
    auto* picture = dynamic_cast<GUI::CBitmap*>(box->FindControl("MSG_IMAGE"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(Shown(picture));
    EXPECT_EQ(picture->GetTextureName(), "Textures/GUI/Quests/Quest0Step2.tex");
    EXPECT_NE(picture->GetTexture(), -1);
    EXPECT_EQ(Shown(box->FindControl("MSG_UNLOCK")), nextLocked);
    if (nextLocked)
        EXPECT_EQ(services->GetProfile().questState[1], 1);

    TestSupport::SImage image;
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &image));
    if (const char* path = std::getenv("FJT_QUEST_END_CAPTURE"))
        EXPECT_TRUE(TestSupport::WritePng(path, image));

    ASSERT_TRUE(ClickCentre(game, box->FindControl("MSG_BUTTON_OK")));
    EXPECT_TRUE(RunUntil(game, 30, [services] { return services->GetQuestBox() == nullptr; }))
        << "OK did not close the box";
}

TEST_F(QuestEnd, ALostServerShowsTheGamesOwnBoxOverTheMenuAndOkClosesIt)
{
    const std::unique_ptr<ContentTest::CGameHarness> started = PlayIntoALevelOfTheMainMode(scratch);
    ASSERT_NE(started, nullptr);
    ContentTest::CGameHarness& game = *started;
    CFrontEndClientServices* services = Services();
    ASSERT_NE(services, nullptr);
    CClient* client = GetMainApp().GetClient();
    const std::size_t records = services->log.size();

    client->ShowErrorAndDisconnect("TEXT_SERVER_LOST");
    // Not the platform's window: the stand-in records none.
    for (std::size_t i = records; i < services->log.size(); ++i)
        EXPECT_EQ(services->log[i].rfind("ShowMessageBox", 0), std::string::npos) << services->log[i];
    ASSERT_TRUE(RunUntil(game, 900, [client, services] {
        const IGameMode* mode = client->GetGameMode();
        return mode && mode->GetModeId() == MODE_MENU && !services->IsLoadingScreenShown();
    })) << "the menus never came back";
    ASSERT_EQ(services->GetErrorBoxes().size(), 1u);
    GUI::CMsgBox* box = services->GetErrorBoxes()[0];
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(Text(box->FindControl("MSG_LABEL")).rfind("The connection to the server was lost.", 0), 0u)
        << Text(box->FindControl("MSG_LABEL"));
    EXPECT_FALSE(Shown(box->FindControl("MSG_BUTTON_CANCEL")));

    TestSupport::SImage image;
    ASSERT_TRUE(Frames(game, 10));
    ASSERT_TRUE(game.RunFrame(kFrameSeconds, &image));
    if (const char* path = std::getenv("FJT_SERVER_LOST_CAPTURE"))
        EXPECT_TRUE(TestSupport::WritePng(path, image));

    ASSERT_TRUE(ClickCentre(game, box->FindControl("MSG_BUTTON_OK")));
    EXPECT_TRUE(RunUntil(game, 30, [services] { return services->GetErrorBoxes().empty(); }))
        << "OK did not close the box";
}
