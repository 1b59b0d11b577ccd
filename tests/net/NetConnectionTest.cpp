/*
 * Tests a network connection by driving its public calls on a fake clock, with no sockets or
 * threads. Most tests follow one path: queue a message on one end, build a datagram, pass it to
 * the other end's receive call and pop what was delivered. The datagrams travel over a simulated
 * bad link, by hand between two ends, or are written field by field to act as a misbehaving peer.
 * Time is an argument of the build and receive calls, so a test decides when timeouts, resends and
 * round trips happen. Queue sizes, sequence numbers and drop counters show what a connection did
 * with a packet it did not deliver.
 */
#include "net/NetConnection.h"

#include "core/StringUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Clock values are nanoseconds in 64 bits, so 10 * kMs is 10,000,000, one default step.
constexpr std::int64_t kMs = 1000000;
const std::uint8_t kChat = GetWireId(ENetMessage::CHAT);

// A link of two directions with loss, delay, reordering and duplication,
// drawn from one seeded generator.
struct SLinkConditions {
    // Chances run from 0 to 1 and are compared with a draw from [0, 1): 0.0 can never hit and 1.0
    // hits each time, which is how a test cuts the link completely.
    double loss = 0.0;
    std::int64_t delayNs = 0;
    std::int64_t jitterNs = 0; // extra random delay, which reorders
    double duplicate = 0.0;
};

// Both directions share one generator, so a run repeats only if the seed and the order of the
// Carry calls are the same. An extra packet in one direction shifts the luck of every later packet
// in both.
class CTestLink {
public:
    CTestLink(const SLinkConditions& conditions, std::uint32_t seed) : conditions(conditions), random(seed) {}

    // Puts a copy of the bytes in flight, stamped with the time it will arrive. Callers can
    // therefore reuse their packet buffer at once, as SPair::Step does for its second end.
    void Carry(std::int64_t nowNs, int direction, const std::uint8_t* data, std::size_t size)
    {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Loss is drawn before duplication, so a lost datagram leaves no copy behind.
        if (unit(random) < conditions.loss)
            return;
        const int copies = unit(random) < conditions.duplicate ? 2 : 1;
        // Each copy draws its own jitter. The two copies can arrive at different times, with later
        // datagrams between them.
        for (int i = 0; i < copies; ++i) {
            std::int64_t jitter = 0;
            // Without jitter each arrival is exactly delayNs after sending, so the link keeps the
            // order it was given.
            if (conditions.jitterNs > 0)
                jitter = std::uniform_int_distribution<std::int64_t>(0, conditions.jitterNs)(random);
            flight.push_back({nowNs + conditions.delayNs + jitter, direction, Bytes(data, data + size)});
        }
    }

    // Hands over every datagram due, in order of arrival time.
    template <typename Fn> void Deliver(std::int64_t nowNs, Fn&& fn)
    {
        // The sort is stable so that datagrams with the same arrival time keep their sending
        // order. Without that, a link with no jitter could still swap packets.
        std::stable_sort(flight.begin(), flight.end(),
                         [](const SFlight& a, const SFlight& b) { return a.arriveNs < b.arriveNs; });
        // Due datagrams are handed over first and erased together afterwards. The callback gets a
        // reference into flight, so it must not call Carry on this link: growing the vector could
        // move the datagram it is reading.
        std::size_t taken = 0;
        while (taken < flight.size() && flight[taken].arriveNs <= nowNs) {
            fn(flight[taken].direction, flight[taken].data);
            ++taken;
        }
        flight.erase(flight.begin(), flight.begin() + static_cast<std::ptrdiff_t>(taken));
    }

private:
    struct SFlight {
        // Absolute time on the fake clock, not a delay. Deliver hands the datagram over once the
        // clock has reached this value, equality included.
        std::int64_t arriveNs;
        int direction;
        Bytes data;
    };
    SLinkConditions conditions;
    std::mt19937 random;
    std::vector<SFlight> flight;
};

// A client end and a server end over a test link, stepped on a fake clock.
struct SPair {
    // Direction 0 on the link runs from client to server, direction 1 from server to client.
    CNetConnection client;
    CNetConnection server;
    CTestLink link;
    std::int64_t nowNs = 0;

    // The defaults give a perfect link with both ends starting at sequence 1. Tests that need
    // loss, keys or a start near the wrap pass their own values or initialise the ends again.
    explicit SPair(const SLinkConditions& conditions = {}, std::uint32_t seed = 7,
                   std::uint32_t clientFirst = 1, std::uint32_t serverFirst = 1)
        : link(conditions, seed)
    {
        // The towards field names the direction of the traffic an end receives, not of what it
        // sends. The client end therefore gets ToClient and the server end ToServer.
        SConnectionSetup clientSetup;
        clientSetup.towards = ENetDirection::ToClient;
        clientSetup.firstSequence = clientFirst;
        SConnectionSetup serverSetup;
        serverSetup.towards = ENetDirection::ToServer;
        serverSetup.firstSequence = serverFirst;
        // EXPECT is used because a fatal ASSERT returns from the function, which GoogleTest does
        // not allow in a constructor.
        EXPECT_TRUE(client.Init(clientSetup));
        EXPECT_TRUE(server.Init(serverSetup));
    }

    // Both ends build at the old time, then the clock moves, then arrivals are handed over at the
    // new time. Neither packet can answer the one built beside it, and on a link without delay a
    // packet still arrives within its own step.
    void Step(std::int64_t stepNs = 10 * kMs)
    {
        std::uint8_t packet[kMaxDatagramBytes];
        // A size of 0 means the end has nothing to send now, so nothing goes on the link. Each end
        // sends at most one packet per step.
        if (std::size_t size = client.BuildPacket(nowNs, packet, sizeof(packet)))
            link.Carry(nowNs, 0, packet, size);
        if (std::size_t size = server.BuildPacket(nowNs, packet, sizeof(packet)))
            link.Carry(nowNs, 1, packet, size);
        nowNs += stepNs;
        link.Deliver(nowNs, [&](int direction, const Bytes& data) {
            (direction == 0 ? server : client).ReceiveDatagram(nowNs, data.data(), data.size());
        });
    }
};

// Puts the value in the first four bytes, little endian, and leaves the rest zero. Sizes below 4
// are raised to 4 because the value itself needs that room.
Bytes Counter(std::uint32_t value, std::size_t size = 4)
{
    Bytes bytes(std::max<std::size_t>(size, 4), 0);
    WriteLittleEndian32(bytes.data(), value);
    return bytes;
}

// A sequence is after another when the difference a - b, taken modulo 2^32, lies from 1 to
// 0x7FFFFFFF. For 4 and 0xFFFFFFF6 the difference is 14, so 4 is after although it is the smaller
// number. The reverse pair gives 0xFFFFFFF2, which is beyond the half and so not after.
TEST(NetConnectionSequence, AfterIsWrapSafe)
{
    struct Case {
        std::uint32_t a, b;
        bool after;
    };
    const Case cases[] = {
        {1, 0, true},
        {0, 1, false},
        {5, 5, false},
        {0, 0xFFFFFFFFu, true},          // across the wrap
        {4, 0xFFFFFFF6u, true},
        {0xFFFFFFF6u, 4, false},
        {0x7FFFFFFFu, 0, true},          // the farthest still after
        {0x80000000u, 0, false},         // half way round counts as before
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSequenceAfter(c.a, c.b), c.after) << c.a << " vs " << c.b;
}

// Reliable messages cross a bad link in order and exactly once.
struct LossyCase {
    // Becomes the last part of the test's name through the generator below, so it must be unique
    // and hold only letters, digits and underscores.
    const char* name;
    SLinkConditions conditions;
    std::uint32_t seed;
    std::uint32_t clientFirst;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. Without it
// the struct would be printed as raw bytes.
void PrintTo(const LossyCase& c, std::ostream* os) { *os << c.name; }

// The parameterised runs are registered with the prefix Links/, which keeps them in a separate
// suite from the plain tests further down that use the same suite name.
class NetConnectionReliable : public ::testing::TestWithParam<LossyCase> {};

TEST_P(NetConnectionReliable, DeliversInOrderExactlyOnce)
{
    // The first sequence goes to both ends, so the wrap case crosses zero in both directions.
    // Starting at 0xFFFFFFF5, the eleventh packet uses up 0xFFFFFFFF.
    const LossyCase& c = GetParam();
    SPair pair(c.conditions, c.seed, c.clientFirst, c.clientFirst);
    constexpr std::uint32_t kCount = 10000;
    std::uint32_t queued = 0;
    std::uint32_t expected = 0;
    // The step limit stops a stalled link from hanging the test. Running out of steps leaves
    // expected short of kCount, and the check after the loop reports it.
    for (int step = 0; step < 200000 && expected < kCount; ++step) {
        // Tops the sender up to 128 unacked messages. Queueing all 10000 at once would run into
        // the queue limit, and a full reliable queue ends the link.
        while (queued < kCount && pair.client.GetReliableQueued() < 128) {
            // Sizes cycle from 4 to 43 bytes, so packets hold varying numbers of messages. Message
            // 45, for example, has 4 + 45 % 40 = 9 bytes, and the receiver works out the same size
            // from its own count.
            const Bytes payload = Counter(queued, 4 + queued % 40);
            ASSERT_TRUE(pair.client.QueueReliable(kChat, payload.data(), payload.size()));
            ++queued;
        }
        pair.Step();
        SConnectionMessage message;
        while (pair.server.PopDelivered(message)) {
            ASSERT_EQ(message.wireId, kChat);
            ASSERT_GE(message.payload.size(), 4u);
            // One comparison covers loss, repetition and order. If message 5 were skipped, 6 would
            // turn up while 5 is expected; if it came twice, 5 would turn up while 6 is expected.
            ASSERT_EQ(ReadLittleEndian32(message.payload.data()), expected);
            ASSERT_EQ(message.payload.size(), std::max<std::size_t>(4, 4 + expected % 40));
            ++expected;
        }
    }
    EXPECT_EQ(expected, kCount);
    // Nothing is delivered twice after the run settles.
    for (int step = 0; step < 200; ++step)
        pair.Step();
    // The 200 extra steps are 2 s of fake time, while a datagram spends at most 20 + 60 = 80 ms on
    // the link. Late copies and the last acks have had time to arrive.
    SConnectionMessage extra;
    EXPECT_FALSE(pair.server.PopDelivered(extra));
    // An empty queue shows that acks made it back too, since a sent message stays queued until it
    // is acked.
    EXPECT_EQ(pair.client.GetReliableQueued(), 0u);
    EXPECT_TRUE(pair.client.IsConnected());
}

// The braces hold loss, delay, jitter and duplication in that order. With 20 ms of delay and up to
// 60 ms of jitter a datagram takes 20 to 80 ms. At one packet every 10 ms, up to five later
// packets can overtake it.
INSTANTIATE_TEST_SUITE_P(
    Links, NetConnectionReliable,
    ::testing::Values(LossyCase{"clean", {}, 1, 1},
                      LossyCase{"loss30_reorder_duplicate", {0.3, 20 * kMs, 60 * kMs, 0.1}, 12345, 1},
                      LossyCase{"loss30_across_wrap", {0.3, 20 * kMs, 60 * kMs, 0.1}, 99, 0xFFFFFFFFu - 10}),
    [](const ::testing::TestParamInfo<LossyCase>& info) { return std::string(info.param.name); });

TEST(NetConnectionRoundTrip, FollowsTheSimulatedPing)
{
    // 50 ms each way: a 100 ms ping, acked within one step of 10 ms.
    SPair pair({0.0, 50 * kMs, 0, 0.0});
    // Both ends queue something in each step, so each has a steady supply of acked packets to
    // measure over the 3 s of the run.
    for (int step = 0; step < 300; ++step) {
        const Bytes payload = Counter(static_cast<std::uint32_t>(step));
        pair.client.QueueReliable(kChat, payload.data(), payload.size());
        pair.server.QueueReliable(kChat, payload.data(), payload.size());
        pair.Step();
        SConnectionMessage drop;
        // Empties both ends: the server is popped only when the client has nothing left, and the
        // loop ends when neither has. The messages themselves do not matter here.
        while (pair.client.PopDelivered(drop) || pair.server.PopDelivered(drop)) {
        }
    }
    // The round trip is reported in milliseconds. A packet built at 0 is handed over by the step
    // that ends at 50, the reply built at 50 arrives by the step that ends at 100, and so a sample
    // comes to 100. The tolerance is one step.
    EXPECT_NEAR(static_cast<double>(pair.client.GetRoundTripTime()), 100.0, 10.0);
    EXPECT_NEAR(static_cast<double>(pair.server.GetRoundTripTime()), 100.0, 10.0);
}

// A connection marked local reports a round trip of 0 whatever the clock says. The ack is handed
// over 40 ms after the message was built, which would be a 40 ms sample on an ordinary link.
TEST(NetConnectionRoundTrip, LocalLinkCountsZero)
{
    CNetConnection a, b;
    SConnectionSetup setup;
    setup.local = true;
    setup.towards = ENetDirection::ToClient;
    ASSERT_TRUE(a.Init(setup));
    setup.towards = ENetDirection::ToServer;
    ASSERT_TRUE(b.Init(setup));
    std::uint8_t packet[kMaxDatagramBytes];
    const Bytes payload = Counter(1);
    ASSERT_TRUE(a.QueueReliable(kChat, payload.data(), payload.size()));
    std::size_t size = a.BuildPacket(0, packet, sizeof(packet));
    ASSERT_TRUE(b.ReceiveDatagram(0, packet, size));
    size = b.BuildPacket(0, packet, sizeof(packet));
    // The receiving end queued nothing of its own. Owing an ack is enough reason to write a
    // packet.
    ASSERT_GT(size, 0u);
    ASSERT_TRUE(a.ReceiveDatagram(40 * kMs, packet, size));
    // The empty queue proves the ack was processed, so the zero below does not merely mean that no
    // reply was seen.
    EXPECT_EQ(a.GetReliableQueued(), 0u);
    EXPECT_EQ(a.GetRoundTripTime(), 0u);
}

// The reliable queue has two limits, a number of messages and a number of payload bytes. Filling
// either exactly is allowed, and the next message is refused and takes the connection down.
// Dropping one message instead would break the promise of delivery in order without gaps.
TEST(NetConnectionReliable, FullQueueEndsTheLinkWithOverflow)
{
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t fits; // messages taken before the queue is full
    };
    // Each row has to reach its own limit first. Small payloads run out of count long before
    // bytes, while 1 KiB payloads fill the byte limit first.
    const Case cases[] = {
        {"by count", 4, kMaxReliableQueued},
        {"by bytes", 1024, kMaxReliableQueuedBytes / 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CNetConnection connection;
        ASSERT_TRUE(connection.Init({}));
        const Bytes payload(c.size, 0x5A);
        for (std::size_t i = 0; i < c.fits; ++i)
            ASSERT_TRUE(connection.QueueReliable(kChat, payload.data(), payload.size())) << i;
        EXPECT_TRUE(connection.IsConnected());
        EXPECT_FALSE(connection.QueueReliable(kChat, payload.data(), payload.size()));
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_EQ(connection.GetDisconnectReason(), ELeaveReason::Overflow);
        EXPECT_STREQ(GetLeaveReasonName(connection.GetDisconnectReason()), "overflow");
        std::uint8_t packet[kMaxDatagramBytes];
        // An end that is down writes no ordinary packets, even though its queue is still full of
        // messages.
        EXPECT_EQ(connection.BuildPacket(0, packet, sizeof(packet)), 0u);
    }
}

// An end that went down can still tell its peer why. BuildLeavePacket works after the disconnect,
// where BuildPacket returns 0.
TEST(NetConnectionReliable, AnOverflowedServerEndStillWritesItsLeave)
{
    SPair pair;
    const Bytes payload = Counter(1);
    // The loop runs one past the limit on purpose: the last call is refused and brings the end
    // down with Overflow. The results are ignored for that reason.
    for (std::size_t i = 0; i <= kMaxReliableQueued; ++i)
        pair.server.QueueReliable(kChat, payload.data(), payload.size());
    ASSERT_FALSE(pair.server.IsConnected());
    std::uint8_t packet[kMaxDatagramBytes];
    const std::size_t size = pair.server.BuildLeavePacket(0, pair.server.GetDisconnectReason(), packet, sizeof(packet));
    ASSERT_GT(size, 0u);
    ASSERT_TRUE(pair.client.ReceiveDatagram(0, packet, size));
    SConnectionMessage message;
    ASSERT_TRUE(pair.client.PopDelivered(message));
    EXPECT_EQ(message.wireId, GetWireId(ENetMessage::SERVER_LEAVE));
    // The payload is a single byte with the value 3, which stands for the overflow reason on the
    // wire. The braces make a list of one element, not a vector of three zeros.
    EXPECT_EQ(message.payload, (Bytes{3}));
    EXPECT_FALSE(pair.client.PopDelivered(message));
    // SERVER_LEAVE goes to clients only.
    EXPECT_EQ(pair.client.BuildLeavePacket(0, ELeaveReason::Shutdown, packet, sizeof(packet)), 0u);
}

// A receiver delivers message ids strictly in order from 0. If the two messages left behind went
// out under ids that still counted the ones taken back, they would wait forever behind a gap.
TEST(NetConnectionReliable, MessagesTakenBackBeforeSendingLeaveNoGap)
{
    SPair pair;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Bytes payload = Counter(i);
        ASSERT_TRUE(pair.client.QueueReliable(kChat, payload.data(), payload.size()));
    }
    SConnectionMessage taken;
    // Messages come back oldest first, so the values are 0 and then 1.
    for (std::uint32_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(pair.client.TakeUnsentReliable(taken));
        EXPECT_TRUE(taken.reliable);
        EXPECT_EQ(ReadLittleEndian32(taken.payload.data()), i);
    }
    EXPECT_EQ(pair.client.GetReliableQueued(), 2u);
    // The byte count covers payloads only: two messages of 4 bytes make 8.
    EXPECT_EQ(pair.client.GetReliableQueuedBytes(), 8u);
    for (int step = 0; step < 5; ++step)
        pair.Step();
    std::vector<std::uint32_t> got;
    while (pair.server.PopDelivered(taken))
        got.push_back(ReadLittleEndian32(taken.payload.data()));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{2, 3}));

    // Once a packet carried it, a message is the link's until acked.
    const Bytes payload = Counter(4);
    ASSERT_TRUE(pair.client.QueueReliable(kChat, payload.data(), payload.size()));
    std::uint8_t packet[kMaxDatagramBytes];
    // This packet is built but never handed to the server. Building it is what ends the right to
    // take the message back, since the sender cannot know whether it arrived.
    ASSERT_GT(pair.client.BuildPacket(pair.nowNs, packet, sizeof(packet)), 0u);
    EXPECT_FALSE(pair.client.TakeUnsentReliable(taken));
    EXPECT_EQ(pair.client.GetReliableQueued(), 1u);
}

// A message that no packet could carry is the caller's mistake, not a sign of a slow peer. It is
// refused and the link stays up, unlike a message that finds the queue full.
TEST(NetConnectionReliable, RefusesWhatCanNeverBeSentWithoutDroppingTheLink)
{
    CNetConnection connection;
    ASSERT_TRUE(connection.Init({}));
    // A payload as large as the whole packet body leaves no room for the message's own header.
    const Bytes tooLarge(kMaxPacketBody, 1);
    EXPECT_FALSE(connection.QueueReliable(kChat, tooLarge.data(), tooLarge.size()));
    EXPECT_FALSE(connection.QueueReliable(0, tooLarge.data(), 4)); // wire id 0 is no message
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetReliableQueued(), 0u);
}

// Hostile packets written by hand, as a peer could send them.
class NetConnectionHostile : public ::testing::Test {
protected:
    // Only the server end is a real connection. The test plays the peer and picks each sequence,
    // ack and message id itself.
    void SetUp() override
    {
        SConnectionSetup setup;
        setup.towards = ENetDirection::ToServer;
        ASSERT_TRUE(server.Init(setup));
    }

    struct SMessageOut {
        std::uint16_t id;
        std::uint32_t value;
        // Payload bytes, with the value in the first four. Counter raises anything smaller to 4.
        std::size_t size = 4;
    };

    // Writes one plain packet holding the given reliable messages, with a valid frame around
    // whatever sequence, ack and ids the test asks for. The session id keeps its default, as in
    // SetUp, so the packet gets as far as the checks under test.
    Bytes Packet(std::uint32_t sequence, std::uint32_t ack, std::uint32_t ackBits,
                 const std::vector<SMessageOut>& messages = {})
    {
        std::uint8_t body[kMaxPacketBody];
        CPacketWriter writer(body, sizeof(body));
        // Holds the payloads until the packet is finished, so that wire.payload does not point at
        // freed bytes.
        std::vector<Bytes> payloads;
        payloads.reserve(messages.size());
        for (const SMessageOut& m : messages) {
            payloads.push_back(Counter(m.value, m.size));
            SPacketMessage wire;
            wire.wireId = kChat;
            wire.classBits = kMessageReliable;
            wire.messageId = m.id;
            wire.payload = payloads.back().data();
            wire.length = static_cast<std::uint16_t>(payloads.back().size());
            EXPECT_TRUE(writer.Add(wire));
        }
        SGamePacketHeader header;
        header.sequence = sequence;
        header.ack = ack;
        header.ackBits = ackBits;
        Bytes out(kMaxDatagramBytes);
        // The buffer starts at the largest datagram size and shrinks to the number of bytes
        // written. A failed write gives size 0, which the next check catches.
        out.resize(WriteGamePacket(header, writer.GetData(), writer.GetSize(), out.data(), out.size()));
        EXPECT_FALSE(out.empty());
        return out;
    }

    // The time stays at 0, so silence cannot end the link in the middle of a test.
    bool Feed(const Bytes& packet) { return server.ReceiveDatagram(0, packet.data(), packet.size()); }
    std::uint64_t Dropped(ENetDrop reason) const { return server.GetCounters().Dropped(reason); }

    // Takes the messages out of the connection, so each call shows only what was delivered since
    // the last one.
    std::vector<std::uint32_t> Delivered()
    {
        std::vector<std::uint32_t> values;
        SConnectionMessage message;
        while (server.PopDelivered(message))
            values.push_back(ReadLittleEndian32(message.payload.data()));
        return values;
    }

    CNetConnection server;
};

// The receiver remembers the newest sequence and the 255 before it. A packet inside that range is
// taken once, and an older one is stale whether it was seen or not. The ids advance only after a
// packet is accepted, because the messages of a refused packet do not count as received.
TEST_F(NetConnectionHostile, StaleAndDuplicateSequencesAreDroppedAndCounted)
{
    ASSERT_TRUE(Feed(Packet(1000, kNoAck, kNoAckBits, {{0, 10}})));
    EXPECT_FALSE(Feed(Packet(1000, kNoAck, kNoAckBits, {{1, 11}}))) << "duplicate of the newest";
    EXPECT_TRUE(Feed(Packet(900, kNoAck, kNoAckBits, {{1, 11}}))) << "100 behind, new";
    // At 100 behind, this sequence lies outside the 32 bits of the ack field, so recognising the
    // repeat needs a longer memory than what is sent to the peer.
    EXPECT_FALSE(Feed(Packet(900, kNoAck, kNoAckBits, {{2, 12}}))) << "duplicate beyond the ack bits";
    EXPECT_FALSE(Feed(Packet(1000 - 256, kNoAck, kNoAckBits, {{2, 12}}))) << "256 behind: stale";
    EXPECT_TRUE(Feed(Packet(1000 - 255, kNoAck, kNoAckBits, {{2, 12}}))) << "255 behind: the oldest taken";
    // The distance is exactly 0x80000000, which does not count as after the newest. The packet is
    // treated as old and dropped as stale rather than moving the newest sequence half way round.
    EXPECT_FALSE(Feed(Packet(1000 + 0x80000000u, kNoAck, kNoAckBits, {{3, 13}}))) << "half way round";
    EXPECT_EQ(Dropped(ENetDrop::Duplicate), 2u);
    EXPECT_EQ(Dropped(ENetDrop::Stale), 2u);
    // The newest moves on: its old place is still known, not taken again.
    ASSERT_TRUE(Feed(Packet(1001, kNoAck, kNoAckBits, {{3, 13}})));
    EXPECT_FALSE(Feed(Packet(1000, kNoAck, kNoAckBits, {{4, 14}})));
    // Sequence 745 was accepted earlier, but with 1001 as the newest it is 256 behind. It
    // therefore counts as stale this time, not as a duplicate.
    EXPECT_FALSE(Feed(Packet(1000 - 255, kNoAck, kNoAckBits, {{4, 14}}))) << "now 256 behind";
    EXPECT_EQ(Dropped(ENetDrop::Duplicate), 3u);
    EXPECT_EQ(Dropped(ENetDrop::Stale), 3u);
    // The packets came in the order 1000, 900, 745, 1001, but delivery follows the message ids 0
    // to 3.
    EXPECT_EQ(Delivered(), (std::vector<std::uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(server.GetNewestReceived(), 1001u);
    EXPECT_EQ(server.GetCounters().TotalDropped(), 6u);
}

// When an id that is still waiting arrives again with other contents, the first payload stands.
// Otherwise a repeat could change a message, or its size in the buffer's accounting, after it was
// accepted.
TEST_F(NetConnectionHostile, ABufferedReliableMessageKeepsItsFirstCopy)
{
    ASSERT_TRUE(Feed(Packet(1, kNoAck, kNoAckBits, {{2, 20}})));
    EXPECT_TRUE(Feed(Packet(2, kNoAck, kNoAckBits, {{2, 99, 40}}))) << "the packet is taken, the copy is not";
    // Still the 4 bytes of the first copy; replacing it would have made 40.
    EXPECT_EQ(server.GetReliableBufferedBytes(), 4u);
    ASSERT_TRUE(Feed(Packet(3, kNoAck, kNoAckBits, {{0, 0}, {1, 1}})));
    EXPECT_EQ(Delivered(), (std::vector<std::uint32_t>{0, 1, 20}));
    EXPECT_EQ(server.GetReliableBufferedBytes(), 0u);
}

TEST_F(NetConnectionHostile, TheReorderBufferHoldsNoMoreThanASenderMayHaveUnacked)
{
    // 64 messages of 1 KiB fill what a sender may queue: with the first
    // missing, the other 63 wait and arrive once it does.
    constexpr std::size_t kSize = 1024;
    // Each packet gets a new sequence, so none is refused as a duplicate and refusals below can be
    // put down to the buffer.
    std::uint32_t sequence = 1;
    for (std::uint16_t id = 1; id < 64; ++id)
        ASSERT_TRUE(Feed(Packet(sequence++, kNoAck, kNoAckBits, {{id, id, kSize}}))) << id;
    EXPECT_TRUE(Delivered().empty());
    ASSERT_TRUE(Feed(Packet(sequence++, kNoAck, kNoAckBits, {{0, 0, kSize}})));
    EXPECT_EQ(Delivered().size(), 64u);
    EXPECT_EQ(server.GetReliableBufferedBytes(), 0u);

    // A peer that keeps sending ahead of a gap is cut off at the bound; its
    // packets are dropped and counted, not acked.
    std::uint64_t refused = 0;
    // Id 64 is never sent, so nothing here can be delivered. The ids run from 65 to 313, at most
    // 249 ahead of 64 and so inside the window of 255. What stops them is the byte bound, not the
    // id check.
    for (std::uint16_t id = 65; id < 64 + 250; ++id) {
        if (!Feed(Packet(sequence++, kNoAck, kNoAckBits, {{id, id, kSize}})))
            ++refused;
        ASSERT_LE(server.GetReliableBufferedBytes(), kMaxReliableBufferedBytes);
    }
    // Of the 249 packets more than 150 are refused, so fewer than 99 of the 1 KiB messages were
    // held.
    EXPECT_GT(refused, 150u);
    EXPECT_EQ(Dropped(ENetDrop::ReorderFull), refused);
    EXPECT_EQ(server.GetCounters().TotalDropped(), refused);
    // The bound refuses packets but does not end the link, because the missing message may still
    // arrive and empty the buffer.
    EXPECT_TRUE(server.IsConnected());
}

// Counted from the next id to be delivered, the receiver accepts ids up to 255 ahead. With 0
// awaited, 255 is buffered and 256 is refused.
TEST_F(NetConnectionHostile, ReliableIdsOutsideTheWindow)
{
    // Ahead within the window: buffered until the gap fills.
    ASSERT_TRUE(Feed(Packet(1, kNoAck, kNoAckBits, {{255, 255}, {1, 1}})));
    EXPECT_TRUE(Delivered().empty());
    EXPECT_EQ(server.GetReliableBuffered(), 2u);
    // One id beyond the window rejects the whole packet, good messages too.
    EXPECT_FALSE(Feed(Packet(2, kNoAck, kNoAckBits, {{0, 0}, {256, 256}})));
    EXPECT_TRUE(Delivered().empty());
    // Id 0 has to come again in a new packet, since the refused one left nothing behind, not even
    // its good message.
    ASSERT_TRUE(Feed(Packet(3, kNoAck, kNoAckBits, {{0, 0}})));
    // Id 255 stays in the buffer, as 2 to 254 are still missing.
    EXPECT_EQ(Delivered(), (std::vector<std::uint32_t>{0, 1}));
    // Delivered ids come again as duplicates and are dropped, the packet taken.
    EXPECT_TRUE(Feed(Packet(4, kNoAck, kNoAckBits, {{0, 0}, {1, 1}, {2, 2}})));
    EXPECT_EQ(Delivered(), (std::vector<std::uint32_t>{2}));
}

// An ack counts only if it names a packet this end has sent and still remembers. A nonsense ack is
// ignored but its packet is still taken, so the rest of the packet is not lost with it.
TEST_F(NetConnectionHostile, AcksOutsideTheWindowAreIgnored)
{
    const Bytes payload = Counter(5);
    ASSERT_TRUE(server.QueueReliable(kChat, payload.data(), payload.size()));
    std::uint8_t out[kMaxDatagramBytes];
    ASSERT_GT(server.BuildPacket(0, out, sizeof(out)), 0u); // sequence 1
    // Each row is an ack and its bits, set against the single packet sent, sequence 1. In the
    // second row 0xFFFFFF00 is 257 behind 1 when counted across the wrap.
    const std::uint32_t hostile[][2] = {
        {0x80000001u, 0xFFFFFFFFu}, // far ahead
        {0xFFFFFF00u, 0xFFFFFFFFu}, // far behind, across the wrap
        {2, 0},                     // one not yet sent
        {kNoAck, kNoAckBits},       // nothing received
    };
    std::uint32_t sequence = 10;
    for (const auto& ack : hostile) {
        EXPECT_TRUE(Feed(Packet(sequence++, ack[0], ack[1])));
        EXPECT_EQ(server.GetReliableQueued(), 1u) << ack[0];
    }
    // The same kind of packet with the right ack retires the message, which shows the rows above
    // failed because of their ack values.
    EXPECT_TRUE(Feed(Packet(sequence++, 1, 0)));
    EXPECT_EQ(server.GetReliableQueued(), 0u);
}

// The ack field a packet carries: the newest received and bit i for the
// sequence i + 1 before it.
TEST_F(NetConnectionHostile, AckBitsNameEveryReceivedPacketOverGapsAndTheWholeField)
{
    // Builds a packet and reads the ack field straight from its bytes: the newest sequence at
    // offset 12 and the bits at offset 16, both little endian. EXPECT is used because a fatal
    // ASSERT cannot return from a lambda that yields a value.
    const auto ackOf = [&](std::uint32_t& bits) {
        std::uint8_t out[kMaxDatagramBytes];
        EXPECT_GT(server.BuildPacket(0, out, sizeof(out)), 0u);
        bits = ReadLittleEndian32(out + 16);
        return ReadLittleEndian32(out + 12);
    };
    std::uint16_t id = 0;
    // 67 lies just beyond the field.
    for (std::uint32_t sequence : {67u, 68u, 69u, 97u, 99u, 100u}) {
        ASSERT_TRUE(Feed(Packet(sequence, kNoAck, kNoAckBits, {{id, id}})));
        ++id;
    }
    std::uint32_t bits = 0;
    EXPECT_EQ(ackOf(bits), 100u);
    // With 100 as the newest, sequence s sits at bit 99 - s. So 99 is bit 0, 97 is bit 2, 69 is
    // bit 30 and 68 is bit 31, while 67 would be bit 32 and has no place.
    EXPECT_EQ(bits, (1u << 0) | (1u << 2) | (1u << 30) | (1u << 31));

    // Fills in what was missing between 70 and 98. The newest stays 100, so late packets must set
    // bits inside the field without moving it.
    for (std::uint32_t sequence = 70; sequence < 100; ++sequence) {
        if (sequence == 97 || sequence == 99)
            continue;
        ASSERT_TRUE(Feed(Packet(sequence, kNoAck, kNoAckBits, {{id, id}})));
        ++id;
    }
    EXPECT_EQ(ackOf(bits), 100u);
    EXPECT_EQ(bits, 0xFFFFFFFFu);
}

// A reliable message retires only when the packet that carried it is acked:
// the carrier is packet 1, and packets 2 to 40 go in the same step without
// it. Each case acks 1 + ahead with either only the carrier's bit or every
// bit but the carrier's.
TEST_F(NetConnectionHostile, OnlyTheAckOfItsCarrierRetiresAReliableMessage)
{
    struct SCase {
        // How far the acked sequence lies past the carrier. With 33 the fed packet acks 34 and its
        // bits reach back to 2, one short of the carrier.
        std::uint32_t ahead;
        bool carrierOnly;
        bool retired;
    };
    const SCase cases[] = {
        {0, true, true},    // the ack itself
        {1, true, true},    // bit 0
        {1, false, false},  // the next packet of the step acked, the carrier lost
        {2, true, true},    // bit 1
        {31, true, true},   // bit 30
        {32, true, true},   // bit 31
        {32, false, false}, // every other bit of the field
        {33, false, false}, // the carrier beyond the field
    };
    const Bytes payload = Counter(7);
    const Bytes chat = Counter(8);
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "ahead " << c.ahead << (c.carrierOnly ? " carrier only" : " all but"));
        SConnectionSetup setup;
        setup.towards = ENetDirection::ToServer;
        // Initialising again gives each case a fresh connection whose sequences start at 1, so the
        // fed packet can use sequence 1 each time.
        ASSERT_TRUE(server.Init(setup));
        ASSERT_TRUE(server.QueueReliable(kChat, payload.data(), payload.size()));
        std::uint8_t out[kMaxDatagramBytes];
        ASSERT_GT(server.BuildPacket(0, out, sizeof(out)), 0u);
        for (int i = 0; i < 39; ++i) {
            // Without something to carry, the end would not write another packet. Channel 2 fills
            // the later packets without adding to the reliable queue that the case measures.
            ASSERT_TRUE(server.QueueChannel2(kChat, chat.data(), chat.size()));
            ASSERT_GT(server.BuildPacket(0, out, sizeof(out)), 0u);
        }
        // Forty packets were sent, so even the largest ack used, 34, names a real one. Otherwise
        // the ack could be ignored as not yet sent and a case would pass for the wrong reason.
        ASSERT_EQ(server.GetNextSequence(), 41u);
        std::uint32_t bits = 0;
        // Bit ahead - 1 stands for the carrier: 31 ahead gives 1 << 30, and the opposite case for
        // 32 ahead gives 0x7FFFFFFF. For 0 the ack itself is the carrier, so no bit is needed. For
        // 33 the shift would be 32, undefined for a 32-bit value, so the full field is used.
        if (c.carrierOnly)
            bits = c.ahead == 0 ? 0u : 1u << (c.ahead - 1);
        else
            bits = c.ahead >= 1 && c.ahead <= 32 ? ~(1u << (c.ahead - 1)) : 0xFFFFFFFFu;
        EXPECT_TRUE(Feed(Packet(1, 1 + c.ahead, bits)));
        EXPECT_EQ(server.GetReliableQueued(), c.retired ? 0u : 1u);
    }
}

TEST(NetConnectionAck, AnIdleLinkStopsSendingOnceAcked)
{
    SPair pair;
    const Bytes payload = Counter(1);
    ASSERT_TRUE(pair.client.QueueReliable(kChat, payload.data(), payload.size()));
    for (int step = 0; step < 5; ++step)
        pair.Step();
    // Five steps are enough for the message and its ack to cross. Over all ten steps packets are
    // built at 0 to 90 ms, so the 100 ms keep-alive does not come due and blur the comparison.
    const std::uint32_t clientNext = pair.client.GetNextSequence();
    const std::uint32_t serverNext = pair.server.GetNextSequence();
    for (int step = 0; step < 5; ++step)
        pair.Step();
    // Acks are not acked: two idle ends do not answer each other forever
    // (within the keep-alive's 100 ms).
    EXPECT_EQ(pair.client.GetNextSequence(), clientNext);
    EXPECT_EQ(pair.server.GetNextSequence(), serverNext);
    EXPECT_EQ(pair.client.GetReliableQueued(), 0u);
}

// What one end delivered, split by channel.
struct SDelivered {
    std::vector<std::uint32_t> reliable;
    std::vector<std::uint32_t> channel2;
};

// Empties the connection and sorts by the reliable flag, keeping the order of delivery within each
// channel.
SDelivered Drain(CNetConnection& connection)
{
    SDelivered out;
    SConnectionMessage message;
    while (connection.PopDelivered(message))
        (message.reliable ? out.reliable : out.channel2).push_back(ReadLittleEndian32(message.payload.data()));
    return out;
}

// Reliable messages take room in a packet first, and channel 2 gets what is left. The burst is
// queued ahead of them so that plain queue order would push them out of the first packet.
TEST(NetConnectionChannel2, ABurstNeverDelaysOrDisplacesReliableMessages)
{
    CNetConnection client, server;
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToClient;
    ASSERT_TRUE(client.Init(setup));
    setup.towards = ENetDirection::ToServer;
    ASSERT_TRUE(server.Init(setup));
    const std::uint8_t kLogic2 = GetWireId(ENetMessage::LOGIC_COMMAND_2);
    // The burst is queued first, the reliable messages after it.
    for (std::uint32_t i = 0; i < 100; ++i) {
        const Bytes payload = Counter(1000 + i, 200);
        ASSERT_TRUE(client.QueueChannel2(kLogic2, payload.data(), payload.size()));
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        const Bytes payload = Counter(i, 200);
        ASSERT_TRUE(client.QueueReliable(kChat, payload.data(), payload.size()));
    }
    std::uint8_t packet[kMaxDatagramBytes];
    std::size_t size = client.BuildPacket(0, packet, sizeof(packet));
    ASSERT_TRUE(server.ReceiveDatagram(0, packet, size));
    SDelivered first = Drain(server);
    EXPECT_EQ(first.reliable, (std::vector<std::uint32_t>{0, 1, 2, 3})) << "all in the first packet";
    // Five payloads of 200 bytes make 1000 bytes. A sixth would bring the payloads alone to 1200,
    // more than fits with the headers.
    EXPECT_EQ(first.channel2, (std::vector<std::uint32_t>{1000})) << "what room was left";

    // The next packet is lost: its channel-2 messages are gone for good, the
    // reliable ones ride again.
    ASSERT_GT(client.BuildPacket(1, packet, sizeof(packet)), 0u);
    size = client.BuildPacket(2, packet, sizeof(packet));
    ASSERT_TRUE(server.ReceiveDatagram(2, packet, size));
    SDelivered third = Drain(server);
    EXPECT_TRUE(third.reliable.empty()) << "duplicates dropped";
    // Fatal, because calling front() on an empty vector in the next check would be undefined.
    ASSERT_FALSE(third.channel2.empty());
    // Value 1001 went into the lost packet, so the first one seen now has to be later. Channel 2
    // does not send again.
    EXPECT_GT(third.channel2.front(), 1001u);
    for (std::size_t i = 1; i < third.channel2.size(); ++i)
        EXPECT_EQ(third.channel2[i], third.channel2[i - 1] + 1) << "in order";
}

// Channel 2 makes room by discarding its oldest entry, so queueing goes on succeeding and the link
// stays up. A full reliable queue ends the link instead, because nothing in it may be lost.
TEST(NetConnectionChannel2, AFullQueueDropsTheOldestAndKeepsTheLink)
{
    CNetConnection connection;
    ASSERT_TRUE(connection.Init({}));
    const std::uint8_t kLogic2 = GetWireId(ENetMessage::LOGIC_COMMAND_2);
    for (std::uint32_t i = 0; i < kMaxChannel2Queued + 10; ++i) {
        const Bytes payload = Counter(i);
        ASSERT_TRUE(connection.QueueChannel2(kLogic2, payload.data(), payload.size()));
    }
    EXPECT_TRUE(connection.IsConnected());
    // Ten more than the limit were queued: the queue stays at its limit and the counter shows the
    // ten that gave way.
    EXPECT_EQ(connection.GetChannel2Queued(), kMaxChannel2Queued);
    EXPECT_EQ(connection.GetChannel2Dropped(), 10u);
    const Bytes tooLarge(kMaxPacketBody, 0);
    EXPECT_FALSE(connection.QueueChannel2(kLogic2, tooLarge.data(), tooLarge.size()));
}

// Fragments: a snapshot larger than a packet.
struct FragmentFixture : ::testing::Test {
    // Here the server end sends and the client end receives, the direction in which snapshots
    // travel.
    void SetUp() override
    {
        SConnectionSetup setup;
        setup.towards = ENetDirection::ToServer;
        ASSERT_TRUE(server.Init(setup));
        setup.towards = ENetDirection::ToClient;
        ASSERT_TRUE(client.Init(setup));
    }

    // Every packet the server writes at one moment.
    std::vector<Bytes> Packets(std::int64_t nowNs)
    {
        // Calls BuildPacket at one unchanging time until it returns 0, which gives all the pieces
        // of a queued snapshot as separate datagrams.
        std::vector<Bytes> packets;
        std::uint8_t packet[kMaxDatagramBytes];
        while (std::size_t size = server.BuildPacket(nowNs, packet, sizeof(packet)))
            packets.emplace_back(packet, packet + size);
        return packets;
    }

    std::vector<Bytes> Delivered()
    {
        std::vector<Bytes> out;
        SConnectionMessage message;
        while (client.PopDelivered(message)) {
            EXPECT_EQ(message.wireId, kSnapshot);
            out.push_back(message.payload);
        }
        return out;
    }

    // The pattern repeats every 256 bytes, while pieces are 1140 bytes, so each piece starts at a
    // different point of it. The second starts at seed + 44, since 1140 * 7 is 7980 and that
    // leaves 44. Pieces joined in the wrong order would not compare equal.
    Bytes Snapshot(std::size_t size, std::uint8_t seed)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
        return bytes;
    }

    const std::uint8_t kSnapshot = GetWireId(ENetMessage::SERVER_SNAPSHOT);
    CNetConnection server, client;
};

TEST_F(FragmentFixture, AGroupWithAFragmentLostIsNeverDeliveredTheNextIs)
{
    const Bytes first = Snapshot(5000, 1);
    const Bytes second = Snapshot(kMaxUnreliableBytes, 2);
    ASSERT_TRUE(server.QueueUnreliable(kSnapshot, first.data(), first.size()));
    std::vector<Bytes> packets = Packets(0);
    ASSERT_EQ(packets.size(), 5u); // 5000 bytes in pieces of at most 1140
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // Leaves out the middle piece, so both ends of the snapshot arrive but the group cannot be
        // completed.
        if (i != 2) {
            ASSERT_TRUE(client.ReceiveDatagram(0, packets[i].data(), packets[i].size()));
        }
    }
    EXPECT_TRUE(Delivered().empty());
    // The client cannot tell a lost piece from a late one, so it keeps the four it has.
    EXPECT_EQ(client.GetFragmentGroupsHeld(), 1u);

    // The largest size allowed, which uses the full number of fragments.
    ASSERT_TRUE(server.QueueUnreliable(kSnapshot, second.data(), second.size()));
    packets = Packets(1);
    ASSERT_EQ(packets.size(), kMaxFragments);
    // Arrival order does not matter.
    for (std::size_t i = packets.size(); i-- > 0;)
        ASSERT_TRUE(client.ReceiveDatagram(1, packets[i].data(), packets[i].size()));
    const std::vector<Bytes> delivered = Delivered();
    // The second snapshot does not wait for the broken first one. Unreliable messages promise
    // neither order nor arrival, only that what is delivered is whole.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], second);
    EXPECT_EQ(client.GetFragmentGroupsHeld(), 1u) << "the broken group still waits, to be evicted";
}

TEST_F(FragmentFixture, TooLargeForSixteenFragmentsIsRefused)
{
    // One byte more than the limit would need a seventeenth piece. Refusing it when it is queued
    // keeps the sender from starting a group it cannot finish.
    const Bytes tooLarge = Snapshot(kMaxUnreliableBytes + 1, 0);
    EXPECT_FALSE(server.QueueUnreliable(kSnapshot, tooLarge.data(), tooLarge.size()));
    const Bytes small = Snapshot(100, 0);
    EXPECT_TRUE(server.QueueUnreliable(kSnapshot, small.data(), small.size()));
    EXPECT_EQ(server.GetUnreliableQueued(), 1u) << "one plain message, no fragment";
}

// Hand-made fragments, as a hostile peer could send them.
Bytes FragmentPacket(std::uint32_t sequence, std::uint16_t group, std::uint8_t index, std::uint8_t count,
                     std::size_t length = kMaxFragmentPayload,
                     std::uint8_t wireId = GetWireId(ENetMessage::SERVER_SNAPSHOT),
                     std::uint8_t classBits = kMessageFragment)
{
    // Fills the piece with its own index. The group, index and count go into the packet as given,
    // including values that a receiver must refuse, such as a count of 17.
    const Bytes payload(length, static_cast<std::uint8_t>(index));
    SPacketMessage wire;
    wire.wireId = wireId;
    wire.classBits = classBits;
    wire.fragmentGroup = group;
    wire.fragmentIndex = index;
    wire.fragmentCount = count;
    wire.payload = payload.data();
    wire.length = static_cast<std::uint16_t>(payload.size());
    std::uint8_t body[kMaxPacketBody];
    CPacketWriter writer(body, sizeof(body));
    EXPECT_TRUE(writer.Add(wire));
    SGamePacketHeader header;
    header.sequence = sequence;
    header.ack = kNoAck;
    header.ackBits = kNoAckBits;
    Bytes out(kMaxDatagramBytes);
    out.resize(WriteGamePacket(header, writer.GetData(), writer.GetSize(), out.data(), out.size()));
    return out;
}

TEST_F(FragmentFixture, HostileFragmentsHoldBoundedMemory)
{
    std::uint32_t sequence = 1;
    // Ever new groups: never more than four held.
    for (std::uint16_t group = 0; group < 1000; ++group) {
        // Sends 15 of 16 pieces, so no group is ever complete and each one would stay if nothing
        // evicted it. Results are ignored, as only the memory held matters.
        for (std::uint8_t index = 0; index < 15; ++index) {
            const Bytes packet = FragmentPacket(sequence++, group, index, 16);
            client.ReceiveDatagram(0, packet.data(), packet.size());
        }
        ASSERT_LE(client.GetFragmentGroupsHeld(), kMaxFragmentGroups);
        // The byte bound follows from the group bound: that many groups, each with its full number
        // of pieces at full size.
        ASSERT_LE(client.GetFragmentBytesHeld(), kMaxFragmentGroups * kMaxFragments * kMaxFragmentPayload);
    }
    EXPECT_TRUE(Delivered().empty());

    // A count above 16 rejects the packet.
    Bytes packet = FragmentPacket(sequence++, 5000, 0, 17);
    EXPECT_FALSE(client.ReceiveDatagram(0, packet.data(), packet.size()));
    // A count that changes within a group drops the group: its last piece
    // under the first count then completes nothing.
    packet = FragmentPacket(sequence++, 6000, 0, 2, 10);
    ASSERT_TRUE(client.ReceiveDatagram(0, packet.data(), packet.size()));
    // Piece 1 now claims a count of 3 where piece 0 said 2. The packet is accepted, but the group
    // cannot be trusted to be whole and is dropped.
    packet = FragmentPacket(sequence++, 6000, 1, 3, 10);
    ASSERT_TRUE(client.ReceiveDatagram(0, packet.data(), packet.size()));
    // Had the first piece been kept, this one would complete the pair and deliver 20 bytes.
    packet = FragmentPacket(sequence++, 6000, 1, 2, 10);
    ASSERT_TRUE(client.ReceiveDatagram(0, packet.data(), packet.size()));
    EXPECT_TRUE(Delivered().empty());
}

// Every drop a connection makes moves the counter of its reason, and only it.
TEST_F(NetConnectionHostile, EachDropIsCountedUnderItsOwnReason)
{
    // The server end accepts traffic towards the server, so the fragments carry a client's message
    // kind. A snapshot would be the wrong kind for this direction.
    const std::uint8_t input = GetWireId(ENetMessage::CLIENT_INPUT);
    // Makes 500 the newest sequence and 1 the next reliable id, the base from which the cases
    // count. Id 257 is then 256 ahead, and sequence 244 is 256 behind.
    ASSERT_TRUE(Feed(Packet(500, kNoAck, kNoAckBits, {{0, 0}})));
    struct SCase {
        const char* name;
        Bytes packet;
        ENetDrop reason;
    };
    const SCase cases[] = {
        {"a fragment count above 16", FragmentPacket(501, 1, 0, 17, 10, input), ENetDrop::FragmentCount},
        {"a fragment marked reliable", FragmentPacket(502, 1, 0, 2, 10, input, kMessageReliable | kMessageFragment),
         ENetDrop::FragmentReliable},
        {"a reliable id 256 ahead", Packet(503, kNoAck, kNoAckBits, {{257, 1}}), ENetDrop::ReliableAhead},
        {"a stale sequence", Packet(500 - 256, kNoAck, kNoAckBits), ENetDrop::Stale},
        {"a duplicate sequence", Packet(500, kNoAck, kNoAckBits), ENetDrop::Duplicate},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = server.GetCounters().TotalDropped();
        EXPECT_FALSE(Feed(c.packet));
        // Each reason appears in one case only, so its counter must be exactly 1. Together with
        // the total growing by one, this shows that no other counter moved.
        EXPECT_EQ(Dropped(c.reason), 1u);
        EXPECT_EQ(server.GetCounters().TotalDropped(), before + 1);
        EXPECT_STRNE(GetNetDropName(c.reason), "unknown");
    }
    EXPECT_TRUE(Feed(Packet(504, kNoAck, kNoAckBits, {{256, 1}}))) << "255 ahead is within the window";
}

TEST_F(FragmentFixture, AFragmentMarkedReliableRejectsThePacket)
{
    // No end sends one; taken as a reliable message it would pass on a
    // payload outside its kind's bounds (a logic command of no bytes).
    const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
    // A count of 1 makes the group complete in its only piece, so nothing but the rejection keeps
    // the payload from being passed on. The sequences 1 + length are 1 and 5, so the second packet
    // is not a repeat.
    for (const std::size_t length : {std::size_t{0}, std::size_t{4}}) {
        SCOPED_TRACE(length);
        const Bytes packet =
            FragmentPacket(static_cast<std::uint32_t>(1 + length), 7, 0, 1, length, logic, kMessageReliable | kMessageFragment);
        EXPECT_FALSE(client.ReceiveDatagram(0, packet.data(), packet.size()));
        SConnectionMessage message;
        EXPECT_FALSE(client.PopDelivered(message));
        EXPECT_EQ(client.GetReliableBuffered(), 0u);
        EXPECT_EQ(client.GetFragmentGroupsHeld(), 0u);
    }
}

TEST(NetConnectionKeepAlive, AnIdleLinkStaysUpOnEmptyPackets)
{
    SPair pair;
    const std::uint32_t first = pair.client.GetNextSequence();
    for (int step = 0; step < 3000; ++step) // 30 s of nothing to say
        pair.Step();
    EXPECT_TRUE(pair.client.IsConnected());
    EXPECT_TRUE(pair.server.IsConnected());
    // About one packet per 100 ms, not one per step.
    const std::uint32_t sent = pair.client.GetNextSequence() - first;
    EXPECT_GE(sent, 250u);
    EXPECT_LE(sent, 310u);
}

TEST(NetConnectionKeepAlive, TenSecondsOfSilenceEndTheLink)
{
    // Everything is lost: neither end hears the other.
    SPair pair({1.0, 0, 0, 0.0});
    // Stops 20 ms short of the limit, where both ends must still be up. The three steps after it
    // build at 20 ms and 10 ms before the limit and at the limit itself. Nothing ever arrives, so
    // it is BuildPacket that notices the silence.
    while (pair.nowNs < kConnectionTimeoutNs - 20 * kMs)
        pair.Step();
    EXPECT_TRUE(pair.client.IsConnected());
    for (int step = 0; step < 3; ++step)
        pair.Step();
    for (CNetConnection* end : {&pair.client, &pair.server}) {
        EXPECT_FALSE(end->IsConnected());
        EXPECT_EQ(end->GetDisconnectReason(), ELeaveReason::Timeout);
    }
    const Bytes payload = Counter(1);
    // An end that is down refuses new messages, so the caller learns of it instead of filling a
    // queue that will not be sent.
    EXPECT_FALSE(pair.client.QueueReliable(kChat, payload.data(), payload.size()));
}

TEST(NetConnectionKeepAlive, OnlyValidPacketsHoldTheLink)
{
    CNetConnection connection;
    ASSERT_TRUE(connection.Init({}));
    std::uint8_t packet[kMaxDatagramBytes];
    // Init takes no time, so this call is the first to give the connection one, and the silence is
    // measured from 0.
    connection.BuildPacket(0, packet, sizeof(packet));
    const std::uint8_t junk[32] = {'B', 'R', 'A', 'Q'};
    // The last junk packet comes 100 ms before the limit. If junk counted as a sign of life, the
    // check at the limit would see only 100 ms of silence and keep the link up.
    for (std::int64_t t = 0; t < kConnectionTimeoutNs; t += 100 * kMs)
        EXPECT_FALSE(connection.ReceiveDatagram(t, junk, sizeof(junk)));
    // False means the connection is down, and the call itself is what ends it here.
    EXPECT_FALSE(connection.CheckTimeout(kConnectionTimeoutNs));
    EXPECT_EQ(connection.GetDisconnectReason(), ELeaveReason::Timeout);
}

// ResetChannels clears queues, fragments and undelivered messages and starts the reliable ids
// again at 0, but the packet sequences carry on. An ack can therefore still arrive for a packet of
// the earlier epoch, whose message ids now mean something else.
TEST(NetConnectionEpoch, ResetDropsWhatWasInFlightAndBumpsTheEpoch)
{
    CNetConnection client, server;
    SConnectionSetup setup;
    setup.towards = ENetDirection::ToClient;
    ASSERT_TRUE(client.Init(setup));
    setup.towards = ENetDirection::ToServer;
    ASSERT_TRUE(server.Init(setup));
    std::uint8_t packet[kMaxDatagramBytes];
    const Bytes old = Counter(1), fresh = Counter(2);
    ASSERT_TRUE(client.QueueReliable(kChat, old.data(), old.size()));
    // Too large for one packet, so the first packet holds only a first piece and leaves the server
    // with an open group.
    const Bytes snapshot(3000, 9);
    ASSERT_TRUE(client.QueueUnreliable(GetWireId(ENetMessage::CLIENT_INPUT), snapshot.data(), snapshot.size()));
    const std::size_t size = client.BuildPacket(0, packet, sizeof(packet));
    ASSERT_GT(size, 0u);
    ASSERT_TRUE(server.ReceiveDatagram(0, packet, size)); // carries id 0 and a first fragment
    EXPECT_EQ(server.GetFragmentGroupsHeld(), 1u);

    // Both ends have to reset together. If only the client did, its new id 0 would look to the
    // server like the one already received and would be dropped.
    client.ResetChannels();
    server.ResetChannels();
    EXPECT_EQ(client.GetEpoch(), 1u);
    EXPECT_EQ(client.GetReliableQueued(), 0u);
    EXPECT_EQ(client.GetUnreliableQueued(), 0u);
    EXPECT_EQ(server.GetFragmentGroupsHeld(), 0u);
    SConnectionMessage message;
    EXPECT_FALSE(server.PopDelivered(message)) << "what was delivered before the reset is gone";

    // The new epoch's id 0 is not acked by the ack of the old epoch's packet.
    ASSERT_TRUE(client.QueueReliable(kChat, fresh.data(), fresh.size()));
    // The server still owes an ack for the first packet, so it writes a reply although its
    // channels are empty.
    const std::size_t reply = server.BuildPacket(1, packet, sizeof(packet));
    ASSERT_GT(reply, 0u);
    ASSERT_TRUE(client.ReceiveDatagram(1, packet, reply));
    // The reply acks the packet that carried the old id 0. The new message must stay queued, or it
    // would be lost without having been sent.
    EXPECT_EQ(client.GetReliableQueued(), 1u);
    const std::size_t next = client.BuildPacket(2, packet, sizeof(packet));
    ASSERT_TRUE(server.ReceiveDatagram(2, packet, next));
    ASSERT_TRUE(server.PopDelivered(message));
    // The value 2 is the fresh message; the old one held 1.
    EXPECT_EQ(ReadLittleEndian32(message.payload.data()), 2u);
}

// Sealed links: both ends keyed from one derivation, as a handshake leaves them.
struct SSealedKeys {
    SSessionKeys client, server;
};

// Fills each input of the derivation with one repeated byte based on the seed, so the same seed
// gives the same keys. Different seeds stand for different sessions.
SSealedKeys MakeSealedKeys(std::uint8_t seed)
{
    std::uint8_t secret[kSecretBytes], clientNonce[kHandshakeNonceBytes], serverNonce[kHandshakeNonceBytes];
    std::uint8_t transcript[kSha256Bytes];
    std::fill(std::begin(secret), std::end(secret), seed);
    std::fill(std::begin(clientNonce), std::end(clientNonce), std::uint8_t(seed + 1));
    std::fill(std::begin(serverNonce), std::end(serverNonce), std::uint8_t(seed + 2));
    std::fill(std::begin(transcript), std::end(transcript), std::uint8_t(seed + 3));
    SSealedKeys keys;
    // The flag picks the side. Both calls use the same inputs, so the key one end sends with is
    // the key the other receives with.
    EXPECT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, true, keys.client));
    EXPECT_TRUE(DeriveSessionKeys(secret, clientNonce, serverNonce, transcript, false, keys.server));
    return keys;
}

// Shared by the sealed ends, so packets from an end with other keys pass the session check and are
// stopped by the seal.
constexpr std::uint16_t kSealedSession = 0x5A17;

void InitSealed(CNetConnection& connection, ENetDirection towards, const SSessionKeys& keys,
                std::uint32_t firstSequence = 1)
{
    SConnectionSetup setup;
    setup.towards = towards;
    setup.sessionId = kSealedSession;
    setup.firstSequence = firstSequence;
    // A failed ASSERT leaves only this helper, and the test that called it carries on with a
    // connection that has no keys.
    ASSERT_TRUE(connection.Init(setup));
    // The keys must come after Init, because Init clears any the connection had.
    connection.SetSessionKeys(keys);
}

// Runs the steps by hand instead of through SPair::Step, so that each packet can be inspected
// before it goes on the link. Each one must have the sealed flag set, and the client's must not
// show the payload.
TEST(NetConnectionSealed, ReliableMessagesCrossABadLinkAndNoPlainByteShows)
{
    SPair pair({0.2, 5 * kMs, 30 * kMs, 0.2}, 11);
    // SPair has already set up both ends without keys. Initialising them again is allowed and
    // replaces that state.
    const SSealedKeys keys = MakeSealedKeys(1);
    InitSealed(pair.client, ENetDirection::ToClient, keys.client);
    InitSealed(pair.server, ENetDirection::ToServer, keys.server);
    // A payload whose bytes would be easy to spot on the wire.
    const Bytes marker(40, 0xC3);
    constexpr std::uint32_t kCount = 200;
    std::uint32_t queued = 0;
    std::vector<std::uint32_t> got;
    for (int step = 0; step < 5000 && got.size() < kCount; ++step) {
        while (queued < kCount && pair.client.GetReliableQueued() < 32) {
            Bytes payload = marker;
            WriteLittleEndian32(payload.data(), queued++);
            ASSERT_TRUE(pair.client.QueueReliable(kChat, payload.data(), payload.size()));
        }
        std::uint8_t packet[kMaxDatagramBytes];
        if (const std::size_t size = pair.client.BuildPacket(pair.nowNs, packet, sizeof(packet))) {
            ASSERT_TRUE(packet[5] & kPacketSealed);
            // Looks for eight marker bytes in a row, taken from past the first four because the
            // counter overwrites those. A search that finds nothing returns the end of the packet.
            ASSERT_EQ(std::search(packet, packet + size, marker.begin() + 4, marker.begin() + 12), packet + size);
            pair.link.Carry(pair.nowNs, 0, packet, size);
        }
        if (const std::size_t size = pair.server.BuildPacket(pair.nowNs, packet, sizeof(packet))) {
            ASSERT_TRUE(packet[5] & kPacketSealed);
            pair.link.Carry(pair.nowNs, 1, packet, size);
        }
        pair.nowNs += 10 * kMs;
        pair.link.Deliver(pair.nowNs, [&](int direction, const Bytes& data) {
            (direction == 0 ? pair.server : pair.client).ReceiveDatagram(pair.nowNs, data.data(), data.size());
        });
        SConnectionMessage message;
        while (pair.server.PopDelivered(message))
            got.push_back(ReadLittleEndian32(message.payload.data()));
    }
    ASSERT_EQ(got.size(), kCount);
    for (std::uint32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(got[i], i);
    // Duplicates on the link meet the replay window.
    EXPECT_GT(pair.server.GetCounters().Dropped(ENetDrop::Seal), 0u);
    EXPECT_TRUE(pair.server.IsConnected());
    EXPECT_TRUE(pair.client.IsConnected());
}

// One genuine sealed packet from the client end, and what a forger makes of it.
class NetConnectionSealedHostile : public ::testing::Test {
protected:
    void SetUp() override
    {
        keys = MakeSealedKeys(2);
        // Starting at 50 gives the tests a known sequence, which the hand-made packets below copy.
        InitSealed(client, ENetDirection::ToClient, keys.client, 50);
        InitSealed(server, ENetDirection::ToServer, keys.server);
    }

    // Each packet carries one channel 2 message. It is not sent again and does not wait for
    // earlier ones, so what is delivered shows exactly which packets were taken.
    Bytes Build(std::uint32_t value)
    {
        const Bytes payload = Counter(value);
        EXPECT_TRUE(client.QueueChannel2(kChat, payload.data(), payload.size()));
        Bytes out(kMaxDatagramBytes);
        out.resize(client.BuildPacket(0, out.data(), out.size()));
        EXPECT_FALSE(out.empty());
        return out;
    }

    std::vector<std::uint32_t> Delivered()
    {
        std::vector<std::uint32_t> values;
        SConnectionMessage message;
        while (server.PopDelivered(message))
            values.push_back(ReadLittleEndian32(message.payload.data()));
        return values;
    }

    bool Feed(const Bytes& packet) { return server.ReceiveDatagram(0, packet.data(), packet.size()); }
    std::uint64_t Dropped(ENetDrop reason) const { return server.GetCounters().Dropped(reason); }

    SSealedKeys keys;
    CNetConnection client, server;
};

// A received packet is checked in stages: the CRC, then the session id, then the seal. Each case
// has to fail at its own stage, and the real packet must still be accepted after all of them.
TEST_F(NetConnectionSealedHostile, ForgedAndChangedPacketsAreDroppedTheGenuineOneIsTaken)
{
    const Bytes genuine = Build(7);
    // Changes one bit in a copy of the real packet. Computing the CRC again lets the copy pass
    // that first check and reach the later ones; without it the packet stops at the CRC.
    const auto flip = [&](std::size_t at, bool fixCrc) {
        Bytes copy = genuine;
        copy[at] ^= 0x10;
        if (fixCrc)
            RewriteGamePacketCrc(copy.data(), copy.size());
        return copy;
    };
    // The same body framed plain, as someone who guessed the session id would.
    Bytes plain(kMaxDatagramBytes);
    {
        std::uint8_t body[kMaxPacketBody];
        CPacketWriter writer(body, sizeof(body));
        const Bytes payload = Counter(7);
        SPacketMessage wire;
        wire.wireId = kChat;
        wire.payload = payload.data();
        wire.length = static_cast<std::uint16_t>(payload.size());
        ASSERT_TRUE(writer.Add(wire));
        SGamePacketHeader header;
        header.sessionId = kSealedSession;
        // The same sequence as the real packet, so the missing seal is what sets this one apart.
        header.sequence = 50;
        plain.resize(WriteGamePacket(header, writer.GetData(), writer.GetSize(), plain.data(), plain.size()));
    }
    // Sealed under the keys of another session.
    Bytes otherSession;
    {
        CNetConnection other;
        InitSealed(other, ENetDirection::ToClient, MakeSealedKeys(3).client, 50);
        const Bytes payload = Counter(7);
        ASSERT_TRUE(other.QueueChannel2(kChat, payload.data(), payload.size()));
        otherSession.resize(kMaxDatagramBytes);
        otherSession.resize(other.BuildPacket(0, otherSession.data(), otherSession.size()));
    }
    const std::size_t body = kGameHeaderBytes + 1;
    // The tag sits at the end of the packet, so the third byte from the end belongs to it.
    const std::size_t tag = genuine.size() - 3;
    struct Case {
        const char* name;
        Bytes packet;
        ENetDrop reason;
    };
    // The ack and sequence bytes are in the header, which travels unencrypted but is covered by
    // the seal, so a change there also fails it. The session id is compared earlier and has its
    // own reason.
    const Case cases[] = {
        {"a body byte", flip(body, true), ENetDrop::Seal},
        {"an ack byte", flip(12, true), ENetDrop::Seal},
        {"a sequence byte", flip(8, true), ENetDrop::Seal},
        {"a tag byte", flip(tag, true), ENetDrop::Seal},
        {"a body byte, CRC left", flip(body, false), ENetDrop::Crc},
        {"plain", plain, ENetDrop::Seal},
        {"another session's keys", otherSession, ENetDrop::Seal},
        {"another session id", flip(6, true), ENetDrop::Session},
    };
    for (const Case& c : cases) {
        // Several cases share the Seal reason, so each is measured against the count just before
        // it.
        const std::uint64_t before = server.GetCounters().Dropped(c.reason);
        EXPECT_FALSE(Feed(c.packet)) << c.name;
        EXPECT_EQ(server.GetCounters().Dropped(c.reason), before + 1) << c.name;
    }
    EXPECT_TRUE(Delivered().empty());
    // None of them spoiled the window for the genuine packet, which goes once.
    EXPECT_TRUE(Feed(genuine));
    EXPECT_FALSE(Feed(genuine)) << "replayed";
    EXPECT_EQ(Delivered(), (std::vector<std::uint32_t>{7}));
    EXPECT_TRUE(server.IsConnected());
}

TEST_F(NetConnectionSealedHostile, ReorderedWithinTheWindowIsTakenTooOldIsNot)
{
    std::vector<Bytes> packets;
    // All 300 packets are built before any is fed, so the test is free to choose the order of
    // arrival.
    for (std::uint32_t i = 0; i < 300; ++i)
        packets.push_back(Build(i));
    // The window on a sealed link is the same 256 sequences wide. After 299 arrives, 44 is 255
    // behind and just fits, while 43 falls out. Packet 298 is new and one behind, so it is taken.
    const struct {
        std::size_t index;
        bool taken;
    } order[] = {
        {10, true}, {5, true},   // reordered
        {5, false},              // replayed
        {299, true}, {44, true}, // 255 behind the newest
        {43, false},             // 256 behind
        {10, false}, {298, true},
    };
    std::vector<std::uint32_t> expected;
    for (const auto& step : order) {
        EXPECT_EQ(Feed(packets[step.index]), step.taken) << step.index;
        if (step.taken)
            expected.push_back(static_cast<std::uint32_t>(step.index));
    }
    // Channel 2 delivers in order of arrival, so the result is 10, 5, 299, 44, 298 and not sorted.
    EXPECT_EQ(Delivered(), expected);
}

// A DISCONNECT can only be written and accepted by an end that has session keys. Knowing the
// session id is not enough, so a third party cannot end the link with one.
TEST(NetConnectionSealed, DisconnectEndsThePeerOnlyWhenGenuine)
{
    const SSealedKeys keys = MakeSealedKeys(4);
    CNetConnection client, server, stranger, plainEnd;
    InitSealed(client, ENetDirection::ToClient, keys.client);
    InitSealed(server, ENetDirection::ToServer, keys.server);
    // Has the same session id and direction as the server and differs only in its keys.
    InitSealed(stranger, ENetDirection::ToServer, MakeSealedKeys(5).server);
    SConnectionSetup plainSetup;
    plainSetup.towards = ENetDirection::ToClient;
    plainSetup.sessionId = kSealedSession;
    ASSERT_TRUE(plainEnd.Init(plainSetup));
    std::uint8_t packet[kMaxDatagramBytes];
    EXPECT_EQ(plainEnd.BuildDisconnectPacket(packet, sizeof(packet)), 0u) << "no keys, no DISCONNECT";

    // A stranger's DISCONNECT for the same session id does not open.
    const std::size_t forged = stranger.BuildDisconnectPacket(packet, sizeof(packet));
    ASSERT_GT(forged, 0u);
    EXPECT_FALSE(client.ReceiveDatagram(0, packet, forged));
    EXPECT_FALSE(plainEnd.ReceiveDatagram(0, packet, forged)) << "an end without keys takes none";
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(plainEnd.IsConnected());

    // The server's copies, written after its own end went down: the first
    // ends the client, the rest find it down.
    server.Disconnect(ELeaveReason::Kicked);
    std::vector<Bytes> copies;
    // The packet is sent several times because it is not acked and any copy may be lost. One
    // arriving is enough.
    for (int i = 0; i < kDisconnectRepeats; ++i) {
        const std::size_t size = server.BuildDisconnectPacket(packet, sizeof(packet));
        ASSERT_GT(size, 0u);
        copies.emplace_back(packet, packet + size);
    }
    EXPECT_NE(copies[0], copies[1]) << "each copy has its own counter";
    // The second copy is fed first, as if the first had been delayed on the way.
    EXPECT_TRUE(client.ReceiveDatagram(0, copies[1].data(), copies[1].size()));
    EXPECT_FALSE(client.IsConnected());
    // The server went down as Kicked, yet the client records Shutdown.
    EXPECT_EQ(client.GetDisconnectReason(), ELeaveReason::Shutdown);
    // The copy is genuine, but the client is already down and takes no more packets.
    EXPECT_FALSE(client.ReceiveDatagram(0, copies[0].data(), copies[0].size()));
}

// A connection object can be used again for another peer, so keys from the earlier session must
// not stay behind.
TEST(NetConnectionSealed, InitForgetsTheKeys)
{
    CNetConnection connection;
    InitSealed(connection, ENetDirection::ToServer, MakeSealedKeys(6).server);
    EXPECT_TRUE(connection.IsSealed());
    SConnectionSetup setup;
    ASSERT_TRUE(connection.Init(setup));
    EXPECT_FALSE(connection.IsSealed());
    // IsSealed alone would pass if only a flag were cleared, so the key bytes themselves are
    // checked too.
    const SSessionKeys& left = connection.GetSeal().GetKeys();
    EXPECT_TRUE(std::all_of(std::begin(left.receiveKey), std::end(left.receiveKey), [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(left.sendKey), std::end(left.sendKey), [](std::uint8_t b) { return b == 0; }));
}

} // namespace
