#include "net/Handshake.h"
#include "net/LogicSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Both ends over real loopback UDP sockets, on the wall clock.
TEST(HandshakeSocket, ClientAndServerConnectOverLoopbackUdpAndSealAPacket)
{
    CLogicSocket serverSocket, clientSocket;
    SLogicSocketSetup setup;
    setup.kind = SNetAddress::IPv4;
    setup.bindAddress = MakeIPv4Address(127, 0, 0, 1);
    ASSERT_TRUE(serverSocket.Open(setup));
    ASSERT_TRUE(clientSocket.Open(setup));
    SIPv4SockAddr raw;
    ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", serverSocket.GetPort()));
    const SNetAddress serverAddress = SNetAddress::FromSockAddr(raw);

    CHandshakeServer server(2);
    ASSERT_TRUE(server.Init());
    CHandshakeClient client;
    auto key = std::make_unique<CRsaKeyPair>();
    ASSERT_TRUE(key->Generate());
    client.UseKey(std::move(key));

    const auto start = std::chrono::steady_clock::now();
    const auto nowMs = [&] {
        return std::int64_t(
                   std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                       .count()) +
               1000;
    };
    ASSERT_TRUE(client.Start(serverAddress, kConnectFlagBit1 | kConnectFlagBit2, nowMs()));

    CPacketReceiver serverReceiver, clientReceiver;
    ASSERT_TRUE(serverReceiver.Init());
    ASSERT_TRUE(clientReceiver.Init());
    std::vector<SAcceptedSession> accepted;
    std::uint8_t buffer[kReceiveBufferBytes];
    for (int step = 0; step < 2000 && accepted.empty(); ++step) {
        std::vector<SControlReply> out;
        client.Update(nowMs(), out);
        for (const SControlReply& packet : out)
            ASSERT_TRUE(clientSocket.Send(packet.to, packet.packet.data(), packet.packet.size()));
        std::size_t size = 0;
        SNetAddress from;
        while (serverSocket.Receive(buffer, sizeof(buffer), size, from)) {
            SReceivedPacket packet;
            if (!serverReceiver.Receive(buffer, size, SReceiveRules{}, serverSocket.GetCounters(), packet) ||
                packet.kind != EPacketKind::Control)
                continue;
            std::vector<SControlReply> replies;
            server.Receive(from, packet.controlKind, packet.body, packet.bodySize, nowMs(), replies, accepted);
            for (const SControlReply& reply : replies)
                ASSERT_TRUE(serverSocket.Send(reply.to, reply.packet.data(), reply.packet.size()));
        }
        const SReceiveRules toClient{ENetDirection::ToClient, 0, false};
        while (clientSocket.Receive(buffer, sizeof(buffer), size, from)) {
            SReceivedPacket packet;
            if (!clientReceiver.Receive(buffer, size, toClient, clientSocket.GetCounters(), packet) ||
                packet.kind != EPacketKind::Control)
                continue;
            std::vector<SControlReply> replies;
            client.Receive(packet.controlKind, packet.body, packet.bodySize, nowMs(), replies);
            for (const SControlReply& reply : replies)
                ASSERT_TRUE(clientSocket.Send(reply.to, reply.packet.data(), reply.packet.size()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(client.GetState(), EHandshakeState::ProofSent);
    EXPECT_EQ(accepted[0].connectFlags, kConnectFlagBit1 | kConnectFlagBit2);
    EXPECT_EQ(accepted[0].address.ipv4.port, HostToNet16(clientSocket.GetPort()));

    // The server's first sealed packet crosses the socket and opens at the client.
    CPacketSeal serverSeal, clientSeal;
    serverSeal.SetKeys(accepted[0].keys);
    clientSeal.SetKeys(*client.GetKeys());
    SGamePacketHeader header;
    header.sessionId = accepted[0].sessionId;
    const std::uint8_t body[4] = {1, 0, 0, 0};
    std::uint8_t packet[kMaxDatagramBytes];
    const std::size_t plain = WriteGamePacket(header, body, sizeof(body), packet, sizeof(packet));
    const std::size_t sealed = serverSeal.Seal(packet, plain, sizeof(packet));
    ASSERT_GT(sealed, plain);
    ASSERT_TRUE(serverSocket.Send(accepted[0].address, packet, sealed));
    std::size_t size = 0;
    SNetAddress from;
    bool got = false;
    for (int wait = 0; wait < 500 && !got; ++wait) {
        got = clientSocket.Receive(buffer, sizeof(buffer), size, from);
        if (!got)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(got);
    ASSERT_EQ(clientSeal.Open(buffer, size), plain);
    SReceivedPacket received;
    ASSERT_TRUE(clientReceiver.Receive(buffer, plain, SReceiveRules{ENetDirection::ToClient, header.sessionId, false},
                                       clientSocket.GetCounters(), received));
    client.OnConnectionAccepted();
    EXPECT_EQ(client.GetState(), EHandshakeState::Accepted);
}

} // namespace
