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
    CWorkerThreadJob::Shutdown();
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
    CThread::Destroy(thread);
    thread = nullptr;
    CCriticalSection::Destroy(shared.lock);
    shared.lock = nullptr;
    CSemaphore::Destroy(shared.semaphore);
    shared.semaphore = nullptr;
    shared.queue.clear();
    ok = false;
}

void CWorkerPool::WorkerRoutine(void* argument)
{
    auto* shared = static_cast<SShared*>(argument);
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
            shared->lock->Leave();
            job->Execute();
            {
                CScopedLock guard(job->lock);
                job->pending.store(false, std::memory_order_release);
            }
            if (job->completion)
                job->completion->Signal();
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
