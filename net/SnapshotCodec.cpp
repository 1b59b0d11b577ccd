/*
 * Codes a snapshot as the difference to an older one that the client has acknowledged, decodes it
 * on the other end, blends two snapshots for a time between them and keeps count of the bytes
 * sent. On the sending end SelectSnapshotBase picks the base, CollectRemovedEntities gathers the
 * deaths since then, and Encode packs the bits and may trim the snapshot to fit. DecodeSnapshot
 * finds the same base in its ring and merges the changes into it. The bits carry no field names,
 * so each write needs a matching read in the same order, with equal base records on both ends.
 */
#include "net/SnapshotCodec.h"

#include "core/StringUtils.h"
#include "core/math/MathUtils.h"
#include "core/BitStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kWorldHeaderWords = static_cast<int>(SSnapshotHeader::kSize / 2);  // 10
constexpr int kLocalBlockWords = static_cast<int>(SNetPlayerBlock::kSize / 2);   // 54
constexpr int kOwnerWords = static_cast<int>(SNetOwnerEntry::kSize / 2);         // 22
constexpr int kNameWords = CSnapshot::kPlayerNameUnits - 1;                      // the terminator is not sent
constexpr int kPlayerWords = kOwnerWords + kNameWords;
// A 5-bit field index reaches 31, and the 24 fields use 0 to 23, so 31 is free for this.
constexpr std::uint32_t kNoFieldChanged = 31;
constexpr std::uint32_t kTeleportBits = SNetEntityState::kFlagTeleport0 | SNetEntityState::kFlagTeleport1;
// Far above the largest snapshot that can be coded (1024 entities with every
// field changed), so that the first pass never overflows.
constexpr std::size_t kScratchBytes = 192 * 1024;

// Compares by the signed 16-bit difference, so the order holds over the wrap: 65535 against 2
// gives -3 and is older. This works for ticks less than 32768 apart; equal ticks are not older.
bool IsOlder(std::uint16_t tick, std::uint16_t than) { return static_cast<std::int16_t>(tick - than) < 0; }

// The smallest width that can hold 0 to count, as an index of 0 stands for no change: 10 words
// take 4 bits, 54 take 6.
int BitsForCount(int count)
{
    int bits = 1;
    while ((1 << bits) < count + 1)
        ++bits;
    return bits;
}

// Entity fields in coding order: the ones that change most often first, so
// that the index of the last changed field stays small.
enum EFieldKind : std::uint8_t { kAxis, kWord, kShort, kByte };

// Each entry gives the coding of the field that LoadFields puts at the same place. The order is
// part of the format, so a change has to be made in this table, LoadFields and StoreFields
// together, and on both ends.
constexpr EFieldKind kFieldKinds[kSnapshotEntityFields] = {
    kAxis,  kAxis,  kShort, kWord,  kShort, kAxis,  kWord,  kWord,  kWord,  kWord,  kShort, kShort,
    kWord,  kByte,  kByte,  kShort, kWord,  kWord,  kShort, kByte,  kByte,  kShort, kShort, kShort,
};

using SFields = std::uint32_t[kSnapshotEntityFields];

// Signed 16-bit values go through an unsigned cast, so that -1 becomes 0xFFFF and not 0xFFFFFFFF.
// The upper half stays zero, as the 16-bit writes and the comparison of fields expect.
void LoadFields(const SNetEntityState& s, SFields& f)
{
    f[0] = static_cast<std::uint16_t>(s.position[0]);
    f[1] = static_cast<std::uint16_t>(s.position[2]);
    f[2] = s.yaw;
    f[3] = s.packedVector;
    f[4] = s.yawSpeed;
    f[5] = static_cast<std::uint16_t>(s.position[1]);
    f[6] = s.flags;
    f[7] = s.health;
    f[8] = s.word12;
    f[9] = s.word16;
    f[10] = s.half52;
    f[11] = static_cast<std::uint16_t>(s.value54);
    f[12] = s.flags2;
    f[13] = s.byte58;
    f[14] = s.directionIndex;
    f[15] = s.value46;
    f[16] = s.word20;
    f[17] = s.healthStat;
    f[18] = s.parentId;
    f[19] = s.team;
    f[20] = s.ownerPlayerIndex;
    f[21] = s.itemKey;
    f[22] = s.creationLevel;
    f[23] = s.archetypeId;
}

// Values wider than their field are cut to it.
void StoreFields(const SFields& f, SNetEntityState& s)
{
    s.position[0] = static_cast<std::int16_t>(static_cast<std::uint16_t>(f[0]));
    s.position[2] = static_cast<std::int16_t>(static_cast<std::uint16_t>(f[1]));
    s.yaw = static_cast<std::uint16_t>(f[2]);
    s.packedVector = f[3];
    s.yawSpeed = static_cast<std::uint16_t>(f[4]);
    s.position[1] = static_cast<std::int16_t>(static_cast<std::uint16_t>(f[5]));
    s.flags = f[6];
    s.health = f[7];
    s.word12 = f[8];
    s.word16 = f[9];
    s.half52 = static_cast<std::uint16_t>(f[10]);
    s.value54 = static_cast<std::int16_t>(static_cast<std::uint16_t>(f[11]));
    s.flags2 = f[12];
    s.byte58 = static_cast<std::uint8_t>(f[13]);
    s.directionIndex = static_cast<std::uint8_t>(f[14]);
    s.value46 = static_cast<std::uint16_t>(f[15]);
    s.word20 = f[16];
    s.healthStat = f[17];
    s.parentId = static_cast<std::uint16_t>(f[18]);
    s.team = static_cast<std::uint8_t>(f[19]);
    s.ownerPlayerIndex = static_cast<std::uint8_t>(f[20]);
    s.itemKey = static_cast<std::uint16_t>(f[21]);
    s.creationLevel = static_cast<std::uint16_t>(f[22]);
    s.archetypeId = static_cast<std::uint16_t>(f[23]);
}

// Every field, the one at 54 included: what the codec sends is what it
// compares. The record has no padding (checked beside it), so its bytes are
// its fields.
bool SameRecord(const SNetEntityState& a, const SNetEntityState& b)
{
    return std::memcmp(&a, &b, sizeof(SNetEntityState)) == 0;
}

// Writes the index of the last changed field, a change bit for each field before it, then the
// changed values. The last field needs no bit because its index says that it changed. If only
// fields 0 and 2 differ, that is 2, the bits 1 and 0, then the two values.
void WriteEntity(CBitWriter& w, const SNetEntityState& state, const SNetEntityState& base)
{
    SFields now, was;
    LoadFields(state, now);
    LoadFields(base, was);
    int last = kSnapshotEntityFields - 1;
    while (last >= 0 && now[last] == was[last])
        --last;
    if (last < 0) {
        w.WriteBits(kNoFieldChanged, 5);
        return;
    }
    w.WriteBits(static_cast<std::uint32_t>(last), 5);
    for (int field = 0; field < last; ++field)
        w.WriteBool(now[field] != was[field]);
    for (int field = 0; field <= last; ++field) {
        const std::uint32_t value = now[field];
        if (value == was[field])
            continue;
        switch (kFieldKinds[field]) {
        case kAxis: {
            // Near values go as a signed byte: 9 bits with the flag instead of 17. A move from 100
            // to 95 sends 0xFB, which the reader extends back to -5.
            const int delta = static_cast<std::int16_t>(value) - static_cast<std::int16_t>(was[field]);
            if (delta > -128 && delta < 128) {
                w.WriteBits(0, 1);
                w.WriteBits(static_cast<std::uint32_t>(delta) & 0xFFu, 8);
            } else {
                w.WriteBits(1, 1);
                w.WriteBits(value, 16);
            }
            break;
        }
        case kWord: {
            // The XOR clears the high bytes that both values share, and the width is the number of
            // bytes left less one: 0x00012345 to 0x00012377 gives 0x32, so width 0 and 8 bits.
            const std::uint32_t x = value ^ was[field];
            const std::uint32_t width = x <= 0xFFu ? 0 : x <= 0xFFFFu ? 1 : x <= 0xFFFFFFu ? 2 : 3;
            w.WriteBits(width, 2);
            w.WriteBits(x, static_cast<int>(width + 1) * 8);
            break;
        }
        case kShort: w.WriteBits(value, 16); break;
        case kByte: w.WriteBits(value, 8); break;
        }
    }
}

bool ReadEntity(CBitReader& r, SNetEntityState& state, const SNetEntityState& base)
{
    state = base;
    const std::uint32_t last = r.ReadBits(5);
    if (r.HasError())
        return false;
    if (last == kNoFieldChanged)
        return true;
    // Indices 24 to 30 name no field and would run past the arrays.
    if (last >= static_cast<std::uint32_t>(kSnapshotEntityFields))
        return false;
    bool changed[kSnapshotEntityFields] = {};
    for (std::uint32_t field = 0; field < last; ++field)
        changed[field] = r.ReadBool();
    changed[last] = true;
    SFields f;
    LoadFields(base, f);
    for (int field = 0; field <= static_cast<int>(last); ++field) {
        if (!changed[field])
            continue;
        switch (kFieldKinds[field]) {
        case kAxis:
            if (r.ReadBits(1) == 0) {
                const auto delta = static_cast<std::int8_t>(r.ReadBits(8));
                f[field] = static_cast<std::uint16_t>(static_cast<std::int16_t>(f[field]) + delta);
            } else {
                f[field] = r.ReadBits(16);
            }
            break;
        case kWord: {
            const std::uint32_t width = r.ReadBits(2);
            f[field] ^= r.ReadBits(static_cast<int>(width + 1) * 8);
            break;
        }
        case kShort: f[field] = r.ReadBits(16); break;
        case kByte: f[field] = r.ReadBits(8); break;
        }
    }
    StoreFields(f, state);
    return !r.HasError();
}

// A run of 16-bit words against its base: the 1-based index of the last
// changed word (0: none), a change bit per word before it, the changed words.
void WriteWords(CBitWriter& w, const std::uint16_t* words, const std::uint16_t* base, int count)
{
    const int indexBits = BitsForCount(count);
    int last = 0;
    for (int i = count; i > 0 && last == 0; --i) {
        if (words[i - 1] != base[i - 1])
            last = i;
    }
    w.WriteBits(static_cast<std::uint32_t>(last), indexBits);
    // With 10 words of which the 3rd and 5th changed, this gives index 5 in 4 bits, the bits 0 0 1
    // 0, then two words of 16: 40 bits in all.
    for (int i = 0; i + 1 < last; ++i)
        w.WriteBool(words[i] != base[i]);
    for (int i = 0; i < last; ++i) {
        if (words[i] != base[i])
            w.WriteBits(words[i], 16);
    }
}

// words holds the base on entry and the result on return, so words without a change bit need no
// work. The flag array limits count to 64.
bool ReadWords(CBitReader& r, std::uint16_t* words, int count)
{
    const std::uint32_t last = r.ReadBits(BitsForCount(count));
    if (r.HasError() || last > static_cast<std::uint32_t>(count))
        return false;
    bool changed[64] = {};
    // Written as i + 1 < last because last is unsigned: with 0, last - 1 would be huge.
    for (std::uint32_t i = 0; i + 1 < last; ++i)
        changed[i] = r.ReadBool();
    if (last > 0)
        changed[last - 1] = true;
    for (std::uint32_t i = 0; i < last; ++i) {
        if (changed[i])
            words[i] = static_cast<std::uint16_t>(r.ReadBits(16));
    }
    return !r.HasError();
}

// Goes through the record's own byte form, read as little-endian words, so the coding does not
// depend on the layout in memory. The assertion ties N to the size, so no word is left out.
template <class R, int N>
void RecordWords(const R& record, std::uint16_t (&words)[N])
{
    static_assert(R::kSize == N * 2);
    std::uint8_t bytes[R::kSize];
    record.Write(bytes);
    for (int i = 0; i < N; ++i)
        words[i] = ReadLittleEndian16(bytes + 2 * i);
}

template <class R, int N>
void WordsRecord(const std::uint16_t (&words)[N], R& record)
{
    static_assert(R::kSize == N * 2);
    std::uint8_t bytes[R::kSize];
    for (int i = 0; i < N; ++i)
        WriteLittleEndian16(bytes + 2 * i, words[i]);
    record.Read(bytes, sizeof bytes);
}

void PlayerWords(const CSnapshot::SPlayerEntry& entry, std::uint16_t (&words)[kPlayerWords])
{
    std::uint16_t owner[kOwnerWords];
    RecordWords(entry.owner, owner);
    std::copy(owner, owner + kOwnerWords, words);
    for (int i = 0; i < kNameWords; ++i)
        words[kOwnerWords + i] = static_cast<std::uint16_t>(entry.name[i]);
}

// Ids in ascending order: '0' the previous + 1, '10' and 4 bits the previous
// + 2 to 17, '11' and 16 bits the id itself.
void WriteId(CBitWriter& w, int previous, std::uint16_t id)
{
    // Lists start with -1 as the previous id, so id 0 costs one bit. After 5, id 9 is step 4 and
    // goes as '10' and a 2 in 4 bits, 6 in all; id 40 takes the full 18.
    const int step = id - previous;
    if (step == 1) {
        w.WriteBits(0, 1);
    } else if (step >= 2 && step <= 17) {
        w.WriteBits(1, 1);
        w.WriteBits(0, 1);
        w.WriteBits(static_cast<std::uint32_t>(step - 2), 4);
    } else {
        w.WriteBits(1, 1);
        w.WriteBits(1, 1);
        w.WriteBits(id, 16);
    }
}

// Ids must rise strictly and never name 0xFFFF (the client's own id space).
bool ReadId(CBitReader& r, int previous, std::uint16_t& id)
{
    int value;
    if (r.ReadBits(1) == 0)
        value = previous + 1;
    else if (r.ReadBits(1) == 0)
        value = previous + 2 + static_cast<int>(r.ReadBits(4));
    else
        value = static_cast<int>(r.ReadBits(16));
    // The 16-bit form could name an id at or below the previous one, and the short forms could
    // reach 0xFFFF. Both are refused, because the lists and the map are searched by halving and
    // need their order.
    if (r.HasError() || value <= previous || value >= 0xFFFF)
        return false;
    id = static_cast<std::uint16_t>(value);
    return true;
}

// ids must be sorted and without duplicates, or ReadIdList refuses the list.
void WriteIdList(CBitWriter& w, const std::vector<std::uint16_t>& ids)
{
    w.WriteBits(static_cast<std::uint32_t>(ids.size()), 16);
    int previous = -1;
    for (std::uint16_t id : ids) {
        WriteId(w, previous, id);
        previous = id;
    }
}

bool ReadIdList(CBitReader& r, std::vector<std::uint16_t>& ids)
{
    const std::uint32_t count = r.ReadBits(16);
    if (r.HasError() || count > CSnapshot::kMaxListIds)
        return false;
    ids.clear();
    int previous = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t id = 0;
        if (!ReadId(r, previous, id))
            return false;
        ids.push_back(id);
        previous = id;
    }
    return true;
}

// Relies on the entity map being in ascending id order. The pointer leads into the snapshot, so do
// not keep it once entities are added or the snapshot is reset.
const CSnapshot::SEntityEntry* FindEntry(const CSnapshot& snapshot, std::uint16_t id)
{
    const auto& map = snapshot.GetEntityStateMap();
    const auto at = std::lower_bound(map.begin(), map.end(), id,
                                     [](const CSnapshot::SEntityEntry& e, std::uint16_t key) { return e.id < key; });
    return at != map.end() && at->id == id ? &*at : nullptr;
}

bool Contains(const std::vector<std::uint16_t>& sorted, std::uint16_t id)
{
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

void SortedUnique(std::vector<std::uint16_t>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // 0xFFFF is no entity of the server's.
    if (!ids.empty() && ids.back() == 0xFFFF)
        ids.pop_back();
}

// The same snapshot without the given ids (CSnapshot offers no removal).
void RebuildWithout(CSnapshot& snapshot, const std::vector<std::uint16_t>& dropped)
{
    // A copy, since Reset clears what has to be put back. A part of the snapshot that is not set
    // again below is lost, so a new member of CSnapshot needs a line here.
    const CSnapshot copy = snapshot;
    snapshot.Reset(copy.GetTick(), copy.GetAckInput(), copy.GetInputEpoch(), copy.GetWorldInstance());
    snapshot.SetHeader(copy.GetWorldHeader());
    snapshot.SetLocalPlayerState(copy.GetHeader(), copy.GetEntityStates());
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        const CSnapshot::SPlayerEntry& entry = copy.GetPlayerData()[slot];
        if (entry.present)
            snapshot.SetPlayerEntry(slot, entry.name, entry.owner);
    }
    for (std::uint16_t id : copy.GetLeftEntities())
        snapshot.AddRemovedEntity(id);
    for (std::uint16_t id : copy.GetDestroyedEntities())
        snapshot.AddDestroyedEntity(id);
    for (std::uint16_t id : copy.GetKilledEntities())
        snapshot.AddKilledEntity(id);
    for (const CSnapshot::SEntityEntry& entry : copy.GetEntityStateMap()) {
        if (!Contains(dropped, entry.id))
            snapshot.AddEntityState(entry.id, entry.state, entry.stamp);
    }
    snapshot.SetComplete(copy.IsComplete());
}

} // namespace

// Gives the base for a new snapshot, or null for a full one. The age is a 16-bit difference, so it
// holds over the wrap: at new tick 5 an ack of 65533 has age 8.
const CSnapshot* SelectSnapshotBase(std::uint16_t newTick, bool hasAck, std::uint16_t ackTick, bool hasSent,
                                    std::uint16_t newestSentTick, const SnapshotLookup& lookup)
{
    if (!hasAck || !hasSent || ackTick == kFullSnapshotBase || !lookup)
        return nullptr;
    const std::uint16_t age = static_cast<std::uint16_t>(newTick - ackTick);
    // An ack of a tick not yet sent (or of the future) is not believed.
    if (age < 1 || age > kMaxSnapshotBaseAge || IsOlder(newestSentTick, ackTick))
        return nullptr;
    const CSnapshot* base = lookup(ackTick);
    return base && base->GetTick() == ackTick ? base : nullptr;
}

void CollectRemovedEntities(std::uint16_t newTick, const CSnapshot* base, const SnapshotLookup& lookup,
                            std::vector<std::uint16_t>& killed, std::vector<std::uint16_t>& destroyed)
{
    killed.clear();
    destroyed.clear();
    // The client may have missed the snapshots between the base and the new one, so their deaths
    // are gathered again. With new tick 100 and base 97 the ticks 100, 99 and 98 are read; the
    // base's own are left out, as the client has that snapshot. With no base the whole window is
    // read.
    const int span = base ? static_cast<std::uint16_t>(newTick - base->GetTick()) : kMaxSnapshotBaseAge + 1;
    for (int back = 0; back < span && back <= kMaxSnapshotBaseAge && lookup; ++back) {
        const std::uint16_t tick = static_cast<std::uint16_t>(newTick - back);
        const CSnapshot* held = lookup(tick);
        if (!held || held->GetTick() != tick)
            continue;
        killed.insert(killed.end(), held->GetKilledEntities().begin(), held->GetKilledEntities().end());
        destroyed.insert(destroyed.end(), held->GetDestroyedEntities().begin(), held->GetDestroyedEntities().end());
    }
    SortedUnique(killed);
    SortedUnique(destroyed);
    // A kill and a destruction of one id: the kill is what the client shows.
    destroyed.erase(std::remove_if(destroyed.begin(), destroyed.end(),
                                   [&](std::uint16_t id) { return Contains(killed, id); }),
                    destroyed.end());
    // The cut follows the sort and so keeps the lowest ids. An id cut here that the base held and
    // the new snapshot lacks still goes out in the left list of EncodeOnce.
    if (killed.size() > CSnapshot::kMaxListIds)
        killed.resize(CSnapshot::kMaxListIds);
    if (destroyed.size() > CSnapshot::kMaxListIds)
        destroyed.resize(CSnapshot::kMaxListIds);
}

// The worst entity takes 545 bits: an id of 18, a field index of 5, 23 change bits and 499 bits of
// values. 1024 of them need about 70 KB of the 192 KB.
CSnapshotEncoder::CSnapshotEncoder() : scratch(kScratchBytes) {}

// Writes the whole snapshot into scratch and returns the bit count. killed and destroyed must be
// sorted. It notes in coded where each entity starts and ends, which Encode uses to choose what to
// trim, and it can run again after a trim because its lists are rebuilt.
std::size_t CSnapshotEncoder::EncodeOnce(const CSnapshot& current, const CSnapshot* base,
                                         const std::vector<std::uint16_t>& killed,
                                         const std::vector<std::uint16_t>& destroyed)
{
    // Left: what the base held that this one lacks or holds as something else.
    left.clear();
    if (base) {
        for (const CSnapshot::SEntityEntry& was : base->GetEntityStateMap()) {
            if (was.id == 0xFFFF || Contains(killed, was.id) || Contains(destroyed, was.id))
                continue;
            const CSnapshot::SEntityEntry* now = FindEntry(current, was.id);
            // An id whose archetype changed now stands for something else: it is listed as left
            // and then coded as new against a blank record.
            if (!now || now->state.archetypeId != was.state.archetypeId)
                left.push_back(was.id);
        }
    }
    listed.clear();
    listed.insert(listed.end(), killed.begin(), killed.end());
    listed.insert(listed.end(), destroyed.begin(), destroyed.end());
    listed.insert(listed.end(), left.begin(), left.end());
    std::sort(listed.begin(), listed.end());

    CBitWriter w(scratch.data(), scratch.size());
    w.WriteBits(current.GetTick(), 16);
    w.WriteBits(base ? base->GetTick() : kFullSnapshotBase, 16);
    w.WriteBits(current.GetSequence(), 32);
    w.WriteBits(current.GetAckInput(), 16);
    w.WriteBits(current.GetInputEpoch(), 16);
    w.WriteBits(current.GetWorldInstance(), 16);

    {
        std::uint16_t now[kWorldHeaderWords], was[kWorldHeaderWords];
        RecordWords(current.GetWorldHeader(), now);
        RecordWords(base ? base->GetWorldHeader() : SSnapshotHeader(), was);
        WriteWords(w, now, was, kWorldHeaderWords);
    }
    {
        std::uint16_t now[kLocalBlockWords], was[kLocalBlockWords];
        RecordWords(current.GetHeader(), now);
        RecordWords(base ? base->GetHeader() : SNetPlayerBlock(), was);
        WriteWords(w, now, was, kLocalBlockWords);
    }
    const CSnapshot::SPlayerEntry absent;
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot)
        w.WriteBool(current.GetPlayerData()[slot].present);
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        const CSnapshot::SPlayerEntry& entry = current.GetPlayerData()[slot];
        if (!entry.present)
            continue;
        const CSnapshot::SPlayerEntry& was = base && base->GetPlayerData()[slot].present ? base->GetPlayerData()[slot] : absent;
        std::uint16_t nowWords[kPlayerWords], wasWords[kPlayerWords];
        PlayerWords(entry, nowWords);
        PlayerWords(was, wasWords);
        WriteWords(w, nowWords, wasWords, kPlayerWords);
    }
    WriteEntity(w, current.GetEntityStates(), base ? base->GetEntityStates() : SNetEntityState());

    WriteIdList(w, left);
    WriteIdList(w, destroyed);
    WriteIdList(w, killed);

    // Entities new or changed against the base, ascending.
    const SNetEntityState fresh;
    coded.clear();
    for (const CSnapshot::SEntityEntry& entry : current.GetEntityStateMap()) {
        if (entry.id == 0xFFFF)
            continue; // never an id of the server's
        // A listed id gets no base even if the base holds it, since the client drops the listed
        // ones; DecodeBody applies the same test. If the tests differed, the two ends would code
        // against different records.
        const CSnapshot::SEntityEntry* was = base && !Contains(listed, entry.id) ? FindEntry(*base, entry.id) : nullptr;
        if (was && SameRecord(was->state, entry.state))
            continue;
        coded.push_back({entry.id, was == nullptr, 0, 0});
    }
    // The count has to precede the entities, which is why they are chosen in a first loop and
    // written in a second.
    w.WriteBits(static_cast<std::uint32_t>(coded.size()), 16);
    int previous = -1;
    std::size_t index = 0;
    for (const CSnapshot::SEntityEntry& entry : current.GetEntityStateMap()) {
        if (index == coded.size() || coded[index].id != entry.id)
            continue;
        SCoded& c = coded[index++];
        c.startBit = w.GetBitsWritten();
        WriteId(w, previous, entry.id);
        previous = entry.id;
        const CSnapshot::SEntityEntry* was = c.isNew ? nullptr : FindEntry(*base, entry.id);
        WriteEntity(w, entry.state, was ? was->state : fresh);
        c.endBit = w.GetBitsWritten();
    }
    return w.GetBitsWritten();
}

// Codes current against base and fits it into kMaxSnapshotBytes. current may come back changed:
// this changed one has to be kept as the base for later snapshots, because it is what the client
// decodes.
std::size_t CSnapshotEncoder::Encode(CSnapshot& current, const CSnapshot* base, const std::vector<std::uint16_t>& killed,
                                     const std::vector<std::uint16_t>& destroyed, std::vector<std::uint8_t>& out,
                                     SSnapshotEncodeStats* stats)
{
    // A tick equal to kFullSnapshotBase would be read as no base, and current cannot be its own
    // base, as trimming changes it.
    if (base && (base->GetTick() == kFullSnapshotBase || base == &current))
        base = nullptr;
    std::vector<std::uint16_t> killedIds = killed;
    std::vector<std::uint16_t> destroyedIds = destroyed;
    SortedUnique(killedIds);
    SortedUnique(destroyedIds);
    if (killedIds.size() > CSnapshot::kMaxListIds)
        killedIds.resize(CSnapshot::kMaxListIds);
    if (destroyedIds.size() > CSnapshot::kMaxListIds)
        destroyedIds.resize(CSnapshot::kMaxListIds);

    SSnapshotEncodeStats local;
    std::size_t bits = EncodeOnce(current, base, killedIds, destroyedIds);
    constexpr std::size_t kMaxBits = kMaxSnapshotBytes * 8;
    while (bits > kMaxBits) {
        // Leave out new entities from the end, then hold changed ones at their
        // base record; the stored snapshot follows so both ends agree.
        const std::size_t excess = bits - kMaxBits;
        std::size_t saved = 0;
        std::vector<std::uint16_t> dropped;
        for (auto c = coded.rbegin(); c != coded.rend() && saved < excess; ++c) {
            if (c->isNew) {
                // A new entity left out is missing from the stored snapshot, so against that base
                // it counts as new again and gets another chance.
                dropped.push_back(c->id);
                saved += c->endBit - c->startBit;
            }
        }
        for (auto c = coded.rbegin(); c != coded.rend() && saved < excess; ++c) {
            if (!c->isNew) {
                const CSnapshot::SEntityEntry* was = FindEntry(*base, c->id);
                const CSnapshot::SEntityEntry* now = FindEntry(current, c->id);
                // Held at the base record, the entity equals it and is not coded in the next pass;
                // a later snapshot finds the change again.
                current.AddEntityState(c->id, was->state, now->stamp);
                ++local.trimmedChanged;
                saved += c->endBit - c->startBit;
            }
        }
        if (!dropped.empty()) {
            std::sort(dropped.begin(), dropped.end());
            RebuildWithout(current, dropped);
            local.trimmedNew += dropped.size();
        }
        const std::size_t before = bits;
        // The spans are an estimate, as an id's code can grow when the one before it goes, so the
        // snapshot is coded again and measured.
        bits = EncodeOnce(current, base, killedIds, destroyedIds);
        if (bits >= before)
            break; // nothing left to trim; the bounded lists and blocks always fit
    }
    const std::size_t bytes = (bits + 7) / 8;
    out.assign(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(bytes));
    local.bits = bits;
    if (stats)
        *stats = local;
    return bytes;
}

const CSnapshot* CSnapshotRing::FindComplete(std::uint16_t tick) const
{
    // Ticks that differ by a multiple of kSize share a slot, so the tick is compared to tell an
    // overwritten one.
    const CSnapshot& slot = slots[tick % kSize];
    return slot.IsComplete() && slot.GetTick() == tick ? &slot : nullptr;
}

const CSnapshot* CSnapshotRing::FindNewestCompleteBefore(std::uint16_t tick) const
{
    for (int back = 1; back <= kMaxSnapshotBaseAge; ++back) {
        if (const CSnapshot* found = FindComplete(static_cast<std::uint16_t>(tick - back)))
            return found;
    }
    return nullptr;
}

void CSnapshotRing::Clear()
{
    for (CSnapshot& slot : slots)
        slot.Reset(0, 0, 0, 0);
}

namespace {

struct SDecodedEntity {
    std::uint16_t id;
    SNetEntityState state;
};

// Reads the parts in the order in which EncodeOnce wrote them. base must be the snapshot the
// sender coded against; newestEarlier is the last complete one held before this tick and serves
// the stamps and the leaving entities alone. On false, out may be partly filled, and the caller
// marks it incomplete.
bool DecodeBody(CBitReader& r, const CSnapshot* base, const CSnapshot* newestEarlier, CSnapshot& out)
{
    {
        std::uint16_t words[kWorldHeaderWords];
        RecordWords(base ? base->GetWorldHeader() : SSnapshotHeader(), words);
        if (!ReadWords(r, words, kWorldHeaderWords))
            return false;
        SSnapshotHeader header;
        WordsRecord(words, header);
        out.SetHeader(header);
    }
    SNetPlayerBlock block;
    {
        std::uint16_t words[kLocalBlockWords];
        RecordWords(base ? base->GetHeader() : SNetPlayerBlock(), words);
        if (!ReadWords(r, words, kLocalBlockWords))
            return false;
        WordsRecord(words, block);
    }
    bool present[CSnapshot::kPlayerSlots];
    for (bool& p : present)
        p = r.ReadBool();
    const CSnapshot::SPlayerEntry absent;
    for (int slot = 0; slot < CSnapshot::kPlayerSlots; ++slot) {
        if (!present[slot])
            continue;
        const CSnapshot::SPlayerEntry& was = base && base->GetPlayerData()[slot].present ? base->GetPlayerData()[slot] : absent;
        std::uint16_t words[kPlayerWords];
        PlayerWords(was, words);
        if (!ReadWords(r, words, kPlayerWords))
            return false;
        std::uint16_t ownerWords[kOwnerWords];
        std::copy(words, words + kOwnerWords, ownerWords);
        SNetOwnerEntry owner;
        WordsRecord(ownerWords, owner);
        char16_t name[CSnapshot::kPlayerNameUnits] = {};
        for (int i = 0; i < kNameWords; ++i)
            name[i] = static_cast<char16_t>(words[kOwnerWords + i]);
        out.SetPlayerEntry(slot, name, owner);
    }
    SNetEntityState localState;
    if (!ReadEntity(r, localState, base ? base->GetEntityStates() : SNetEntityState()))
        return false;
    out.SetLocalPlayerState(block, localState);

    std::vector<std::uint16_t> left, destroyed, killed;
    if (!ReadIdList(r, left) || !ReadIdList(r, destroyed) || !ReadIdList(r, killed))
        return false;
    std::vector<std::uint16_t> listed;
    listed.reserve(left.size() + destroyed.size() + killed.size());
    listed.insert(listed.end(), left.begin(), left.end());
    listed.insert(listed.end(), destroyed.begin(), destroyed.end());
    listed.insert(listed.end(), killed.begin(), killed.end());
    std::sort(listed.begin(), listed.end());

    const std::uint32_t count = r.ReadBits(16);
    if (r.HasError() || count > CSnapshot::kMaxEntities)
        return false;
    std::vector<SDecodedEntity> decoded;
    decoded.reserve(count);
    const SNetEntityState fresh;
    int previous = -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        SDecodedEntity entity;
        if (!ReadId(r, previous, entity.id))
            return false;
        previous = entity.id;
        const CSnapshot::SEntityEntry* was = base && !Contains(listed, entity.id) ? FindEntry(*base, entity.id) : nullptr;
        if (!ReadEntity(r, entity.state, was ? was->state : fresh))
            return false;
        decoded.push_back(entity);
    }
    // Whatever follows is the padding of the last byte.
    if (r.HasError() || r.GetBitsLeft() >= 8)
        return false;

    // The base's map without the listed ids, merged with the decoded entities.
    const std::uint32_t time = out.GetSequence();
    auto add = [&](std::uint16_t id, const SNetEntityState& state) {
        // An entity whose record equals the one last held keeps its older stamp, so the stamp
        // tells since when the record has been the same.
        const CSnapshot::SEntityEntry* earlier = newestEarlier ? FindEntry(*newestEarlier, id) : nullptr;
        const std::uint32_t stamp = earlier && SameRecord(earlier->state, state) ? earlier->stamp : time;
        return out.AddEntityState(id, state, stamp);
    };
    static const std::vector<CSnapshot::SEntityEntry> kNone;
    const auto& held = base ? base->GetEntityStateMap() : kNone;
    auto b = held.begin();
    // A merge of two ascending lists: base 3, 5, 9 and decoded 5, 7 give 3 and 9 from the base, 5
    // and 7 as decoded, added in the order 3, 5, 7, 9.
    for (const SDecodedEntity& entity : decoded) {
        for (; b != held.end() && b->id < entity.id; ++b) {
            if (!Contains(listed, b->id) && !add(b->id, b->state))
                return false;
        }
        if (b != held.end() && b->id == entity.id)
            ++b;
        if (!add(entity.id, entity.state))
            return false;
    }
    for (; b != held.end(); ++b) {
        if (!Contains(listed, b->id) && !add(b->id, b->state))
            return false;
    }

    for (std::uint16_t id : left)
        out.AddRemovedEntity(id);
    for (std::uint16_t id : destroyed)
        out.AddDestroyedEntity(id);
    for (std::uint16_t id : killed)
        out.AddKilledEntity(id);
    // What the client last saw and this snapshot lacks leaves too: the server
    // only knows what the base held.
    if (newestEarlier) {
        for (const CSnapshot::SEntityEntry& seen : newestEarlier->GetEntityStateMap()) {
            // Say the base is tick 10, the client saw id 40 appear in tick 12, and tick 13 lacks
            // it: the sender's left list does not name it, so it is added here.
            const CSnapshot::SEntityEntry* now = FindEntry(out, seen.id);
            if ((!now || now->state.archetypeId != seen.state.archetypeId) && !Contains(listed, seen.id))
                out.AddRemovedEntity(seen.id);
        }
    }
    return true;
}

} // namespace

// Decodes into the ring slot of the tick; Complete is the result that makes the slot usable as a
// base for later snapshots. The tick is reported as soon as the head is readable, also for a
// result other than Complete.
ESnapshotDecodeResult DecodeSnapshot(const std::uint8_t* data, std::size_t size, CSnapshotRing& ring,
                                     std::uint16_t* decodedTick)
{
    CBitReader r(data, size);
    const auto tick = static_cast<std::uint16_t>(r.ReadBits(16));
    const auto baseTick = static_cast<std::uint16_t>(r.ReadBits(16));
    const std::uint32_t time = r.ReadBits(32);
    const auto ackInput = static_cast<std::uint16_t>(r.ReadBits(16));
    const auto epoch = static_cast<std::uint16_t>(r.ReadBits(16));
    const auto instance = static_cast<std::uint16_t>(r.ReadBits(16));
    if (r.HasError())
        return ESnapshotDecodeResult::Unreadable;
    if (decodedTick)
        *decodedTick = tick;

    const CSnapshot* base = nullptr;
    bool baseMissing = false;
    if (baseTick != kFullSnapshotBase) {
        const std::uint16_t age = static_cast<std::uint16_t>(tick - baseTick);
        // A missing base is just noted here, as a repeat has to be reported as stale first.
        base = age >= 1 && age <= kMaxSnapshotBaseAge ? ring.FindComplete(baseTick) : nullptr;
        baseMissing = base == nullptr;
    }
    const CSnapshot* newestEarlier = ring.FindNewestCompleteBefore(tick);

    // base and newestEarlier point into the same ring, so its size has to keep them out of this
    // slot, which is about to be reset.
    CSnapshot& slot = ring.GetSlot(tick);
    // A repeat, or one so late that its slot holds a newer snapshot already.
    if (slot.IsComplete() && (slot.GetTick() == tick || IsOlder(tick, slot.GetTick())))
        return ESnapshotDecodeResult::Stale;
    slot.Reset(tick, ackInput, epoch, instance);
    if (time != slot.GetSequence())
        return ESnapshotDecodeResult::Rejected;
    if (baseMissing)
        return ESnapshotDecodeResult::MissingBase;
    if (!DecodeBody(r, base, newestEarlier, slot)) {
        slot.SetComplete(false);
        return ESnapshotDecodeResult::Rejected;
    }
    slot.SetComplete(true);
    return ESnapshotDecodeResult::Complete;
}

namespace {

// Rounds half away from zero, so 100 to 103 at 0.5 gives 102; the clamp keeps the cast in range.
std::int16_t LerpAxis(std::int16_t from, std::int16_t to, float a)
{
    const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * a;
    return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

std::uint16_t LerpYaw(std::uint16_t from, std::uint16_t to, float a)
{
    const float s = HalfToFloat(from);
    const float t = HalfToFloat(to);
    if (!std::isfinite(s) || !std::isfinite(t))
        return from;
    constexpr float kTwoPi = 6.28318530718f;
    // The shorter way round: from 3.0 to -3.0 the plain difference is -6, but the remainder is
    // about 0.283, so the turn goes on past pi instead of back through zero.
    float d = std::remainder(t - s, kTwoPi); // in [-pi, pi]
    return FloatToHalf(s + d * a);
}

} // namespace

// out starts as s and stays so for snapshots of two worlds, of the same tick or in the wrong
// order. An entity is moved only if both snapshots hold it as the same archetype; the header, the
// players and the local state stay those of s.
void InterpolateSnapshots(const CSnapshot& s, const CSnapshot& t, std::uint32_t timeMs, CSnapshot& out)
{
    out = s;
    // The ticks' modular difference: the times wrap with the 16-bit tick.
    const auto ticks = static_cast<std::uint16_t>(t.GetTick() - s.GetTick());
    if (s.GetWorldInstance() != t.GetWorldInstance() || ticks == 0 || ticks >= 0x8000)
        return;
    const auto span = static_cast<std::int32_t>(CSnapshot::MillisecondsBetween(s.GetTick(), t.GetTick()));
    // Signed, so a time before s is negative and clamps to 0; a time after t clamps to 1, so
    // nothing runs past t.
    const auto elapsed = static_cast<std::int32_t>(timeMs - s.GetSequence());
    const float a = std::clamp(static_cast<float>(elapsed) / static_cast<float>(span), 0.0f, 1.0f);
    if (a == 0.0f)
        return;
    for (const CSnapshot::SEntityEntry& from : s.GetEntityStateMap()) {
        const CSnapshot::SEntityEntry* to = FindEntry(t, from.id);
        // A change of the teleport bits or an inactive end means there is no path to blend along,
        // so the entity stays as s has it.
        if (!to || to->state.archetypeId != from.state.archetypeId ||
            (to->state.flags & kTeleportBits) != (from.state.flags & kTeleportBits) ||
            !(from.state.flags & SNetEntityState::kFlagActive) || !(to->state.flags & SNetEntityState::kFlagActive))
            continue;
        SNetEntityState state = from.state;
        for (int axis = 0; axis < 3; ++axis)
            state.position[axis] = LerpAxis(from.state.position[axis], to->state.position[axis], a);
        state.yaw = LerpYaw(from.state.yaw, to->state.yaw, a);
        if (!SameRecord(state, from.state))
            out.AddEntityState(from.id, state, s.GetSequence());
    }
}

// Sets the refill for one tick of 1/30 s and starts with two ticks in hand: 64 KB per second gives
// 65536 / 30 = 2184 bytes a tick and 4368 at the start. A local client or a rate of 0 turns the
// limit off.
void CSnapshotSendBudget::Configure(std::uint32_t kilobytesPerSecond, bool local)
{
    unlimited = local || kilobytesPerSecond == 0;
    perTick = static_cast<std::int64_t>(kilobytesPerSecond) * 1024 / 30;
    tokens = 2 * perTick;
    hasSent = false;
    newestSent = 0;
}

void CSnapshotSendBudget::Refill()
{
    if (unlimited)
        return;
    // Saved credit stops at two ticks, so a quiet spell does not allow a large burst later.
    tokens = std::min(tokens + perTick, 2 * perTick);
}

void CSnapshotSendBudget::OnSent(std::size_t bytes, std::uint16_t tick)
{
    // newestSent moves only forward, by the wrapping compare. The bytes may take the tokens below
    // zero; with 2184 a tick, a debt of 5000 needs three refills to clear.
    if (!hasSent || !IsOlder(tick, newestSent))
        newestSent = tick;
    hasSent = true;
    if (!unlimited)
        tokens -= static_cast<std::int64_t>(bytes);
}
