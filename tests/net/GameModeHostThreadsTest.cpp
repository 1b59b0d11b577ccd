// The client's game modes on both paths: made, loaded and initialised on the
// main thread, or made and loaded on the creator thread and swapped in when
// it is done; a mode that fails there is made once more on the main thread,
// and one that loads on neither path ends the game with a message naming it.

#include "tests/net/ClientTestPeer.h"
#include "tests/support/RecordingClient.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace ClientTest;

namespace {

// A mode whose Load on the creator thread waits until the test opens the gate.
class CGatedMode : public TestSupport::CRecordingGameMode {
public:
    CGatedMode(CClient* client, std::int32_t id, std::vector<std::string>* log, const std::atomic<bool>& gate)
        : CRecordingGameMode(client, id, log), gate(gate)
    {
    }
    bool Load() override
    {
        while (!gate.load())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return CRecordingGameMode::Load();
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
            // A failure set to happen once is the creator's: the retry loads.
            const bool failing = (id == failLoad || id == failInit) && failuresLeft != 0;
            if (failing && failuresLeft > 0)
                --failuresLeft;
            mode->loadResult = !(failing && id == failLoad);
            mode->initResult = !(failing && id == failInit);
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
    // How many modes of the failing id fail; -1 every one.
    int failuresLeft = -1;
    std::atomic<bool> gate{true};
};

TEST_F(GameModeHostThreadsTest, TheCreatorSwapsInALoadedModeAndAFailedOneIsMadeAgainOnTheMainThread)
{
    struct SRow {
        const char* what;
        std::int32_t failLoad, failInit;
        bool startFails;
        bool swapped;
    };
    const SRow rows[] = {
        {"loads and initialises", 0, 0, false, true},
        {"a failed Load", MODE_TEST, 0, false, true},
        {"a failed Init", 0, MODE_TEST, false, true},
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
        failuresLeft = 1;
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
        // The creator's failed mode is gone; a retry made a second one.
        const bool retried = row.failLoad != 0 || row.failInit != 0;
        EXPECT_EQ(std::count(services.log.begin(), services.log.end(), "CreateGameMode 4"), retried ? 2 : 1);
        EXPECT_EQ(Contains(services.log, "mode 4 deleted"), retried || !row.swapped);
        // Without keep-loading the screen goes in every case.
        EXPECT_TRUE(client->IsLoadingDone());
        EXPECT_FALSE(services.IsLoadingScreenShown());
        EXPECT_EQ(client->GetClientState(), row.swapped ? CLIENT_STATE_WAITING : CLIENT_STATE_IDLE);
        EXPECT_FALSE(client->WantsQuit());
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

// A mode that fails on the creator would leave the client in its waiting
// state for good: it is made once more on the main thread, and when that
// fails too the game ends with a message that names the mode.
TEST_F(GameModeHostThreadsTest, AModeThatFailsOnTheCreatorIsTriedOnceOnTheMainThreadThenTheGameQuits)
{
    for (std::int32_t id : {MODE_INTRO, MODE_MENU, MODE_MAIN, MODE_TEST}) {
        for (bool failsTwice : {false, true}) {
            SCOPED_TRACE(std::string(GameModeName(id)) + (failsTwice ? ": both fail" : ": the retry loads"));
            Restart();
            const std::int32_t before = id == MODE_MAIN ? MODE_INTRO : MODE_MAIN;
            client->RequestGameModeImmediate(before);
            Frame();
            ASSERT_EQ(client->GetGameModeId(), before);
            services.log.clear();
            failLoad = id;
            failuresLeft = failsTwice ? -1 : 1;
            client->RequestGameMode(id, CLIENT_STATE_IDLE, false);
            Frame();
            WaitForCreator();
            Frame();
            Frame();
            EXPECT_EQ(client->GetGameModeId(), id);
            EXPECT_EQ(client->GetClientState(), failsTwice ? CLIENT_STATE_MODE_CREATOR : CLIENT_STATE_IDLE);
            EXPECT_EQ(client->WantsQuit(), failsTwice);
            EXPECT_EQ(Contains(services.log, std::string("ShowMessageBox ") + CGameModeHost::GetModeFailedText(id)),
                      failsTwice);
            EXPECT_TRUE(client->IsLoadingDone());
            failLoad = 0;
        }
    }
    // Every mode has its own text, and each text is in the shipped table.
    EXPECT_STREQ(CGameModeHost::GetModeFailedText(MODE_MENU), "TEXT_MENU_LOAD_FAILED");
    EXPECT_STRNE(CGameModeHost::GetModeFailedText(MODE_MAIN), CGameModeHost::GetModeFailedText(MODE_TEST));
}

// The creator's Load runs in the loader's rasterizer context, on its own thread.
TEST_F(GameModeHostThreadsTest, TheCreatorLoadsInsideTheLoadersRasterizerContext)
{
    class CContext : public IRasterizerContext {
    public:
        void OnThreadStart() override { starts.push_back(std::this_thread::get_id()); }
        void OnThreadEnd() override { ++ends; }
        std::vector<std::thread::id> starts;
        std::atomic<int> ends{0};
    };
    CContext context;
    services.loaderContext = &context;
    client->RequestGameMode(MODE_TEST, CLIENT_STATE_IDLE, false);
    Frame();
    WaitForCreator();
    services.loaderContext = nullptr;
    ASSERT_EQ(context.starts.size(), 1u);
    EXPECT_NE(context.starts[0], std::this_thread::get_id());
    EXPECT_EQ(context.ends.load(), 1);
    EXPECT_EQ(client->GetGameModeId(), MODE_TEST);
}

} // namespace
