// The local server thread: start and stop, its events, its command ring, and
// a whole in-process run where a scripted client on the ring joins the
// running server, plays and exchanges snapshots and inputs with it.
#include "core/Threads.h"
#include "game/world/Entity.h"
#include "game/world/Player.h"
#include "game/world/PlayerList.h"
#include "game/world/World.h"
#include "net/Server.h"
#include "net/ServerThread.h"
#include "net/Sockets.h"
#include "platform/Clock.h"
#include "tests/net/ServerRingClient.h"
#include "tests/support/WorldFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Polls until the condition holds or ten seconds went by.
bool WaitFor(const std::function<bool()>& condition)
{
    const std::int64_t until = Platform::MonotonicNanoseconds() + 10'000'000'000;
    while (!condition()) {
        if (Platform::MonotonicNanoseconds() > until)
            return false;
        SleepMs(2);
    }
    return true;
}

// The test data root mounted, the component classes of the world tests
// registered and the socket layer up, so that the thread's world builds.
class ServerThreadTest : public ArchetypeTest::ArchetypeWorld {
protected:
    void SetUp() override
    {
        ArchetypeWorld::SetUp();
        TestSupport::RegisterWorldTestClasses(classes);
        ASSERT_TRUE(InitSockets());
    }
    void TearDown() override
    {
        StopServerThread();
        ShutdownSockets();
        ArchetypeWorld::TearDown();
    }

    static SServerStartValues SinglePlayer(std::int32_t mode = GAME_MODE_DEATHMATCH)
    {
        SServerStartValues values;
        values.name = "Single Player Server";
        values.singlePlayer = true;
        values.maxPlayers = 8;
        values.randomSeed = false;
        values.gameSettings.gameMode = mode;
        return values;
    }
};

TEST_F(ServerThreadTest, StartsAndStopsTwiceAndReportsItsLocalAddress)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        SServerStartValues values = SinglePlayer(GAME_MODE_COOP);
        values.name = std::string(100, 'n');
        ASSERT_TRUE(StartServerThread(values));
        EXPECT_TRUE(IsServerThreadRunning());
        EXPECT_TRUE(IsSinglePlayerServer());
        EXPECT_EQ(GetLastServerStartValues().name.size(), kMaxServerNameChars);
        // A cooperative game takes at most four players, whatever was asked.
        EXPECT_EQ(GetLastServerStartValues().maxPlayers, 4);
        EXPECT_TRUE(WaitFor([] {
            PollServerThreadEvents();
            return IsServerAddressReady();
        }));
        EXPECT_FALSE(HasServerFailed());
        EXPECT_TRUE(IsServerRunning());
        EXPECT_EQ(GetServerAddress().kind, SNetAddress::Local);
        EXPECT_EQ(GetServerAddress().GetSide(), 1);
        StopServerThread();
        EXPECT_FALSE(IsServerRunning());
        EXPECT_FALSE(IsServerThreadRunning());
        EXPECT_FALSE(IsServerAddressReady());
    }
    StopServerThread(); // harmless twice
}

TEST_F(ServerThreadTest, AServerWithoutItsSocketsReportsFailure)
{
    ShutdownSockets(); // the ring cannot open
    ASSERT_TRUE(StartServerThread(SinglePlayer()));
    EXPECT_TRUE(WaitFor([] {
        PollServerThreadEvents();
        return HasServerFailed();
    }));
    EXPECT_FALSE(IsServerAddressReady());
    StopServerThread();
    ASSERT_TRUE(InitSockets());
}

TEST_F(ServerThreadTest, AFullCommandRingDropsCommandsAndTheServerGoesOn)
{
    ASSERT_TRUE(StartServerThread(SinglePlayer()));
    ASSERT_TRUE(WaitFor([] {
        PollServerThreadEvents();
        return IsServerAddressReady();
    }));
    const std::uint32_t droppedBefore = GetDroppedServerCommandCount();
    // While the test holds the lock the thread drains nothing: 4096 bytes
    // hold about 340 commands of 12 bytes (debug command 0 does nothing).
    LockServer();
    for (int i = 0; i < 400; ++i)
        PostServerThreadEvent(0);
    PostServerSuspend();
    const CServer* server = GetLocalServerForTest();
    const bool suspendedAtOnce = server && server->IsSuspended();
    UnlockServer();
    EXPECT_GT(GetDroppedServerCommandCount(), droppedBefore);
    SleepMs(50);
    LockServer();
    EXPECT_FALSE(suspendedAtOnce || (server && server->IsSuspended()));
    UnlockServer();
    // The suspension that did not fit never arrived; once the thread has
    // drained the ring, commands reach it again.
    EXPECT_TRUE(WaitFor([] {
        PostServerSuspend();
        LockServer();
        const CServer* server = GetLocalServerForTest();
        const bool suspended = server && server->IsSuspended();
        UnlockServer();
        return suspended;
    }));
}

TEST_F(ServerThreadTest, DebugReloadClearsItsPendingMark)
{
    EXPECT_FALSE(IsServerRequestPending());
    PostServerDebugRequest(); // no server: nothing is posted or pending
    EXPECT_FALSE(IsServerRequestPending());
    ASSERT_TRUE(StartServerThread(SinglePlayer()));
    PostServerDebugRequest();
    EXPECT_TRUE(WaitFor([] { return !IsServerRequestPending(); }));
}

// The debug request reaches the running world: an edited archetype file
// rebuilds the avatars built from it, in place.
TEST_F(ServerThreadTest, ADebugReloadRebuildsTheAvatarsOfAnEditedFileInTheRunningWorld)
{
    ASSERT_TRUE(StartServerThread(SinglePlayer()));
    // The first avatar's priority, read under the lock; -1 while there is none.
    const auto priority = [] {
        int value = -1;
        LockServer();
        const CServer* server = GetLocalServerForTest();
        const CWorld* world = server ? server->GetWorld() : nullptr;
        const CPlayerList* players = world ? world->GetPlayerManager() : nullptr;
        const CPlayer* player = players ? players->GetPlayerInSlot(0) : nullptr;
        if (const CEntity* avatar = player ? player->GetEntityHandle().Get() : nullptr)
            value = avatar->GetPriority();
        UnlockServer();
        return value;
    };
    ASSERT_TRUE(WaitFor([&priority] { return priority() >= 0; }));
    const int before = priority();

    std::ifstream in(DataPath("Archetypes/Test/Player.def"));
    std::stringstream text;
    text << in.rdbuf() << "*PRIORITY " << before + 5 << "\n";
    in.close();
    Rewrite("Archetypes/Test/Player.def", text.str());
    PostServerDebugRequest();
    ASSERT_TRUE(WaitFor([] { return !IsServerRequestPending(); }));
    EXPECT_EQ(priority(), before + 5);
}

TEST_F(ServerThreadTest, ARingClientJoinsPlaysAndExchangesSnapshotsAndInputs)
{
    SServerStartValues values = SinglePlayer();
    values.maxPlayers = 3;
    ASSERT_TRUE(StartServerThread(values));
    ASSERT_TRUE(WaitFor([] {
        PollServerThreadEvents();
        return IsServerAddressReady();
    }));
    TestSupport::CScriptedRingClient client;
    ASSERT_TRUE(client.Open());
    client.input.buttons = 0x0105;
    ASSERT_TRUE(client.SendHello());
    const bool played = WaitFor([&client] {
        client.Pump(Platform::MonotonicNanoseconds());
        return client.inGame && client.snapshots >= 5;
    });
    ASSERT_TRUE(played) << "accepted " << client.accepted << " in game " << client.inGame << " snapshots "
                        << client.snapshots;
    ASSERT_GE(client.acceptedPayload.size(), 19u);
    EXPECT_EQ(client.acceptedPayload[0], 0); // the first slot
    EXPECT_EQ(client.acceptedPayload[1], 3); // the maximum asked for

    // The server saw the same: the local slot is in the game and its player
    // runs on the client's records.
    EXPECT_TRUE(WaitFor([&client] {
        client.Pump(Platform::MonotonicNanoseconds());
        LockServer();
        bool seen = false;
        if (const CServer* server = GetLocalServerForTest()) {
            const CServerClient* slot = server->GetSlot(0);
            const CPlayerList* players = server->GetWorld() ? server->GetWorld()->GetPlayerManager() : nullptr;
            const SPlayerInput* input = players ? players->GetPlayerInput(0) : nullptr;
            seen = server->GetState() == SERVER_STATE_PLAYING && slot->GetState() == CLIENT_SLOT_IN_GAME &&
                   slot->IsLocal() && slot->HasProfile() && input && input->buttons == 0x0105;
        }
        UnlockServer();
        return seen;
    }));

    // Suspended, the snapshots go on with the world-paused bit.
    PostServerSuspend();
    EXPECT_TRUE(WaitFor([&client] {
        client.Pump(Platform::MonotonicNanoseconds());
        return (client.newestHeaderFlags & SSnapshotHeader::kFlagPause) != 0;
    }));
    PostServerResume();
    EXPECT_TRUE(WaitFor([&client] {
        client.Pump(Platform::MonotonicNanoseconds());
        return (client.newestHeaderFlags & SSnapshotHeader::kFlagPause) == 0;
    }));
    StopServerThread();
    client.Close();
}

} // namespace
