#pragma once
// Where a door leads (DOOR_TYPE).

#include <cstdint>

enum EStageEvent : std::int32_t {
    STAGE_EVENT_NEW_DUNGEON = 0,
    STAGE_EVENT_NEW_STAGE = 1,
    STAGE_EVENT_EXIT_DUNGEON = 2,
    // 3 is not used.
    STAGE_EVENT_UNKNOWN = 4,
};

// Exact and case-sensitive, in order; STAGE_EVENT_UNKNOWN for any other name
// (null included).
EStageEvent StageEventFromName(const char* name);
