/*
 * Checks how an archetype set turns a list of weighted entries into a pick, and how it holds the
 * archetypes it refers to. Sets come either from a data file through the manager or from inline
 * text, and both resolve names against the archetypes the fixture has loaded beforehand. A pick
 * takes two inputs: a fraction that chooses the entry and an index that chooses between that
 * entry's names. Acquire counts live on the archetypes themselves, so the tests read them there.
 */
#include "game/world/Archetype.h"
#include "game/world/ArchetypeManager.h"
#include "game/world/ArchetypeSet.h"
#include "tests/game/world/ArchetypeTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ArchetypeTest;

namespace {

class ArchetypeSetTest : public ArchetypeWorld {
protected:
    void SetUp() override
    {
        // The base mounts the scratch data first; loading archetypes reads from that file system.
        ArchetypeWorld::SetUp();
        ASSERT_TRUE(manager.LoadArchetypes());
    }

    std::unique_ptr<CArchetypeSet> Parse(const std::string& text)
    {
        auto set = std::make_unique<CArchetypeSet>(&manager);
        // EXPECT, because a fatal ASSERT needs a function returning void and this one returns the
        // set.
        EXPECT_TRUE(set->Load(ComponentTest::ParseBlock(text)));
        return set;
    }
};

} // namespace

TEST_F(ArchetypeSetTest, EntriesKeepAtMostTwoKnownNamesAndEmptyOnesAreDropped)
{
    std::unique_ptr<CArchetypeSet> set(manager.LoadArchetypeSet("ArchetypeSets/Enemies.def"));
    ASSERT_NE(set, nullptr);
    const auto& entries = set->GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    // ENEMY, NOBODY (skipped); PLAYER, the third name, is never read.
    EXPECT_EQ(entries[0].count, 1u);
    EXPECT_EQ(entries[0].archetypes[0], Get("ENEMY"));
    EXPECT_EQ(entries[0].archetypes[1], nullptr);
    // By its own NAME.
    EXPECT_EQ(entries[1].count, 1u);
    EXPECT_EQ(entries[1].archetypes[0], Get("WALL"));
    EXPECT_FALSE(entries[1].canBeFixed);
    EXPECT_EQ(entries[2].count, 2u);
    EXPECT_EQ(entries[2].archetypes[1], Get("PLAYER"));
    EXPECT_TRUE(entries[2].canBeFixed);
}

TEST_F(ArchetypeSetTest, WeightsBecomeCumulativeFractionsThatPicksWalk)
{
    std::unique_ptr<CArchetypeSet> set(manager.LoadArchetypeSet("ArchetypeSets/Enemies.def"));
    ASSERT_NE(set, nullptr);
    const auto& entries = set->GetEntries();
    EXPECT_FLOAT_EQ(entries[0].probability, 0.25f);
    EXPECT_FLOAT_EQ(entries[1].probability, 0.5f);
    EXPECT_FLOAT_EQ(entries[2].probability, 1.0f);

    struct SCase {
        float r;
        std::uint32_t index;
        const char* picked;
        bool canBeFixed;
    };
    // The entry's upper bound is inclusive: 0.25 still gives ENEMY, 0.3 moves on to WALL. The
    // index wraps by the entry's count, so in the last entry 4 % 2 gives ENEMY and 5 % 2 gives
    // PLAYER. Fractions outside 0 to 1 still pick: 1.7 lands in the last entry, -3 in the first.
    const SCase cases[] = {
        {0.0f, 0, "ENEMY", true},   {0.25f, 0, "ENEMY", true},  {0.3f, 0, "WALL", false},
        {0.5f, 7, "WALL", false},   {0.6f, 0, "ENEMY", true},   {0.6f, 1, "PLAYER", true},
        {1.7f, 4, "ENEMY", true},   {1.7f, 5, "PLAYER", true},  {-3.0f, 9, "ENEMY", true},
    };
    for (const SCase& c : cases) {
        // Starts as the opposite of the expected value, so a pick that leaves it unwritten fails.
        bool canBeFixed = !c.canBeFixed;
        const CArchetype* picked = set->Pick(c.r, c.index, &canBeFixed);
        ASSERT_NE(picked, nullptr) << c.r;
        EXPECT_EQ(picked->GetName(), c.picked) << c.r << " " << c.index;
        EXPECT_EQ(canBeFixed, c.canBeFixed) << c.r;
        // The flag argument is optional, and the same inputs give the same archetype again.
        EXPECT_EQ(set->Pick(c.r, c.index), picked);
    }
}

TEST_F(ArchetypeSetTest, AllZeroWeightsPickTheFirstEntryOnlyNearZero)
{
    auto set = Parse("*ARCHETYPES { { *PROBABILITY 0 *NAME \"WALL\" } { *PROBABILITY 0 *NAME \"ENEMY\" } }\n");
    ASSERT_EQ(set->GetEntries().size(), 2u);
    EXPECT_FLOAT_EQ(set->GetEntries()[1].probability, 0.0f);
    EXPECT_EQ(set->Pick(0.0f, 0), Get("WALL"));
    // A small tolerance applies around the bound of 0: 0.00001 is within it, 0.001 is past it.
    EXPECT_EQ(set->Pick(0.00001f, 0), Get("WALL"));
    EXPECT_EQ(set->Pick(0.001f, 0), nullptr);
    EXPECT_EQ(set->Pick(1.0f, 0), nullptr);
}

TEST_F(ArchetypeSetTest, AnEmptyListIsAValidSetThatPicksNothing)
{
    // An empty list, no list at all, and entries left without a known name.
    for (const char* text : {"*ARCHETYPES { }\n", "*OTHER { }\n", "*ARCHETYPES { { *NAME \"NOBODY\" } { } }\n"}) {
        auto set = Parse(text);
        EXPECT_TRUE(set->IsLoaded()) << text;
        EXPECT_TRUE(set->GetEntries().empty()) << text;
        EXPECT_EQ(set->Pick(0.5f, 0), nullptr) << text;
        EXPECT_TRUE(set->AcquireArchetypes());
        set->ReleaseArchetypes();
    }
    CArchetypeSet missing(&manager);
    EXPECT_FALSE(missing.LoadFromFile("ArchetypeSets/Missing.def"));
    EXPECT_FALSE(missing.LoadFromFile(nullptr));
}

TEST_F(ArchetypeSetTest, AcquiresEveryArchetypeAndTriesAllAfterAFailure)
{
    std::unique_ptr<CArchetypeSet> set(manager.LoadArchetypeSet("ArchetypeSets/Enemies.def"));
    ASSERT_NE(set, nullptr);
    meta.textures.missing.insert("Textures/RogueLike/Wall.tex");
    EXPECT_FALSE(set->AcquireArchetypes());
    // ENEMY stands in two entries and is acquired once for each.
    EXPECT_EQ(Get("ENEMY")->GetAcquireCount(), 2u);
    // The failed acquire is counted too, so the release has to cover it.
    EXPECT_EQ(Get("WALL")->GetAcquireCount(), 1u);
    // PLAYER comes after WALL in the list, so its count shows that the failure did not end the
    // loop.
    EXPECT_EQ(Get("PLAYER")->GetAcquireCount(), 1u);
    set->ReleaseArchetypes();
    for (const char* name : {"ENEMY", "WALL", "PLAYER"})
        EXPECT_EQ(Get(name)->GetAcquireCount(), 0u) << name;
}

TEST_F(ArchetypeSetTest, ReloadingASetReplacesItsEntries)
{
    auto set = Parse("*ARCHETYPES { { *NAME \"WALL\" } }\n");
    EXPECT_TRUE(set->Load(ComponentTest::ParseBlock("*ARCHETYPES { { *NAME \"ENEMY\" } { *NAME \"PLAYER\" } }\n")));
    // Two entries, not three: WALL from the first load is gone.
    ASSERT_EQ(set->GetEntries().size(), 2u);
    EXPECT_EQ(set->Pick(0.1f, 0), Get("ENEMY"));
    set->Clear();
    EXPECT_FALSE(set->IsLoaded());
    EXPECT_TRUE(set->GetEntries().empty());
}
