/*
 * Checks small rule helpers: whether two team codes fit a relation, the lookups between names and
 * numbers, and the weighted element that recovers towards its weight. The tables pair inputs with
 * expected results and run through one loop or through ExpectTable, which is given the valid
 * pairs, the lookup, its fallback value and names that must yield that fallback. The tests share
 * no state, so a row can be added to one without touching the others.
 */
#include "game/rules/DropType.h"
#include "game/rules/ProbElem.h"
#include "game/rules/RuleNames.h"
#include "tests/game/NameTableCheck.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using GameTest::ExpectTable;
using GameTest::SName;

TEST(TeamRelationTest, SameOppositeAndAnyOther)
{
    struct SCase {
        std::uint8_t a;
        std::uint8_t b;
        int relation;
        bool expected;
    };
    // Code 0 is neutral and fits both relations, so a pair of zeros counts as same and as
    // opposite. Codes are compared whole: 0x11 and 0x21 share their low bits and still differ.
    const SCase cases[] = {
        // SAME: equal, or either neutral.
        {0x01, 0x01, 1, true},
        {0x01, 0x02, 1, false},
        {0x11, 0x21, 1, false}, // two players' codes differ in the high bits
        {0x00, 0x02, 1, true},
        {0x02, 0x00, 1, true},
        {0x00, 0x00, 1, true},
        // OPPOSITE: unless equal and not neutral.
        {0x01, 0x02, 2, true},
        {0x02, 0x02, 2, false},
        {0x11, 0x21, 2, true},
        {0x00, 0x00, 2, true},
        {0x00, 0x02, 2, true},
        {0xff, 0xff, 2, false},
        // ALL and anything else.
        {0x02, 0x02, 0, true},
        {0x01, 0x02, 0, true},
        {0x01, 0x02, 3, true},
        {0x01, 0x02, -1, true},
    };
    for (const SCase& test : cases) {
        // Without the casts the byte-sized codes would be printed as characters.
        SCOPED_TRACE(testing::Message() << int(test.a) << " " << int(test.b) << " relation " << test.relation);
        EXPECT_EQ(TestTeamRelation(test.a, test.b, test.relation), test.expected);
    }
}

TEST(RuleNamesTest, SpecialEnemyTypesStartAtOneAndFallBackToNone)
{
    // This numbering starts at 1, so the fallback is 1 and not 0. The rejected "fire" shows that
    // case matters.
    ExpectTable({{"NONE", 1}, {"ASSASSIN", 2}, {"TANK", 3}, {"POISON", 4}, {"FIRE", 5}}, SpecialEnemyTypeFromName, 1,
                {"ICE", "fire"});
}

TEST(RuleNamesTest, DialogActionAndRequirementTypes)
{
    // "STAT" must fall back although it begins a valid name: only whole names match.
    ExpectTable({{"NONE", 0}, {"BUY", 1}, {"GOLD", 2}, {"STAT_PERMANENT", 3}, {"OBJECT", 4}, {"BUFF", 5},
                 {"SPECIAL", 6}},
                DialogActionTypeFromName, 0, {"SELL", "STAT"});
    // The two lists number the same words differently, GOLD being 2 as an action and 1 as a
    // requirement, so their lookups can't be exchanged.
    ExpectTable({{"NONE", 0}, {"GOLD", 1}, {"OBJECT", 2}}, DialogRequirementTypeFromName, 0, {"BUY", "LEVEL"});
}

TEST(DropTypeTest, NamesBothWays)
{
    const std::vector<SName> types = {{"NULL", 0}, {"VOID", 1},         {"GOLD", 2},  {"TRASH", 3},
                                      {"WEAPON", 4}, {"JUVO", 5}, {"JUVO_SPECIAL", 6}, {"MEDAL", 7}};
    ExpectTable(types, DropTypeFromName, 0, {"juvo", "ARMOR"});
    for (const SName& type : types)
        EXPECT_STREQ(DropTypeName(type.value), type.name);
    // 8 lies just past the last type and -1 just before the first.
    EXPECT_STREQ(DropTypeName(8), "");
    EXPECT_STREQ(DropTypeName(-1), "");
}

TEST(ProbElemTest, StepRestoresTowardsTheWeightAndNeverBelowZero)
{
    struct SCase {
        const char* what;
        float weight;
        float ratio;
        float current;
        float amount;
        float expected;
    };
    // Step adds amount * ratio and clamps to the range from 0 to the weight: 3 + 1.5 * 2 = 6, 8 +
    // 5 * 2 = 18 is cut to 10, and 1 - 4 = -3 is raised to 0.
    const SCase cases[] = {
        {"part way", 10.0f, 2.0f, 3.0f, 1.5f, 6.0f},
        {"capped at the weight", 10.0f, 2.0f, 8.0f, 5.0f, 10.0f},
        {"already full", 10.0f, 1.0f, 10.0f, 0.0f, 10.0f},
        {"a negative amount lowers it", 10.0f, 1.0f, 5.0f, -2.0f, 3.0f},
        {"not below 0", 10.0f, 1.0f, 1.0f, -4.0f, 0.0f},
        {"zero ratio", 10.0f, 0.0f, 4.0f, 100.0f, 4.0f},
        {"zero weight", 0.0f, 1.0f, 0.0f, 5.0f, 0.0f},
    };
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        CProbElem element(test.weight, test.ratio);
        element.SetCurrent(test.current);
        element.Step(test.amount);
        EXPECT_FLOAT_EQ(element.GetCurrent(), test.expected);
        // The weight is the ceiling for later steps, so Step must leave it alone.
        EXPECT_FLOAT_EQ(element.GetWeight(), test.weight);
    }
    EXPECT_FLOAT_EQ(CProbElem(7.0f).GetCurrent(), 7.0f) << "an element starts full";
}

TEST(ProbElemTest, DropTypeKeysOneProbabilityPerType)
{
    std::map<SProbDropType, float> probabilities;
    // Keys compare by type alone, so a GOLD key of another weight finds this entry. Assigning
    // again changes the value, while the map keeps the key object inserted first.
    probabilities[SProbDropType(DROP_TYPE_GOLD, 50.0f)] = 0.5f;
    probabilities[SProbDropType(DROP_TYPE_WEAPON)] = 0.25f;
    probabilities[SProbDropType(DROP_TYPE_GOLD, 10.0f)] = 0.75f; // the same key: replaces
    EXPECT_EQ(probabilities.size(), 2u);
    EXPECT_FLOAT_EQ(probabilities.at(SProbDropType(DROP_TYPE_GOLD)), 0.75f);
    EXPECT_EQ(probabilities.begin()->first.type, DROP_TYPE_GOLD);

    // A drop-type entry steps as any weighted element.
    SProbDropType entry(DROP_TYPE_JUVO, 300.0f);
    entry.SetCurrent(0.0f);
    CProbElem& asElement = entry;
    // 0 + 100 stays below the weight of 300, so nothing is clamped, and the result shows a default
    // ratio of 1.
    asElement.Step(100.0f);
    EXPECT_FLOAT_EQ(entry.GetCurrent(), 100.0f);
}

} // namespace
