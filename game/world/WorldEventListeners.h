#pragma once
// The world's listener registry: listeners added during a step wait in a
// pending list until the next step begins; a broadcast calls the active ones
// in registration order. Server thread only.

#include "game/world/WorldEvent.h"

#include <cstddef>
#include <vector>

class CWorldEventListeners {
public:
    // Null and listeners already active or pending are ignored.
    void Add(IWorldEventListener* listener);
    // From the active and the pending list. During a broadcast the active entry
    // is only blanked, so the running walk is not disturbed.
    void Remove(IWorldEventListener* listener);
    // Start of a world step: the pending listeners join the active ones.
    void MergePending();
    // Listeners removed meanwhile are skipped, also by a broadcast raised from
    // inside a listener; ones added meanwhile wait for the next step.
    void Broadcast(const SWorldEvent& event);

    bool IsActive(const IWorldEventListener* listener) const;
    bool IsPending(const IWorldEventListener* listener) const;
    // Live active listeners (blanked entries not counted).
    std::size_t GetActiveCount() const;
    std::size_t GetPendingCount() const { return pending.size(); }

private:
    void EraseBlanked();

    std::vector<IWorldEventListener*> active;
    std::vector<IWorldEventListener*> pending;
    // Nesting depth of running broadcasts; entries are erased when it is 0.
    int broadcasting = 0;
    bool hasBlanked = false;
};
