// A cooperative run played by the real client against the local server
// thread over the in-process ring: the run map, a level, the end of the
// game, the host's restart, the map again and the next level. The server
// builds its run map; its levels come from the dungeon tests' data.
// The test also runs the send limit through the running server.

#include "tests/game/dungeon/ClientDungeonTestUtil.h"
#include "tests/net/ClientTestPeer.h"
#include "tests/support/RecordingLevelInfo.h"

#include "game/runmap/DungeonMaster.h"
#include "game/world/PlayerList.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "platform/Clock.h"

#include <chrono>
#include <functional>
#include <thread>

using namespace ClientTest;

namespace {

// The start of the cooperative run's map is node 7; its right neighbour always
// holds a level and opens with the start.
constexpr std::uint8_t kFirstLevelNode = 8;

class CStateRecordingClient : public CClient {
public:
    using CClient::CClient;
    void SetClientState(std::int32_t state) override
    {
        const std::int32_t before = GetClientState();
        CClient::SetClientState(state);
        if (GetClientState() != before)
            states.push_back(GetClientState());
    }
    std::vector<std::int32_t> states;
};

class ClientRunThreadsTest : public ClientDungeonTest::ClientDungeonWorld {
protected:
    void SetUp() override
    {
        ClientDungeonWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        Platform::SetMessageBoxHeadless(true);
        SetNetworkSimulation(0.0f, 0.0f, 0);
        ASSERT_TRUE(InitSockets());
        services.worldFactory = [this](IClientWorldClient&) { return MakeBareWorld(&meta); };
        recording.Install(services);
    }
    void TearDown() override
    {
        client.reset();
        StopServerThread();
        ShutdownSockets();
        ClientDungeonWorld::TearDown();
    }

    // One client frame of one step, then a little time for the server thread.
    void Frame()
    {
        client->Update(kStep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Frames until the condition holds, at most 20 s of the machine's clock.
    bool RunUntil(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            Frame();
        return condition();
    }
    bool RunUntilState(std::int32_t state)
    {
        return RunUntil([this, state] { return client->GetClientState() == state; });
    }
    // A cooperative single-player server, until its thread reports ready.
    static void StartServer()
    {
        SServerStartValues values;
        values.name = "Run";
        values.singlePlayer = true;
        values.maxPlayers = 4;
        values.randomSeed = false;
        values.gameSettings.gameMode = GAME_MODE_COOP;
        ASSERT_TRUE(StartServerThread(values));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsServerAddressReady() && !HasServerFailed() && std::chrono::steady_clock::now() < deadline) {
            PollServerThreadEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(IsServerAddressReady()) << "the server thread's ready event";
    }
    // Runs a change on the server while its thread is held.
    static void OnServer(const std::function<void(CServer&)>& change)
    {
        LockServer();
        if (CServer* server = GetLocalServerForTest())
            change(*server);
        UnlockServer();
    }
    // The run map's level is built and the world hands it to the server,
    // which leaves its map state to announce it.
    void AnnounceLevel(std::size_t levels)
    {
        bool announced = false;
        ASSERT_TRUE(RunUntil([this, &announced, levels] {
            OnServer([this, &announced, levels](CServer& server) {
                announced = server.GetWorld() &&
                            levelInfo->GetAskedPicks().size() == levels &&
                            server.GetWorld()->GetRandomDungeon() && server.GetState() != SERVER_STATE_RUN_MAP;
            });
            return announced;
        })) << "the server's level " << levels << " from the run map";
    }

    TestSupport::CInstalledLevelInfo levelInfo;
    CStandinClientServices services;
    TestSupport::SRecordingFrontEnd recording;
    std::unique_ptr<CStateRecordingClient> client;
};

TEST_F(ClientRunThreadsTest, ARunGoesFromTheMapThroughALevelItsEndAndARestartToTheNextLevel)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    bool prepared = false;
    OnServer([this, &prepared](CServer& server) {
        levelInfo->SetPickedTemplate("SINGLEPLAYER", ClientDungeonTest::KindTemplate(DUNGEON_KIND_DUNGEON));
        prepared = server.GetState() == SERVER_STATE_RUN_MAP && server.GetRunMap() &&
                   server.GetRunMap()->GetNode(kFirstLevelNode)->open;
    });
    ASSERT_TRUE(prepared) << "the cooperative server starts on its run map";

    client = std::make_unique<CStateRecordingClient>(nullptr, &services);
    ASSERT_TRUE(client->Init(MODE_MAIN));
    client->Update(kStep);
    ASSERT_TRUE(client->StartConnecting());

    // Joined, the server's run map comes first.
    ASSERT_TRUE(RunUntilState(CLIENT_STATE_RUN_MAP))
        << "GO_TO_MAP after the join, state " << client->GetClientState() << ", refused "
        << client->GetProtocolErrors();
    ASSERT_NE(client->GetClientWorld()->GetDungeonMasterClient(), nullptr);
    EXPECT_EQ(client->states, (std::vector<std::int32_t>{2, 6, 7, 8, 9, 16}));

    // The level right of the start.
    client->states.clear();
    client->SendGoToMapNode(kFirstLevelNode);
    ASSERT_NO_FATAL_FAILURE(AnnounceLevel(1));
    ASSERT_TRUE(RunUntilState(CLIENT_STATE_LEVEL)) << "the first level, state " << client->GetClientState();
    EXPECT_EQ(client->states, (std::vector<std::int32_t>{11, 10, 13, 12, 14}));
    ASSERT_NE(client->GetClientWorld()->GetClientRandomDungeon(), nullptr);
    EXPECT_TRUE(client->GetClientWorld()->GetClientRandomDungeon()->IsBuilt());
    EXPECT_EQ(client->GetProtocolErrors(), 0u);

    // The server ends the game: the in-game mode fades out towards the disconnect.
    services.log.clear();
    OnServer([](CServer& server) {
        if (server.GetWorld())
            server.GetWorld()->SetGameOver(true);
    });
    ASSERT_TRUE(RunUntilState(CLIENT_STATE_LEVEL_ENDING)) << "GAME_END, state " << client->GetClientState();
    EXPECT_TRUE(Contains(services.log, "mode 3 SetAfterFadeAction 1"));
    EXPECT_TRUE(Contains(services.log, "mode 3 SetFade 2"));
    EXPECT_EQ(client->GetProtocolErrors(), 0u) << "after GAME_END";

    // The host restarts (as its mode does each step of a black restart fade):
    // the restarted run shows its map, then the end of the restart fades in.
    services.log.clear();
    client->states.clear();
    ASSERT_TRUE(client->SendGameRestartStart());
    ASSERT_TRUE(RunUntil([this] { return Contains(services.log, "mode 3 SetFade 0"); }))
        << "GAME_RESTART_END, state " << client->GetClientState();
    EXPECT_EQ(client->states, (std::vector<std::int32_t>{16}));
    std::uint32_t restarts = 0;
    OnServer([&restarts](CServer& server) { restarts = server.GetRestartCount(); });
    EXPECT_EQ(restarts, 1u);
    // The level's statistics (MATCH_STATE) before the map find no match
    // manager in a world of physics and entities only: the one refusal.
    EXPECT_EQ(client->GetProtocolErrors(), 1u) << "after the restart";
    // The restart's shutdown of the client world took its run map along;
    // the client's request of its state brings the map back.
    EXPECT_EQ(client->GetClientWorld()->GetDungeonMasterClient(), nullptr);
    ASSERT_TRUE(client->SendMessage(ENetMessage::CLIENT_REQUEST_STATE, nullptr, 0));
    ASSERT_TRUE(RunUntil([this] { return client->GetClientWorld()->GetDungeonMasterClient() != nullptr; }))
        << "GO_TO_MAP after the restart";

    // The restarted run's map: its level right of the start again.
    client->states.clear();
    client->SendGoToMapNode(kFirstLevelNode);
    ASSERT_NO_FATAL_FAILURE(AnnounceLevel(2));
    ASSERT_TRUE(RunUntilState(CLIENT_STATE_LEVEL)) << "the next level, state " << client->GetClientState();
    EXPECT_EQ(client->states, (std::vector<std::int32_t>{11, 10, 13, 12, 14}));
    std::uint32_t played = 0;
    OnServer([&played](CServer& server) { played = server.GetRunMap() ? server.GetRunMap()->GetPlayedNode() : 0; });
    EXPECT_EQ(played, kFirstLevelNode);
    EXPECT_EQ(client->GetProtocolErrors(), 1u);
    EXPECT_TRUE(client->HasLink());
}

// The send limit reaches the server's slots only through a running local
// server's command ring; before it runs the client just keeps it.
TEST_F(ClientRunThreadsTest, TheSendLimitGoesToTheRunningLocalServer)
{
    client = std::make_unique<CStateRecordingClient>(nullptr, &services);
    ASSERT_TRUE(client->Init(MODE_MAIN));
    client->SetServerOption(40);
    EXPECT_FALSE(Contains(services.log, "PostLocalServerEvent 5 40"));
    EXPECT_EQ(client->GetServerOption(), 40u);

    ASSERT_NO_FATAL_FAILURE(StartServer());
    for (std::uint32_t limit : {25u, 0u}) {
        SCOPED_TRACE(limit);
        client->SetServerOption(limit);
        EXPECT_EQ(client->GetServerOption(), limit);
        bool reached = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!reached && std::chrono::steady_clock::now() < deadline) {
            OnServer([&reached, limit](CServer& server) { reached = server.GetKilobytesPerClient() == limit; });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(reached) << "the server's send limit";
    }
}

} // namespace
