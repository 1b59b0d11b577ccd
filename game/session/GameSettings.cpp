/*
 * Answers questions about game modes and turns notification names into ids, using two constant
 * tables. The mode getters share one bounds-checked lookup and return 0 or an empty string for an
 * unknown mode.
 */
#include "game/session/GameSettings.h"

#include <cstring>

namespace {

struct SModeRow {
    int maxPlayers;
    int teams;
    const char* name;
};

// The row position is the game mode's number. A missing row would still compile, zero-filled and
// with a null name.
constexpr SModeRow kModes[GAME_MODE_COUNT] = {
    {1, 0, ""},
    {4, 0, "COOP"},
    {8, 0, "DEATHMATCH"},
    {8, 2, "TEAM DEATHMATCH"},
    {8, 0, "KING OF JUVO"},
    {8, 2, "CTF"},
};

const SModeRow* FindMode(std::int32_t gameMode)
{
    return gameMode >= 0 && gameMode < GAME_MODE_COUNT ? &kModes[gameMode] : nullptr;
}

struct SNotificationName {
    const char* name;
    int id;
};

// Ids are stored explicitly because they are not consecutive: 17 is followed by 23. None is 0,
// which leaves 0 free to mean no match.
constexpr SNotificationName kNotifications[] = {
    {"SECRET_FOUND", 1},      {"QUEST_ITEM_FOUND", 2},       {"HEALTH_INCR", 3},
    {"HEALTH_DECR", 4},       {"DAMAGE_INCR", 5},            {"DAMAGE_DECR", 6},
    {"SPEED_INCR", 7},        {"SPEED_DECR", 8},             {"ATTACK_RATE_INCR", 9},
    {"ATTACK_RATE_DECR", 10}, {"ALLSTATS_INCR", 11},         {"EXTRA_LIFE", 12},
    {"INVENTORY_INCR", 13},   {"HEALTH_BUFF", 14},           {"DAMAGE_BUFF", 15},
    {"SPEED_BUFF", 16},       {"CRIT_BUFF", 17},             {"BUY_ITEM", 23},
    {"NEWJUVO_UNLOCKED", 24}, {"RESURRECT_BY_ITEM", 25},     {"RESURRECT_NOT_BY_ITEM", 26},
};

} // namespace

int GetMaxPlayers(std::int32_t gameMode)
{
    const SModeRow* mode = FindMode(gameMode);
    return mode ? mode->maxPlayers : 0;
}

int GetTeamCount(std::int32_t gameMode)
{
    const SModeRow* mode = FindMode(gameMode);
    return mode ? mode->teams : 0;
}

const char* GetGameModeName(std::int32_t gameMode)
{
    const SModeRow* mode = FindMode(gameMode);
    return mode ? mode->name : "";
}

int NotificationTypeFromName(const char* name)
{
    // strcmp needs a valid string, so null is answered here. Matching is exact and case-sensitive:
    // "EXTRA_LIFE" gives 12, "extra_life" gives 0.
    if (!name)
        return 0;
    for (const SNotificationName& entry : kNotifications)
        if (std::strcmp(entry.name, name) == 0)
            return entry.id;
    return 0;
}
