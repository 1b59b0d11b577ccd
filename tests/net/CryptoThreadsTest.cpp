/*
 * Checks crypto work on several threads: a key job that is started, polled until done and then
 * asked for its key, and random draws made by four threads at once.
 */
#include "net/Crypto.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CryptoThreads, KeyJobGeneratesOffTheCallingThread)
{
    CRsaKeyJob job;
    ASSERT_TRUE(job.Start());
    // A second start while it runs is refused.
    if (job.IsRunning()) {
        EXPECT_FALSE(job.Start());
    }
    while (!job.IsDone())
        std::this_thread::yield();
    const CRsaKeyPair* key = job.GetKey();
    ASSERT_NE(key, nullptr);
    std::uint8_t modulus[kRsaModulusBytes];
    ASSERT_TRUE(key->GetModulus(modulus));
    EXPECT_TRUE(IsRsaModulusAccepted(modulus));
}

TEST(CryptoThreads, EachThreadDrawsFromItsOwnGenerator)
{
    constexpr int kThreads = 4;
    // Sized before the threads start, so nothing reallocates while they write, each to its own
    // row.
    std::vector<std::vector<std::uint8_t>> draws(kThreads, std::vector<std::uint8_t>(64));
    // One byte per thread: the bits of a vector<bool> share words.
    std::vector<std::uint8_t> ok(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            // The draw stands left of the &&, so all 50 run even after one fails.
            bool good = true;
            for (int n = 0; n < 50; ++n)
                good = CryptoRandom(draws[i].data(), draws[i].size()) && good;
            ok[i] = good ? 1 : 0;
        });
    // Joining makes the threads' writes visible to the checks below.
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(ok[i], 1);
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(draws[i], draws[j]);
        }
    }
}
