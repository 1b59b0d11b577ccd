#include "core/ByteRingBuffer.h"
#include "core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<std::uint8_t> Pattern(std::uint32_t length, std::uint32_t seed)
{
    std::vector<std::uint8_t> bytes(length);
    for (std::uint32_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed * 31 + i * 7);
    return bytes;
}

// Reads one complete record, or fails.
bool ReadRecord(CByteRingBuffer& ring, std::uint32_t& tag, std::vector<std::uint8_t>& payload)
{
    std::uint32_t length = 0;
    if (!ring.ReadHeader(tag, length))
        return false;
    payload.assign(length, 0);
    return ring.ReadData(payload.data(), length);
}

TEST(ByteRingBuffer, KeepsOneByteFree)
{
    CByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(64));
    const auto payload = Pattern(56, 1);
    EXPECT_FALSE(ring.Write(1, payload.data(), 56));
    EXPECT_EQ(ring.GetQueuedBytes(), 0u);
    EXPECT_TRUE(ring.Write(1, payload.data(), 55));
    EXPECT_EQ(ring.GetQueuedBytes(), 63u);
    EXPECT_FALSE(ring.Write(2, nullptr, 0));
    // A length that would wrap a 32-bit sum is refused, not written.
    ring.Clear();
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
    ASSERT_TRUE(ring.ReadData(raw, 10)); // the raw record bytes
    const std::uint8_t expected[10] = {1, 2, 3, 4, 2, 0, 0, 0, 'x', 'y'};
    EXPECT_EQ(std::memcmp(raw, expected, 10), 0);
    ASSERT_TRUE(ring.Write(1, "abc", 3));
    ring.Clear();
    EXPECT_EQ(ring.GetQueuedBytes(), 0u);
    std::vector<std::uint8_t> big(32 - 9);
    EXPECT_TRUE(ring.Write(2, big.data(), static_cast<std::uint32_t>(big.size())));
    ring.Free();
    EXPECT_EQ(ring.GetCapacity(), 0u);
    EXPECT_FALSE(ring.Write(2, nullptr, 0));
}

// One writer thread, one reader thread, records of many sizes through a small
// ring. Both sides give up when the other has stopped or after a generous
// bound, so a fault fails the test instead of hanging it.
TEST(ByteRingBuffer, TwoThreadStress)
{
    CByteRingBuffer ring;
    ASSERT_TRUE(ring.Init(1024));
    constexpr std::uint32_t kRecords = 20000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto expired = [deadline] { return std::chrono::steady_clock::now() > deadline; };
    std::atomic<bool> readerDone{false};
    std::atomic<std::uint32_t> written{0};
    std::thread writer([&] {
        for (std::uint32_t i = 0; i < kRecords; ++i) {
            const auto payload = Pattern(i % 300, i);
            while (!ring.Write(i, payload.data(), static_cast<std::uint32_t>(payload.size()))) {
                if (readerDone.load(std::memory_order_acquire) || expired())
                    return;
                std::this_thread::yield();
            }
            written.store(i + 1, std::memory_order_release);
        }
    });
    std::uint32_t next = 0;
    bool mismatch = false;
    std::vector<std::uint8_t> got;
    while (next < kRecords && !mismatch && !expired()) {
        std::uint32_t tag = 0;
        if (!ReadRecord(ring, tag, got)) {
            std::this_thread::yield();
            continue;
        }
        mismatch = tag != next || got != Pattern(next % 300, next);
        ++next;
    }
    readerDone.store(true, std::memory_order_release);
    writer.join();
    EXPECT_FALSE(mismatch) << "record " << next - 1;
    EXPECT_EQ(next, kRecords);
    EXPECT_EQ(written.load(), kRecords);
    EXPECT_EQ(ring.GetQueuedBytes(), 0u);
}

} // namespace
