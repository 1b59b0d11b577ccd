// The client's connection from the local greeting to the level, against a
// scripted server on the ring, with the loader thread building a real level
// of the dungeon tests' data and the game-mode creator thread.

#include "tests/game/dungeon/ClientDungeonTestUtil.h"
#include "tests/net/ClientTestPeer.h"
#include "tests/support/RecordingClient.h"

#include "core/RasterizerContext.h"
#include "core/StringUtils.h"
#include "core/WorkerPool.h"

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <mutex>
#include <thread>

using namespace ClientTest;

namespace {



// The loader's context: counts the thread's hooks and can hold the thread
// in its start until the test opens it.
class CGateContext : public IRasterizerContext {
public:
    void OnThreadStart() override
    {
        ++starts;
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void OnThreadEnd() override { ++ends; }
    void Close()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }

    std::atomic<int> starts{0};
    std::atomic<int> ends{0};

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = true;
};

// Records every state the client enters.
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

class ClientSessionThreadsTest : public ClientDungeonTest::ClientDungeonWorld {
protected:
    void SetUp() override
    {
        ClientDungeonWorld::SetUp();
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(InitSockets());
        SetNetworkSimulation(0.0f, 0.0f, 0);
        FakeNow() = 0;
        ASSERT_TRUE(server.Open());
        services.worldFactory = [this](IClientWorldClient&) { return MakeBareWorld(&meta); };
        services.loaderContext = &gate;
        recording.Install(services);
        record = Record(ClientDungeonTest::KindTemplate(DUNGEON_KIND_DUNGEON), 2);
        record.worldInstance = 0x1234;
        record.bossId = 7;
    }
    void TearDown() override
    {
        gate.Open();
        client.reset();
        server.Close();
        ShutdownSockets();
        ClientDungeonWorld::TearDown();
    }

    // A new client and server on fresh rings: nothing of the last link is left in them.
    void Restart(std::int32_t defaultMode = MODE_MAIN)
    {
        gate.Open();
        client.reset();
        server.Close();
        ShutdownSockets();
        ASSERT_TRUE(InitSockets());
        ASSERT_TRUE(server.Open());
        server.hellos = 0;
        server.received.clear();
        server.inputs.clear();
        Start(defaultMode);
    }
    void Start(std::int32_t defaultMode = MODE_MAIN)
    {
        client = std::make_unique<CStateRecordingClient>(nullptr, &services);
        client->SetClock(FakeClock);
        ASSERT_TRUE(client->Init(defaultMode));
        client->Update(kStep); // the default mode; the first frame runs no step
        ASSERT_TRUE(client->StartConnecting());
    }
    // One server pass and one client frame of one step.
    void Frame()
    {
        server.Receive();
        server.Send();
        client->Update(kStep);
        FakeNow() += kStepNs;
    }
    // Frames until the client is in the state, giving its threads time (at
    // most 20 s of the machine's clock).
    bool RunUntil(std::int32_t state)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client->GetClientState() != state && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return client->GetClientState() == state;
    }
    // The server's side up to the level's announcement.
    void Join()
    {
        ASSERT_TRUE(RunUntil(CLIENT_STATE_WAITING_ACCEPT));
        Frame();
        ASSERT_EQ(server.hellos, 1);
        ASSERT_TRUE(server.Accept(3));
        ASSERT_TRUE(RunUntil(CLIENT_STATE_WAITING));
        for (int i = 0; i < 5; ++i)
            Frame();
    }

    CStandinClientServices services;
    TestSupport::SRecordingFrontEnd recording;
    CGateContext gate;
    CScriptedServer server;
    SLevelRecord record;
    std::unique_ptr<CStateRecordingClient> client;
};

TEST_F(ClientSessionThreadsTest, TheClientJoinsLoadsTheLevelAndPlaysItWithTheMessagesOfEachStep)
{
    Start();
    Join();
    EXPECT_EQ(client->GetLocalPlayerIndex(), 3);
    EXPECT_EQ(client->GetMaxPlayers(), 4);
    EXPECT_EQ(server.Kinds(), (std::vector<ENetMessage>{ENetMessage::SEND_LOCAL_INFO, ENetMessage::CLIENT_REQUEST_STATE}));
    ASSERT_EQ(server.Find(ENetMessage::SEND_LOCAL_INFO)->payload.size(), SProfileData::kSize);
    EXPECT_FALSE(server.inputs.empty());

    const std::uint16_t epochBefore = client->GetPredictionRings().inputEpoch;
    ASSERT_TRUE(server.StartLoadLevel(record));
    ASSERT_TRUE(RunUntil(CLIENT_STATE_LEVEL_LOADED));
    EXPECT_EQ(client->GetPredictionRings().inputEpoch, static_cast<std::uint16_t>(epochBefore + 1));
    EXPECT_EQ(gate.starts.load(), 1);
    EXPECT_EQ(gate.ends.load(), 1);
    ASSERT_NE(client->GetClientWorld()->GetClientRandomDungeon(), nullptr);
    EXPECT_TRUE(client->GetClientWorld()->GetClientRandomDungeon()->IsBuilt());
    EXPECT_TRUE(Contains(services.log, "ShowLoadingScreen tip 7"));
    for (int i = 0; i < 3; ++i)
        Frame();
    const SConnectionMessage* loaded = server.Find(ENetMessage::CLIENT_LEVEL_LOADED);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->payload, (std::vector<std::uint8_t>{0x34, 0x12, 1}));
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_LEVEL_LOADED);

    ASSERT_TRUE(server.Reliable(ENetMessage::SERVER_END_LOAD_LEVEL));
    ASSERT_TRUE(RunUntil(CLIENT_STATE_LEVEL));
    EXPECT_EQ(client->states, (std::vector<std::int32_t>{2, 6, 7, 8, 9, 10, 13, 12, 14}));

    // Snapshots of the new epoch: the inputs they acknowledge leave, and the
    // first applied pair takes the loading screen down.
    EXPECT_TRUE(services.IsLoadingScreenShown());
    const std::uint16_t epoch = client->GetPredictionRings().inputEpoch;
    for (std::uint16_t tick = 100; tick < 110; ++tick) {
        const auto ack = static_cast<std::uint16_t>(client->GetPredictionRings().inputHead - 1);
        CSnapshot snapshot = MakeSnapshot(tick, ack, epoch, record.worldInstance);
        server.Snapshot(snapshot);
        Frame();
    }
    Frame();
    EXPECT_FALSE(services.IsLoadingScreenShown());
    EXPECT_FALSE(services.profileUpdates.empty());
    EXPECT_LE(client->GetUnackedInputCount(), 3);
    EXPECT_EQ(server.inputs.back().epoch, epoch);
    EXPECT_EQ(client->GetProtocolErrors(), 0u);
}

TEST_F(ClientSessionThreadsTest, WorldMessagesWaitWhileTheLevelBuildsAndFollowInOrder)
{
    Start();
    Join();
    gate.Close();
    ASSERT_TRUE(server.StartLoadLevel(record));
    ASSERT_TRUE(RunUntil(CLIENT_STATE_LEVEL_LOADING));
    ASSERT_TRUE(server.LogicCommand(501, {1, 2}));
    ASSERT_TRUE(server.LogicCommand(502));
    ASSERT_TRUE(server.Reliable(ENetMessage::SERVER_END_LOAD_LEVEL));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_LEVEL_LOADING);
    EXPECT_EQ(client->GetHeldCommandCount(), 2u);
    EXPECT_TRUE(services.onlineCommands.empty());
    // The loader acquires models and textures while this thread draws.
    EXPECT_TRUE(IsResourceLockingNeeded());

    gate.Open();
    // The end of the load came early: the client goes on to the level at once.
    ASSERT_TRUE(RunUntil(CLIENT_STATE_LEVEL));
    EXPECT_EQ(services.onlineCommands, (std::vector<std::uint16_t>{501, 502}));
    EXPECT_EQ(client->GetHeldCommandCount(), 0u);
    EXPECT_FALSE(IsResourceLockingNeeded());
    EXPECT_EQ(client->states, (std::vector<std::int32_t>{2, 6, 7, 8, 9, 10, 13, 12, 14}));

    // Once loaded, a command goes straight through.
    ASSERT_TRUE(server.LogicCommand(503));
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(services.onlineCommands.back(), 503);
}

TEST_F(ClientSessionThreadsTest, TooManyHeldCommandsEndTheConnection)
{
    struct SRow {
        const char* what;
        std::size_t commands;
        std::size_t bytes;
        bool survives;
    };
    const SRow rows[] = {
        {"256 small commands wait", 256, 0, true},
        {"the 257th ends the link", 257, 0, false},
        {"64 KiB of payload wait", 64, 1022, true},
        {"a command more ends the link", 65, 1022, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Join();
        gate.Close();
        ASSERT_TRUE(server.StartLoadLevel(record));
        ASSERT_TRUE(RunUntil(CLIENT_STATE_LEVEL_LOADING));
        services.log.clear();
        // Straight through the routing: one reliable queue would not hold them all.
        const std::vector<std::uint8_t> command(2 + row.bytes, 0);
        for (std::size_t i = 0; i < row.commands && client->HasLink(); ++i) {
            // The link ends by joining the loader: let it finish (no step polls it meanwhile).
            if (i + 1 == row.commands)
                gate.Open();
            client->RouteMessage(GetWireId(ENetMessage::LOGIC_COMMAND), command.data(), command.size());
        }
        EXPECT_EQ(client->HasLink(), row.survives);
        EXPECT_EQ(Contains(services.log, "ShowMessageBox TEXT_SERVER_LOST"), !row.survives);
        gate.Open();
        if (row.survives) {
            ASSERT_TRUE(RunUntil(CLIENT_STATE_LEVEL_LOADED));
            EXPECT_EQ(services.onlineCommands.size(), row.commands);
        } else {
            EXPECT_EQ(client->GetClientState(), CLIENT_STATE_IDLE);
            EXPECT_EQ(client->GetHeldCommandCount(), 0u);
        }
        services.onlineCommands.clear();
    }
}

TEST_F(ClientSessionThreadsTest, ALevelThatDoesNotBuildOrALoaderThatDoesNotStartDisconnects)
{
    struct SRow {
        const char* what;
        bool badRecord;
        bool startFails;
    };
    const SRow rows[] = {{"the dungeon does not generate", true, false}, {"the thread does not start", false, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        Join();
        client->SetLoaderStartFails(row.startFails);
        SLevelRecord level = record;
        if (row.badRecord)
            level.templateCrc ^= 1u;
        services.log.clear();
        ASSERT_TRUE(server.StartLoadLevel(level));
        ASSERT_TRUE(RunUntil(CLIENT_STATE_IDLE));
        EXPECT_FALSE(client->HasLink());
        EXPECT_FALSE(client->IsLoaderRunning());
        EXPECT_FALSE(IsResourceLockingNeeded());
        EXPECT_EQ(client->GetLastErrorKey(), "TEXT_SERVER_LOST");
        EXPECT_TRUE(Contains(services.log, "ShowMessageBox TEXT_SERVER_LOST"));
        EXPECT_TRUE(Contains(services.log, "StopServer"));
        EXPECT_EQ(client->GetFirstMenuState(), 3);
        EXPECT_EQ(server.Find(ENetMessage::CLIENT_LEVEL_LOADED), nullptr);
    }
}

// A main mode that loads on neither path would leave the client waiting
// for good: the game names the mode and quits instead.
TEST_F(ClientSessionThreadsTest, TheMainModeIsMadeOnTheCreatorThreadAndOneThatNeverLoadsEndsTheGame)
{
    struct SRow {
        const char* what;
        bool loads;
        std::vector<std::int32_t> states;
    };
    const SRow rows[] = {
        {"the main mode loads", true, {2, 6, 7, 0, 8, 9}},
        {"the main mode fails to load on both paths", false, {2, 6, 7, 0}},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        services.modeFactory = [&row, this](std::int32_t id, CClient& owner) -> std::unique_ptr<IGameMode> {
            auto mode = std::make_unique<TestSupport::CRecordingGameMode>(&owner, id, &services.log);
            mode->loadResult = id != MODE_MAIN || row.loads;
            return mode;
        };
        Restart(MODE_MENU);
        services.log.clear();
        ASSERT_TRUE(RunUntil(CLIENT_STATE_WAITING_ACCEPT));
        Frame();
        ASSERT_TRUE(server.Accept(0));
        if (row.loads) {
            ASSERT_TRUE(RunUntil(CLIENT_STATE_WAITING));
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!client->WantsQuit() && std::chrono::steady_clock::now() < deadline) {
                Frame();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        EXPECT_EQ(client->states, row.states);
        EXPECT_EQ(client->GetGameModeId(), MODE_MAIN);
        EXPECT_TRUE(Contains(services.log, "mode 2 deleted"));
        EXPECT_EQ(client->WantsQuit(), !row.loads);
        EXPECT_EQ(Contains(services.log, "ShowMessageBox TEXT_MAIN_LOAD_FAILED"), !row.loads);
        // Keep-loading: the loading screen stays up for the level.
        EXPECT_EQ(client->IsLoadingDone(), !row.loads);
        services.modeFactory = nullptr;
    }
}

} // namespace
