/*
 * Converts names to enum values and back, and tests how two teams relate. Lookups are exact,
 * case-sensitive searches in tables whose order must follow the enums, since an entry's index
 * gives its value. Null and unknown names fall back to the NONE value.
 */
#include "game/rules/RuleNames.h"

#include <cstddef>
#include <cstring>
#include <iterator>

namespace {

// The index of name in the table, or -1.
template <std::size_t N>
int IndexOf(const char* const (&names)[N], const char* name)
{
    if (!name)
        return -1;
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(name, names[i]) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

constexpr const char* kSpecialEnemyNames[] = {"NONE", "ASSASSIN", "TANK", "POISON", "FIRE"};
// The enum sets the size: a surplus name does not compile, but a lacking one leaves a null entry,
// which strcmp cannot take.
constexpr const char* kDialogActionNames[DIALOG_ACTION_COUNT] = {"NONE",   "BUY",  "GOLD",   "STAT_PERMANENT",
                                                                 "OBJECT", "BUFF", "SPECIAL"};
constexpr const char* kDialogRequirementNames[DIALOG_REQUIREMENT_COUNT] = {"NONE", "GOLD", "OBJECT"};

} // namespace

bool TestTeamRelation(std::uint8_t teamA, std::uint8_t teamB, std::int32_t relation)
{
    // Team 0 passes both tests against any team. Teams 1 and 2 fail relation 1 and pass relation
    // 2; teams 1 and 1 do the reverse.
    switch (relation) {
    case 1:
        return teamA == teamB || teamA == 0 || teamB == 0;
    case 2:
        return !(teamA == teamB && teamA != 0);
    default:
        return true;
    }
}

ESpecialEnemyType SpecialEnemyTypeFromName(const char* name)
{
    const int index = IndexOf(kSpecialEnemyNames, name);
    // The index is an offset from SPECIAL_ENEMY_NONE, so TANK, at index 2, is that value plus 2.
    return static_cast<ESpecialEnemyType>(index < 0 ? SPECIAL_ENEMY_NONE : SPECIAL_ENEMY_NONE + index);
}

const char* SpecialEnemyTypeName(std::int32_t type)
{
    const std::int32_t index = type - SPECIAL_ENEMY_NONE;
    constexpr std::int32_t count = static_cast<std::int32_t>(std::size(kSpecialEnemyNames));
    // Offsets outside 0 to 4 give "NONE", so the result is never null.
    return index >= 0 && index < count ? kSpecialEnemyNames[index] : kSpecialEnemyNames[0];
}

EDialogActionType DialogActionTypeFromName(const char* name)
{
    const int index = IndexOf(kDialogActionNames, name);
    return static_cast<EDialogActionType>(index < 0 ? DIALOG_ACTION_NONE : index);
}

EDialogRequirementType DialogRequirementTypeFromName(const char* name)
{
    const int index = IndexOf(kDialogRequirementNames, name);
    return static_cast<EDialogRequirementType>(index < 0 ? DIALOG_REQUIREMENT_NONE : index);
}
