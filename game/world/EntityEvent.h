/*
 * Numbers the events an entity can receive and carries one event with its data. A name read from a
 * definition file becomes a number through EntityEventFromName, and that number can go into the
 * type of an SEntityEvent. The static functions build the common shapes of event and leave the
 * fields they do not take at their defaults.
 */
#pragma once
// Entity events: delivered to the components of one entity. Their names are
// part of the definition-file format (actions, triggers, doors, quests).

#include "game/world/Handle.h"

#include <cstdint>
#include <string>
#include <utility>

class CEntity;

// The values index the name table in EntityEvent.cpp, so a value moved here must move there too.
enum EEntityEvent : std::int32_t {
    ENTITY_EVENT_DRAGGING_OBJECT = 0,
    ENTITY_EVENT_STOP_DRAGGING_OBJECT = 1,
    ENTITY_EVENT_BEING_DRAGGED = 2,
    ENTITY_EVENT_STOP_BEING_DRAGGED = 3,
    ENTITY_EVENT_DEAD = 4,
    ENTITY_EVENT_RESURRECT = 5,
    ENTITY_EVENT_ATTACK_START = 6,
    ENTITY_EVENT_ATTACK_START2 = 7,
    ENTITY_EVENT_ATTACK_START3 = 8,
    ENTITY_EVENT_ATTACK_END = 9,
    ENTITY_EVENT_KILLEDENTITY = 10,
    ENTITY_EVENT_KILLEDENEMY = 11,
    ENTITY_EVENT_CHANGE_SPECIAL_STATE = 12,
    ENTITY_EVENT_REVERT_SPECIAL_STATE = 13,
    ENTITY_EVENT_GOD_UNLOCKED = 14,
    ENTITY_EVENT_DODGE = 15,
    ENTITY_EVENT_END_ACTION = 16,
    ENTITY_EVENT_CHILD_DEAD = 17,
    ENTITY_EVENT_BEING_DAMAGED = 18,
    ENTITY_EVENT_DAMAGING = 19,
    ENTITY_EVENT_SYNCHRONIZED_TICK = 20,
    ENTITY_EVENT_SYNCHRONIZED_ON = 21,
    ENTITY_EVENT_SYNCHRONIZED_OFF = 22,
    ENTITY_EVENT_SYNCHRONIZED_WARNING = 23,
    ENTITY_EVENT_PROJECTILE_HIT = 24,
    ENTITY_EVENT_PVP_HIT = 25,
    ENTITY_EVENT_SHOOT = 26,
    ENTITY_EVENT_GOLD_PICKED = 27,
    ENTITY_EVENT_ITEM_PICKED = 28,
    ENTITY_EVENT_EVENT_MEDAL_PICKED = 29,
    ENTITY_EVENT_CHEST_FOUND = 30,
    ENTITY_EVENT_SECRET_FOUND = 31,
    ENTITY_EVENT_CRIT_DONE = 32,
    ENTITY_EVENT_CRIT_RECEIVED = 33,
    ENTITY_EVENT_LAUNCH_ORBIT_ENTITIES = 34,
    ENTITY_EVENT_SET_VELOCITY_X = 35,
    ENTITY_EVENT_SET_VELOCITY_Y = 36,
    ENTITY_EVENT_SET_VELOCITY_Z = 37,
    ENTITY_EVENT_DISABLE_FRICTION = 38,
    ENTITY_EVENT_RESTORE_FRICTION = 39,
    ENTITY_EVENT_SET_RESTITUTION = 40,
    ENTITY_EVENT_RESTORE_RESTITUTION = 41,
    ENTITY_EVENT_SPAWN_AMBUSH = 42,
    // One past the last real event. It is the size of the name table and the bound of the search,
    // so it must grow with each event added.
    ENTITY_EVENT_COUNT = 43,
    // What a name outside the table gives; readers treat it as no event.
    ENTITY_EVENT_NONE = 44,
};

// Exact, case-sensitive, first to last; ENTITY_EVENT_NONE for any other name
// (null included).
EEntityEvent EntityEventFromName(const char* name);

// The type is a plain integer, so it can hold a number outside the enum and readers must allow for
// that.
struct SEntityEvent {
    std::int32_t type = ENTITY_EVENT_NONE;
    CHandle<CEntity> source;
    CHandle<CEntity> other;
    std::string name;
    std::int32_t value = 0;
    std::int32_t extra = 0;

    SEntityEvent(std::int32_t type, std::int32_t value) : type(type), value(value) {}

    static SEntityEvent FromType(std::int32_t type) { return SEntityEvent(type, 0); }
    // The name is taken by value and moved in, so a temporary string is not copied. The value and
    // extra fields stay 0.
    static SEntityEvent FromTypeAndName(std::int32_t type, std::string name)
    {
        SEntityEvent event(type, 0);
        event.name = std::move(name);
        return event;
    }
    static SEntityEvent FromTypeEntitiesAndName(std::int32_t type, const CHandle<CEntity>& source,
                                                const CHandle<CEntity>& other, std::string name)
    {
        SEntityEvent event(type, 0);
        event.source = source;
        event.other = other;
        event.name = std::move(name);
        return event;
    }
};
