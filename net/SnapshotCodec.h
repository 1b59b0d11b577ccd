#pragma once
// The delta coding of snapshots: the server codes each client's snapshot N
// against the newest one the client acknowledged (the base B), the client
// decodes it against its own copy of B. Both ends hold B's map exactly, so
// every later base agrees; a snapshot that does not fit is trimmed on both.
// Also the interpolation of two decoded snapshots and the per-client send
// budget. The wire layout is written down in docs/net-protocol.md.

#include "game/session/Snapshot.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The base field of a snapshot coded against nothing. Tick 0xFFFF itself is
// never used as a base, so the value means one thing only.
constexpr std::uint16_t kFullSnapshotBase = 0xFFFF;
// A base is at most this many ticks older than the snapshot (the ring holds 16).
constexpr int kMaxSnapshotBaseAge = 15;
// 16 fragments of 1140 bytes.
constexpr std::size_t kMaxSnapshotBytes = 16 * 1140;
constexpr int kSnapshotEntityFields = 24;

// A built snapshot of a tick while the server still holds it, else null.
using SnapshotLookup = std::function<const CSnapshot*(std::uint16_t tick)>;

// The base to code a snapshot of newTick against: the acknowledged tick when
// it is older than newTick by 1 to 15 ticks, not after the newest tick sent,
// and still held under that tick; else null (a full snapshot).
const CSnapshot* SelectSnapshotBase(std::uint16_t newTick, bool hasAck, std::uint16_t ackTick, bool hasSent,
                                    std::uint16_t newestSentTick, const SnapshotLookup& lookup);

// The killed and destroyed notices of every held snapshot after the base up
// to newTick (all held ones up to newTick without a base), sorted, each list
// at most CSnapshot::kMaxListIds ids. The snapshot of newTick counts too, so
// this runs once it entered the window with its notices.
void CollectRemovedEntities(std::uint16_t newTick, const CSnapshot* base, const SnapshotLookup& lookup,
                            std::vector<std::uint16_t>& killed, std::vector<std::uint16_t>& destroyed);

struct SSnapshotEncodeStats {
    std::size_t bits = 0;
    std::size_t trimmedNew = 0;     // new entities left out
    std::size_t trimmedChanged = 0; // changed entities held at their base record
};

class CSnapshotEncoder {
public:
    CSnapshotEncoder();

    // Codes current against base (null: full) with the removal lists from
    // CollectRemovedEntities into out. When the result would pass
    // kMaxSnapshotBytes, new entities are left out from the highest id down
    // (then changed ones are held at their base record) and current is
    // trimmed the same way, so the result fits. A base of tick
    // kFullSnapshotBase is taken as none. Gives the bytes written.
    std::size_t Encode(CSnapshot& current, const CSnapshot* base, const std::vector<std::uint16_t>& killed,
                       const std::vector<std::uint16_t>& destroyed, std::vector<std::uint8_t>& out,
                       SSnapshotEncodeStats* stats = nullptr);

private:
    struct SCoded {
        std::uint16_t id;
        bool isNew;
        std::size_t startBit;
        std::size_t endBit;
    };

    std::size_t EncodeOnce(const CSnapshot& current, const CSnapshot* base, const std::vector<std::uint16_t>& killed,
                           const std::vector<std::uint16_t>& destroyed);

    std::vector<std::uint8_t> scratch;
    std::vector<SCoded> coded;
    std::vector<std::uint16_t> left;
    std::vector<std::uint16_t> listed; // the three lists, sorted
};

// The client's 16 decoded snapshots, slot = tick modulo 16.
class CSnapshotRing {
public:
    static constexpr int kSize = 16;

    CSnapshot& GetSlot(std::uint16_t tick) { return slots[tick % kSize]; }
    // The complete snapshot of exactly this tick, else null.
    const CSnapshot* FindComplete(std::uint16_t tick) const;
    // The newest complete snapshot 1 to 15 ticks older than tick, else null.
    const CSnapshot* FindNewestCompleteBefore(std::uint16_t tick) const;
    // Every slot emptied and incomplete.
    void Clear();

private:
    std::array<CSnapshot, kSize> slots;
};

enum class ESnapshotDecodeResult : std::uint8_t {
    Complete,
    MissingBase, // the slot holds the header fields, marked incomplete
    Rejected,    // a broken or hostile stream; the slot is left incomplete
    Unreadable,  // not even the tick could be read; nothing changed
    Stale,       // a repeat or a snapshot older than its slot's; nothing changed
};

// Decodes a SERVER_SNAPSHOT body into ring slot tick mod 16. Stamps: an entry
// whose record differs from the newest earlier complete snapshot (or is new)
// gets the snapshot's time, else keeps that snapshot's stamp. Ids that
// snapshot held and this one lacks (or holds under another archetype) are
// added to the left list, so that an entity the client saw only in a
// snapshot newer than the base does not stay behind.
ESnapshotDecodeResult DecodeSnapshot(const std::uint8_t* data, std::size_t size, CSnapshotRing& ring,
                                     std::uint16_t* decodedTick = nullptr);

// The snapshot between s and t at timeMs (server milliseconds as s's own
// time counts them, on past the tick's wrap) into out: positions lerped, yaw
// along the shortest arc, for entries active in both with the same archetype
// and teleport bits; everything else is s's. Another world instance, or t not
// after s (16-bit ticks, modulo 2^16), gives s unchanged.
void InterpolateSnapshots(const CSnapshot& s, const CSnapshot& t, std::uint32_t timeMs, CSnapshot& out);

// The per-client token bucket of snapshot bytes. Reliable messages never pass
// through it; local clients and a rate of 0 are unlimited.
class CSnapshotSendBudget {
public:
    static constexpr std::uint32_t kDefaultKilobytesPerSecond = 10;

    // Kilobytes per second (1024 bytes); the bucket starts full and nothing
    // counts as sent (again after the client's channels were reset).
    void Configure(std::uint32_t kilobytesPerSecond, bool local);
    // Once per server tick: refills up to two ticks' worth.
    void Refill();
    // A snapshot may go while the bucket is not negative.
    bool CanSend() const { return unlimited || tokens >= 0; }
    // A snapshot of this tick went out; the bucket may go below zero. The
    // newest tick sent bounds the acknowledgements the server believes.
    void OnSent(std::size_t bytes, std::uint16_t tick);
    bool HasSent() const { return hasSent; }
    std::uint16_t GetNewestSentTick() const { return newestSent; }
    std::int64_t GetTokens() const { return tokens; }
    std::int64_t GetBytesPerTick() const { return perTick; }
    bool IsUnlimited() const { return unlimited; }

private:
    bool unlimited = false;
    std::int64_t perTick = 341;
    std::int64_t tokens = 682;
    bool hasSent = false;
    std::uint16_t newestSent = 0;
};
