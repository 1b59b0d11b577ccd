// The framing's tap: a capture of a sealed link sees its packets plain, on
// the sending and the receiving side, and nothing once the tap is unset.

#include "net/Handshake.h"
#include "net/NetConnection.h"
#include "net/Packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// One call of the tap. The bytes are a copy, so they can still be compared after the packet buffer
// has been filled again.
struct SSeen {
    EPacketTapPoint point;
    ENetDirection towards;
    std::vector<std::uint8_t> bytes;
};

// The context is the test's vector, handed over through SPacketTap, so the order of the entries is
// the order of the calls.
void Record(void* context, EPacketTapPoint point, ENetDirection towards, const std::uint8_t* packet, std::size_t size)
{
    static_cast<std::vector<SSeen>*>(context)->push_back(SSeen{point, towards, {packet, packet + size}});
}

class PacketTap : public ::testing::Test {
protected:
    // Both ends derive their keys from the same secret, nonces and transcript; the flag alone
    // tells the client's set from the server's. The direction in each setup is the one that end
    // receives.
    void SetUp() override
    {
        std::uint8_t secret[kSecretBytes] = {1}, clientNonce[kHandshakeNonceBytes] = {2};
        std::uint8_t serverNonce[kHandshakeNonceBytes] = {3}, transcript[kSha256Bytes] = {4};
        SSessionKeys clientKeys, serverKeys;
        ASSERT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, true, clientKeys));
        ASSERT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, false, serverKeys));
        SConnectionSetup setup;
        setup.sessionId = kSession;
        setup.towards = ENetDirection::ToClient;
        ASSERT_TRUE(client.Init(setup));
        setup.towards = ENetDirection::ToServer;
        ASSERT_TRUE(server.Init(setup));
        client.SetSessionKeys(clientKeys);
        server.SetSessionKeys(serverKeys);
    }

    // The tap and its vector are locals of the test, so it must not stay set after the test, even
    // when an ASSERT ends that test early.
    void TearDown() override { SetPacketTap(nullptr); }

    // A chat line from the client, sealed; its size.
    std::size_t BuildChat()
    {
        const std::uint8_t line[] = {'h', 'i'};
        // EXPECT and not ASSERT, because gtest's ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(client.QueueChannel2(GetWireId(ENetMessage::CHAT), line, sizeof line));
        return client.BuildPacket(0, packet, sizeof packet);
    }

    static constexpr std::uint16_t kSession = 9;
    CNetConnection client, server;
    std::uint8_t packet[kMaxDatagramBytes] = {};
};

TEST_F(PacketTap, SeesASealedPacketPlainWhenFramedAndWhenOpened)
{
    std::vector<SSeen> seen;
    const SPacketTap tap{&Record, &seen};
    SetPacketTap(&tap);
    const std::size_t size = BuildChat();
    ASSERT_GT(size, 0u);
    // On an unsealed link the tap would see plain bytes anyway, and the comparisons below would
    // prove nothing.
    ASSERT_NE(packet[5] & kPacketSealed, 0) << "the link is not sealed";
    ASSERT_TRUE(server.ReceiveDatagram(0, packet, size));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].point, EPacketTapPoint::Framed);
    EXPECT_EQ(seen[1].point, EPacketTapPoint::Received);
    for (const SSeen& one : seen)
        EXPECT_EQ(one.towards, ENetDirection::ToServer);
    // The tap sees the packet before the seal's tag is added, so its copy is shorter by exactly
    // the tag.
    EXPECT_EQ(seen[0].bytes.size(), size - kSealTagBytes);
    // What was opened is what was framed, and a receiver without keys takes it.
    EXPECT_EQ(seen[1].bytes, seen[0].bytes);
    CPacketReceiver plain;
    ASSERT_TRUE(plain.Init());
    SReceiveRules rules;
    rules.towards = ENetDirection::ToServer;
    rules.sessionId = kSession;
    SNetCounters counters;
    SReceivedPacket received;
    EXPECT_TRUE(plain.Receive(seen[0].bytes.data(), seen[0].bytes.size(), rules, counters, received));
    EXPECT_EQ(received.header.flags & kPacketSealed, 0);
}

TEST_F(PacketTap, SeesNeitherADroppedPacketNorAnythingOnceUnset)
{
    std::vector<SSeen> seen;
    const SPacketTap tap{&Record, &seen};
    SetPacketTap(&tap);
    std::size_t size = BuildChat();
    ASSERT_GT(size, 0u);
    packet[size - 1] ^= 1; // the seal's tag no longer matches
    EXPECT_FALSE(server.ReceiveDatagram(0, packet, size));
    // The one entry is from the sending side: a packet whose seal fails does not reach the tap on
    // the receiving side.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].point, EPacketTapPoint::Framed);

    SetPacketTap(nullptr);
    size = BuildChat();
    ASSERT_GT(size, 0u);
    // The link goes on working without a tap, and after a dropped packet.
    EXPECT_TRUE(server.ReceiveDatagram(0, packet, size));
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
