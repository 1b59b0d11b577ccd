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

constexpr std::int64_t kMs = 1000000;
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
        setup.sessionId = clientKeys ? 77 : 0;
        setup.towards = ENetDirection::ToClient;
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
        for (int step = 0; step < 20000 && expected < count; ++step) {
            while (queued < count && client.GetReliableQueued() < 64) {
                std::uint8_t payload[8] = {};
                WriteLittleEndian32(payload, queued++);
                ASSERT_TRUE(client.QueueReliable(chat, payload, sizeof(payload)));
            }
            client.Send(gFakeNowNs, clientSocket, serverAddress);
            if (haveClient)
                server.Send(gFakeNowNs, serverSocket, clientAddress);
            if (realTime)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            gFakeNowNs += 10 * kMs;
            SNetAddress from;
            from.kind = 0xFFFFFFFFu;
            server.Receive(gFakeNowNs, serverSocket, &from);
            if (from.kind != 0xFFFFFFFFu) {
                clientAddress = from;
                haveClient = true;
            }
            client.Receive(gFakeNowNs, clientSocket);
            SConnectionMessage message;
            while (server.PopDelivered(message)) {
                ASSERT_EQ(ReadLittleEndian32(message.payload.data()), expected);
                ++expected;
            }
        }
        EXPECT_EQ(expected, count);
        if (!clientKeys)
            return;
        EXPECT_EQ(server.GetCounters().Dropped(ENetDrop::Seal), 0u);
        client.Disconnect(ELeaveReason::Shutdown);
        client.SendDisconnect(clientSocket, serverAddress);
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
        socket->SetClock(FakeClock);
        socket->SetSimulation({0.1f, 0.3f, 0});
    }
    client.SetRandomSeed(3);
    server.SetRandomSeed(4);
    Exchange(client, server, SNetAddress::FromSide(1), 2000, false);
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
    std::uint8_t secret[kSecretBytes] = {9}, clientNonce[kHandshakeNonceBytes] = {1};
    std::uint8_t serverNonce[kHandshakeNonceBytes] = {2}, transcript[kSha256Bytes] = {3};
    SSessionKeys clientKeys, serverKeys;
    ASSERT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, true, clientKeys));
    ASSERT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, false, serverKeys));
    Exchange(client, server, SNetAddress::FromSockAddr(address), 300, true, &clientKeys, &serverKeys);
}

} // namespace
