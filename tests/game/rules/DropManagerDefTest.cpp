/*
 * Checks how a drop table text becomes weighted entries by type, how the tables take and give back
 * archetypes, and how an owner object makes and deletes them. Parsing cases write a text through
 * LoadTable, then compare the kept entries and what went to stderr. Acquisition cases watch the
 * acquire counts in the archetype manager, which the tables share with other holders, so each
 * release must match what was taken. The last case needs no files and steps the weights of a
 * single type entry.
 */
#include "game/rules/DropDefsOwner.h"
#include "game/rules/DropManagerDef.h"
#include "game/rules/ProbElem.h"
#include "tests/game/rules/DropTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using DropTest::DropWorld;
using DropTest::TypeBlock;

class DropManagerDefTest : public DropWorld {
protected:
    // The type's entries as (name, weight).
    std::vector<std::pair<std::string, std::uint32_t>> Entries(EDropType type) const
    {
        std::vector<std::pair<std::string, std::uint32_t>> out;
        // Ids are turned back into names, so expected lists do not depend on how the manager
        // numbers its archetypes. Table order is kept, and a comparison checks it too.
        for (const CDropManagerDef::SEntry& entry : defs.GetEntries(type))
            out.emplace_back(manager.GetArchetype(entry.archetypeId)->GetName(), entry.weight);
        return out;
    }
};

std::size_t Lines(const std::string& text)
{
    // Counts newline characters, so a last line without one is not counted: "a\nb" gives 1.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(DropManagerDefTest, AMissingFileGivesEmptyTablesAndSucceeds)
{
    testing::internal::CaptureStderr();
    // The fixture has written archetype files but no drop table, so this load finds no file.
    EXPECT_TRUE(defs.Load(&manager));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    for (std::int32_t type = 0; type < DROP_TYPE_COUNT; ++type) {
        EXPECT_FALSE(defs.HasEntries(type)) << type;
        EXPECT_EQ(defs.GetTotalWeight(type), 0u);
    }
    // The two values just outside the range 0 to DROP_TYPE_COUNT - 1 must answer false.
    EXPECT_FALSE(defs.HasEntries(-1));
    EXPECT_FALSE(defs.HasEntries(DROP_TYPE_COUNT));
    EXPECT_FALSE(CDropManagerDef().Load(nullptr)) << "without a manager nothing can be resolved";
}

TEST_F(DropManagerDefTest, BadEntriesAreSkippedWithOneLineNamingFileAndEntry)
{
    struct SCase {
        const char* what;
        std::string table;
        // The type whose entries are read back. For a rejected type name it is a slot that must
        // stay empty.
        EDropType type;
        std::vector<std::pair<std::string, std::uint32_t>> kept;
        const char* reported; // in the one stderr line, "" for none
    };
    using E = std::vector<std::pair<std::string, std::uint32_t>>;
    // Weights from 1 to 1000000 are accepted: 1000000 is kept, while 0 and 1000001 are refused. A
    // bad entry costs only itself, so GEM survives behind the unknown NOBODY at entry 0. An empty
    // weight makes TypeBlock leave out *WEIGHT, which is how the "no weight" case is built.
    // Entries and blocks are numbered from 0, so the second GOLD block is reported as block 1.
    const SCase cases[] = {
        {"good", TypeBlock("GOLD", {{"COIN", "3"}, {"GEM", "1000000"}}), DROP_TYPE_GOLD,
         E{{"COIN", 3}, {"GEM", 1000000}}, ""},
        {"NULL is a type", TypeBlock("NULL", {{"COIN", "1"}}), DROP_TYPE_NULL, E{{"COIN", 1}}, ""},
        {"unknown type", TypeBlock("gold", {{"COIN", "1"}}), DROP_TYPE_NULL, E{}, "\"gold\""},
        {"unknown archetype", TypeBlock("GOLD", {{"NOBODY", "1"}, {"GEM", "2"}}), DROP_TYPE_GOLD, E{{"GEM", 2}},
         "GOLD entry 0: unknown archetype \"NOBODY\""},
        {"weight 0", TypeBlock("GOLD", {{"COIN", "0"}, {"GEM", "2"}}), DROP_TYPE_GOLD, E{{"GEM", 2}},
         "GOLD entry 0 \"COIN\""},
        {"weight above the bound", TypeBlock("GOLD", {{"COIN", "1000001"}}), DROP_TYPE_GOLD, E{}, "\"COIN\": WEIGHT"},
        {"weight past 32 bits", TypeBlock("GOLD", {{"COIN", "99999999999"}}), DROP_TYPE_GOLD, E{}, "\"COIN\": WEIGHT"},
        {"negative weight", TypeBlock("GOLD", {{"COIN", "-3"}}), DROP_TYPE_GOLD, E{}, "\"COIN\": WEIGHT"},
        {"fractional weight", TypeBlock("GOLD", {{"COIN", "2.5"}}), DROP_TYPE_GOLD, E{}, "\"COIN\": WEIGHT"},
        {"text weight", TypeBlock("GOLD", {{"COIN", "\"2\""}}), DROP_TYPE_GOLD, E{}, "\"COIN\": WEIGHT"},
        {"no weight", TypeBlock("GOLD", {{"COIN", ""}}), DROP_TYPE_GOLD, E{}, "\"COIN\": WEIGHT"},
        {"a type twice keeps the first", TypeBlock("GOLD", {{"COIN", "1"}}) + TypeBlock("GOLD", {{"GEM", "5"}}),
         DROP_TYPE_GOLD, E{{"COIN", 1}}, "block 1: drop type GOLD given again"},
    };
    // The cases share one defs, so each load must replace the tables before it. COIN from the NULL
    // case would otherwise still be there when the "gold" case expects DROP_TYPE_NULL to be empty.
    for (const SCase& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string errors = LoadTable(test.table);
        EXPECT_EQ(Entries(test.type), test.kept);
        if (*test.reported == '\0') {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(Lines(errors), 1u) << errors;
            EXPECT_NE(errors.find(CDropManagerDef::kFile), std::string::npos) << errors;
            EXPECT_NE(errors.find(test.reported), std::string::npos) << errors;
        }
    }
}

TEST_F(DropManagerDefTest, AtMost64EntriesATypeAndTheirSumIsKeptIn64Bits)
{
    // 70 entries are 6 over the limit of 64, and each of those 6 gives its own line. The kept
    // weights add up to 64 x 1000000 = 64000000.
    std::vector<std::pair<std::string, std::string>> entries(70, {"COIN", "1000000"});
    const std::string errors = LoadTable(TypeBlock("WEAPON", entries) + TypeBlock("GOLD", {{"GEM", "7"}}));
    EXPECT_EQ(defs.GetEntries(DROP_TYPE_WEAPON).size(), CDropManagerDef::kMaxEntriesPerType);
    EXPECT_EQ(Lines(errors), 6u) << errors;
    EXPECT_EQ(defs.GetTotalWeight(DROP_TYPE_WEAPON), 64'000'000u);
    EXPECT_EQ(defs.GetTotalWeight(DROP_TYPE_GOLD), 7u) << "a type after the long one still loads";
}

TEST_F(DropManagerDefTest, TheShippedTableResolvesAgainstTheContentSetsPickups)
{
    std::ifstream in(std::string(FJT_SOURCE_DIR) + "/data/Archetypes/Drops.def", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    // Entries are resolved during the table's load, so the pickups must be known first. A shipped
    // entry naming an unknown one would print a line and break the empty check below.
    ASSERT_TRUE(LoadArchetypes({"GOLD", "HEALTHPOTION", "WEAPON_TRIPLE", "JUVO_RELIC"}));
    EXPECT_EQ(LoadTable(text.str()), "");
    for (EDropType type : {DROP_TYPE_GOLD, DROP_TYPE_TRASH, DROP_TYPE_WEAPON, DROP_TYPE_JUVO})
        EXPECT_TRUE(defs.HasEntries(type)) << DropTypeName(type);
}

// WEAPON has the failing BROKEN between two good entries, so an acquisition can stop in the middle
// of a type, with GOLD done before it and JUVO not yet reached.
class DropAcquisitionTest : public DropWorld {
protected:
    void SetUp() override
    {
        DropWorld::SetUp();
        LoadTable(TypeBlock("GOLD", {{"COIN", "1"}, {"GEM", "1"}}) +
                  TypeBlock("WEAPON", {{"SWORD", "1"}, {"BROKEN", "1"}, {"AXE", "1"}}) +
                  TypeBlock("JUVO", {{"RING", "1"}}));
    }
    static constexpr std::uint32_t kGold = 1u << DROP_TYPE_GOLD;
    static constexpr std::uint32_t kWeapon = 1u << DROP_TYPE_WEAPON;
    static constexpr std::uint32_t kJuvo = 1u << DROP_TYPE_JUVO;
};

TEST_F(DropAcquisitionTest, StopsAtTheFirstFailureAndTheReleaseBalances)
{
    // Someone else holds AXE: a release of the whole mask would take theirs.
    ASSERT_TRUE(manager.AcquireArchetypeByName("AXE"));

    // COIN, GEM and SWORD succeed, BROKEN fails, and the walk ends there. The 1 on AXE is the one
    // taken above.
    EXPECT_FALSE(defs.AcquireDropTypes(kGold | kWeapon | kJuvo));
    EXPECT_EQ(Count("COIN"), 1u);
    EXPECT_EQ(Count("GEM"), 1u);
    EXPECT_EQ(Count("SWORD"), 1u);
    EXPECT_EQ(Count("BROKEN"), 1u) << "a failed acquisition still counts";
    EXPECT_EQ(Count("AXE"), 1u) << "after the failure nothing more is acquired";
    EXPECT_EQ(Count("RING"), 0u);

    // The mask is the same as for the acquisition, though that one stopped halfway. The tables
    // must therefore remember how far they got, and give back the failed BROKEN as well.
    defs.ReleaseDropTypes(kGold | kWeapon | kJuvo);
    for (const char* name : {"COIN", "GEM", "SWORD", "BROKEN", "RING"})
        EXPECT_EQ(Count(name), 0u) << name;
    EXPECT_EQ(Count("AXE"), 1u) << "only what the tables acquired is released";

    defs.ReleaseDropTypes(kGold | kWeapon | kJuvo);
    EXPECT_EQ(Count("AXE"), 1u) << "a second release finds nothing held";
}

TEST_F(DropAcquisitionTest, RepeatedAndPartialCallsBalanceByType)
{
    EXPECT_TRUE(defs.AcquireDropTypes(kGold | kJuvo));
    // GOLD is now held twice and JUVO once, so a held flag for each type would not do: it takes a
    // count.
    EXPECT_TRUE(defs.AcquireDropTypes(kGold));
    EXPECT_EQ(Count("COIN"), 2u);
    EXPECT_EQ(Count("RING"), 1u);

    defs.ReleaseDropTypes(kJuvo);
    EXPECT_EQ(Count("COIN"), 2u) << "types not in the mask keep theirs";
    EXPECT_EQ(Count("RING"), 0u);
    defs.ReleaseDropTypes(kGold);
    defs.ReleaseDropTypes(kGold);
    EXPECT_EQ(Count("COIN"), 0u);
    EXPECT_EQ(Count("GEM"), 0u);

    EXPECT_TRUE(defs.AcquireDropTypes(0xFFFFFF00u)) << "bits above the types are ignored";
    EXPECT_TRUE(defs.AcquireDropTypes(1u << DROP_TYPE_MEDAL)) << "a type without entries has nothing to fail";
    for (const std::string& name : Names())
        EXPECT_EQ(Count(name), 0u) << name;
}

TEST_F(DropAcquisitionTest, ClearingTheTablesGivesBackWhatTheyStillHold)
{
    // COIN and GEM end at 2 and RING at 1. Clear must bring all three to 0 without a
    // ReleaseDropTypes call.
    EXPECT_TRUE(defs.AcquireDropTypes(kGold));
    EXPECT_TRUE(defs.AcquireDropTypes(kGold | kJuvo));
    defs.Clear();
    for (const char* name : {"COIN", "GEM", "RING"})
        EXPECT_EQ(Count(name), 0u) << name;
    EXPECT_FALSE(defs.HasEntries(DROP_TYPE_GOLD));
}

TEST_F(DropManagerDefTest, TheOwnerMakesLoadsAndDeletesTheTables)
{
    // Called for the file it writes, which the owner then reads into tables of its own. The
    // fixture's defs acquire nothing here, so the COIN count below comes from the owner's tables
    // alone.
    LoadTable(TypeBlock("GOLD", {{"COIN", "1"}}));
    CDropDefsOwner owner;
    EXPECT_FALSE(owner.IsLoaded());
    EXPECT_EQ(owner.GetDropDefs(), nullptr);
    ASSERT_TRUE(owner.Load(&manager));
    EXPECT_TRUE(owner.IsLoaded());
    ASSERT_NE(owner.GetDropDefs(), nullptr);
    EXPECT_TRUE(owner.GetDropDefs()->HasEntries(DROP_TYPE_GOLD));

    // A second manager reaches the tables through the owner. They were loaded against the
    // fixture's manager, so that is where acquiring raises COIN.
    CArchetypeManager reached(&meta, nullptr, &owner, nullptr);
    EXPECT_EQ(reached.GetDropDefs(), owner.GetDropDefs());
    ASSERT_TRUE(reached.GetDropDefs()->AcquireDropTypes(1u << DROP_TYPE_GOLD));
    EXPECT_EQ(Count("COIN"), 1u);

    owner.Unload();
    EXPECT_FALSE(owner.IsLoaded());
    EXPECT_EQ(owner.GetDropDefs(), nullptr);
    EXPECT_EQ(Count("COIN"), 0u) << "unloading gives back what the tables held";
}

TEST(DropTypeEntryTest, StepRestoresTheEntryAndItsArchetypes)
{
    SProbDropType entry(DROP_TYPE_GOLD, 10.0f);
    entry.SetCurrent(2.0f);
    entry.elements = {CProbElem(4.0f), CProbElem(1.0f, 0.5f)};
    entry.elements[0].SetCurrent(0.0f);
    entry.elements[1].SetCurrent(0.0f);
    CProbElem& asElement = entry;
    // Called through the base type, so the step must dispatch to the derived one to reach the
    // elements. The entry goes from 2 to 2 + 3 = 5. The first element goes from 0 to 3, under its
    // cap of 4. The second would reach 3 x 0.5 = 1.5 and stops at its cap of 1.
    asElement.Step(3.0f);
    EXPECT_FLOAT_EQ(entry.GetCurrent(), 5.0f);
    EXPECT_FLOAT_EQ(entry.elements[0].GetCurrent(), 3.0f);
    EXPECT_FLOAT_EQ(entry.elements[1].GetCurrent(), 1.0f) << "each element keeps its own ratio and cap";
}

} // namespace
