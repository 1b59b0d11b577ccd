// The client's game modes on both paths: made, loaded and initialised on the
// main thread, or made and loaded on the creator thread and swapped in when
// it is done; failures keep the old mode, and menus that load on neither
// path end the game with a message.

#include "tests/net/ClientTestPeer.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ClientTest;

namespace {

// A mode whose Load on the creator thread waits until the test opens the gate.
class CGatedMode : public CStandinGameMode {
public:
    CGatedMode(CClient* client, std::int32_t id, std::vector<std::string>* log, const std::atomic<bool>& gate)
        : CStandinGameMode(client, id, log), gate(gate)
    {
    }
    bool Load() override
    {
        while (!gate.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return CStandinGameMode::Load();
    }

private:
    const std::atomic<bool>& gate;
};

class GameModeHostThreadsTest : public ClientSessionFixture {
protected:
    // Modes whose Load and Init give what the test says, per id.
    void SetUp() override
    {
        services.modeFactory = [this](std::int32_t id, CClient& owner) -> std::unique_ptr<IGameMode> {
            if (id < MODE_INTRO || id > MODE_TEST)
                return nullptr;
            auto mode = std::make_unique<CGatedMode>(&owner, id, &services.log, gate);
            mode->loadResult = id != failLoad;
            mode->initResult = id != failInit;
            return mode;
        };
        ClientSessionFixture::SetUp();
    }
    // Steps until the creator is done and its mode has been dealt with.
    void WaitForCreator()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (client->GetModeHost().IsCreatorBusy() && std::chrono::steady_clock::now() < deadline) {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_FALSE(client->GetModeHost().IsCreatorBusy());
    }

    std::int32_t failLoad = 0;
    std::int32_t failInit = 0;
    std::atomic<bool> gate{true};
};

TEST_F(GameModeHostThreadsTest, TheCreatorSwapsInALoadedModeAndKeepsTheOldOneOnAnyFailure)
{
    struct SRow {
        const char* what;
        std::int32_t failLoad, failInit;
        bool startFails;
        bool swapped;
    };
    const SRow rows[] = {
        {"loads and initialises", 0, 0, false, true},
        {"a failed Load", MODE_TEST, 0, false, false},
        {"a failed Init", 0, MODE_TEST, false, false},
        {"a thread that does not start", 0, 0, true, false},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        client->RequestGameModeImmediate(MODE_MAIN);
        Frame();
        ASSERT_EQ(client->GetGameModeId(), MODE_MAIN);
        client->SetClientState(CLIENT_STATE_IDLE);
        failLoad = row.failLoad;
        failInit = row.failInit;
        client->GetModeHost().SetCreatorStartFails(row.startFails);
        services.log.clear();
        gate = false;
        client->RequestGameMode(MODE_TEST, CLIENT_STATE_WAITING, false);
        EXPECT_TRUE(Contains(services.log, "ShowLoadingScreen"));
        EXPECT_FALSE(client->IsLoadingDone());
        Frame();
        // The old mode runs on while the new one loads.
        EXPECT_EQ(client->GetClientState(), row.startFails ? CLIENT_STATE_IDLE : CLIENT_STATE_MODE_CREATOR);
        EXPECT_EQ(client->GetGameModeId(), MODE_MAIN);
        gate = true;
        WaitForCreator();
        Frame();
        EXPECT_EQ(client->GetGameModeId(), row.swapped ? MODE_TEST : MODE_MAIN);
        EXPECT_EQ(Contains(services.log, "mode 3 deleted"), row.swapped);
        EXPECT_EQ(Contains(services.log, "mode 4 deleted"), !row.swapped);
        // Without keep-loading the screen goes in every case.
        EXPECT_TRUE(client->IsLoadingDone());
        EXPECT_FALSE(services.IsLoadingScreenShown());
        if (row.swapped) {
            EXPECT_EQ(client->GetClientState(), CLIENT_STATE_WAITING);
        }
        client->GetModeHost().SetCreatorStartFails(false);
        failLoad = failInit = 0;
    }
}

TEST_F(GameModeHostThreadsTest, ARequestWhileTheCreatorRunsOrForTheCurrentModeMakesNothing)
{
    // The current mode only enters the state.
    services.log.clear();
    client->RequestGameMode(MODE_MAIN, CLIENT_STATE_WAITING, true);
    EXPECT_EQ(client->GetClientState(), CLIENT_STATE_WAITING);
    Frame();
    EXPECT_FALSE(Contains(services.log, "CreateGameMode 3"));
    EXPECT_FALSE(Contains(services.log, "ShowLoadingScreen"));

    gate = false;
    client->RequestGameMode(MODE_TEST, CLIENT_STATE_IDLE, false);
    Frame();
    ASSERT_TRUE(client->GetModeHost().IsCreatorBusy());
    client->RequestGameMode(MODE_INTRO, CLIENT_STATE_IDLE, false);
    gate = true;
    WaitForCreator();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(client->GetGameModeId(), MODE_TEST);
    EXPECT_FALSE(Contains(services.log, "CreateGameMode 1"));
}

TEST_F(GameModeHostThreadsTest, TheImmediatePathRunsTheModeWhateverItsLoadingSays)
{
    failLoad = MODE_INTRO;
    failInit = MODE_INTRO;
    services.log.clear();
    client->RequestGameModeImmediate(MODE_INTRO);
    EXPECT_EQ(client->GetFirstMenuState(), 1);
    Frame();
    EXPECT_EQ(client->GetGameModeId(), MODE_INTRO);
    EXPECT_LT(IndexOf(services.log, "mode 3 deleted"), IndexOf(services.log, "CreateGameMode 1"));
    EXPECT_TRUE(Contains(services.log, "mode 1 Init"));
    EXPECT_FALSE(client->WantsQuit());
}

// Menus that fail on the creator would leave the client in its waiting
// state for good: they are made once more on the main thread, and when that
// fails too the game ends with a message.
TEST_F(GameModeHostThreadsTest, MenusThatFailOnTheCreatorAreTriedOnceOnTheMainThreadThenTheGameQuits)
{
    struct SRow {
        const char* what;
        bool failsTwice;
    };
    for (const SRow& row : {SRow{"the second try loads", false}, SRow{"both fail", true}}) {
        SCOPED_TRACE(row.what);
        client->RequestGameModeImmediate(MODE_MAIN);
        Frame();
        services.log.clear();
        failLoad = MODE_MENU;
        client->RequestGameMode(MODE_MENU, CLIENT_STATE_IDLE, false);
        Frame();
        WaitForCreator();
        if (!row.failsTwice)
            failLoad = 0;
        Frame();
        Frame();
        EXPECT_EQ(client->GetGameModeId(), MODE_MENU);
        EXPECT_EQ(client->GetClientState(), row.failsTwice ? CLIENT_STATE_MODE_CREATOR : CLIENT_STATE_IDLE);
        EXPECT_EQ(client->WantsQuit(), row.failsTwice);
        EXPECT_EQ(Contains(services.log, std::string("ShowMessageBox ") + CGameModeHost::kMenuFailedText),
                  row.failsTwice);
        failLoad = 0;
    }
}

} // namespace
