// A challenge stop in the running game: started in the main mode with its
// own single-player server, the whole run map opened by the server's cheat,
// the party asks for a challenge node; its window shows the challenge's
// options, and an option that only answers shows its result dialog.

#include "app/MainApp.h"
#include "frontend/FrontEndServices.h"
#include "frontend/screens/ChallengeWindow.h"
#include "game/rules/GameInfo.h"
#include "game/runmap/DungeonMasterClient.h"
#include "game/session/NetMessage.h"
#include "game/world/ClientWorld.h"
#include "gui/Control.h"
#include "gui/GUIControlWrapper.h"
#include "gui/controls/Table.h"
#include "net/Client.h"
#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr float kStep = 1.0f / 30.0f;

class RunMapChallenge : public ContentTest::CScratchTest {
protected:
    bool RunUntil(ContentTest::CGameHarness& game, int count, const std::function<bool()>& done)
    {
        for (int frame = 0; frame < count && !done(); ++frame)
            if (!game.RunFrame(kStep))
                return false;
        return done();
    }
};

TEST_F(RunMapChallenge, AChallengeNodeShowsItsOptionsAndAnAnswerItsResult)
{
    ContentTest::WriteFile(scratch / "home/Quarnel/Full Juvo Tavorak/Config.cfg",
                           "*DEFAULT_GAME_MODE \"MAIN\"\n*CREATE_SERVER 1\n*CREATE_CLIENT 1\n");
    // A fixed seed: the same map, with its challenge node, every run.
    ContentTest::CGameHarness game(scratch, "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n*RANDOM_SEED 0\n");
    ASSERT_EQ(game.GetFailure(), "");
    CClient* client = GetMainApp().GetClient();
    ASSERT_NE(client, nullptr);
    auto* services = dynamic_cast<CFrontEndClientServices*>(&client->GetServices());
    ASSERT_NE(services, nullptr);
    ASSERT_TRUE(RunUntil(game, 900, [&] { return client->GetClientState() == CLIENT_STATE_RUN_MAP; }));
    const CDungeonMasterClient* runMap = client->GetClientWorld()->GetDungeonMasterClient();
    ASSERT_NE(runMap, nullptr);
    // The map's nodes may still be on their way when the state changes.
    std::uint8_t node = kNoRunMapNode;
    const auto findChallenge = [&] {
        for (std::uint32_t i = 0; i < runMap->GetNodeCount() && node == kNoRunMapNode; ++i)
            if (!runMap->GetNode(i)->locked && runMap->GetNode(i)->IsChallenge())
                node = static_cast<std::uint8_t>(i);
        return node != kNoRunMapNode;
    };
    ASSERT_TRUE(RunUntil(game, 300, findChallenge)) << "seed 0's map holds no open challenge";
    ASSERT_TRUE(client->SendMessage(ENetMessage::UNLOCK_MAP, nullptr, 0));
    ASSERT_TRUE(RunUntil(game, 300, [&] { return runMap->GetNode(std::uint32_t{node})->open != 0; }));

    client->SendGoToMapNode(node);
    const CChallengeWindow& window = services->GetChallengeWindow();
    ASSERT_TRUE(RunUntil(game, 300, [&] { return window.GetWindow() && window.GetWindow()->IsVisible(); }));
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_RUN_MAP);
    const CGameInfo* info = client->GetClientWorld()->GetArchetypeManager().GetGameInfo();
    const auto id = static_cast<std::uint32_t>(runMap->GetNode(std::uint32_t{node})->challengeIndex);
    const SChallengeInfo* challenge = info->GetChallengeDef(id);
    ASSERT_NE(challenge, nullptr);
    auto* table = static_cast<GUI::CTable*>(window.GetWindow()->FindChild("CHALLENGE_TABLE")->GetControl());
    EXPECT_EQ(table->GetUsedRowCount(), std::min<std::size_t>(challenge->options.size(), 3));
    EXPECT_EQ(table->GetSelector(0)->GetLogicParam3(), node);

    // The first option that only answers with a dialog.
    std::int32_t option = -1;
    for (std::size_t i = 0; i < challenge->options.size() && option < 0; ++i)
        if (challenge->options[i].action == "SHOW_DIALOG")
            option = static_cast<std::int32_t>(i);
    if (option < 0)
        GTEST_SKIP() << "the challenge has no answer of a dialog";
    client->HandleDialogAction(option, static_cast<std::int32_t>(id), node);
    ASSERT_TRUE(RunUntil(game, 300, [&] { return window.GetResultDialog() && window.GetResultDialog()->IsVisible(); }));
    EXPECT_STREQ(window.GetLastSound(), challenge->options[option].failed ? "CHALLENGE_FAIL" : "CHALLENGE_SUCCESS");
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_RUN_MAP);
}

} // namespace
