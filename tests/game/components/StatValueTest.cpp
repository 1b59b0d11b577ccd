/*
 * Pins down the arithmetic of stats: the name and default tables, how one stat value combines its
 * modifiers, and how a value scales with level. A stat starts from its base and applies modifiers
 * in groups, one group per priority and operation, rounding and clamping after each group. Owners
 * decide which modifiers are accepted and removed, and life times decide when timed ones go. Base
 * changes happen underneath all of this and leave no modifier behind.
 */
#include "game/components/StatValue.h"
#include "tests/game/NameTableCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using GameTest::ExpectTable;
using GameTest::SName;

// As a maximum it keeps clamping out of a test; in the level scaling cases it is the bound an
// overflowing result must stop at.
constexpr float kLargest = std::numeric_limits<float>::max();

TEST(StatTypeTest, EveryStatWithItsKindAndDefault)
{
    enum EKind { kPlain, kInteger, kPercent };
    struct SRow {
        const char* name;
        EKind kind;
        float defaultValue;
    };
    // The position of a row is the stat's id, so the rows must stay in the order of the enum.
    const SRow rows[] = {
        {"HEALTH", kInteger, 1},           {"ATTACK_RATE", kPlain, 1},       {"DAMAGE", kInteger, 1},
        {"PROJECTILE_SPEED", kPlain, 1},   {"PROJECTILES_COUNT", kInteger, 1}, {"MOVEMENT_SPEED", kPlain, 1},
        {"MOVEMENT_FORCE", kPlain, 1},     {"RANGE", kPlain, 1},             {"WEAPON_POWER", kPlain, 1},
        {"JUVOMULTIPLIER", kPlain, 0},     {"HEALTH_REGEN", kPlain, 0},      {"EXPERIENCE_BONUS", kPlain, 0},
        {"HEALTH_ON_KILL", kPercent, 0},   {"MAXHEALTH_ON_KILL", kInteger, 0}, {"COOLDOWN_REDUCTION", kPlain, 0},
        {"GOLDFIND", kPercent, 0},         {"INVENTORY_SLOTS", kInteger, 1}, {"RELIC_SLOTS", kInteger, 1},
        {"PLAYER_DAMAGE", kInteger, 1},    {"SIGHT_RADIUS", kPlain, 5},      {"SIGHT_FOV", kPlain, -1},
        {"JUMP_HEIGHT", kPlain, 3},        {"EVADE_SPEED", kPlain, 20},      {"FOLLOW_RANGE", kPlain, 5},
        {"CRIT_CHANCE", kPercent, 0},      {"CRIT_DAMAGE", kPercent, 200},   {"HEAL_ON_CRIT", kPercent, 0},
        {"HEAL_MODIFIER", kPercent, 100},  {"ORBS_HEAL_MODIFIER", kPercent, 100}, {"DAMAGE_MODIFIER", kPercent, 100},
        {"XP_MODIFIER", kPercent, 100},    {"BLOCK_CHANCE", kPercent, 0},    {"SKILL_FACTOR", kPlain, 1},
        {"HOMING_MISSILE_PROB", kPercent, 0},
    };
    // Fatal on purpose of the loop below: it indexes the rows by id and would read past the end if
    // a stat had no row.
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(STAT_COUNT));
    std::vector<SName> names;
    for (int id = 0; id < STAT_COUNT; ++id) {
        const SRow& row = rows[id];
        SCOPED_TRACE(row.name);
        names.push_back({row.name, id});
        EXPECT_STREQ(StatTypeName(id), row.name);
        EXPECT_EQ(StatIsInteger(id), row.kind == kInteger);
        EXPECT_EQ(StatIsPercent(id), row.kind == kPercent);
        // Health is the one stat that counts as scaled.
        EXPECT_EQ(StatIsScaled(id), id == STAT_HEALTH);
        EXPECT_FLOAT_EQ(StatDefaultValue(id), row.defaultValue);
    }
    ExpectTable(names, StatTypeFromName, STAT_INVALID, {"STATS", "HP", "NONE", "INVALID"});
    // Ids outside the table are harmless.
    for (int id : {-1, 34, 35, 1000}) {
        // The 34 rows take ids 0 to 33, so 34 is the first id past the end and -1 the last before
        // the start.
        EXPECT_STREQ(StatTypeName(id), "");
        EXPECT_FALSE(StatIsInteger(id) || StatIsPercent(id) || StatIsScaled(id));
        EXPECT_FLOAT_EQ(StatDefaultValue(id), 0.0f);
    }
}

TEST(StatTypeTest, OperationAndPriorityNames)
{
    ExpectTable({{"ADD", 0}, {"MULTIPLY", 1}}, StatModifierOpFromName, STAT_MODIFIER_OP_INVALID,
                {"MUL", "SUB", "SET"});
    // The identities fit how a group is summed: additions start at 0, while fractions added to 1
    // give the factor, as in 1 + 0.5 + 0.5 = 2.
    EXPECT_FLOAT_EQ(StatModifierOpIdentity(STAT_MODIFIER_ADD), 0.0f);
    EXPECT_FLOAT_EQ(StatModifierOpIdentity(STAT_MODIFIER_MULTIPLY), 1.0f);
    ExpectTable({{"VERY_HIGH", 0}, {"HIGH", 1}, {"MEDIUM", 2}, {"LOW", 3}, {"VERY_LOW", 4}},
                StatModifierPriorityFromName, STAT_PRIORITY_INVALID, {"NORMAL", "VERYHIGH", "HIGHEST"});
}

// For a multiplication the value is the fraction added to 1, so 0.5 means x1.5 and not half.
struct SMod {
    EStatModifierOp op;
    float value;
    EStatModifierPriority priority;
};

// The rows are not in the order they apply: the last one has the highest priority and goes first.
// The two medium additions form one group of +15, and the medium product follows them.
constexpr SMod kWorkedExample[] = {
    {STAT_MODIFIER_ADD, 10, STAT_PRIORITY_MEDIUM},     {STAT_MODIFIER_MULTIPLY, 0.5f, STAT_PRIORITY_LOW},
    {STAT_MODIFIER_ADD, 5, STAT_PRIORITY_MEDIUM},      {STAT_MODIFIER_MULTIPLY, 0.2f, STAT_PRIORITY_MEDIUM},
    {STAT_MODIFIER_ADD, -20, STAT_PRIORITY_VERY_HIGH},
};

// Each modifier under an owner of its own.
float ValueWith(CStatValue& stat, const std::vector<SMod>& mods)
{
    // Every modifier gets a new owner id, because a second one from the same owner would be
    // refused and the expected value would be wrong.
    std::uint32_t owner = 100;
    for (const SMod& m : mods)
        EXPECT_TRUE(stat.AddOwnedModifier(m.op, m.value, owner++, m.priority));
    return stat.GetValue();
}

TEST(StatValueTest, GroupsApplyByPriorityThenOperationWhateverTheOrderAdded)
{
    std::vector<SMod> mods(std::begin(kWorkedExample), std::end(kWorkedExample));
    // -20 = 80; +15 = 95; x1.2 = 114; x1.5 = 171, in every order of addition.
    std::vector<int> order = {0, 1, 2, 3, 4};
    // The order starts sorted, which next_permutation needs to reach all 120 orders before it
    // returns false.
    do {
        std::vector<SMod> shuffled;
        for (int i : order)
            shuffled.push_back(mods[static_cast<std::size_t>(i)]);
        // A new stat for each order, so nothing carries over. The range 0 to 1000 never clamps
        // here, as the steps stay between 80 and 171.
        CStatValue stat(STAT_RANGE, 100, false, 0, 1000, 0);
        EXPECT_NEAR(ValueWith(stat, shuffled), 171.0f, 1e-3f);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(StatValueTest, OneGroupSumsItsValuesOnce)
{
    struct SCase {
        const char* what;
        bool integer;
        float base;
        std::vector<SMod> mods;
        float expected;
    };
    // Same priority: 10 x (1 + 0.5 + 0.5) = 20. Two priorities: 10 x 1.5 x 1.5 = 22.5. Addition
    // after the product: 10 x 2 + 5 = 25. Addition before it: (10 + 5) x 2 = 30.
    const SCase cases[] = {
        {"two products of one priority add their fractions", false, 10,
         {{STAT_MODIFIER_MULTIPLY, 0.5f, STAT_PRIORITY_HIGH}, {STAT_MODIFIER_MULTIPLY, 0.5f, STAT_PRIORITY_HIGH}},
         20},
        {"products of two priorities multiply", false, 10,
         {{STAT_MODIFIER_MULTIPLY, 0.5f, STAT_PRIORITY_HIGH}, {STAT_MODIFIER_MULTIPLY, 0.5f, STAT_PRIORITY_LOW}},
         22.5f},
        {"an addition of a lower priority comes after a product", false, 10,
         {{STAT_MODIFIER_ADD, 5, STAT_PRIORITY_LOW}, {STAT_MODIFIER_MULTIPLY, 1, STAT_PRIORITY_HIGH}}, 25},
        {"within a priority the additions come first", false, 10,
         {{STAT_MODIFIER_MULTIPLY, 1, STAT_PRIORITY_LOW}, {STAT_MODIFIER_ADD, 5, STAT_PRIORITY_LOW}}, 30},
        {"an integer stat rounds one group's product up", true, 10,
         {{STAT_MODIFIER_MULTIPLY, 0.25f, STAT_PRIORITY_MEDIUM}}, 13},
        {"a plain stat keeps the fraction", false, 10, {{STAT_MODIFIER_MULTIPLY, 0.25f, STAT_PRIORITY_MEDIUM}},
         12.5f},
        {"an integer stat rounds after every group", true, 10,
         {{STAT_MODIFIER_MULTIPLY, 0.25f, STAT_PRIORITY_HIGH}, {STAT_MODIFIER_MULTIPLY, 0.25f, STAT_PRIORITY_LOW}},
         17}, // 12.5 -> 13, 16.25 -> 17 (not 15.625 -> 16)
        {"an unknown operation changes nothing", false, 10, {{STAT_MODIFIER_OP_INVALID, 7, STAT_PRIORITY_LOW}}, 10},
        {"no modifiers: the base, rounded up", true, 2.1f, {}, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The stat type stays the same for all cases; the flag passed here decides the rounding,
        // which is why both kinds can be tested on one stat.
        CStatValue stat(STAT_DAMAGE, c.base, c.integer, 0, 1000, 0);
        EXPECT_FLOAT_EQ(ValueWith(stat, c.mods), c.expected);
    }
}

TEST(StatValueTest, EveryGroupClampsSoLaterGroupsDoNotUndoIt)
{
    struct SCase {
        const char* what;
        float base;
        std::vector<SMod> mods;
        float expected;
    };
    // The range is 0 to 50. In the second case 40 x 3 = 120 is cut to 50 before the -30, giving
    // 20; clamping only at the end would turn 90 into 50.
    const SCase cases[] = {
        {"below the minimum early, multiplied later", 10,
         {{STAT_MODIFIER_ADD, -20, STAT_PRIORITY_VERY_HIGH}, {STAT_MODIFIER_MULTIPLY, 1, STAT_PRIORITY_LOW}}, 0},
        {"above the maximum early, lowered later", 40,
         {{STAT_MODIFIER_MULTIPLY, 2, STAT_PRIORITY_HIGH}, {STAT_MODIFIER_ADD, -30, STAT_PRIORITY_LOW}}, 20},
        {"a base outside the range without modifiers", 80, {}, 50},
        {"a negative base without modifiers", -3, {}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CStatValue stat(STAT_RANGE, c.base, false, 0, 50, 0);
        EXPECT_FLOAT_EQ(ValueWith(stat, c.mods), c.expected);
    }
}

TEST(StatValueTest, AnOwnerHoldsOneModifierPerStat)
{
    CStatValue stat(STAT_RANGE, 10, false, 0, kLargest, 0);
    EXPECT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 1, 7, STAT_PRIORITY_MEDIUM));
    // Whatever the operation, priority or life time.
    EXPECT_FALSE(stat.AddOwnedModifier(STAT_MODIFIER_MULTIPLY, 1, 7, STAT_PRIORITY_LOW));
    // A life time does not get around the rule when the owner is not 0.
    EXPECT_FALSE(stat.AddModifier(STAT_MODIFIER_ADD, 1, 7, 5.0f, STAT_PRIORITY_MEDIUM));
    EXPECT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 2, 8, STAT_PRIORITY_MEDIUM));
    EXPECT_FLOAT_EQ(stat.GetValue(), 13.0f);

    // Owner 0 without a life time counts as an owner too.
    EXPECT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 100, 0, STAT_PRIORITY_MEDIUM));
    EXPECT_FALSE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 100, 0, STAT_PRIORITY_MEDIUM));
    // Timed owner-0 modifiers are always taken.
    EXPECT_TRUE(stat.AddTimedModifier(STAT_MODIFIER_ADD, 1000, 1.0f, STAT_PRIORITY_MEDIUM));
    EXPECT_TRUE(stat.AddTimedModifier(STAT_MODIFIER_ADD, 1000, 1.0f, STAT_PRIORITY_MEDIUM));
    // 10 + 1 + 2 + 100 from the owned modifiers and 2 x 1000 from the timed ones.
    EXPECT_FLOAT_EQ(stat.GetValue(), 2113.0f);

    // Only the first modifier of an owner goes; the value follows.
    stat.RemoveModifiersOf(0);
    // The untimed 100 was added before the two timed modifiers of owner 0, so it is the one that
    // goes: 2113 - 100.
    EXPECT_FLOAT_EQ(stat.GetValue(), 2013.0f);
    stat.RemoveModifiersOf(7);
    // The second call finds nothing of owner 7 and changes nothing, so the value drops by 1 only
    // once.
    stat.RemoveModifiersOf(7);
    EXPECT_FLOAT_EQ(stat.GetValue(), 2012.0f);
    // With its old modifier gone, owner 7 may add again. The lowest priority doubles everything
    // before it: (10 + 2 + 2000) x 2 = 4024.
    EXPECT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_MULTIPLY, 1, 7, STAT_PRIORITY_VERY_LOW));
    EXPECT_FLOAT_EQ(stat.GetValue(), 4024.0f);
    // This takes the timed modifiers too, leaving the bare base.
    stat.DeleteModifiers();
    EXPECT_FLOAT_EQ(stat.GetValue(), 10.0f);
}

TEST(StatValueTest, ATimedModifierGoesAtTheFirstUpdateThatFindsItsTimeReached)
{
    CStatValue stat(STAT_RANGE, 10, false, 0, kLargest, 0);
    ASSERT_TRUE(stat.AddTimedModifier(STAT_MODIFIER_ADD, 5, 2.0f, STAT_PRIORITY_MEDIUM));
    // While it lasts, an untimed owner-0 modifier is refused.
    EXPECT_FALSE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 100, 0, STAT_PRIORITY_MEDIUM));
    ASSERT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 1, 3, STAT_PRIORITY_MEDIUM));
    // Elapsed before each update: 0, 1, 2 (its time reached: removed).
    const float expected[] = {16, 16, 11};
    for (float value : expected) {
        // The life time is compared with the time elapsed before this step is added. A life time
        // of 2 therefore survives two updates of 1 and goes in the third.
        stat.Update(1.0f);
        EXPECT_FLOAT_EQ(stat.GetValue(), value);
    }
    ASSERT_EQ(stat.GetModifiers().size(), 1u);
    // Elapsed time also counts up on the untimed modifier that is left; it just never ends it.
    EXPECT_FLOAT_EQ(stat.GetModifiers()[0].elapsed, 3.0f);
    // Untimed ones never run out.
    stat.Update(1000.0f);
    EXPECT_FLOAT_EQ(stat.GetValue(), 11.0f);
    // The expired modifier no longer holds owner 0, so the addition refused earlier is now taken:
    // 11 + 100.
    EXPECT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 100, 0, STAT_PRIORITY_MEDIUM));
    EXPECT_FLOAT_EQ(stat.GetValue(), 111.0f);
}

TEST(StatValueTest, BaseChangesStayUnderTheModifiers)
{
    struct SCase {
        bool integer;
        EStatModifierOp op;
        float value;
        float base;
    };
    // The last number is the base expected after the change to 10: 10 + 5, 10 x 1.5, 12.5 rounded
    // up to 13, and 10 untouched by an unknown operation.
    const SCase cases[] = {
        {false, STAT_MODIFIER_ADD, 5, 15},        {false, STAT_MODIFIER_MULTIPLY, 0.5f, 15},
        {true, STAT_MODIFIER_MULTIPLY, 0.25f, 13}, {false, STAT_MODIFIER_OP_INVALID, 5, 10},
    };
    for (const SCase& c : cases) {
        CStatValue stat(STAT_DAMAGE, 10, c.integer, 0, kLargest, 0);
        // A multiplication by 1 + 1, so the value is twice the base in every case.
        ASSERT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_MULTIPLY, 1, 4, STAT_PRIORITY_LOW));
        EXPECT_FLOAT_EQ(stat.GetValue(), 20.0f);
        stat.AddToBase(c.op, c.value);
        EXPECT_FLOAT_EQ(stat.GetBase(), c.base);
        // For the integer case this is 2 x 13 = 26 and not 2 x 12.5 = 25: the base itself is
        // stored rounded.
        EXPECT_FLOAT_EQ(stat.GetValue(), 2 * c.base);
        // Nothing records the change: taking the modifiers off keeps it.
        stat.DeleteModifiers();
        EXPECT_FLOAT_EQ(stat.GetValue(), c.base);
    }
    CStatValue stat(STAT_RANGE, 10, false, 0, kLargest, 0);
    ASSERT_TRUE(stat.AddOwnedModifier(STAT_MODIFIER_ADD, 1, 4, STAT_PRIORITY_LOW));
    EXPECT_FLOAT_EQ(stat.GetValue(), 11.0f);
    // Replaces the base and keeps the modifier: 30 + 1.
    stat.SetBase(30);
    EXPECT_FLOAT_EQ(stat.GetValue(), 31.0f);
}

TEST(ScaleStatByLevelTest, ValuesAtLevels)
{
    struct SCase {
        EStatType stat;
        float value;
        float factor;
        std::uint32_t level;
        float expected;
    };
    // The results follow value x (1 + factor x (level - 1)): 100 x (1 + 0.25 x 2) = 150. Integer
    // stats round to the nearest whole number with halves going up, unlike a stat value's groups,
    // which round any fraction up.
    const SCase cases[] = {
        {STAT_HEALTH, 100, 0.25f, 3, 150},
        {STAT_DAMAGE, 3, 0.25f, 2, 4}, // 3.75 rounded
        {STAT_RANGE, 3, 0.25f, 2, 3.75f},
        {STAT_DAMAGE, 2, 0.25f, 2, 3},  // 2.5 goes up
        {STAT_DAMAGE, 2, 0.2f, 2, 2},   // 2.4 goes down
        {STAT_DAMAGE, -2, 0.25f, 2, -2}, // -2.5 goes up too
        {STAT_HEALTH, 100, 0.5f, 1, 100},
        {STAT_HEALTH, 100, 0.0f, 9, 100},
        // Level 0 is one level below 1, not a wrapped huge number.
        {STAT_RANGE, 5, 1.0f, 0, 0},
        {STAT_HEALTH, 100, 0.5f, 0, 50},
        // The float range holds on both sides.
        {STAT_RANGE, kLargest, 1.0f, 3, kLargest},
        {STAT_RANGE, -kLargest, 1.0f, 3, -kLargest},
        {STAT_HEALTH, 1e30f, 1e10f, 4000000000u, kLargest},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(testing::Message() << StatTypeName(c.stat) << " " << c.value << " x" << c.factor << " level "
                                        << c.level);
        // Exact: the largest float is one step from infinity.
        EXPECT_EQ(ScaleStatByLevel(c.stat, c.value, c.factor, c.level), c.expected);
    }
}

} // namespace
