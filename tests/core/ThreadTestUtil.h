#pragma once
// A mark set by a thread and kept until the thread's exit-time destructors
// run: a wait that returns before they finished shows as ended still false.

#include "core/Threads.h"

#include <atomic>

namespace CoreTest {

struct SExitMark {
    std::atomic<bool>* ended = nullptr;
    ~SExitMark()
    {
        if (!ended)
            return;
        SleepMs(100); // a slow exit, so that returning early would show
        ended->store(true, std::memory_order_release);
    }
};
inline thread_local SExitMark t_exitMark;

} // namespace CoreTest
