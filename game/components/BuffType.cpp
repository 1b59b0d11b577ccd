/*
 * Translates buff type and effect kind names into enum values, and buff type values back into a
 * name, an exclusivity flag and a special state word. Both directions share constant tables whose
 * index is the enum value: name lookups scan from the start, property lookups go through InfoOf.
 */
#include "game/components/BuffType.h"

#include <cstring>

namespace {

struct SBuffTypeInfo {
    const char* name;
    int exclusive;
    const char* specialState;
};

// Row order must follow the enum, since BuffTypeFromName casts the index it finds: "FEAR" matches
// row 8, which is BUFF_TYPE_FEAR and carries FEARED. A row short of BUFF_TYPE_COUNT would leave a
// null name for strcmp to read.
constexpr SBuffTypeInfo kBuffTypes[BUFF_TYPE_COUNT] = {
    {"NONE", 0, ""},
    {"DOT", 0, ""},
    {"SPEED", 1, ""},
    {"CRIT", 0, ""},
    {"ATTACK_SPEED", 0, ""},
    {"DAMAGE", 0, ""},
    {"DAMAGE_MODIFIER", 0, ""},
    {"FREEZE", 1, "STUNNED"},
    {"FEAR", 1, "FEARED"},
    {"CHARM", 1, "CHARMED"},
    {"THORNS", 1, ""},
    {"ELECTROCUTE", 1, ""},
    {"HEAL", 0, ""},
    {"HEAL_MODIFIER", 0, ""},
    {"ARMOR", 1, ""},
    {"TAUNT_CHANCE", 0, ""},
    {"TAVORAK", 1, ""},
    {"HEAL_HITTER", 1, ""},
    {"TAUNT", 1, ""},
    {"EXTRAPROJECTILES", 0, ""},
    {"TWOSIDEDSHOOT", 1, ""},
    {"INVULNERABLE", 1, ""},
    {"EVADE", 1, ""},
};

constexpr const char* kBuffFxNames[BUFF_FX_COUNT] = {"NONE", "PARTICLES", "MODEL"};

// Out-of-range values read as NONE rather than past the table.
const SBuffTypeInfo& InfoOf(std::int32_t type)
{
    return kBuffTypes[type >= 0 && type < BUFF_TYPE_COUNT ? type : BUFF_TYPE_NONE];
}

} // namespace

EBuffType BuffTypeFromName(const char* name)
{
    if (!name)
        return BUFF_TYPE_NONE;
    for (std::int32_t i = 0; i < BUFF_TYPE_COUNT; ++i) {
        if (std::strcmp(name, kBuffTypes[i].name) == 0)
            return static_cast<EBuffType>(i);
    }
    return BUFF_TYPE_NONE;
}

const char* BuffTypeName(std::int32_t type)
{
    return InfoOf(type).name;
}

int BuffTypeIsExclusive(std::int32_t type)
{
    return InfoOf(type).exclusive;
}

const char* BuffTypeSpecialState(std::int32_t type)
{
    return InfoOf(type).specialState;
}

EBuffFxType BuffFxTypeFromName(const char* name)
{
    if (!name)
        return BUFF_FX_NONE;
    for (std::int32_t i = 0; i < BUFF_FX_COUNT; ++i) {
        if (std::strcmp(name, kBuffFxNames[i]) == 0)
            return static_cast<EBuffFxType>(i);
    }
    return BUFF_FX_NONE;
}
