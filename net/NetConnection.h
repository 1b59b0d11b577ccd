#pragma once
// One end of a link: packet sequences with acks and ack bits, the round
// trip, channel 0's reliable ordered messages and channel 2's unreliable
// ones. The connection works on
// datagrams and a clock handed in (monotonic nanoseconds), so tests drive it
// over any link; Send and Receive pump it through a socket.
//
// Each packet carries the newest sequence received and 32 ack bits (bit i:
// ack - 1 - i received). Every unacked reliable message rides again on each
// packet until a packet that carried it is acked, so a lost packet costs no
// timer. Every received byte is outside input: hostile sequences, acks and
// message ids are bounded before they index anything.

#include "game/session/NetMessage.h"
#include "net/Handshake.h"
#include "net/NetAddress.h"
#include "net/Packet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class CLogicSocket;

inline constexpr std::uint32_t kSentPacketWindow = 256;
// A packet is taken while it is less than this many behind the newest: the
// newest and the 255 before it, as the sealed link's replay window.
inline constexpr std::uint32_t kReceivedPacketWindow = 256;
inline constexpr std::size_t kMaxReliableQueued = 256;
inline constexpr std::size_t kMaxReliableQueuedBytes = 64 * 1024;
inline constexpr std::uint16_t kReliableReceiveWindow = 256;
// What a receiver holds out of order: never more than a sender may have
// unacked, so an honest peer never meets it.
inline constexpr std::size_t kMaxReliableBufferedBytes = kMaxReliableQueuedBytes;
// Channel 2 is unreliable: beyond this many waiting, the oldest is dropped.
inline constexpr std::size_t kMaxChannel2Queued = 256;
// An empty packet goes when nothing was sent for this long; a link without a
// valid packet for the time-out ends.
inline constexpr std::int64_t kKeepAliveNs = 100 * 1000000LL;
inline constexpr std::int64_t kConnectionTimeoutNs = 10 * 1000000000LL;
// A peer in this process that has not polled its end for this long is held
// (a long frame, a long step): the rest of its silence is not a lost link.
inline constexpr std::int64_t kPeerHeldNs = 1000 * 1000000LL;
// Unreliable messages (snapshots, inputs) larger than a packet go as up to
// 16 fragments; a receiver holds at most 4 groups in flight.
inline constexpr std::size_t kMaxFragments = 16;
inline constexpr std::size_t kMaxFragmentGroups = 4;
inline constexpr std::size_t kMaxUnreliableBytes = kMaxFragments * kMaxFragmentPayload;
inline constexpr std::size_t kMaxUnreliableQueued = 64; // pieces; beyond, the oldest is dropped
// The most packets one Send writes: a whole fragmented message and some.
inline constexpr int kMaxPacketsPerSend = 20;
// A side that has received nothing yet sends this ack and these bits; the
// receiver ignores them. A real ack of the same value is then ignored once,
// which costs a resend and nothing else.
inline constexpr std::uint32_t kNoAck = 0;
inline constexpr std::uint32_t kNoAckBits = 0xFFFFFFFFu;

// Wrap-safe: whether sequence a comes after b (their difference mod 2^32
// below 2^31).
inline bool IsSequenceAfter(std::uint32_t a, std::uint32_t b)
{
    return a != b && static_cast<std::uint32_t>(a - b) < 0x80000000u;
}

// SERVER_LEAVE's reason byte.
enum class ELeaveReason : std::uint8_t { Shutdown = 0, Kicked = 1, Timeout = 2, Overflow = 3 };
const char* GetLeaveReasonName(ELeaveReason reason);

struct SConnectionMessage {
    std::uint8_t wireId = 0;
    bool reliable = false;
    std::vector<std::uint8_t> payload;
};

struct SConnectionSetup {
    // The direction this end receives in: a server end takes ToServer.
    ENetDirection towards = ENetDirection::ToServer;
    std::uint16_t sessionId = 0;
    std::uint32_t firstSequence = 1;
    bool local = false; // an in-process link: its round trip counts as 0
    bool fromRing = false;
};

class CNetConnection {
public:
    bool Init(const SConnectionSetup& setup);
    // Only the queues, without the packet streams (whose deflate state is the
    // costly part): messages wait, nothing is built or taken until Init.
    void InitQueues(const SConnectionSetup& setup);

    // Channel 0. False when the message can never go (larger than a packet
    // holds, or breaks its kind's bounds) or the link is down. A full queue
    // ends the link with reason Overflow.
    bool QueueReliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);

    // Channel 2: unreliable, sent once, after channel 0 in each packet, so a
    // burst never delays or displaces reliable messages. False when the
    // message can never go or the link is down.
    bool QueueChannel2(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);

    // Unreliable, after both channels, sent once; above one packet it is
    // split into fragments and delivered only whole. False when it is larger
    // than 16 fragments, breaks its kind's bounds, or the link is down.
    bool QueueUnreliable(std::uint8_t wireId, const std::uint8_t* bytes, std::size_t size);

    // Builds the next packet into out (capacity at least kMaxDatagramBytes):
    // its size, or 0 when there is nothing to send or the link is down. An
    // idle link gets an empty packet every 100 ms. The first call starts the
    // clocks of the keep-alive and the time-out.
    std::size_t BuildPacket(std::int64_t nowNs, std::uint8_t* out, std::size_t capacity);
    // Takes one datagram; false when it was dropped (bad, stale, duplicate,
    // a reliable id beyond the window, or more held out of order than the
    // bound), each drop counted under its reason.
    bool ReceiveDatagram(std::int64_t nowNs, const std::uint8_t* data, std::size_t size);
    // Delivered messages, reliable ones in order and exactly once.
    bool PopDelivered(SConnectionMessage& out);

    // Take back, oldest first, a message that no packet has carried yet;
    // false when there is none (or the oldest went out already). For an owner
    // that reads its queues without a link.
    bool TakeUnsentReliable(SConnectionMessage& out);
    bool TakeUnsentChannel2(SConnectionMessage& out);

    // A server end's last packet: SERVER_LEAVE with the reason and nothing
    // else, written also when the link is already down (an overflow ends it
    // before the peer is told). Its size, or 0.
    std::size_t BuildLeavePacket(std::int64_t nowNs, ELeaveReason reason, std::uint8_t* out, std::size_t capacity);

    // The session's keys, once the handshake accepted it: from then on every
    // packet this end builds is sealed, and every game packet it takes must
    // be sealed, open, and be new to the replay window. Init forgets them.
    void SetSessionKeys(const SSessionKeys& keys) { seal.SetKeys(keys); }
    void ForgetSessionKeys() { seal.Clear(); }
    bool IsSealed() const { return seal.HasKeys(); }
    const CPacketSeal& GetSeal() const { return seal; }
    // A sealed session's DISCONNECT (each call its own counter), written also
    // when the link is already down; its size, or 0 without keys. A genuine
    // one received ends the link with reason Shutdown.
    std::size_t BuildDisconnectPacket(std::uint8_t* out, std::size_t capacity);

    // Pump: drains the socket into ReceiveDatagram; builds and writes what is
    // queued this step.
    // lastFrom, when given, takes the sender of the last packet taken.
    void Receive(std::int64_t nowNs, CLogicSocket& socket, SNetAddress* lastFrom = nullptr);
    void Send(std::int64_t nowNs, CLogicSocket& socket, const SNetAddress& to);
    void SendLeave(std::int64_t nowNs, ELeaveReason reason, CLogicSocket& socket, const SNetAddress& to);
    // DISCONNECT three times, so one lost copy does not leave the peer to
    // its time-out.
    void SendDisconnect(CLogicSocket& socket, const SNetAddress& to);

    // Empties both reliable windows, the reassembly groups and every queue
    // and starts a new epoch. Packet sequences go on; an ack of a packet
    // sent before acks nothing of the new epoch.
    void ResetChannels();
    std::uint16_t GetEpoch() const { return epoch; }

    // Ends the link with reason Timeout after 10 s without a valid packet;
    // BuildPacket and Receive check it too (Receive once the socket is
    // drained: what waited there is no silence). Whether the link is still up.
    bool CheckTimeout(std::int64_t nowNs);
    // The peer's poll count, where this end can see it (the ring's other end
    // in this process), before each check: the time the peer spends held
    // past kPeerHeldNs does not count towards the time-out. A peer that
    // polls and says nothing still times out.
    void NotePeerPolls(std::int64_t nowNs, std::uint64_t polls);

    // The smoothed round trip in whole milliseconds; 0 for a local link.
    std::uint32_t GetRoundTripTime() const;
    bool IsConnected() const { return connected; }
    ELeaveReason GetDisconnectReason() const { return disconnectReason; }
    void Disconnect(ELeaveReason reason);

    std::uint32_t GetNextSequence() const { return nextSequence; }
    std::uint32_t GetNewestReceived() const { return newestReceived; }
    std::size_t GetReliableQueued() const { return reliableQueue.size(); }
    std::size_t GetReliableQueuedBytes() const { return reliableBytes; }
    std::size_t GetReliableBuffered() const;
    std::size_t GetReliableBufferedBytes() const { return reliableInBytes; }
    std::size_t GetChannel2Queued() const { return channel2Queue.size(); }
    std::uint64_t GetChannel2Dropped() const { return channel2Dropped; }
    std::size_t GetUnreliableQueued() const { return unreliableQueue.size(); }
    // Reassembly held: groups in flight and their bytes.
    std::size_t GetFragmentGroupsHeld() const;
    std::size_t GetFragmentBytesHeld() const;
    const SNetCounters& GetCounters() const { return counters; }

private:
    struct SSentRecord {
        bool inUse = false;
        bool acked = false;
        std::uint32_t sequence = 0;
        std::int64_t sendNs = 0;
        std::uint16_t size = 0;
        std::vector<std::uint16_t> reliableIds;
    };
    struct SReliableOut {
        std::uint16_t id = 0;
        bool acked = false;
        bool carried = false; // some packet held it
        SConnectionMessage message;
    };
    struct SPiece {
        std::uint8_t wireId = 0;
        std::uint8_t classBits = 0;
        std::uint16_t group = 0;
        std::uint8_t index = 0;
        std::uint8_t count = 0;
        std::vector<std::uint8_t> payload;
    };
    struct SFragmentGroup {
        bool inUse = false;
        std::uint16_t group = 0;
        std::uint8_t wireId = 0;
        std::uint8_t count = 0;
        std::uint32_t received = 0; // bit per index
        std::uint64_t age = 0;      // which group to evict first
        std::array<std::vector<std::uint8_t>, kMaxFragments> pieces;
    };
    struct SReliableIn {
        bool present = false;
        std::uint16_t id = 0;
        SConnectionMessage message;
    };

    // Whether a packet of this sequence is new; else why it is not.
    bool IsNewSequence(std::uint32_t sequence, ENetDrop& why) const;
    // The walk before anything is taken: fragments, reliable ids and what
    // the reorder buffer would hold must all be within bounds.
    bool CheckBody(const SReceivedPacket& packet, ENetDrop& why) const;
    void RecordReceived(std::uint32_t sequence);
    std::uint32_t GetAckBits() const;
    void ApplyAcks(std::int64_t nowNs, std::uint32_t ack, std::uint32_t ackBits);
    void AckRecord(std::int64_t nowNs, SSentRecord& record);
    void TakeFragment(const SPacketMessage& message);
    // Frames a body into out and records the packet; its size, or 0.
    std::size_t FramePacket(std::int64_t nowNs, const CPacketWriter& writer, std::vector<std::uint16_t>&& carried,
                            std::uint8_t* out, std::size_t capacity);
    void TakeReliable(std::uint16_t id, std::uint8_t wireId, const std::uint8_t* payload, std::uint16_t length);

    SConnectionSetup setup;
    CPacketSeal seal;
    bool connected = false;
    bool streamsReady = false;
    ELeaveReason disconnectReason = ELeaveReason::Shutdown;
    CPacketSender sender;
    CPacketReceiver receiver;
    SNetCounters counters;

    std::uint32_t nextSequence = 1;
    std::array<SSentRecord, kSentPacketWindow> sent;

    bool anyReceived = false;
    bool ackPending = false; // something arrived that no packet has acked yet
    std::uint32_t newestReceived = 0;
    // The sequence held by each slot, and whether the slot holds one.
    std::array<std::uint32_t, kReceivedPacketWindow> receivedSequence{};
    std::array<bool, kReceivedPacketWindow> receivedValid{};

    bool clockStarted = false;
    std::int64_t lastSendNs = 0;
    std::int64_t lastValidNs = 0;
    bool peerPollsSeen = false;
    std::uint64_t peerPolls = 0;
    std::int64_t peerPollNs = 0; // when the count last moved
    std::int64_t peerNoteNs = 0; // the last note

    bool haveRtt = false;
    double rttMs = 0.0;

    std::uint16_t nextReliableId = 0;
    std::deque<SReliableOut> reliableQueue;
    std::size_t reliableBytes = 0;
    std::uint16_t nextExpectedId = 0;
    std::array<SReliableIn, kReliableReceiveWindow> reliableIn;
    std::size_t reliableInBytes = 0; // payload bytes held out of order

    std::deque<SConnectionMessage> channel2Queue;
    std::uint64_t channel2Dropped = 0;

    std::deque<SPiece> unreliableQueue;
    std::uint16_t nextFragmentGroup = 0;
    std::array<SFragmentGroup, kMaxFragmentGroups> fragmentGroups;
    std::uint64_t fragmentAge = 0;
    // Reliable messages go once per step: further packets of the same step
    // leave their room to what follows.
    std::int64_t reliableSentNs = -1;

    std::deque<SConnectionMessage> delivered;
    std::vector<std::uint8_t> body;
    std::uint16_t epoch = 0;
};
