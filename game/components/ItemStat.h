#pragma once
// The stat names pins and items list with their amounts: the rule types of the
// players' stat rules (not stat ids). 20 to 24 have no name; 0 is no stat.

#include <cstdint>

enum EItemStat : std::int32_t {
    ITEM_STAT_NONE = 0,
    ITEM_STAT_EXTRAHEALTH = 1,
    ITEM_STAT_EXTRADAMAGE = 2,
    ITEM_STAT_CRITCHANCE = 3,
    ITEM_STAT_EXTRARATE = 4,
    ITEM_STAT_INVENTORYSLOTS = 5,
    ITEM_STAT_RELICSLOTS = 6,
    ITEM_STAT_GOLDFIND = 7,
    ITEM_STAT_WEAPONPOWER = 8,
    ITEM_STAT_JUVOMULTIPLIER = 9,
    ITEM_STAT_EXTRA_LIFE = 10,
    ITEM_STAT_RECEIVED_HEALS_POTENCY = 11,
    ITEM_STAT_EXTRA_ORBS_HEAL = 12,
    ITEM_STAT_EXTRA_XP = 13,
    ITEM_STAT_BLOCK_CHANCE = 14,
    ITEM_STAT_TAUNT_CHANCE = 15,
    ITEM_STAT_FEAR_ON_HIT = 16,
    ITEM_STAT_POISON_ON_HIT = 17,
    ITEM_STAT_SLOW_ON_HIT = 18,
    ITEM_STAT_VAMPIRISM = 19,
    ITEM_STAT_NOSLOW = 25,
    ITEM_STAT_EXPLORER = 26,
    ITEM_STAT_MOVESPEED = 27,
    ITEM_STAT_COOLDOWN = 28,
};

// Exact comparison against the 23 names; ITEM_STAT_NONE for a null or unknown
// name.
EItemStat ItemStatFromName(const char* name);
