#pragma once
// The buff types of BUFF_TYPE with their two per-type properties, and the
// effect kinds of FX_TYPE, both read by the buff definitions.

#include <cstdint>

enum EBuffType : std::int32_t {
    BUFF_TYPE_NONE = 0,
    BUFF_TYPE_DOT = 1,
    BUFF_TYPE_SPEED = 2,
    BUFF_TYPE_CRIT = 3,
    BUFF_TYPE_ATTACK_SPEED = 4,
    BUFF_TYPE_DAMAGE = 5,
    BUFF_TYPE_DAMAGE_MODIFIER = 6,
    BUFF_TYPE_FREEZE = 7,
    BUFF_TYPE_FEAR = 8,
    BUFF_TYPE_CHARM = 9,
    BUFF_TYPE_THORNS = 10,
    BUFF_TYPE_ELECTROCUTE = 11,
    BUFF_TYPE_HEAL = 12,
    BUFF_TYPE_HEAL_MODIFIER = 13,
    BUFF_TYPE_ARMOR = 14,
    BUFF_TYPE_TAUNT_CHANCE = 15,
    BUFF_TYPE_TAVORAK = 16,
    BUFF_TYPE_HEAL_HITTER = 17,
    BUFF_TYPE_TAUNT = 18,
    BUFF_TYPE_EXTRAPROJECTILES = 19,
    BUFF_TYPE_TWOSIDEDSHOOT = 20,
    BUFF_TYPE_INVULNERABLE = 21,
    BUFF_TYPE_EVADE = 22,
    BUFF_TYPE_COUNT = 23,
};

enum EBuffFxType : std::int32_t {
    BUFF_FX_NONE = 0,
    BUFF_FX_PARTICLES = 1,
    BUFF_FX_MODEL = 2,
    BUFF_FX_COUNT = 3,
};

// Exact, case-sensitive, from index 0; BUFF_TYPE_NONE for a null or unknown name.
EBuffType BuffTypeFromName(const char* name);
// Callers pass 0 to 22; other values answer as NONE does.
const char* BuffTypeName(std::int32_t type);
// 1 when only one buff of the type may be active at a time, else 0.
int BuffTypeIsExclusive(std::int32_t type);
// The word sent with the buff's activation and deactivation; "" for none.
const char* BuffTypeSpecialState(std::int32_t type);

// Exact, case-sensitive; BUFF_FX_NONE for a null or unknown name.
EBuffFxType BuffFxTypeFromName(const char* name);

// The same lookups under the names the buff definition reader uses.
inline EBuffType ModifierKindFromName(const char* name) { return BuffTypeFromName(name); }
inline EBuffFxType PickupEffectKindFromName(const char* name) { return BuffFxTypeFromName(name); }
