// The snapshot codec end to end: the server's built snapshots coded against
// the acknowledged base and decoded into the client's ring, through loss,
// skipped snapshots, archetype changes, the size cap and hostile bodies.
#include "core/math/MathUtils.h"
#include "core/BitStream.h"
#include "net/SnapshotCodec.h"
#include "tests/support/ServerRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

using TestSupport::CServerRecorder;

namespace {

using Ids = std::vector<std::uint16_t>;

// Turns a record into the bytes its Write puts out, so that records can be compared without an
// equality operator and without padding inside the struct counting. R needs a kSize that matches
// what Write fills.
template <class R>
std::vector<std::uint8_t> Bytes(const R& record)
{
    std::vector<std::uint8_t> bytes(R::kSize);
    record.Write(bytes.data());
    return bytes;
}

bool SameState(const SNetEntityState& a, const SNetEntityState& b) { return Bytes(a) == Bytes(b); }

// The server's snapshots by tick, as a slot's window holds them.
class CServerHistory {
public:
    // Beginning a tick again resets its entry in place. The map keeps references to its elements
    // valid when others are inserted, so a test may hold one tick's snapshot while it begins the
    // next.
    CSnapshot& Begin(std::uint16_t tick)
    {
        CSnapshot& s = built[tick];
        s.Reset(tick, 0, 0, 0);
        return s;
    }
    SnapshotLookup Lookup() const
    {
        // Captures this, so the lookup must not outlive the history. It gives null for a tick that
        // was never begun; unlike a slot's window, it never drops an old one.
        return [this](std::uint16_t tick) -> const CSnapshot* {
            const auto at = built.find(tick);
            return at == built.end() ? nullptr : &at->second;
        };
    }
    // Throws for a tick that was never begun. The reference is not const because the encoder may
    // trim the snapshot it codes.
    CSnapshot& At(std::uint16_t tick) { return built.at(tick); }

    // Codes the tick against base (or full) the way the server sends it.
    std::vector<std::uint8_t> Encode(std::uint16_t tick, const CSnapshot* base, SSnapshotEncodeStats* stats = nullptr)
    {
        Ids killed, destroyed;
        // Goes through the lookup and not only the two end snapshots, so a kill noted in a
        // snapshot between the base and this tick still gets into the lists.
        CollectRemovedEntities(tick, base, Lookup(), killed, destroyed);
        std::vector<std::uint8_t> out;
        // The stored snapshot itself is coded, not a copy. What the size cap drops is dropped from
        // the history too, so a later delta against this tick starts from what the client really
        // holds.
        encoder.Encode(At(tick), base, killed, destroyed, out, stats);
        return out;
    }
    std::vector<std::uint8_t> Encode(std::uint16_t tick, std::uint16_t baseTick, SSnapshotEncodeStats* stats = nullptr)
    {
        // The base must have been begun, or At throws. Don't pass a literal 0 as the base: it
        // converts equally well to a tick and to a pointer, and the call becomes ambiguous.
        return Encode(tick, &At(baseTick), stats);
    }

private:
    std::map<std::uint16_t, CSnapshot> built;
    // Shared by all ticks of the history, so anything one coding left behind in it would show up
    // in the next one.
    CSnapshotEncoder encoder;
};

ESnapshotDecodeResult Decode(const std::vector<std::uint8_t>& bytes, CSnapshotRing& ring)
{
    return DecodeSnapshot(bytes.data(), bytes.size(), ring);
}

SNetEntityState State(std::uint16_t archetype, std::int16_t x = 0, std::int16_t z = 0)
{
    SNetEntityState s;
    s.archetypeId = archetype;
    s.position[0] = x;
    s.position[2] = z;
    return s;
}

// Returns a pointer into the snapshot's own map, or null when the id is not there. It is good only
// as long as that map is not changed.
const CSnapshot::SEntityEntry* Entry(const CSnapshot& s, std::uint16_t id)
{
    for (const CSnapshot::SEntityEntry& e : s.GetEntityStateMap()) {
        if (e.id == id)
            return &e;
    }
    return nullptr;
}

bool Has(const Ids& ids, std::uint16_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// Everything the client applies, compared with what the server stored.
void ExpectSameContent(const CSnapshot& decoded, const CSnapshot& built)
{
    // Entry stamps and the lists of removed entities are not compared, because the client works
    // those out from its own ring and they can differ from the server's. The tests on stamps and
    // leaving check them separately.
    EXPECT_TRUE(decoded.IsComplete());
    EXPECT_EQ(decoded.GetTick(), built.GetTick());
    EXPECT_EQ(decoded.GetSequence(), built.GetSequence());
    EXPECT_EQ(decoded.GetAckInput(), built.GetAckInput());
    EXPECT_EQ(decoded.GetInputEpoch(), built.GetInputEpoch());
    EXPECT_EQ(decoded.GetWorldInstance(), built.GetWorldInstance());
    EXPECT_EQ(Bytes(decoded.GetWorldHeader()), Bytes(built.GetWorldHeader()));
    EXPECT_EQ(Bytes(decoded.GetHeader()), Bytes(built.GetHeader()));
    EXPECT_TRUE(SameState(decoded.GetEntityStates(), built.GetEntityStates()));
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        const CSnapshot::SPlayerEntry& d = decoded.GetPlayerData()[slot];
        const CSnapshot::SPlayerEntry& b = built.GetPlayerData()[slot];
        // A failed ASSERT leaves only this helper, not the calling test, so a caller that loops
        // has to check HasFailure itself.
        ASSERT_EQ(d.present, b.present) << slot;
        // Compares the whole array, so characters after the end of a shorter name have to survive
        // the trip as well.
        EXPECT_EQ(std::memcmp(d.name, b.name, sizeof d.name), 0) << slot;
        EXPECT_EQ(Bytes(d.owner), Bytes(b.owner)) << slot;
    }
    const auto& dm = decoded.GetEntityStateMap();
    const auto& bm = built.GetEntityStateMap();
    // The loop below indexes both maps with one counter, so unequal sizes have to stop here. It
    // also expects both sides to keep their entities in the same order.
    ASSERT_EQ(dm.size(), bm.size());
    for (std::size_t i = 0; i < dm.size(); ++i) {
        ASSERT_EQ(dm[i].id, bm[i].id) << i;
        EXPECT_TRUE(SameState(dm[i].state, bm[i].state)) << "id " << dm[i].id;
    }
}

// Random content for the property test: values near the base most of the
// time, so that every width class and both axis codings occur.
class CRandomWorld {
public:
    explicit CRandomWorld(std::uint32_t seed) : rng(seed) {}

    // The distribution includes both its ends, hence bound - 1: Next(4) gives 0 to 3. A bound of 0
    // would wrap to the full 32-bit range, so pass at least 1.
    std::uint32_t Next(std::uint32_t bound) { return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(rng); }
    // Next(100) gives 0 to 99, so 25 is true for the 25 values 0 to 24, 0 is never true and 100
    // always is.
    bool Chance(int percent) { return Next(100) < static_cast<std::uint32_t>(percent); }

    void Mutate(SNetEntityState& s)
    {
        // Makes zero to three changes, and two of them may hit the same field. A record can
        // therefore come out unchanged even when Mutate was called.
        const int changes = static_cast<int>(Next(4));
        for (int i = 0; i < changes; ++i) {
            switch (Next(10)) {
            // A short move of -100 to 99, against the next case's jump to any value. The sum is
            // computed as int and cut back to 16 bits, so it may wrap at the ends of the range.
            case 0: s.position[0] = static_cast<std::int16_t>(s.position[0] + static_cast<int>(Next(200)) - 100); break;
            case 1: s.position[2] = static_cast<std::int16_t>(Next(65536)); break;
            case 2: s.yaw = static_cast<std::uint16_t>(Next(65536)); break;
            case 3: s.flags ^= 1u << Next(32); break;
            case 4: s.health = Next(0xFFFFFFFFu); break;
            // Touches a single byte of the word, picked by a shift of 0, 8, 16 or 24, and leaves
            // the other three equal to the base. A drawn 0 changes nothing.
            case 5: s.word12 ^= Next(256) << (8 * Next(4)); break;
            case 6: s.value54 = static_cast<std::int16_t>(Next(65536)); break;
            case 7: s.team = static_cast<std::uint8_t>(Next(256)); break;
            case 8: s.archetypeId = static_cast<std::uint16_t>(Next(4)); break;
            default: s.position[1] = static_cast<std::int16_t>(s.position[1] + 1); break;
            }
        }
    }

    // The next tick's snapshot: the previous one's entities mostly kept, some
    // changed, some gone (noted as kills, destructions or just out of view),
    // a few new, and the blocks touched now and then.
    void Step(const CSnapshot& previous, CSnapshot& next, std::uint16_t tick)
    {
        // Clears next before previous is read, so the two must be different snapshots.
        next.Reset(tick, static_cast<std::uint16_t>(Next(65536)), 3, 1);
        SSnapshotHeader header = previous.GetWorldHeader();
        if (Chance(30))
            header.countdownMs = Next(10000);
        if (Chance(10))
            header.flags ^= SSnapshotHeader::kFlagPause;
        next.SetHeader(header);
        SNetPlayerBlock block = previous.GetHeader();
        if (Chance(30))
            block.itemIds[Next(12)] = static_cast<std::uint16_t>(Next(65536));
        if (Chance(20))
            block.gold += Next(1000);
        SNetEntityState local = previous.GetEntityStates();
        if (Chance(70))
            Mutate(local);
        next.SetLocalPlayerState(block, local);
        for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
            CSnapshot::SPlayerEntry entry = previous.GetPlayerData()[slot];
            if (Chance(10))
                entry.present = !entry.present;
            // An absent player is simply not set, since the reset already left the slot without
            // one.
            if (!entry.present)
                continue;
            if (Chance(20))
                entry.owner.gold = Next(5000);
            if (Chance(10))
                entry.name[Next(16)] = static_cast<char16_t>('a' + Next(26));
            next.SetPlayerEntry(slot, entry.name, entry.owner);
        }
        for (const CSnapshot::SEntityEntry& e : previous.GetEntityStateMap()) {
            // About one entity in twenty goes: half of those as kills, a quarter as destructions
            // and a quarter without any note. The last kind is what the client has to notice by
            // itself.
            if (Chance(5)) {
                if (Chance(50))
                    next.AddKilledEntity(e.id);
                else if (Chance(50))
                    next.AddDestroyedEntity(e.id);
                continue; // or simply out of view
            }
            SNetEntityState state = e.state;
            if (Chance(40))
                Mutate(state);
            next.AddEntityState(e.id, state, next.GetSequence());
        }
        const int added = static_cast<int>(Next(6));
        for (int i = 0; i < added; ++i) {
            // Most new ids are drawn from 0 to 299, so ids that left soon come back. The wide draw
            // ends at 65534, because the decoder refuses 0xFFFF as an id.
            const auto id = static_cast<std::uint16_t>(Chance(80) ? Next(300) : Next(65535));
            // An id that is present already, or that this same snapshot lists as removed, is
            // passed over, so fewer than the drawn number may be added.
            if (next.HasEntity(id) || next.IsListed(id))
                continue;
            SNetEntityState state = State(static_cast<std::uint16_t>(Next(4)));
            if (Chance(70))
                Mutate(state);
            next.AddEntityState(id, state, next.GetSequence());
        }
        next.SetComplete(true);
    }

private:
    std::mt19937 rng;
};

TEST(SnapshotCodec, RoundTripsThroughLossAndSkippedSnapshots)
{
    // The seeds start at ticks 65501 to 65512 and run for 120 more, so each run passes from 65535
    // to 0 within its first 35 steps. The seed in the trace is enough to repeat a failing run.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        CRandomWorld random(seed);
        CServerHistory server;
        CSnapshotRing client;
        // Ticks near the 16-bit wrap, so that the ring and the ages wrap too.
        std::uint16_t tick = static_cast<std::uint16_t>(65500 + seed);
        CSnapshot empty;
        random.Step(empty, server.Begin(tick), tick);
        // The first snapshot is sent in full and has to arrive, because it serves as the first
        // acknowledged base.
        ASSERT_EQ(Decode(server.Encode(tick, nullptr), client), ESnapshotDecodeResult::Complete);
        std::uint16_t acked = tick;
        for (int step = 0; step < 120; ++step) {
            const auto previousTick = tick;
            ++tick;
            random.Step(server.At(previousTick), server.Begin(tick), tick);
            // Returns null when the last acknowledgement is 16 or more ticks old, and the snapshot
            // is then coded in full. Either way the client must be able to decode it.
            const CSnapshot* base = SelectSnapshotBase(tick, true, acked, true, previousTick, server.Lookup());
            const std::vector<std::uint8_t> bytes = server.Encode(tick, base);
            ASSERT_LE(bytes.size(), kMaxSnapshotBytes);
            if (random.Chance(25))
                continue; // lost on the way, or skipped by the send budget
            // Losses don't break decoding because acked only moves to ticks the client has
            // decoded. A base is at most 15 ticks back, so the client's ring has not yet given its
            // slot to another tick.
            ASSERT_EQ(Decode(bytes, client), ESnapshotDecodeResult::Complete) << "tick " << tick;
            const CSnapshot& decoded = *client.FindComplete(tick);
            ExpectSameContent(decoded, server.At(tick));
            // What left since the base, by any road, is in one of the lists.
            if (base) {
                for (const CSnapshot::SEntityEntry& was : base->GetEntityStateMap()) {
                    const CSnapshot::SEntityEntry* now = Entry(decoded, was.id);
                    // An id still present under another archetype counts as gone, because the
                    // client has to treat it as a different entity.
                    if (!now || now->state.archetypeId != was.state.archetypeId) {
                        EXPECT_TRUE(Has(decoded.GetLeftEntities(), was.id) ||
                                    Has(decoded.GetKilledEntities(), was.id) ||
                                    Has(decoded.GetDestroyedEntities(), was.id))
                            << "id " << was.id;
                    }
                }
            }
            // Three acknowledgements in ten get lost, so the base often lags behind the newest
            // snapshot the client holds. That gap is where stamps and leaving entities are hardest
            // to get right.
            if (random.Chance(70))
                acked = tick; // the client's ack reaches the server
            // Stops at the first bad tick; later ticks build on it and would only repeat the
            // failure.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(SnapshotCodec, UnchangedEntitiesCostNothing)
{
    // The same snapshot pair with and without 100 entities that did not
    // change between base and snapshot: the same number of bits.
    std::size_t bits[2] = {};
    for (int withEntities = 0; withEntities < 2; ++withEntities) {
        CServerHistory server;
        for (std::uint16_t tick : {std::uint16_t{10}, std::uint16_t{11}}) {
            CSnapshot& s = server.Begin(tick);
            // The first pass has withEntities at 0 and adds nothing. The second adds the same 100
            // records, with the same stamp, to both ticks, so the delta has nothing to say about
            // them.
            for (std::uint16_t id = 0; withEntities && id < 100; ++id)
                s.AddEntityState(static_cast<std::uint16_t>(id * 3), State(5, static_cast<std::int16_t>(id), 7), 333);
            s.SetComplete(true);
        }
        SSnapshotEncodeStats stats;
        server.Encode(11, 10, &stats);
        // Bits are compared and not bytes, since rounding up to a whole byte could hide a few
        // extra bits. Equal counts mean an unchanged entity does not cost even a single flag bit.
        bits[withEntities] = stats.bits;
    }
    EXPECT_EQ(bits[0], bits[1]);
}

TEST(SnapshotCodec, TheSameSnapshotGivesTheSameBytesWhateverWasCodedBefore)
{
    // Short snapshots coded by a fresh encoder, again by it, and by one that
    // first coded a long snapshot of busy records: byte for byte the same,
    // and the pad bits after the last field zero.
    std::mt19937 rng(11);
    CSnapshot busy;
    busy.Reset(7, 1, 0, 0);
    for (std::uint16_t id = 0; id < 200; ++id) {
        SNetEntityState s = State(static_cast<std::uint16_t>(rng() % 50), static_cast<std::int16_t>(rng()),
                                  static_cast<std::int16_t>(rng()));
        s.health = rng();
        // The OR sets the top bit of each of the four bytes, so no byte of the word is zero and it
        // cannot be coded as a small value.
        s.word12 = rng() | 0x80808080u;
        s.yaw = static_cast<std::uint16_t>(rng());
        busy.AddEntityState(id, s, 1);
    }
    busy.SetComplete(true);
    int padded = 0;
    // Counts from 0 to 7 give bodies of different lengths, so that some of them end inside a byte
    // and the check on pad bits has something to look at.
    for (std::uint16_t count = 0; count < 8; ++count) {
        SCOPED_TRACE(count);
        CSnapshot small;
        small.Reset(9, 2, 0, 0);
        for (std::uint16_t id = 0; id < count; ++id)
            small.AddEntityState(static_cast<std::uint16_t>(id * 5), State(3, static_cast<std::int16_t>(id)), 2);
        small.SetComplete(true);
        const Ids none;
        CSnapshotEncoder fresh;
        CSnapshotEncoder reused;
        std::vector<std::uint8_t> first, again, afterBusy, scrap;
        SSnapshotEncodeStats stats;
        // Encode may change the snapshot it is given, so each coding starts from a new copy of
        // small.
        CSnapshot copy = small;
        fresh.Encode(copy, nullptr, none, none, first, &stats);
        copy = small;
        fresh.Encode(copy, nullptr, none, none, again);
        CSnapshot busyCopy = busy;
        reused.Encode(busyCopy, nullptr, none, none, scrap);
        // Makes sure the busy body was longer than the short one. Otherwise bytes left over in the
        // reused encoder could not show up in afterBusy.
        ASSERT_GT(scrap.size(), first.size());
        copy = small;
        reused.Encode(copy, nullptr, none, none, afterBusy);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(again, first);
        EXPECT_EQ(afterBusy, first);
        // The number of bits used in the last byte; at 83 bits it is 3, and shifting the byte
        // right by 3 must leave nothing. Fields fill a byte from its low end, so the padding is at
        // the top. With 0 the byte is full and there is nothing to check.
        if (const std::size_t used = stats.bits % 8) {
            ++padded;
            EXPECT_EQ(first.back() >> used, 0) << "pad bits";
        }
    }
    EXPECT_GT(padded, 0) << "no case ends inside a byte";
}

TEST(SnapshotCodec, BaseSelectionFallsBackToFull)
{
    CServerHistory server;
    for (std::uint16_t tick = 100; tick <= 120; ++tick)
        server.Begin(tick).SetComplete(true);
    const SnapshotLookup lookup = server.Lookup();
    // A slot that now holds another tick than the one asked for.
    const SnapshotLookup stale = [&](std::uint16_t) -> const CSnapshot* { return &server.At(100); };
    // Each case picks a base for tick 120. 105 is 15 ticks back and still serves; 104 is 16 back
    // and does not, although the history holds it. The other refusals each break one condition and
    // leave the rest in order.
    struct SCase {
        const char* what;
        bool hasAck;
        std::uint16_t ack;
        // The newest tick that went out to the slot. An acknowledgement past it, such as 119 when
        // only 118 was sent, cannot be used even if that snapshot was built.
        std::uint16_t newestSent;
        const SnapshotLookup* look;
        bool delta;
    } const cases[] = {
        {"15 ticks old", true, 105, 119, &lookup, true},
        {"1 tick old", true, 119, 119, &lookup, true},
        {"16 ticks old", true, 104, 119, &lookup, false},
        {"no ack yet", false, 110, 119, &lookup, false},
        {"ack of this very tick", true, 120, 120, &lookup, false},
        {"ack ahead of what was sent", true, 119, 118, &lookup, false},
        {"ack from the future", true, 130, 119, &lookup, false},
        {"not held any more", true, 99, 119, &lookup, false},
        {"slot holds another tick", true, 110, 119, &stale, false},
        {"the full marker", true, kFullSnapshotBase, 119, &lookup, false},
    };
    for (const SCase& c : cases) {
        const CSnapshot* base = SelectSnapshotBase(120, c.hasAck, c.ack, true, c.newestSent, *c.look);
        EXPECT_EQ(base != nullptr, c.delta) << c.what;
        if (base) {
            // A base of another tick would make the client decode against different content, so
            // what the lookup returns must carry the acknowledged tick. The stale case above
            // covers a lookup that breaks this.
            EXPECT_EQ(base->GetTick(), c.ack) << c.what;
        }
    }
    EXPECT_EQ(SelectSnapshotBase(120, true, 110, false, 119, lookup), nullptr) << "nothing sent yet";
}

TEST(SnapshotCodec, KillInALostSnapshotArrivesWithTheNext)
{
    CServerRecorder recorder;
    recorder.SetSlotState(0, CLIENT_SLOT_IN_GAME);
    CServerClient& slot = recorder.Slot(0);
    // Reads the slot's real window, so this test runs on what CommitSnapshot stored and not on a
    // hand-made history.
    const SnapshotLookup lookup = [&](std::uint16_t tick) { return slot.GetSnapshot(tick); };
    CSnapshotEncoder encoder;
    CSnapshotRing client;
    // Built as the server does: the entry stays the caller's to code (and
    // trim) after it entered the window with its notices.
    auto buildAndSend = [&](std::uint16_t tick, Ids ids, const CSnapshot* base) {
        CSnapshot& s = slot.BeginSnapshot(tick);
        for (std::uint16_t id : ids)
            s.AddEntityState(id, State(2), s.GetSequence());
        s.SetComplete(true);
        slot.CommitSnapshot();
        Ids killed, destroyed;
        CollectRemovedEntities(tick, base, lookup, killed, destroyed);
        std::vector<std::uint8_t> out;
        // Codes through the reference from BeginSnapshot after the commit, so that reference must
        // still be the window's entry for any trimming to reach the base of later deltas.
        encoder.Encode(s, base, killed, destroyed, out);
        return out;
    };

    ASSERT_EQ(Decode(buildAndSend(10, {4, 5, 6}, nullptr), client), ESnapshotDecodeResult::Complete);
    slot.SetAcknowledgedTick(10);
    recorder.GetServer().NotifyEntityDestroyed(5, true);
    recorder.GetServer().NotifyEntityDestroyed(6, false);
    // The commit moves both notices out of the queue into 11's lists, so 12 has none of its own.
    // 12 is coded against 10 as well, and the collecting step finds them again in 11, which lies
    // between the two.
    buildAndSend(11, {4}, slot.GetSnapshot(10)); // carries the notices; lost
    ASSERT_EQ(Decode(buildAndSend(12, {4}, slot.GetSnapshot(10)), client), ESnapshotDecodeResult::Complete);
    const CSnapshot& decoded = *client.FindComplete(12);
    EXPECT_EQ(decoded.GetKilledEntities(), (Ids{5}));
    EXPECT_EQ(decoded.GetDestroyedEntities(), (Ids{6}));
    // 5 and 6 are in base 10 and missing from 12, which alone would make them look like leaving.
    // Being listed as killed or destroyed takes precedence.
    EXPECT_TRUE(decoded.GetLeftEntities().empty()) << "a kill is not sent as leaving";
    EXPECT_FALSE(decoded.HasEntity(5));
}

TEST(SnapshotCodec, StampsMarkOnlyRealChangesAcrossASkippedSnapshot)
{
    CServerHistory server;
    CSnapshotRing client;
    auto build = [&](std::uint16_t tick, std::int16_t x1, std::int16_t x2, std::int16_t x3) {
        CSnapshot& s = server.Begin(tick);
        s.AddEntityState(1, State(1, x1), s.GetSequence());
        s.AddEntityState(2, State(1, x2), s.GetSequence());
        s.AddEntityState(3, State(1, x3), s.GetSequence());
        s.SetComplete(true);
    };
    build(20, 0, 0, 0);
    ASSERT_EQ(Decode(server.Encode(20, nullptr), client), ESnapshotDecodeResult::Complete);
    build(21, 0, 5, 0); // 2 moves
    ASSERT_EQ(Decode(server.Encode(21, 20), client), ESnapshotDecodeResult::Complete);
    // Only the history gets this tick. The client goes from 21 straight to 23.
    build(22, 0, 5, 0); // skipped by the budget: never sent
    build(23, 0, 5, 9); // 3 moves; still coded against 20, the newest ack
    ASSERT_EQ(Decode(server.Encode(23, 20), client), ESnapshotDecodeResult::Complete);

    const CSnapshot& decoded = *client.FindComplete(23);
    const std::uint32_t t20 = CSnapshot::TickToMilliseconds(20);
    const std::uint32_t t21 = CSnapshot::TickToMilliseconds(21);
    EXPECT_EQ(Entry(decoded, 1)->stamp, t20);
    // Against base 20 entity 2 differs (0 to 5), so the delta carries it. The client already had 5
    // from tick 21, so its stamp must stay at 700 ms and not move to 767, the time of tick 23.
    // Entity 3 does change from 0 to 9 and gets 767.
    EXPECT_EQ(Entry(decoded, 2)->stamp, t21) << "2 changed against the base but not against what the client holds";
    EXPECT_EQ(Entry(decoded, 3)->stamp, decoded.GetSequence());
}

TEST(SnapshotCodec, ArchetypeChangeTravelsAsLeftAndNew)
{
    CServerHistory server;
    CSnapshotRing client;
    SNetEntityState was = State(1, 40, 40);
    was.health = 77;
    server.Begin(30).AddEntityState(7, was, 1000);
    server.At(30).SetComplete(true);
    ASSERT_EQ(Decode(server.Encode(30, nullptr), client), ESnapshotDecodeResult::Complete);
    SNetEntityState now = was;
    // Only the archetype changes; position and health stay the same. Coding this as a plain field
    // change would let the client carry the old entity on.
    now.archetypeId = 2;
    server.Begin(31).AddEntityState(7, now, 1033);
    server.At(31).SetComplete(true);
    ASSERT_EQ(Decode(server.Encode(31, 30), client), ESnapshotDecodeResult::Complete);
    const CSnapshot& decoded = *client.FindComplete(31);
    // The id is in the left list and in the entity map of the same snapshot, so the client has to
    // handle leaving before it takes in the new one.
    EXPECT_EQ(decoded.GetLeftEntities(), (Ids{7}));
    ASSERT_NE(Entry(decoded, 7), nullptr);
    EXPECT_TRUE(SameState(Entry(decoded, 7)->state, now));
    EXPECT_EQ(Entry(decoded, 7)->stamp, decoded.GetSequence());
}

TEST(SnapshotCodec, EntitySeenOnlyAfterTheBaseLeavesToo)
{
    // The server codes against 40, which never held 9; the client saw 9 in 41.
    CServerHistory server;
    CSnapshotRing client;
    server.Begin(40).SetComplete(true);
    ASSERT_EQ(Decode(server.Encode(40, nullptr), client), ESnapshotDecodeResult::Complete);
    server.Begin(41).AddEntityState(9, State(3), 1);
    server.At(41).SetComplete(true);
    ASSERT_EQ(Decode(server.Encode(41, 40), client), ESnapshotDecodeResult::Complete);
    server.Begin(42).SetComplete(true); // 9 out of view
    ASSERT_EQ(Decode(server.Encode(42, 40), client), ESnapshotDecodeResult::Complete);
    // Neither base 40 nor snapshot 42 names 9, so the encoder has no way to mention it. The
    // decoder has to compare with the newer 41 in its own ring to find that 9 is gone.
    EXPECT_EQ(client.FindComplete(42)->GetLeftEntities(), (Ids{9}));
}

TEST(SnapshotCodec, SizeCapTrimsNewEntitiesOnBothSides)
{
    CServerHistory server;
    CSnapshotRing client;
    std::mt19937 rng(7);
    CSnapshot& big = server.Begin(50);
    // Fills the snapshot to its entity limit with random values in many fields, so that there is
    // little to save and the body goes past the size cap.
    for (std::uint16_t id = 0; id < CSnapshot::kMaxEntities; ++id) {
        SNetEntityState s = State(static_cast<std::uint16_t>(rng() % 50), static_cast<std::int16_t>(rng()),
                                  static_cast<std::int16_t>(rng()));
        s.health = rng();
        s.word12 = rng();
        s.word16 = rng();
        s.packedVector = rng();
        s.yaw = static_cast<std::uint16_t>(rng());
        big.AddEntityState(static_cast<std::uint16_t>(id * 2), s, big.GetSequence());
    }
    big.SetComplete(true);
    // Copied before the coding, because Encode removes what does not fit from big itself.
    const CSnapshot original = big;
    SSnapshotEncodeStats stats;
    const std::vector<std::uint8_t> bytes = server.Encode(50, nullptr, &stats);
    EXPECT_LE(bytes.size(), kMaxSnapshotBytes);
    EXPECT_GT(stats.trimmedNew, 0u);
    const auto& kept = server.At(50).GetEntityStateMap();
    ASSERT_EQ(kept.size(), CSnapshot::kMaxEntities - stats.trimmedNew);
    // Ids were given as twice the index, so the last id matches the count only if entities were
    // dropped from the end and no gap was left in between.
    EXPECT_EQ(kept.back().id, (kept.size() - 1) * 2) << "the highest ids go first";
    ASSERT_EQ(Decode(bytes, client), ESnapshotDecodeResult::Complete);
    ExpectSameContent(*client.FindComplete(50), server.At(50));

    // The next snapshot holds everything again: the left-out ones come as new
    // against the trimmed base, trimmed once more where they still do not fit.
    CSnapshot& again = server.Begin(51);
    // Base 50 now lacks the trimmed entities, so they count as new here, while those kept are
    // unchanged and leave the room to the rest.
    for (const CSnapshot::SEntityEntry& e : original.GetEntityStateMap())
        again.AddEntityState(e.id, e.state, again.GetSequence());
    again.SetComplete(true);
    const std::vector<std::uint8_t> next = server.Encode(51, 50, &stats);
    EXPECT_LE(next.size(), kMaxSnapshotBytes);
    ASSERT_EQ(Decode(next, client), ESnapshotDecodeResult::Complete);
    ExpectSameContent(*client.FindComplete(51), server.At(51));

    // Everything the base holds changes at once and no new entity is left to
    // drop: changed ones are held at their base record instead.
    const CSnapshot& held = server.At(51);
    CSnapshot& changed = server.Begin(52);
    for (const CSnapshot::SEntityEntry& e : held.GetEntityStateMap()) {
        SNetEntityState s = e.state;
        // Flipping this bit moves the coordinate by 16,384 one way or the other, far more than a
        // small step, so the change is expensive to code.
        s.position[0] = static_cast<std::int16_t>(s.position[0] ^ 0x4000);
        s.position[2] = static_cast<std::int16_t>(s.position[2] ^ 0x4000);
        // The XOR alters each byte of each word whatever it held before, so none of these fields
        // can match the base by chance.
        for (std::uint32_t* word : {&s.flags2, &s.packedVector, &s.word12, &s.word16, &s.word20, &s.health, &s.healthStat})
            *word ^= 0xF0F0F0F0u;
        s.yawSpeed = static_cast<std::uint16_t>(s.yawSpeed ^ 0x8001);
        s.half52 = static_cast<std::uint16_t>(rng());
        s.itemKey = static_cast<std::uint16_t>(rng());
        changed.AddEntityState(e.id, s, changed.GetSequence());
    }
    changed.SetComplete(true);
    const std::vector<std::uint8_t> third = server.Encode(52, 51, &stats);
    EXPECT_LE(third.size(), kMaxSnapshotBytes);
    EXPECT_EQ(stats.trimmedNew, 0u);
    EXPECT_GT(stats.trimmedChanged, 0u);
    // A changed entity that does not fit stays in the snapshot with its base record, so the count
    // is the same as before. The server's copy must go back to that record too, which the
    // comparison below relies on.
    EXPECT_EQ(server.At(52).GetEntityStateMap().size(), held.GetEntityStateMap().size());
    ASSERT_EQ(Decode(third, client), ESnapshotDecodeResult::Complete);
    ExpectSameContent(*client.FindComplete(52), server.At(52));
}

TEST(SnapshotCodec, MissingBaseStaleAndRepeatLeaveTheRingAlone)
{
    CServerHistory server;
    server.Begin(60).AddEntityState(1, State(1), 1);
    server.At(60).SetComplete(true);
    server.Begin(61).AddEntityState(1, State(1, 3), 1);
    server.At(61).SetComplete(true);
    const std::vector<std::uint8_t> full = server.Encode(60, nullptr);
    const std::vector<std::uint8_t> delta = server.Encode(61, 60);

    CSnapshotRing client;
    EXPECT_EQ(Decode(delta, client), ESnapshotDecodeResult::MissingBase);
    // The slot is given to tick 61 though nothing could be decoded, and stays incomplete. That is
    // why the same bytes are accepted further down once the base has arrived.
    EXPECT_EQ(client.GetSlot(61).GetTick(), 61);
    EXPECT_FALSE(client.GetSlot(61).IsComplete());

    ASSERT_EQ(Decode(full, client), ESnapshotDecodeResult::Complete);
    ASSERT_EQ(Decode(delta, client), ESnapshotDecodeResult::Complete);
    // A second arrival of a tick that is already complete is refused, where an incomplete slot of
    // the same tick was open to another try.
    EXPECT_EQ(Decode(delta, client), ESnapshotDecodeResult::Stale);
    // 45 shares 61's slot and is older: it must not replace it.
    server.Begin(45).SetComplete(true);
    // 61 - 45 = 16, which is the distance at which two ticks fall into the same slot.
    EXPECT_EQ(Decode(server.Encode(45, nullptr), client), ESnapshotDecodeResult::Stale);
    EXPECT_NE(client.FindComplete(61), nullptr);
}

// A body written by hand up to the local player's entity, full, tick 5.
void WriteHead(CBitWriter& w, std::uint16_t tick = 5)
{
    // Writes 130 bits in the order the decoder reads them, so a case can go on from here with the
    // part it wants to get wrong.
    w.WriteBits(tick, 16);
    w.WriteBits(kFullSnapshotBase, 16);
    // Has to be the time that belongs to the tick, 167 ms for tick 5. With anything else the body
    // is refused before the rest matters.
    w.WriteBits(CSnapshot::TickToMilliseconds(tick), 32);
    w.WriteBits(0, 16);
    w.WriteBits(0, 16);
    w.WriteBits(0, 16);
    w.WriteBits(0, 4); // world header unchanged
    w.WriteBits(0, 6); // local block unchanged
    w.WriteBits(0, 8); // no players
}

TEST(SnapshotCodec, HostileBodiesAreRejected)
{
    struct SCase {
        const char* what;
        // Lambdas that capture nothing convert to a plain function pointer, so every case can sit
        // in one constant table.
        void (*write)(CBitWriter&);
        ESnapshotDecodeResult result;
    } const cases[] = {
        {"valid: nothing at all",
         [](CBitWriter& w) {
             WriteHead(w);
             // 31 ends a list of field indexes. The four zero counts after it are three id lists
             // and then the number of entities.
             w.WriteBits(31, 5);
             for (int list = 0; list < 4; ++list)
                 w.WriteBits(0, 16);
         },
         ESnapshotDecodeResult::Complete},
        {"field index 24",
         [](CBitWriter& w) {
             WriteHead(w);
             // Five bits can carry 0 to 31. Both 24 here and 30 below fit the width but name no
             // field, and they must be refused instead of being used as an index.
             w.WriteBits(24, 5);
         },
         ESnapshotDecodeResult::Rejected},
        {"field index 30",
         [](CBitWriter& w) {
             WriteHead(w);
             w.WriteBits(30, 5);
         },
         ESnapshotDecodeResult::Rejected},
        {"list of 1025",
         [](CBitWriter& w) {
             WriteHead(w);
             w.WriteBits(31, 5);
             // No ids follow the count. The expected result is Rejected and not Unreadable, so the
             // limit has to be checked before the decoder tries to read the list.
             w.WriteBits(1025, 16);
         },
         ESnapshotDecodeResult::Rejected},
        {"1025 entities",
         [](CBitWriter& w) {
             WriteHead(w);
             w.WriteBits(31, 5);
             for (int list = 0; list < 3; ++list)
                 w.WriteBits(0, 16);
             w.WriteBits(1025, 16);
         },
         ESnapshotDecodeResult::Rejected},
        {"ids not rising",
         [](CBitWriter& w) {
             WriteHead(w);
             w.WriteBits(31, 5);
             for (int list = 0; list < 3; ++list)
                 w.WriteBits(0, 16);
             w.WriteBits(2, 16);
             w.WriteBits(3, 2), w.WriteBits(40, 16), w.WriteBits(31, 5);
             // The second entity repeats id 40. Ids must rise strictly, so an equal one is refused
             // just like a smaller one.
             w.WriteBits(3, 2), w.WriteBits(40, 16), w.WriteBits(31, 5);
         },
         ESnapshotDecodeResult::Rejected},
        {"id 0xFFFF",
         [](CBitWriter& w) {
             WriteHead(w);
             w.WriteBits(31, 5);
             for (int list = 0; list < 3; ++list)
                 w.WriteBits(0, 16);
             w.WriteBits(1, 16);
             w.WriteBits(3, 2), w.WriteBits(0xFFFF, 16), w.WriteBits(31, 5);
         },
         ESnapshotDecodeResult::Rejected},
        {"block index past its words",
         [](CBitWriter& w) {
             // The head is spelled out because the bad value, 11 in four bits, sits where
             // WriteHead puts the 0 for an unchanged world header.
             w.WriteBits(5, 16);
             w.WriteBits(kFullSnapshotBase, 16);
             w.WriteBits(CSnapshot::TickToMilliseconds(5), 32);
             w.WriteBits(0, 16), w.WriteBits(0, 16), w.WriteBits(0, 16);
             w.WriteBits(11, 4);
         },
         ESnapshotDecodeResult::Rejected},
        {"time that is not the tick's",
         [](CBitWriter& w) {
             w.WriteBits(5, 16);
             w.WriteBits(kFullSnapshotBase, 16);
             w.WriteBits(1, 32);
             w.WriteBits(0, 16), w.WriteBits(0, 16), w.WriteBits(0, 16);
         },
         ESnapshotDecodeResult::Rejected},
        {"cut inside the header",
         [](CBitWriter& w) { w.WriteBits(5, 16); },
         ESnapshotDecodeResult::Unreadable},
    };
    for (const SCase& c : cases) {
        std::vector<std::uint8_t> bytes(64, 0);
        CBitWriter w(bytes.data(), bytes.size());
        c.write(w);
        // Cuts the buffer to what was written. Left at 64 bytes, the zero tail would be read as
        // data and the short body would no longer be short.
        bytes.resize(w.GetBytesWritten());
        CSnapshotRing ring;
        EXPECT_EQ(Decode(bytes, ring), c.result) << c.what;
        // Checks both ways: the valid body must leave tick 5 complete in the ring, and a refused
        // one must not, even if part of it had been read.
        EXPECT_EQ(ring.FindComplete(5) != nullptr, c.result == ESnapshotDecodeResult::Complete) << c.what;
    }
}

TEST(SnapshotCodec, CutOrPaddedBodiesNeverDecode)
{
    CServerHistory server;
    CRandomWorld random(99);
    CSnapshot empty;
    random.Step(empty, server.Begin(70), 70);
    random.Step(server.At(70), server.Begin(71), 71);
    const std::vector<std::uint8_t> full = server.Encode(70, nullptr);
    const std::vector<std::uint8_t> delta = server.Encode(71, 70);
    CSnapshotRing ring;
    ASSERT_EQ(Decode(full, ring), ESnapshotDecodeResult::Complete);
    const std::vector<std::uint8_t> base = Bytes(ring.FindComplete(70)->GetHeader());
    for (std::size_t size = 0; size < delta.size(); ++size) {
        const std::vector<std::uint8_t> cut(delta.begin(), delta.begin() + static_cast<std::ptrdiff_t>(size));
        // Which failure comes back depends on where the cut falls, so only Complete is ruled out.
        // Size 0, an empty body, is included.
        EXPECT_NE(Decode(cut, ring), ESnapshotDecodeResult::Complete) << size;
        EXPECT_EQ(ring.FindComplete(71), nullptr) << size;
    }
    std::vector<std::uint8_t> padded = delta;
    padded.push_back(0);
    // The added byte is zero, just like pad bits, and is refused all the same: the body has to end
    // in the byte that holds its last field.
    EXPECT_EQ(Decode(padded, ring), ESnapshotDecodeResult::Rejected);
    // The base slot is untouched by every failure.
    ASSERT_NE(ring.FindComplete(70), nullptr);
    EXPECT_EQ(Bytes(ring.FindComplete(70)->GetHeader()), base);
    // After all the failed tries the whole delta still decodes, so none of them marked tick 71 as
    // done or damaged its base.
    EXPECT_EQ(Decode(delta, ring), ESnapshotDecodeResult::Complete);
}

// Interpolation.

CSnapshot Single(std::uint16_t tick, std::uint16_t instance, const SNetEntityState& state)
{
    CSnapshot s;
    s.Reset(tick, 0, 0, instance);
    // The stamp 100 is not the time of any tick these tests use, so a result shows whether the
    // stamp was kept or set anew.
    s.AddEntityState(1, state, 100);
    s.SetComplete(true);
    return s;
}

TEST(SnapshotInterpolation, LerpsOnlyWhatStaysTheSameEntity)
{
    SNetEntityState from = State(4, 100, -200);
    from.yaw = FloatToHalf(3.0f);
    SNetEntityState to = State(4, 300, -100);
    // From 3 to -3 the short way round is about 0.28 rad through pi, so the midpoint lies near
    // 3.14. A plain average would give 0 and turn the entity right around.
    to.yaw = FloatToHalf(-3.0f);
    const CSnapshot s = Single(30, 1, from);
    // Tick 30 is at 1000 ms and tick 33 at 1100, so mid is 1050, exactly halfway: x goes from 100
    // to 200 and z from -200 to -150.
    const std::uint32_t mid = (s.GetSequence() + CSnapshot::TickToMilliseconds(33)) / 2;
    struct SCase {
        const char* what;
        void (*change)(SNetEntityState& to, std::uint16_t& instance);
        bool moved;
    } const cases[] = {
        {"same entity", [](SNetEntityState&, std::uint16_t&) {}, true},
        {"teleported", [](SNetEntityState& t, std::uint16_t&) { t.flags |= SNetEntityState::kFlagTeleport0; }, false},
        {"inactive", [](SNetEntityState& t, std::uint16_t&) { t.flags &= ~SNetEntityState::kFlagActive; }, false},
        {"another archetype", [](SNetEntityState& t, std::uint16_t&) { t.archetypeId = 5; }, false},
        {"another world instance", [](SNetEntityState&, std::uint16_t& instance) { instance = 2; }, false},
    };
    for (const SCase& c : cases) {
        SNetEntityState target = to;
        std::uint16_t instance = 1;
        // Works on copies made for this case, so a change does not carry over into the next one.
        c.change(target, instance);
        const CSnapshot t = Single(33, instance, target);
        CSnapshot out;
        InterpolateSnapshots(s, t, mid, out);
        const CSnapshot::SEntityEntry& e = out.GetEntityStateMap().at(0);
        EXPECT_EQ(out.GetSequence(), s.GetSequence()) << c.what;
        if (!c.moved) {
            // Where the two records may not be blended, the whole earlier one is kept, its stamp
            // included, and no field is taken from the target.
            EXPECT_TRUE(SameState(e.state, from)) << c.what;
            EXPECT_EQ(e.stamp, 100u) << c.what;
            continue;
        }
        EXPECT_EQ(e.state.position[0], 200) << c.what;
        EXPECT_EQ(e.state.position[2], -150) << c.what;
        // Through pi, not through 0.
        EXPECT_GT(std::abs(HalfToFloat(e.state.yaw)), 3.1f) << c.what;
        EXPECT_EQ(e.stamp, s.GetSequence()) << c.what;
    }
}

TEST(SnapshotInterpolation, ClampsOutsideThePair)
{
    const CSnapshot s = Single(30, 1, State(4, 0));
    const CSnapshot t = Single(33, 1, State(4, 90));
    CSnapshot out;
    // 500 ms against a pair that spans 1000 to 1100. Without the clamp the position would run far
    // below 0.
    InterpolateSnapshots(s, t, s.GetSequence() - 500, out);
    EXPECT_EQ(out.GetEntityStateMap().at(0).state.position[0], 0);
    InterpolateSnapshots(s, t, t.GetSequence() + 500, out);
    EXPECT_EQ(out.GetEntityStateMap().at(0).state.position[0], 90);
    InterpolateSnapshots(t, s, s.GetSequence(), out); // not after: the first as it is
    EXPECT_EQ(out.GetEntityStateMap().at(0).state.position[0], 90);
}

TEST(SnapshotInterpolation, APairAcrossTheTicksWrapIsLerpedOnTheFirstsTime)
{
    // Tick 65,535's time is 2,184,500 ms; tick 1's own is 33 ms.
    const CSnapshot s = Single(65535, 1, State(4, 0));
    const CSnapshot t = Single(1, 1, State(4, 90));
    // Two ticks lie between 65535 and 1 once the wrap is counted. Subtracting the two tick times
    // directly would give a huge number instead of 67.
    EXPECT_EQ(CSnapshot::MillisecondsBetween(65535, 1), 67u);
    CSnapshot out;
    InterpolateSnapshots(s, t, s.GetSequence() + 33, out);
    // 33 of 67 ms is a little under half, and 90 * 33 / 67 is about 44.3. The tolerance of 1
    // leaves the rounding open.
    EXPECT_NEAR(out.GetEntityStateMap().at(0).state.position[0], 44, 1);
    InterpolateSnapshots(s, t, s.GetSequence() + 67, out);
    EXPECT_EQ(out.GetEntityStateMap().at(0).state.position[0], 90);
    // Half the ticks round away: t is then the earlier one.
    const CSnapshot far = Single(static_cast<std::uint16_t>(65535 + 0x8000), 1, State(4, 90));
    // 65535 + 0x8000 cut to 16 bits is 32767, exactly half the range away, where either order
    // could be argued. The tie counts as earlier, so the first snapshot comes back as it is.
    InterpolateSnapshots(s, far, s.GetSequence() + 33, out);
    EXPECT_EQ(out.GetEntityStateMap().at(0).state.position[0], 0);
}

TEST(SnapshotTime, TheCountedTimeRunsOnWhereTheTicksTimeWraps)
{
    EXPECT_EQ(CSnapshot::TickToMilliseconds(65535), 2184500u);
    EXPECT_EQ(CSnapshot::TickCountToMilliseconds(65535), 2184500u);
    EXPECT_EQ(CSnapshot::TickCountToMilliseconds(65536), 2184533u);
    EXPECT_EQ(CSnapshot::TickCountToMilliseconds(65537), 2184567u);
    // Negative counts have to round to the nearest as well: -33.3 gives -33 and -66.7 gives -67.
    // The formula below with division that cuts toward zero would give -32 and -66. The casts
    // express the results in the unsigned return type.
    EXPECT_EQ(CSnapshot::TickCountToMilliseconds(-1), static_cast<std::uint32_t>(-33));
    EXPECT_EQ(CSnapshot::TickCountToMilliseconds(-2), static_cast<std::uint32_t>(-67));
    // A step of 997 samples 66 ticks over the whole 16-bit range. The largest product is about
    // 65.5 million, so the expected value is computed without overflow.
    for (std::uint32_t tick = 0; tick < 65536; tick += 997)
        EXPECT_EQ(CSnapshot::TickCountToMilliseconds(tick), (tick * 1000u + 15u) / 30u) << tick;
}

// The send budget.

TEST(SnapshotSendBudget, SkipsWhileNegativeAndNeverStarves)
{
    CSnapshotSendBudget budget;
    budget.Configure(CSnapshotSendBudget::kDefaultKilobytesPerSecond, false);
    EXPECT_EQ(budget.GetBytesPerTick(), 341);
    EXPECT_TRUE(budget.CanSend());
    EXPECT_FALSE(budget.HasSent());
    // A send only needs the balance not to be negative, not to cover its size, so it may overdraw.
    // The debt of 318 then blocks the next send until a refill brings it to 23.
    budget.OnSent(1000, 7); // 682 - 1000
    EXPECT_FALSE(budget.CanSend());
    budget.Refill();
    EXPECT_TRUE(budget.CanSend()) << "-318 + 341";
    for (int i = 0; i < 10; ++i)
        budget.Refill();
    // Ten refills would add 3,410 bytes, but the balance stops at 2 * 341, so a quiet spell cannot
    // be saved up for a long burst.
    EXPECT_EQ(budget.GetTokens(), 682) << "at most two ticks' worth";
    EXPECT_TRUE(budget.HasSent());
    EXPECT_EQ(budget.GetNewestSentTick(), 7);

    // Snapshots of the largest size still go, one every so many ticks.
    int sent = 0;
    int longestGap = 0;
    int gap = 0;
    for (int tick = 0; tick < 600; ++tick) {
        budget.Refill();
        if (budget.CanSend()) {
            budget.OnSent(kMaxSnapshotBytes, static_cast<std::uint16_t>(tick));
            ++sent;
            longestGap = std::max(longestGap, gap);
            gap = 0;
        } else {
            ++gap;
        }
    }
    EXPECT_GT(sent, 5);
    // A send leaves a debt of at most its own size, and each tick pays back 341. The wait is
    // therefore bounded by the size divided by 341, plus one for the part that does not divide
    // evenly.
    EXPECT_LE(longestGap, static_cast<int>(kMaxSnapshotBytes / 341) + 1);

    for (const bool local : {true, false}) {
        CSnapshotSendBudget open;
        // Two ways to be without a limit: a local slot despite a rate of 10, and a remote slot
        // with a rate of 0. A million bytes sent must not block either.
        open.Configure(local ? 10 : 0, local);
        open.OnSent(1000000, 1);
        EXPECT_TRUE(open.CanSend()) << local;
    }
}

} // namespace
