// Snapshot bodies a client receives, decoded into a ring that holds the
// fixed base of tick 100 (fuzz/CodecFixtures.h). Whatever the bytes, the
// decoder stays within them, leaves the base alone, keeps the map's bounds,
// and what it takes as complete codes again to the same content.
#include "fuzz/CodecFixtures.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One input at a time is decoded into a copy of a ring that BaseRing fills once, by encoding the
// fixture base without a reference snapshot and decoding the bytes. The entry point then looks at
// what the decode did to the ring, checks the limits of a complete result and encodes that result
// again for a second decode. A failed Check aborts, which the fuzzer reports as a crash.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

template <class R>
bool SameBytes(const R& a, const R& b)
{
    // Comparing the written form leaves struct padding out of the result. Write has to fill all
    // kSize bytes, since both arrays start uninitialised.
    std::uint8_t x[R::kSize], y[R::kSize];
    a.Write(x);
    b.Write(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

// Entities are compared position by position, so the same set in another order counts as
// different. The left, killed and destroyed lists take no part.
bool SameContent(const CSnapshot& a, const CSnapshot& b)
{
    if (!SameBytes(a.GetWorldHeader(), b.GetWorldHeader()) || !SameBytes(a.GetHeader(), b.GetHeader()) ||
        !SameBytes(a.GetEntityStates(), b.GetEntityStates()))
        return false;
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        const CSnapshot::SPlayerEntry& p = a.GetPlayerData()[slot];
        const CSnapshot::SPlayerEntry& q = b.GetPlayerData()[slot];
        if (p.present != q.present || std::memcmp(p.name, q.name, sizeof p.name) != 0 || !SameBytes(p.owner, q.owner))
            return false;
    }
    const auto& m = a.GetEntityStateMap();
    const auto& n = b.GetEntityStateMap();
    if (m.size() != n.size())
        return false;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i].id != n[i].id || !SameBytes(m[i].state, n[i].state))
            return false;
    }
    return true;
}

const CSnapshotRing& BaseRing()
{
    static const CSnapshotRing ring = [] {
        CSnapshotRing r;
        CSnapshot base;
        CodecFixtures::BuildBase(base);
        std::vector<std::uint8_t> bytes;
        CSnapshotEncoder encoder;
        encoder.Encode(base, nullptr, {}, {}, bytes);
        Check(DecodeSnapshot(bytes.data(), bytes.size(), r) == ESnapshotDecodeResult::Complete);
        return r;
    }();
    return ring;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const CSnapshotRing& original = BaseRing();
    const CSnapshot& base = *original.FindComplete(CodecFixtures::kBaseTick);
    static CSnapshotRing ring;
    // The ring is static and keeps its snapshots between inputs; this assignment stops an earlier
    // input's snapshot from serving as a base.
    ring = original;
    std::uint16_t tick = 0;
    const ESnapshotDecodeResult result = DecodeSnapshot(data, size, ring, &tick);
    // A readable tick that equals 100 modulo kSize shares the base's place and may replace it, so
    // the base is compared only in the other cases.
    if (result == ESnapshotDecodeResult::Unreadable || tick % CSnapshotRing::kSize != CodecFixtures::kBaseTick % CSnapshotRing::kSize) {
        const CSnapshot* kept = ring.FindComplete(CodecFixtures::kBaseTick);
        Check(kept && SameContent(*kept, base));
    }
    if (result != ESnapshotDecodeResult::Complete) {
        // A stale result is exempt because the ring may already hold a complete snapshot of that
        // tick, such as the base itself.
        Check(result == ESnapshotDecodeResult::Stale || ring.FindComplete(tick) == nullptr);
        return 0;
    }
    const CSnapshot* decoded = ring.FindComplete(tick);
    Check(decoded != nullptr);
    const auto& map = decoded->GetEntityStateMap();
    Check(map.size() <= CSnapshot::kMaxEntities);
    for (std::size_t i = 0; i < map.size(); ++i) {
        Check(map[i].id != 0xFFFF);
        // Strictly rising ids also rule out duplicates.
        Check(i == 0 || map[i - 1].id < map[i].id);
    }
    Check(decoded->GetLeftEntities().size() <= CSnapshot::kMaxListIds);
    Check(decoded->GetKilledEntities().size() <= CSnapshot::kMaxListIds);
    Check(decoded->GetDestroyedEntities().size() <= CSnapshot::kMaxListIds);

    // Coded again against what it was decoded against, it decodes the same.
    const std::uint16_t baseTick = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
    // Bytes 2 and 3 name the base tick, low byte first: 0x64 0x00 gives 100. The ring started with
    // that one snapshot, so a complete delta can only rest on it.
    const CSnapshot* against = baseTick == kFullSnapshotBase ? nullptr : &base;
    CSnapshot copy = *decoded;
    std::vector<std::uint8_t> again;
    static CSnapshotEncoder encoder;
    SSnapshotEncodeStats stats;
    encoder.Encode(copy, against, decoded->GetKilledEntities(), decoded->GetDestroyedEntities(), again, &stats);
    Check(again.size() <= kMaxSnapshotBytes);
    // A trimmed encoding lacks some entities or changes, so it is not decoded again.
    if (stats.trimmedNew == 0 && stats.trimmedChanged == 0) {
        // The ring still holds this tick from the first decode, so it goes back to the starting
        // state first.
        ring = original;
        Check(DecodeSnapshot(again.data(), again.size(), ring) == ESnapshotDecodeResult::Complete);
        Check(SameContent(*ring.FindComplete(tick), *decoded));
    }
    return 0;
}
