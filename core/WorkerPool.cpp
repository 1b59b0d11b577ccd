#include "core/WorkerPool.h"

#include "core/RasterizerContext.h"
#include "core/Threads.h"

#include <new>

namespace {
std::atomic<std::int32_t> g_backgroundLoaders{0};
std::atomic<std::int32_t> g_videoDecoders{0};

void DecrementToZero(std::atomic<std::int32_t>& counter)
{
    std::int32_t value = counter.load(std::memory_order_acquire);
    while (value > 0 && !counter.compare_exchange_weak(value, value - 1, std::memory_order_acq_rel)) {
    }
}
} // namespace

void BeginBackgroundLoading()
{
    g_backgroundLoaders.fetch_add(1, std::memory_order_acq_rel);
}

void EndBackgroundLoading()
{
    DecrementToZero(g_backgroundLoaders);
}

void BeginVideoDecoding()
{
    g_videoDecoders.fetch_add(1, std::memory_order_acq_rel);
}

void EndVideoDecoding()
{
    DecrementToZero(g_videoDecoders);
}

bool IsResourceLockingNeeded()
{
    return g_backgroundLoaders.load(std::memory_order_acquire) > 0 || g_videoDecoders.load(std::memory_order_acquire) > 0;
}

CWorkerThreadJob::~CWorkerThreadJob()
{
    Withdraw();
    CWorkerThreadJob::Shutdown();
}

bool CWorkerThreadJob::Withdraw()
{
    SWorkerQueue* queue = queuedIn.load(std::memory_order_acquire);
    if (!queue)
        return false;
    CScopedLock guard(queue->lock);
    if (queuedIn.load(std::memory_order_acquire) != queue)
        return false; // the worker took it meanwhile
    for (auto it = queue->queue.begin(); it != queue->queue.end(); ++it) {
        if (*it == this) {
            queue->queue.erase(it);
            break;
        }
    }
    queuedIn.store(nullptr, std::memory_order_release);
    // The semaphore keeps its count; the worker finds the queue empty and waits again.
    pending.store(false, std::memory_order_release);
    return true;
}

bool CWorkerThreadJob::Init()
{
    Shutdown();
    completion = CSemaphore::Create(0);
    lock = CCriticalSection::Create();
    return completion && lock;
}

void CWorkerThreadJob::Wait()
{
    if (!lock || !completion) {
        // Never initialised: nothing to wait on but the flag itself.
        while (pending.load(std::memory_order_acquire))
            SleepMs(1);
        return;
    }
    for (;;) {
        lock->Enter();
        const bool stillPending = pending.load(std::memory_order_acquire);
        lock->Leave();
        if (!stillPending)
            return;
        completion->Wait();
    }
}

void CWorkerThreadJob::Shutdown()
{
    if (lock && completion)
        Wait();
    CCriticalSection::Destroy(lock);
    lock = nullptr;
    CSemaphore::Destroy(completion);
    completion = nullptr;
}

bool CWorkerPool::Start(std::uint32_t stackBytes, int priority)
{
    Stop();
    shared.context = context;
    shared.semaphore = CSemaphore::Create(0);
    shared.lock = CCriticalSection::Create();
    if (!shared.semaphore || !shared.lock) {
        Stop();
        return false;
    }
    shared.quit.store(false, std::memory_order_release);
    shared.running.store(true, std::memory_order_release);
    thread = new (std::nothrow) CThread();
    ok = thread && thread->Start(&CWorkerPool::WorkerRoutine, &shared, stackBytes, priority);
    if (!ok) {
        shared.running.store(false, std::memory_order_release);
        Stop();
    }
    return ok;
}

void CWorkerPool::Submit(CWorkerThreadJob* job)
{
    if (!job || !shared.lock || job->pending.exchange(true, std::memory_order_acq_rel))
        return;
    {
        CScopedLock guard(shared.lock);
        shared.queue.push_back(job);
        job->queuedIn.store(&shared, std::memory_order_release);
    }
    // At the semaphore's maximum the count is lost, but the worker drains the
    // whole queue on every wake, so the job still runs.
    shared.semaphore->Signal();
}

void CWorkerPool::Stop()
{
    if (shared.semaphore) {
        shared.quit.store(true, std::memory_order_release);
        shared.semaphore->Signal();
    }
    while (shared.running.load(std::memory_order_acquire))
        SleepMs(1);
    if (thread)
        thread->Join(); // its exit may still release memory: wait for it too
    CThread::Destroy(thread);
    thread = nullptr;
    // Only a pool whose thread never started can still hold jobs: they will not run.
    for (CWorkerThreadJob* job : shared.queue) {
        job->queuedIn.store(nullptr, std::memory_order_release);
        Complete(job);
    }
    shared.queue.clear();
    CCriticalSection::Destroy(shared.lock);
    shared.lock = nullptr;
    CSemaphore::Destroy(shared.semaphore);
    shared.semaphore = nullptr;
    ok = false;
}

// Once the owner sees the job idle it may delete it, so nothing of the job is
// touched after that: the signal goes first, and both under the job's lock.
void CWorkerPool::Complete(CWorkerThreadJob* job)
{
    CScopedLock guard(job->lock);
    if (job->completion)
        job->completion->Signal();
    job->pending.store(false, std::memory_order_release);
}

void CWorkerPool::WorkerRoutine(void* argument)
{
    auto* shared = static_cast<SWorkerQueue*>(argument);
    if (shared->context)
        shared->context->OnThreadStart();
    for (;;) {
        shared->semaphore->Wait();
        shared->lock->Enter();
        if (shared->queue.empty()) {
            if (shared->quit.load(std::memory_order_acquire))
                break; // leaves holding the lock
            shared->lock->Leave();
            continue;
        }
        while (!shared->queue.empty()) {
            CWorkerThreadJob* job = shared->queue.front();
            shared->queue.pop_front();
            job->queuedIn.store(nullptr, std::memory_order_release);
            shared->lock->Leave();
            job->Execute();
            Complete(job);
            shared->lock->Enter();
        }
        shared->lock->Leave();
    }
    shared->lock->Leave();
    if (shared->context)
        shared->context->OnThreadEnd();
    // The last touch of the shared record: Stop may free it right after.
    shared->running.store(false, std::memory_order_release);
}
