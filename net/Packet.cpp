/*
 * Turns runs of messages into framed datagrams and back. For sending, CPacketWriter lays messages
 * into a body, CPacketSender deflates a larger one, and WriteGamePacket adds the header and CRC.
 * For receiving, CPacketReceiver checks the frame, opens and inflates the body as its flags ask,
 * and walks it once with CPacketReader before handing it out. Writer and reader share
 * IsMessageAllowed and the same field order, so a change to one side needs the other. Received
 * bodies are pointers, not copies.
 */
#include "net/Packet.h"

#include "core/StringUtils.h"
#include "net/Handshake.h"

#include <cstring>

namespace {

// The offsets follow from the fields before the CRC: 4+1+1+2+4+4+4+2 = 22 in a game packet,
// 4+1+1+2 = 8 in a control packet.
constexpr std::size_t kGameCrcAt = 22;
constexpr std::size_t kControlCrcAt = 8;
constexpr std::uint8_t kKnownFlags = kPacketCompressed | kPacketSealed;
constexpr std::uint8_t kKnownClassBits = kMessageReliable | kMessageFragment;

// Indexed by ENetDrop, so the names must keep its order. A reason added without a name would leave
// a null entry at the end.
constexpr const char* kDropNames[static_cast<int>(ENetDrop::COUNT)] = {
    "size", "tag", "version", "crc", "flags", "kind", "session",
    "seal", "inflate", "message", "oversize", "loss", "queue full", "send error",
    "stale", "duplicate", "fragment count", "reliable fragment", "reliable ahead", "reorder full",
};

// The CRC of a packet whose CRC field lies at crcAt, as if the field were zero.
std::uint32_t PacketCrc(const std::uint8_t* data, std::size_t size, std::size_t crcAt)
{
    // Four zero bytes stand in for the stored field, so writer and receiver get the same sum
    // whatever the field holds. The packet must reach at least four bytes past crcAt, or the last
    // length would wrap.
    static constexpr std::uint8_t kZero[4] = {};
    std::uint32_t crc = Crc32(data, crcAt, kCrc32Start);
    crc = Crc32(kZero, sizeof kZero, crc);
    return Crc32(data + crcAt + 4, size - crcAt - 4, crc);
}

bool HasTag(const std::uint8_t* data, const std::uint8_t (&tag)[4])
{
    return std::memcmp(data, tag, 4) == 0;
}

// The checks a message's header and length must pass, for the writer and the reader alike.
bool IsMessageAllowed(const SPacketMessage& message, const ENetDirection* towards)
{
    if ((message.classBits & ~kKnownClassBits) != 0)
        return false;
    ENetMessage kind;
    if (!GetNetMessageFromWireId(message.wireId, kind))
        return false;
    // A fragment carries just a piece of a payload, so the kind's own minimum and maximum can't be
    // applied to it; the fragment limit is used instead.
    if ((message.classBits & kMessageFragment) != 0) {
        if (message.fragmentCount == 0 || message.fragmentIndex >= message.fragmentCount)
            return false;
        if (message.length > kMaxFragmentPayload)
            return false;
        const SNetMessageInfo* info = GetNetMessageInfo(kind);
        // Directions are tested as bits, so a kind may be allowed both ways. The writer passes
        // null because it doesn't know the receiver.
        return !towards ||
               (static_cast<std::uint8_t>(info->direction) & static_cast<std::uint8_t>(*towards)) != 0;
    }
    if (towards)
        return IsNetMessageAccepted(message.wireId, *towards, message.length);
    const SNetMessageInfo* info = GetNetMessageInfo(kind);
    return message.length >= info->minPayload && message.length <= info->maxPayload;
}

} // namespace

const char* GetNetDropName(ENetDrop reason)
{
    const auto index = static_cast<std::size_t>(reason);
    return index < static_cast<std::size_t>(ENetDrop::COUNT) ? kDropNames[index] : "unknown";
}

std::uint64_t SNetCounters::TotalDropped() const
{
    std::uint64_t total = 0;
    for (std::uint64_t count : drops)
        total += count;
    return total;
}

std::size_t WriteGamePacket(const SGamePacketHeader& header, const std::uint8_t* body, std::size_t bodySize,
                            std::uint8_t* out, std::size_t capacity)
{
    const std::size_t total = kGameHeaderBytes + bodySize;
    // The largest body makes 26 + 1158 = 1184 bytes, which leaves the 16 bytes of a seal tag
    // within the 1200-byte datagram.
    if (bodySize > kMaxPacketBody || (header.flags & ~kKnownFlags) != 0 || (header.flags & kPacketSealed) != 0 ||
        capacity < total || (bodySize > 0 && !body))
        return 0;
    std::memcpy(out, kGamePacketTag, 4);
    out[4] = kPacketVersion;
    out[5] = header.flags;
    WriteLittleEndian16(out + 6, header.sessionId);
    WriteLittleEndian32(out + 8, header.sequence);
    WriteLittleEndian32(out + 12, header.ack);
    WriteLittleEndian32(out + 16, header.ackBits);
    WriteLittleEndian16(out + 20, static_cast<std::uint16_t>(bodySize));
    WriteLittleEndian32(out + kGameCrcAt, 0);
    if (bodySize > 0)
        std::memcpy(out + kGameHeaderBytes, body, bodySize);
    // Comes last because the sum covers the header and the body.
    WriteLittleEndian32(out + kGameCrcAt, PacketCrc(out, total, kGameCrcAt));
    return total;
}

bool GetControlBodySize(std::uint8_t kind, std::size_t& size)
{
    // CONNECT_REQUEST, CHALLENGE, KEY, SESSION, PROOF, DENIED, DISCONNECT,
    // LOCAL_HELLO (net/Handshake.h names them).
    static constexpr std::size_t kSizes[] = {512, 62, 512, 290, 64, 1, 26, 0};
    // Kinds count from 1, so kind 5 reads kSizes[4], 64 bytes. The bound is the local greeting's
    // number: a kind added after it needs both a table entry and a new bound.
    if (kind < 1 || kind > kControlLocalHello)
        return false;
    size = kSizes[kind - 1];
    return true;
}

void RewriteGamePacketCrc(std::uint8_t* packet, std::size_t size)
{
    // Needed after any byte of a framed packet changes, since Receive compares the sum over the
    // whole packet. A null or short packet is left alone.
    if (packet && size >= kGameHeaderBytes)
        WriteLittleEndian32(packet + kGameCrcAt, PacketCrc(packet, size, kGameCrcAt));
}

std::size_t WriteControlPacket(std::uint8_t kind, const std::uint8_t* body, std::size_t bodySize, std::uint8_t* out,
                               std::size_t capacity)
{
    std::size_t expected = 0;
    const std::size_t total = kControlHeaderBytes + bodySize;
    if (!GetControlBodySize(kind, expected) || bodySize != expected || capacity < total || total > kMaxDatagramBytes ||
        (bodySize > 0 && !body))
        return 0;
    std::memcpy(out, kControlPacketTag, 4);
    out[4] = kPacketVersion;
    out[5] = kind;
    WriteLittleEndian16(out + 6, static_cast<std::uint16_t>(bodySize));
    WriteLittleEndian32(out + kControlCrcAt, 0);
    if (bodySize > 0)
        std::memcpy(out + kControlHeaderBytes, body, bodySize);
    WriteLittleEndian32(out + kControlCrcAt, PacketCrc(out, total, kControlCrcAt));
    return total;
}

std::size_t GetMessageHeaderBytes(std::uint8_t classBits)
{
    // Gives 4 bytes for a plain message, 6 for a reliable one, 8 for a fragment and 10 with both
    // bits. These must match the fields that Add writes and Next reads.
    return 4 + ((classBits & kMessageReliable) ? 2 : 0) + ((classBits & kMessageFragment) ? 4 : 0);
}

// A larger buffer is used only up to kMaxDecodedBody, the most the receiver will inflate.
CPacketWriter::CPacketWriter(std::uint8_t* buffer, std::size_t capacity)
    : buffer(buffer), capacity(capacity > kMaxDecodedBody ? kMaxDecodedBody : capacity)
{
}

bool CPacketWriter::Add(const SPacketMessage& message)
{
    if (!IsMessageAllowed(message, nullptr) || (message.length > 0 && !message.payload))
        return false;
    const std::size_t need = GetMessageHeaderBytes(message.classBits) + message.length;
    // size never passes capacity, so the subtraction can't wrap.
    if (need > capacity - size)
        return false;
    std::uint8_t* at = buffer + size;
    at[0] = message.wireId;
    at[1] = message.classBits;
    WriteLittleEndian16(at + 2, message.length);
    at += 4;
    // The message id goes before the fragment fields when both are present; Next relies on that
    // order.
    if (message.classBits & kMessageReliable) {
        WriteLittleEndian16(at, message.messageId);
        at += 2;
    }
    if (message.classBits & kMessageFragment) {
        WriteLittleEndian16(at, message.fragmentGroup);
        at[2] = message.fragmentIndex;
        at[3] = message.fragmentCount;
        at += 4;
    }
    if (message.length > 0)
        std::memcpy(at, message.payload, message.length);
    size += need;
    return true;
}

// A null body counts as empty, so its walk ends at once instead of failing.
CPacketReader::CPacketReader(const std::uint8_t* body, std::size_t size, ENetDirection towards)
    : body(body), size(body ? size : 0), towards(towards)
{
}

EPacketWalk CPacketReader::Next(SPacketMessage& out)
{
    if (bad)
        return EPacketWalk::Bad;
    if (at == size)
        return EPacketWalk::End;
    // Assumes failure up front: every early return below leaves the walk stopped, and only a good
    // message clears this.
    bad = true;
    const std::size_t remaining = size - at;
    if (remaining < 4)
        return EPacketWalk::Bad;
    const std::uint8_t* from = body + at;
    SPacketMessage message;
    message.wireId = from[0];
    message.classBits = from[1];
    message.length = ReadLittleEndian16(from + 2);
    if ((message.classBits & ~kKnownClassBits) != 0)
        return EPacketWalk::Bad;
    const std::size_t headerBytes = GetMessageHeaderBytes(message.classBits);
    // The header is compared first so that the subtraction can't wrap. With 10 bytes left, a
    // fragment's header takes 8, and a length of 3 is refused because only 2 remain.
    if (headerBytes > remaining || message.length > remaining - headerBytes)
        return EPacketWalk::Bad;
    std::size_t field = 4;
    if (message.classBits & kMessageReliable) {
        message.messageId = ReadLittleEndian16(from + field);
        field += 2;
    }
    if (message.classBits & kMessageFragment) {
        message.fragmentGroup = ReadLittleEndian16(from + field);
        message.fragmentIndex = from[field + 2];
        message.fragmentCount = from[field + 3];
        field += 4;
    }
    message.payload = from + headerBytes;
    if (!IsMessageAllowed(message, &towards))
        return EPacketWalk::Bad;
    // Each good message moves the walk on by at least its 4 header bytes, so it must end.
    at += headerBytes + message.length;
    bad = false;
    out = message;
    return EPacketWalk::Message;
}

bool CPacketReader::Validate(const std::uint8_t* body, std::size_t size, ENetDirection towards)
{
    CPacketReader reader(body, size, towards);
    SPacketMessage message;
    EPacketWalk step;
    // An empty body passes, as the first step is already End.
    while ((step = reader.Next(message)) == EPacketWalk::Message) {
    }
    return step == EPacketWalk::End;
}

std::size_t CPacketSender::FrameGame(SGamePacketHeader header, const std::uint8_t* body, std::size_t bodySize,
                                     std::uint8_t* out, std::size_t capacity)
{
    header.flags = 0;
    if (bodySize > kMaxDecodedBody)
        return 0;
    if (bodySize > kCompressAboveBytes) {
        // A result of 0 falls through to the raw body, which WriteGamePacket refuses above 1158
        // bytes. A 3000-byte body therefore leaves deflated or not at all.
        const std::size_t packed = deflater.Deflate(body, bodySize, scratch, sizeof scratch);
        if (packed > 0) {
            header.flags = kPacketCompressed;
            return WriteGamePacket(header, scratch, packed, out, capacity);
        }
    }
    return WriteGamePacket(header, body, bodySize, out, capacity);
}

bool CPacketReceiver::Init()
{
    // Receive tests the sizes of both buffers, so before Init it drops compressed and sealed
    // packets instead of writing past them.
    decoded.assign(kMaxDecodedBody, 0);
    opened.assign(kMaxDatagramBytes, 0);
    return inflater.Init();
}

bool CPacketReceiver::Receive(const std::uint8_t* data, std::size_t size, const SReceiveRules& rules,
                              SNetCounters& counters, SReceivedPacket& out, CPacketSeal* seal)
{
    // Cleared first, so a dropped packet leaves no pointer from an earlier one.
    out = SReceivedPacket{};
    // Size and tag.
    if (!data || size < 4 || size > kMaxDatagramBytes) {
        counters.Drop(ENetDrop::Size);
        return false;
    }
    const bool game = HasTag(data, kGamePacketTag);
    if (!game && !HasTag(data, kControlPacketTag)) {
        counters.Drop(ENetDrop::Tag);
        return false;
    }
    const std::size_t headerBytes = game ? kGameHeaderBytes : kControlHeaderBytes;
    if (size < headerBytes) {
        counters.Drop(ENetDrop::Size);
        return false;
    }
    // Lengths are only compared with the size here; nothing is read by them yet.
    const std::size_t bodySize = ReadLittleEndian16(data + (game ? 20 : 6));
    // Byte 5 holds flags only in a game packet. In a control packet it is the kind, and kind 2
    // would look like the sealed bit.
    const std::size_t sealBytes = game && (data[5] & kPacketSealed) ? kSealTagBytes : 0;
    // The sum must match exactly, so trailing bytes are refused too: a sealed packet with a
    // 100-byte body has to be 26 + 100 + 16 = 142 bytes. The CRC and all later reads rely on this.
    if ((game && bodySize > kMaxPacketBody) || headerBytes + bodySize + sealBytes != size) {
        counters.Drop(ENetDrop::Size);
        return false;
    }
    if (data[4] != kPacketVersion) {
        counters.Drop(ENetDrop::Version);
        return false;
    }
    const std::size_t crcAt = game ? kGameCrcAt : kControlCrcAt;
    if (ReadLittleEndian32(data + crcAt) != PacketCrc(data, size, crcAt)) {
        counters.Drop(ENetDrop::Crc);
        return false;
    }

    const std::uint8_t* body = data + headerBytes;
    // Control packets finish in this branch and never meet the session, seal or inflate steps.
    if (!game) {
        const std::uint8_t kind = data[5];
        std::size_t expected = 0;
        if (!GetControlBodySize(kind, expected) || (kind == kControlLocalHello && !rules.fromRing)) {
            counters.Drop(ENetDrop::Kind);
            return false;
        }
        if (bodySize != expected) {
            counters.Drop(ENetDrop::Size);
            return false;
        }
        out.kind = EPacketKind::Control;
        out.controlKind = kind;
        out.body = body;
        out.bodySize = bodySize;
        TapPacket(EPacketTapPoint::Received, rules.towards, data, size);
        return true;
    }

    SGamePacketHeader header;
    header.flags = data[5];
    header.sessionId = ReadLittleEndian16(data + 6);
    header.sequence = ReadLittleEndian32(data + 8);
    header.ack = ReadLittleEndian32(data + 12);
    header.ackBits = ReadLittleEndian32(data + 16);
    if ((header.flags & ~kKnownFlags) != 0) {
        counters.Drop(ENetDrop::Flags);
        return false;
    }
    if (header.sessionId != rules.sessionId) {
        counters.Drop(ENetDrop::Session);
        return false;
    }
    std::size_t decodedSize = bodySize;
    const std::uint8_t* plain = data;
    std::size_t plainSize = size;
    // Entered when either side expects a seal, so a key without the flag and a flag without the
    // key are both dropped.
    if (seal || (header.flags & kPacketSealed)) {
        // A session's packets are all sealed: a plain one is a forgery.
        if (!seal || !(header.flags & kPacketSealed) || opened.size() < size) {
            counters.Drop(ENetDrop::Seal);
            return false;
        }
        // Open works in place, and the caller's datagram is const, so it gets a copy.
        std::memcpy(opened.data(), data, size);
        plainSize = seal->Open(opened.data(), size);
        if (plainSize == 0) {
            counters.Drop(ENetDrop::Seal);
            return false;
        }
        plain = opened.data();
        // From here the flags and body come from the opened copy, not the datagram; bodySize is
        // still the length read before opening.
        header.flags = opened[5];
        body = opened.data() + headerBytes;
    }
    // Follows the opening because the deflated bytes lie inside the seal.
    if (header.flags & kPacketCompressed) {
        if (decoded.size() < kMaxDecodedBody ||
            !inflater.Inflate(body, bodySize, decoded.data(), kMaxDecodedBody, decodedSize)) {
            counters.Drop(ENetDrop::Inflate);
            return false;
        }
        body = decoded.data();
    }
    // The whole body is walked before any of it is handed out, so a caller never acts on the first
    // messages of a packet whose later ones are bad.
    if (!CPacketReader::Validate(body, decodedSize, rules.towards)) {
        counters.Drop(ENetDrop::Message);
        return false;
    }
    out.kind = EPacketKind::Game;
    out.header = header;
    // Points into the datagram, opened or decoded, depending on the flags, so it is good only
    // while that memory stays unchanged.
    out.body = body;
    out.bodySize = decodedSize;
    // The tap gets the opened packet with its header, its body still deflated if it came that way.
    TapPacket(EPacketTapPoint::Received, rules.towards, plain, plainSize);
    return true;
}
