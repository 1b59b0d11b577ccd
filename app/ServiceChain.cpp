/*
 * Calls the function pointers of a step table the caller keeps alive, skipping null ones, forwards
 * to start, backwards to stop.
 */
#include "app/ServiceChain.h"

bool CServiceChain::Start()
{
    failed = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        if (steps[i].start && !steps[i].start()) {
            failed = &steps[i];
            return false;
        }
    }
    return true;
}

void CServiceChain::Stop() const
{
    for (std::size_t i = count; i > 0; --i)
        if (steps[i - 1].stop)
            steps[i - 1].stop();
}
