/*
 * Keeps the listeners of world events in two lists and calls the active ones. Add puts a listener
 * in the pending list, and MergePending moves it to the active list that Broadcast walks. Remove
 * and Broadcast share a depth counter, so that an entry removed during a walk is blanked and
 * erased once the outermost walk has ended.
 */
#include "game/world/WorldEventListeners.h"

#include <algorithm>

void CWorldEventListeners::Add(IWorldEventListener* listener)
{
    // A listener blanked during a broadcast counts as neither active nor pending, so it can be
    // added again at once and then waits in the pending list.
    if (!listener || IsActive(listener) || IsPending(listener))
        return;
    pending.push_back(listener);
}

void CWorldEventListeners::Remove(IWorldEventListener* listener)
{
    if (!listener)
        return;
    std::erase(pending, listener);
    const auto at = std::find(active.begin(), active.end(), listener);
    if (at == active.end())
        return;
    // Erasing here would shift the later entries down by one, and a walk further up the stack
    // would skip a listener.
    if (broadcasting > 0) {
        *at = nullptr;
        hasBlanked = true;
    } else {
        active.erase(at);
    }
}

void CWorldEventListeners::MergePending()
{
    active.insert(active.end(), pending.begin(), pending.end());
    pending.clear();
}

void CWorldEventListeners::Broadcast(const SWorldEvent& event)
{
    // By index over the entries present now: a listener may remove itself or
    // others, or add new ones, from inside its call.
    const std::size_t count = active.size();
    ++broadcasting;
    for (std::size_t i = 0; i < count && i < active.size(); ++i) {
        if (IWorldEventListener* listener = active[i])
            listener->OnWorldEvent(event);
    }
    // Only the outermost broadcast erases, because a nested one ends while the outer index still
    // points into the list.
    if (--broadcasting == 0)
        EraseBlanked();
}

bool CWorldEventListeners::IsActive(const IWorldEventListener* listener) const
{
    return listener && std::find(active.begin(), active.end(), listener) != active.end();
}

bool CWorldEventListeners::IsPending(const IWorldEventListener* listener) const
{
    return listener && std::find(pending.begin(), pending.end(), listener) != pending.end();
}

std::size_t CWorldEventListeners::GetActiveCount() const
{
    return static_cast<std::size_t>(std::count_if(active.begin(), active.end(),
                                                  [](const IWorldEventListener* l) { return l != nullptr; }));
}

void CWorldEventListeners::EraseBlanked()
{
    if (!hasBlanked)
        return;
    std::erase(active, nullptr);
    hasBlanked = false;
}
