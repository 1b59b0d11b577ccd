#include "ByteRingTestUtil.h"

#include "core/ByteRingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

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
