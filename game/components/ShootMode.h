#pragma once
// How a weapon fires (SHOOT_MODE).

#include <cstdint>

enum EShootMode : std::int32_t {
    SHOOT_MODE_NORMAL = 0,
    SHOOT_MODE_DRAGGING = 1,
    SHOOT_MODE_PARABOLIC_CHARGING = 2,
    SHOOT_MODE_PARABOLIC_FIXED = 3,
    SHOOT_MODE_CHARGING = 4,
};

// Exact and case-sensitive, in order; SHOOT_MODE_NORMAL for any other name
// (null included).
EShootMode ShootModeFromName(const char* name);
