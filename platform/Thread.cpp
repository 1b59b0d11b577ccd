/*
 * Wraps pthreads for threads with a chosen stack size. StartNativeThread hands the routine over in
 * a heap block that ThreadEntry frees, and keeps the thread's id for one later join or detach.
 * Both of those clear the id, so repeating them on the same handle does nothing.
 */
#include "platform/Thread.h"

#include "platform/CrashHandler.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace Platform {

namespace {
// Allocated by the starting thread and owned by the new one once pthread_create succeeds.
struct SStart {
    ThreadRoutine routine;
    void* argument;
};

void* ThreadEntry(void* raw)
{
    // Copied and freed before the routine runs, so the block does not stay allocated for the
    // thread's lifetime.
    SStart start = *static_cast<SStart*>(raw);
    delete static_cast<SStart*>(raw);
    // Its own signal stack, so that an overflow of this thread's stack is reported.
    InstallThreadCrashStack();
    start.routine(start.argument);
    RemoveThreadCrashStack();
    return nullptr;
}
} // namespace

bool StartNativeThread(SNativeThread& thread, ThreadRoutine routine, void* argument, std::size_t stackBytes)
{
    thread.id = 0;
    if (!routine)
        return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    if (pthread_attr_setstacksize(&attr, std::max(stackBytes, kMinThreadStackBytes)) != 0) {
        pthread_attr_destroy(&attr);
        return false;
    }
    auto* start = new (std::nothrow) SStart{routine, argument};
    if (!start) {
        pthread_attr_destroy(&attr);
        return false;
    }
    pthread_t id{};
    const int result = pthread_create(&id, &attr, &ThreadEntry, start);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        // No thread exists to free the block, so ownership is still here.
        delete start;
        return false;
    }
    thread.id = static_cast<std::uint64_t>(id);
    return true;
}

void DetachNativeThread(SNativeThread& thread)
{
    if (thread.id != 0)
        pthread_detach(static_cast<pthread_t>(thread.id));
    thread.id = 0;
}

void JoinNativeThread(SNativeThread& thread)
{
    if (thread.id != 0)
        pthread_join(static_cast<pthread_t>(thread.id), nullptr);
    thread.id = 0;
}

void SleepMilliseconds(std::uint32_t milliseconds)
{
    // 1500 ms becomes 1 s and 500000000 ns; the nanosecond part must stay below one second.
    timespec request{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts the sleep, nanosleep writes the remaining time back into request,
    // so the loop sleeps just the rest.
    while (nanosleep(&request, &request) != 0 && errno == EINTR) {
    }
}

} // namespace Platform
