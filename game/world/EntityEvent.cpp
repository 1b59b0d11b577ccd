/*
 * Turns an event name into its number by a linear search of a table laid out in the order of the
 * enum.
 */
#include "game/world/EntityEvent.h"

#include <cstring>

namespace {

// The position in the table is the event's value: DODGE is entry 15 and ENTITY_EVENT_DODGE is 15.
// A new event goes into the enum and in here at the same place. A name left out would leave a null
// entry at the end, which strcmp must not be given.
constexpr const char* kEntityEventNames[ENTITY_EVENT_COUNT] = {
    "DRAGGING_OBJECT",
    "STOP_DRAGGING_OBJECT",
    "BEING_DRAGGED",
    "STOP_BEING_DRAGGED",
    "DEAD",
    "RESURRECT",
    "ATTACK_START",
    "ATTACK_START2",
    "ATTACK_START3",
    "ATTACK_END",
    "KILLEDENTITY",
    "KILLEDENEMY",
    "CHANGE_SPECIAL_STATE",
    "REVERT_SPECIAL_STATE",
    "GOD_UNLOCKED",
    "DODGE",
    "END_ACTION",
    "CHILD_DEAD",
    "BEING_DAMAGED",
    "DAMAGING",
    "SYNCHRONIZED_TICK",
    "SYNCHRONIZED_ON",
    "SYNCHRONIZED_OFF",
    "SYNCHRONIZED_WARNING",
    "PROJECTILE_HIT",
    "PVP_HIT",
    "SHOOT",
    "GOLD_PICKED",
    "ITEM_PICKED",
    "EVENT_MEDAL_PICKED",
    "CHEST_FOUND",
    "SECRET_FOUND",
    "CRIT_DONE",
    "CRIT_RECEIVED",
    "LAUNCH_ORBIT_ENTITIES",
    "SET_VELOCITY_X",
    "SET_VELOCITY_Y",
    "SET_VELOCITY_Z",
    "DISABLE_FRICTION",
    "RESTORE_FRICTION",
    "SET_RESTITUTION",
    "RESTORE_RESTITUTION",
    "SPAWN_AMBUSH",
};

} // namespace

EEntityEvent EntityEventFromName(const char* name)
{
    if (!name)
        return ENTITY_EVENT_NONE;
    for (std::int32_t i = 0; i < ENTITY_EVENT_COUNT; ++i) {
        if (std::strcmp(name, kEntityEventNames[i]) == 0)
            return static_cast<EEntityEvent>(i);
    }
    return ENTITY_EVENT_NONE;
}
