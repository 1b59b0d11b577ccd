// Datagrams as a socket hands them over, through the whole receive order and
// the message walk. The first byte picks the receiver: bit 0 a server (else a
// client), bit 1 the in-process ring (else UDP), bit 2 writes the right CRC
// into the datagram first, so that the search reaches the checks behind it;
// the rest is the datagram.
// A packet is either dropped under exactly one reason or taken with a body
// whose every message lies within it and within its bounds, and a taken body
// framed again reads back the same.
#include "core/StringUtils.h"
#include "net/Packet.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct SState {
    CPacketReceiver receiver;
    CPacketReceiver again;
    CPacketSender sender;
    std::vector<std::uint8_t> packet = std::vector<std::uint8_t>(kMaxDatagramBytes);
    SState() { Check(receiver.Init() && again.Init() && sender.Init()); }
};

// Every message of a body lies inside it; a walk ends at its last byte.
void CheckWalk(const std::uint8_t* body, std::size_t size, ENetDirection towards, bool mustBeGood)
{
    CPacketReader reader(body, size, towards);
    SPacketMessage message;
    EPacketWalk step;
    std::size_t covered = 0;
    while ((step = reader.Next(message)) == EPacketWalk::Message) {
        Check(message.payload >= body && message.payload + message.length <= body + size);
        covered = static_cast<std::size_t>(message.payload - body) + message.length;
        if (message.classBits & kMessageFragment)
            Check(message.length <= kMaxFragmentPayload && message.fragmentIndex < message.fragmentCount);
        else
            Check(IsNetMessageAccepted(message.wireId, towards, message.length));
    }
    Check(step == EPacketWalk::End || !mustBeGood);
    if (step == EPacketWalk::End)
        Check(covered == size);
    Check(CPacketReader::Validate(body, size, towards) == (step == EPacketWalk::End));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SState state;
    if (size < 1)
        return 0;
    SReceiveRules rules;
    rules.towards = (data[0] & 1) ? ENetDirection::ToServer : ENetDirection::ToClient;
    rules.fromRing = (data[0] & 2) != 0;
    std::vector<std::uint8_t> copy(data + 1, data + size);
    const std::uint8_t* datagram = copy.data();
    const std::size_t datagramSize = copy.size();
    if ((data[0] & 4) && datagramSize >= 4) {
        const std::size_t crcAt = copy[3] == 'X' ? 8 : 22;
        if (datagramSize >= crcAt + 4) {
            WriteLittleEndian32(copy.data() + crcAt, 0);
            WriteLittleEndian32(copy.data() + crcAt, Crc32(copy.data(), copy.size(), kCrc32Start));
        }
    }

    // The walk alone over arbitrary bytes.
    CheckWalk(datagram, datagramSize, rules.towards, false);

    SNetCounters counters;
    SReceivedPacket out;
    const bool taken = state.receiver.Receive(datagram, datagramSize, rules, counters, out);
    Check(counters.TotalDropped() == (taken ? 0u : 1u));
    if (!taken) {
        Check(out.body == nullptr && out.bodySize == 0);
        return 0;
    }
    if (out.kind == EPacketKind::Control) {
        std::size_t expected = 0;
        Check(GetControlBodySize(out.controlKind, expected) && out.bodySize == expected);
        Check(out.controlKind != kControlLocalHello || rules.fromRing);
        return 0;
    }
    Check(out.bodySize <= kMaxDecodedBody);
    CheckWalk(out.body, out.bodySize, rules.towards, true);

    // Framed again, through the deflater when it pays, the body reads back the same.
    const std::vector<std::uint8_t> body(out.body, out.body + out.bodySize);
    const std::size_t framed =
        state.sender.FrameGame(out.header, body.data(), body.size(), state.packet.data(), state.packet.size());
    if (body.size() <= kMaxPacketBody)
        Check(framed > 0);
    if (framed == 0)
        return 0;
    SReceivedPacket back;
    Check(state.again.Receive(state.packet.data(), framed, rules, counters, back));
    Check(back.bodySize == body.size() && (body.empty() || std::memcmp(back.body, body.data(), body.size()) == 0));
    Check(back.header.sequence == out.header.sequence && back.header.ack == out.header.ack &&
          back.header.ackBits == out.header.ackBits);
    return 0;
}
