/*
 * Translates drop types to names and back through one table, whose order must follow EDropType
 * because a name's position is its type's value: "GOLD" at position 2 gives DROP_TYPE_GOLD.
 */
#include "game/rules/DropType.h"

#include <cstring>

namespace {

constexpr const char* kDropTypeNames[DROP_TYPE_COUNT] = {
    "NULL", "VOID", "GOLD", "TRASH", "WEAPON", "JUVO", "JUVO_SPECIAL", "MEDAL",
};

} // namespace

EDropType DropTypeFromName(const char* name)
{
    if (!name)
        return DROP_TYPE_NULL;
    for (std::int32_t i = 0; i < DROP_TYPE_COUNT; ++i) {
        if (std::strcmp(name, kDropTypeNames[i]) == 0)
            return static_cast<EDropType>(i);
    }
    return DROP_TYPE_NULL;
}

const char* DropTypeName(std::int32_t type)
{
    return type >= 0 && type < DROP_TYPE_COUNT ? kDropTypeNames[type] : "";
}
