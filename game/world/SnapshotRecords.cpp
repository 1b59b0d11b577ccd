/*
 * Turns the snapshot records into little-endian bytes and back. Each Write or Read wraps the
 * buffer in a cursor and passes it, with the record, to that record's field list. The type of a
 * member picks the cursor's overload and so the number of bytes it moves, which makes list order
 * and member types together the wire format. The cursors do no bounds checks: Write relies on the
 * caller for kSize bytes, and Read tests pointer and size before it starts.
 */
#include "game/world/SnapshotRecords.h"

#include "core/StringUtils.h"
#include "game/session/VectorPacking.h"

namespace {

// Each record lists its fields once, in wire order; the same list drives the
// writer and the reader, which walk the bytes in step.
class CFieldWriter {
public:
    explicit CFieldWriter(std::uint8_t* out) : at(out) {}
    void operator()(const std::uint32_t& v) { WriteLittleEndian32(at, v), at += 4; }
    void operator()(const std::uint16_t& v) { WriteLittleEndian16(at, v), at += 2; }
    // The cast keeps the bit pattern, and the reader casts it back: -2 travels as 0xFFFE, bytes FE
    // FF.
    void operator()(const std::int16_t& v) { WriteLittleEndian16(at, static_cast<std::uint16_t>(v)), at += 2; }
    void operator()(const std::uint8_t& v) { *at++ = v; }
    void Zero(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            *at++ = 0;
    }

private:
    std::uint8_t* at;
};

class CFieldReader {
public:
    explicit CFieldReader(const std::uint8_t* data) : at(data) {}
    void operator()(std::uint32_t& v) { v = ReadLittleEndian32(at), at += 4; }
    void operator()(std::uint16_t& v) { v = ReadLittleEndian16(at), at += 2; }
    void operator()(std::int16_t& v) { v = static_cast<std::int16_t>(ReadLittleEndian16(at)), at += 2; }
    void operator()(std::uint8_t& v) { v = *at++; }
    // Skips the filler without looking at it, so its content never makes a read fail.
    void Zero(std::size_t count) { at += count; }

private:
    const std::uint8_t* at;
};

// Takes the cursor by reference, so that the field after the array continues where its last
// element ended. The element count comes from the array's type.
template <class T, class F>
void Each(T& array, F& f)
{
    for (auto& value : array)
        f(value);
}

// R is deduced as const when writing and as non-const when reading, so one list serves both.
// Moving, adding or retyping a field shifts the offsets of those behind it and must be matched by
// kSize and the header's offsets.
template <class R, class F>
void EntityFields(R& r, F& f)
{
    f(r.flags), f(r.flags2), f(r.packedVector), f(r.word12), f(r.word16), f(r.word20), f(r.health), f(r.healthStat);
    Each(r.position, f);
    f(r.archetypeId), f(r.yaw), f(r.yawSpeed), f(r.parentId), f(r.value46), f(r.itemKey), f(r.creationLevel);
    f(r.half52), f(r.value54), f(r.directionIndex), f(r.team), f(r.byte58), f(r.ownerPlayerIndex);
}

template <class R, class F>
void PlayerBlockFields(R& r, F& f)
{
    f(r.gold);
    // The arrays go out one after another, not slot by slot: 4 bytes of gold plus three times 12
    // two-byte values puts movementSpeed at 76.
    Each(r.itemIds, f);
    Each(r.itemKeys, f);
    Each(r.itemLevels, f);
    f(r.movementSpeed), f(r.value78), f(r.heldItemId), f(r.heldItemLevel), f(r.heldItemKey), f(r.byte86), f(r.byte87);
    f(r.entityId), f(r.extraLives), f(r.attackRate), f(r.healthStat), f(r.damageStat);
    Each(r.castSlots, f);
    Each(r.bytes98, f);
    f(r.value100), f(r.focusEntityId), f(r.value104), f(r.levelByte), f(r.godIndex);
}

template <class R, class F>
void OwnerFields(R& r, F& f)
{
    f(r.gold), f(r.word4), f(r.word8), f(r.health), f(r.healthStat);
    Each(r.position, f);
    // score2 goes before score1 on the wire; sorting them by name would swap the two values for
    // the peer.
    f(r.score2), f(r.score1), f(r.score3), f(r.latency), f(r.entityId), f(r.score4), f(r.value38);
    f(r.team), f(r.flags), f(r.mapNode), f(r.selectedMask);
}

template <class R, class F>
void HeaderFields(R& r, F& f)
{
    f(r.flags), f(r.stage);
    // Fills offsets 6 and 7, so that countdownMs lands on 8 as it does in memory.
    f.Zero(2);
    f(r.countdownMs), f(r.questKind), f(r.questState), f(r.lives), f(r.level), f(r.matchPhase), f(r.gameMode);
}

} // namespace

// The starting flags of 7 are active, visible and bit 0x4. The ids start at 0xFFFF rather than 0,
// and the vector starts as the packed form of zero, which need not be the number 0.
SNetEntityState::SNetEntityState()
    : flags(7), flags2(0), packedVector(PackVector3Packed32(CVector3::ZERO)), word12(0), word16(0), word20(0),
      health(0), healthStat(0), position{0, 0, 0}, archetypeId(0xFFFF), yaw(0), yawSpeed(0), parentId(0xFFFF),
      value46(0xFFFF), itemKey(0), creationLevel(0), half52(0), value54(0), directionIndex(0), team(0), byte58(0),
      ownerPlayerIndex(255)
{
}

void SNetEntityState::Write(std::uint8_t out[kSize]) const
{
    CFieldWriter writer(out);
    EntityFields(*this, writer);
}

bool SNetEntityState::Read(const std::uint8_t* data, std::size_t size)
{
    // Tested before the first field is stored, so a short buffer cannot leave a half-read record.
    // Bytes beyond kSize are ignored.
    if (!data || size < kSize)
        return false;
    CFieldReader reader(data);
    EntityFields(*this, reader);
    return true;
}

// Written out by hand, apart from the field list: a field added there is not compared until it is
// added here too. A change in value54 alone leaves two states equal.
bool SNetEntityState::operator==(const SNetEntityState& o) const
{
    return archetypeId == o.archetypeId && flags == o.flags && flags2 == o.flags2 && position[0] == o.position[0] &&
           position[1] == o.position[1] && position[2] == o.position[2] && yaw == o.yaw && yawSpeed == o.yawSpeed &&
           packedVector == o.packedVector && word12 == o.word12 && word16 == o.word16 &&
           directionIndex == o.directionIndex && team == o.team && health == o.health &&
           healthStat == o.healthStat && parentId == o.parentId && value46 == o.value46 && byte58 == o.byte58 &&
           itemKey == o.itemKey && creationLevel == o.creationLevel && half52 == o.half52 && word20 == o.word20 &&
           ownerPlayerIndex == o.ownerPlayerIndex;
}

SNetPlayerBlock::SNetPlayerBlock()
    : gold(0), movementSpeed(0), value78(0), heldItemId(0xFFFF), heldItemLevel(1), heldItemKey(0), byte86(0),
      byte87(0), entityId(0xFFFF), extraLives(0), attackRate(0), healthStat(0), damageStat(0), castSlots{0, 0},
      bytes98{0, 0}, value100(0), focusEntityId(0xFFFF), value104(0), levelByte(0), godIndex(0)
{
    // An empty slot has id 0xFFFF, key 0 and level 1, the same values the held item starts with.
    for (int i = 0; i < kSlotCount; ++i) {
        itemIds[i] = 0xFFFF;
        itemKeys[i] = 0;
        itemLevels[i] = 1;
    }
}

void SNetPlayerBlock::Write(std::uint8_t out[kSize]) const
{
    CFieldWriter writer(out);
    PlayerBlockFields(*this, writer);
}

bool SNetPlayerBlock::Read(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < kSize)
        return false;
    CFieldReader reader(data);
    PlayerBlockFields(*this, reader);
    return true;
}

// A fresh entry names no entity (0xFFFF) and has only bit 0 of selectedMask set.
SNetOwnerEntry::SNetOwnerEntry()
    : gold(0), word4(0), word8(0), health(0), healthStat(0), position{0, 0, 0}, score2(0), score1(0), score3(0),
      latency(0), entityId(0xFFFF), score4(0), value38(0), team(0), flags(0), mapNode(0), selectedMask(1)
{
}

void SNetOwnerEntry::Write(std::uint8_t out[kSize]) const
{
    CFieldWriter writer(out);
    OwnerFields(*this, writer);
}

bool SNetOwnerEntry::Read(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < kSize)
        return false;
    CFieldReader reader(data);
    OwnerFields(*this, reader);
    return true;
}

void SSnapshotHeader::Write(std::uint8_t out[kSize]) const
{
    CFieldWriter writer(out);
    HeaderFields(*this, writer);
}

bool SSnapshotHeader::Read(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < kSize)
        return false;
    CFieldReader reader(data);
    HeaderFields(*this, reader);
    return true;
}
