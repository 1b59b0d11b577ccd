#include "game/world/PersistentEvent.h"

#include <cstring>

namespace {

constexpr const char* kPersistentEventNames[PERSISTENT_EVENT_COUNT] = {
    "NONE",
    "Q3_METEOROS_DISABLED",
    "Q3_POISON_DISABLED",
    "Q3_HEAL_DISABLED",
    "Q3_CANNONS_MAGNET_DISABLED",
};

} // namespace

EPersistentEvent PersistentEventFromName(const char* name)
{
    if (!name)
        return PERSISTENT_EVENT_NONE;
    for (std::int32_t i = 0; i < PERSISTENT_EVENT_COUNT; ++i) {
        if (std::strcmp(name, kPersistentEventNames[i]) == 0)
            return static_cast<EPersistentEvent>(i);
    }
    return PERSISTENT_EVENT_NONE;
}
