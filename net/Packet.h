#pragma once
// Packet framing, little-endian throughout (docs/net-protocol.md).
//   Game packet "BRAQ": version, flags, session id, sequence, ack, ack bits,
//   body length, CRC-32, body (a run of messages, maybe deflated).
//   Control packet "BRAX": version, kind, body length, CRC-32, body of the
//   kind's fixed size.
// The CRC is core's register (start 0xFFFFFFFF, stored as it ends) over the
// whole packet with the CRC field zeroed. Every received byte is outside
// input: the receive order checks sizes, then the CRC, before any field is
// trusted, and drops a bad packet whole, counting why.

#include "game/session/NetMessage.h"
#include "net/PacketCompression.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Limits. A datagram is at most 1200 bytes, on the in-process ring too.
inline constexpr std::size_t kMaxDatagramBytes = 1200;
// The receive path asks for one byte more: a datagram that fills it was cut.
inline constexpr std::size_t kReceiveBufferBytes = kMaxDatagramBytes + 1;
inline constexpr std::size_t kGameHeaderBytes = 26;
inline constexpr std::size_t kControlHeaderBytes = 12;
inline constexpr std::size_t kSealTagBytes = 16;
inline constexpr std::size_t kMaxPacketBody = kMaxDatagramBytes - kGameHeaderBytes - kSealTagBytes; // 1158
inline constexpr std::size_t kMaxDecodedBody = 16 * 1024;
inline constexpr std::size_t kMaxFragmentPayload = 1140;
// Bodies of at most this many bytes go out raw.
inline constexpr std::size_t kCompressAboveBytes = 100;

inline constexpr std::uint8_t kPacketVersion = 1;
inline constexpr std::uint8_t kGamePacketTag[4] = {'B', 'R', 'A', 'Q'};
inline constexpr std::uint8_t kControlPacketTag[4] = {'B', 'R', 'A', 'X'};

// Game packet flags.
inline constexpr std::uint8_t kPacketCompressed = 0x1;
inline constexpr std::uint8_t kPacketSealed = 0x2;

// Control kinds: 1-7 the handshake (net/Handshake.h), 8 the in-process greeting.
inline constexpr std::uint8_t kControlLocalHello = 8;

// Message class bits.
inline constexpr std::uint8_t kMessageReliable = 0x1;
inline constexpr std::uint8_t kMessageFragment = 0x2;

// Why a packet was dropped. The first group is the receive order's, the
// second the sockets', the third a connection's.
enum class ENetDrop : std::uint8_t {
    Size,      // too short or long, or a length that disagrees with the size
    Tag,       // neither "BRAQ" nor "BRAX"
    Version,
    Crc,
    Flags,     // unknown flag bits
    Kind,      // a control kind unknown, or not taken on this socket
    Session,   // no connection of that session id
    Seal,      // sealed without a key, not opening, a replay, or plain where a seal is due
    Inflate,   // damaged deflate stream, or more than 16 KiB inflated
    Message,   // a message that breaks its bounds or overruns the body
    Oversize,  // a datagram above 1200 bytes, dropped unread
    Loss,      // simulated loss, or a full in-process ring
    QueueFull, // the simulated delay queue was full
    SendError, // the system refused the datagram
    Stale,            // a sequence 256 or more behind the newest
    Duplicate,        // a sequence taken already
    FragmentCount,    // a fragment of a group above 16 pieces
    FragmentReliable, // a fragment marked reliable
    ReliableAhead,    // a reliable id 256 or more ahead of the next expected
    ReorderFull,      // more out of order than an honest sender can have in flight
    COUNT,
};
const char* GetNetDropName(ENetDrop reason);

// What the online debug page shows of one socket.
struct SNetCounters {
    std::uint64_t packetsIn = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t packetsOut = 0;
    std::uint64_t bytesOut = 0;
    std::uint64_t drops[static_cast<int>(ENetDrop::COUNT)] = {};

    void Drop(ENetDrop reason) { ++drops[static_cast<int>(reason)]; }
    std::uint64_t Dropped(ENetDrop reason) const { return drops[static_cast<int>(reason)]; }
    std::uint64_t TotalDropped() const;
};

struct SGamePacketHeader {
    std::uint8_t flags = 0;
    std::uint16_t sessionId = 0; // 0 on the ring
    std::uint32_t sequence = 0;
    std::uint32_t ack = 0;
    std::uint32_t ackBits = 0;
};

// Frames a body as it stands (flags as given, unsealed); the packet's size,
// or 0 when the body is above 1158 bytes, the sealed flag is set or
// capacity is short.
std::size_t WriteGamePacket(const SGamePacketHeader& header, const std::uint8_t* body, std::size_t bodySize,
                            std::uint8_t* out, std::size_t capacity);
// The body size of a control kind; false for a kind not defined.
bool GetControlBodySize(std::uint8_t kind, std::size_t& size);
// Stores the CRC of a game packet of size bytes (at least the header).
void RewriteGamePacketCrc(std::uint8_t* packet, std::size_t size);
// 0 for an unknown kind, a body of the wrong size or a short capacity.
std::size_t WriteControlPacket(std::uint8_t kind, const std::uint8_t* body, std::size_t bodySize, std::uint8_t* out,
                               std::size_t capacity);

// One message of a body. payload points into the body it was read from.
struct SPacketMessage {
    std::uint8_t wireId = 0;
    std::uint8_t classBits = 0;
    std::uint16_t messageId = 0;     // reliable only
    std::uint16_t fragmentGroup = 0; // fragment only
    std::uint8_t fragmentIndex = 0;
    std::uint8_t fragmentCount = 0;
    const std::uint8_t* payload = nullptr;
    std::uint16_t length = 0;
};

// The header bytes a message takes in a body before its payload.
std::size_t GetMessageHeaderBytes(std::uint8_t classBits);

// Builds a body into a buffer the caller owns (at most 16 KiB).
class CPacketWriter {
public:
    CPacketWriter(std::uint8_t* buffer, std::size_t capacity);

    // Appends the message; false, and nothing written, when it does not fit
    // or breaks the rules a reader checks (id, class, bounds).
    bool Add(const SPacketMessage& message);
    void Reset() { size = 0; }
    const std::uint8_t* GetData() const { return buffer; }
    std::size_t GetSize() const { return size; }
    std::size_t GetFree() const { return capacity - size; }

private:
    std::uint8_t* buffer;
    std::size_t capacity;
    std::size_t size = 0;
};

enum class EPacketWalk : std::uint8_t { Message, End, Bad };

// Walks a body's messages as the receiver at `towards` takes them.
class CPacketReader {
public:
    CPacketReader(const std::uint8_t* body, std::size_t size, ENetDirection towards);

    // Bad on the first message that breaks a rule; the walk stays Bad.
    EPacketWalk Next(SPacketMessage& out);
    // Whether every message of the body is good.
    static bool Validate(const std::uint8_t* body, std::size_t size, ENetDirection towards);

private:
    const std::uint8_t* body;
    std::size_t size;
    std::size_t at = 0;
    ENetDirection towards;
    bool bad = false;
};

// Sending: frames a body of up to 16 KiB, deflating it when that pays.
class CPacketSender {
public:
    bool Init() { return deflater.Init(); }
    // The packet's size in out (at least kMaxDatagramBytes), or 0 when the
    // body, deflated or not, is above 1158 bytes. header.flags is replaced.
    std::size_t FrameGame(SGamePacketHeader header, const std::uint8_t* body, std::size_t bodySize, std::uint8_t* out,
                          std::size_t capacity);

private:
    CPacketDeflater deflater;
    std::uint8_t scratch[kMaxPacketBody];
};

enum class EPacketKind : std::uint8_t { Game, Control };

struct SReceiveRules {
    ENetDirection towards = ENetDirection::ToServer;
    std::uint16_t sessionId = 0;
    bool fromRing = false; // the in-process greeting is taken only there
};

struct SReceivedPacket {
    EPacketKind kind = EPacketKind::Game;
    SGamePacketHeader header;    // game packets
    std::uint8_t controlKind = 0; // control packets
    // The decoded body: in the datagram, or in the receiver's buffer until
    // its next Receive. Game bodies have passed the message walk.
    const std::uint8_t* body = nullptr;
    std::size_t bodySize = 0;
};

class CPacketSeal;

// Receiving: the receive order over one datagram. Sealed packets and the
// replay window come with the connection's keys (seal): with them every game
// packet must be sealed and open; without them a sealed packet is dropped.
class CPacketReceiver {
public:
    bool Init();
    // False when the packet is dropped; counters then name the reason.
    bool Receive(const std::uint8_t* data, std::size_t size, const SReceiveRules& rules, SNetCounters& counters,
                 SReceivedPacket& out, CPacketSeal* seal = nullptr);

private:
    CPacketInflater inflater;
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> opened;
};

// A test and capture hook over the framing: every game packet a connection
// frames, before it is sealed, and every packet the receive order takes,
// after it is opened. Off by default; unset, a packet pays one load and a
// test. towards is the way the packet travels. The function runs on the
// thread that frames or receives, and the tap must outlive its use there.
enum class EPacketTapPoint : std::uint8_t { Framed, Received };

struct SPacketTap {
    void (*function)(void* context, EPacketTapPoint point, ENetDirection towards, const std::uint8_t* packet,
                     std::size_t size) = nullptr;
    void* context = nullptr;
};

namespace PacketTapDetail {
inline std::atomic<const SPacketTap*> current{nullptr};
}

// Null turns the tap off.
inline void SetPacketTap(const SPacketTap* tap)
{
    PacketTapDetail::current.store(tap, std::memory_order_release);
}

inline void TapPacket(EPacketTapPoint point, ENetDirection towards, const std::uint8_t* packet, std::size_t size)
{
    if (const SPacketTap* tap = PacketTapDetail::current.load(std::memory_order_acquire))
        tap->function(tap->context, point, towards, packet, size);
}
