#pragma once
// Native threads with an explicit stack size: the one thing the C++ library
// does not offer. Everything else about threads lives in core/Threads.h.

#include <cstddef>
#include <cstdint>

namespace Platform {

using ThreadRoutine = void (*)(void* argument);

// Smallest stack any thread gets: zlib, libcurl and Mesa run on our threads.
constexpr std::size_t kMinThreadStackBytes = 256 * 1024;

struct SNativeThread {
    std::uint64_t id = 0; // pthread_t; 0 when none
};

// Starts routine(argument) on a new joinable thread with at least the given
// stack, and a signal stack of its own for the crash report.
bool StartNativeThread(SNativeThread& thread, ThreadRoutine routine, void* argument, std::size_t stackBytes);
// Gives up the handle without waiting; the thread runs on and cleans up after itself.
void DetachNativeThread(SNativeThread& thread);
// Waits for the thread to end and releases the handle.
void JoinNativeThread(SNativeThread& thread);

void SleepMilliseconds(std::uint32_t milliseconds);

} // namespace Platform
