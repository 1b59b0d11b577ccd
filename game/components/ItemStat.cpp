/*
 * Maps stat names to EItemStat values through one constant table and a linear search. Since each
 * row pairs a name with its value, the rows can stand in any order.
 */
#include "game/components/ItemStat.h"

#include <cstring>

namespace {

struct SItemStatName {
    const char* name;
    EItemStat stat;
};

// In the order the names are compared, which is not value order.
constexpr SItemStatName kItemStatNames[] = {
    {"EXTRAHEALTH", ITEM_STAT_EXTRAHEALTH},
    {"EXTRADAMAGE", ITEM_STAT_EXTRADAMAGE},
    {"CRITCHANCE", ITEM_STAT_CRITCHANCE},
    {"INVENTORYSLOTS", ITEM_STAT_INVENTORYSLOTS},
    {"RELICSLOTS", ITEM_STAT_RELICSLOTS},
    {"EXTRARATE", ITEM_STAT_EXTRARATE},
    {"MOVESPEED", ITEM_STAT_MOVESPEED},
    {"WEAPONPOWER", ITEM_STAT_WEAPONPOWER},
    {"JUVOMULTIPLIER", ITEM_STAT_JUVOMULTIPLIER},
    {"EXTRA_LIFE", ITEM_STAT_EXTRA_LIFE},
    {"RECEIVED_HEALS_POTENCY", ITEM_STAT_RECEIVED_HEALS_POTENCY},
    {"EXTRA_ORBS_HEAL", ITEM_STAT_EXTRA_ORBS_HEAL},
    {"EXTRA_XP", ITEM_STAT_EXTRA_XP},
    {"BLOCK_CHANCE", ITEM_STAT_BLOCK_CHANCE},
    {"TAUNT_CHANCE", ITEM_STAT_TAUNT_CHANCE},
    {"FEAR_ON_HIT", ITEM_STAT_FEAR_ON_HIT},
    {"POISON_ON_HIT", ITEM_STAT_POISON_ON_HIT},
    {"SLOW_ON_HIT", ITEM_STAT_SLOW_ON_HIT},
    {"GOLDFIND", ITEM_STAT_GOLDFIND},
    {"VAMPIRISM", ITEM_STAT_VAMPIRISM},
    {"NOSLOW", ITEM_STAT_NOSLOW},
    {"EXPLORER", ITEM_STAT_EXPLORER},
    {"COOLDOWN", ITEM_STAT_COOLDOWN},
};
// The array takes its size from its rows, so a row added or dropped stops the build until this
// count is changed too.
static_assert(sizeof(kItemStatNames) / sizeof(kItemStatNames[0]) == 23);

} // namespace

EItemStat ItemStatFromName(const char* name)
{
    // strcmp must not be given a null pointer.
    if (!name)
        return ITEM_STAT_NONE;
    // The row's position says nothing about the value: MOVESPEED is at index 6 but returns 27.
    for (const SItemStatName& entry : kItemStatNames) {
        if (std::strcmp(name, entry.name) == 0)
            return entry.stat;
    }
    return ITEM_STAT_NONE;
}
