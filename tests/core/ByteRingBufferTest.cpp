/*
 * Drives the ring from a single thread, so the queued byte counts can be checked exactly. A record
 * is an 8-byte header, tag then length, followed by its payload, and Write queues a whole record
 * or refuses it. Reading takes two steps, ReadHeader and then ReadData with the length it gave;
 * ReadRecord joins them. Both steps consume what they return, so the payload has to be taken
 * before the next header is read.
 */
#include "ByteRingTestUtil.h"

#include "core/ByteRingBuffer.h"
#include "core/Threads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(ByteRingBuffer, KeepsOneByteFree)
{
    CByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(64));
    const auto payload = Pattern(56, 1);
    // The largest payload is 64 - 1 free byte - 8 header bytes = 55, so 56 is one too many.
    EXPECT_FALSE(ring.Write(1, payload.data(), 56));
    EXPECT_EQ(ring.GetQueuedBytes(), 0u);
    EXPECT_TRUE(ring.Write(1, payload.data(), 55));
    EXPECT_EQ(ring.GetQueuedBytes(), 63u);
    EXPECT_FALSE(ring.Write(2, nullptr, 0));
    // A length that would wrap a 32-bit sum is refused, not written.
    ring.Clear();
    // In 32 bits 0xFFFFFFFC + 8 wraps to 4, which would seem to fit.
    EXPECT_FALSE(ring.Write(3, payload.data(), 0xFFFFFFFCu));
    EXPECT_FALSE(ring.Write(3, nullptr, 4)); // payload promised but missing
    EXPECT_TRUE(ring.Write(3, payload.data(), 64 - 9));
}

TEST(ByteRingBuffer, RecordsWrapAcrossTheEnd)
{
    // Starting offsets put the payload, then the header itself, across the end.
    for (std::uint32_t skip : {20u, 30u, 40u, 43u, 47u}) {
        CByteRingBuffer ring;
        ASSERT_TRUE(ring.Init(48));
        std::vector<std::uint8_t> filler(skip - 8);
        // Writing and reading back a record of skip bytes moves both positions to skip. In 48
        // bytes, skip 20 puts the next payload at 28 to 57, across the end, and skip 43 splits its
        // header into 5 and 3 bytes.
        ASSERT_TRUE(ring.Write(9, filler.data(), static_cast<std::uint32_t>(filler.size())));
        std::uint32_t tag = 0;
        std::vector<std::uint8_t> got;
        ASSERT_TRUE(ReadRecord(ring, tag, got));
        const auto payload = Pattern(30, skip);
        ASSERT_TRUE(ring.Write(0xA1B2C3D4u, payload.data(), 30)) << skip;
        ASSERT_TRUE(ReadRecord(ring, tag, got)) << skip;
        EXPECT_EQ(tag, 0xA1B2C3D4u);
        EXPECT_EQ(got, payload) << skip;
        EXPECT_EQ(ring.GetQueuedBytes(), 0u);
    }
}

TEST(ByteRingBuffer, ShortAndEmptyReadsTakeNothing)
{
    CByteRingBuffer ring;
    std::uint32_t tag = 0;
    std::uint32_t length = 0;
    EXPECT_FALSE(ring.ReadHeader(tag, length)); // never initialised
    EXPECT_FALSE(ring.Write(1, nullptr, 0));
    EXPECT_FALSE(ring.Init(0));

    ASSERT_TRUE(ring.Init(64));
    EXPECT_FALSE(ring.ReadHeader(tag, length));
    const std::uint8_t five[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(ring.Write(7, nullptr, 0));
    ASSERT_TRUE(ring.ReadHeader(tag, length));
    EXPECT_EQ(tag, 7u);
    EXPECT_EQ(length, 0u);
    // ReadRecord depends on this for empty records: it passes data() of an empty vector, which may
    // be null.
    EXPECT_TRUE(ring.ReadData(nullptr, 0));

    // 13 bytes queued; take the 8 header bytes, 5 remain.
    ASSERT_TRUE(ring.Write(8, five, 5));
    ASSERT_TRUE(ring.ReadHeader(tag, length));
    EXPECT_EQ(ring.GetQueuedBytes(), 5u);
    EXPECT_FALSE(ring.ReadHeader(tag, length));
    std::uint8_t out[6] = {};
    EXPECT_FALSE(ring.ReadData(out, 6));
    EXPECT_EQ(ring.GetQueuedBytes(), 5u);
    EXPECT_TRUE(ring.ReadData(out, 5));
    EXPECT_EQ(std::memcmp(out, five, 5), 0);
}

TEST(ByteRingBuffer, ClearEmptiesAndWireFormatIsLittleEndian)
{
    CByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(32));
    ASSERT_TRUE(ring.Write(0x04030201u, "xy", 2));
    std::uint8_t raw[10];
    // ReadData knows nothing of record bounds, so it can also fetch the header as plain bytes.
    ASSERT_TRUE(ring.ReadData(raw, 10)); // the raw record bytes
    const std::uint8_t expected[10] = {1, 2, 3, 4, 2, 0, 0, 0, 'x', 'y'};
    EXPECT_EQ(std::memcmp(raw, expected, 10), 0);
    ASSERT_TRUE(ring.Write(1, "abc", 3));
    ring.Clear();
    EXPECT_EQ(ring.GetQueuedBytes(), 0u);
    // The largest payload for 32 bytes fits only if Clear gave back all the space.
    std::vector<std::uint8_t> big(32 - 9);
    EXPECT_TRUE(ring.Write(2, big.data(), static_cast<std::uint32_t>(big.size())));
    ring.Free();
    EXPECT_EQ(ring.GetCapacity(), 0u);
    EXPECT_FALSE(ring.Write(2, nullptr, 0));
}

} // namespace
