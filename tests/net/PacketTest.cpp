/*
 * Tests how packets are framed, checked and taken apart again. Helpers build a body from messages,
 * put a header before it and recompute the CRC by hand, so that the written bytes are held against
 * the layout itself. Good packets pass through CPacketReceiver and come back as messages from
 * CPacketReader, while spoiled ones must be dropped for one stated reason with no body delivered.
 * CPacketSender is tested for when it compresses and what it refuses, and CPacketWriter for
 * turning down messages a reader would not accept.
 */
#include "core/StringUtils.h"
#include "net/Packet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t Wire(ENetMessage kind) { return GetWireId(kind); }

// The message only points at the payload, so the vector has to live as long as the bytes are
// needed. The class bits keep their default; a test that wants a reliable message or a fragment
// sets them afterwards.
SPacketMessage Plain(ENetMessage kind, const Bytes& payload)
{
    SPacketMessage message;
    message.wireId = Wire(kind);
    message.payload = payload.data();
    message.length = static_cast<std::uint16_t>(payload.size());
    return message;
}

// Writes into a buffer of full capacity and then cuts it to what the writer used, so the size of
// the result is the size of the body on the wire.
Bytes MakeBody(std::initializer_list<SPacketMessage> messages, std::size_t capacity = kMaxDecodedBody)
{
    Bytes body(capacity);
    CPacketWriter writer(body.data(), body.size());
    for (const SPacketMessage& message : messages)
        EXPECT_TRUE(writer.Add(message));
    body.resize(writer.GetSize());
    return body;
}

// Snapshot-like bytes: runs of small, slowly changing values.
Bytes Pattern(std::size_t size)
{
    // Each run of 8 starts with a value from 40 to 44 followed by seven bytes from 0 to 4: 40 0 0
    // 0 0 0 0 0 41 1 1 and so on. It repeats after 40 bytes and therefore compresses well.
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i / 8) % 5 + (i % 8 == 0 ? 40 : 0));
    return bytes;
}

// Bytes that deflate cannot shrink, yet the same for the same seed. The top byte of the state is
// taken because the low bits of such a generator repeat after short periods.
Bytes Noise(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    for (std::uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(seed >> 24);
    }
    return bytes;
}

// Frames the body exactly as given: a compressed flag in the header does not compress anything, so
// the caller passes bytes that are already deflated. If the writer returns 0, the result is an
// empty vector.
Bytes Frame(const SGamePacketHeader& header, const Bytes& body)
{
    Bytes packet(kMaxDatagramBytes);
    packet.resize(WriteGamePacket(header, body.data(), body.size(), packet.data(), packet.size()));
    return packet;
}

// Recomputes the CRC the way the layout states it: the whole packet with
// the field zeroed, core's register stored as it ends.
void FixCrc(Bytes& packet)
{
    // The fourth letter of the tag tells the layouts apart: a game packet, BRAQ, has its CRC at
    // byte 22, a control packet, BRAX, at byte 8. A test that changes the tag must therefore not
    // call this afterwards.
    const std::size_t at = packet[3] == 'Q' ? 22 : 8;
    WriteLittleEndian32(packet.data() + at, 0);
    WriteLittleEndian32(packet.data() + at, Crc32(packet.data(), packet.size(), kCrc32Start));
}

// The output has no more room than the input, so this serves for bodies that really shrink, such
// as patterns and zeros.
Bytes Deflated(const Bytes& body)
{
    CPacketDeflater deflater;
    EXPECT_TRUE(deflater.Init());
    Bytes out(body.size());
    out.resize(deflater.Deflate(body.data(), body.size(), out.data(), out.size()));
    return out;
}

// Stops at the end of the body and at a bad message alike, so callers check the number of messages
// to know that the whole body was read. The payloads are pointers into the body.
std::vector<SPacketMessage> Walk(const std::uint8_t* body, std::size_t size, ENetDirection towards)
{
    std::vector<SPacketMessage> messages;
    CPacketReader reader(body, size, towards);
    SPacketMessage message;
    while (reader.Next(message) == EPacketWalk::Message)
        messages.push_back(message);
    return messages;
}

// The rules start out as for a packet to the client, with session 0 and not from the ring; tests
// change them as needed. The counters add up over all calls within one test.
struct PacketFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(receiver.Init());
        ASSERT_TRUE(sender.Init());
    }
    CPacketReceiver receiver;
    CPacketSender sender;
    SNetCounters counters;
    SReceivedPacket received;
    SReceiveRules toClient{ENetDirection::ToClient, 0, false};
};

using Packet = PacketFixture;

TEST_F(Packet, GamePacketRoundTripsHeaderAndMessages)
{
    const Bytes snapshot = Pattern(60);
    const Bytes logic = {7, 0, 1, 2, 3};
    const Bytes piece = Noise(30, 5);
    SPacketMessage reliable = Plain(ENetMessage::LOGIC_COMMAND, logic);
    reliable.classBits = kMessageReliable;
    reliable.messageId = 0xBEEF;
    // The last of three fragments: the index counts from 0 and has to stay below the count.
    SPacketMessage fragment = Plain(ENetMessage::SERVER_SNAPSHOT, piece);
    fragment.classBits = kMessageReliable | kMessageFragment;
    fragment.messageId = 9;
    fragment.fragmentGroup = 0x1234;
    fragment.fragmentIndex = 2;
    fragment.fragmentCount = 3;
    const Bytes body = MakeBody({Plain(ENetMessage::SERVER_SNAPSHOT, snapshot), reliable, fragment,
                                 Plain(ENetMessage::HIDE_CHALLENGE_WINDOWS, {})});
    // A plain message has 4 bytes of header. A reliable one adds 2 for its id, and a reliable
    // fragment 4 more for group, index and count, which gives 4, 6 and 10, and 119 bytes in total.
    ASSERT_EQ(body.size(), 4 + 60 + 6 + 5 + 10 + 30 + 4u);

    SGamePacketHeader header;
    // The bytes within these values differ or sit at the extremes, so a swapped byte order, a
    // mixed-up field or a lost top bit shows in the comparisons below.
    header.sessionId = 0xA55A;
    header.sequence = 0x01020304;
    header.ack = 0xFFFFFFFE;
    header.ackBits = 0x80000001;
    const Bytes packet = Frame(header, body);
    ASSERT_EQ(packet.size(), kGameHeaderBytes + body.size());
    EXPECT_EQ(std::string(packet.begin(), packet.begin() + 4), "BRAQ");
    EXPECT_EQ(packet[4], 1);
    EXPECT_EQ(packet[8], 0x04); // little-endian sequence
    // Comparing the whole packet after the CRC has been worked out again shows that the writer put
    // the right value in the right place and that nothing else differs.
    Bytes recomputed = packet;
    FixCrc(recomputed);
    EXPECT_EQ(recomputed, packet);

    // The receiver checks the session against the rules; with the fixture's 0 this packet would be
    // dropped.
    toClient.sessionId = 0xA55A;
    ASSERT_TRUE(receiver.Receive(packet.data(), packet.size(), toClient, counters, received));
    EXPECT_EQ(counters.TotalDropped(), 0u);
    EXPECT_EQ(received.kind, EPacketKind::Game);
    EXPECT_EQ(received.header.sequence, header.sequence);
    EXPECT_EQ(received.header.ack, header.ack);
    EXPECT_EQ(received.header.ackBits, header.ackBits);
    ASSERT_EQ(received.bodySize, body.size());

    const auto messages = Walk(received.body, received.bodySize, ENetDirection::ToClient);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(Bytes(messages[0].payload, messages[0].payload + messages[0].length), snapshot);
    EXPECT_EQ(messages[1].messageId, 0xBEEF);
    EXPECT_EQ(Bytes(messages[1].payload, messages[1].payload + messages[1].length), logic);
    EXPECT_EQ(messages[2].messageId, 9);
    EXPECT_EQ(messages[2].fragmentGroup, 0x1234);
    EXPECT_EQ(messages[2].fragmentIndex, 2);
    EXPECT_EQ(messages[2].fragmentCount, 3);
    EXPECT_EQ(Bytes(messages[2].payload, messages[2].payload + messages[2].length), piece);
    EXPECT_EQ(messages[3].wireId, Wire(ENetMessage::HIDE_CHALLENGE_WINDOWS));
    EXPECT_EQ(messages[3].length, 0);
}

TEST_F(Packet, LocalHelloIsTakenFromTheRingOnly)
{
    Bytes packet(kMaxDatagramBytes);
    packet.resize(WriteControlPacket(kControlLocalHello, nullptr, 0, packet.data(), packet.size()));
    ASSERT_EQ(packet.size(), kControlHeaderBytes);
    EXPECT_EQ(std::string(packet.begin(), packet.begin() + 4), "BRAX");
    Bytes recomputed = packet;
    FixCrc(recomputed);
    EXPECT_EQ(recomputed, packet);

    SReceiveRules ring{ENetDirection::ToServer, 0, true};
    ASSERT_TRUE(receiver.Receive(packet.data(), packet.size(), ring, counters, received));
    EXPECT_EQ(received.kind, EPacketKind::Control);
    EXPECT_EQ(received.controlKind, kControlLocalHello);
    EXPECT_EQ(received.bodySize, 0u);

    // The same bytes under rules that differ only in not coming from the ring: the packet is well
    // formed, so it falls under Kind and not under Size or Crc.
    SReceiveRules udp{ENetDirection::ToServer, 0, false};
    EXPECT_FALSE(receiver.Receive(packet.data(), packet.size(), udp, counters, received));
    EXPECT_EQ(counters.Dropped(ENetDrop::Kind), 1u);
    // Kinds not defined cannot be written either, nor a kind with a body of another size.
    EXPECT_EQ(WriteControlPacket(9, nullptr, 0, packet.data(), kMaxDatagramBytes), 0u);
    EXPECT_EQ(WriteControlPacket(3, nullptr, 0, packet.data(), kMaxDatagramBytes), 0u);
    EXPECT_EQ(WriteControlPacket(kControlLocalHello, packet.data(), 1, packet.data(), kMaxDatagramBytes), 0u);
}

// Each row spoils a good packet in one way; only its counter moves and
// nothing is delivered.
TEST_F(Packet, EveryRejectionIsCountedUnderItsReason)
{
    const Bytes payload = Pattern(40);
    const Bytes good = Frame({}, MakeBody({Plain(ENetMessage::SERVER_SNAPSHOT, payload)}));
    Bytes hello(kControlHeaderBytes);
    WriteControlPacket(kControlLocalHello, nullptr, 0, hello.data(), hello.size());

    // A packet whose body is as given, CRC fixed.
    const auto withBody = [](const Bytes& body, std::uint8_t flags) {
        // Builds the packet by hand so that bodies the writer would refuse can be framed. The
        // length and the body go in before FixCrc, because a stale CRC would end the check before
        // the body is looked at.
        Bytes packet(kGameHeaderBytes, 0);
        std::memcpy(packet.data(), "BRAQ", 4);
        packet[4] = 1;
        packet[5] = flags;
        WriteLittleEndian16(packet.data() + 20, static_cast<std::uint16_t>(body.size()));
        packet.insert(packet.end(), body.begin(), body.end());
        FixCrc(packet);
        return packet;
    };
    // The stated length and the number of bytes that follow are separate, so a message can claim
    // 20 bytes and bring 19.
    const auto message = [](std::uint8_t id, std::uint8_t classBits, std::uint16_t length, std::size_t actual) {
        Bytes body = {id, classBits, 0, 0};
        WriteLittleEndian16(body.data() + 2, length);
        body.resize(4 + actual, 0x11);
        return body;
    };
    // Zeros deflate to very little, so the packet stays small while its body inflates to one byte
    // beyond the limit.
    Bytes bomb(kMaxDecodedBody + 1, 0);
    // A CHAT message that covers the whole inflated body, one byte too many.
    WriteLittleEndian16(bomb.data(), 0);
    bomb[0] = Wire(ENetMessage::CHAT);
    // The message fills the body exactly and is valid in itself, which leaves the size of the
    // inflated body as the one reason to refuse it.
    WriteLittleEndian16(bomb.data() + 2, static_cast<std::uint16_t>(bomb.size() - 4));
    // A complete deflate stream with one byte after it: the stream ends well, but the body has not
    // been used up.
    Bytes trailing = Deflated(Pattern(300));
    trailing.push_back(0);

    struct SRow {
        const char* name;
        std::function<Bytes()> make;
        ENetDrop reason;
    };
    // A change that should reach a check behind the CRC is followed by FixCrc, in the row itself
    // or in withBody; without it the row would be counted under Crc. The rows for cut or oversized
    // packets and for the tag leave the CRC stale, which shows that those checks come earlier.
    const SRow rows[] = {
        {"short", [&] { return Bytes(good.begin(), good.begin() + 3); }, ENetDrop::Size},
        {"header cut", [&] { return Bytes(good.begin(), good.begin() + 25); }, ENetDrop::Size},
        {"above 1200", [&] { Bytes p = good; p.resize(kMaxDatagramBytes + 1); return p; }, ENetDrop::Size},
        {"tag", [&] { Bytes p = good; p[3] = 'Z'; return p; }, ENetDrop::Tag},
        {"version", [&] { Bytes p = good; p[4] = 2; FixCrc(p); return p; }, ENetDrop::Version},
        {"crc", [&] { Bytes p = good; p.back() ^= 1; return p; }, ENetDrop::Crc},
        {"length above size", [&] { Bytes p = good; p[20] += 1; FixCrc(p); return p; }, ENetDrop::Size},
        {"length below size", [&] { Bytes p = good; p[20] -= 1; FixCrc(p); return p; }, ENetDrop::Size},
        {"unknown flag", [&] { Bytes p = good; p[5] = 0x4; FixCrc(p); return p; }, ENetDrop::Flags},
        {"session", [&] { Bytes p = good; p[6] = 1; FixCrc(p); return p; }, ENetDrop::Session},
        {"sealed", [&] { Bytes p = good; p[5] = kPacketSealed; p.resize(p.size() + kSealTagBytes); FixCrc(p); return p; },
         ENetDrop::Seal},
        {"message overruns body", [&] { return withBody(message(Wire(ENetMessage::CHAT), 0, 20, 19), 0); },
         ENetDrop::Message},
        {"message header cut", [&] { return withBody({Wire(ENetMessage::CHAT), 0, 0}, 0); }, ENetDrop::Message},
        {"reliable id cut", [&] { return withBody(message(Wire(ENetMessage::CHAT), kMessageReliable, 0, 1), 0); },
         ENetDrop::Message},
        {"reserved id", [&] { return withBody(message(37, 0, 0, 0), 0); }, ENetDrop::Message},
        {"id 0", [&] { return withBody(message(0, 0, 0, 0), 0); }, ENetDrop::Message},
        {"class bits", [&] { return withBody(message(Wire(ENetMessage::CHAT), 0x4, 0, 0), 0); }, ENetDrop::Message},
        {"wrong direction", [&] { return withBody(message(Wire(ENetMessage::CLIENT_INPUT), 0, 0, 0), 0); },
         ENetDrop::Message},
        {"payload out of bounds", [&] { return withBody(message(Wire(ENetMessage::REWARD_GOLD), 0, 5, 5), 0); },
         ENetDrop::Message},
        {"fragment above 1140",
         [&] {
             // An otherwise valid fragment, index 0 of 1, with 1141 bytes of payload. The packet
             // still stays below the datagram limit, so it is the fragment's own limit that
             // refuses it.
             Bytes body = {Wire(ENetMessage::SERVER_SNAPSHOT), kMessageFragment, 0, 0, 0, 0, 0, 1};
             WriteLittleEndian16(body.data() + 2, kMaxFragmentPayload + 1);
             body.resize(body.size() + kMaxFragmentPayload + 1);
             return withBody(body, 0);
         },
         ENetDrop::Message},
        {"fragment index past count",
         [&] { return withBody({Wire(ENetMessage::SERVER_SNAPSHOT), kMessageFragment, 0, 0, 0, 0, 3, 3}, 0); },
         ENetDrop::Message},
        {"inflate bomb", [&] { return withBody(Deflated(bomb), kPacketCompressed); }, ENetDrop::Inflate},
        {"inflate garbage", [&] { return withBody(Noise(200, 3), kPacketCompressed); }, ENetDrop::Inflate},
        {"inflate cut", [&] { Bytes d = Deflated(Pattern(300)); d.pop_back(); return withBody(d, kPacketCompressed); },
         ENetDrop::Inflate},
        {"inflate trailing bytes", [&] { return withBody(trailing, kPacketCompressed); }, ENetDrop::Inflate},
        {"inflate empty", [&] { return withBody({}, kPacketCompressed); }, ENetDrop::Inflate},
        {"control unknown kind", [&] { Bytes p = hello; p[5] = 9; FixCrc(p); return p; }, ENetDrop::Kind},
        {"control body length",
         [&] { Bytes p = hello; p[6] = 2; p.resize(p.size() + 2); FixCrc(p); return p; }, ENetDrop::Size},
        {"control cut", [&] { return Bytes(hello.begin(), hello.begin() + 11); }, ENetDrop::Size},
    };
    // As on the ring, where the greeting is taken, so that the control rows reach their checks.
    toClient.fromRing = true;
    // Both starting packets have to pass under these rules; only then is a row's rejection due to
    // what the row changed.
    ASSERT_TRUE(receiver.Receive(good.data(), good.size(), toClient, counters, received));
    ASSERT_TRUE(receiver.Receive(hello.data(), hello.size(), toClient, counters, received));
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Bytes packet = row.make();
        // New counters for each row, so a total of 1 proves that no second reason was counted.
        SNetCounters rowCounters;
        SReceivedPacket out;
        // A leftover value, to show that a rejected packet clears the output and does not leave
        // the size of an earlier body behind.
        out.bodySize = 99;
        EXPECT_FALSE(receiver.Receive(packet.data(), packet.size(), toClient, rowCounters, out));
        EXPECT_EQ(rowCounters.Dropped(row.reason), 1u) << GetNetDropName(row.reason);
        EXPECT_EQ(rowCounters.TotalDropped(), 1u);
        EXPECT_EQ(out.body, nullptr);
        EXPECT_EQ(out.bodySize, 0u);
    }
    // The receiver still takes good packets after all that.
    EXPECT_TRUE(receiver.Receive(good.data(), good.size(), toClient, counters, received));
}

TEST_F(Packet, InflatedBodyMayFillSixteenKibibytes)
{
    // The largest body allowed, the counterpart of the inflate bomb above, which is one byte
    // longer. A single CHAT message covers it: 4 bytes of header and 16,380 of payload.
    Bytes body(kMaxDecodedBody, 0);
    body[0] = Wire(ENetMessage::CHAT);
    WriteLittleEndian16(body.data() + 2, static_cast<std::uint16_t>(body.size() - 4));
    const Bytes packet = Frame({kPacketCompressed}, Deflated(body));
    ASSERT_FALSE(packet.empty());
    ASSERT_TRUE(receiver.Receive(packet.data(), packet.size(), toClient, counters, received));
    EXPECT_EQ(Bytes(received.body, received.body + received.bodySize), body);

    // The sender compresses it too; one byte more it refuses.
    Bytes out(kMaxDatagramBytes);
    EXPECT_GT(sender.FrameGame({}, body.data(), body.size(), out.data(), out.size()), 0u);
    // One more zero would still compress into a small packet, so the refusal comes from the limit
    // on the inflated body and not from the datagram's size.
    body.push_back(0);
    EXPECT_EQ(sender.FrameGame({}, body.data(), body.size(), out.data(), out.size()), 0u);
}

TEST_F(Packet, BodiesAbove100BytesAreCompressedWhenThatIsSmaller)
{
    // The last field is what the sender is expected to decide. The noise cases are above 100 bytes
    // too, but deflate gains nothing on them, so they have to go out raw.
    struct SCase {
        const char* name;
        Bytes payload;
        bool compressed;
    };
    // A message header is 4 bytes: payloads of 96 and 97 make bodies of 100 and 101.
    const SCase cases[] = {
        {"100 bytes of pattern stay raw", Pattern(96), false},
        {"101 bytes of pattern shrink", Pattern(97), true},
        {"1100 bytes of pattern shrink", Pattern(1096), true},
        {"400 bytes of noise stay raw", Noise(396, 1), false},
        {"1150 bytes of noise stay raw", Noise(1146, 2), false},
    };
    Bytes out(kMaxDatagramBytes);
    // Many packets through the same streams: each reset must leave nothing behind.
    for (int round = 0; round < 3; ++round) {
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.name);
            const Bytes body = MakeBody({Plain(ENetMessage::SERVER_SNAPSHOT, c.payload)});
            SGamePacketHeader header;
            header.sequence = static_cast<std::uint32_t>(round);
            const std::size_t size = sender.FrameGame(header, body.data(), body.size(), out.data(), out.size());
            ASSERT_GT(size, 0u);
            // Byte 5 holds the flags. The size checks below go with it: a compressed packet must
            // really be smaller, and a raw one is exactly header plus body.
            EXPECT_EQ((out[5] & kPacketCompressed) != 0, c.compressed);
            if (c.compressed)
                EXPECT_LT(size, kGameHeaderBytes + body.size());
            else
                EXPECT_EQ(size, kGameHeaderBytes + body.size());
            // The buffer keeps its full length from case to case, so the size returned by the
            // sender is passed on and not the size of the vector.
            ASSERT_TRUE(receiver.Receive(out.data(), size, toClient, counters, received));
            EXPECT_EQ(received.header.sequence, header.sequence);
            EXPECT_EQ(Bytes(received.body, received.body + received.bodySize), body);
        }
    }
    // A raw body that does not fit in a packet is refused, not cut.
    const Bytes tooBig = MakeBody({Plain(ENetMessage::SERVER_SNAPSHOT, Noise(1160, 4))});
    // Noise cannot be saved by compression. This body has 1164 bytes, while the 1150 of the last
    // case above still went through, so the limit for raw bodies lies between the two.
    EXPECT_EQ(sender.FrameGame({}, tooBig.data(), tooBig.size(), out.data(), out.size()), 0u);
    EXPECT_EQ(counters.TotalDropped(), 0u);
}

TEST(PacketWriter, RefusesWhatAReaderWouldReject)
{
    const Bytes four(4, 1);
    const Bytes big(kMaxFragmentPayload + 1, 2);
    struct SRow {
        const char* name;
        SPacketMessage message;
    };
    // Each message below starts as a valid CHAT and is spoiled in one respect, so a refusal can be
    // traced to that one rule.
    SPacketMessage reserved = Plain(ENetMessage::CHAT, four);
    reserved.wireId = 37;
    SPacketMessage zero = Plain(ENetMessage::CHAT, four);
    zero.wireId = 0;
    SPacketMessage classBits = Plain(ENetMessage::CHAT, four);
    classBits.classBits = 0x8;
    SPacketMessage badIndex = Plain(ENetMessage::CHAT, four);
    badIndex.classBits = kMessageFragment;
    // Index 1 of 1 is just past the end, since the index counts from 0.
    badIndex.fragmentIndex = 1;
    badIndex.fragmentCount = 1;
    SPacketMessage bigFragment = Plain(ENetMessage::CHAT, big);
    bigFragment.classBits = kMessageFragment;
    // With index 0 of 2 the numbering is valid, which leaves the payload of 1141 bytes as the one
    // thing wrong.
    bigFragment.fragmentCount = 2;
    SPacketMessage noPayload = Plain(ENetMessage::CHAT, four);
    // The length stays at 4, so the message promises bytes that it does not have.
    noPayload.payload = nullptr;
    const SRow rows[] = {
        {"reserved id", reserved},
        {"id 0", zero},
        {"class bits", classBits},
        {"fragment index", badIndex},
        {"fragment above 1140", bigFragment},
        {"below the kind's bounds", Plain(ENetMessage::REWARD_XP, Bytes(3, 0))},
        {"above the kind's bounds", Plain(ENetMessage::REWARD_XP, Bytes(5, 0))},
        {"no payload", noPayload},
    };
    // A fill value that shows any write: after all the refusals the buffer must be untouched,
    // without even a part of a message header in it.
    Bytes buffer(64, 0xEE);
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.name);
        CPacketWriter writer(buffer.data(), buffer.size());
        EXPECT_FALSE(writer.Add(row.message));
        EXPECT_EQ(writer.GetSize(), 0u);
    }
    EXPECT_EQ(buffer, Bytes(64, 0xEE));

    // Fills to the byte, then refuses the next.
    CPacketWriter writer(buffer.data(), 16);
    // Two messages of 4 + 4 bytes use up the 16 exactly. REWARD_XP takes 4 bytes of payload,
    // between the 3 and the 5 refused above.
    EXPECT_TRUE(writer.Add(Plain(ENetMessage::REWARD_XP, four)));
    EXPECT_TRUE(writer.Add(Plain(ENetMessage::CHAT, four)));
    EXPECT_EQ(writer.GetFree(), 0u);
    // Even a message without payload needs 4 bytes for its header, and none are left.
    EXPECT_FALSE(writer.Add(Plain(ENetMessage::END_OF_DEMO, {})));
    EXPECT_EQ(Walk(writer.GetData(), writer.GetSize(), ENetDirection::ToClient).size(), 2u);
    // A reader past a bad message stays bad.
    buffer[4 + 4 + 1] = 0x4;
    // The changed byte 9 is the class bits of the second message, which starts at byte 8. The
    // first message is still delivered, because the reader checks each one as it comes to it.
    CPacketReader reader(buffer.data(), 16, ENetDirection::ToClient);
    SPacketMessage message;
    EXPECT_EQ(reader.Next(message), EPacketWalk::Message);
    EXPECT_EQ(reader.Next(message), EPacketWalk::Bad);
    EXPECT_EQ(reader.Next(message), EPacketWalk::Bad);
}

} // namespace
