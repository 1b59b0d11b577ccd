/*
 * Runs whole connections over real sockets: reliable messages across a lossy ring and loopback
 * UDP, with and without sealing, and the timeout rules when one end falls silent. Connections are
 * given their time as an argument from a fake clock that the tests move in steps of 10 ms, so many
 * seconds of link time pass quickly. Each step moves data by Send on one end and Receive on the
 * other, and delivered messages are then popped in order. UDP exchanges also sleep for real,
 * because the system needs time to deliver.
 */
#include "net/Handshake.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"
#include "net/Sockets.h"

#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

// Nanoseconds in a millisecond; the fake clock counts in nanoseconds.
constexpr std::int64_t kMs = 1000000;
// Shared by the tests and by sockets that are given FakeClock. The fixture resets it for each
// test, and the timeout test for each row as well.
std::int64_t gFakeNowNs = 0;
std::int64_t FakeClock() { return gFakeNowNs; }

struct ConnectionSocketFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(InitSockets());
        SetNetworkSimulation(0.0f, 0.0f, 0);
        gFakeNowNs = 0;
    }
    void TearDown() override { ShutdownSockets(); }

    // Queues count numbered messages from client to server and pumps both
    // ends until they all arrived; the server answers to whoever wrote last.
    // With keys both ends seal, and the client ends the link with DISCONNECT.
    void Exchange(CLogicSocket& clientSocket, CLogicSocket& serverSocket, const SNetAddress& serverAddress,
                  std::uint32_t count, bool realTime, const SSessionKeys* clientKeys = nullptr,
                  const SSessionKeys* serverKeys = nullptr)
    {
        CNetConnection client, server;
        SConnectionSetup setup;
        // Both ends take their id from the same setup, so they agree on it: 77 for a sealed link,
        // 0 for a plain one.
        setup.sessionId = clientKeys ? 77 : 0;
        // An end is set up with the direction that leads to it: ToClient for the client, ToServer
        // for the server. The two must be opposite for a link to work.
        setup.towards = ENetDirection::ToClient;
        // A failed ASSERT in this helper leaves the helper only; the test that called it carries
        // on with its next line.
        ASSERT_TRUE(client.Init(setup));
        setup.towards = ENetDirection::ToServer;
        ASSERT_TRUE(server.Init(setup));
        if (clientKeys && serverKeys) {
            client.SetSessionKeys(*clientKeys);
            server.SetSessionKeys(*serverKeys);
        }
        const std::uint8_t chat = GetWireId(ENetMessage::CHAT);
        std::uint32_t queued = 0;
        std::uint32_t expected = 0;
        SNetAddress clientAddress;
        bool haveClient = false;
        // The bound of 20000 steps, or 200 s on the fake clock, turns a stalled link into a failed
        // count below instead of an endless loop.
        for (int step = 0; step < 20000 && expected < count; ++step) {
            // Tops the queue up to 64 messages and refills it as the peer acknowledges them, so
            // 2000 messages need not be queued at once. The first four payload bytes carry the
            // running number that the receiver checks.
            while (queued < count && client.GetReliableQueued() < 64) {
                std::uint8_t payload[8] = {};
                WriteLittleEndian32(payload, queued++);
                ASSERT_TRUE(client.QueueReliable(chat, payload, sizeof(payload)));
            }
            client.Send(gFakeNowNs, clientSocket, serverAddress);
            if (haveClient)
                server.Send(gFakeNowNs, serverSocket, clientAddress);
            // Gives the system time to deliver over UDP. The fake clock moves ten times as far as
            // this sleep, so resend timing follows the steps and not the wall clock.
            if (realTime)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gFakeNowNs += 10 * kMs;
            SNetAddress from;
            // A kind no real sender has. If it is still there after Receive, nothing arrived and
            // the known client address is kept; the server cannot send before it has learned one
            // this way.
            from.kind = 0xFFFFFFFFu;
            server.Receive(gFakeNowNs, serverSocket, &from);
            if (from.kind != 0xFFFFFFFFu) {
                clientAddress = from;
                haveClient = true;
            }
            client.Receive(gFakeNowNs, clientSocket);
            SConnectionMessage message;
            while (server.PopDelivered(message)) {
                // Requires the exact next number, so a lost, repeated or reordered message fails
                // here at once, not just in the final count.
                ASSERT_EQ(ReadLittleEndian32(message.payload.data()), expected);
                ++expected;
            }
        }
        EXPECT_EQ(expected, count);
        if (!clientKeys)
            return;
        // Every sealed datagram that reached the server must have opened with its keys. A mismatch
        // would otherwise look like ordinary loss and be hidden by resending.
        EXPECT_EQ(server.GetCounters().Dropped(ENetDrop::Seal), 0u);
        client.Disconnect(ELeaveReason::Shutdown);
        client.SendDisconnect(clientSocket, serverAddress);
        // Waits up to about one second of real time, but the fake clock stands still. The link
        // therefore cannot end by timeout here, and it has to be the DISCONNECT that ends it.
        for (int wait = 0; wait < 500 && server.IsConnected(); ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            server.Receive(gFakeNowNs, serverSocket);
        }
        EXPECT_FALSE(server.IsConnected());
    }
};

TEST_F(ConnectionSocketFixture, ReliableMessagesCrossTheLossyRing)
{
    CLogicSocket client, server;
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::Local;
    setup.serverEnd = true;
    ASSERT_TRUE(server.Open(setup));
    setup.serverEnd = false;
    ASSERT_TRUE(client.Open(setup));
    for (CLogicSocket* socket : {&client, &server}) {
        // The sockets must use the same clock as the connections, or simulated delays would run on
        // real time while the steps race ahead.
        socket->SetClock(FakeClock);
        socket->SetSimulation({0.1f, 0.3f, 0});
    }
    // Fixed seeds make the losses repeatable, and different ones keep the two ends from dropping
    // in the same pattern.
    client.SetRandomSeed(3);
    server.SetRandomSeed(4);
    Exchange(client, server, SNetAddress::FromSide(1), 2000, false);
    // Shows that packets really were dropped; without this the test could pass on a ring that lost
    // nothing.
    EXPECT_GT(client.GetCounters().Dropped(ENetDrop::Loss), 0u);
}

TEST_F(ConnectionSocketFixture, ReliableMessagesCrossLoopbackUdp)
{
    CLogicSocket client, server;
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
    ASSERT_TRUE(server.Open(setup));
    ASSERT_TRUE(client.Open(setup));
    SIPv4SockAddr address;
    // The address can be built only after the server is open, since the setup names no port and
    // the system picks one.
    ASSERT_TRUE(MakeSockAddr(address, "127.0.0.1", server.GetPort()));
    Exchange(client, server, SNetAddress::FromSockAddr(address), 300, true);
}

TEST_F(ConnectionSocketFixture, SealedMessagesCrossLoopbackUdpAndDisconnectEndsTheServerEnd)
{
    CLogicSocket client, server;
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
    ASSERT_TRUE(server.Open(setup));
    ASSERT_TRUE(client.Open(setup));
    SIPv4SockAddr address;
    ASSERT_TRUE(MakeSockAddr(address, "127.0.0.1", server.GetPort()));
    // One non-zero byte each, the rest zero. The values are arbitrary but differ, so that inputs
    // swapped in the derivation would not go unnoticed between equal arrays.
    std::uint8_t secret[kSecretBytes] = {9}, clientNonce[kHandshakeNonceBytes] = {1};
    std::uint8_t serverNonce[kHandshakeNonceBytes] = {2}, transcript[kSha256Bytes] = {3};
    SSessionKeys clientKeys, serverKeys;
    // Both ends derive from the same inputs and differ in the flag alone, true for the client and
    // false for the server, so that what one seals the other can open.
    ASSERT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, true, clientKeys));
    ASSERT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, false, serverKeys));
    Exchange(client, server, SNetAddress::FromSockAddr(address), 300, true, &clientKeys, &serverKeys);
}

// One end of a link held for 15 s (its thread in a long frame or step) while
// the other runs on: over the ring both ends keep the link and talk again
// once it runs. A peer that runs and says nothing, or whose socket is gone,
// still times out, and so does a held peer over UDP, whose polls no one sees.
TEST_F(ConnectionSocketFixture, OnlyAPeerThatRunsOrCannotBeSeenTimesOutOverItsSilence)
{
    // Held neither reads nor sends. ReadsAndSaysNothing empties its socket but does not send, so
    // over the ring it can be seen to be running. Closed gives up its socket.
    enum class EQuiet { Held, ReadsAndSaysNothing, Closed };
    struct SRow {
        const char* what;
        SNetAddress::EKind kind;
        bool quietIsClient;
        EQuiet quiet;
        bool linkKept;
    };
    const SRow rows[] = {
        {"a client held in a long frame", SNetAddress::Local, true, EQuiet::Held, true},
        {"a server held in a long step", SNetAddress::Local, false, EQuiet::Held, true},
        {"a client that reads its ring and says nothing", SNetAddress::Local, true, EQuiet::ReadsAndSaysNothing, false},
        {"a client whose socket closed", SNetAddress::Local, true, EQuiet::Closed, false},
        {"a client held over UDP", SNetAddress::IPv4, true, EQuiet::Held, false},
    };
    const std::uint8_t chat = GetWireId(ENetMessage::CHAT);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        gFakeNowNs = 0;
        CLogicSocket clientSocket, serverSocket;
        SLogicSocketSetup setup;
        setup.kind = row.kind;
        setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
        setup.serverEnd = true;
        ASSERT_TRUE(serverSocket.Open(setup));
        setup.serverEnd = false;
        ASSERT_TRUE(clientSocket.Open(setup));
        // Ring ends are addressed by side. For UDP both addresses are replaced below with the
        // ports the system assigned.
        SNetAddress toServer = SNetAddress::FromSide(1);
        SNetAddress toClient = SNetAddress::FromSide(0);
        if (row.kind == SNetAddress::IPv4) {
            SIPv4SockAddr address;
            ASSERT_TRUE(MakeSockAddr(address, "127.0.0.1", serverSocket.GetPort()));
            toServer = SNetAddress::FromSockAddr(address);
            ASSERT_TRUE(MakeSockAddr(address, "127.0.0.1", clientSocket.GetPort()));
            toClient = SNetAddress::FromSockAddr(address);
        }
        CNetConnection client, server;
        SConnectionSetup link;
        // Tells the connection that its peer is on the ring, where a peer that has stopped polling
        // can be told from one that runs but stays silent.
        link.fromRing = row.kind == SNetAddress::Local;
        link.towards = ENetDirection::ToClient;
        ASSERT_TRUE(client.Init(link));
        link.towards = ENetDirection::ToServer;
        ASSERT_TRUE(server.Init(link));

        // Holds references only, so the connections, sockets and addresses above must outlive it;
        // all of them live to the end of the row.
        struct SEnd {
            CNetConnection& connection;
            CLogicSocket& socket;
            const SNetAddress& to;
        };
        const SEnd clientEnd{client, clientSocket, toServer};
        const SEnd serverEnd{server, serverSocket, toClient};
        const SEnd& quiet = row.quietIsClient ? clientEnd : serverEnd;
        const SEnd& runner = row.quietIsClient ? serverEnd : clientEnd;
        auto pump = [](const SEnd& end) {
            end.connection.Receive(gFakeNowNs, end.socket);
            end.connection.Send(gFakeNowNs, end.socket, end.to);
        };
        // One second of normal traffic in both directions first, so that the silence afterwards
        // falls on a link that was already working.
        for (int step = 0; step < 100; ++step, gFakeNowNs += 10 * kMs) {
            pump(clientEnd);
            pump(serverEnd);
        }
        if (row.quiet == EQuiet::Closed)
            quiet.socket.Close();
        // 1500 steps of 10 ms make the 15 s of silence, during which only the runner is pumped.
        for (int step = 0; step < 1500; ++step, gFakeNowNs += 10 * kMs) {
            pump(runner);
            if (row.quiet == EQuiet::ReadsAndSaysNothing) {
                std::uint8_t buffer[kReceiveBufferBytes];
                std::size_t size = 0;
                SNetAddress from;
                // Reads the socket directly and throws the data away. The quiet connection never
                // sees it and so answers nothing, yet its ring is being emptied.
                while (quiet.socket.Receive(buffer, sizeof buffer, size, from)) {
                }
            }
        }
        if (!row.linkKept) {
            EXPECT_FALSE(runner.connection.IsConnected());
            EXPECT_EQ(runner.connection.GetDisconnectReason(), ELeaveReason::Timeout);
            continue;
        }
        const std::uint8_t payload[4] = {7};
        // The end that was held speaks first. Its next Receive sees the clock 15 s further on, and
        // it must not take its own pause for the silence of its peer.
        ASSERT_TRUE(quiet.connection.QueueReliable(chat, payload, sizeof payload));
        for (int step = 0; step < 10; ++step, gFakeNowNs += 10 * kMs) {
            pump(clientEnd);
            pump(serverEnd);
        }
        EXPECT_TRUE(client.IsConnected());
        EXPECT_TRUE(server.IsConnected());
        SConnectionMessage message;
        // A link that merely claims to be connected is not enough: within 100 ms the message has
        // to reach the end that kept running.
        ASSERT_TRUE(runner.connection.PopDelivered(message));
        EXPECT_EQ(message.wireId, chat);
    }
}

} // namespace
