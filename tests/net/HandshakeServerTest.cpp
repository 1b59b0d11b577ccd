/*
 * Drives a game server's handshake and link handling from one client end over loopback UDP, in a
 * single thread and on a clock the test moves by hand. Each pass sends what the client's handshake
 * and connection have due, lets the server receive and send, then sorts the answers into game
 * packets for the connection and control packets for the handshake. Once the handshake has keys,
 * the connection is set up with them, and a delivered CONNECTION_ACCEPTED reports the slot number.
 * Tests start a client first, step until a condition holds, then read the slots through the
 * recorder.
 */
#include "net/ConnectionErrors.h"
#include "net/Handshake.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Server.h"
#include "net/Sockets.h"

#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using TestSupport::CServerRecorder;

// Nanoseconds in a millisecond. The server and the connection take nowNs as it is, the handshake
// takes milliseconds, hence nowNs / kMs: the starting clock of 1000 * kMs reaches the handshake as
// 1000.
constexpr std::int64_t kMs = 1000000;

// A game server with its UDP socket on loopback, and one client end driven by
// the test: its handshake, then its connection once the keys exist.
class HandshakeServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitSockets());
        SetNetworkSimulation(0.0f, 0.0f, 0);
        SLogicSocketSetup setup;
        setup.kind = SNetAddress::IPv4;
        setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
        ASSERT_TRUE(serverUdp.Open(setup));
        ASSERT_TRUE(clientUdp.Open(setup));
        recorder.GetServer().SetSockets(nullptr, &serverUdp);
        // The setup names no port, so the server's address can only be built after Open, from the
        // port the socket then reports.
        SIPv4SockAddr raw;
        ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", serverUdp.GetPort()));
        serverAddress = SNetAddress::FromSockAddr(raw);
        ASSERT_TRUE(clientReceiver.Init());
    }
    void TearDown() override { ShutdownSockets(); }

    // Begins a new attempt with a fresh handshake and key but the same clientUdp, so the server
    // sees the same address and port as before. The old connection object is left as it is;
    // clearing linked keeps Step from using it until the new keys exist. Without the reset of
    // acceptedSlot, a wait for a slot would end at once on the previous number.
    void StartClient()
    {
        handshake = std::make_unique<CHandshakeClient>();
        auto key = std::make_unique<CRsaKeyPair>();
        ASSERT_TRUE(key->Generate());
        handshake->UseKey(std::move(key));
        ASSERT_TRUE(handshake->Start(serverAddress, 0, nowNs / kMs));
        linked = false;
        acceptedSlot = -1;
    }

    // One pass of both ends; sendProof false holds the client's PROOF back.
    void Step(bool sendProof = true)
    {
        // The handshake hands its packets out as a list, so PROOF is held back simply by not
        // sending it. The handshake itself still moves on to ProofSent.
        std::vector<SControlReply> out;
        handshake->Update(nowNs / kMs, out);
        for (const SControlReply& packet : out)
            if (sendProof || packet.kind != kControlProof)
                clientUdp.Send(packet.to, packet.packet.data(), packet.packet.size());
        if (linked)
            connection.Send(nowNs, clientUdp, serverAddress);
        // The sockets are real, so a datagram needs a moment of wall time to cross. nowNs stands
        // still during the sleep, so waiting here brings no timeout nearer.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        recorder.GetServer().ReceiveLinks(nowNs);
        recorder.GetServer().SendLinks(nowNs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::uint8_t buffer[kReceiveBufferBytes];
        std::size_t size = 0;
        SNetAddress from;
        while (clientUdp.Receive(buffer, sizeof(buffer), size, from)) {
            // The size is tested first, so a short datagram is not compared with bytes left from
            // an earlier one. A game packet that comes while no link is up is dropped here and
            // never reaches the control receiver.
            if (size >= 4 && std::equal(buffer, buffer + 4, kGamePacketTag)) {
                if (linked)
                    connection.ReceiveDatagram(nowNs, buffer, size);
                continue;
            }
            SReceivedPacket control;
            if (!clientReceiver.Receive(buffer, size, SReceiveRules{ENetDirection::ToClient, 0, false},
                                        clientUdp.GetCounters(), control) ||
                control.kind != EPacketKind::Control)
                continue;
            std::vector<SControlReply> replies;
            handshake->Receive(control.controlKind, control.body, control.bodySize, nowNs / kMs, replies);
            for (const SControlReply& reply : replies)
                if (sendProof || reply.kind != kControlProof)
                    clientUdp.Send(reply.to, reply.packet.data(), reply.packet.size());
        }
        // Runs once for each StartClient, since linked then blocks it. The direction is that of
        // the packets this end receives, and Init comes before the keys are set.
        if (!linked && handshake->GetKeys()) {
            SConnectionSetup setup;
            setup.towards = ENetDirection::ToClient;
            setup.sessionId = handshake->GetSessionId();
            ASSERT_TRUE(connection.Init(setup));
            connection.SetSessionKeys(*handshake->GetKeys());
            linked = true;
        }
        SConnectionMessage message;
        while (linked && connection.PopDelivered(message)) {
            // The first payload byte is the slot number, so an empty payload is passed over before
            // payload[0] is read.
            if (message.wireId == GetWireId(ENetMessage::CONNECTION_ACCEPTED) && !message.payload.empty()) {
                handshake->OnConnectionAccepted();
                acceptedSlot = message.payload[0];
            }
        }
        nowNs += 10 * kMs;
    }

    template <typename Done> void StepUntil(Done&& done, bool sendProof = true)
    {
        // The condition is tested before each pass, and 600 passes of 10 ms make 6 s of nowNs,
        // longer than a pending slot's five. Running out is not reported, so callers check the
        // state again afterwards.
        for (int step = 0; step < 600 && !done(); ++step)
            Step(sendProof);
    }

    CServerRecorder recorder{2};
    CLogicSocket serverUdp, clientUdp;
    SNetAddress serverAddress;
    CPacketReceiver clientReceiver;
    std::unique_ptr<CHandshakeClient> handshake;
    CNetConnection connection;
    // True while Step should drive connection. It is cleared before a new attempt and after a
    // disconnect.
    bool linked = false;
    int acceptedSlot = -1;
    std::int64_t nowNs = 1000 * kMs;
};

TEST_F(HandshakeServer, AUdpClientGetsAFreeSlotWithASealedLinkAndDisconnectFreesIt)
{
    // Slot 0 is held by another client: the handshake must not take it.
    recorder.Join(0);
    StartClient();
    StepUntil([&] { return acceptedSlot >= 0; });
    ASSERT_EQ(handshake->GetState(), EHandshakeState::Accepted);
    EXPECT_EQ(acceptedSlot, 1);
    CServerClient& slot = recorder.Slot(1);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_CONNECTED);
    ASSERT_TRUE(slot.HasLink());
    EXPECT_TRUE(slot.GetConnection().IsSealed());
    EXPECT_EQ(slot.GetConnection().GetCounters().Dropped(ENetDrop::Seal), 0u);
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_JOINED);

    // The client leaves; its slot is freed, and the same address may come again.
    connection.Disconnect(ELeaveReason::Shutdown);
    // Sent by hand because linked is cleared next, after which Step no longer sends anything for
    // the connection.
    connection.SendDisconnect(clientUdp, serverAddress);
    linked = false;
    StepUntil([&] { return slot.GetState() == CLIENT_SLOT_FREE; });
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_FREE);
    EXPECT_FALSE(slot.GetConnection().IsSealed()) << "the session's keys went with the slot";
    StartClient();
    StepUntil([&] { return acceptedSlot >= 0; });
    EXPECT_EQ(acceptedSlot, 1) << "the handshake let the old session's slot go";
}

TEST_F(HandshakeServer, AnUnprovenKeyHoldsItsSlotPendingForFiveSeconds)
{
    StartClient();
    StepUntil([&] { return handshake->GetState() == EHandshakeState::ProofSent; }, false);
    ASSERT_EQ(handshake->GetState(), EHandshakeState::ProofSent);
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_PENDING);
    EXPECT_FALSE(recorder.Slot(0).HasLink());
    // A local client meanwhile gets the other slot.
    EXPECT_EQ(recorder.GetServer().AllocateSlot(true), 1);
    // Jumps the whole lifetime at once instead of stepping through it; the single ReceiveLinks at
    // the later time has to free slot 0. Slot 1, given to the local client, must stay pending
    // through the same pass.
    nowNs += kPendingLifetimeMs * kMs;
    recorder.GetServer().ReceiveLinks(nowNs);
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_FREE);
    EXPECT_EQ(recorder.Slot(1).GetState(), CLIENT_SLOT_PENDING);
}

// A client that crashed comes back from the same port while its old link
// still stands: it rejoins at once, and only a proven attempt ends the old
// link, so a request that goes no further cuts nobody off.
TEST_F(HandshakeServer, APeerRestartedOnItsPortRejoinsAtOnceOnlyOnceProven)
{
    recorder.Join(0);
    StartClient();
    StepUntil([&] { return acceptedSlot >= 0; });
    ASSERT_EQ(acceptedSlot, 1);
    CServerClient& slot = recorder.Slot(1);
    ASSERT_TRUE(slot.GetConnection().IsSealed());
    // A copy, not a reference: the slot gets other keys when a new session takes it over, and
    // sameKeys reads the slot's current ones on each call.
    const SSessionKeys first = slot.GetConnection().GetSeal().GetKeys();
    const auto sameKeys = [&](const SSessionKeys& keys) {
        return std::equal(std::begin(keys.receiveKey), std::end(keys.receiveKey),
                          std::begin(slot.GetConnection().GetSeal().GetKeys().receiveKey));
    };

    // A new attempt that never proves itself leaves the live link alone.
    StartClient();
    StepUntil([&] { return handshake->GetState() == EHandshakeState::ProofSent; }, false);
    ASSERT_EQ(handshake->GetState(), EHandshakeState::ProofSent);
    // Twenty more passes are 200 ms of nowNs, time for the server to act on the unproven request,
    // yet far from the ten seconds after which the silent old link would end anyway.
    for (int i = 0; i < 20; ++i)
        Step(false);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_CONNECTED);
    EXPECT_TRUE(sameKeys(first)) << "still the first session";

    // The restarted client proves itself: it takes the slot in a few passes,
    // not after the old link's ten seconds.
    StartClient();
    int steps = 0;
    // The comma expression counts each test of the condition, including the one that ends the
    // wait, so steps is one more than the passes run. Below 100 means at most 98 passes, or 980
    // ms.
    StepUntil([&] { return ++steps, acceptedSlot >= 0; });
    ASSERT_EQ(acceptedSlot, 1);
    EXPECT_LT(steps, 100);
    EXPECT_EQ(slot.GetState(), CLIENT_SLOT_CONNECTED);
    EXPECT_TRUE(slot.GetConnection().IsSealed());
    EXPECT_FALSE(sameKeys(first)) << "the new session's keys";
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_JOINED);
    // The new link carries both ways.
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(slot.GetConnection().GetCounters().Dropped(ENetDrop::Seal), 0u);
    EXPECT_EQ(connection.GetCounters().Dropped(ENetDrop::Seal), 0u);
}

TEST_F(HandshakeServer, AFullServerDeniesWithTheFullText)
{
    recorder.Join(0);
    recorder.Join(1);
    StartClient();
    StepUntil([&] { return handshake->GetState() == EHandshakeState::Failed; });
    ASSERT_EQ(handshake->GetState(), EHandshakeState::Failed);
    // The text tells a denial from a request that got no answer, which also ends in Failed.
    EXPECT_STREQ(GetConnectionErrorKey(handshake->GetError()), "TEXT_SERVER_FULL");
    EXPECT_EQ(recorder.Slot(0).GetState(), CLIENT_SLOT_JOINED);
    EXPECT_EQ(recorder.Slot(1).GetState(), CLIENT_SLOT_JOINED);
}

} // namespace
