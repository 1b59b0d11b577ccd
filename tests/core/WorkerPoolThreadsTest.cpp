#include "ThreadTestUtil.h"

#include "core/RasterizerContext.h"
#include "core/Threads.h"
#include "core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class CCountingJob : public CWorkerThreadJob {
public:
    void Execute() override
    {
        while (gate && !gate->load(std::memory_order_acquire))
            SleepMs(1);
        runs.fetch_add(1, std::memory_order_acq_rel);
        thread = std::this_thread::get_id();
        if (order)
            order->push_back(id);
    }
    std::atomic<int> runs{0};
    std::atomic<bool>* gate = nullptr;
    std::vector<int>* order = nullptr;
    int id = 0;
    std::thread::id thread;
};

class CRecordingContext : public IRasterizerContext {
public:
    void OnThreadStart() override { started = std::this_thread::get_id(); }
    void OnThreadEnd() override { ended = std::this_thread::get_id(); }
    std::thread::id started;
    std::thread::id ended;
};

TEST(WorkerPool, RunsJobsOnTheWorkerInOrderWithTheContext)
{
    CRecordingContext context;
    CWorkerPool pool(&context);
    ASSERT_TRUE(pool.Start(131072, CThread::kPriorityNormal));
    EXPECT_TRUE(pool.IsOk());
    std::vector<int> order;
    CCountingJob jobs[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(jobs[i].Init());
        jobs[i].id = i;
        jobs[i].order = &order;
        pool.Submit(&jobs[i]);
    }
    for (CCountingJob& job : jobs)
        job.Wait();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(jobs[0].thread, std::this_thread::get_id());
    pool.Stop();
    EXPECT_FALSE(pool.IsOk());
    EXPECT_EQ(context.started, jobs[0].thread);
    EXPECT_EQ(context.ended, jobs[0].thread);
}

TEST(WorkerPool, PendingJobIsQueuedOnceAndStopRunsWhatIsQueued)
{
    CWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, CThread::kPriorityNormal));
    std::atomic<bool> gate{false};
    CCountingJob blocker;
    ASSERT_TRUE(blocker.Init());
    blocker.gate = &gate;
    pool.Submit(&blocker);
    pool.Submit(nullptr);
    CCountingJob jobs[3];
    for (CCountingJob& job : jobs) {
        ASSERT_TRUE(job.Init());
        pool.Submit(&job);
        pool.Submit(&job); // still pending: ignored
        EXPECT_TRUE(job.IsPending());
    }
    gate.store(true, std::memory_order_release);
    pool.Stop(); // the quit request is honoured only once the queue is empty
    EXPECT_EQ(blocker.runs.load(), 1);
    for (CCountingJob& job : jobs) {
        EXPECT_EQ(job.runs.load(), 1);
        EXPECT_FALSE(job.IsPending());
    }
    pool.Submit(&jobs[0]); // a stopped pool takes nothing
    EXPECT_FALSE(jobs[0].IsPending());
}

// Two threads submit and wait on their own jobs through one worker.
TEST(WorkerPool, TwoSubmittersStress)
{
    CWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, CThread::kPriorityNormal));
    constexpr int kJobs = 8;
    constexpr int kRounds = 500;
    CCountingJob jobs[2][kJobs];
    for (auto& set : jobs)
        for (CCountingJob& job : set)
            ASSERT_TRUE(job.Init());
    auto submitter = [&pool](CCountingJob* set) {
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kJobs; ++i)
                pool.Submit(&set[i]);
            for (int i = 0; i < kJobs; ++i)
                set[i].Wait();
        }
    };
    std::thread first(submitter, jobs[0]);
    std::thread second(submitter, jobs[1]);
    first.join();
    second.join();
    pool.Stop();
    for (auto& set : jobs)
        for (CCountingJob& job : set)
            EXPECT_EQ(job.runs.load(), kRounds);
}

// The worker is held on a first job while a second one waits in the queue and
// is deleted: it must leave the queue rather than run half-destroyed.
TEST(WorkerPool, DeletingAQueuedJobTakesItOffTheQueue)
{
    CWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, CThread::kPriorityNormal));
    std::atomic<bool> gate{false};
    std::vector<int> order;
    CCountingJob blocker;
    ASSERT_TRUE(blocker.Init());
    blocker.gate = &gate;
    blocker.order = &order;
    auto* queued = new CCountingJob();
    ASSERT_TRUE(queued->Init());
    queued->id = 1;
    queued->order = &order;
    CCountingJob after;
    ASSERT_TRUE(after.Init());
    after.id = 2;
    after.order = &order;
    pool.Submit(&blocker);
    pool.Submit(queued);
    pool.Submit(&after);

    std::atomic<bool> deleted{false};
    std::thread deleter([queued, &deleted] {
        delete queued;
        deleted.store(true, std::memory_order_release);
    });
    // Bounded: a delete that waits for the held worker would wait for ever.
    for (int i = 0; i < 5000 && !deleted.load(std::memory_order_acquire); ++i)
        SleepMs(1);
    const bool deletedWhileQueued = deleted.load(std::memory_order_acquire);
    gate.store(true, std::memory_order_release);
    deleter.join();
    pool.Stop();
    EXPECT_TRUE(deletedWhileQueued);
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    EXPECT_FALSE(after.IsPending());
}

// The owner deletes its job as soon as Wait returns, while the worker is just
// finishing with it.
TEST(WorkerPool, JobMayBeDeletedAsSoonAsItsWaitReturns)
{
    CWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, CThread::kPriorityNormal));
    for (int i = 0; i < 3000; ++i) {
        auto* job = new CCountingJob();
        ASSERT_TRUE(job->Init());
        pool.Submit(job);
        job->Wait();
        EXPECT_EQ(job->runs.load(), 1);
        delete job;
    }
    pool.Stop();
}

// The semaphore counts at most 65,535; a longer queue must still run whole.
TEST(WorkerPool, QueuePastTheSemaphoreMaximumRunsEveryJob)
{
    CWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, CThread::kPriorityNormal));
    std::atomic<bool> gate{false};
    CCountingJob blocker;
    blocker.gate = &gate;
    pool.Submit(&blocker);
    constexpr std::size_t kJobs = CSemaphore::kMaxCount + 1000;
    std::vector<CCountingJob> jobs(kJobs);
    for (CCountingJob& job : jobs)
        pool.Submit(&job);
    gate.store(true, std::memory_order_release);
    pool.Stop();
    std::size_t ranOnce = 0;
    for (const CCountingJob& job : jobs)
        ranOnce += job.runs.load() == 1 && !job.IsPending() ? 1 : 0;
    EXPECT_EQ(ranOnce, kJobs);
}

using CoreTest::t_exitMark;

class CMarkExitJob : public CWorkerThreadJob {
public:
    void Execute() override { t_exitMark.ended = ended; }
    std::atomic<bool>* ended = nullptr;
};

// What the worker thread does on its way out (thread-local destructors that
// release memory) is over by the time Stop returns.
TEST(WorkerPool, StopReturnsOnceTheWorkerThreadHasEnded)
{
    CWorkerPool pool;
    ASSERT_TRUE(pool.Start(0, CThread::kPriorityNormal));
    std::atomic<bool> ended{false};
    CMarkExitJob job;
    ASSERT_TRUE(job.Init());
    job.ended = &ended;
    pool.Submit(&job);
    job.Wait();
    pool.Stop();
    EXPECT_TRUE(ended.load(std::memory_order_acquire));
}

TEST(WorkerPool, JobWithoutInitCanStillBeWaitedOn)
{
    CCountingJob job;
    job.Wait();
    job.Shutdown();
    EXPECT_FALSE(job.IsPending());
}

TEST(ResourceLocking, LoadersAreCountedAndVideosKeepItOn)
{
    ASSERT_FALSE(IsResourceLockingNeeded());
    BeginBackgroundLoading();
    BeginBackgroundLoading(); // two loaders overlap
    EndBackgroundLoading();
    EXPECT_TRUE(IsResourceLockingNeeded()); // the second still runs
    EndBackgroundLoading();
    EXPECT_FALSE(IsResourceLockingNeeded());
    EndBackgroundLoading(); // unmatched end stays at zero
    EndVideoDecoding();
    BeginVideoDecoding();
    EXPECT_TRUE(IsResourceLockingNeeded());
    BeginBackgroundLoading();
    EndBackgroundLoading();
    EXPECT_TRUE(IsResourceLockingNeeded()); // a video plays without any loader
    EndVideoDecoding();
    EXPECT_FALSE(IsResourceLockingNeeded());
    BeginBackgroundLoading();
    EXPECT_TRUE(IsResourceLockingNeeded()); // the unmatched end did not go negative
    EndBackgroundLoading();
}

} // namespace
