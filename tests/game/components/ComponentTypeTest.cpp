/*
 * Checks the component type lookups against a table written out by hand: name to id, id to order
 * key, and id to the base type of its family. Most checks walk that table or the whole id range,
 * so a changed id, rank or family membership shows up as a mismatch with a literal value. Order
 * keys are ranks starting at 1, with the null type last. The later tests use them as sorting code
 * would, first by inverting rank to type, then by sorting a handful of definitions by the rank of
 * their base type. The tests share nothing but constant tables, so they can run in any order.
 */
#include "game/components/ComponentType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// One expected row. The id is a plain number rather than an enumerator, so renumbering the enum
// makes the comparison fail instead of moving the expectation along with it.
struct SComponentRow {
    const char* key;
    int id;
    int order;
};

// Rows are listed by ascending id, while the third column is an independent rank: BRAIN has id 5
// but rank 21, and PHYSIC has id 17 but rank 3. A new type needs a row here, a rank that keeps the
// ranks free of gaps, and new totals in the tests below.
const SComponentRow kComponentTypes[] = {
    {"NULL", 0, 102}, {"LIFE_TIME", 1, 1}, {"VISUALIZATION", 2, 42},
    {"VISUALIZATION_EDITOR", 3, 43}, {"FOCUS_POINT", 4, 44}, {"BRAIN", 5, 21},
    {"BRAIN_COMPOUND", 6, 22}, {"BRAIN_PLAYER", 7, 23}, {"BRAIN_CHASE_ENEMY", 8, 26},
    {"BRAIN_SHOOT_ENEMY", 9, 27}, {"BRAIN_LASER_TOWER", 10, 28}, {"BRAIN_ROTATIVE_TOWER", 11, 29},
    {"BRAIN_CANNON", 12, 30}, {"BRAIN_SPIKES_BLOCK", 13, 31}, {"BRAIN_SPIKES", 14, 32},
    {"BRAIN_DAMAGERAY", 15, 33}, {"BRAIN_TOTEMSLOW", 16, 34}, {"PHYSIC", 17, 3},
    {"RAY", 18, 4}, {"ACTION_ON_COLLISION", 19, 15}, {"ACTION_ON_EVENT", 20, 11},
    {"SPAWN_ON_DEATH", 21, 38}, {"SPAWN_ON_DESTROY", 22, 39}, {"SPAWN_ON_CREATE", 23, 40},
    {"DAMAGE", 24, 16}, {"TAKE_DAMAGE", 25, 17}, {"ANIMATION", 26, 20},
    {"LIGHT", 27, 45}, {"DOOR", 28, 18}, {"NAVIGATION", 29, 35},
    {"SHOOT", 30, 37}, {"ATTACK", 31, 36}, {"INVENTORY", 32, 14},
    {"PICKUP", 33, 41}, {"STATS", 34, 10}, {"SHOOTINFO", 35, 49},
    {"BRAIN_SHOOTSEEK", 36, 50}, {"BRAIN_ORBIT", 37, 51}, {"BRAIN_SHOOTBOOMERANG", 38, 52},
    {"BRAIN_CIRCLE", 39, 53}, {"BRAIN_FOLLOWER", 40, 54}, {"FX", 41, 46},
    {"PLAYER_CIRCLE", 42, 47}, {"OFFSCREEN_ARROW", 43, 48}, {"QUESTGIVER", 44, 55},
    {"CAST", 45, 56}, {"LEVEL", 46, 57}, {"BRAIN_GOTOENTITY", 47, 58},
    {"BRAIN_WALL_BOUNCE", 48, 59}, {"EFFECTAREA", 49, 60}, {"AMBUSH", 50, 61},
    {"USABLE", 51, 62}, {"USABLE_COMPOUND", 52, 63}, {"USABLE_DROP", 53, 64},
    {"USABLE_ANIM", 54, 65}, {"USABLE_DRAG", 55, 66}, {"BRAIN_ATTACK_ENEMY", 56, 67},
    {"BRAIN_COMPOUND_BASICENEMY", 57, 68}, {"BRAIN_BEHAVIOUR_TREE", 58, 24}, {"BRAIN_ACTION_TREE", 59, 25},
    {"DIALOG", 60, 69}, {"UPDATEMINIMAP", 61, 70}, {"BRAIN_IDLE", 62, 71},
    {"TRIGGER", 63, 72}, {"SHOCKWAVE", 64, 73}, {"TRAIL", 65, 74},
    {"INVULNERABLE_AURA", 66, 75}, {"PLAYER_GUI", 67, 76}, {"VAMPIRISM", 68, 77},
    {"USABLE_BUFF", 69, 78}, {"USABLE_SKILL", 70, 79}, {"USABLE_VENDOR", 71, 80},
    {"CUSTOMIZATION", 72, 81}, {"PLAYERSPAWN", 73, 82}, {"SPAWNER", 74, 83},
    {"BUFFS", 75, 84}, {"BRAIN_FLAG", 76, 85}, {"BRAIN_KOHTOKEN", 77, 86},
    {"LAG_COMPESATION", 78, 101}, {"USABLE_PHYSIC_DISABLE", 79, 87}, {"AUDIO", 80, 88},
    {"USABLE_EVENT", 81, 89}, {"ELECTRIC_FENCE", 82, 90}, {"USABLE_WORLD_EVENT", 83, 91},
    {"USABLE_DOOR", 84, 92}, {"AUTOMATIC_DOOR", 85, 19}, {"USABLE_LIGHT", 86, 93},
    {"USABLE_ALTAR_GOD", 87, 94}, {"USABLE_RESURRECT", 88, 95}, {"SHOP", 89, 96},
    {"TAVORAK", 90, 97}, {"SNAKE", 91, 13}, {"BUMPER", 92, 5},
    {"ACCELERATOR", 93, 6}, {"MAGNET", 94, 7}, {"SYNCHRONIZATION", 95, 2},
    {"ENERGYBALL", 96, 9}, {"LEVEL_STATS", 97, 98}, {"LOA", 98, 99},
    {"SPECIAL_ENEMY", 99, 12}, {"ACTION_IF_PERSISTENT_EVENT", 100, 100}, {"INCREASING_AREA", 101, 8},
};

// Members are named one by one because their ids do not form a single run: 5 to 16, then 36 to 40,
// 47, 48, 56 to 59, 62, 76 and 77. Holding std::string makes the lookup compare text; a set of
// char pointers would compare addresses.
const std::set<std::string> kBrainFamily = {
    "BRAIN", "BRAIN_COMPOUND", "BRAIN_PLAYER", "BRAIN_CHASE_ENEMY", "BRAIN_SHOOT_ENEMY", "BRAIN_LASER_TOWER",
    "BRAIN_ROTATIVE_TOWER", "BRAIN_CANNON", "BRAIN_SPIKES_BLOCK", "BRAIN_SPIKES", "BRAIN_DAMAGERAY",
    "BRAIN_TOTEMSLOW", "BRAIN_SHOOTSEEK", "BRAIN_ORBIT", "BRAIN_SHOOTBOOMERANG", "BRAIN_CIRCLE",
    "BRAIN_FOLLOWER", "BRAIN_GOTOENTITY", "BRAIN_WALL_BOUNCE", "BRAIN_ATTACK_ENEMY",
    "BRAIN_COMPOUND_BASICENEMY", "BRAIN_BEHAVIOUR_TREE", "BRAIN_ACTION_TREE", "BRAIN_IDLE", "BRAIN_FLAG",
    "BRAIN_KOHTOKEN",
};

// These ids are scattered too, from 51 up to 88, with other types such as AUDIO (80) in between.
const std::set<std::string> kUsableFamily = {
    "USABLE", "USABLE_DROP", "USABLE_ANIM", "USABLE_DRAG", "USABLE_BUFF", "USABLE_SKILL", "USABLE_VENDOR",
    "USABLE_PHYSIC_DISABLE", "USABLE_EVENT", "USABLE_WORLD_EVENT", "USABLE_DOOR", "USABLE_LIGHT",
    "USABLE_ALTAR_GOD", "USABLE_RESURRECT", "USABLE_COMPOUND",
};

TEST(ComponentTypeTest, EveryKeyGivesItsIdAndOrderKey)
{
    // Guards the loop below: a row dropped from the table would otherwise just go untested.
    ASSERT_EQ(std::size(kComponentTypes), 102u);
    for (const SComponentRow& row : kComponentTypes) {
        SCOPED_TRACE(row.key);
        // Looking up "NULL" gives the same id as an unknown name, so a match would prove nothing
        // here. The rank of that row is still checked.
        if (row.id != COMPONENT_NULL) {
            EXPECT_EQ(ComponentTypeFromName(row.key), row.id);
        }
        EXPECT_EQ(ComponentTypeOrderKey(row.id), row.order);
    }
}

TEST(ComponentTypeTest, NamesOutsideTheTableGiveNull)
{
    struct SCase {
        const char* name;
        int id;
    };
    // Matching is exact: another case, a trailing space or a cut-off name gives the null type.
    // LAG_COMPESATION is the accepted spelling and must stay as it is. BRAIN_COMPOUND is a prefix
    // of BRAIN_COMPOUND_BASICENEMY, so a lookup that compared prefixes would confuse the two.
    const SCase cases[] = {
        {"PHYSIC", COMPONENT_PHYSIC},
        {"physic", COMPONENT_NULL},
        {"Physic", COMPONENT_NULL},
        {"PHYSIC ", COMPONENT_NULL},
        {"PHYSI", COMPONENT_NULL},
        {"", COMPONENT_NULL},
        {nullptr, COMPONENT_NULL},
        {"NULL", COMPONENT_NULL},
        {"LAG_COMPESATION", COMPONENT_LAG_COMPESATION},
        {"LAG_COMPENSATION", COMPONENT_NULL},
        {"TAVORAK", COMPONENT_TAVORAK},
        {"BRAIN_COMPOUND", COMPONENT_BRAIN_COMPOUND},
        {"BRAIN_COMPOUND_BASICENEMY", COMPONENT_BRAIN_COMPOUND_BASICENEMY},
    };
    for (const SCase& test : cases) {
        // The null entry needs a printable label for the trace.
        SCOPED_TRACE(test.name ? test.name : "(null)");
        EXPECT_EQ(ComponentTypeFromName(test.name), test.id);
    }
    EXPECT_EQ(COMPONENT_LAG_COMPESATION, 78);
    EXPECT_EQ(COMPONENT_TAVORAK, 90);
    EXPECT_EQ(ComponentTypeOrderKey(COMPONENT_TAVORAK), 97);
}

TEST(ComponentTypeTest, OrderKeysArePermutationWithNullLast)
{
    // Sorting all keys and comparing them with 1, 2, 3 and so on rules out duplicates and gaps at
    // once: two types sharing rank 5 would put a 5 where 6 is expected.
    std::vector<int> keys;
    for (int id = 0; id < COMPONENT_TYPE_COUNT; ++id)
        keys.push_back(ComponentTypeOrderKey(id));
    std::sort(keys.begin(), keys.end());
    for (int i = 0; i < COMPONENT_TYPE_COUNT; ++i)
        ASSERT_EQ(keys[static_cast<std::size_t>(i)], i + 1);
    EXPECT_EQ(ComponentTypeOrderKey(COMPONENT_NULL), 102);
    // Ids outside the table rank after every type instead of reading past it.
    EXPECT_GT(ComponentTypeOrderKey(-1), 102);
    // Together with -1 above, this tries the nearest invalid id on either side of the table.
    EXPECT_GT(ComponentTypeOrderKey(COMPONENT_TYPE_COUNT), 102);
}

TEST(ComponentTypeTest, FamiliesShareTheirBaseType)
{
    for (const SComponentRow& row : kComponentTypes) {
        SCOPED_TRACE(row.key);
        // A type in neither family is its own base, and that includes the null type.
        int expected = row.id;
        if (kBrainFamily.count(row.key))
            expected = COMPONENT_BRAIN;
        else if (kUsableFamily.count(row.key))
            expected = COMPONENT_USABLE;
        EXPECT_EQ(ComponentFamilyBaseType(row.id), expected);
    }
    // A set silently swallows a repeated name, so the sizes confirm that the lists really hold 26
    // and 15 distinct members.
    EXPECT_EQ(kBrainFamily.size(), 26u);
    EXPECT_EQ(kUsableFamily.size(), 15u);
    // SHOOTINFO (35) comes directly before BRAIN_SHOOTSEEK (36), so a family test written as an id
    // range could easily take in a neighbour.
    for (const EComponentType notABrain : {COMPONENT_NAVIGATION, COMPONENT_SHOOT, COMPONENT_SHOOTINFO, COMPONENT_ATTACK})
        EXPECT_EQ(ComponentFamilyBaseType(notABrain), notABrain);
}

TEST(ComponentTypeTest, ReadInRankOrderTheTableStartsAndEndsAsDocumented)
{
    // Inverts the mapping: rank r lands at index r - 1, so LIFE_TIME with rank 1 goes to index 0.
    // This needs ranks that are unique and within 1 to 102, which the permutation test checks.
    std::vector<EComponentType> byRank(COMPONENT_TYPE_COUNT);
    for (int id = 0; id < COMPONENT_TYPE_COUNT; ++id)
        byRank[static_cast<std::size_t>(ComponentTypeOrderKey(id) - 1)] = static_cast<EComponentType>(id);
    // Ranks 1 to 21, ending with BRAIN.
    const std::vector<EComponentType> first = {
        COMPONENT_LIFE_TIME, COMPONENT_SYNCHRONIZATION, COMPONENT_PHYSIC, COMPONENT_RAY, COMPONENT_BUMPER,
        COMPONENT_ACCELERATOR, COMPONENT_MAGNET, COMPONENT_INCREASING_AREA, COMPONENT_ENERGYBALL, COMPONENT_STATS,
        COMPONENT_ACTION_ON_EVENT, COMPONENT_SPECIAL_ENEMY, COMPONENT_SNAKE, COMPONENT_INVENTORY,
        COMPONENT_ACTION_ON_COLLISION, COMPONENT_DAMAGE, COMPONENT_TAKE_DAMAGE, COMPONENT_DOOR,
        COMPONENT_AUTOMATIC_DOOR, COMPONENT_ANIMATION, COMPONENT_BRAIN};
    // Ranks 99 to 102.
    const std::vector<EComponentType> last = {COMPONENT_LOA, COMPONENT_ACTION_IF_PERSISTENT_EVENT,
                                              COMPONENT_LAG_COMPESATION, COMPONENT_NULL};
    EXPECT_EQ(std::vector<EComponentType>(byRank.begin(), byRank.begin() + 21), first);
    EXPECT_EQ(std::vector<EComponentType>(byRank.end() - 4, byRank.end()), last);
}

// How a definition set orders an archetype's definitions: stable, by the order
// key of each definition's base type.
TEST(ComponentTypeTest, ArchetypeDefinitionsSortByTheirBaseTypesRank)
{
    std::vector<EComponentType> definitions = {COMPONENT_LIFE_TIME, COMPONENT_BRAIN_PLAYER, COMPONENT_ANIMATION,
                                               COMPONENT_PHYSIC, COMPONENT_STATS};
    // Members of one family tie, since they compare by the same base rank; the stable sort then
    // keeps them in the order they were listed.
    std::stable_sort(definitions.begin(), definitions.end(), [](EComponentType a, EComponentType b) {
        return ComponentTypeOrderKey(ComponentFamilyBaseType(a)) < ComponentTypeOrderKey(ComponentFamilyBaseType(b));
    });
    const std::vector<EComponentType> expected = {COMPONENT_LIFE_TIME, COMPONENT_PHYSIC, COMPONENT_STATS,
                                                  COMPONENT_ANIMATION, COMPONENT_BRAIN_PLAYER};
    EXPECT_EQ(definitions, expected);
    // The sorted list alone cannot show that the base rank was used: BRAIN_PLAYER's own rank, 23,
    // would also place it after ANIMATION at 20. This line pins the 21 that comes from BRAIN.
    EXPECT_EQ(ComponentTypeOrderKey(ComponentFamilyBaseType(COMPONENT_BRAIN_PLAYER)), 21);
    // Inside a compound the sub-brains keep their own ranks.
    EXPECT_LT(ComponentTypeOrderKey(COMPONENT_BRAIN_BEHAVIOUR_TREE), ComponentTypeOrderKey(COMPONENT_BRAIN_CHASE_ENEMY));
}

} // namespace
