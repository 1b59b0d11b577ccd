#pragma once
// Locks, semaphores and threads. Threads stop by flags that their owners poll
// with SleepMs; nothing is ever killed.

#include "platform/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// A recursive lock, as the whole program expects (re-entry on one thread is fine).
class CCriticalSection {
public:
    static CCriticalSection* Create();
    // Delete() and free the object; null is fine.
    static void Destroy(CCriticalSection* section);

    void Enter() { mutex.lock(); }
    void Leave() { mutex.unlock(); }
    // Marks the lock unusable once; the object itself stays until Destroy.
    void Delete() { initialised = false; }
    bool IsInitialised() const { return initialised; }

private:
    std::recursive_mutex mutex;
    bool initialised = false;
};

// A non-recursive lock for a few instructions of work, where a critical
// section costs more than the work it guards (the memory manager's pools).
// Spins briefly, then yields the processor while the holder finishes.
class CSpinLock {
public:
    void Enter()
    {
        while (locked.exchange(true, std::memory_order_acquire)) {
            int spins = 0;
            while (locked.load(std::memory_order_relaxed)) {
                if (++spins < 64)
                    Pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    void Leave() { locked.store(false, std::memory_order_release); }

private:
    static void Pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    std::atomic<bool> locked{false};
};

class CSpinGuard {
public:
    explicit CSpinGuard(CSpinLock& lock) : lock(lock) { lock.Enter(); }
    ~CSpinGuard() { lock.Leave(); }
    CSpinGuard(const CSpinGuard&) = delete;
    CSpinGuard& operator=(const CSpinGuard&) = delete;

private:
    CSpinLock& lock;
};

// Scoped Enter/Leave; a null section is allowed and does nothing.
class CScopedLock {
public:
    explicit CScopedLock(CCriticalSection* section) : section(section)
    {
        if (section)
            section->Enter();
    }
    ~CScopedLock()
    {
        if (section)
            section->Leave();
    }
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

private:
    CCriticalSection* section;
};

// A counting semaphore with a maximum of 65,535, as the worker queue and the
// jobs use it.
class CSemaphore {
public:
    static constexpr std::uint32_t kMaxCount = 65535;

    static CSemaphore* Create(std::uint32_t initialCount);
    // Close() and free the object; null is fine.
    static void Destroy(CSemaphore* semaphore);

    void Wait();
    // Adds one count; false (and no change) when the count is already at the maximum.
    bool Signal();
    void Close();
    bool IsOpen() const;

private:
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::uint32_t count = 0;
    bool open = false;
};

// A thread started on a routine with a stack size and a priority. Close does
// not wait: owners stop their thread through a flag first. A closed thread is
// still joined later (JoinClosedThreads), because it may go on running its
// exit-time destructors after it reported that it has left.
class CThread {
public:
    using Routine = Platform::ThreadRoutine;

    static constexpr int kPriorityIdle = -15;
    static constexpr int kPriorityNormal = 0;
    static constexpr int kPriorityTimeCritical = 15;
    static constexpr std::uint32_t kDefaultStackBytes = 8192;

    CThread() = default;
    ~CThread() { Close(); }
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    bool Start(Routine routine, void* argument, std::uint32_t stackBytes, int priority);
    // Gives up the handle without waiting; the thread goes to the closed list.
    void Close();
    // Waits until the thread has ended, exit-time destructors included; for
    // owners whose thread has already been told to stop.
    void Join();
    static void Destroy(CThread* thread);

    bool IsRunning() const { return running; }
    // The priority is recorded, not applied: the scheduler decides on Linux.
    int GetPriority() const { return priority; }
    // The stack the caller asked for (0 means the default); the thread really
    // gets at least Platform::kMinThreadStackBytes.
    std::uint32_t GetRequestedStackBytes() const { return requestedStackBytes; }

private:
    friend void JoinClosedThreads();
    struct SRecord;
    static void Run(void* raw);
    static void JoinAndFree(SRecord* record);
    // Closed, not yet joined.
    static std::mutex closedLock;
    static SRecord* closedList;

    SRecord* record = nullptr; // the running thread's, until Close or Join
    Routine routine = nullptr;
    void* argument = nullptr;
    int priority = kPriorityNormal;
    std::uint32_t requestedStackBytes = 0;
    bool running = false;
};

// Waits for every thread that was started through CThread and closed since the
// last call, so that nothing they do on their way out runs after it returns.
// Their owners must have asked them to stop. DestroyMemoryManager calls it.
void JoinClosedThreads();

void SleepMs(std::uint32_t milliseconds);
