// One end of a link fed arbitrary datagrams as if from its peer. The first
// byte sets it up: bit 0 a server end (else a client end), bit 1 writes the
// right CRC into each datagram first, so that the search reaches the
// connection behind the receive order, bit 2 resets the channels after every
// eighth datagram, bits 3-5 the clock step (10 ms times a power of two). The
// rest is split into datagrams before each packet tag ("BRAQ", "BRAX").
// After every datagram the end builds its packets, which a well-behaved peer
// must take, and its queues, windows and reassembly stay within their bounds.
#include "core/StringUtils.h"
#include "net/NetConnection.h"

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

bool IsTagAt(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    return size - at >= 4 && (std::memcmp(data + at, kGamePacketTag, 4) == 0 ||
                              std::memcmp(data + at, kControlPacketTag, 4) == 0);
}

void FixCrc(std::vector<std::uint8_t>& datagram)
{
    const std::size_t crcAt = datagram.size() >= 4 && datagram[3] == 'X' ? 8 : 22;
    if (datagram.size() < crcAt + 4)
        return;
    WriteLittleEndian32(datagram.data() + crcAt, 0);
    WriteLittleEndian32(datagram.data() + crcAt, Crc32(datagram.data(), datagram.size(), kCrc32Start));
}

void CheckBounds(const CNetConnection& connection)
{
    Check(connection.GetReliableQueued() <= kMaxReliableQueued);
    Check(connection.GetReliableQueuedBytes() <= kMaxReliableQueuedBytes);
    Check(connection.GetReliableBuffered() <= kReliableReceiveWindow);
    Check(connection.GetChannel2Queued() <= kMaxChannel2Queued);
    Check(connection.GetUnreliableQueued() <= kMaxUnreliableQueued);
    Check(connection.GetFragmentGroupsHeld() <= kMaxFragmentGroups);
    Check(connection.GetFragmentBytesHeld() <= kMaxFragmentGroups * kMaxFragments * kMaxFragmentPayload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t config = data[0];
    const bool serverEnd = (config & 1) != 0;
    const bool fixCrc = (config & 2) != 0;
    const bool resets = (config & 4) != 0;
    const std::int64_t stepNs = (10 * 1000000LL) << ((config >> 3) & 7);

    SConnectionSetup setup;
    setup.towards = serverEnd ? ENetDirection::ToServer : ENetDirection::ToClient;
    SConnectionSetup peerSetup;
    peerSetup.towards = serverEnd ? ENetDirection::ToClient : ENetDirection::ToServer;
    CNetConnection connection;
    CNetConnection peer;
    Check(connection.Init(setup) && peer.Init(peerSetup));

    const std::uint8_t logic = GetWireId(ENetMessage::LOGIC_COMMAND);
    const std::uint8_t command[] = {1, 0, 'o', 'k'};
    std::vector<std::uint8_t> packet(kMaxDatagramBytes);
    std::int64_t nowNs = 0;
    std::int64_t startNs = 0;
    std::uint16_t epoch = connection.GetEpoch();
    int datagrams = 0;

    const std::uint8_t* input = data + 1;
    const std::size_t inputSize = size - 1;
    std::size_t at = 0;
    while (at < inputSize) {
        std::size_t end = at + 1;
        while (end < inputSize && !IsTagAt(input, inputSize, end))
            ++end;
        std::vector<std::uint8_t> datagram(input + at, input + end);
        at = end;
        if (fixCrc)
            FixCrc(datagram);

        // Something of every kind waits, so that acks have records to name.
        if (connection.GetReliableQueued() < 200)
            connection.QueueReliable(logic, command, sizeof(command));
        if (serverEnd)
            connection.QueueUnreliable(GetWireId(ENetMessage::SERVER_SNAPSHOT), command, sizeof(command));
        else
            connection.QueueChannel2(GetWireId(ENetMessage::LOGIC_COMMAND_2), command, sizeof(command));

        const std::uint32_t builtBefore = connection.GetNextSequence();
        for (int i = 0; i < 3; ++i) {
            const std::size_t built = connection.BuildPacket(nowNs, packet.data(), packet.size());
            if (built == 0)
                break;
            Check(built <= kMaxDatagramBytes);
            // A peer that follows the protocol takes every packet this end writes.
            Check(peer.ReceiveDatagram(nowNs, packet.data(), built));
        }
        Check(static_cast<std::uint32_t>(connection.GetNextSequence() - builtBefore) <= 3u);

        connection.ReceiveDatagram(nowNs, datagram.data(), datagram.size());
        CheckBounds(connection);
        SConnectionMessage message;
        while (connection.PopDelivered(message))
            Check(IsNetMessageAccepted(message.wireId, setup.towards, message.payload.size()));
        while (peer.PopDelivered(message))
            Check(IsNetMessageAccepted(message.wireId, peerSetup.towards, message.payload.size()));
        // A round trip is never longer than the run.
        Check(connection.GetRoundTripTime() <= static_cast<std::uint64_t>((nowNs - startNs) / 1000000 + 1));

        if (resets && ++datagrams % 8 == 0) {
            connection.ResetChannels();
            Check(connection.GetEpoch() == static_cast<std::uint16_t>(epoch + 1));
            epoch = connection.GetEpoch();
            Check(connection.GetReliableQueued() == 0 && connection.GetReliableBuffered() == 0 &&
                  connection.GetFragmentGroupsHeld() == 0 && connection.GetChannel2Queued() == 0 &&
                  connection.GetUnreliableQueued() == 0);
            // The peer starts the new epoch too, or the ids would not line up.
            peer.ResetChannels();
        }
        nowNs += stepNs;
    }
    return 0;
}
