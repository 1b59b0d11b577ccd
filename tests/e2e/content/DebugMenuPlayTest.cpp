// The debug menu's Logic and Camera entries on the game started through its
// own session steps: they reach the application's client and its client
// world (no stand-in in between), and do nothing without a client. The
// server thread is reached through recording links, so that the archetype
// reload's wait can be measured without a server that never answers.

#include "tests/e2e/content/ContentTestUtil.h"
#include "tests/e2e/content/GameHarness.h"

#include "app/DbgApp.h"
#include "app/DebugMenu.h"
#include "app/MainApp.h"
#include "game/presentation/GameCamera.h"
#include "game/presentation/HUDMessageManager.h"
#include "game/world/ClientWorld.h"
#include "net/Client.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Becomes the ConfigPC.cfg of the game's save folder. A small window without vertical sync is
// enough, since no test here looks at the picture.
const char* const kSmallWindow = "*FULLSCREEN 0\n*WIDTH 320\n*HEIGHT 240\n*VSYNC 0\n";

// Runs a real game and, beside it, a second debug menu whose client link is the game's own while
// its server links write to the members below. A test finds an entry with At(), calls its action,
// and then looks at the client, its world or those records.
class DebugMenuPlay : public ContentTest::CScratchTest {
protected:
    void SetUp() override
    {
        CScratchTest::SetUp();
        // The harness puts its save folder under scratch, so the base's SetUp has to come first.
        // It starts the game in its constructor and reports a failed step through GetFailure(),
        // which is empty on success.
        game = std::make_unique<ContentTest::CGameHarness>(scratch, kSmallWindow);
        ASSERT_EQ(game->GetFailure(), "");
        ASSERT_TRUE(game->RunFrame(1.0f / 60.0f));
        client = GetMainApp().GetClient();
        ASSERT_NE(client, nullptr);
        ASSERT_NE(client->GetClientWorld(), nullptr);
        // Starting from the process's links keeps the client link real; only the five links set
        // below are replaced.
        SDebugMenuLinks links = GetProcessDebugMenuLinks(*GetDbgApp());
        links.postServerCommand = [this](std::uint32_t command) { commands.push_back(command); };
        links.postReloadRequest = [this] { ++reloadRequests; };
        // Reads the member at each call, so a test can change pending or running after the menu is
        // built.
        links.isReloadPending = [this] { return pending; };
        links.isServerRunning = [this] { return running; };
        // Only notes the length, so a wait of five seconds takes no real time.
        links.sleep = [this](std::uint32_t milliseconds) { sleeps.push_back(milliseconds); };
        // Kept for the tests that build a menu of their own with one or two links changed.
        menuLinks = links;
        BuildDebugMenu(app, links);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the menu goes while the client its links reach still exists, then
        // the game stops, and only then is the folder holding its save files removed.
        app.Shutdown();
        game.reset();
        CScratchTest::TearDown();
    }
    SDebugMenuEntry& At(const char* category, const char* label)
    {
        // Looks only at the root's direct children and returns the first entry with that label.
        for (SDebugMenuNode* node : app.GetRoot()->children)
            if (node->name == category)
                for (SDebugMenuEntry* entry : node->entries)
                    if (entry->name == label)
                        return *entry;
        // A reference must be returned even when nothing matches, so the failure is recorded first
        // and a static placeholder, which outlives the call, is handed back.
        ADD_FAILURE() << label;
        static SDebugMenuEntry none;
        return none;
    }
    // Needs no null check, because SetUp has asserted both the client and its world.
    CClientWorld& World() { return *client->GetClientWorld(); }

    std::unique_ptr<ContentTest::CGameHarness> game;
    // Not owned: it belongs to the running application and must not be used after game is reset.
    CClient* client = nullptr;
    // The game's own debug application is the one whose links are taken;
    // this menu is built beside it so that its server links record.
    CDbgApp app{nullptr, nullptr};
    SDebugMenuLinks menuLinks;
    std::vector<std::uint32_t> commands;
    int reloadRequests = 0;
    bool pending = false;
    bool running = false;
    std::vector<std::uint32_t> sleeps;
};

TEST_F(DebugMenuPlay, TheProcessLinksFindTheApplicationsClient)
{
    ASSERT_NE(GetDbgApp(), nullptr);
    const SDebugMenuLinks process = GetProcessDebugMenuLinks(*GetDbgApp());
    ASSERT_TRUE(process.client);
    EXPECT_EQ(process.client(), client);
    // A debug application of no application finds no client.
    EXPECT_EQ(GetProcessDebugMenuLinks(app).client(), nullptr);
}

TEST_F(DebugMenuPlay, TheLogicAndCameraEntriesReachTheClientAndItsWorld)
{
    SDebugMenuEntry& dungeon = At("[ Logic ]", "Draw Dungeon Debug");
    dungeon.action(true);
    EXPECT_TRUE(World().IsDrawingDungeonDebug());
    dungeon.action(false);
    EXPECT_FALSE(World().IsDrawingDungeonDebug());
    // Without a level the room numbers have no dungeon to flip.
    At("[ Logic ]", "Toggle Draw Room ID").action(true);
    EXPECT_EQ(World().GetClientRandomDungeon(), nullptr);

    At("[ Logic ]", "Draw Physics Debug").action(true);
    EXPECT_TRUE(World().GetPhysicWorld().IsDebugDrawing());
    At("[ Logic ]", "Draw Physics Debug").action(false);
    EXPECT_FALSE(World().GetPhysicWorld().IsDebugDrawing());

    At("[ Logic ]", "Pause").action(true);
    // The mask singles out the debug menu's own bit, so a pause for another reason does not
    // disturb the check, here or after switching it off.
    EXPECT_EQ(client->GetPauseFlags() & CClient::kPauseDebug, CClient::kPauseDebug);
    EXPECT_TRUE(client->IsPaused());
    At("[ Logic ]", "Pause").action(false);
    EXPECT_EQ(client->GetPauseFlags() & CClient::kPauseDebug, 0u);

    for (const char* label : {"Add Inventory Slot", "Toggle Slow On Shoot", "Gather Players"})
        At("[ Logic ]", label).action(true);
    // One command for each entry, in the order pressed. As the record runs from SetUp, equality
    // also shows that the entries used earlier in this test sent the server nothing.
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{17, 18, 21}));

    // The announcement goes to the world's announcer; it must not fault.
    At("[ Logic ]", "Announce Fake Message").action(true);

    ASSERT_NE(World().GetHUDMessageManager(), nullptr);
    // Counted beforehand because earlier messages may already have left banners; only the one
    // added by this entry matters.
    const std::size_t banners = World().GetHUDMessageManager()->GetBanners().size();
    At("[ Logic ]", "Fake Message").action(true);
    ASSERT_EQ(World().GetHUDMessageManager()->GetBanners().size(), banners + 1);
    EXPECT_EQ(World().GetHUDMessageManager()->GetBanners().back().title, "TEXT_GUIMSG_BUYITEM")
        << "stat message 23";

    CGameCamera& camera = *World().GetGameCamera();
    // Both calls pass true. An entry that merely stored its argument would leave the drawing on
    // after the second call, whereas this one must return to the state saved here.
    const bool drawing = camera.IsDrawDebugOn();
    At("[ Camera ]", "Draw Camera Debug").action(true);
    EXPECT_NE(camera.IsDrawDebugOn(), drawing);
    At("[ Camera ]", "Draw Camera Debug").action(true);
    EXPECT_EQ(camera.IsDrawDebugOn(), drawing) << "flipped whatever the argument";
    // A copy of the starting offset, as each press moves the listener by one unit. Two Y+ and one
    // Z- give +2 and -1 with x untouched; the later Y- and Z+ bring that to +1 and 0.
    const CVector3 offset = camera.GetListenerOffset();
    At("[ Camera ]", "Listener Y+").action(true);
    At("[ Camera ]", "Listener Y+").action(true);
    At("[ Camera ]", "Listener Z-").action(true);
    EXPECT_FLOAT_EQ(camera.GetListenerOffset().x, offset.x);
    EXPECT_FLOAT_EQ(camera.GetListenerOffset().y, offset.y + 2.0f);
    EXPECT_FLOAT_EQ(camera.GetListenerOffset().z, offset.z - 1.0f);
    At("[ Camera ]", "Listener Y-").action(true);
    At("[ Camera ]", "Listener Z+").action(true);
    EXPECT_FLOAT_EQ(camera.GetListenerOffset().y, offset.y + 1.0f);
    EXPECT_FLOAT_EQ(camera.GetListenerOffset().z, offset.z);
}

TEST_F(DebugMenuPlay, ReloadArchetypesWaitsForARunningServerInStepsOf100MsForAtMostFiveSeconds)
{
    SDebugMenuEntry& reload = At("[ Logic ]", "Reload Archetypes");
    struct SRow {
        const char* what;
        bool running;
        bool pending;
        std::size_t sleeps;
    };
    // The last column is the number of 100 ms sleeps expected: 50 of them make the 5 s limit. The
    // first row shows that a pending request alone causes no wait when no server runs.
    const SRow rows[] = {
        {"no server: no wait", false, true, 0},
        {"the server has answered", true, false, 0},
        {"the server never answers: 5 s, then the client's reload all the same", true, true, 50},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        running = row.running;
        pending = row.pending;
        // The records add up over calls, so each row has to start from empty ones.
        sleeps.clear();
        reloadRequests = 0;
        testing::internal::CaptureStdout();
        reload.action(true);
        const std::string printed = testing::internal::GetCapturedStdout();
        // The request is posted once in every row, even when no server is running.
        EXPECT_EQ(reloadRequests, 1);
        // Comparing whole vectors checks the number of sleeps and the length of each one together.
        EXPECT_EQ(sleeps, std::vector<std::uint32_t>(row.sleeps, 100u));
        // The notice must appear when the wait ran out and must be absent otherwise, so the two
        // conditions are compared with each other.
        EXPECT_EQ(printed.find("reloading the client's anyway") != std::string::npos, row.sleeps == 50) << printed;
    }
    // An answer after three steps ends the wait there.
    int answers = 3;
    SDebugMenuLinks links = menuLinks;
    // Answers true while the counter goes 3, 2, 1 and false from 0 on, so the fourth question ends
    // the wait after three sleeps.
    links.isReloadPending = [&answers] { return answers-- > 0; };
    links.isServerRunning = [] { return true; };
    CDbgApp counted(nullptr, nullptr);
    BuildDebugMenu(counted, links);
    sleeps.clear();
    // At() searches only the fixture's menu, so the entry is looked up here by hand.
    for (SDebugMenuNode* node : counted.GetRoot()->children)
        for (SDebugMenuEntry* entry : node->entries)
            if (entry->name == "Reload Archetypes")
                entry->action(true);
    EXPECT_EQ(sleeps, std::vector<std::uint32_t>(3, 100u));
}

TEST_F(DebugMenuPlay, WithoutAClientTheClientEntriesDoNothing)
{
    SDebugMenuLinks links = menuLinks;
    // The cast gives the lambda the return type CClient*; a bare nullptr would make it
    // std::nullptr_t.
    links.client = [] { return static_cast<CClient*>(nullptr); };
    CDbgApp lost(nullptr, nullptr);
    BuildDebugMenu(lost, links);
    // Runs each entry of both categories, including the archetype reload, which does not wait here
    // because running is still false.
    for (SDebugMenuNode* node : lost.GetRoot()->children)
        if (node->name == "[ Logic ]" || node->name == "[ Camera ]")
            for (SDebugMenuEntry* entry : node->entries)
                entry->action(true);
    // The game's own client is still alive, so an entry that reached it by a way other than the
    // link would show up here.
    EXPECT_EQ(client->GetPauseFlags() & CClient::kPauseDebug, 0u);
    EXPECT_FALSE(World().IsDrawingDungeonDebug());
    EXPECT_FALSE(World().GetPhysicWorld().IsDebugDrawing());
}

} // namespace
