#pragma once
// The secured connection over UDP (docs/net-protocol.md, "Handshake"):
//   c->s CONNECT_REQUEST (padded), s->c CHALLENGE (a stateless cookie),
//   c->s KEY (the cookie and a fresh RSA-2048 modulus), s->c SESSION (an
//   OAEP-encrypted secret and a tag under the derived key), c->s PROOF.
// Keys come from HKDF-SHA256 over the secret and the transcript; every game
// packet after acceptance is sealed with AES-128-GCM and passes a replay
// window. The server is not authenticated: a man in the middle is not
// stopped, passive listeners and off-path spoofers are.
//
// Everything here works on control bodies that the receive order has
// already framed and sized (net/Packet.*); the objects say what to send
// back and never touch a socket themselves.

#include "net/Crypto.h"
#include "net/NetAddress.h"
#include "net/Packet.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

// Control kinds of the handshake and their fixed body sizes.
inline constexpr std::uint8_t kControlConnectRequest = 1;
inline constexpr std::uint8_t kControlChallenge = 2;
inline constexpr std::uint8_t kControlKey = 3;
inline constexpr std::uint8_t kControlSession = 4;
inline constexpr std::uint8_t kControlProof = 5;
inline constexpr std::uint8_t kControlDenied = 6;
inline constexpr std::uint8_t kControlDisconnect = 7;

inline constexpr std::size_t kConnectRequestBytes = 512;
inline constexpr std::size_t kChallengeBytes = 62;
inline constexpr std::size_t kKeyBytes = 512;
inline constexpr std::size_t kSessionBytes = 290;
inline constexpr std::size_t kProofBytes = 64;
inline constexpr std::size_t kDeniedBytes = 1;
inline constexpr std::size_t kDisconnectBytes = 26;

inline constexpr std::uint8_t kProtocolId[8] = {'B', 'R', 'A', 'Q', 'N', 'E', 'T', '1'};
inline constexpr std::size_t kHandshakeNonceBytes = 16;
inline constexpr std::size_t kCookieBytes = 54;
inline constexpr std::size_t kSecretBytes = 32;

// CONNECT_REQUEST's flag byte: Connect's second and third flags.
inline constexpr std::uint8_t kConnectFlagBit1 = 0x2;
inline constexpr std::uint8_t kConnectFlagBit2 = 0x4;
inline constexpr std::uint8_t kConnectFlagsKnown = kConnectFlagBit1 | kConnectFlagBit2;

// DENIED reasons.
enum class EDeniedReason : std::uint8_t { Refused = 0, Full = 1, Version = 2 };

// Timing.
inline constexpr std::int64_t kCookieLifetimeMs = 10000;
inline constexpr std::int64_t kPendingLifetimeMs = 5000;
inline constexpr std::int64_t kHandshakeResendMs = 100;
inline constexpr std::int64_t kHandshakeGiveUpMs = 5000;
inline constexpr int kDisconnectRepeats = 3;

// The keys of one session as one end holds them.
struct SSessionKeys {
    std::uint8_t sendKey[kAesKeyBytes] = {};
    std::uint8_t receiveKey[kAesKeyBytes] = {};
    std::uint8_t sendSalt[4] = {};
    std::uint8_t receiveSalt[4] = {};

    void Wipe();
};

// Both directions' keys from the secret, the nonces and the transcript hash.
// clientSide: whether "send" is client to server.
bool DeriveSessionKeys(const std::uint8_t secret[kSecretBytes], const std::uint8_t clientNonce[kHandshakeNonceBytes],
                       const std::uint8_t serverNonce[kHandshakeNonceBytes],
                       const std::uint8_t transcriptHash[kSha256Bytes], bool clientSide, SSessionKeys& out);

// SHA-256 over CONNECT_REQUEST, CHALLENGE, KEY and SESSION before its tag.
bool HashTranscript(const std::uint8_t* request, const std::uint8_t* challenge, const std::uint8_t* key,
                    const std::uint8_t* session, std::uint8_t out[kSha256Bytes]);

// A control packet's whole datagram, ready for a socket.
struct SControlReply {
    SNetAddress to;
    std::uint8_t kind = 0;
    std::vector<std::uint8_t> packet;
};

// Token buckets on control packets: per host (the IPv4 address, all its
// ports together) and over all of them. The host table is bounded; a new
// host beyond it evicts the oldest.
class CControlRateLimiter {
public:
    static constexpr int kPerAddressPerSecond = 10;
    static constexpr int kPerAddressBurst = 10;
    static constexpr int kGlobalPerSecond = 200;
    static constexpr std::size_t kMaxAddresses = 4096;

    // Whether a packet from the address may be looked at now.
    bool Allow(const SNetAddress& from, std::int64_t nowMs);
    std::size_t GetAddressCount() const { return buckets.size(); }

private:
    struct SBucket {
        double tokens = 0;
        std::int64_t lastMs = 0;
    };
    static std::uint64_t KeyOf(const SNetAddress& address);

    std::unordered_map<std::uint64_t, SBucket> buckets;
    std::deque<std::uint64_t> order; // insertion order, oldest first
    double globalTokens = kGlobalPerSecond;
    std::int64_t globalLastMs = 0;
    bool globalStarted = false;
};

// The last 256 counters of a receiving direction.
class CReplayWindow {
public:
    static constexpr std::uint64_t kSize = 256;

    // Whether the counter is new: ahead of the newest, or within the window
    // and not seen.
    bool IsFresh(std::uint64_t counter) const;
    // Records a counter that opened (call only after IsFresh).
    void Mark(std::uint64_t counter);
    bool HasAny() const { return any; }
    std::uint64_t GetNewest() const { return newest; }

private:
    std::uint64_t bits[kSize / 64] = {};
    std::uint64_t newest = 0;
    bool any = false;
};

// Seals and opens game packets of one session.
class CPacketSeal {
public:
    CPacketSeal() = default;
    CPacketSeal(const CPacketSeal&) = default;
    CPacketSeal& operator=(const CPacketSeal&) = default;
    ~CPacketSeal() { Clear(); }

    void SetKeys(const SSessionKeys& sessionKeys);
    void Clear();
    bool HasKeys() const { return hasKeys; }

    // packet holds a framed, unsealed game packet of size bytes (its CRC is
    // rewritten) with room for the tag after it. The counter's low 32 bits
    // must be the packet's sequence. Gives the sealed size, 0 on failure
    // (no keys, a counter already used, a short capacity).
    std::size_t Seal(std::uint8_t* packet, std::size_t size, std::size_t capacity);
    // A sealed packet that passed size, version and CRC: opens the body in
    // place, checks and advances the replay window, and clears the sealed
    // flag and tag so the rest of the receive order sees a plain packet of
    // the size returned. 0 for a packet that does not open or is a replay.
    std::size_t Open(std::uint8_t* packet, std::size_t size);

    // The next send counter (for DISCONNECT bodies, which share it).
    std::uint64_t TakeSendCounter() { return sendCounter++; }
    std::uint64_t GetSendCounter() const { return sendCounter; }
    const CReplayWindow& GetWindow() const { return window; }
    const SSessionKeys& GetKeys() const { return keys; }
    // The 64-bit counter a received 32-bit sequence stands for.
    std::uint64_t ExpandCounter(std::uint32_t sequence) const;
    // Marks a counter taken by a sealed control body.
    void MarkReceived(std::uint64_t counter) { window.Mark(counter); }

private:
    SSessionKeys keys;
    CReplayWindow window;
    std::uint64_t sendCounter = 0;
    bool hasKeys = false;
};

// DISCONNECT bodies: the session id, the send counter and a tag over them.
bool WriteDisconnectBody(CPacketSeal& seal, std::uint16_t sessionId, std::uint8_t out[kDisconnectBytes]);
// Whether a DISCONNECT body is genuine for this session (marks its counter).
bool CheckDisconnectBody(CPacketSeal& seal, std::uint16_t sessionId, const std::uint8_t body[kDisconnectBytes]);

// A session the server accepted.
struct SAcceptedSession {
    int slot = -1;
    SNetAddress address;
    std::uint16_t sessionId = 0;
    std::uint8_t connectFlags = 0;
    SSessionKeys keys;
    // A peer that restarted on the address of its live session: that
    // session's link goes, this one takes its slot.
    bool replaces = false;
};

// The server's side. CONNECT_REQUEST is answered without keeping anything;
// state exists only for a KEY with a good cookie and a sound modulus.
class CHandshakeServer {
public:
    explicit CHandshakeServer(int slotCount);
    ~CHandshakeServer();
    CHandshakeServer(const CHandshakeServer&) = delete;
    CHandshakeServer& operator=(const CHandshakeServer&) = delete;

    // A new cookie key; false when the generator fails.
    bool Init();
    // One control packet from an address that has no link, or a new attempt
    // from the address of a connected slot: that one waits beside the live
    // session, which ends only once the new one is proven. Replies, if any,
    // go to replies; an accepted session to accepted.
    void Receive(const SNetAddress& from, std::uint8_t kind, const std::uint8_t* body, std::size_t size,
                 std::int64_t nowMs, std::vector<SControlReply>& replies, std::vector<SAcceptedSession>& accepted);
    // Frees pending slots (and attempts beside a live session) older than 5 s.
    void Update(std::int64_t nowMs);
    // A slot the server holds for another link (the ring) or no longer uses.
    void SetSlotBlocked(int slot, bool blocked);
    // A slot given up; an attempt waiting beside its session becomes its own.
    void ReleaseSlot(int slot);
    int GetPendingCount() const;
    // Attempts waiting beside a live session of the same address.
    int GetRejoinCount() const;
    // A slot taken by a KEY, not yet proven.
    bool IsSlotPending(int slot) const;
    bool IsSlotConnected(int slot) const;

    // The cookie of an address; exposed for tests and the fuzzer's seeds.
    bool MakeCookie(const SNetAddress& to, const std::uint8_t clientNonce[kHandshakeNonceBytes], std::int64_t nowMs,
                    std::uint8_t out[kCookieBytes]);
    bool OpenCookie(const SNetAddress& from, const std::uint8_t clientNonce[kHandshakeNonceBytes],
                    const std::uint8_t cookie[kCookieBytes], std::int64_t nowMs) const;
    std::uint64_t GetDroppedCount() const { return dropped; }
    const CControlRateLimiter& GetRateLimiter() const { return limiter; }

private:
    enum class ESlot : std::uint8_t { Free, Blocked, Pending, Connected };
    struct SSlot;

    void OnConnectRequest(const SNetAddress& from, const std::uint8_t* body, std::int64_t nowMs,
                          std::vector<SControlReply>& replies);
    void OnKey(const SNetAddress& from, const std::uint8_t* body, std::int64_t nowMs,
               std::vector<SControlReply>& replies);
    void OnProof(const SNetAddress& from, const std::uint8_t* body, std::vector<SControlReply>& replies,
                 std::vector<SAcceptedSession>& accepted);
    void Deny(const SNetAddress& to, EDeniedReason reason, std::vector<SControlReply>& replies);
    // Makes slot a pending session for a KEY whose cookie opened; false (the
    // slot freed, DENIED sent) when it cannot be.
    bool StartPending(SSlot& slot, const SNetAddress& from, const std::uint8_t* body, std::int64_t nowMs,
                      std::vector<SControlReply>& replies);
    bool NewSessionId(std::uint16_t& out) const;
    SSlot* FindByAddress(const SNetAddress& address);
    int IndexOf(const SSlot* slot) const;

    std::vector<std::unique_ptr<SSlot>> slots;
    // Beside each slot, a new attempt from the address of its live session.
    std::vector<std::unique_ptr<SSlot>> rejoins;
    CControlRateLimiter limiter;
    std::uint8_t cookieKey[kAesKeyBytes] = {};
    std::uint8_t cookiePrefix[4] = {};
    std::uint64_t cookieCounter = 0;
    std::uint64_t dropped = 0;
    bool ready = false;
};

// What a client's handshake has come to.
enum class EHandshakeState : std::uint8_t {
    Idle,
    RequestSent, // client state 3
    KeySent,     // client state 4
    ProofSent,   // client state 5
    Accepted,    // CONNECTION_ACCEPTED seen: client state 7
    Failed,
};

enum class EHandshakeError : std::uint8_t {
    None,
    ServerNotFound, // no CHALLENGE within 5 s
    Refused,        // DENIED 0
    Full,           // DENIED 1
    Version,        // DENIED 2
    TimedOut,       // no SESSION or acceptance within 5 s
    NoKey,          // key generation failed
};

// The client's side, driven by the client session's step. The RSA key is
// generated on a short thread started by Start; KEY goes once it exists.
class CHandshakeClient {
public:
    CHandshakeClient() = default;
    ~CHandshakeClient();
    CHandshakeClient(const CHandshakeClient&) = delete;
    CHandshakeClient& operator=(const CHandshakeClient&) = delete;

    // Starts over towards a server; false when the generator or the key
    // thread fails.
    bool Start(const SNetAddress& server, std::uint8_t connectFlags, std::int64_t nowMs);
    // Resends and time-outs; packets to send go to replies.
    void Update(std::int64_t nowMs, std::vector<SControlReply>& replies);
    // A control packet from the server's address (others are the caller's
    // to drop).
    void Receive(std::uint8_t kind, const std::uint8_t* body, std::size_t size, std::int64_t nowMs,
                 std::vector<SControlReply>& replies);
    // The first sealed message from the server was CONNECTION_ACCEPTED.
    void OnConnectionAccepted();
    // The session's keys once SESSION opened (from ProofSent on).
    const SSessionKeys* GetKeys() const { return state == EHandshakeState::ProofSent ||
                                                 state == EHandshakeState::Accepted ? &keys : nullptr; }
    std::uint16_t GetSessionId() const { return sessionId; }
    EHandshakeState GetState() const { return state; }
    EHandshakeError GetError() const { return error; }
    // Wipes keys and stops; a running key thread is waited for.
    void Reset();

    // For tests: use a ready key in place of the key thread.
    void UseKey(std::unique_ptr<CRsaKeyPair> key);

private:
    void Fail(EHandshakeError reason);
    void SendCurrent(std::int64_t nowMs, std::vector<SControlReply>& replies);
    const CRsaKeyPair* GetKey() const;
    void OnChallenge(const std::uint8_t* body, std::int64_t nowMs, std::vector<SControlReply>& replies);
    void OnSession(const std::uint8_t* body, std::int64_t nowMs, std::vector<SControlReply>& replies);

    SNetAddress server;
    EHandshakeState state = EHandshakeState::Idle;
    EHandshakeError error = EHandshakeError::None;
    std::unique_ptr<CRsaKeyJob> job;
    std::unique_ptr<CRsaKeyPair> ownKey;
    std::uint8_t request[kConnectRequestBytes] = {};
    std::uint8_t challenge[kChallengeBytes] = {};
    std::uint8_t key[kKeyBytes] = {};
    std::uint8_t proof[kProofBytes] = {};
    SSessionKeys keys;
    std::uint16_t sessionId = 0;
    std::int64_t stateSinceMs = 0;
    std::int64_t lastSendMs = 0;
    bool sentInState = false;
};

// A whole control packet (header and body) for a reply.
SControlReply MakeControlReply(const SNetAddress& to, std::uint8_t kind, const std::uint8_t* body, std::size_t size);
