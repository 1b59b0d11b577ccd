#include "core/BitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

TEST(BitStream, ValuesOfMixedWidthsRoundTrip)
{
    struct SField {
        std::uint32_t value;
        int bits;
    };
    const SField fields[] = {{1, 1}, {5, 3}, {0x3FF, 10}, {0xDEADBEEF, 32}, {0, 7}, {0x12345, 17}, {0xFFFFFFFF, 32}};
    std::uint8_t buffer[16] = {};
    CBitWriter writer(buffer, sizeof buffer);
    for (const SField& f : fields)
        ASSERT_TRUE(writer.WriteBits(f.value, f.bits));
    EXPECT_EQ(writer.GetBitsWritten(), 102u);
    EXPECT_EQ(writer.GetBytesWritten(), 13u);
    // Low bits first: 1, then 5 in bits 1-3, then the low nibble of 0x3FF.
    EXPECT_EQ(buffer[0], 0xFBu);

    CBitReader reader(buffer, writer.GetBytesWritten());
    for (const SField& f : fields)
        EXPECT_EQ(reader.ReadBits(f.bits), f.value) << f.bits;
    EXPECT_FALSE(reader.HasError());
}

TEST(BitStream, WriterOverflowWritesNothing)
{
    std::uint8_t buffer[3] = {0xAA, 0xAA, 0xAA};
    CBitWriter writer(buffer, 2);
    ASSERT_TRUE(writer.WriteBits(0x7FFF, 15));
    EXPECT_FALSE(writer.WriteBits(3, 2));
    EXPECT_TRUE(writer.HasOverflowed());
    EXPECT_EQ(writer.GetBitsWritten(), 15u);
    EXPECT_EQ(buffer[1], 0x7Fu); // the 16th bit is a zero pad bit, not the old one
    EXPECT_EQ(buffer[2], 0xAAu);
    // The last bit still fits; the flag stays.
    EXPECT_TRUE(writer.WriteBool(true));
    EXPECT_TRUE(writer.HasOverflowed());

    CBitWriter badCount(buffer, sizeof buffer);
    EXPECT_FALSE(badCount.WriteBits(1, 0));
    EXPECT_FALSE(badCount.WriteBits(1, 33));
    EXPECT_TRUE(badCount.HasOverflowed());
    EXPECT_EQ(badCount.GetBitsWritten(), 0u);

    CBitWriter none(nullptr, 100);
    EXPECT_FALSE(none.WriteBits(1, 1));
}

TEST(BitStream, WrittenBytesDoNotDependOnWhatTheBufferHeld)
{
    // The same fields into a clean buffer, a dirty one and one reused after a
    // longer record: the same bytes, pad bits of the last byte zero.
    const auto write = [](std::uint8_t* buffer, std::size_t size) {
        CBitWriter w(buffer, size);
        w.WriteBits(0x5, 3);
        w.WriteBool(true);
        w.WriteBits(0x1ABC, 13);
        w.WriteBits(0x3, 2);
        return w.GetBytesWritten();
    };
    std::uint8_t clean[8] = {};
    std::uint8_t dirty[8];
    std::fill(dirty, dirty + sizeof dirty, std::uint8_t{0xFF});
    std::uint8_t reused[8] = {};
    {
        CBitWriter longer(reused, sizeof reused);
        for (int i = 0; i < 8; ++i)
            longer.WriteBits(0xFF, 8);
    }
    const std::size_t size = write(clean, sizeof clean);
    ASSERT_EQ(size, 3u);
    EXPECT_EQ(clean[2], 0x07u); // 19 bits: 5 pad bits of zero
    EXPECT_EQ(write(dirty, sizeof dirty), size);
    EXPECT_EQ(write(reused, sizeof reused), size);
    EXPECT_TRUE(std::equal(clean, clean + size, dirty));
    EXPECT_TRUE(std::equal(clean, clean + size, reused));

    // Reset starts over the same way.
    CBitWriter w(dirty, sizeof dirty);
    w.WriteBits(0xFFFFFFFF, 32);
    w.Reset();
    w.WriteBits(1, 1);
    EXPECT_EQ(dirty[0], 0x01u);
}

TEST(BitStream, ReaderPastTheEndGivesZeroAndStaysFailed)
{
    const std::uint8_t data[2] = {0xFF, 0xFF};
    CBitReader reader(data, sizeof data);
    EXPECT_EQ(reader.ReadBits(12), 0xFFFu);
    EXPECT_EQ(reader.ReadBits(5), 0u); // 4 left
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.GetBitsLeft(), 4u);
    EXPECT_EQ(reader.ReadBits(4), 0u); // fits, but follows a broken field
    EXPECT_TRUE(reader.HasError());
    EXPECT_EQ(reader.GetBitsLeft(), 4u);
    EXPECT_EQ(reader.ReadBits(1), 0u);

    for (int count : {0, -1, 33}) {
        CBitReader bad(data, sizeof data);
        EXPECT_EQ(bad.ReadBits(count), 0u) << count;
        EXPECT_TRUE(bad.HasError());
        EXPECT_EQ(bad.GetBitsRead(), 0u);
    }
    CBitReader empty(nullptr, 8);
    EXPECT_EQ(empty.ReadBits(1), 0u);
    EXPECT_TRUE(empty.HasError());
}

} // namespace
