/*
 * Builds locks, semaphores and threads on the standard mutexes and the platform's native threads.
 * Each started thread has a heap record that its CThread and the running routine share. Close
 * hands that record to a process-wide list under closedLock, where the same or a later Close, or
 * JoinClosedThreads, joins the thread and frees it; Join does both at once.
 */
#include "core/Threads.h"

#include <cstdlib>
#include <new>

CCriticalSection* CCriticalSection::Create()
{
    auto* section = new (std::nothrow) CCriticalSection();
    if (!section)
        return nullptr;
    section->initialised = true;
    return section;
}

void CCriticalSection::Destroy(CCriticalSection* section)
{
    if (!section)
        return;
    section->Delete();
    delete section;
}

CSemaphore* CSemaphore::Create(std::uint32_t initialCount)
{
    if (initialCount > kMaxCount)
        return nullptr;
    auto* semaphore = new (std::nothrow) CSemaphore();
    if (!semaphore)
        return nullptr;
    semaphore->count = initialCount;
    semaphore->open = true;
    return semaphore;
}

void CSemaphore::Destroy(CSemaphore* semaphore)
{
    if (!semaphore)
        return;
    semaphore->Close();
    delete semaphore;
}

void CSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    // Closing also ends the wait, so a return does not prove that a count was taken. Counts left
    // at closing are still used up; with none left, the check below keeps count from wrapping
    // below 0.
    wake.wait(lock, [this] { return count > 0 || !open; });
    if (count > 0)
        --count;
}

bool CSemaphore::Signal()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!open || count >= kMaxCount)
            return false;
        ++count;
    }
    wake.notify_one();
    return true;
}

void CSemaphore::Close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Changed under the mutex so that a waiter cannot test the old value and then fall asleep
        // after the notify.
        open = false;
    }
    // Nobody may stay blocked on a closed semaphore.
    wake.notify_all();
}

bool CSemaphore::IsOpen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return open;
}

// Kept outside the memory manager (plain malloc): a closed thread's record may
// outlive the manager, and joining it is what the manager's destruction waits for.
struct CThread::SRecord {
    Platform::SNativeThread handle;
    Routine routine = nullptr;
    void* argument = nullptr;
    std::atomic<bool> finished{false}; // the routine has returned
    SRecord* next = nullptr;           // in the closed list
};

std::mutex CThread::closedLock;
CThread::SRecord* CThread::closedList = nullptr;

void CThread::Run(void* raw)
{
    auto* record = static_cast<SRecord*>(raw);
    record->routine(record->argument);
    // Marks only the routine's return; the native thread may still be on its way out, so a join is
    // still due. The release pairs with the acquire in Close.
    record->finished.store(true, std::memory_order_release);
}

bool CThread::Start(Routine newRoutine, void* newArgument, std::uint32_t stackBytes, int newPriority)
{
    // An earlier thread is let go first, even if this start then fails.
    Close();
    if (newPriority > 14)
        newPriority = kPriorityTimeCritical;
    else if (newPriority < -14)
        newPriority = kPriorityIdle;
    routine = newRoutine;
    argument = newArgument;
    requestedStackBytes = stackBytes == 0 ? kDefaultStackBytes : stackBytes;
    if (!routine)
        return false;
    void* raw = std::malloc(sizeof(SRecord));
    if (!raw)
        return false;
    record = new (raw) SRecord();
    // Filled in before the start, because the new thread may read it at once.
    record->routine = routine;
    record->argument = argument;
    running = Platform::StartNativeThread(record->handle, &CThread::Run, record, requestedStackBytes);
    if (running) {
        priority = newPriority;
    } else {
        record->~SRecord();
        std::free(record);
        record = nullptr;
    }
    return running;
}

void CThread::Close()
{
    running = false;
    // Threads closed earlier whose routine has returned have only their exit
    // to finish: join them now so the list stays short.
    SRecord* done = nullptr;
    {
        std::lock_guard<std::mutex> guard(closedLock);
        if (record) {
            record->next = closedList;
            closedList = record;
            record = nullptr;
        }
        // link is the pointer that leads to the current record, so the head and later records
        // unlink alike. With three records and only the second finished, the first one's next ends
        // up at the third and done holds the second.
        for (SRecord** link = &closedList; *link;) {
            SRecord* closed = *link;
            if (closed->finished.load(std::memory_order_acquire)) {
                *link = closed->next;
                closed->next = done;
                done = closed;
            } else {
                link = &closed->next;
            }
        }
    }
    while (done) {
        SRecord* next = done->next;
        JoinAndFree(done);
        done = next;
    }
}

void CThread::Join()
{
    running = false;
    if (!record)
        return;
    JoinAndFree(record);
    record = nullptr;
}

void CThread::Destroy(CThread* thread)
{
    delete thread;
}

void CThread::JoinAndFree(SRecord* record)
{
    Platform::JoinNativeThread(record->handle);
    record->~SRecord();
    std::free(record);
}

void JoinClosedThreads()
{
    CThread::SRecord* list = nullptr;
    {
        // Takes the whole list, then joins without the lock, whether or not a routine has
        // finished. A thread closed during the joins lands on the emptied list and is left for a
        // later call.
        std::lock_guard<std::mutex> guard(CThread::closedLock);
        list = CThread::closedList;
        CThread::closedList = nullptr;
    }
    while (list) {
        CThread::SRecord* next = list->next;
        CThread::JoinAndFree(list);
        list = next;
    }
}

void SleepMs(std::uint32_t milliseconds)
{
    Platform::SleepMilliseconds(milliseconds);
}
