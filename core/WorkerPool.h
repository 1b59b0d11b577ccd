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
class IRasterizerContext;

class CWorkerThreadJob {
public:
    CWorkerThreadJob() = default;
    // Waits for a job still queued or running before its lock and semaphore go.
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

    std::atomic<bool> pending{false};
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
    // Returns after every job queued before it has run and the worker has left.
    void Stop();
    bool IsOk() const { return ok; }

private:
    struct SShared {
        CCriticalSection* lock = nullptr;
        CSemaphore* semaphore = nullptr; // counts queued jobs plus stop requests
        IRasterizerContext* context = nullptr;
        std::deque<CWorkerThreadJob*, CContainerAllocator<CWorkerThreadJob*>> queue;
        std::atomic<bool> quit{false};
        std::atomic<bool> running{false};
    };
    static void WorkerRoutine(void* argument);

    bool ok = false;
    CThread* thread = nullptr;
    IRasterizerContext* context;
    SShared shared;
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
