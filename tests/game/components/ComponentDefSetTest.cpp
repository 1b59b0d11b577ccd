/*
 * Checks how a component definition set files, sorts, inherits, searches, acquires and releases
 * its definitions. The fixture registers recording classes for a few types, so a test can build a
 * set from short entries and then read from a shared log which calls reached which definition and
 * in what order. That log gathers output from every definition alive, so tests clear it just
 * before the step they measure. Reference counts are checked beside the log, because definitions
 * may be shared between sets.
 */
#include "game/components/ComponentDef.h"
#include "game/components/ComponentDefSet.h"
#include "game/world/ArchetypeManager.h"
#include "tests/game/components/ComponentSetTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace ComponentTest;

namespace {

// Sets made in a test body are local to it and are destroyed before TearDown. Their last log
// entries are therefore wiped there and do not leak into the next test.
class ComponentDefSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log().clear();
        // With one template argument the definition is filed under its own type; the brains below
        // name COMPONENT_BRAIN as a second, which makes them compete for one place at top level.
        classes.Def(COMPONENT_LIFE_TIME, &MakeRecordingDef<COMPONENT_LIFE_TIME>);
        classes.Def(COMPONENT_PHYSIC, &MakeRecordingDef<COMPONENT_PHYSIC>);
        classes.Def(COMPONENT_STATS, &MakeRecordingDef<COMPONENT_STATS>);
        classes.Def(COMPONENT_ANIMATION, &MakeRecordingDef<COMPONENT_ANIMATION>);
        classes.Def(COMPONENT_VISUALIZATION, &MakeRecordingDef<COMPONENT_VISUALIZATION>);
        classes.Def(COMPONENT_BRAIN_PLAYER, &MakeRecordingDef<COMPONENT_BRAIN_PLAYER, COMPONENT_BRAIN>);
        classes.Def(COMPONENT_BRAIN_CHASE_ENEMY, &MakeRecordingDef<COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN>);
        classes.Def(COMPONENT_BRAIN_SHOOT_ENEMY, &MakeRecordingDef<COMPONENT_BRAIN_SHOOT_ENEMY, COMPONENT_BRAIN>);
        classes.Def(COMPONENT_BRAIN_FLAG, &MakeRecordingDef<COMPONENT_BRAIN_FLAG, COMPONENT_BRAIN>);
    }
    void TearDown() override { Log().clear(); }

    // Entries have the form KEY or KEY:parameters. Pass false for expectOk when the load should
    // fail; the set is returned all the same, with what it had accepted. A requiredBase other than
    // COMPONENT_NULL builds a family set instead of a top-level one.
    std::unique_ptr<CComponentDefSet> Load(const std::vector<std::string>& entries, bool expectOk = true,
                                           EComponentType requiredBase = COMPONENT_NULL)
    {
        return LoadDefSet(&manager, entries, expectOk, requiredBase);
    }

    CArchetypeManager manager{nullptr, nullptr, nullptr, nullptr};
    CScopedClasses classes;
};

} // namespace

// The same brain has a different key in each kind of set. At top level its family decides both
// place and lookup; in a set that requires COMPONENT_BRAIN its own type does, as otherwise two
// brains could not stand side by side.
TEST_F(ComponentDefSet, SortsByTheOrderKeyOfEachKeyType)
{
    struct SCase {
        std::vector<std::string> entries;
        std::vector<int> sorted;
    };
    const SCase cases[] = {
        // Brains rank at BRAIN (21), after ANIMATION (20).
        {{"BRAIN_PLAYER", "ANIMATION", "PHYSIC"}, {COMPONENT_PHYSIC, COMPONENT_ANIMATION, COMPONENT_BRAIN_PLAYER}},
        {{"LIFE_TIME", "BRAIN_PLAYER", "ANIMATION", "PHYSIC", "STATS"},
         {COMPONENT_LIFE_TIME, COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION, COMPONENT_BRAIN_PLAYER}},
        {{}, {}},
    };
    for (const SCase& c : cases) {
        auto set = Load(c.entries);
        EXPECT_EQ(DefTypes(*set), c.sorted) << c.entries.size();
        // One reference means that the set is the sole holder after loading.
        for (const IComponentDef* def : set->GetDefs())
            EXPECT_EQ(def->GetRefCount(), 1);
    }

    // At top level a brain is filed under its family.
    auto set = Load({"BRAIN_PLAYER", "PHYSIC"});
    EXPECT_TRUE(set->IsTopLevel());
    ASSERT_NE(set->GetDef(COMPONENT_BRAIN), nullptr);
    EXPECT_EQ(set->GetDef(COMPONENT_BRAIN)->GetType(), COMPONENT_BRAIN_PLAYER);
    // Looking up the concrete type finds nothing at top level, even though such a brain is
    // present; FindDef is the way to ask for it.
    EXPECT_EQ(set->GetDef(COMPONENT_BRAIN_PLAYER), nullptr);
    EXPECT_EQ(set->GetDef(COMPONENT_PHYSIC)->GetType(), COMPONENT_PHYSIC);
    EXPECT_EQ(set->GetDef(COMPONENT_STATS), nullptr);

    // Inside a family the members are filed and ranked by their own types.
    auto brains = Load({"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY"}, true, COMPONENT_BRAIN);
    EXPECT_FALSE(brains->IsTopLevel());
    EXPECT_EQ(brains->GetRequiredBaseType(), COMPONENT_BRAIN);
    EXPECT_EQ(DefTypes(*brains), (std::vector<int>{COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}));
    EXPECT_EQ(brains->GetDef(COMPONENT_BRAIN_CHASE_ENEMY)->GetType(), COMPONENT_BRAIN_CHASE_ENEMY);
    EXPECT_EQ(brains->GetDef(COMPONENT_BRAIN), nullptr);
}

// A failed load is not rolled back. With STATS, PHYSIC, STATS the third entry is refused and the
// set keeps PHYSIC, STATS, already in sorted order.
TEST_F(ComponentDefSet, TheFirstBadBlockEndsTheLoadAndWhatCameBeforeStaysSorted)
{
    struct SCase {
        const char* what;
        std::vector<std::string> entries;
        EComponentType requiredBase;
        std::vector<int> kept;
        // Zero for an unknown key or a missing COMPONENT, where no object was made; one where a
        // definition was made and then refused, as a duplicate, as foreign to the family or for
        // failing its own load.
        int deleted; // the bad definition, when one was made
    };
    const SCase cases[] = {
        {"two brains share BRAIN", {"BRAIN_CHASE_ENEMY", "BRAIN_SHOOT_ENEMY", "PHYSIC"}, COMPONENT_NULL,
         {COMPONENT_BRAIN_CHASE_ENEMY}, 1},
        {"a repeated type", {"STATS", "PHYSIC", "STATS"}, COMPONENT_NULL, {COMPONENT_PHYSIC, COMPONENT_STATS}, 1},
        {"an unknown key", {"ANIMATION", "PHYSIC", "PHISYC", "STATS"}, COMPONENT_NULL,
         {COMPONENT_PHYSIC, COMPONENT_ANIMATION}, 0},
        {"a missing COMPONENT", {"ANIMATION", "", "STATS"}, COMPONENT_NULL, {COMPONENT_ANIMATION}, 0},
        {"a failed load", {"ANIMATION", "STATS:*FAIL_LOAD 1", "PHYSIC"}, COMPONENT_NULL, {COMPONENT_ANIMATION}, 1},
        {"a foreign family", {"BRAIN_FLAG", "PHYSIC", "BRAIN_CHASE_ENEMY"}, COMPONENT_BRAIN, {COMPONENT_BRAIN_FLAG},
         1},
        {"a repeated member", {"BRAIN_SHOOT_ENEMY", "BRAIN_CHASE_ENEMY", "BRAIN_SHOOT_ENEMY"}, COMPONENT_BRAIN,
         {COMPONENT_BRAIN_CHASE_ENEMY, COMPONENT_BRAIN_SHOOT_ENEMY}, 1},
    };
    for (const SCase& c : cases) {
        Log().clear();
        // The set has to stay alive until the log has been counted: destroying it would add the
        // deletions of the kept definitions to the one expected here.
        auto set = Load(c.entries, false, c.requiredBase);
        EXPECT_EQ(DefTypes(*set), c.kept) << c.what;
        // Nothing after the bad block was made; the bad definition itself was
        // deleted without passing through the count.
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "~def"), c.deleted) << c.what;
        EXPECT_TRUE(Reached("Release").empty()) << c.what;
    }
}

// Keys are compared, not concrete types: the base's BRAIN_CHASE_ENEMY is left out because the
// derived set already has BRAIN_PLAYER under BRAIN. The merged set is sorted again, which puts the
// inherited STATS between PHYSIC and ANIMATION.
TEST_F(ComponentDefSet, InheritingSharesTheBaseDefinitionsOfMissingKeys)
{
    auto base = Load({"STATS", "PHYSIC", "BRAIN_CHASE_ENEMY"});
    auto derived = Load({"PHYSIC:*SPEED 9", "BRAIN_PLAYER", "ANIMATION"});
    IComponentDef* ownPhysic = derived->GetDef(COMPONENT_PHYSIC);
    IComponentDef* baseStats = base->GetDef(COMPONENT_STATS);

    EXPECT_TRUE(derived->InheritFrom(base.get()));
    EXPECT_EQ(DefTypes(*derived),
              (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION, COMPONENT_BRAIN_PLAYER}));
    // Its own PHYSIC and its own brain win; STATS is shared.
    EXPECT_EQ(derived->GetDef(COMPONENT_PHYSIC), ownPhysic);
    EXPECT_EQ(static_cast<const CTestDef*>(ownPhysic)->speed, 9.0f);
    EXPECT_EQ(derived->GetDef(COMPONENT_BRAIN)->GetType(), COMPONENT_BRAIN_PLAYER);
    EXPECT_EQ(derived->GetDef(COMPONENT_STATS), baseStats);
    // One reference for each of the two sets. The base's PHYSIC stays at one because it was not
    // taken over.
    EXPECT_EQ(baseStats->GetRefCount(), 2);
    EXPECT_EQ(base->GetDef(COMPONENT_PHYSIC)->GetRefCount(), 1);
    EXPECT_EQ(ownPhysic->GetRefCount(), 1);

    // The base may go first: the shared definition lives on in the derived set.
    base.reset();
    // Reading through this pointer is valid only because the derived set still holds its
    // reference.
    EXPECT_EQ(baseStats->GetRefCount(), 1);
    EXPECT_EQ(derived->GetDef(COMPONENT_STATS)->GetType(), COMPONENT_STATS);

    auto alone = Load({"ANIMATION", "PHYSIC"});
    // No base is reported as false and leaves the set as it was.
    EXPECT_FALSE(alone->InheritFrom(nullptr));
    EXPECT_EQ(DefTypes(*alone), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_ANIMATION}));
}

// The first argument says where to look and the second what is wanted. With COMPONENT_NULL the
// wanted type is also the place, which works for STATS but not for BRAIN_FLAG, as that one is
// filed under BRAIN.
TEST_F(ComponentDefSet, FindDefLooksUnderTheWantedTypeThenAsksTheContainer)
{
    auto set = Load({"STATS", "BRAIN_FLAG"});
    const IComponentDef* brain = set->GetDef(COMPONENT_BRAIN);
    EXPECT_EQ(set->FindDef(COMPONENT_NULL, COMPONENT_STATS), set->GetDef(COMPONENT_STATS));
    // The brain under BRAIN answers for its own type.
    EXPECT_EQ(set->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_FLAG), brain);
    EXPECT_EQ(set->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN), brain);
    EXPECT_EQ(set->FindDef(COMPONENT_BRAIN, COMPONENT_BRAIN_CHASE_ENEMY), nullptr);
    EXPECT_EQ(set->FindDef(COMPONENT_PHYSIC, COMPONENT_BRAIN_FLAG), nullptr);
    EXPECT_EQ(set->FindDef(COMPONENT_NULL, COMPONENT_BRAIN_FLAG), nullptr);
}

// Client, server and changed-on-disk are true if one definition says so, while client-only needs
// all of them to agree. Hence the empty set has no part at all and is still client-only.
TEST_F(ComponentDefSet, PartQueriesOverAllDefinitions)
{
    // The parameters switch the parts explicitly, since a recording definition has just the server
    // part by default, as the case with PHYSIC and STATS shows.
    const std::string clientOnly = "VISUALIZATION:*CLIENT_PART 1\n*SERVER_PART 0";
    struct SCase {
        std::vector<std::string> entries;
        bool client, server, changed, clientOnlySet;
    };
    const SCase cases[] = {
        {{}, false, false, false, true},
        {{clientOnly}, true, false, false, true},
        {{clientOnly, "PHYSIC"}, true, true, false, false},
        {{"PHYSIC", "STATS:*CHANGED_ON_DISK 1"}, false, true, true, false},
        {{"PHYSIC:*CLIENT_PART 1", "STATS"}, true, true, false, false},
    };
    for (const SCase& c : cases) {
        auto set = Load(c.entries);
        const std::string what = std::to_string(c.entries.size()) + " definitions";
        EXPECT_EQ(set->HasClientPart(), c.client) << what;
        EXPECT_EQ(set->HasServerPart(), c.server) << what;
        EXPECT_EQ(set->HasChangedOnDisk(), c.changed) << what;
        EXPECT_EQ(set->IsClientOnly(), c.clientOnlySet) << what;
    }
}

// A failure does not stop the round: PHYSIC comes first and fails, yet STATS and ANIMATION are
// still acquired. The failed definition is counted as well, so one ReleaseResources must follow
// even an acquisition that returned false.
TEST_F(ComponentDefSet, AcquisitionTriesEveryDefinitionAndReleasesInReverse)
{
    auto set = Load({"ANIMATION", "PHYSIC:*FAIL_ACQUIRE 1", "STATS"});
    Log().clear();
    EXPECT_FALSE(set->AcquireResources());
    EXPECT_EQ(Reached("AcquireResources"), (std::vector<int>{COMPONENT_PHYSIC, COMPONENT_STATS, COMPONENT_ANIMATION}));
    for (const IComponentDef* def : set->GetDefs())
        EXPECT_EQ(def->GetAcquireCount(), 1u);

    set->ReleaseResources();
    EXPECT_EQ(Reached("ReleaseResources"), (std::vector<int>{COMPONENT_ANIMATION, COMPONENT_STATS, COMPONENT_PHYSIC}));
    for (const IComponentDef* def : set->GetDefs())
        EXPECT_EQ(def->GetAcquireCount(), 0u);

    auto good = Load({"ANIMATION", "PHYSIC"});
    EXPECT_TRUE(good->AcquireResources());
    // Counted: a second acquisition loads nothing again.
    Log().clear();
    EXPECT_TRUE(good->AcquireResources());
    EXPECT_TRUE(Reached("AcquireResources").empty());
    // Two acquisitions need two releases. The first brings the count from 2 to 1 and reaches no
    // definition's resources; the second frees them.
    good->ReleaseResources();
    EXPECT_TRUE(Reached("ReleaseResources").empty());
    good->ReleaseResources();
    EXPECT_EQ(Reached("ReleaseResources"), (std::vector<int>{COMPONENT_ANIMATION, COMPONENT_PHYSIC}));
}

// Release runs against the sorted order, not the order of the entries: STATS, LIFE_TIME, PHYSIC is
// sorted to LIFE_TIME, PHYSIC, STATS and let go from the back.
TEST_F(ComponentDefSet, ClearAndDestructionReleaseLastToFirst)
{
    auto set = Load({"STATS", "LIFE_TIME", "PHYSIC"});
    Log().clear();
    set->Clear();
    EXPECT_EQ(Reached("Release"), (std::vector<int>{COMPONENT_STATS, COMPONENT_PHYSIC, COMPONENT_LIFE_TIME}));
    EXPECT_TRUE(set->GetDefs().empty());
    EXPECT_EQ(set->GetDef(COMPONENT_STATS), nullptr);
    EXPECT_TRUE(set->IsClientOnly());

    // A shared definition outlives the set that lets it go.
    auto base = Load({"STATS", "PHYSIC"});
    auto derived = Load({"ANIMATION"});
    derived->InheritFrom(base.get());
    IComponentDef* stats = base->GetDef(COMPONENT_STATS);
    Log().clear();
    derived.reset();
    // All three are released, the inherited ones included, but only ANIMATION drops to zero and is
    // deleted; STATS and PHYSIC live on in the base.
    EXPECT_EQ(Reached("Release"), (std::vector<int>{COMPONENT_ANIMATION, COMPONENT_STATS, COMPONENT_PHYSIC}));
    EXPECT_EQ(stats->GetRefCount(), 1);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "~def"), 1);
}
