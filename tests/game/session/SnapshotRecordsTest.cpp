/*
 * Pins down the byte layout of the snapshot records: their defaults, the offsets of their fields
 * and how bytes survive Read followed by Write. ExpectFields goes from a record to its bytes and
 * ExpectRoundTrip from bytes through a record and back. Both work on a type that can be built
 * without arguments and has a constant kSize, a Read that checks the length and a Write. The
 * header does not bring back two of its bytes, so it has a round trip of its own.
 */
#include "game/world/SnapshotRecords.h"

#include "core/StringUtils.h"
#include "game/session/VectorPacking.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Expected bytes at one place of a written record. A negative field is given by its bits: -2 in
// two bytes is 0xFFFE.
struct SField {
    std::size_t offset;
    int width;
    std::uint32_t value;
};

template <class R>
void ExpectFields(const R& record, const std::vector<SField>& fields)
{
    // An array on the stack, so kSize has to be a compile-time constant.
    std::uint8_t bytes[R::kSize];
    record.Write(bytes);
    for (const SField& f : fields) {
        SCOPED_TRACE(f.offset);
        const std::uint32_t value = f.width == 4 ? ReadLittleEndian32(bytes + f.offset)
                                  : f.width == 2 ? ReadLittleEndian16(bytes + f.offset)
                                                 : bytes[f.offset];
        EXPECT_EQ(value, f.value);
    }
}

// Every byte's value is its offset, so that a field read from or written to
// the wrong place shows; what is read comes back out byte for byte.
template <class R>
void ExpectRoundTrip()
{
    std::uint8_t bytes[R::kSize];
    // Counting from 1 gives byte 0 a value other than zero, so a first byte that was not carried
    // over shows as well.
    for (std::size_t i = 0; i < R::kSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    R record;
    // One byte too few is refused, and the same record must still read the full length afterwards.
    EXPECT_FALSE(record.Read(bytes, R::kSize - 1));
    ASSERT_TRUE(record.Read(bytes, R::kSize));
    std::uint8_t back[R::kSize];
    record.Write(back);
    for (std::size_t i = 0; i < R::kSize; ++i)
        EXPECT_EQ(back[i], bytes[i]) << i;
}

TEST(SnapshotRecords, FreshRecordsHoldTheirDefaults)
{
    const std::uint32_t packedZero = PackVector3Packed32(CVector3::ZERO);
    // Zero lies in the middle of the range, so each component sits at half its steps: 1024 of 2048
    // for the two 11-bit ones, 512 of 1024 for the 10-bit y at the top.
    EXPECT_EQ(packedZero, 1024u | (1024u << 11) | (512u << 22));
    ExpectFields(SNetEntityState(), {{0, 4, 7}, {4, 4, 0}, {8, 4, packedZero}, {12, 4, 0}, {28, 4, 0},
                                     {32, 2, 0}, {36, 2, 0}, {38, 2, 0xFFFF}, {40, 2, 0}, {44, 2, 0xFFFF},
                                     {46, 2, 0xFFFF}, {48, 2, 0}, {50, 2, 0}, {54, 2, 0}, {56, 1, 0},
                                     {58, 1, 0}, {59, 1, 255}});
    ExpectFields(SNetPlayerBlock(), {{0, 4, 0}, {4, 2, 0xFFFF}, {26, 2, 0xFFFF}, {28, 2, 0}, {50, 2, 0},
                                     {52, 2, 1}, {74, 2, 1}, {76, 2, 0}, {80, 2, 0xFFFF}, {82, 2, 1},
                                     {84, 2, 0}, {88, 2, 0xFFFF}, {90, 1, 0}, {100, 2, 0}, {102, 2, 0xFFFF},
                                     {104, 2, 0}, {107, 1, 0}});
    ExpectFields(SNetOwnerEntry(), {{0, 4, 0}, {20, 2, 0}, {32, 2, 0}, {34, 2, 0xFFFF}, {36, 2, 0},
                                    {41, 1, 0}, {42, 1, 0}, {43, 1, 1}});
    ExpectFields(SSnapshotHeader(), {{0, 4, 0}, {4, 2, 0}, {8, 4, 0}, {16, 2, 0}, {19, 1, 0}});
}

TEST(SnapshotRecords, FieldsAtTheirOffsets)
{
    SNetEntityState state;
    state.archetypeId = 0x1234;
    state.ownerPlayerIndex = 3;
    state.value54 = -2;
    // As 16 bits, -32000 is 65536 - 32000 = 33536, or 0x8300.
    state.position[2] = -32000;
    ExpectFields(state, {{38, 2, 0x1234}, {59, 1, 3}, {54, 2, 0xFFFE}, {36, 2, 0x8300}});

    SNetPlayerBlock block;
    block.entityId = 0x0102;
    block.focusEntityId = 0x0304;
    // Two bytes a level from offset 52 put the twelfth at 52 + 2 * 11 = 74.
    block.itemLevels[11] = 9;
    block.godIndex = 6;
    ExpectFields(block, {{88, 2, 0x0102}, {102, 2, 0x0304}, {74, 2, 9}, {107, 1, 6}});

    SNetOwnerEntry owner;
    // The second score comes first in the record, at 26, and the first at 28.
    owner.score1 = 5;
    owner.score2 = 6;
    owner.latency = 40;
    owner.mapNode = 255;
    ExpectFields(owner, {{28, 2, 5}, {26, 2, 6}, {32, 2, 40}, {42, 1, 255}});

    SSnapshotHeader header;
    header.flags = SSnapshotHeader::kFlagCountdown | SSnapshotHeader::kFlagPause;
    // -1 fills bytes 4 and 5 and must not spill into 6 and 7.
    header.stage = -1;
    header.countdownMs = 5000;
    header.level = 12;
    header.gameMode = 5;
    ExpectFields(header, {{0, 4, 0x1002}, {4, 2, 0xFFFF}, {6, 2, 0}, {8, 4, 5000}, {16, 2, 12}, {19, 1, 5}});
}

TEST(SnapshotRecords, ReadWriteRoundTrips)
{
    ExpectRoundTrip<SNetEntityState>();
    ExpectRoundTrip<SNetPlayerBlock>();
    ExpectRoundTrip<SNetOwnerEntry>();
    // The header's bytes 6 and 7 are always written as 0.
    std::uint8_t bytes[SSnapshotHeader::kSize];
    // Bytes 6 and 7 go in as 0xA6 and 0xA7, so the zeros found there afterwards come from Write.
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        bytes[i] = static_cast<std::uint8_t>(0xA0 + i);
    SSnapshotHeader header;
    ASSERT_TRUE(header.Read(bytes, sizeof bytes));
    std::uint8_t back[SSnapshotHeader::kSize];
    header.Write(back);
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        EXPECT_EQ(back[i], i == 6 || i == 7 ? 0 : bytes[i]) << i;
}

} // namespace
