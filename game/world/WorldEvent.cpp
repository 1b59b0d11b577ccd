/*
 * Turns the name of a world event into its enum value by looking it up in a table whose index is
 * that value.
 */
#include "game/world/WorldEvent.h"

#include <cstring>

namespace {

// The position is the enum value, so a new event needs its name at the same place here as in
// EWorldEvent. A name too few would leave a null entry at the end for strcmp to read.
constexpr const char* kWorldEventNames[WORLD_EVENT_COUNT] = {
    "UNKNOWN",
    "NONE",
    "PLAYER_DEAD",
    "PLAYER_RESURRECT",
    "ACTIVATE_ROOM",
    "LEVEL_END",
    "ROOM_COMPLETE",
    "ENTITY_DEAD",
    "ENTITY_KILLED",
    "WEAPON_CHANGED",
    "COLLISION",
    "SWITCH_OFF",
    "ACTIVATE_CORRIDOR",
    "ENTITY_PICKED",
    "QUEST_STARTED",
    "QUEST_FINISHED",
    "SPOTTED",
    "FLAG_PICKED_UP",
    "FLAG_DROPPED_DOWN",
    "ENTITY_DROPPED",
    "AMBUSH_FINISHED",
    "CTF_CAPTURED",
    "CTF_RETURNED",
    "RETURNED_TO_DUNGEON",
    "DUNGEON_CHANGED",
    "EXIT_DOOR",
    "SYNCHRONIZED_ON",
    "SYNCHRONIZED_OFF",
    "SYNCHRONIZED_WARNING",
    "QUEST_ITEM_FOUND",
    "AGAOU_CRIT_BUFF",
    "ACOLYTE_SUMMONING",
};

} // namespace

EWorldEvent WorldEventFromName(const char* name)
{
    if (!name)
        return WORLD_EVENT_UNKNOWN;
    for (std::int32_t i = 0; i < WORLD_EVENT_COUNT; ++i) {
        if (std::strcmp(name, kWorldEventNames[i]) == 0)
            return static_cast<EWorldEvent>(i);
    }
    // The name "UNKNOWN" gives this same value, so a caller cannot tell it from a name that
    // matched nothing.
    return WORLD_EVENT_UNKNOWN;
}
