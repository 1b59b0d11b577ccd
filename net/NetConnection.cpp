/*
 * Carries messages between two ends over datagrams that may be lost, repeated or reordered. The
 * Queue methods store outgoing messages, BuildPacket packs them and FramePacket records what each
 * packet carried, so that a later ack can remove reliable messages from their queue.
 * ReceiveDatagram checks a packet completely before it changes sequence or message state, then
 * applies its acks and sorts its messages into the delivered queue for PopDelivered. Reliable
 * messages ride in packet after packet until acked; channel 2 and unreliable pieces leave their
 * queues once packed. Init must succeed before packets can be built or taken, and Receive and Send
 * drive the rest from the caller's clock.
 */
#include "net/NetConnection.h"

#include "net/LogicSocket.h"

#include <algorithm>

namespace {

constexpr std::size_t kReliableHeaderBytes = 6;   // wire id, class, length, id
constexpr std::size_t kUnreliableHeaderBytes = 4; // wire id, class, length

// True when id lies 1 to 32767 steps before expected, counted modulo 65536. With expected 2, id
// 65535 is 3 behind; with expected 65535, id 2 is 65533 behind, which counts as ahead.
bool IsIdBehind(std::uint16_t id, std::uint16_t expected)
{
    return static_cast<std::uint16_t>(expected - id) != 0 && static_cast<std::uint16_t>(expected - id) < 0x8000u;
}

} // namespace

const char* GetLeaveReasonName(ELeaveReason reason)
{
    switch (reason) {
    case ELeaveReason::Shutdown: return "shutdown";
    case ELeaveReason::Kicked: return "kicked";
    case ELeaveReason::Timeout: return "timeout";
    case ELeaveReason::Overflow: return "overflow";
    }
    // Reached by a value outside the enumerators, such as one cast from a byte.
    return "unknown";
}

bool CNetConnection::Init(const SConnectionSetup& newSetup)
{
    // Runs first because it marks the connection as up; a stream that fails to start then takes
    // that back. Without working streams the connection refuses to build or take packets.
    InitQueues(newSetup);
    streamsReady = sender.Init() && receiver.Init();
    if (!streamsReady)
        connected = false;
    return streamsReady;
}

void CNetConnection::InitQueues(const SConnectionSetup& newSetup)
{
    setup = newSetup;
    // Keys from an earlier session go too, so new ones must be set after this call.
    seal.Clear();
    streamsReady = false;
    connected = true;
    disconnectReason = ELeaveReason::Shutdown;
    counters = {};
    nextSequence = setup.firstSequence;
    for (SSentRecord& record : sent)
        record = {};
    anyReceived = false;
    ackPending = false;
    newestReceived = 0;
    receivedSequence.fill(0);
    receivedValid.fill(false);
    clockStarted = false;
    lastSendNs = 0;
    lastValidNs = 0;
    peerPollsSeen = false;
    peerPolls = 0;
    peerPollNs = 0;
    peerNoteNs = 0;
    haveRtt = false;
    rttMs = 0.0;
    nextReliableId = 0;
    reliableQueue.clear();
    reliableBytes = 0;
    nextExpectedId = 0;
    for (SReliableIn& slot : reliableIn)
        slot = {};
    reliableInBytes = 0;
    channel2Queue.clear();
    channel2Dropped = 0;
    unreliableQueue.clear();
    nextFragmentGroup = 0;
    for (SFragmentGroup& group : fragmentGroups)
        group = {};
    fragmentAge = 0;
    // -1 stands for no send yet. A 0 could equal the caller's first clock value and hold back the
    // first reliable messages.
    reliableSentNs = -1;
    delivered.clear();
    epoch = 0;
    // Scratch space that the packet writers fill. BuildPacket and BuildLeavePacket share it, so
    // its contents last just until the next packet is built.
    body.assign(kMaxPacketBody, 0);
}

void CNetConnection::Disconnect(ELeaveReason reason)
{
    if (!connected)
        return;
    connected = false;
    disconnectReason = reason;
}

bool CNetConnection::QueueReliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    // A reliable message must fit into one packet with its header, since it is not split. A larger
    // one would block the queue behind it for good.
    if (!connected || size > kMaxPacketBody - kReliableHeaderBytes || (size > 0 && !bytes))
        return false;
    ENetMessage kind;
    if (!GetNetMessageFromWireId(wireId, kind))
        return false;
    if (reliableQueue.size() >= kMaxReliableQueued || reliableBytes + size > kMaxReliableQueuedBytes) {
        // It could never be delivered; holding more would only grow memory.
        Disconnect(ELeaveReason::Overflow);
        return false;
    }
    SReliableOut out;
    // Ids run on without gaps through the queue, and AckRecord relies on that to turn an id into
    // an index. They wrap from 65535 to 0.
    out.id = nextReliableId++;
    out.message.wireId = wireId;
    out.message.payload.assign(bytes, bytes + size);
    reliableBytes += size;
    reliableQueue.push_back(std::move(out));
    return true;
}

bool CNetConnection::QueueChannel2(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    if (!connected || size > kMaxPacketBody - kUnreliableHeaderBytes || (size > 0 && !bytes))
        return false;
    ENetMessage kind;
    if (!GetNetMessageFromWireId(wireId, kind))
        return false;
    // A full queue gives up its oldest message rather than the new one, and the connection stays
    // up, unlike with reliable messages.
    if (channel2Queue.size() >= kMaxChannel2Queued) {
        channel2Queue.pop_front();
        ++channel2Dropped;
    }
    SConnectionMessage message;
    message.wireId = wireId;
    message.payload.assign(bytes, bytes + size);
    channel2Queue.push_back(std::move(message));
    return true;
}

bool CNetConnection::QueueUnreliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size)
{
    if (!connected || size > kMaxUnreliableBytes || (size > 0 && !bytes))
        return false;
    // setup.towards is the direction this end receives, so outgoing messages are checked against
    // the opposite one. The size tested is that of the whole message, before it is split.
    if (!IsNetMessageAccepted(wireId, setup.towards == ENetDirection::ToServer ? ENetDirection::ToClient
                                                                                : ENetDirection::ToServer,
                              size))
        return false;
    std::vector<SPiece> pieces;
    if (size <= kMaxPacketBody - kUnreliableHeaderBytes) {
        SPiece piece;
        piece.wireId = wireId;
        piece.payload.assign(bytes, bytes + size);
        pieces.push_back(std::move(piece));
    } else {
        // Rounds up: a message of three full fragment payloads and one byte gives four pieces, the
        // last holding one byte.
        const std::size_t count = (size + kMaxFragmentPayload - 1) / kMaxFragmentPayload;
        // The pieces share this number so that the receiver can gather them. It wraps at 65536, by
        // which time old groups are expected to be gone.
        const std::uint16_t group = nextFragmentGroup++;
        for (std::size_t i = 0; i < count; ++i) {
            SPiece piece;
            piece.wireId = wireId;
            piece.classBits = kMessageFragment;
            piece.group = group;
            piece.index = static_cast<std::uint8_t>(i);
            piece.count = static_cast<std::uint8_t>(count);
            const std::size_t at = i * kMaxFragmentPayload;
            const std::size_t length = std::min(kMaxFragmentPayload, size - at);
            piece.payload.assign(bytes + at, bytes + at + length);
            pieces.push_back(std::move(piece));
        }
    }
    for (SPiece& piece : pieces) {
        // Dropping the oldest piece can leave its group incomplete at the receiver, where the
        // unfinished group stays until a newer one needs its slot.
        if (unreliableQueue.size() >= kMaxUnreliableQueued)
            unreliableQueue.pop_front();
        unreliableQueue.push_back(std::move(piece));
    }
    return true;
}

std::size_t CNetConnection::BuildPacket(std::int64_t nowNs, std::uint8_t* out, std::size_t capacity)
{
    // CheckTimeout also starts the connection's clock on the first call, so it has to run before
    // lastSendNs is used below.
    if (!streamsReady || !CheckTimeout(nowNs) || capacity < kMaxDatagramBytes)
        return 0;
    CPacketWriter writer(body.data(), body.size());
    std::vector<std::uint16_t> carried;
    std::size_t carriedUpTo = 0; // the queue up to here goes out in this packet (or went before)
    // Oldest first; the first that does not fit waits for the next packet.
    for (const SReliableOut& message : reliableQueue) {
        // Reliable messages go into one packet per clock value. Send builds several packets with
        // the same nowNs, and without this test each of them would repeat the whole unacked queue.
        if (reliableSentNs == nowNs)
            break;
        // Acked out of turn and waiting for the front to leave. It is not sent again but still
        // counted, so that carriedUpTo stays an index into the queue.
        if (message.acked) {
            ++carriedUpTo;
            continue;
        }
        SPacketMessage wire;
        wire.wireId = message.message.wireId;
        wire.classBits = kMessageReliable;
        wire.messageId = message.id;
        wire.payload = message.message.payload.data();
        wire.length = static_cast<std::uint16_t>(message.message.payload.size());
        // Stops instead of trying a smaller message further back. That keeps the carried messages
        // together at the front, which TakeUnsentReliable depends on.
        if (!writer.Add(wire))
            break;
        carried.push_back(message.id);
        ++carriedUpTo;
    }
    // Channel 2 after channel 0, in order, each message once.
    std::size_t channel2Taken = 0;
    for (const SConnectionMessage& message : channel2Queue) {
        SPacketMessage wire;
        wire.wireId = message.wireId;
        wire.payload = message.payload.data();
        wire.length = static_cast<std::uint16_t>(message.payload.size());
        if (!writer.Add(wire))
            break;
        ++channel2Taken;
    }
    // Unreliable pieces last, in order, each once.
    std::size_t unreliableTaken = 0;
    for (const SPiece& piece : unreliableQueue) {
        SPacketMessage wire;
        wire.wireId = piece.wireId;
        wire.classBits = piece.classBits;
        wire.fragmentGroup = piece.group;
        wire.fragmentIndex = piece.index;
        wire.fragmentCount = piece.count;
        wire.payload = piece.payload.data();
        wire.length = static_cast<std::uint16_t>(piece.payload.size());
        if (!writer.Add(wire))
            break;
        ++unreliableTaken;
    }
    // With nothing to say, a packet still goes out after this interval, so that the peer does not
    // take the silence for a timeout.
    const bool keepAlive = nowNs - lastSendNs >= kKeepAliveNs;
    if (carried.empty() && channel2Taken == 0 && unreliableTaken == 0 && !ackPending && !keepAlive)
        return 0;
    // Read now because the list is moved into the sent record by the next call.
    const bool anyReliable = !carried.empty();
    const std::size_t size = FramePacket(nowNs, writer, std::move(carried), out, capacity);
    if (size == 0)
        return 0;
    // The queues change after framing has succeeded; a failed packet loses nothing. From here on
    // these messages have ids the peer may have seen, so they can no longer be taken back or
    // renumbered.
    for (std::size_t i = 0; i < carriedUpTo; ++i)
        reliableQueue[i].carried = true;
    channel2Queue.erase(channel2Queue.begin(), channel2Queue.begin() + static_cast<std::ptrdiff_t>(channel2Taken));
    unreliableQueue.erase(unreliableQueue.begin(),
                          unreliableQueue.begin() + static_cast<std::ptrdiff_t>(unreliableTaken));
    if (anyReliable)
        reliableSentNs = nowNs;
    return size;
}

std::size_t CNetConnection::FramePacket(std::int64_t nowNs, const CPacketWriter& writer,
                                        std::vector<std::uint16_t>&& carried, std::uint8_t* out,
                                        std::size_t capacity)
{
    SGamePacketHeader header;
    header.sessionId = setup.sessionId;
    header.sequence = nextSequence;
    // Until a first packet has arrived there is no sequence to acknowledge, and the reserved pair
    // tells ApplyAcks at the other end to skip it.
    if (anyReceived) {
        header.ack = newestReceived;
        header.ackBits = GetAckBits();
    } else {
        header.ack = kNoAck;
        header.ackBits = kNoAckBits;
    }
    std::size_t size = sender.FrameGame(header, writer.GetData(), writer.GetSize(), out, capacity);
    if (size != 0)
        TapPacket(EPacketTapPoint::Framed,
                  setup.towards == ENetDirection::ToServer ? ENetDirection::ToClient : ENetDirection::ToServer, out,
                  size);
    // Sealed after the tap, which therefore sees the plain packet. The size returned by the seal
    // replaces the framed one, and that is what goes into the record.
    if (size != 0 && seal.HasKeys())
        size = seal.Seal(out, size, capacity);
    if (size == 0)
        return 0;
    // Overwrites the record of the packet kSentPacketWindow sequences earlier. If that one was not
    // acked yet, its reliable messages are confirmed through a later packet that carried them
    // again.
    SSentRecord& record = sent[nextSequence % kSentPacketWindow];
    record.inUse = true;
    record.acked = false;
    record.sequence = nextSequence;
    record.sendNs = nowNs;
    record.size = static_cast<std::uint16_t>(size);
    record.reliableIds = std::move(carried);
    // A sequence is used up once the packet is complete, so a framing or sealing failure leaves no
    // gap.
    ++nextSequence;
    // The header just written holds the current acks, whatever else the packet carries.
    ackPending = false;
    lastSendNs = nowNs;
    return size;
}

std::size_t CNetConnection::BuildLeavePacket(std::int64_t nowNs, ELeaveReason reason, std::uint8_t* out,
                                             std::size_t capacity)
{
    // Only the end that receives traffic towards the server, the server itself, sends this
    // message. The connected flag is not tested, so the reason can still go out after Disconnect,
    // when BuildPacket already returns 0.
    if (!streamsReady || setup.towards != ENetDirection::ToServer || capacity < kMaxDatagramBytes)
        return 0;
    const std::uint8_t reasonByte = static_cast<std::uint8_t>(reason);
    SPacketMessage wire;
    wire.wireId = GetWireId(ENetMessage::SERVER_LEAVE);
    wire.payload = &reasonByte;
    wire.length = 1;
    CPacketWriter writer(body.data(), body.size());
    if (!writer.Add(wire))
        return 0;
    // The message travels alone and unreliably, with no reliable ids to record; the queues stay as
    // they are.
    return FramePacket(nowNs, writer, {}, out, capacity);
}

std::size_t CNetConnection::BuildDisconnectPacket(std::uint8_t* out, std::size_t capacity)
{
    std::uint8_t disconnect[kDisconnectBytes];
    // A control packet uses no sequence number and carries no acks, so neither the streams nor the
    // sent records are involved.
    if (!WriteDisconnectBody(seal, setup.sessionId, disconnect))
        return 0;
    return WriteControlPacket(kControlDisconnect, disconnect, sizeof(disconnect), out, capacity);
}

bool CNetConnection::TakeUnsentReliable(SConnectionMessage& out)
{
    // A front that was carried may have reached the peer, so its id is fixed. Otherwise the queue
    // can be renumbered: with ids 5, 6 and 7 unsent, taking 5 leaves 5 and 6, and the next new
    // message gets 7.
    if (reliableQueue.empty() || reliableQueue.front().carried)
        return false;
    // Packets carry the oldest first, so none of the queue went out: the
    // ids that follow move down one and the receiver sees no gap.
    reliableBytes -= reliableQueue.front().message.payload.size();
    out = std::move(reliableQueue.front().message);
    out.reliable = true;
    reliableQueue.pop_front();
    for (SReliableOut& message : reliableQueue)
        --message.id;
    --nextReliableId;
    return true;
}

bool CNetConnection::TakeUnsentChannel2(SConnectionMessage& out)
{
    // Channel 2 leaves its queue when sent: what waits never went out.
    if (channel2Queue.empty())
        return false;
    out = std::move(channel2Queue.front());
    channel2Queue.pop_front();
    return true;
}

// Restarts the message channels while packet sequences, the received window, round trip time and
// keys carry on. The other end must restart as well: if it still expected id 40, it would take the
// new ids from 0 as already delivered and discard them.
void CNetConnection::ResetChannels()
{
    // Records of packets in flight forget their messages: the same ids
    // start again from 0 and must not be taken as acked.
    for (SSentRecord& record : sent)
        record.reliableIds.clear();
    nextReliableId = 0;
    reliableQueue.clear();
    reliableBytes = 0;
    nextExpectedId = 0;
    for (SReliableIn& slot : reliableIn)
        slot = {};
    reliableInBytes = 0;
    channel2Queue.clear();
    unreliableQueue.clear();
    for (SFragmentGroup& group : fragmentGroups)
        group = {};
    delivered.clear();
    reliableSentNs = -1;
    // Counts the resets since InitQueues.
    ++epoch;
}

bool CNetConnection::CheckTimeout(std::int64_t nowNs)
{
    if (!connected)
        return false;
    // The first call starts both timers, so the time between Init and the first use does not count
    // as silence.
    if (!clockStarted) {
        clockStarted = true;
        lastSendNs = nowNs;
        lastValidNs = nowNs;
    }
    // Silence is measured from the last packet that passed the checks in ReceiveDatagram; rejected
    // datagrams do not extend it.
    if (nowNs - lastValidNs >= kConnectionTimeoutNs)
        Disconnect(ELeaveReason::Timeout);
    return connected;
}

// Keeps the timeout from running while a peer on the ring has stopped polling. As soon as its poll
// count changes the marks restart and the silence counts as usual.
void CNetConnection::NotePeerPolls(std::int64_t nowNs, std::uint64_t polls)
{
    if (!peerPollsSeen || polls != peerPolls) {
        peerPollsSeen = true;
        peerPolls = polls;
        peerPollNs = nowNs;
        peerNoteNs = nowNs;
        return;
    }
    // The span since the last note that lies past the peer's held mark moves
    // the silence's start on by as much (never past now).
    const std::int64_t heldFrom = std::max(peerNoteNs, peerPollNs + kPeerHeldNs);
    // Before the clock has started there is no silence to move, and CheckTimeout will set the mark
    // itself.
    if (clockStarted && nowNs > heldFrom)
        lastValidNs = std::min(nowNs, lastValidNs + (nowNs - heldFrom));
    peerNoteNs = std::max(peerNoteNs, nowNs);
}

bool CNetConnection::IsNewSequence(std::uint32_t sequence, ENetDrop& why) const
{
    // The first packet sets the starting point, whatever its sequence.
    if (!anyReceived)
        return true;
    if (IsSequenceAfter(sequence, newestReceived))
        return true;
    // The unsigned difference holds across the wrap: with newest 2, sequence 0xFFFFFFFE is 4
    // behind.
    const std::uint32_t behind = newestReceived - sequence;
    if (behind == 0) {
        why = ENetDrop::Duplicate;
        return false;
    }
    // 256 behind would share the newest's slot.
    if (behind >= kReceivedPacketWindow) {
        why = ENetDrop::Stale;
        return false;
    }
    const std::uint32_t slot = sequence % kReceivedPacketWindow;
    // Both tests are needed because a slot can still hold an older sequence. Sequences 44 and 300
    // share slot 44, so finding 44 there does not make 300 a duplicate.
    if (receivedValid[slot] && receivedSequence[slot] == sequence) {
        why = ENetDrop::Duplicate;
        return false;
    }
    return true;
}

// Walks the whole body once without changing anything. A packet that fails is neither recorded nor
// acked, so none of its messages are taken and its sequence stays open.
bool CNetConnection::CheckBody(const SReceivedPacket& packet, ENetDrop& why) const
{
    CPacketReader reader(packet.body, packet.bodySize, setup.towards);
    SPacketMessage message;
    EPacketWalk walk;
    // Starts from what is buffered already, then adds this packet's new reliable messages to see
    // whether the total would stay within the limit.
    std::size_t wouldHold = reliableInBytes;
    while ((walk = reader.Next(message)) == EPacketWalk::Message) {
        if (message.classBits & kMessageFragment) {
            // Fragments are unreliable only: one marked reliable would be
            // taken whole, past its kind's bounds.
            if (message.classBits & kMessageReliable) {
                why = ENetDrop::FragmentReliable;
                return false;
            }
            // TakeFragment uses the count for its bit mask and its loop over the pieces without
            // testing it again.
            if (message.fragmentCount > kMaxFragments) {
                why = ENetDrop::FragmentCount;
                return false;
            }
            continue;
        }
        if (!(message.classBits & kMessageReliable))
            continue;
        // Delivered before; normal when the peer has not seen the ack yet, so the packet stays
        // valid and TakeReliable skips the message.
        if (IsIdBehind(message.messageId, nextExpectedId))
            continue;
        // The distance holds across the wrap: expecting 65534, id 1 is 3 ahead. Ids a full window
        // ahead would share a slot with a message still awaited.
        const std::uint16_t ahead = static_cast<std::uint16_t>(message.messageId - nextExpectedId);
        if (ahead >= kReliableReceiveWindow) {
            why = ENetDrop::ReliableAhead;
            return false;
        }
        // Everything held and new here is still in the sender's queue, whose
        // bytes are bounded the same; the run that completes is counted too.
        if (!reliableIn[message.messageId % kReliableReceiveWindow].present)
            wouldHold += message.length;
        if (wouldHold > kMaxReliableBufferedBytes) {
            why = ENetDrop::ReorderFull;
            return false;
        }
    }
    // The walk can also end on a message that cannot be read, and then the readable ones before it
    // are refused as well.
    if (walk == EPacketWalk::Bad) {
        why = ENetDrop::Message;
        return false;
    }
    return true;
}

void CNetConnection::RecordReceived(std::uint32_t sequence)
{
    // A late packet fills its own slot but leaves the newest sequence where it is, so the acks do
    // not move back.
    if (!anyReceived || IsSequenceAfter(sequence, newestReceived)) {
        newestReceived = sequence;
        anyReceived = true;
    }
    const std::uint32_t slot = sequence % kReceivedPacketWindow;
    receivedSequence[slot] = sequence;
    receivedValid[slot] = true;
}

std::uint32_t CNetConnection::GetAckBits() const
{
    std::uint32_t bits = 0;
    for (std::uint32_t i = 0; i < 32; ++i) {
        // Bit i stands for the packet i + 1 before the newest. With newest 100 and packets 99 and
        // 97 received, bits 0 and 2 are set, which gives 5.
        const std::uint32_t sequence = newestReceived - 1 - i;
        const std::uint32_t slot = sequence % kReceivedPacketWindow;
        if (receivedValid[slot] && receivedSequence[slot] == sequence)
            bits |= 1u << i;
    }
    return bits;
}

void CNetConnection::ApplyAcks(std::int64_t nowNs, std::uint32_t ack, std::uint32_t ackBits)
{
    // Both values together mean that the peer has received nothing yet.
    if (ack == kNoAck && ackBits == kNoAckBits)
        return;
    // Only records still in the window match; an ack far ahead or behind
    // names none and is ignored.
    for (std::uint32_t i = 0; i <= 32; ++i) {
        // Step 0 is the ack itself and has no bit; step i reads bit i - 1, matching GetAckBits. An
        // ack of 100 with bits 5 confirms 100, 99 and 97.
        if (i > 0 && !(ackBits & (1u << (i - 1))))
            continue;
        const std::uint32_t sequence = ack - i;
        SSentRecord& record = sent[sequence % kSentPacketWindow];
        // The slot may belong to a newer packet by now, so the sequence must match. The acked test
        // makes a packet count once, though its ack is repeated in many headers.
        if (record.inUse && !record.acked && record.sequence == sequence)
            AckRecord(nowNs, record);
    }
    // Acked messages leave the queue; the rest ride again.
    while (!reliableQueue.empty() && reliableQueue.front().acked) {
        // Removal is from the front, so with 10, 11 and 12 queued and 11 acked nothing leaves.
        // Once 10 is acked both go, and until then their bytes count against the queue's limit.
        reliableBytes -= reliableQueue.front().message.payload.size();
        reliableQueue.pop_front();
    }
}

void CNetConnection::AckRecord(std::int64_t nowNs, SSentRecord& record)
{
    record.acked = true;
    // A time before the sending counts as 0 rather than as a negative round trip.
    const double sampleMs = static_cast<double>(std::max<std::int64_t>(0, nowNs - record.sendNs)) / 1.0e6;
    if (!haveRtt) {
        rttMs = sampleMs;
        haveRtt = true;
    } else {
        // Moves a tenth of the way to the new sample, so one slow packet barely shows: at 50 ms, a
        // sample of 100 ms gives 55.
        rttMs += (sampleMs - rttMs) * 0.1;
    }
    if (reliableQueue.empty())
        return;
    const std::uint16_t oldest = reliableQueue.front().id;
    for (std::uint16_t id : record.reliableIds) {
        // The distance from the front is the index, as ids have no gaps. An id that has already
        // left wraps to a large number, such as 9 against oldest 10 giving 65535, and fails the
        // size test.
        const std::uint16_t index = static_cast<std::uint16_t>(id - oldest);
        if (index < reliableQueue.size())
            reliableQueue[index].acked = true;
    }
}

std::uint32_t CNetConnection::GetRoundTripTime() const
{
    if (setup.local || !haveRtt)
        return 0;
    // Adding a half rounds to the nearest millisecond: 54.6 becomes 55.
    return static_cast<std::uint32_t>(rttMs + 0.5);
}

std::size_t CNetConnection::GetReliableBuffered() const
{
    std::size_t count = 0;
    for (const SReliableIn& slot : reliableIn)
        count += slot.present ? 1 : 0;
    return count;
}

bool CNetConnection::ReceiveDatagram(std::int64_t nowNs, const std::uint8_t* data, std::size_t size)
{
    if (!connected || !streamsReady)
        return false;
    SReceiveRules rules;
    rules.towards = setup.towards;
    rules.sessionId = setup.sessionId;
    rules.fromRing = setup.fromRing;
    SReceivedPacket packet;
    // The seal is passed on once keys are set; before that packets are received unsealed.
    if (!receiver.Receive(data, size, rules, counters, packet, seal.HasKeys() ? &seal : nullptr))
        return false;
    if (packet.kind == EPacketKind::Control) {
        if (packet.controlKind != kControlDisconnect) {
            counters.Drop(ENetDrop::Kind);
            return false;
        }
        // A disconnect ends the connection only if its body matches this session under the keys.
        // Without keys it is counted as a seal drop and the connection goes on.
        if (!seal.HasKeys() || !CheckDisconnectBody(seal, setup.sessionId, packet.body)) {
            counters.Drop(ENetDrop::Seal);
            return false;
        }
        Disconnect(ELeaveReason::Shutdown);
        return true;
    }
    ENetDrop why = ENetDrop::Message;
    // Both checks leave the connection unchanged, and a repeated or stale packet is turned away
    // before its body is walked.
    if (!IsNewSequence(packet.header.sequence, why) || !CheckBody(packet, why)) {
        counters.Drop(why);
        return false;
    }

    RecordReceived(packet.header.sequence);
    // A packet may arrive before the first CheckTimeout. Starting the clock here also sets
    // lastSendNs, from which the keep-alive is counted.
    if (!clockStarted)
        CheckTimeout(nowNs);
    lastValidNs = std::max(lastValidNs, nowNs);
    // A packet of messages wants an ack soon; an empty one (an ack itself)
    // does not, or two idle ends would answer each other forever.
    if (packet.bodySize > 0)
        ackPending = true;
    ApplyAcks(nowNs, packet.header.ack, packet.header.ackBits);

    CPacketReader reader(packet.body, packet.bodySize, setup.towards);
    SPacketMessage message;
    // CheckBody has walked the same bytes, so this second pass can take messages as they come
    // without having to undo any.
    while (reader.Next(message) == EPacketWalk::Message) {
        if (message.classBits & kMessageReliable) {
            TakeReliable(message.messageId, message.wireId, message.payload, message.length);
        } else if (message.classBits & kMessageFragment) {
            TakeFragment(message);
        } else {
            // Delivered in order of arrival. A packet that was overtaken is still accepted, so its
            // unreliable messages can come out after newer ones.
            SConnectionMessage out;
            out.wireId = message.wireId;
            out.payload.assign(message.payload, message.payload + message.length);
            delivered.push_back(std::move(out));
        }
    }
    return true;
}

void CNetConnection::TakeReliable(std::uint16_t id, std::uint8_t wireId, const std::uint8_t* payload,
                                  std::uint16_t length)
{
    if (IsIdBehind(id, nextExpectedId))
        return; // delivered already
    // CheckBody limited the id to the window, so a filled slot here holds this same message and
    // not another one.
    SReliableIn& slot = reliableIn[id % kReliableReceiveWindow];
    if (slot.present)
        return; // buffered already
    slot.present = true;
    slot.id = id;
    slot.message.wireId = wireId;
    slot.message.reliable = true;
    slot.message.payload.assign(payload, payload + length);
    reliableInBytes += length;
    // Deliver the run that is now complete.
    while (true) {
        SReliableIn& next = reliableIn[nextExpectedId % kReliableReceiveWindow];
        // With 5 expected, message 6 waits in its slot and the loop stops at once. When 5 arrives
        // both are delivered, in order, and 7 is expected next.
        if (!next.present || next.id != nextExpectedId)
            break;
        // Subtracted before the move, which takes the payload and its size away.
        reliableInBytes -= next.message.payload.size();
        delivered.push_back(std::move(next.message));
        next = {};
        ++nextExpectedId;
    }
}

void CNetConnection::TakeFragment(const SPacketMessage& message)
{
    SFragmentGroup* slot = nullptr;
    for (SFragmentGroup& group : fragmentGroups) {
        if (group.inUse && group.group == message.fragmentGroup)
            slot = &group;
    }
    // The first piece to arrive fixed the count and the wire id of the group.
    if (slot && (slot->count != message.fragmentCount || slot->wireId != message.wireId)) {
        // A group may not change shape: it is dropped whole.
        *slot = {};
        return;
    }
    if (!slot) {
        // A free slot, else the oldest group gives way.
        for (SFragmentGroup& group : fragmentGroups) {
            if (!group.inUse) {
                slot = &group;
                break;
            }
            // Ages are handed out in rising order, so the lowest one belongs to the group that
            // began first. Its pieces are lost; being unreliable, they are not sent again.
            if (!slot || group.age < slot->age)
                slot = &group;
        }
        *slot = {};
        slot->inUse = true;
        slot->group = message.fragmentGroup;
        slot->wireId = message.wireId;
        slot->count = message.fragmentCount;
        slot->age = fragmentAge++;
    }
    const std::uint32_t bit = 1u << message.fragmentIndex;
    // A repeated piece changes nothing; the first copy stays.
    if (slot->received & bit)
        return;
    slot->received |= bit;
    slot->pieces[message.fragmentIndex].assign(message.payload, message.payload + message.length);
    // Complete when the lowest count bits are set: three pieces need 7, in whichever order they
    // arrived.
    if (slot->received != (1u << slot->count) - 1u)
        return;
    SConnectionMessage whole;
    whole.wireId = slot->wireId;
    // Joined by index rather than by arrival, which restores the original byte order.
    for (std::size_t i = 0; i < slot->count; ++i)
        whole.payload.insert(whole.payload.end(), slot->pieces[i].begin(), slot->pieces[i].end());
    // The total length is known only now, so the size rule for this kind of message is applied to
    // the joined payload. A refused message is dropped without a counter.
    const bool accepted = IsNetMessageAccepted(whole.wireId, setup.towards, whole.payload.size());
    *slot = {};
    if (accepted)
        delivered.push_back(std::move(whole));
}

std::size_t CNetConnection::GetFragmentGroupsHeld() const
{
    std::size_t count = 0;
    for (const SFragmentGroup& group : fragmentGroups)
        count += group.inUse ? 1 : 0;
    return count;
}

std::size_t CNetConnection::GetFragmentBytesHeld() const
{
    std::size_t bytes = 0;
    for (const SFragmentGroup& group : fragmentGroups) {
        // Free slots add nothing, since a slot is emptied when its group ends.
        for (const std::vector<std::uint8_t>& piece : group.pieces)
            bytes += piece.size();
    }
    return bytes;
}

bool CNetConnection::PopDelivered(SConnectionMessage& out)
{
    // The connected flag plays no part, so messages that arrived before a disconnect can still be
    // fetched.
    if (delivered.empty())
        return false;
    out = std::move(delivered.front());
    delivered.pop_front();
    return true;
}

void CNetConnection::Receive(std::int64_t nowNs, CLogicSocket& socket, SNetAddress* lastFrom)
{
    std::uint8_t buffer[kReceiveBufferBytes];
    std::size_t size = 0;
    SNetAddress from;
    if (!connected)
        return;
    // Drained before the silence is judged: a long frame of this end leaves
    // the peer's packets waiting in the socket, and they count.
    while (socket.Receive(buffer, sizeof(buffer), size, from)) {
        // lastFrom changes for accepted datagrams alone, so stray traffic on the socket leaves it
        // at the last address that spoke for this connection.
        if (ReceiveDatagram(nowNs, buffer, size) && lastFrom)
            *lastFrom = from;
    }
    std::uint64_t polls = 0;
    // Comes before the timeout check, so that time in which a ring peer did not poll is taken off
    // the silence first. On UDP there is no such count.
    if (socket.GetPeerPolls(polls))
        NotePeerPolls(nowNs, polls);
    CheckTimeout(nowNs);
}

void CNetConnection::Send(std::int64_t nowNs, CLogicSocket& socket, const SNetAddress& to)
{
    // Further packets only while channel 2 or unreliable pieces still wait.
    std::uint8_t packet[kMaxDatagramBytes];
    for (int i = 0; i < kMaxPacketsPerSend; ++i) {
        if (i > 0 && channel2Queue.empty() && unreliableQueue.empty())
            break;
        const std::size_t size = BuildPacket(nowNs, packet, sizeof(packet));
        if (size == 0)
            break;
        // The result is not used. A packet that did not get out is treated like a lost one: its
        // reliable messages ride again in a later packet, the others are gone.
        socket.Send(to, packet, size);
    }
}

void CNetConnection::SendLeave(std::int64_t nowNs, ELeaveReason reason, CLogicSocket& socket, const SNetAddress& to)
{
    std::uint8_t packet[kMaxDatagramBytes];
    if (const std::size_t size = BuildLeavePacket(nowNs, reason, packet, sizeof(packet)))
        socket.Send(to, packet, size);
}

void CNetConnection::SendDisconnect(CLogicSocket& socket, const SNetAddress& to)
{
    // Holds exactly one control packet, header and body, unlike the full datagram buffers used for
    // game packets.
    std::uint8_t packet[kControlHeaderBytes + kDisconnectBytes];
    // Nothing acknowledges a disconnect, so it is sent kDisconnectRepeats times. One arrival is
    // enough, as the peer is then disconnected and ignores the repeats.
    for (int i = 0; i < kDisconnectRepeats; ++i)
        if (const std::size_t size = BuildDisconnectPacket(packet, sizeof(packet)))
            socket.Send(to, packet, size);
}
