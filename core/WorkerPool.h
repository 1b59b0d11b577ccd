#pragma once
// One worker thread running queued jobs in submission order, and the
// process-wide switch that tells the resource managers when they must lock.

#include "core/memory/MemoryManager.h"

#include <atomic>
#include <cstdint>
#include <deque>

class CCriticalSection;
class CSemaphore;
class CThread;
class CWorkerThreadJob;
class IRasterizerContext;

// What a worker pool shares with its thread.
struct SWorkerQueue {
    CCriticalSection* lock = nullptr;
    CSemaphore* semaphore = nullptr; // counts queued jobs plus stop requests
    IRasterizerContext* context = nullptr;
    std::deque<CWorkerThreadJob*, CContainerAllocator<CWorkerThreadJob*>> queue;
    std::atomic<bool> quit{false};
    std::atomic<bool> running{false};
};

class CWorkerThreadJob {
public:
    CWorkerThreadJob() = default;
    // A job still queued is taken off its queue, so it never runs; a job that
    // is running is waited for. The derived part is gone by then, so an owner
    // whose job may be running waits (or shuts it down) before deleting it.
    virtual ~CWorkerThreadJob();
    CWorkerThreadJob(const CWorkerThreadJob&) = delete;
    CWorkerThreadJob& operator=(const CWorkerThreadJob&) = delete;

    // Shutdown, then create the completion semaphore and the lock.
    virtual bool Init();
    virtual void Shutdown();
    // The job's work, on the worker thread.
    virtual void Execute() = 0;

    // Returns once the job is neither queued nor running.
    void Wait();
    bool IsPending() const { return pending.load(std::memory_order_acquire); }

private:
    friend class CWorkerPool;
    // Takes the job off the queue it waits in; false when it is not queued.
    bool Withdraw();

    std::atomic<bool> pending{false};
    // The queue holding the job, null once the worker has taken it (under the queue's lock).
    std::atomic<SWorkerQueue*> queuedIn{nullptr};
    CCriticalSection* lock = nullptr;
    CSemaphore* completion = nullptr;
};

class CWorkerPool {
public:
    explicit CWorkerPool(IRasterizerContext* context = nullptr) : context(context) {}
    ~CWorkerPool() { Stop(); }
    CWorkerPool(const CWorkerPool&) = delete;
    CWorkerPool& operator=(const CWorkerPool&) = delete;

    bool Start(std::uint32_t stackBytes, int priority);
    // Null and already pending jobs are ignored, so a job is never queued twice.
    void Submit(CWorkerThreadJob* job);
    // Returns after every job queued before it has run and the worker thread has ended.
    void Stop();
    bool IsOk() const { return ok; }

private:
    static void WorkerRoutine(void* argument);
    static void Complete(CWorkerThreadJob* job);

    bool ok = false;
    CThread* thread = nullptr;
    IRasterizerContext* context;
    SWorkerQueue shared;
};

// Called just before a loader thread starts and when it ends (or failed to
// start). Loaders are counted, so overlapping loaders keep the locking on
// until the last one ends.
void BeginBackgroundLoading();
void EndBackgroundLoading();
void BeginVideoDecoding();
// Never takes the count below 0.
void EndVideoDecoding();
// Resource managers lock around a request only while this is true.
bool IsResourceLockingNeeded();
