#include "core/files/StreamIn.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(StreamInReaders, LittleEndianValuesInOrder)
{
    const std::uint8_t bytes[] = {0x7F, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xC0, 0x3F};
    CStreamInMem stream;
    ASSERT_TRUE(stream.Open(bytes, sizeof bytes));
    EXPECT_EQ(stream.ReadUInt8(), 0x7Fu);
    EXPECT_EQ(stream.ReadUInt16(), 0x1234u);
    EXPECT_EQ(stream.ReadUInt32(), 0x12345678u);
    EXPECT_EQ(stream.ReadInt32(), -2);
    EXPECT_EQ(stream.ReadFloat(), 1.5f);
    EXPECT_FALSE(stream.HasFailed());
    EXPECT_TRUE(stream.AtEnd());
}

// A value that does not fit reads as 0 without taking the bytes that are
// left; the flag stays set and later values read as 0 even where they fit.
TEST(StreamInReaders, PastTheEndIsZeroAndSticky)
{
    const std::uint8_t bytes[] = {0xAA, 0xBB, 0xCC};
    CStreamInMem stream;
    ASSERT_TRUE(stream.Open(bytes, sizeof bytes));
    EXPECT_EQ(stream.ReadUInt32(), 0u);
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_EQ(stream.Tell(), 0u);
    EXPECT_EQ(stream.ReadUInt16(), 0u);
    EXPECT_EQ(stream.Tell(), 0u);
    stream.ClearFailed();
    EXPECT_EQ(stream.ReadUInt16(), 0xBBAAu);
    EXPECT_EQ(stream.ReadUInt8(), 0xCCu);
    EXPECT_FALSE(stream.HasFailed());
    EXPECT_EQ(stream.ReadUInt8(), 0u);
    EXPECT_EQ(stream.ReadFloat(), 0.0f);
    EXPECT_TRUE(stream.HasFailed());

    // A closed stream reads nothing; opening another block starts afresh.
    CStreamInMem closed;
    EXPECT_EQ(closed.ReadUInt16(), 0u);
    EXPECT_TRUE(closed.HasFailed());
    ASSERT_TRUE(closed.Open(bytes, sizeof bytes));
    EXPECT_FALSE(closed.HasFailed());
}

} // namespace
