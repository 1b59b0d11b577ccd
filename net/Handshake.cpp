/*
 * Agrees on session keys between a client and a server over datagrams, then seals and opens the
 * packets that use them. The client sends CONNECT_REQUEST, gets a CHALLENGE with a cookie, returns
 * it in KEY with its RSA modulus, receives the secret encrypted in SESSION and answers with PROOF.
 * Both ends hash the same message bodies and derive their keys from that hash, so a changed byte
 * shows as a tag that fails. The server keeps no record of a client until the cookie comes back.
 * After PROOF the keys move to a packet seal, whose counters and replay window belong to one set
 * of keys.
 */
#include "net/Handshake.h"

#include "core/StringUtils.h"
#include "net/ConnectionErrors.h"

#include <mbedtls/platform_util.h>

#include <algorithm>
#include <cstring>

namespace {

// The offsets below are worked out by hand from these layouts, so a changed size stops the build
// instead of shifting fields. PROOF is only bounded from below because its tail is zero padding.
static_assert(kCookieBytes == kGcmNonceBytes + 4 + 2 + kHandshakeNonceBytes + 4 + kGcmTagBytes);
static_assert(kChallengeBytes == sizeof(kProtocolId) + kCookieBytes);
static_assert(kSessionBytes == kHandshakeNonceBytes + 2 + kRsaModulusBytes + kGcmTagBytes);
static_assert(kProofBytes >= 2 + kSha256Bytes + kGcmTagBytes);
static_assert(kDisconnectBytes == 2 + 8 + kGcmTagBytes);

// KEY's layout: cookie, client nonce, modulus, connect flags, zeros. The
// flags travel again so the server can rebuild CONNECT_REQUEST for the
// transcript without having kept it.
constexpr std::size_t kKeyNonceAt = kCookieBytes;
constexpr std::size_t kKeyModulusAt = kKeyNonceAt + kHandshakeNonceBytes;
constexpr std::size_t kKeyFlagsAt = kKeyModulusAt + kRsaModulusBytes;
static_assert(kKeyFlagsAt < kKeyBytes);

// SESSION's layout: server nonce, session id, RSA ciphertext, tag. The tag comes last because
// everything before it goes into the transcript that the tag vouches for.
constexpr std::size_t kSessionIdAt = kHandshakeNonceBytes;
constexpr std::size_t kSessionCipherAt = kSessionIdAt + 2;
constexpr std::size_t kSessionTagAt = kSessionCipherAt + kRsaModulusBytes;

// The handshake's two tags use the highest counter of their direction, which
// no sealed packet reaches, so no nonce repeats under a key.
constexpr std::uint64_t kHandshakeCounter = ~std::uint64_t(0);

// Stands ahead of the transcript hash in the HKDF info. Both ends must use the same bytes or their
// keys differ.
constexpr std::uint8_t kInfoLabel[5] = {'B', 'R', 'A', 'Q', '1'};

// The nonce is the direction's 4-byte salt followed by the counter in 8 little-endian bytes:
// counter 0x0102 gives salt, 02, 01 and six zeros. The salt is fixed for a key, so only the
// counter keeps nonces apart; reusing one under the same key breaks AES-GCM.
void MakeNonce(const std::uint8_t salt[4], std::uint64_t counter, std::uint8_t out[kGcmNonceBytes])
{
    std::memcpy(out, salt, 4);
    for (int i = 0; i < 8; ++i)
        out[4 + i] = static_cast<std::uint8_t>(counter >> (8 * i));
}

void WriteU64(std::uint8_t* out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t ReadU64(const std::uint8_t* in)
{
    std::uint64_t value = 0;
    // The byte is widened before the shift; shifting a plain int by 32 or more would be undefined.
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t(in[i]) << (8 * i);
    return value;
}

bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    // Constant time: the proof's comparison must not tell how far it matched.
    std::uint8_t diff = 0;
    for (std::size_t i = 0; i < size; ++i)
        diff |= static_cast<std::uint8_t>(a[i] ^ b[i]);
    return diff == 0;
}

// Host and port must both match, and an address of another kind equals nothing. The rate limiter,
// by contrast, looks at the host alone.
bool IsSameIPv4(const SNetAddress& a, const SNetAddress& b)
{
    return a.kind == SNetAddress::IPv4 && b.kind == SNetAddress::IPv4 && a.ipv4.address == b.ipv4.address &&
           a.ipv4.port == b.ipv4.port;
}

// The client builds what it sends with this and the server rebuilds the same body from KEY's nonce
// and flags. The bytes after the flags must be zero on both sides, or the two transcripts differ.
void BuildRequest(const std::uint8_t nonce[kHandshakeNonceBytes], std::uint8_t flags,
                  std::uint8_t out[kConnectRequestBytes])
{
    std::memset(out, 0, kConnectRequestBytes);
    std::memcpy(out, kProtocolId, sizeof(kProtocolId));
    std::memcpy(out + sizeof(kProtocolId), nonce, kHandshakeNonceBytes);
    out[sizeof(kProtocolId) + kHandshakeNonceBytes] = flags;
}

bool IsZero(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

} // namespace

void SSessionKeys::Wipe()
{
    // A plain memset on an object about to die may be optimised away; this call is not. It clears
    // the object byte by byte, so the struct has to stay plain data without owning members.
    mbedtls_platform_zeroize(this, sizeof(*this));
}

bool DeriveSessionKeys(const std::uint8_t secret[kSecretBytes], const std::uint8_t clientNonce[kHandshakeNonceBytes],
                       const std::uint8_t serverNonce[kHandshakeNonceBytes],
                       const std::uint8_t transcriptHash[kSha256Bytes], bool clientSide, SSessionKeys& out)
{
    // The client's nonce comes first on both ends, whichever end is running this. Swapping the
    // order on one side would give keys that do not match.
    std::uint8_t salt[2 * kHandshakeNonceBytes];
    std::memcpy(salt, clientNonce, kHandshakeNonceBytes);
    std::memcpy(salt + kHandshakeNonceBytes, serverNonce, kHandshakeNonceBytes);
    std::uint8_t info[sizeof(kInfoLabel) + kSha256Bytes];
    std::memcpy(info, kInfoLabel, sizeof(kInfoLabel));
    std::memcpy(info + sizeof(kInfoLabel), transcriptHash, kSha256Bytes);
    // k_c2s, k_s2c, salt_c2s, salt_s2c.
    std::uint8_t material[2 * kAesKeyBytes + 8];
    // On failure nothing has been written to the output keys.
    if (!HkdfSha256(salt, sizeof(salt), secret, kSecretBytes, info, sizeof(info), material, sizeof(material)))
        return false;
    const std::uint8_t* c2s = material;
    const std::uint8_t* s2c = material + kAesKeyBytes;
    const std::uint8_t* saltC2s = material + 2 * kAesKeyBytes;
    const std::uint8_t* saltS2c = saltC2s + 4;
    // The material is laid out by direction, not by role. The client sends with the
    // client-to-server key and the server receives with it, so clientSide only chooses which half
    // is which, and the salts follow the same choice.
    std::memcpy(out.sendKey, clientSide ? c2s : s2c, kAesKeyBytes);
    std::memcpy(out.receiveKey, clientSide ? s2c : c2s, kAesKeyBytes);
    std::memcpy(out.sendSalt, clientSide ? saltC2s : saltS2c, 4);
    std::memcpy(out.receiveSalt, clientSide ? saltS2c : saltC2s, 4);
    mbedtls_platform_zeroize(material, sizeof(material));
    return true;
}

bool HashTranscript(const std::uint8_t* request, const std::uint8_t* challenge, const std::uint8_t* key,
                    const std::uint8_t* session, std::uint8_t out[kSha256Bytes])
{
    // Bodies only, without packet headers, joined in the order they travel. Each part has a fixed
    // size, so the joined bytes can be split in just one way. SESSION stops at its tag, because
    // the tag is made with a key derived from this hash.
    std::vector<std::uint8_t> all;
    all.reserve(kConnectRequestBytes + kChallengeBytes + kKeyBytes + kSessionTagAt);
    all.insert(all.end(), request, request + kConnectRequestBytes);
    all.insert(all.end(), challenge, challenge + kChallengeBytes);
    all.insert(all.end(), key, key + kKeyBytes);
    all.insert(all.end(), session, session + kSessionTagAt);
    return Sha256(all.data(), all.size(), out);
}

SControlReply MakeControlReply(const SNetAddress& to, std::uint8_t kind, const std::uint8_t* body, std::size_t size)
{
    SControlReply reply;
    reply.to = to;
    reply.kind = kind;
    // Sized for the header and the whole body first, then cut to the length the writer reports.
    reply.packet.resize(kControlHeaderBytes + size);
    reply.packet.resize(WriteControlPacket(kind, body, size, reply.packet.data(), reply.packet.size()));
    return reply;
}

// --- rate limits ---

std::uint64_t CControlRateLimiter::KeyOf(const SNetAddress& address)
{
    // The host, not the port: one machine gets one allowance however many
    // ports it sends from.
    return address.ipv4.address;
}

bool CControlRateLimiter::Allow(const SNetAddress& from, std::int64_t nowMs)
{
    // The first call only starts the clock; without this the first refill would count from
    // whatever the time field began with.
    if (!globalStarted) {
        globalStarted = true;
        globalLastMs = nowMs;
    }
    if (nowMs > globalLastMs) {
        // Tokens return in proportion to the time passed: 500 ms give back half of
        // kGlobalPerSecond, and a long pause gives no more than one full second's worth. A clock
        // that stands still or steps back adds nothing.
        globalTokens = std::min<double>(kGlobalPerSecond,
                                        globalTokens + double(nowMs - globalLastMs) * kGlobalPerSecond / 1000.0);
        globalLastMs = nowMs;
    }

    const std::uint64_t key = KeyOf(from);
    auto found = buckets.find(key);
    if (found == buckets.end()) {
        // Bounds the memory spent on addresses. A key joins the order list once, when its bucket
        // is made, so the front is the bucket made earliest, not the one used least recently. Both
        // containers must be changed together.
        if (buckets.size() >= kMaxAddresses) {
            buckets.erase(order.front());
            order.pop_front();
        }
        found = buckets.emplace(key, SBucket{double(kPerAddressBurst), nowMs}).first;
        order.push_back(key);
    }
    SBucket& bucket = found->second;
    if (nowMs > bucket.lastMs) {
        bucket.tokens = std::min<double>(kPerAddressBurst,
                                         bucket.tokens + double(nowMs - bucket.lastMs) * kPerAddressPerSecond / 1000.0);
        bucket.lastMs = nowMs;
    }
    // Both budgets are checked before either is charged, so a refused packet costs no token in the
    // other one.
    if (bucket.tokens < 1.0 || globalTokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    globalTokens -= 1.0;
    return true;
}

// --- replay window ---

bool CReplayWindow::IsFresh(std::uint64_t counter) const
{
    // Bit n of the window stands for counter newest minus n. Anything above the newest cannot have
    // been seen. With newest 100, counter 36 is 64 behind and is looked up as bit 0 of the second
    // word.
    if (!any || counter > newest)
        return true;
    const std::uint64_t behind = newest - counter;
    // Too old for the window to remember, so it counts as already seen.
    if (behind >= kSize)
        return false;
    return (bits[behind / 64] & (std::uint64_t(1) << (behind % 64))) == 0;
}

void CReplayWindow::Mark(std::uint64_t counter)
{
    if (!any || counter > newest) {
        // The first counter takes a shift of the full window, which skips the move and starts from
        // empty bits.
        const std::uint64_t shift = any ? counter - newest : kSize;
        std::uint64_t moved[kSize / 64] = {};
        if (shift < kSize) {
            // Moves each mark to its new distance. Going from newest 10 to 13 shifts by 3: the
            // mark for 10 goes from bit 0 to bit 3, and bit 0 is then set for 13. Marks pushed
            // past the end are forgotten.
            for (std::uint64_t bit = 0; bit + shift < kSize; ++bit)
                if (bits[bit / 64] & (std::uint64_t(1) << (bit % 64))) {
                    const std::uint64_t to = bit + shift;
                    moved[to / 64] |= std::uint64_t(1) << (to % 64);
                }
        }
        std::memcpy(bits, moved, sizeof(bits));
        newest = counter;
        any = true;
        bits[0] |= 1;
        return;
    }
    // A late counter only sets its own bit and newest stays. One that is behind the window has no
    // bit and is ignored.
    const std::uint64_t behind = newest - counter;
    if (behind < kSize)
        bits[behind / 64] |= std::uint64_t(1) << (behind % 64);
}

// --- sealed packets ---

void CPacketSeal::SetKeys(const SSessionKeys& sessionKeys)
{
    // New keys start with counter 0 and an empty window. A window kept from the old keys would
    // refuse the peer's low counters.
    Clear();
    keys = sessionKeys;
    hasKeys = true;
}

void CPacketSeal::Clear()
{
    keys.Wipe();
    window = CReplayWindow();
    sendCounter = 0;
    hasKeys = false;
}

std::uint64_t CPacketSeal::ExpandCounter(std::uint32_t sequence) const
{
    // The packet carries only the low 32 bits of its counter, and with nothing received yet there
    // is no upper half to borrow.
    if (!window.HasAny())
        return sequence;
    const std::uint64_t newest = window.GetNewest();
    const std::uint64_t high = newest & ~std::uint64_t(0xFFFFFFFFu);
    // The candidate nearest the newest: a sequence far below it has wrapped.
    constexpr std::uint64_t kStep = std::uint64_t(1) << 32;
    const auto distance = [newest](std::uint64_t c) { return c > newest ? c - newest : newest - c; };
    // Starts with the newest counter's upper half and then tries one step of 2^32 either way. With
    // newest 0xFFFFFFFF and sequence 2, the first guess is 2, while 0x100000002 is only 3 away and
    // wins. With newest 0x100000005 and sequence 0xFFFFFFFE, the lower candidate is 7 away and
    // wins.
    std::uint64_t best = high | sequence;
    // The bounds on best keep the added or subtracted step from running past either end of 64
    // bits.
    if (best < ~std::uint64_t(0) - kStep && distance(best + kStep) < distance(best))
        best += kStep;
    else if (best >= kStep && distance(best - kStep) < distance(best))
        best -= kStep;
    return best;
}

std::size_t CPacketSeal::Seal(std::uint8_t* packet, std::size_t size, std::size_t capacity)
{
    // The body is encrypted in place and the tag goes behind it, so the buffer needs room for the
    // tag and the result must still fit a datagram. A packet already sealed is refused. Every
    // refusal returns 0.
    if (!hasKeys || !packet || size < kGameHeaderBytes || capacity < size + kSealTagBytes ||
        size + kSealTagBytes > kMaxDatagramBytes || (packet[5] & kPacketSealed) != 0)
        return 0;
    // The length in the header has to agree with the size given, because the receiver finds the
    // tag from that length.
    const std::size_t bodySize = ReadLittleEndian16(packet + 20);
    if (kGameHeaderBytes + bodySize != size)
        return 0;
    // The smallest counter not used yet with the sequence as its low half.
    const std::uint32_t sequence = ReadLittleEndian32(packet + 8);
    std::uint64_t counter = (sendCounter & ~std::uint64_t(0xFFFFFFFFu)) | sequence;
    // The sequence has wrapped. With sendCounter 0xFFFFFFFE and sequence 1 the first value is 1,
    // which is below it, so the counter becomes 0x100000001. The result is not below sendCounter,
    // and that keeps nonces from repeating.
    if (counter < sendCounter)
        counter += std::uint64_t(1) << 32;
    if (counter == kHandshakeCounter)
        return 0;
    // Set before sealing, because the first 22 header bytes are authenticated with the body: the
    // flags at 5, the sequence at 8 and the length at 20. The receiver checks them as they
    // arrived, with the flag on.
    packet[5] |= kPacketSealed;
    std::uint8_t nonce[kGcmNonceBytes];
    MakeNonce(keys.sendSalt, counter, nonce);
    std::uint8_t* body = packet + kGameHeaderBytes;
    if (!AesGcmSeal(keys.sendKey, nonce, packet, 22, body, bodySize, body, body + bodySize)) {
        // Takes the flag back so the header does not claim a seal that was not made; the counter
        // has not advanced either.
        packet[5] &= static_cast<std::uint8_t>(~kPacketSealed);
        return 0;
    }
    sendCounter = counter + 1;
    // The checksum is redone last, over the longer packet, because the flag and the body have
    // changed and the tag was added.
    RewriteGamePacketCrc(packet, size + kSealTagBytes);
    return size + kSealTagBytes;
}

std::size_t CPacketSeal::Open(std::uint8_t* packet, std::size_t size)
{
    if (!hasKeys || !packet || size < kGameHeaderBytes + kSealTagBytes || (packet[5] & kPacketSealed) == 0)
        return 0;
    const std::size_t bodySize = ReadLittleEndian16(packet + 20);
    if (kGameHeaderBytes + bodySize + kSealTagBytes != size)
        return 0;
    const std::uint64_t counter = ExpandCounter(ReadLittleEndian32(packet + 8));
    // The window is only asked here and is marked after the tag has been verified. Marking first
    // would let a forged packet with a high counter push genuine ones out of the window.
    if (counter == kHandshakeCounter || !window.IsFresh(counter))
        return 0;
    std::uint8_t nonce[kGcmNonceBytes];
    MakeNonce(keys.receiveSalt, counter, nonce);
    std::uint8_t* body = packet + kGameHeaderBytes;
    std::uint8_t tag[kGcmTagBytes];
    std::memcpy(tag, body + bodySize, kGcmTagBytes);
    // Opening in place: on a bad tag the body is wiped, and the packet is
    // dropped anyway.
    if (!AesGcmOpen(keys.receiveKey, nonce, packet, 22, body, bodySize, tag, body))
        return 0;
    window.Mark(counter);
    // Turns the packet back into an ordinary one for its reader: flag off and checksum redone for
    // the size without the tag. It has to follow the opening, which authenticates the header with
    // the flag on.
    packet[5] &= static_cast<std::uint8_t>(~kPacketSealed);
    RewriteGamePacketCrc(packet, size - kSealTagBytes);
    return size - kSealTagBytes;
}

// A DISCONNECT has nothing to hide, so the seal is used with an empty body: the tag covers the 10
// clear bytes, session id and counter. The counter comes from the same seal as the packets'
// counters, since it shares their key and salt.
bool WriteDisconnectBody(CPacketSeal& seal, std::uint16_t sessionId, std::uint8_t out[kDisconnectBytes])
{
    if (!seal.HasKeys() || !out || seal.GetSendCounter() == kHandshakeCounter)
        return false;
    const std::uint64_t counter = seal.TakeSendCounter();
    WriteLittleEndian16(out, sessionId);
    WriteU64(out + 2, counter);
    std::uint8_t nonce[kGcmNonceBytes];
    MakeNonce(seal.GetKeys().sendSalt, counter, nonce);
    return AesGcmSeal(seal.GetKeys().sendKey, nonce, out, 10, nullptr, 0, nullptr, out + 10);
}

bool CheckDisconnectBody(CPacketSeal& seal, std::uint16_t sessionId, const std::uint8_t body[kDisconnectBytes])
{
    if (!seal.HasKeys() || !body || ReadLittleEndian16(body) != sessionId)
        return false;
    // All 64 bits of the counter travel here, so nothing has to be expanded from the window.
    const std::uint64_t counter = ReadU64(body + 2);
    if (counter == kHandshakeCounter || !seal.GetWindow().IsFresh(counter))
        return false;
    std::uint8_t nonce[kGcmNonceBytes];
    MakeNonce(seal.GetKeys().receiveSalt, counter, nonce);
    if (!AesGcmOpen(seal.GetKeys().receiveKey, nonce, body, 10, nullptr, 0, body + 10, nullptr))
        return false;
    // Marked only once the tag holds. The same body sent again then fails the freshness check
    // above.
    seal.MarkReceived(counter);
    return true;
}

// --- server ---

struct CHandshakeServer::SSlot {
    // One handshake or session on the server. A free slot takes an attempt and becomes Pending, a
    // good PROOF makes it Connected, and Blocked keeps it out of use until it is unblocked.
    ESlot state = ESlot::Free;
    SNetAddress address;
    std::uint8_t clientNonce[kHandshakeNonceBytes] = {};
    std::uint8_t modulus[kRsaModulusBytes] = {};
    // Kept whole so that a repeated KEY gets the identical SESSION; a newly made one would carry
    // another secret and other keys.
    std::uint8_t session[kSessionBytes] = {};
    // What the client's PROOF has to contain once it is opened.
    std::uint8_t transcriptHash[kSha256Bytes] = {};
    SSessionKeys keys;
    std::uint16_t sessionId = 0;
    std::uint8_t connectFlags = 0;
    std::int64_t sinceMs = 0;

    void Free()
    {
        // The keys are zeroised first, then each field returns to its default, which also sets the
        // state to Free.
        keys.Wipe();
        *this = SSlot();
    }
};

CHandshakeServer::CHandshakeServer(int slotCount)
{
    // The two lists run in parallel: rejoins[i] holds the attempt of a peer whose live session
    // sits in slots[i]. Code that moves between them relies on the shared index.
    for (int i = 0; i < slotCount; ++i) {
        slots.push_back(std::make_unique<SSlot>());
        rejoins.push_back(std::make_unique<SSlot>());
    }
}

CHandshakeServer::~CHandshakeServer()
{
    for (auto& slot : slots)
        slot->Free();
    for (auto& slot : rejoins)
        slot->Free();
    mbedtls_platform_zeroize(cookieKey, sizeof(cookieKey));
}

bool CHandshakeServer::Init()
{
    // A fresh random key for each start makes cookies from an earlier run fail to open, and it is
    // also why the nonce counter may begin at 0 again.
    ready = CryptoRandom(cookieKey, sizeof(cookieKey)) && CryptoRandom(cookiePrefix, sizeof(cookiePrefix));
    cookieCounter = 0;
    return ready;
}

bool CHandshakeServer::MakeCookie(const SNetAddress& to, const std::uint8_t clientNonce[kHandshakeNonceBytes],
                                  std::int64_t nowMs, std::uint8_t out[kCookieBytes])
{
    // An exhausted counter gives no cookie, since one more would repeat a nonce under this key.
    if (!ready || cookieCounter == ~std::uint64_t(0))
        return false;
    // What the server would otherwise have to remember is sealed into the cookie itself: address,
    // port, client nonce and expiry. OpenCookie reads them back at the same offsets.
    std::uint8_t plain[4 + 2 + kHandshakeNonceBytes + 4];
    WriteLittleEndian32(plain, to.ipv4.address);
    WriteLittleEndian16(plain + 4, to.ipv4.port);
    std::memcpy(plain + 6, clientNonce, kHandshakeNonceBytes);
    // The expiry on the server's clock, modulo 2^32 ms (the key is per start).
    WriteLittleEndian32(plain + 6 + kHandshakeNonceBytes, static_cast<std::uint32_t>(nowMs + kCookieLifetimeMs));
    // The nonce is written to the front of the cookie, where OpenCookie takes it from. The counter
    // moves on even if the sealing fails.
    MakeNonce(cookiePrefix, cookieCounter++, out);
    return AesGcmSeal(cookieKey, out, nullptr, 0, plain, sizeof(plain), out + kGcmNonceBytes,
                      out + kGcmNonceBytes + sizeof(plain));
}

bool CHandshakeServer::OpenCookie(const SNetAddress& from, const std::uint8_t clientNonce[kHandshakeNonceBytes],
                                  const std::uint8_t cookie[kCookieBytes], std::int64_t nowMs) const
{
    if (!ready)
        return false;
    std::uint8_t plain[4 + 2 + kHandshakeNonceBytes + 4];
    if (!AesGcmOpen(cookieKey, cookie, nullptr, 0, cookie + kGcmNonceBytes, sizeof(plain),
                    cookie + kGcmNonceBytes + sizeof(plain), plain))
        return false;
    const std::uint32_t expiry = ReadLittleEndian32(plain + 6 + kHandshakeNonceBytes);
    // The subtraction is modulo 2^32 and then read as signed, so it works across a wrap: expiry
    // 0x00000100 at time 0xFFFFFF00 leaves 512 ms, while an expiry just passed comes out negative.
    const std::int32_t left = static_cast<std::int32_t>(expiry - static_cast<std::uint32_t>(nowMs));
    // The cookie counts only for the address, port and nonce it was made for. The upper limit on
    // the time left refuses a value further ahead than any cookie is given.
    return ReadLittleEndian32(plain) == from.ipv4.address && ReadLittleEndian16(plain + 4) == from.ipv4.port &&
           std::memcmp(plain + 6, clientNonce, kHandshakeNonceBytes) == 0 && left >= 0 && left <= kCookieLifetimeMs;
}

void CHandshakeServer::Receive(const SNetAddress& from, std::uint8_t kind, const std::uint8_t* body,
                               std::size_t size, std::int64_t nowMs, std::vector<SControlReply>& replies,
                               std::vector<SAcceptedSession>& accepted)
{
    std::size_t expected = 0;
    // The limiter is asked last, so a packet of the wrong kind or size uses up none of the
    // sender's allowance.
    if (!ready || from.kind != SNetAddress::IPv4 || !body || !GetControlBodySize(kind, expected) ||
        size != expected || !limiter.Allow(from, nowMs)) {
        ++dropped;
        return;
    }
    switch (kind) {
    case kControlConnectRequest:
        OnConnectRequest(from, body, nowMs, replies);
        break;
    case kControlKey:
        OnKey(from, body, nowMs, replies);
        break;
    case kControlProof:
        OnProof(from, body, replies, accepted);
        break;
    default:
        // Server-bound kinds only; DISCONNECT of a linked peer goes to its link.
        ++dropped;
        break;
    }
}

void CHandshakeServer::Deny(const SNetAddress& to, EDeniedReason reason, std::vector<SControlReply>& replies)
{
    const std::uint8_t body[kDeniedBytes] = {static_cast<std::uint8_t>(reason)};
    replies.push_back(MakeControlReply(to, kControlDenied, body, sizeof(body)));
}

void CHandshakeServer::OnConnectRequest(const SNetAddress& from, const std::uint8_t* body, std::int64_t nowMs,
                                        std::vector<SControlReply>& replies)
{
    // A different protocol id is answered rather than dropped, so that the client can report a
    // version mismatch.
    if (std::memcmp(body, kProtocolId, sizeof(kProtocolId)) != 0) {
        Deny(from, EDeniedReason::Version, replies);
        return;
    }
    const std::uint8_t* nonce = body + sizeof(kProtocolId);
    const std::uint8_t flags = body[sizeof(kProtocolId) + kHandshakeNonceBytes];
    const std::size_t padAt = sizeof(kProtocolId) + kHandshakeNonceBytes + 1;
    // The server rebuilds this body for the transcript, so it must be canonical.
    if ((flags & ~kConnectFlagsKnown) != 0 || !IsZero(body + padAt, kConnectRequestBytes - padAt)) {
        ++dropped;
        return;
    }
    std::uint8_t challenge[kChallengeBytes];
    std::memcpy(challenge, kProtocolId, sizeof(kProtocolId));
    // The nonce and flags are not stored. The client has to send both again in KEY.
    if (!MakeCookie(from, nonce, nowMs, challenge + sizeof(kProtocolId))) {
        ++dropped;
        return;
    }
    replies.push_back(MakeControlReply(from, kControlChallenge, challenge, sizeof(challenge)));
}

CHandshakeServer::SSlot* CHandshakeServer::FindByAddress(const SNetAddress& address)
{
    // Searches the main slots only; a waiting rejoin is reached through the index of its live
    // session. Free and blocked slots do not match whatever address they hold.
    for (auto& slot : slots)
        if ((slot->state == ESlot::Pending || slot->state == ESlot::Connected) && IsSameIPv4(slot->address, address))
            return slot.get();
    return nullptr;
}

bool CHandshakeServer::NewSessionId(std::uint16_t& out) const
{
    // Gives up after 16 draws that were zero or taken, or at once when the random source fails;
    // the attempt is then refused.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint8_t raw[2];
        if (!CryptoRandom(raw, sizeof(raw)))
            return false;
        const std::uint16_t id = ReadLittleEndian16(raw);
        // 0 is the ring's.
        if (id == 0)
            continue;
        bool used = false;
        // Both lists are searched, so a rejoin does not get the id of a session that is live or
        // pending elsewhere.
        for (const auto* list : {&slots, &rejoins})
            for (const auto& slot : *list)
                used = used || (slot->state != ESlot::Free && slot->sessionId == id);
        if (!used) {
            out = id;
            return true;
        }
    }
    return false;
}

void CHandshakeServer::OnKey(const SNetAddress& from, const std::uint8_t* body, std::int64_t nowMs,
                             std::vector<SControlReply>& replies)
{
    const std::uint8_t* cookie = body;
    const std::uint8_t* nonce = body + kKeyNonceAt;
    const std::uint8_t* modulus = body + kKeyModulusAt;
    const std::uint8_t flags = body[kKeyFlagsAt];
    // An address that has not shown it receives our replies gets none.
    if ((flags & ~kConnectFlagsKnown) != 0 || !OpenCookie(from, nonce, cookie, nowMs)) {
        ++dropped;
        return;
    }
    SSlot* existing = FindByAddress(from);
    if (existing && existing->state == ESlot::Connected) {
        // The KEY that made the live session, again: nothing new to answer.
        if (std::memcmp(existing->clientNonce, nonce, kHandshakeNonceBytes) == 0 &&
            std::memcmp(existing->modulus, modulus, kRsaModulusBytes) == 0) {
            ++dropped;
            return;
        }
        // The peer restarted on the same address and port: the attempt waits
        // beside its live session, which a spoofed request cannot end.
        existing = rejoins[static_cast<std::size_t>(IndexOf(existing))].get();
        // The rejoin slot is free, so the attempt starts there. If one is already pending, it is
        // handled below like any unfinished attempt.
        if (existing->state != ESlot::Pending) {
            StartPending(*existing, from, body, nowMs, replies);
            return;
        }
    }
    if (existing) {
        if (std::memcmp(existing->clientNonce, nonce, kHandshakeNonceBytes) == 0 &&
            std::memcmp(existing->modulus, modulus, kRsaModulusBytes) == 0) {
            // A repeated KEY: the same SESSION again, never a second slot.
            replies.push_back(MakeControlReply(from, kControlSession, existing->session, kSessionBytes));
            return;
        }
        // A new attempt from that address replaces its unfinished one.
        const bool rejoin = existing->state == ESlot::Pending && IndexOf(existing) < 0;
        // A freed main slot goes back to the pool, and the search below may choose another index.
        // A rejoin has to stay where it is, because its index ties it to the live session.
        existing->Free();
        if (rejoin) {
            StartPending(*existing, from, body, nowMs, replies);
            return;
        }
    }
    SSlot* slot = nullptr;
    for (auto& candidate : slots)
        if (candidate->state == ESlot::Free) {
            slot = candidate.get();
            break;
        }
    if (!slot) {
        // The modulus is checked even with no slot left, so a client with an unacceptable key
        // hears Refused rather than Full and does not keep trying for a place.
        Deny(from, IsRsaModulusAccepted(modulus) ? EDeniedReason::Full : EDeniedReason::Refused, replies);
        return;
    }
    StartPending(*slot, from, body, nowMs, replies);
}

// Fills the slot, which is free on entry, and answers with SESSION. The order is fixed: the id,
// server nonce and ciphertext go into the body first, the transcript hash covers them, the keys
// come from the hash, and the tag comes from the keys.
bool CHandshakeServer::StartPending(SSlot& target, const SNetAddress& from, const std::uint8_t* body,
                                    std::int64_t nowMs, std::vector<SControlReply>& replies)
{
    const std::uint8_t* cookie = body;
    const std::uint8_t* nonce = body + kKeyNonceAt;
    const std::uint8_t* modulus = body + kKeyModulusAt;
    const std::uint8_t flags = body[kKeyFlagsAt];
    if (!IsRsaModulusAccepted(modulus)) {
        Deny(from, EDeniedReason::Refused, replies);
        return false;
    }
    SSlot* slot = &target;

    std::uint8_t secret[kSecretBytes];
    std::uint8_t request[kConnectRequestBytes];
    std::uint8_t challenge[kChallengeBytes];
    // The first two messages were not kept, so both are rebuilt from KEY: the request from the
    // nonce and flags, the challenge from the protocol id and the cookie. They must equal what was
    // sent, byte for byte.
    BuildRequest(nonce, flags, request);
    std::memcpy(challenge, kProtocolId, sizeof(kProtocolId));
    std::memcpy(challenge + sizeof(kProtocolId), cookie, kCookieBytes);
    std::uint8_t* session = slot->session;
    std::uint8_t tagNonce[kGcmNonceBytes];
    bool ok = NewSessionId(slot->sessionId) && CryptoRandom(session, kHandshakeNonceBytes) &&
              CryptoRandom(secret, sizeof(secret));
    if (ok) {
        WriteLittleEndian16(session + kSessionIdAt, slot->sessionId);
        ok = RsaOaepEncrypt(modulus, secret, sizeof(secret), session + kSessionCipherAt) &&
             HashTranscript(request, challenge, body, session, slot->transcriptHash) &&
             DeriveSessionKeys(secret, nonce, session, slot->transcriptHash, false, slot->keys);
    }
    if (ok) {
        // The tag seals no text and only authenticates the hash. It shows the client that the
        // sender knows the secret and saw the same messages.
        MakeNonce(slot->keys.sendSalt, kHandshakeCounter, tagNonce);
        ok = AesGcmSeal(slot->keys.sendKey, tagNonce, slot->transcriptHash, kSha256Bytes, nullptr, 0, nullptr,
                        session + kSessionTagAt);
    }
    // The secret is cleared whether or not the steps succeeded; from here only the derived keys
    // are needed.
    mbedtls_platform_zeroize(secret, sizeof(secret));
    if (!ok) {
        // The failed steps may have left an id, a part of SESSION or keys in the slot.
        slot->Free();
        Deny(from, EDeniedReason::Refused, replies);
        return false;
    }
    // Set only now that every step has succeeded, so Update and FindByAddress do not meet a
    // half-built attempt.
    slot->state = ESlot::Pending;
    slot->address = from;
    std::memcpy(slot->clientNonce, nonce, kHandshakeNonceBytes);
    std::memcpy(slot->modulus, modulus, kRsaModulusBytes);
    slot->connectFlags = flags;
    slot->sinceMs = nowMs;
    replies.push_back(MakeControlReply(from, kControlSession, session, kSessionBytes));
    return true;
}

int CHandshakeServer::IndexOf(const SSlot* slot) const
{
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].get() == slot)
            return static_cast<int>(i);
    // Also the answer for a slot of the rejoin list, which OnKey uses to tell the two lists apart.
    return -1;
}

void CHandshakeServer::OnProof(const SNetAddress& from, const std::uint8_t* body,
                               std::vector<SControlReply>& replies, std::vector<SAcceptedSession>& accepted)
{
    const std::uint16_t sessionId = ReadLittleEndian16(body);
    SSlot* slot = FindByAddress(from);
    int rejoinOf = -1;
    // A live session has no PROOF outstanding, so one from its address is meant for the rejoin
    // beside it. A late copy of the PROOF that made the live session finds no matching pending
    // attempt and is dropped.
    if (slot && slot->state == ESlot::Connected) {
        rejoinOf = IndexOf(slot);
        slot = rejoins[static_cast<std::size_t>(rejoinOf)].get();
    }
    // Nothing pending under that address and id: nothing to say.
    if (!slot || slot->sessionId != sessionId || slot->state != ESlot::Pending) {
        ++dropped;
        return;
    }
    std::uint8_t nonce[kGcmNonceBytes];
    // Mirrors the client's sealing: the same reserved counter, the session id as authenticated
    // data and the transcript hash as the encrypted text.
    MakeNonce(slot->keys.receiveSalt, kHandshakeCounter, nonce);
    std::uint8_t plain[kSha256Bytes];
    const bool opens = AesGcmOpen(slot->keys.receiveKey, nonce, body, 2, body + 2, kSha256Bytes,
                                  body + 2 + kSha256Bytes, plain) &&
                       SameBytes(plain, slot->transcriptHash, kSha256Bytes);
    if (!opens) {
        // A wrong PROOF ends this attempt only. When it was a rejoin, the live session beside it
        // goes on.
        slot->Free();
        Deny(from, EDeniedReason::Refused, replies);
        return;
    }
    SAcceptedSession session;
    if (rejoinOf >= 0) {
        // Proven: the live session of that address gives its slot up.
        SSlot& live = *slots[static_cast<std::size_t>(rejoinOf)];
        // The rejoin is copied into the live slot instead of being used in place, so the peer
        // keeps its slot index and the rejoin entry is free for the next restart.
        live.Free();
        live = *slot;
        slot->Free();
        slot = &live;
        session.replaces = true;
    }
    // Also turns a copied rejoin, which is still Pending at this point, into the live session.
    slot->state = ESlot::Connected;
    session.slot = IndexOf(slot);
    session.address = slot->address;
    session.sessionId = slot->sessionId;
    session.connectFlags = slot->connectFlags;
    session.keys = slot->keys;
    // The link holds the keys from here; the slot keeps only what matches a
    // late KEY or PROOF to it.
    slot->keys.Wipe();
    accepted.push_back(session);
}

void CHandshakeServer::Update(std::int64_t nowMs)
{
    // Only unfinished attempts age out here, rejoins included. A connected slot stays until
    // ReleaseSlot, a block or a proven rejoin ends it.
    for (const auto* list : {&slots, &rejoins})
        for (const auto& slot : *list)
            if (slot->state == ESlot::Pending && nowMs - slot->sinceMs >= kPendingLifetimeMs)
                slot->Free();
}

void CHandshakeServer::SetSlotBlocked(int slot, bool blocked)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
        return;
    SSlot& s = *slots[static_cast<std::size_t>(slot)];
    if (blocked)
        rejoins[static_cast<std::size_t>(slot)]->Free();
    // Blocking ends whatever the slot held, along with its rejoin. The state is set after Free,
    // which would reset it. Unblocking touches only a blocked slot, so it cannot cut off a
    // session.
    if (blocked) {
        s.Free();
        s.state = ESlot::Blocked;
    } else if (s.state == ESlot::Blocked) {
        s.state = ESlot::Free;
    }
}

void CHandshakeServer::ReleaseSlot(int slot)
{
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size())
        return;
    SSlot& main = *slots[static_cast<std::size_t>(slot)];
    SSlot& rejoin = *rejoins[static_cast<std::size_t>(slot)];
    main.Free();
    // The live session went first: the attempt beside it goes on alone.
    if (rejoin.state == ESlot::Pending)
        main = rejoin;
    // The copy keeps its id, keys and start time, so a PROOF already on its way still fits and the
    // attempt's time limit does not start over.
    rejoin.Free();
}

int CHandshakeServer::GetRejoinCount() const
{
    int count = 0;
    for (const auto& slot : rejoins)
        count += slot->state == ESlot::Pending ? 1 : 0;
    return count;
}

int CHandshakeServer::GetPendingCount() const
{
    // Counts the main slots only; attempts waiting beside a live session are in GetRejoinCount.
    int count = 0;
    for (const auto& slot : slots)
        count += slot->state == ESlot::Pending ? 1 : 0;
    return count;
}

bool CHandshakeServer::IsSlotPending(int slot) const
{
    return slot >= 0 && static_cast<std::size_t>(slot) < slots.size() &&
           slots[static_cast<std::size_t>(slot)]->state == ESlot::Pending;
}

bool CHandshakeServer::IsSlotConnected(int slot) const
{
    return slot >= 0 && static_cast<std::size_t>(slot) < slots.size() &&
           slots[static_cast<std::size_t>(slot)]->state == ESlot::Connected;
}

// --- client ---

CHandshakeClient::~CHandshakeClient()
{
    Reset();
}

void CHandshakeClient::Reset()
{
    // The job has to finish before it is destroyed, so this call can block while a key is still
    // being made.
    if (job)
        job->Wait();
    job.reset();
    ownKey.reset();
    keys.Wipe();
    state = EHandshakeState::Idle;
    error = EHandshakeError::None;
    sessionId = 0;
    sentInState = false;
}

void CHandshakeClient::UseKey(std::unique_ptr<CRsaKeyPair> readyKey)
{
    if (job)
        job->Wait();
    job.reset();
    // With a ready key in hand, Start makes no new one and KEY can go out as soon as the CHALLENGE
    // arrives.
    ownKey = std::move(readyKey);
}

const CRsaKeyPair* CHandshakeClient::GetKey() const
{
    // A ready key goes before the job's. The result is null while there is neither, which is what
    // keeps KEY waiting in Update.
    if (ownKey && ownKey->IsValid())
        return ownKey.get();
    return job ? job->GetKey() : nullptr;
}

bool CHandshakeClient::Start(const SNetAddress& to, std::uint8_t connectFlags, std::int64_t nowMs)
{
    // Taken out first because Reset drops the key along with the rest of the last attempt.
    std::unique_ptr<CRsaKeyPair> keptKey = std::move(ownKey);
    Reset();
    if ((connectFlags & ~kConnectFlagsKnown) != 0)
        return false;
    std::uint8_t nonce[kHandshakeNonceBytes];
    if (!CryptoRandom(nonce, sizeof(nonce)))
        return false;
    if (keptKey && keptKey->IsValid()) {
        ownKey = std::move(keptKey);
    } else {
        // The key is started together with the request, so its making overlaps the wait for the
        // CHALLENGE.
        job = std::make_unique<CRsaKeyJob>();
        if (!job->Start()) {
            job.reset();
            return false;
        }
    }
    server = to;
    BuildRequest(nonce, connectFlags, request);
    state = EHandshakeState::RequestSent;
    stateSinceMs = nowMs;
    // Nothing is sent here. The cleared flag makes the next Update send the request at once
    // instead of waiting for the resend interval.
    sentInState = false;
    return true;
}

void CHandshakeClient::Fail(EHandshakeError reason)
{
    keys.Wipe();
    state = EHandshakeState::Failed;
    error = reason;
}

// A resend repeats the stored bytes unchanged. The server recognises a repeated KEY by them, and
// the transcript needs the bytes that were really sent.
void CHandshakeClient::SendCurrent(std::int64_t nowMs, std::vector<SControlReply>& replies)
{
    switch (state) {
    case EHandshakeState::RequestSent:
        replies.push_back(MakeControlReply(server, kControlConnectRequest, request, sizeof(request)));
        break;
    case EHandshakeState::KeySent:
        replies.push_back(MakeControlReply(server, kControlKey, key, sizeof(key)));
        break;
    case EHandshakeState::ProofSent:
        replies.push_back(MakeControlReply(server, kControlProof, proof, sizeof(proof)));
        break;
    default:
        return;
    }
    lastSendMs = nowMs;
    sentInState = true;
}

void CHandshakeClient::Update(std::int64_t nowMs, std::vector<SControlReply>& replies)
{
    switch (state) {
    case EHandshakeState::RequestSent:
        if (nowMs - stateSinceMs >= kHandshakeGiveUpMs) {
            Fail(EHandshakeError::ServerNotFound);
            return;
        }
        break;
    case EHandshakeState::KeySent:
        // The job has ended without a key, so waiting longer would not help.
        if (job && job->IsDone() && !job->GetKey()) {
            Fail(EHandshakeError::NoKey);
            return;
        }
        if (!sentInState && GetKey()) {
            // KEY waits for the key; its give-up time starts when it first goes.
            std::uint8_t modulus[kRsaModulusBytes];
            if (!GetKey()->GetModulus(modulus)) {
                Fail(EHandshakeError::NoKey);
                return;
            }
            std::memcpy(key + kKeyModulusAt, modulus, kRsaModulusBytes);
            stateSinceMs = nowMs;
            SendCurrent(nowMs, replies);
            return;
        }
        // The key is still being made: nothing to send yet, and the give-up time does not run.
        if (!sentInState)
            return;
        if (nowMs - stateSinceMs >= kHandshakeGiveUpMs) {
            Fail(EHandshakeError::TimedOut);
            return;
        }
        break;
    case EHandshakeState::ProofSent:
        if (nowMs - stateSinceMs >= kHandshakeGiveUpMs) {
            Fail(EHandshakeError::TimedOut);
            return;
        }
        break;
    default:
        return;
    }
    // The first send in a state goes at once and later ones wait for kHandshakeResendMs. The
    // give-up checks above come first, so an attempt that has run out sends nothing more.
    if (!sentInState || nowMs - lastSendMs >= kHandshakeResendMs)
        SendCurrent(nowMs, replies);
}

void CHandshakeClient::Receive(std::uint8_t kind, const std::uint8_t* body, std::size_t size, std::int64_t nowMs,
                               std::vector<SControlReply>& replies)
{
    std::size_t expected = 0;
    if (!body || !GetControlBodySize(kind, expected) || size != expected)
        return;
    switch (kind) {
    case kControlChallenge:
        // A second CHALLENGE is ignored once the first was taken. Accepting it would replace the
        // cookie in KEY and the stored challenge, and the transcript would no longer match the
        // server's.
        if (state == EHandshakeState::RequestSent)
            OnChallenge(body, nowMs, replies);
        break;
    case kControlSession:
        // Until KEY has gone out its body lacks the modulus, so no SESSION can belong to it.
        if (state == EHandshakeState::KeySent && sentInState)
            OnSession(body, nowMs, replies);
        break;
    case kControlDenied:
        if (state == EHandshakeState::RequestSent || state == EHandshakeState::KeySent ||
            state == EHandshakeState::ProofSent) {
            Fail(GetDeniedError(body[0]));
        }
        break;
    default:
        break;
    }
}

void CHandshakeClient::OnChallenge(const std::uint8_t* body, std::int64_t nowMs, std::vector<SControlReply>& replies)
{
    if (std::memcmp(body, kProtocolId, sizeof(kProtocolId)) != 0)
        return;
    std::memcpy(challenge, body, kChallengeBytes);
    // KEY is assembled here except for the modulus, which Update adds when the RSA key is ready.
    // The zeroed remainder is part of the transcript as well.
    std::memset(key, 0, sizeof(key));
    std::memcpy(key, body + sizeof(kProtocolId), kCookieBytes);
    std::memcpy(key + kKeyNonceAt, request + sizeof(kProtocolId), kHandshakeNonceBytes);
    key[kKeyFlagsAt] = request[sizeof(kProtocolId) + kHandshakeNonceBytes];
    state = EHandshakeState::KeySent;
    stateSinceMs = nowMs;
    sentInState = false;
    // Sends KEY in the same call when the RSA key is ready; otherwise a later Update does.
    Update(nowMs, replies);
}

void CHandshakeClient::OnSession(const std::uint8_t* body, std::int64_t nowMs, std::vector<SControlReply>& replies)
{
    const CRsaKeyPair* pair = GetKey();
    std::uint8_t secret[kSecretBytes];
    std::size_t secretSize = 0;
    std::uint8_t hash[kSha256Bytes];
    std::uint8_t nonce[kGcmNonceBytes];
    // The keys are worked out in a local, so a SESSION that fails its check leaves the members and
    // the state as they were.
    SSessionKeys derived;
    // Every failure alike: the SESSION is not from the server we asked.
    bool ok = pair && pair->Decrypt(body + kSessionCipherAt, secret, sizeof(secret), secretSize) &&
              secretSize == kSecretBytes && HashTranscript(request, challenge, key, body, hash) &&
              DeriveSessionKeys(secret, request + sizeof(kProtocolId), body, hash, true, derived);
    if (ok) {
        // The tag was made with the server's sending key, which is the receiving key here. It
        // holds only if both ends have the same secret and the same transcript.
        MakeNonce(derived.receiveSalt, kHandshakeCounter, nonce);
        ok = AesGcmOpen(derived.receiveKey, nonce, hash, kSha256Bytes, nullptr, 0, body + kSessionTagAt, nullptr);
    }
    mbedtls_platform_zeroize(secret, sizeof(secret));
    if (!ok) {
        derived.Wipe();
        // A forged SESSION (anyone can send one) is ignored; the real one may
        // still come, else the give-up time ends the attempt.
        return;
    }
    // Taken only after the tag has been checked; the id is part of the hashed SESSION body.
    sessionId = ReadLittleEndian16(body + kSessionIdAt);
    std::memset(proof, 0, sizeof(proof));
    WriteLittleEndian16(proof, sessionId);
    // The server's tag used the same counter value, but under the other direction's key and salt,
    // so no nonce repeats. PROOF is sealed once and resent as stored, which keeps it that way.
    MakeNonce(derived.sendSalt, kHandshakeCounter, nonce);
    if (!AesGcmSeal(derived.sendKey, nonce, proof, 2, hash, kSha256Bytes, proof + 2, proof + 2 + kSha256Bytes)) {
        derived.Wipe();
        Fail(EHandshakeError::Refused);
        return;
    }
    keys = derived;
    derived.Wipe();
    // The private key has done its work.
    if (job)
        job->Wait();
    state = EHandshakeState::ProofSent;
    stateSinceMs = nowMs;
    sentInState = false;
    SendCurrent(nowMs, replies);
}

void CHandshakeClient::OnConnectionAccepted()
{
    // The server sends no handshake reply to a good PROOF, so the caller has to report the
    // acceptance. In any other state the call does nothing, and a failed attempt stays failed.
    if (state == EHandshakeState::ProofSent)
        state = EHandshakeState::Accepted;
}
