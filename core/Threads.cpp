#include "core/Threads.h"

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

bool CThread::Start(Routine newRoutine, void* newArgument, std::uint32_t stackBytes, int newPriority)
{
    Close();
    if (newPriority > 14)
        newPriority = kPriorityTimeCritical;
    else if (newPriority < -14)
        newPriority = kPriorityIdle;
    routine = newRoutine;
    argument = newArgument;
    requestedStackBytes = stackBytes == 0 ? kDefaultStackBytes : stackBytes;
    running = Platform::StartNativeThread(handle, routine, argument, requestedStackBytes);
    if (running)
        priority = newPriority;
    return running;
}

void CThread::Close()
{
    Platform::DetachNativeThread(handle);
    running = false;
}

void CThread::Destroy(CThread* thread)
{
    delete thread;
}

void SleepMs(std::uint32_t milliseconds)
{
    Platform::SleepMilliseconds(milliseconds);
}
