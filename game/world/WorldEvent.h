/*
 * Defines the events of the world, the small record that carries one and the interface that
 * receives it. A definition file's name becomes an EWorldEvent through WorldEventFromName, and an
 * SWorldEvent takes that number with two further integers to the listener's OnWorldEvent.
 */
#pragma once
// World events: broadcast by the server world to every registered listener.
// Their names are part of the definition-file format.

#include <cstdint>

// The values run without a gap from 0, since each one is also an index into the name table.
enum EWorldEvent : std::int32_t {
    WORLD_EVENT_UNKNOWN = 0,
    WORLD_EVENT_NONE = 1,
    WORLD_EVENT_PLAYER_DEAD = 2,
    WORLD_EVENT_PLAYER_RESURRECT = 3,
    WORLD_EVENT_ACTIVATE_ROOM = 4,
    WORLD_EVENT_LEVEL_END = 5,
    WORLD_EVENT_ROOM_COMPLETE = 6,
    WORLD_EVENT_ENTITY_DEAD = 7,
    WORLD_EVENT_ENTITY_KILLED = 8,
    WORLD_EVENT_WEAPON_CHANGED = 9,
    WORLD_EVENT_COLLISION = 10,
    WORLD_EVENT_SWITCH_OFF = 11,
    WORLD_EVENT_ACTIVATE_CORRIDOR = 12,
    WORLD_EVENT_ENTITY_PICKED = 13,
    WORLD_EVENT_QUEST_STARTED = 14,
    WORLD_EVENT_QUEST_FINISHED = 15,
    WORLD_EVENT_SPOTTED = 16,
    WORLD_EVENT_FLAG_PICKED_UP = 17,
    WORLD_EVENT_FLAG_DROPPED_DOWN = 18,
    WORLD_EVENT_ENTITY_DROPPED = 19,
    WORLD_EVENT_AMBUSH_FINISHED = 20,
    WORLD_EVENT_CTF_CAPTURED = 21,
    WORLD_EVENT_CTF_RETURNED = 22,
    WORLD_EVENT_RETURNED_TO_DUNGEON = 23,
    WORLD_EVENT_DUNGEON_CHANGED = 24,
    WORLD_EVENT_EXIT_DOOR = 25,
    WORLD_EVENT_SYNCHRONIZED_ON = 26,
    WORLD_EVENT_SYNCHRONIZED_OFF = 27,
    WORLD_EVENT_SYNCHRONIZED_WARNING = 28,
    WORLD_EVENT_QUEST_ITEM_FOUND = 29,
    WORLD_EVENT_AGAOU_CRIT_BUFF = 30,
    WORLD_EVENT_ACOLYTE_SUMMONING = 31,
    // Not an event: the size of the name table and the end of the name search.
    WORLD_EVENT_COUNT = 32,
};

// Exact, case-sensitive, first to last; WORLD_EVENT_UNKNOWN for any other
// name (null included).
EWorldEvent WorldEventFromName(const char* name);

struct SWorldEvent {
    std::int32_t type = WORLD_EVENT_UNKNOWN;
    std::int32_t param = 0;
    std::int32_t value = 0;

    // Not explicit, so a bare event type converts to an event whose param and value are 0. There
    // is no default constructor.
    constexpr SWorldEvent(std::int32_t type, std::int32_t param = 0, std::int32_t value = 0)
        : type(type), param(param), value(value)
    {
    }
};

class IWorldEventListener {
public:
    virtual void OnWorldEvent(const SWorldEvent& event) = 0;

protected:
    IWorldEventListener() = default;
    // Protected and not virtual: nobody can delete a listener through this interface, so its
    // lifetime stays with whoever holds the concrete type.
    ~IWorldEventListener() = default;
};
