/*
 * Runs the thread, lock and semaphore classes on real threads. Thread routines get a pointer to a
 * local of the test, an SFlag or an atomic bool, so the test must know the routine is finished
 * with it before the local goes out of scope. SetDone and UseDeepStack report through an SFlag
 * that WaitFor polls. MarkExit instead leaves the report to a thread-local destructor, which runs
 * after the routine has returned.
 */
#include "ThreadTestUtil.h"

#include "core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Result slot shared by a routine and its test; value may be relied on once done reads true.
struct SFlag {
    std::atomic<bool> done{false};
    std::atomic<int> value{0};
};

void SetDone(void* argument)
{
    auto* flag = static_cast<SFlag*>(argument);
    flag->value.store(42);
    // Stored last: the release pairs with the acquire in WaitFor, and the routine does not touch
    // the flag afterwards, so the test may then destroy it.
    flag->done.store(true, std::memory_order_release);
}

// Uses far more stack than the 8 KiB a caller may ask for.
void UseDeepStack(void* argument)
{
    volatile char buffer[160 * 1024];
    std::memset(const_cast<char*>(buffer), 1, sizeof buffer);
    int sum = 0;
    // One read in each 4096 bytes of 160 KiB makes 40 reads of 1, hence the 40 the test expects.
    for (std::size_t i = 0; i < sizeof buffer; i += 4096)
        sum += buffer[i];
    auto* flag = static_cast<SFlag*>(argument);
    flag->value.store(sum);
    flag->done.store(true, std::memory_order_release);
}

void WaitFor(const SFlag& flag)
{
    // There is no time limit, so a routine passed to Start must reach its store to done.
    while (!flag.done.load(std::memory_order_acquire))
        SleepMs(1);
}

TEST(Thread, StartRunsRoutineAndClampsPriority)
{
    struct Case {
        int asked;
        int recorded;
    } cases[] = {{20, CThread::kPriorityTimeCritical}, {-20, CThread::kPriorityIdle}, {1, 1}, {14, 14}, {-14, -14}};
    for (const Case& c : cases) {
        SFlag flag;
        CThread thread;
        ASSERT_TRUE(thread.Start(&SetDone, &flag, 65536, c.asked));
        // SetDone may already have returned by now, so this reports a thread that was started and
        // not yet closed, not one still executing.
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_EQ(thread.GetPriority(), c.recorded) << c.asked;
        WaitFor(flag);
        EXPECT_EQ(flag.value.load(), 42);
        thread.Close();
        EXPECT_FALSE(thread.IsRunning());
    }
    CThread none;
    EXPECT_FALSE(none.Start(nullptr, nullptr, 0, 0));
    EXPECT_FALSE(none.IsRunning());
}

TEST(Thread, SmallStackRequestsStillGetARealStack)
{
    SFlag flag;
    CThread thread;
    // Asks for 0 bytes of stack, yet the routine needs 160 KiB; the default size has to be used
    // instead.
    ASSERT_TRUE(thread.Start(&UseDeepStack, &flag, 0, 0));
    EXPECT_EQ(thread.GetRequestedStackBytes(), CThread::kDefaultStackBytes);
    WaitFor(flag);
    EXPECT_EQ(flag.value.load(), 40);
}

using CoreTest::t_exitMark;

void MarkExit(void* argument)
{
    // Using the thread-local here makes its destructor run at this thread's exit, where it sleeps
    // 100 ms before setting the flag. A wait that covers only the routine would return too early.
    t_exitMark.ended = static_cast<std::atomic<bool>*>(argument);
}

// Either way, the thread's exit-time destructors have run when the wait returns.
TEST(Thread, JoinAndJoinClosedThreadsWaitForTheWholeExit)
{
    for (const bool closeFirst : {false, true}) {
        std::atomic<bool> ended{false};
        CThread thread;
        ASSERT_TRUE(thread.Start(&MarkExit, &ended, 65536, CThread::kPriorityNormal));
        if (closeFirst) {
            thread.Close();
            JoinClosedThreads();
        } else {
            thread.Join();
        }
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_TRUE(ended.load(std::memory_order_acquire)) << (closeFirst ? "closed" : "joined");
    }
    JoinClosedThreads(); // nothing left: returns at once
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads)
{
    CCriticalSection* section = CCriticalSection::Create();
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->IsInitialised());
    // A plain int on purpose: only the section guards it, so a lost update would leave the total
    // below 20000.
    int counter = 0;
    std::thread other([&] {
        for (int i = 0; i < 10000; ++i) {
            CScopedLock outer(section);
            CScopedLock inner(section); // re-entry on the same thread
            ++counter;
        }
    });
    for (int i = 0; i < 10000; ++i) {
        section->Enter();
        section->Enter();
        ++counter;
        section->Leave();
        section->Leave();
    }
    other.join();
    EXPECT_EQ(counter, 20000);
    // Delete ends the lock but keeps the object, which can still be queried; Destroy then disposes
    // of the object itself.
    section->Delete();
    EXPECT_FALSE(section->IsInitialised());
    CCriticalSection::Destroy(section);
    CCriticalSection::Destroy(nullptr);
}

TEST(Semaphore, CountsAndBoundsAndWakesOnClose)
{
    EXPECT_EQ(CSemaphore::Create(CSemaphore::kMaxCount + 1), nullptr);
    CSemaphore* full = CSemaphore::Create(CSemaphore::kMaxCount);
    ASSERT_NE(full, nullptr);
    // At the maximum count Signal fails; one Wait makes room for exactly one more.
    EXPECT_FALSE(full->Signal());
    full->Wait();
    EXPECT_TRUE(full->Signal());
    CSemaphore::Destroy(full);

    CSemaphore* semaphore = CSemaphore::Create(0);
    ASSERT_NE(semaphore, nullptr);
    std::atomic<int> woken{0};
    std::thread waiter([&] {
        semaphore->Wait();
        woken.fetch_add(1);
        semaphore->Wait(); // released by Close
        woken.fetch_add(1);
    });
    semaphore->Signal();
    // Waiting for the first wake before closing shows that Signal caused it, not Close.
    while (woken.load() < 1)
        SleepMs(1);
    semaphore->Close();
    // The waiter uses the semaphore until it ends, so the join has to come before Destroy.
    waiter.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_FALSE(semaphore->IsOpen());
    EXPECT_FALSE(semaphore->Signal());
    CSemaphore::Destroy(semaphore);
}

} // namespace
