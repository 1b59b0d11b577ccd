#pragma once
// The kinds of loot. Sets of them are bit masks: bit n stands for type n.

#include <cstdint>

enum EDropType : std::int32_t {
    DROP_TYPE_NULL = 0,
    DROP_TYPE_VOID = 1,
    DROP_TYPE_GOLD = 2,
    DROP_TYPE_TRASH = 3,
    DROP_TYPE_WEAPON = 4,
    DROP_TYPE_JUVO = 5,
    DROP_TYPE_JUVO_SPECIAL = 6,
    DROP_TYPE_MEDAL = 7,
    DROP_TYPE_COUNT = 8,
};

// Exact, case-sensitive, one by one; DROP_TYPE_NULL for a null or unknown name.
EDropType DropTypeFromName(const char* name);
// The name of 0 to 7; "" for any other value.
const char* DropTypeName(std::int32_t type);
