#pragma once
// Events a run remembers once they happened (a quest switched a trap family
// off); definitions name them, the world keeps the list.

#include <cstdint>

enum EPersistentEvent : std::int32_t {
    PERSISTENT_EVENT_NONE = 0,
    PERSISTENT_EVENT_Q3_METEOROS_DISABLED = 1,
    PERSISTENT_EVENT_Q3_POISON_DISABLED = 2,
    PERSISTENT_EVENT_Q3_HEAL_DISABLED = 3,
    PERSISTENT_EVENT_Q3_CANNONS_MAGNET_DISABLED = 4,
    PERSISTENT_EVENT_COUNT = 5,
};

// Exact, case-sensitive, in order; PERSISTENT_EVENT_NONE for a null or unknown name.
EPersistentEvent PersistentEventFromName(const char* name);
