/*
 * Pins the numbers behind the stat, buff and effect names, so a renumbered or reordered definition
 * fails here. Each table test pairs names with their expected values and passes the pairs to
 * ExpectTable with a lookup function, a fallback value and near-miss names that are not in the
 * list. The buff test also walks its rows by value, checking the way back from number to name and
 * the properties stored beside it.
 */
#include "game/components/BuffType.h"
#include "game/components/ItemStat.h"
#include "tests/game/NameTableCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GameTest::ExpectTable;
using GameTest::SName;

TEST(ItemStatTest, EveryStatNameGivesItsValue)
{
    // The values jump from VAMPIRISM at 19 to NOSLOW at 25, so a stat's place in this list does
    // not give its number. That is why each pair spells the value out.
    const std::vector<SName> stats = {
        {"EXTRAHEALTH", 1},    {"EXTRADAMAGE", 2},      {"CRITCHANCE", 3},
        {"EXTRARATE", 4},      {"INVENTORYSLOTS", 5},   {"RELICSLOTS", 6},
        {"GOLDFIND", 7},       {"WEAPONPOWER", 8},      {"JUVOMULTIPLIER", 9},
        {"EXTRA_LIFE", 10},    {"RECEIVED_HEALS_POTENCY", 11}, {"EXTRA_ORBS_HEAL", 12},
        {"EXTRA_XP", 13},      {"BLOCK_CHANCE", 14},    {"TAUNT_CHANCE", 15},
        {"FEAR_ON_HIT", 16},   {"POISON_ON_HIT", 17},   {"SLOW_ON_HIT", 18},
        {"VAMPIRISM", 19},     {"NOSLOW", 25},          {"EXPLORER", 26},
        {"MOVESPEED", 27},     {"COOLDOWN", 28},
    };
    ASSERT_EQ(stats.size(), 23u);
    ExpectTable(stats, ItemStatFromName, 0, {"SPEED", "MOVE_SPEED", "HEALTH", "NONE"});
}

TEST(BuffTypeTest, EveryBuffTypeWithItsProperties)
{
    struct SRow {
        const char* name;
        int exclusive;
        const char* word;
    };
    // The row index is the buff type value: FREEZE stands in row 7 and must answer to 7. A row put
    // in the middle shifts every later one.
    const SRow rows[] = {
        {"NONE", 0, ""},          {"DOT", 0, ""},          {"SPEED", 1, ""},
        {"CRIT", 0, ""},          {"ATTACK_SPEED", 0, ""}, {"DAMAGE", 0, ""},
        {"DAMAGE_MODIFIER", 0, ""}, {"FREEZE", 1, "STUNNED"}, {"FEAR", 1, "FEARED"},
        {"CHARM", 1, "CHARMED"},  {"THORNS", 1, ""},       {"ELECTROCUTE", 1, ""},
        {"HEAL", 0, ""},          {"HEAL_MODIFIER", 0, ""}, {"ARMOR", 1, ""},
        {"TAUNT_CHANCE", 0, ""},  {"TAVORAK", 1, ""},      {"HEAL_HITTER", 1, ""},
        {"TAUNT", 1, ""},         {"EXTRAPROJECTILES", 0, ""}, {"TWOSIDEDSHOOT", 1, ""},
        {"INVULNERABLE", 1, ""},  {"EVADE", 1, ""},
    };
    // The loop below runs to BUFF_TYPE_COUNT and indexes these rows, so a new buff type needs its
    // row and this number changed together.
    ASSERT_EQ(std::size(rows), 23u);
    std::vector<SName> names;
    for (int value = 0; value < BUFF_TYPE_COUNT; ++value) {
        const SRow& row = rows[value];
        SCOPED_TRACE(row.name);
        names.push_back({row.name, value});
        EXPECT_STREQ(BuffTypeName(value), row.name);
        EXPECT_EQ(BuffTypeIsExclusive(value), row.exclusive);
        EXPECT_STREQ(BuffTypeSpecialState(value), row.word);
    }
    ExpectTable(names, BuffTypeFromName, BUFF_TYPE_NONE, {"speed", "STUNNED", "FREEZE_"});
    // The alias reads the very same table.
    ExpectTable(names, ModifierKindFromName, BUFF_TYPE_NONE, {"speed"});
}

TEST(BuffTypeTest, EdgeCasesOfTheBuffDefinitions)
{
    EXPECT_EQ(BuffTypeFromName("SPEED"), BUFF_TYPE_SPEED);
    EXPECT_EQ(BuffTypeIsExclusive(BuffTypeFromName("SPEED")), 1);
    EXPECT_EQ(BuffTypeFromName("speed"), BUFF_TYPE_NONE);
    EXPECT_STREQ(BuffTypeSpecialState(BuffTypeFromName("FREEZE")), "STUNNED");
    EXPECT_STREQ(BuffTypeSpecialState(BuffTypeFromName("HEAL")), "");
    // Out-of-range values answer as NONE instead of reading past the table.
    for (const int bad : {-1, 23, 1000}) {
        // The last row, EVADE, has value 22, so 23 is the first value past the end and -1 the last
        // one before the start.
        EXPECT_STREQ(BuffTypeName(bad), "NONE");
        EXPECT_EQ(BuffTypeIsExclusive(bad), 0);
        EXPECT_STREQ(BuffTypeSpecialState(bad), "");
    }
}

TEST(BuffFxTypeTest, EffectKindsByName)
{
    const std::vector<SName> kinds = {{"NONE", 0}, {"PARTICLES", 1}, {"MODEL", 2}};
    ExpectTable(kinds, BuffFxTypeFromName, BUFF_FX_NONE, {"model", "PARTICLE"});
    ExpectTable(kinds, PickupEffectKindFromName, BUFF_FX_NONE, {"Model"});
}

} // namespace
