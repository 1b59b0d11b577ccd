/*
 * Four threads load entries from one mounted file system at the same time, five rounds each, and
 * compare the blocks with the expected bytes. The threads just count mismatches; the test thread
 * checks the sum after joining them.
 */
#include "core/files/FileSystem.h"
#include "tests/core/files/PackArchiveFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace FilesTest;

namespace {

TEST_F(PackArchiveTest, ThreadsReadTheSameArchiveAtOnce)
{
    const Bytes text = TextBytes(300000);
    const Bytes random = PatternBytes(300000, 5);
    Pack("DataCommon/", "a.pak", {{"z.txt", text}, {"r.bin", random}});
    Mount();
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The loop counter is captured by value because it changes while the threads run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                // Neighbouring threads start on different entries and swap each round, so zlib and
                // stored loads overlap.
                const bool zlib = (t + round) % 2 == 0;
                std::uint32_t size = 0;
                auto* block = static_cast<unsigned char*>(
                    fileSystem.LoadFile(zlib ? "z.txt" : "r.bin", 0, &size, false));
                const Bytes& expected = zlib ? text : random;
                if (!block || Bytes(block, block + size) != expected)
                    ++mismatches;
                FreeFileBuffer(block);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
