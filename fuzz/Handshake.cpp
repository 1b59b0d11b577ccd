// The handshake's control paths, stateful. A real client talks to a server
// while the input injects packets of its own. The input is a run of steps,
// each a selector byte then its operands:
//   0 t: t x 10 ms pass; the client's due packets go to the server from
//        address 0 and the server's replies back to the client;
//   1 a n bytes: a datagram of n bytes (u8 n, times 4) to the server from
//        fake address a % 4 (address 0 is the client's), through the receive order;
//   2 n bytes: the same towards the client, as if from the server;
//   3 a i: the client's latest packet again, byte i (u16) flipped, from address a % 4;
//   4 n i: over a sealed link of keyed connections, a packet with a message of
//        n bytes, byte i (u16) flipped unless i is 0xFFFF, then the same packet again.
// Nothing may crash; a session is only ever accepted for address 0, the
// pending count never exceeds the slots, and a sealed end takes no changed
// packet and no packet twice.
#include "net/Handshake.h"
#include "net/NetConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

SNetAddress FakeAddress(int index)
{
    SIPv4SockAddr raw;
    raw.family = kAddressFamilyIPv4;
    raw.address = MakeIPv4Address(10, 0, 0, static_cast<std::uint8_t>(1 + index));
    raw.port = HostToNet16(static_cast<std::uint16_t>(5001 + index));
    return SNetAddress::FromSockAddr(raw);
}

// Both ends of a session keyed from one derivation.
struct SSealedLink {
    CNetConnection client, server;
    SSealedLink()
    {
        std::uint8_t secret[kSecretBytes] = {1}, clientNonce[kHandshakeNonceBytes] = {2};
        std::uint8_t serverNonce[kHandshakeNonceBytes] = {3}, transcript[kSha256Bytes] = {4};
        SSessionKeys clientKeys, serverKeys;
        Check(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, true, clientKeys));
        Check(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, false, serverKeys));
        SConnectionSetup setup;
        setup.sessionId = 9;
        setup.towards = ENetDirection::ToClient;
        Check(client.Init(setup));
        setup.towards = ENetDirection::ToServer;
        Check(server.Init(setup));
        client.SetSessionKeys(clientKeys);
        server.SetSessionKeys(serverKeys);
    }
};

struct SState {
    CPacketReceiver receiver;
    std::unique_ptr<CHandshakeClient> client = std::make_unique<CHandshakeClient>();
    SState()
    {
        Check(receiver.Init());
        auto key = std::make_unique<CRsaKeyPair>();
        Check(key->Generate());
        client->UseKey(std::move(key));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SState state;
    constexpr int kSlots = 2;
    CHandshakeServer server(kSlots);
    Check(server.Init());
    std::int64_t now = 1000;
    const SNetAddress serverAddress = FakeAddress(9);
    Check(state.client->Start(serverAddress, kConnectFlagBit1, now));

    std::vector<SAcceptedSession> accepted;
    std::vector<std::uint8_t> lastClientPacket;
    std::unique_ptr<SSealedLink> link;
    std::uint8_t buffer[kMaxDatagramBytes];

    const auto toServer = [&](const SNetAddress& from, const std::uint8_t* bytes, std::size_t length,
                              std::vector<SControlReply>& replies) {
        SNetCounters counters;
        SReceivedPacket out;
        if (state.receiver.Receive(bytes, length, SReceiveRules{}, counters, out) && out.kind == EPacketKind::Control)
            server.Receive(from, out.controlKind, out.body, out.bodySize, now, replies, accepted);
    };
    const auto toClient = [&](const std::uint8_t* bytes, std::size_t length, std::vector<SControlReply>& out) {
        SNetCounters counters;
        SReceivedPacket packet;
        SReceiveRules rules{ENetDirection::ToClient, 0, false};
        if (state.receiver.Receive(bytes, length, rules, counters, packet) && packet.kind == EPacketKind::Control)
            state.client->Receive(packet.controlKind, packet.body, packet.bodySize, now, out);
    };

    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t op = data[at++] % 5;
        std::vector<SControlReply> replies;
        if (op == 0 && at < size) {
            now += std::int64_t(data[at++]) * 10;
            std::vector<SControlReply> out;
            state.client->Update(now, out);
            server.Update(now);
            // A few rounds each way, as a link would carry them.
            for (int round = 0; round < 4 && !out.empty(); ++round) {
                std::vector<SControlReply> next;
                for (const SControlReply& packet : out) {
                    lastClientPacket = packet.packet;
                    std::vector<SControlReply> back;
                    toServer(FakeAddress(0), packet.packet.data(), packet.packet.size(), back);
                    for (const SControlReply& reply : back) {
                        Check(reply.packet.size() <= packet.packet.size());
                        toClient(reply.packet.data(), reply.packet.size(), next);
                    }
                }
                out.swap(next);
            }
        } else if (op == 1 && at + 1 < size) {
            const int address = data[at++] % 4;
            std::size_t length = std::size_t(data[at++]) * 4;
            length = std::min(length, size - at);
            toServer(FakeAddress(address), data + at, length, replies);
            for (const SControlReply& reply : replies)
                Check(reply.packet.size() <= length);
            at += length;
        } else if (op == 2 && at < size) {
            std::size_t length = std::size_t(data[at++]) * 4;
            length = std::min(length, size - at);
            std::vector<SControlReply> out;
            toClient(data + at, length, out);
            at += length;
        } else if (op == 3 && at + 2 < size) {
            const int address = data[at] % 4;
            const std::size_t index = std::size_t(data[at + 1]) | (std::size_t(data[at + 2]) << 8);
            at += 3;
            if (lastClientPacket.empty())
                continue;
            std::size_t length = lastClientPacket.size();
            std::copy(lastClientPacket.begin(), lastClientPacket.end(), buffer);
            buffer[index % length] ^= 0x01;
            toServer(FakeAddress(address), buffer, length, replies);
            for (const SControlReply& reply : replies)
                Check(reply.packet.size() <= length);
        } else if (op == 4 && at + 2 < size) {
            const std::size_t length = data[at];
            const std::size_t index = std::size_t(data[at + 1]) | (std::size_t(data[at + 2]) << 8);
            at += 3;
            if (!link)
                link = std::make_unique<SSealedLink>();
            const std::vector<std::uint8_t> payload(length, 0x5A);
            Check(link->client.QueueChannel2(GetWireId(ENetMessage::CHAT), payload.data(), payload.size()));
            const std::size_t built = link->client.BuildPacket(0, buffer, sizeof(buffer));
            if (built == 0) {
                link.reset();
                continue;
            }
            const bool flipped = index != 0xFFFF;
            if (flipped)
                buffer[index % built] ^= 0x01;
            const bool taken = link->server.ReceiveDatagram(0, buffer, built);
            Check(!flipped || !taken);
            Check(!link->server.ReceiveDatagram(0, buffer, built));
            for (SConnectionMessage message; link->server.PopDelivered(message);)
                Check(message.payload == payload);
        } else {
            break;
        }
        Check(server.GetPendingCount() <= kSlots);
        for (const SAcceptedSession& session : accepted)
            Check(session.address.ipv4.address == FakeAddress(0).ipv4.address &&
                  session.address.ipv4.port == FakeAddress(0).ipv4.port && session.sessionId != 0);
    }
    return 0;
}
