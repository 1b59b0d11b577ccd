/*
 * Takes a client and a server handshake through to sealed traffic over two loopback UDP sockets,
 * on the steady clock and without the full client or server classes. The handshakes never touch a
 * socket: the test passes each datagram through a packet receiver, gives control packets to the
 * handshake and sends the replies it returns. Nothing runs in the background, so each pass of a
 * loop has to update, send and drain for both ends. When the server accepts a session, its id and
 * keys go to a bare packet seal in the first test and to a connection in the second, and the
 * client's own keys must match them.
 */
#include "net/Handshake.h"
#include "net/LogicSocket.h"
#include "net/NetConnection.h"

#include "core/StringUtils.h"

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
    // Possible only after Open, since the setup names no port and the socket reports the one it
    // got.
    ASSERT_TRUE(MakeSockAddr(raw, "127.0.0.1", serverSocket.GetPort()));
    const SNetAddress serverAddress = SNetAddress::FromSockAddr(raw);

    CHandshakeServer server(2);
    ASSERT_TRUE(server.Init());
    CHandshakeClient client;
    auto key = std::make_unique<CRsaKeyPair>();
    ASSERT_TRUE(key->Generate());
    client.UseKey(std::move(key));

    const auto start = std::chrono::steady_clock::now();
    // Milliseconds since the test began plus 1000, so the handshakes start at 1000 and not at
    // zero. The steady clock never runs backwards, whatever happens to the system time.
    const auto nowMs = [&] {
        return std::int64_t(
                   std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                       .count()) +
               1000;
    };
    // The flags travel to the server inside the handshake and are checked below in the accepted
    // session.
    ASSERT_TRUE(client.Start(serverAddress, kConnectFlagBit1 | kConnectFlagBit2, nowMs()));

    CPacketReceiver serverReceiver, clientReceiver;
    ASSERT_TRUE(serverReceiver.Init());
    ASSERT_TRUE(clientReceiver.Init());
    std::vector<SAcceptedSession> accepted;
    std::uint8_t buffer[kReceiveBufferBytes];
    // Ends as soon as the server accepts a session. The limit of 2000 passes, each with a 2 ms
    // sleep, gives at least 4 s before the test gives up.
    for (int step = 0; step < 2000 && accepted.empty(); ++step) {
        std::vector<SControlReply> out;
        // Start has no list to put packets in, so even the first request comes out of Update.
        client.Update(nowMs(), out);
        for (const SControlReply& packet : out)
            ASSERT_TRUE(clientSocket.Send(packet.to, packet.packet.data(), packet.packet.size()));
        std::size_t size = 0;
        SNetAddress from;
        while (serverSocket.Receive(buffer, sizeof(buffer), size, from)) {
            SReceivedPacket packet;
            // A datagram that the receiver refuses, or that is not a control packet, is skipped
            // and the drain goes on.
            if (!serverReceiver.Receive(buffer, size, SReceiveRules{}, serverSocket.GetCounters(), packet) ||
                packet.kind != EPacketKind::Control)
                continue;
            std::vector<SControlReply> replies;
            // The server's end needs the sender's address, as it may deal with many clients; the
            // client's Receive takes none. A proof that holds adds an entry to accepted, which
            // ends the outer loop after this pass.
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
    // Must stop the test on failure, because a loop that ran out leaves the list empty and the
    // lines below read accepted[0].
    ASSERT_EQ(accepted.size(), 1u);
    // The server has accepted, but the client cannot know it yet: it learns this from a message
    // over the sealed link, which OnConnectionAccepted stands for at the end of the test.
    EXPECT_EQ(client.GetState(), EHandshakeState::ProofSent);
    EXPECT_EQ(accepted[0].connectFlags, kConnectFlagBit1 | kConnectFlagBit2);
    // The address holds its port in network byte order, so the socket's host-order port is
    // converted first.
    EXPECT_EQ(accepted[0].address.ipv4.port, HostToNet16(clientSocket.GetPort()));

    // The server's first sealed packet crosses the socket and opens at the client.
    CPacketSeal serverSeal, clientSeal;
    // Each seal gets the keys its own end worked out, so the packet opens only if the two ends
    // agree. GetKeys gives a pointer that is null until the keys exist.
    serverSeal.SetKeys(accepted[0].keys);
    clientSeal.SetKeys(*client.GetKeys());
    SGamePacketHeader header;
    header.sessionId = accepted[0].sessionId;
    const std::uint8_t body[4] = {1, 0, 0, 0};
    std::uint8_t packet[kMaxDatagramBytes];
    // The plain packet is written first and then sealed in place. Sealing makes it longer, so Seal
    // is given the whole buffer as room, and the send uses the sealed size.
    const std::size_t plain = WriteGamePacket(header, body, sizeof(body), packet, sizeof(packet));
    const std::size_t sealed = serverSeal.Seal(packet, plain, sizeof(packet));
    ASSERT_GT(sealed, plain);
    ASSERT_TRUE(serverSocket.Send(accepted[0].address, packet, sealed));
    std::size_t size = 0;
    SNetAddress from;
    bool got = false;
    // Waits up to 500 times 2 ms, about a second, and does not sleep once the packet has arrived.
    for (int wait = 0; wait < 500 && !got; ++wait) {
        got = clientSocket.Receive(buffer, sizeof(buffer), size, from);
        if (!got)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(got);
    // Opening also works in place and returns the length without the seal, which must be the
    // length first written. The receiver below therefore gets plain and not size.
    ASSERT_EQ(clientSeal.Open(buffer, size), plain);
    SReceivedPacket received;
    // The rules now name the session, where the control packets of the handshake were read with 0
    // in that place.
    ASSERT_TRUE(clientReceiver.Receive(buffer, plain, SReceiveRules{ENetDirection::ToClient, header.sessionId, false},
                                       clientSocket.GetCounters(), received));
    client.OnConnectionAccepted();
    EXPECT_EQ(client.GetState(), EHandshakeState::Accepted);
}

// The kinds are compared first, because the ipv4 fields have a meaning only for that kind. Two
// addresses of another kind never match here, even if they are equal. Ports are compared as
// stored, with no change of byte order.
bool IsSameIPv4(const SNetAddress& a, const SNetAddress& b)
{
    return a.kind == SNetAddress::IPv4 && b.kind == SNetAddress::IPv4 && a.ipv4.address == b.ipv4.address &&
           a.ipv4.port == b.ipv4.port;
}

// The whole way over loopback UDP: the handshake, then connections keyed
// with its session whose every packet is sealed, from CONNECTION_ACCEPTED
// (the server's first message) to the client's DISCONNECT.
TEST(HandshakeSocket, AfterTheHandshakeEveryPacketIsSealedUntilDisconnect)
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

    CHandshakeServer handshakeServer(4);
    ASSERT_TRUE(handshakeServer.Init());
    CHandshakeClient handshakeClient;
    const auto start = std::chrono::steady_clock::now();
    // Nanoseconds since the test began plus one second. nowMs is derived from it, so connections
    // and handshakes share one clock: 1,250,000,000 here is 1250 there.
    const auto nowNs = [&] {
        return std::int64_t(
                   std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                       .count()) +
               1000000000LL;
    };
    const auto nowMs = [&] { return nowNs() / 1000000; };
    auto key = std::make_unique<CRsaKeyPair>();
    ASSERT_TRUE(key->Generate());
    handshakeClient.UseKey(std::move(key));
    ASSERT_TRUE(handshakeClient.Start(serverAddress, 0, nowMs()));

    CPacketReceiver serverReceiver, clientReceiver;
    ASSERT_TRUE(serverReceiver.Init());
    ASSERT_TRUE(clientReceiver.Init());
    CNetConnection server, client;
    bool serverLinked = false, clientLinked = false;
    SNetAddress clientAddress;
    std::uint16_t sessionId = 0;
    const std::uint8_t chat = GetWireId(ENetMessage::CHAT);
    const std::uint8_t accepted = GetWireId(ENetMessage::CONNECTION_ACCEPTED);
    std::vector<std::uint32_t> chatAtServer, chatAtClient;
    // Both directions add to the same two counters, read from the raw bytes before any connection
    // sees the packet. A single plain game packet from either end is enough to fail the test.
    std::uint32_t plainGamePackets = 0, sealedGamePackets = 0;
    std::uint8_t buffer[kReceiveBufferBytes];
    std::uint8_t packet[kMaxDatagramBytes];

    // Both lists must reach 20, because the client's fill only with the server's answers and so
    // lag behind the server's.
    for (int step = 0; step < 10000 && (chatAtServer.size() < 20 || chatAtClient.size() < 20); ++step) {
        // Client: the handshake until its keys exist, then its connection.
        std::vector<SControlReply> out;
        handshakeClient.Update(nowMs(), out);
        for (const SControlReply& reply : out)
            ASSERT_TRUE(clientSocket.Send(reply.to, reply.packet.data(), reply.packet.size()));
        ASSERT_NE(handshakeClient.GetState(), EHandshakeState::Failed);
        // The link is set up as soon as the keys exist, before the client is accepted:
        // CONNECTION_ACCEPTED itself comes sealed, so the connection must already be able to open
        // it.
        if (!clientLinked && handshakeClient.GetKeys()) {
            SConnectionSetup clientSetup;
            clientSetup.towards = ENetDirection::ToClient;
            clientSetup.sessionId = handshakeClient.GetSessionId();
            ASSERT_TRUE(client.Init(clientSetup));
            client.SetSessionKeys(*handshakeClient.GetKeys());
            clientLinked = true;
        }
        // At most one chat is queued per pass, and only while fewer than four are waiting. Its
        // number is the count at the server plus those waiting here: with 5 received and 2 queued,
        // the payload is 7.
        if (handshakeClient.GetState() == EHandshakeState::Accepted && chatAtServer.size() < 20 &&
            client.GetReliableQueued() < 4) {
            std::uint8_t payload[4];
            WriteLittleEndian32(payload, static_cast<std::uint32_t>(chatAtServer.size() + client.GetReliableQueued()));
            ASSERT_TRUE(client.QueueReliable(chat, payload, sizeof(payload)));
        }
        // One packet may not carry everything, so packets are built until both queues named below
        // are empty or BuildPacket returns 0 for nothing to send.
        if (clientLinked)
            while (const std::size_t size = client.BuildPacket(nowNs(), packet, sizeof(packet))) {
                // The flags byte stays readable in a sealed packet, so the seal can be checked
                // here without keys, and again on arrival.
                ASSERT_TRUE(packet[5] & kPacketSealed);
                ASSERT_TRUE(clientSocket.Send(serverAddress, packet, size));
                if (client.GetChannel2Queued() == 0 && client.GetUnreliableQueued() == 0)
                    break;
            }

        // Server: control packets from unknown senders to the handshake;
        // the accepted address's game packets to its connection.
        std::size_t size = 0;
        SNetAddress from;
        while (serverSocket.Receive(buffer, sizeof(buffer), size, from)) {
            const bool game = size >= 4 && std::equal(buffer, buffer + 4, kGamePacketTag);
            if (game) {
                ++((buffer[5] & kPacketSealed) ? sealedGamePackets : plainGamePackets);
                // Until a session is accepted, and for any other sender, a game packet is counted
                // but goes no further.
                if (serverLinked && IsSameIPv4(from, clientAddress))
                    server.ReceiveDatagram(nowNs(), buffer, size);
                continue;
            }
            SReceivedPacket control;
            if (!serverReceiver.Receive(buffer, size, SReceiveRules{}, serverSocket.GetCounters(), control) ||
                control.kind != EPacketKind::Control)
                continue;
            std::vector<SControlReply> replies;
            std::vector<SAcceptedSession> sessions;
            handshakeServer.Receive(from, control.controlKind, control.body, control.bodySize, nowMs(), replies,
                                    sessions);
            for (const SControlReply& reply : replies)
                ASSERT_TRUE(serverSocket.Send(reply.to, reply.packet.data(), reply.packet.size()));
            for (const SAcceptedSession& session : sessions) {
                // The handshake may report this client's session once only; a second report, for
                // example after a repeated PROOF, would fail here.
                ASSERT_FALSE(serverLinked);
                // Mirrors the client's setup: the same session id with the opposite direction, as
                // this end receives what goes to the server.
                SConnectionSetup serverSetup;
                serverSetup.towards = ENetDirection::ToServer;
                serverSetup.sessionId = session.sessionId;
                ASSERT_TRUE(server.Init(serverSetup));
                server.SetSessionKeys(session.keys);
                // Queued the moment the link exists and before any chat, so it is the first
                // reliable message the client gets. It carries no payload in this test.
                ASSERT_TRUE(server.QueueReliable(accepted, nullptr, 0));
                clientAddress = session.address;
                sessionId = session.sessionId;
                serverLinked = true;
            }
        }
        SConnectionMessage message;
        while (server.PopDelivered(message)) {
            ASSERT_EQ(message.wireId, chat);
            // Each chat carries its own number, so a lost, repeated or reordered one no longer
            // equals the count received so far.
            ASSERT_EQ(ReadLittleEndian32(message.payload.data()), chatAtServer.size());
            chatAtServer.push_back(ReadLittleEndian32(message.payload.data()));
            std::uint8_t echo[4];
            // Every chat brings one echo, numbered in the server's own sequence and not copied
            // from the chat.
            WriteLittleEndian32(echo, static_cast<std::uint32_t>(chatAtClient.size() + server.GetReliableQueued()));
            ASSERT_TRUE(server.QueueReliable(chat, echo, sizeof(echo)));
        }
        if (serverLinked)
            while (const std::size_t built = server.BuildPacket(nowNs(), packet, sizeof(packet))) {
                ASSERT_TRUE(packet[5] & kPacketSealed);
                ASSERT_TRUE(serverSocket.Send(clientAddress, packet, built));
                if (server.GetChannel2Queued() == 0 && server.GetUnreliableQueued() == 0)
                    break;
            }

        // Client: control packets to the handshake, game packets to its connection.
        while (clientSocket.Receive(buffer, sizeof(buffer), size, from)) {
            // The client listens to the server's address alone, for control and game packets
            // alike.
            if (!IsSameIPv4(from, serverAddress))
                continue;
            const bool game = size >= 4 && std::equal(buffer, buffer + 4, kGamePacketTag);
            if (game) {
                ++((buffer[5] & kPacketSealed) ? sealedGamePackets : plainGamePackets);
                if (clientLinked)
                    client.ReceiveDatagram(nowNs(), buffer, size);
                continue;
            }
            SReceivedPacket control;
            if (!clientReceiver.Receive(buffer, size, SReceiveRules{ENetDirection::ToClient, 0, false},
                                        clientSocket.GetCounters(), control) ||
                control.kind != EPacketKind::Control)
                continue;
            std::vector<SControlReply> replies;
            handshakeClient.Receive(control.controlKind, control.body, control.bodySize, nowMs(), replies);
            for (const SControlReply& reply : replies)
                ASSERT_TRUE(clientSocket.Send(reply.to, reply.packet.data(), reply.packet.size()));
        }
        // Worked out once before the messages are taken, then cleared inside the loop, because
        // CONNECTION_ACCEPTED and the first echoes may be delivered in the same pass.
        bool first = handshakeClient.GetState() != EHandshakeState::Accepted;
        while (client.PopDelivered(message)) {
            if (first) {
                ASSERT_EQ(message.wireId, accepted) << "CONNECTION_ACCEPTED comes first";
                handshakeClient.OnConnectionAccepted();
                first = false;
                continue;
            }
            ASSERT_EQ(message.wireId, chat);
            chatAtClient.push_back(ReadLittleEndian32(message.payload.data()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(handshakeClient.GetState(), EHandshakeState::Accepted);
    ASSERT_EQ(chatAtServer.size(), 20u);
    ASSERT_EQ(chatAtClient.size(), 20u);
    // The echoes were stored without a check on arrival, so their order is checked here; the chats
    // were checked one by one at the server.
    for (std::uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(chatAtClient[i], i);
    // The only client to come got the first slot, and both ends hold the same session id.
    EXPECT_TRUE(handshakeServer.IsSlotConnected(0));
    EXPECT_EQ(sessionId, handshakeClient.GetSessionId());
    // Neither connection refused a packet it was given, whether for its seal or for another
    // reason.
    EXPECT_EQ(client.GetCounters().TotalDropped(), 0u);
    EXPECT_EQ(server.GetCounters().TotalDropped(), 0u);
    EXPECT_EQ(plainGamePackets, 0u);
    EXPECT_GT(sealedGamePackets, 0u);

    // The client leaves: DISCONNECT ends the server's end of the session.
    client.Disconnect(ELeaveReason::Shutdown);
    // The main loop has ended, so nothing else would send for the client: Disconnect ends its own
    // side and this call puts the packet on the socket.
    client.SendDisconnect(clientSocket, serverAddress);
    // Only the server's socket is read from here on, for up to 500 waits of 2 ms. Chat packets
    // still waiting there are passed on in the same way until the DISCONNECT ends the connection.
    for (int wait = 0; wait < 500 && server.IsConnected(); ++wait) {
        std::size_t size = 0;
        SNetAddress from;
        while (serverSocket.Receive(buffer, sizeof(buffer), size, from))
            if (IsSameIPv4(from, clientAddress))
                server.ReceiveDatagram(nowNs(), buffer, size);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(server.IsConnected());
}

} // namespace
