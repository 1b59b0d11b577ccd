#pragma once
// The least vocabulary of the game rules that definitions and components read:
// the team relation test and three name tables.

#include <cstdint>

// relation 1 (same): the teams are equal or either is 0; relation 2
// (opposite): unless they are equal and not 0; any other relation: true.
bool TestTeamRelation(std::uint8_t teamA, std::uint8_t teamB, std::int32_t relation);

enum ESpecialEnemyType : std::int32_t {
    SPECIAL_ENEMY_NONE = 1,
    SPECIAL_ENEMY_ASSASSIN = 2,
    SPECIAL_ENEMY_TANK = 3,
    SPECIAL_ENEMY_POISON = 4,
    SPECIAL_ENEMY_FIRE = 5,
};

enum EDialogActionType : std::int32_t {
    DIALOG_ACTION_NONE = 0,
    DIALOG_ACTION_BUY = 1,
    DIALOG_ACTION_GOLD = 2,
    DIALOG_ACTION_STAT_PERMANENT = 3,
    DIALOG_ACTION_OBJECT = 4,
    DIALOG_ACTION_BUFF = 5,
    DIALOG_ACTION_SPECIAL = 6,
    DIALOG_ACTION_COUNT = 7,
};

enum EDialogRequirementType : std::int32_t {
    DIALOG_REQUIREMENT_NONE = 0,
    DIALOG_REQUIREMENT_GOLD = 1,
    DIALOG_REQUIREMENT_OBJECT = 2,
    DIALOG_REQUIREMENT_COUNT = 3,
};

// Exact, case-sensitive, first to last; a null or unknown name gives
// SPECIAL_ENEMY_NONE (1), and 0 for the two dialog tables.
ESpecialEnemyType SpecialEnemyTypeFromName(const char* name);
// The name of a kind; "NONE" for a value outside the table.
const char* SpecialEnemyTypeName(std::int32_t type);
EDialogActionType DialogActionTypeFromName(const char* name);
EDialogRequirementType DialogRequirementTypeFromName(const char* name);
