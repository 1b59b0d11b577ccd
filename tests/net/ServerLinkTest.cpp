/*
 * Checks how a server slot exchanges messages with a client connection: delivery, disconnection,
 * time-out, latency and the matching of datagrams to slots. The fixture joins slot 0 to a
 * test-driven client through two ring sockets, and its Step runs one server receive and send, then
 * the client's receive and send, before it advances the fake time. Messages the client gets pile
 * up in one list that the tests filter by kind, while requests that reach the server are read from
 * the recorder's world. The last test leaves the fixture aside and runs one server socket and
 * three client sockets over UDP on the loopback address.
 */
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Server.h"
#include "net/Sockets.h"

#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using TestSupport::CServerRecorder;
using Bytes = std::vector<std::uint8_t>;

// Nanoseconds in a millisecond; all times given to the connections and sockets here are in
// nanoseconds.
constexpr std::int64_t kMs = 1000000;
// Shared by the ring sockets, through FakeClock, and by the times Step passes to both ends, so the
// two views of time cannot drift apart. SetUp puts it back to 0 because it outlives each test.
std::int64_t gFakeNowNs = 0;
std::int64_t FakeClock() { return gFakeNowNs; }

const std::uint8_t kLogic = GetWireId(ENetMessage::LOGIC_COMMAND);

// Builds a command's bytes as they stand in a message: the id in two bytes, low byte first, then
// the payload. Command(5, {1, 2, 3}) gives 5, 0, 1, 2, 3.
Bytes Command(std::uint16_t id, const Bytes& payload = {})
{
    Bytes bytes{static_cast<std::uint8_t>(id & 0xFF), static_cast<std::uint8_t>(id >> 8)};
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// A server whose slot 0 is linked over the in-process ring to a client end
// driven by the test, on a fake clock.
struct ServerLinkFixture : ::testing::Test {
    CServerRecorder recorder;
    CLogicSocket serverRing;
    CLogicSocket clientRing;
    CNetConnection client;
    std::vector<SConnectionMessage> received; // by the client

    void SetUp() override
    {
        ASSERT_TRUE(InitSockets());
        // The simulation setting is global, so it is cleared here lest another test's delay or
        // loss carry over.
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
        // The server gets the ring end alone and no UDP socket. It is handed a pointer, so the
        // fixture keeps the ring as a member.
        recorder.GetServer().SetSockets(&serverRing, nullptr);

        SConnectionSetup clientSetup;
        clientSetup.towards = ENetDirection::ToClient;
        clientSetup.fromRing = true;
        ASSERT_TRUE(client.Init(clientSetup));
        recorder.Join(0);
        // Each end names the other's side: the slot's link goes to side 0, the client, and the
        // client sends to side 1, the server.
        ASSERT_TRUE(recorder.Slot(0).OpenLink(SNetAddress::FromSide(0), 0, 1));
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the rings are closed by hand to have
        // them gone before the socket layer shuts down.
        serverRing.Close();
        clientRing.Close();
        ShutdownSockets();
    }

    // One server pass and one client step; the client talks only while its
    // link is up and it is asked to.
    void Step(std::int64_t stepNs = 10 * kMs, bool clientSends = true)
    {
        CServer& server = recorder.GetServer();
        // The order sets the delays: without simulated latency, what the server has queued reaches
        // the client within the same step, but what the client sends at the end is read by the
        // server only in the next one.
        server.ReceiveLinks(gFakeNowNs);
        server.SendLinks(gFakeNowNs);
        client.Receive(gFakeNowNs, clientRing);
        SConnectionMessage message;
        while (client.PopDelivered(message))
            received.push_back(std::move(message));
        if (clientSends)
            client.Send(gFakeNowNs, clientRing, SNetAddress::FromSide(1));
        gFakeNowNs += stepNs;
    }

    std::vector<SConnectionMessage> ReceivedOf(ENetMessage kind) const
    {
        std::vector<SConnectionMessage> out;
        for (const SConnectionMessage& message : received) {
            if (message.wireId == GetWireId(kind))
                out.push_back(message);
        }
        return out;
    }
};

TEST_F(ServerLinkFixture, QueuedMessagesAndRequestsCrossTheRing)
{
    CServer& server = recorder.GetServer();
    CServerClient& slot = recorder.Slot(0);
    ASSERT_TRUE(server.SendLogicCommand(0, 7, "ab", 2));
    ASSERT_TRUE(server.SendLogicCommandChannel2(0, 9, nullptr, 0));
    Bytes snapshot(3000);
    // The bytes repeat only every 256, so a fragment put back in the wrong place would normally
    // break the comparison below.
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        snapshot[i] = static_cast<std::uint8_t>(i * 7);
    slot.QueueSnapshot(GetWireId(ENetMessage::SERVER_SNAPSHOT), snapshot.data(), snapshot.size());
    const Bytes request = Command(5, {1, 2, 3});
    ASSERT_TRUE(client.QueueReliable(kLogic, request.data(), request.size()));

    for (int i = 0; i < 10; ++i)
        Step();

    const auto logic = ReceivedOf(ENetMessage::LOGIC_COMMAND);
    ASSERT_EQ(logic.size(), 1u);
    EXPECT_TRUE(logic[0].reliable);
    EXPECT_EQ(logic[0].payload, Command(7, {'a', 'b'}));
    const auto second = ReceivedOf(ENetMessage::LOGIC_COMMAND_2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].payload, Command(9));
    // The snapshot went whole, in fragments.
    const auto snapshots = ReceivedOf(ENetMessage::SERVER_SNAPSHOT);
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0].payload, snapshot);
    EXPECT_FALSE(slot.HasSnapshotQueued());

    // The request reached the world as the slot's.
    const auto& requests = recorder.GetWorld().requests;
    ASSERT_EQ(requests.size(), 1u);
    // The id has become the request's kind and is gone from the payload, and the sender comes from
    // the slot, as the client never states it.
    EXPECT_EQ(requests[0].kind, 5);
    EXPECT_EQ(requests[0].sender, 0);
    EXPECT_EQ(requests[0].payload, (Bytes{1, 2, 3}));

    // Acked messages left the queue; nothing is taken back once it went out.
    EXPECT_EQ(slot.GetReliableQueued(), 0u);
    ASSERT_TRUE(server.SendLogicCommand(0, 8, nullptr, 0));
    // The client stays silent, so no ack can return. PopReliable must still yield nothing, because
    // the message has already gone out.
    Step(10 * kMs, false);
    SQueuedMessage back;
    EXPECT_FALSE(slot.PopReliable(back));
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_JOINED);
}

TEST_F(ServerLinkFixture, WhatWasQueuedBeforeTheLinkOpenedGoesOnIt)
{
    // Freeing and rejoining gives the slot a fresh start without the link SetUp opened. The client
    // needs no new Init, since no step has run yet and it has exchanged nothing.
    recorder.SetSlotState(0, CLIENT_SLOT_FREE);
    recorder.Join(0);
    CServer& server = recorder.GetServer();
    ASSERT_TRUE(server.SendLogicCommand(0, 41, nullptr, 0));
    ASSERT_TRUE(server.SendLogicCommand(0, 42, nullptr, 0));
    ASSERT_TRUE(server.SendLogicCommandChannel2(0, 43, nullptr, 0));
    ASSERT_TRUE(recorder.Slot(0).OpenLink(SNetAddress::FromSide(0), 0, 1));
    for (int i = 0; i < 5; ++i)
        Step();
    const auto logic = ReceivedOf(ENetMessage::LOGIC_COMMAND);
    ASSERT_EQ(logic.size(), 2u);
    EXPECT_EQ(logic[0].payload, Command(41));
    EXPECT_EQ(logic[1].payload, Command(42));
    ASSERT_EQ(ReceivedOf(ENetMessage::LOGIC_COMMAND_2).size(), 1u);
}

TEST_F(ServerLinkFixture, APendingDisconnectTellsTheClientItsReasonAndFreesTheSlot)
{
    struct SRow {
        const char* what;
        bool overflow;
        ELeaveReason reason;
    };
    for (const SRow& row : {SRow{"kicked", false, ELeaveReason::Kicked}, SRow{"overflow", true, ELeaveReason::Overflow},
                            SRow{"shutdown", false, ELeaveReason::Shutdown}}) {
        SCOPED_TRACE(row.what);
        CServer& server = recorder.GetServer();
        CServerClient& slot = recorder.Slot(0);
        // The first row uses the link from SetUp. Each later row finds the slot freed by the one
        // before and sets up both ends again, so that neither carries on from the old connection;
        // the received list is emptied so that the single leave message counted below is this
        // row's.
        if (slot.GetState() == CLIENT_SLOT_FREE) {
            recorder.Join(0);
            ASSERT_TRUE(slot.OpenLink(SNetAddress::FromSide(0), 0, 1));
            SConnectionSetup clientSetup;
            clientSetup.towards = ENetDirection::ToClient;
            clientSetup.fromRing = true;
            ASSERT_TRUE(client.Init(clientSetup));
            received.clear();
        }
        Step();
        if (row.overflow) {
            // One more than the queue holds, with no step in between to drain it, so the last
            // command is what overflows.
            for (std::size_t i = 0; i <= kMaxReliableQueued; ++i)
                server.SendLogicCommand(0, 1, nullptr, 0);
        } else {
            slot.MarkForDisconnect(row.reason);
        }
        ASSERT_TRUE(slot.IsDisconnectPending());
        EXPECT_STREQ(slot.GetDisconnectReason(), GetLeaveReasonName(row.reason));
        // A single step does it all: the server sends the reason and frees the slot, and the
        // client reads the message in the same step.
        Step();
        EXPECT_EQ(slot.GetState(), CLIENT_SLOT_FREE);
        EXPECT_FALSE(slot.HasLink());
        const auto leave = ReceivedOf(ENetMessage::SERVER_LEAVE);
        ASSERT_EQ(leave.size(), 1u);
        EXPECT_EQ(leave[0].payload, (Bytes{static_cast<std::uint8_t>(row.reason)}));
        // What overflowed never went.
        EXPECT_TRUE(ReceivedOf(ENetMessage::LOGIC_COMMAND).empty());
    }
}

TEST_F(ServerLinkFixture, SilenceFreesTheSlotAndTrafficKeepsItLinked)
{
    CServerClient& slot = recorder.Slot(0);
    // An idle client's keep-alives hold the link for longer than the time-out.
    for (int i = 0; i < 120; ++i)
        Step(100 * kMs);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_JOINED);
    EXPECT_TRUE(slot.HasLink());

    // Then the client goes quiet: just short of 10 s the slot stays.
    for (int i = 0; i < 99; ++i)
        Step(100 * kMs, false);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_JOINED);
    // The client last sent at 11.9 s, which the server could read at 12.0 s. The 99 quiet steps
    // ran from 12.0 to 21.8 s, at most 9.8 s after that; these two run at 21.9 and 22.0 s, when
    // the full 10 s have passed.
    Step(100 * kMs, false);
    Step(100 * kMs, false);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_FREE);
    EXPECT_FALSE(slot.HasLink());
    // A timed-out link says nothing more.
    EXPECT_TRUE(ReceivedOf(ENetMessage::SERVER_LEAVE).empty());
}

TEST_F(ServerLinkFixture, LatencyIsTheLinksRoundTripAndZeroForALocalSlot)
{
    for (CLogicSocket* socket : {&serverRing, &clientRing})
        socket->SetSimulation({0.1f, 0.0f, 0});
    CServer& server = recorder.GetServer();
    // 1.5 s in steps of 1 ms, fine enough that the stepping itself adds little to a 100 ms round
    // trip and long enough for many round trips to be measured.
    for (int i = 0; i < 1500; ++i) {
        // Traffic both ways, so that every packet is acked.
        server.SendLogicCommand(0, 1, nullptr, 0);
        const Bytes request = Command(2);
        client.QueueReliable(kLogic, request.data(), request.size());
        Step(1 * kMs);
    }
    EXPECT_NEAR(static_cast<double>(server.GetClientLatency(0)), 100.0, 10.0);
    EXPECT_NEAR(static_cast<double>(client.GetRoundTripTime()), 100.0, 10.0);

    // The same link marked as in-process counts no latency.
    recorder.SetSlotState(0, CLIENT_SLOT_FREE);
    // The sockets keep their simulated delay, so the zeros below come from the slot's local mark
    // and not from a faster link.
    recorder.SetSlotState(0, CLIENT_SLOT_JOINED, true);
    ASSERT_TRUE(recorder.Slot(0).OpenLink(SNetAddress::FromSide(0), 0, 1));
    for (int i = 0; i < 300; ++i)
        Step(1 * kMs);
    EXPECT_EQ(server.GetClientLatency(0), 0u);
    EXPECT_EQ(recorder.Slot(0).GetRoundTripMs(), 0u);
}

TEST(ServerLinks, DatagramsGoToTheSlotOfTheirSenderOverUdp)
{
    ASSERT_TRUE(InitSockets());
    SetNetworkSimulation(0.0f, 0.0f, 0);
    {
        // The inner block destroys the server and the sockets before ShutdownSockets is called.
        CServerRecorder recorder;
        CServer& server = recorder.GetServer();
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::IPv4;
        setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
        CLogicSocket serverUdp;
        CLogicSocket clientUdp[3];
        ASSERT_TRUE(serverUdp.Open(setup));
        for (CLogicSocket& socket : clientUdp)
            ASSERT_TRUE(socket.Open(setup));
        server.SetSockets(nullptr, &serverUdp);
        SIPv4SockAddr serverAddress;
        ASSERT_TRUE(MakeSockAddr(serverAddress, "127.0.0.1", serverUdp.GetPort()));

        // Slots 1 and 2 are linked to the first two clients; the third is unknown.
        CNetConnection clients[3];
        for (int i = 0; i < 3; ++i) {
            SConnectionSetup clientSetup;
            clientSetup.towards = ENetDirection::ToClient;
            ASSERT_TRUE(clients[i].Init(clientSetup));
            // Client i asks with id 10 + i, so the kind of a recorded request tells which client
            // it came from.
            const Bytes request = Command(static_cast<std::uint16_t>(10 + i));
            ASSERT_TRUE(clients[i].QueueReliable(kLogic, request.data(), request.size()));
        }
        for (int i = 0; i < 2; ++i) {
            SIPv4SockAddr address;
            ASSERT_TRUE(MakeSockAddr(address, "127.0.0.1", clientUdp[i].GetPort()));
            recorder.Join(1 + i);
            ASSERT_TRUE(recorder.Slot(1 + i).OpenLink(SNetAddress::FromSockAddr(address), 0, 1));
        }
        // Slot 2 belongs to clients[1], so only heard[1] may receive 77.
        ASSERT_TRUE(server.SendLogicCommand(2, 77, nullptr, 0));

        std::vector<std::uint16_t> heard[3];
        std::int64_t nowNs = 0;
        // Real datagrams need real time, hence the sleeps, while the connections see 10 ms a step.
        // The loop ends once both linked clients' requests and the command have arrived; even all
        // 500 steps make only 5 s, short of the 10 s time-out.
        for (int step = 0; step < 500 && (heard[1].empty() || recorder.GetWorld().requests.size() < 2); ++step) {
            for (int i = 0; i < 3; ++i)
                clients[i].Send(nowNs, clientUdp[i], SNetAddress::FromSockAddr(serverAddress));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            server.ReceiveLinks(nowNs);
            server.SendLinks(nowNs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int i = 0; i < 3; ++i) {
                clients[i].Receive(nowNs, clientUdp[i]);
                SConnectionMessage message;
                while (clients[i].PopDelivered(message)) {
                    if (message.wireId == kLogic)
                        heard[i].push_back(static_cast<std::uint16_t>(message.payload[0] | (message.payload[1] << 8)));
                }
            }
            nowNs += 10 * kMs;
        }
        const auto& requests = recorder.GetWorld().requests;
        ASSERT_EQ(requests.size(), 2u);
        // Kind 10 must come from slot 1 and kind 11 from slot 2.
        for (const TestSupport::SRecordedRequest& request : requests)
            EXPECT_EQ(request.sender, request.kind - 10 + 1) << request.kind;
        // The third client's datagrams are counted as from an unknown sender, and its request,
        // kind 12, is not among the two recorded.
        EXPECT_GT(server.GetUnknownSenderCount(), 0u);
        EXPECT_TRUE(heard[0].empty());
        EXPECT_EQ(heard[1], (std::vector<std::uint16_t>{77}));
        EXPECT_TRUE(heard[2].empty());
    }
    ShutdownSockets();
}

} // namespace
