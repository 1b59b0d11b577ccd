#pragma once
// The settings a game is started with, handed from the front end to the
// server, and the tables of the match kinds.

#include <cstdint>

enum EGameMode : std::int32_t {
    GAME_MODE_NONE = 0,
    GAME_MODE_COOP = 1,
    GAME_MODE_DEATHMATCH = 2,
    GAME_MODE_TEAM_DEATHMATCH = 3,
    GAME_MODE_KING_OF_JUVO = 4,
    GAME_MODE_CTF = 5,
    GAME_MODE_COUNT = 6,
};

struct SGameSettings {
    SGameSettings() { Reset(); }
    void Reset()
    {
        gameMode = GAME_MODE_COOP;
        matchParameter = 0;
        hardcore = 0;
        mainQuest = 0;
        level = 1;
    }

    std::int32_t gameMode;       // EGameMode
    std::int32_t matchParameter; // hosted games pass the mode's team count
    std::uint8_t hardcore;       // raises the run map's start level, selects the hardcore template
    std::uint8_t mainQuest;
    std::uint8_t level; // the single-player start passes the player level
};

// Modes outside 0..5 give 0 players, 0 teams and an empty name.
int GetMaxPlayers(std::int32_t gameMode);
int GetTeamCount(std::int32_t gameMode);
const char* GetGameModeName(std::int32_t gameMode);

// The notification id of a definition's name; 0 for a null or unknown name.
int NotificationTypeFromName(const char* name);
