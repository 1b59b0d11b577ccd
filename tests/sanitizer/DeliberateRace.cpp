// Two threads write one plain counter with nothing between them: a data race
// that ThreadSanitizer must report (and, with halt_on_error, fail on). CTest
// expects this program to fail; if it passes, the sanitizer is not on.
#include <gtest/gtest.h>

#include <thread>

namespace {

int g_counter = 0;

void Bump()
{
    for (int i = 0; i < 100000; ++i) {
        // volatile keeps the optimiser from folding the loop into one store.
        volatile int* counter = &g_counter;
        *counter = *counter + 1;
    }
}

} // namespace

TEST(SanitizerRace, TwoThreadsWritingOneCounterAreReported)
{
    std::thread first(Bump);
    std::thread second(Bump);
    first.join();
    second.join();
    EXPECT_GT(g_counter, 0);
}
