#include "net/Client.h"
#include "net/LogicSocket.h"
#include "net/Server.h"
#include "net/Sockets.h"
#include "platform/MessageBox.h"

#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using TestSupport::CServerRecorder;

constexpr std::int64_t kMs = 1000000;
std::int64_t gFakeNowNs = 0;
std::int64_t FakeClock() { return gFakeNowNs; }

// A client linked over the in-process ring to slot 0 of a real server, both
// stepped on a fake clock.
struct ClientLinkFixture : ::testing::Test {
    CServerRecorder recorder;
    CLogicSocket serverRing;
    CLogicSocket clientRing;
    CClient client{nullptr};

    void SetUp() override
    {
        Platform::SetMessageBoxHeadless(true);
        ASSERT_TRUE(InitSockets());
        SetNetworkSimulation(0.0f, 0.0f, 0);
        gFakeNowNs = 0;
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::Local;
        setup.serverEnd = true;
        ASSERT_TRUE(serverRing.Open(setup));
        setup.serverEnd = false;
        ASSERT_TRUE(clientRing.Open(setup));
        for (CLogicSocket* socket : {&serverRing, &clientRing})
            socket->SetClock(FakeClock);
        recorder.GetServer().SetSockets(&serverRing, nullptr);
        recorder.Join(0);
        ASSERT_TRUE(recorder.Slot(0).OpenLink(SNetAddress::FromSide(0), 0, 1));
        ASSERT_TRUE(client.OpenLink(clientRing, SNetAddress::FromSide(1), 0, 1, false));
    }
    void TearDown() override
    {
        serverRing.Close();
        clientRing.Close();
        ShutdownSockets();
    }

    // How the server's thread spends a step: its passes, its passes without a
    // word for this client (it reads its ring and answers nothing), or none
    // (held in a long step).
    enum class EServer { Runs, Silent, Held };

    void Step(std::int64_t stepNs = 10 * kMs, EServer server = EServer::Runs, bool clientRuns = true)
    {
        if (server == EServer::Runs) {
            recorder.GetServer().ReceiveLinks(gFakeNowNs);
            recorder.GetServer().SendLinks(gFakeNowNs);
        } else if (server == EServer::Silent) {
            std::uint8_t buffer[kReceiveBufferBytes];
            std::size_t size = 0;
            SNetAddress from;
            while (serverRing.Receive(buffer, sizeof buffer, size, from)) {
            }
        }
        if (clientRuns)
            client.PumpLink(gFakeNowNs);
        gFakeNowNs += stepNs;
    }
};

TEST_F(ClientLinkFixture, LogicCommandsReachTheServerWorldAndTheRoundTripIsTheLinks)
{
    for (CLogicSocket* socket : {&serverRing, &clientRing})
        socket->SetSimulation({0.06f, 0.0f, 0});
    const std::uint8_t payload[] = {4, 5};
    ASSERT_TRUE(client.SendLogicCommand(300, payload, sizeof(payload)));
    EXPECT_FALSE(client.SendLogicCommand(1, nullptr, kMaxLogicCommandPayload + 1));
    for (int i = 0; i < 400; ++i) {
        recorder.GetServer().SendLogicCommand(0, 1, nullptr, 0);
        client.SendLogicCommand(2, nullptr, 0);
        Step(1 * kMs);
    }
    const auto& requests = recorder.GetWorld().requests;
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].kind, 300);
    EXPECT_EQ(requests[0].sender, 0);
    EXPECT_EQ(requests[0].payload, (std::vector<std::uint8_t>{4, 5}));
    EXPECT_NEAR(static_cast<double>(client.GetRoundTripTime()), 60.0, 10.0);
    EXPECT_TRUE(client.HasLink());
    EXPECT_TRUE(client.GetLastErrorKey().empty());
}

TEST_F(ClientLinkFixture, TheServersLeaveReasonPicksTheTextShown)
{
    struct SRow {
        ELeaveReason reason;
        const char* key;
    };
    // A server never sends the timeout reason; were it sent, it reads as a lost server.
    EXPECT_STREQ(CClient::GetLeaveTextKey(ELeaveReason::Timeout), "TEXT_SERVER_LOST");
    const SRow rows[] = {{ELeaveReason::Shutdown, "TEXT_SERVER_LOST"},
                         {ELeaveReason::Kicked, "TEXT_KICKED"},
                         {ELeaveReason::Overflow, "TEXT_KICKED"}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.key);
        if (!client.HasLink()) {
            recorder.Join(0);
            ASSERT_TRUE(recorder.Slot(0).OpenLink(SNetAddress::FromSide(0), 0, 1));
            ASSERT_TRUE(client.OpenLink(clientRing, SNetAddress::FromSide(1), 0, 1, false));
        }
        Step();
        client.SetFlag4();
        recorder.Slot(0).MarkForDisconnect(row.reason);
        Step();
        EXPECT_FALSE(client.HasLink());
        EXPECT_EQ(client.GetLastErrorKey(), row.key);
        EXPECT_FALSE(client.IsPaused());
    }

    // SERVER_LEAVE as any message: a reason missing or out of range is a lost server.
    struct SRawRow {
        std::vector<std::uint8_t> payload;
        const char* key;
    };
    const SRawRow rawRows[] = {{{}, "TEXT_SERVER_LOST"}, {{9}, "TEXT_SERVER_LOST"}, {{1, 0}, "TEXT_KICKED"}};
    for (const SRawRow& row : rawRows) {
        SCOPED_TRACE(row.payload.size());
        recorder.SetSlotState(0, CLIENT_SLOT_FREE);
        recorder.Join(0);
        ASSERT_TRUE(recorder.Slot(0).OpenLink(SNetAddress::FromSide(0), 0, 1));
        ASSERT_TRUE(client.OpenLink(clientRing, SNetAddress::FromSide(1), 0, 1, false));
        ASSERT_TRUE(recorder.GetServer().SendMessageToClients(0, GetWireId(ENetMessage::SERVER_LEAVE),
                                                              row.payload.data(),
                                                              static_cast<std::uint32_t>(row.payload.size())));
        Step();
        EXPECT_FALSE(client.HasLink());
        EXPECT_EQ(client.GetLastErrorKey(), row.key);
    }
}

TEST_F(ClientLinkFixture, TenSecondsWithoutTheServerShowTheServerLost)
{
    for (int i = 0; i < 50; ++i)
        Step(100 * kMs);
    // The server runs on and stops answering; the client's link ends after 10 s.
    for (int i = 0; i < 99; ++i)
        Step(100 * kMs, EServer::Silent);
    EXPECT_TRUE(client.HasLink());
    Step(100 * kMs, EServer::Silent);
    Step(100 * kMs, EServer::Silent);
    EXPECT_FALSE(client.HasLink());
    EXPECT_EQ(client.GetLastErrorKey(), "TEXT_SERVER_LOST");
    // Without a link nothing goes.
    EXPECT_FALSE(client.SendLogicCommand(1, nullptr, 0));
    EXPECT_EQ(client.GetRoundTripTime(), 0u);
}

// One thread of a local game held for 15 s (a frame or a server step that
// takes that long on a loaded machine) is no lost connection: both ends keep
// the link, and the game's messages flow again once it runs.
TEST_F(ClientLinkFixture, ALongFrameOrServerStepKeepsTheLocalGame)
{
    struct SRow {
        const char* what;
        EServer server;
        bool clientRuns;
    };
    const SRow rows[] = {{"the client's frame", EServer::Runs, false}, {"the server's step", EServer::Held, true}};
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        for (int i = 0; i < 20; ++i)
            Step(100 * kMs);
        for (int i = 0; i < 150; ++i)
            Step(100 * kMs, row.server, row.clientRuns);
        for (int i = 0; i < 3; ++i)
            Step(100 * kMs);
        ASSERT_TRUE(client.HasLink());
        EXPECT_TRUE(client.GetLastErrorKey().empty());
        EXPECT_TRUE(recorder.Slot(0).HasLink());
        EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_JOINED);
        recorder.GetWorld().requests.clear();
        ASSERT_TRUE(client.SendLogicCommand(300, nullptr, 0));
        for (int i = 0; i < 3; ++i)
            Step(100 * kMs);
        ASSERT_EQ(recorder.GetWorld().requests.size(), 1u);
        EXPECT_EQ(recorder.GetWorld().requests[0].kind, 300);
    }
}

} // namespace
