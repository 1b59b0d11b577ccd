#pragma once
// Shell: only the persistent events that the component bases ask for; the
// server world itself is completed in place.

#include <algorithm>
#include <cstdint>
#include <vector>

class CWorld {
public:
    // Events that have happened in this world (EPersistentEvent ids).
    void AddPersistentEvent(std::int32_t id) { persistentEvents.push_back(id); }
    bool HasPersistentEvent(std::int32_t id) const
    {
        return std::find(persistentEvents.begin(), persistentEvents.end(), id) != persistentEvents.end();
    }

private:
    std::vector<std::int32_t> persistentEvents;
};
