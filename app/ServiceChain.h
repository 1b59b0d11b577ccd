#pragma once
// An ordered chain of start steps, each with the stop step that undoes it. The
// chain starts in order and stops at the first failure; stopping runs every
// stop step in reverse order, and each stop step must tolerate a service that
// never started, so stopping is safe after any partial start.

#include <cstddef>

struct SServiceStep {
    const char* name; // what the user reads when the step fails
    bool (*start)();  // null: nothing to start
    void (*stop)();   // null: nothing to stop here
};

class CServiceChain {
public:
    CServiceChain(const SServiceStep* steps, std::size_t count) : steps(steps), count(count) {}

    // True when every step started; otherwise the failed step is kept and no
    // later step was attempted.
    bool Start();
    void Stop() const;

    const SServiceStep* GetFailedStep() const { return failed; }
    std::size_t GetStepCount() const { return count; }

private:
    const SServiceStep* steps;
    std::size_t count;
    const SServiceStep* failed = nullptr;
};
