/*
 * Checks what component definitions take from outside and how they watch it. The first two tests
 * acquire and release brain definitions and compare the manager's log, where "+NAME" is an acquire
 * and "-NAME" a release, so that names, order and balance can all be seen. The last two load
 * definitions that refer to action tree files, change those files and ask whether the definition
 * has noticed, both for loose files and for one inside a pack.
 */
#include "game/components/ComponentDefSet.h"
#include "tests/game/components/ComponentSetTestUtil.h"
#include "tests/game/components/DefsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace DefsTest;

namespace {

// The releases that balance the acquisitions: the same names, last first.
std::vector<std::string> Balancing(const std::vector<std::string>& acquired)
{
    // {"+A", "+B"} becomes {"-B", "-A"}. The first character is cut off unseen, so every entry
    // must begin with its one-character sign.
    std::vector<std::string> releases;
    for (auto it = acquired.rbegin(); it != acquired.rend(); ++it)
        releases.push_back("-" + it->substr(1));
    return releases;
}

} // namespace

TEST_F(DefsWorld, BrainsAcquireTheArchetypesTheirKeysName)
{
    struct SCase {
        const char* component;
        // A key left out and a key set to "" are different: without ARM_ARQ the tower takes its
        // default arm, with an empty one it takes nothing.
        const char* params;
        std::set<std::string> failing;
        // The log expected in exact order. A name that fails is listed as well, since it was
        // tried.
        std::vector<std::string> acquired;
        bool ok;
    };
    const SCase cases[] = {
        {"BRAIN_PLAYER", "*TARGET_MARK \"MARK\"", {}, {"+MARK"}, true},
        {"BRAIN_PLAYER", "", {}, {}, true},
        {"BRAIN_PLAYER", "*TARGET_MARK \"MARK\"", {"MARK"}, {"+MARK"}, false},
        {"BRAIN_ROTATIVE_TOWER", "", {}, {"+ENEMY_ROTATIVE_TOWER_ARM"}, true},
        {"BRAIN_ROTATIVE_TOWER", "*ARM_ARQ \"\"", {}, {}, true},
        {"BRAIN_LASER_TOWER", "", {}, {"+PROJ_LASER", "+WATCHER_TARGET"}, true},
        {"BRAIN_LASER_TOWER", "*LASER_ARQ \"\"", {}, {"+WATCHER_TARGET"}, true},
        // Every name is still tried, so that the release is balanced.
        {"BRAIN_LASER_TOWER", "*LASER_ARQ \"BEAM\"", {"BEAM"}, {"+BEAM", "+WATCHER_TARGET"}, false},
        {"BRAIN_LASER_TOWER", "", {"WATCHER_TARGET"}, {"+PROJ_LASER", "+WATCHER_TARGET"}, false},
        {"BRAIN_DAMAGERAY", "", {}, {"+SKELETONHEAD_RAY"}, true},
        {"BRAIN_DAMAGERAY", "", {"SKELETONHEAD_RAY"}, {"+SKELETONHEAD_RAY"}, false},
        {"BRAIN_TOTEMSLOW", "", {}, {"+TOTEMSLOW_RAY"}, true},
        {"BRAIN_FLAG", "", {}, {"+FLAGBASE"}, true},
        // Brains whose keys name no archetype to acquire.
        {"BRAIN_CHASE_ENEMY", "", {}, {}, true},
        {"BRAIN_GOTOENTITY", "*ENTITY_ARCH \"TARGET\"", {}, {}, true},
        {"BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"ActionTrees/Test/Flee.def\"",
         {}, {}, true},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.component) + " " + c.params);
        DefPtr def = Create(c.component, c.params);
        ASSERT_NE(def, nullptr);
        // Cleared after the definition is created, so that only the acquire below is compared.
        manager.log.clear();
        // Replaces the whole set, so no failure carries over from the row before.
        manager.failing = c.failing;
        EXPECT_EQ(def->AcquireCounted(), c.ok);
        EXPECT_EQ(manager.log, c.acquired);
        // Only a successful acquire is tried twice; a failed one goes straight to its release.
        if (c.ok) {
            // A second holder does not acquire again, and its release drops nothing.
            EXPECT_TRUE(def->AcquireCounted());
            EXPECT_EQ(manager.log, c.acquired);
            manager.log.clear();
            def->ReleaseCounted();
            EXPECT_TRUE(manager.log.empty());
        }
        manager.log.clear();
        def->ReleaseCounted();
        // This holds for failed rows too: with BEAM failing, the release is still
        // "-WATCHER_TARGET", "-BEAM".
        EXPECT_EQ(manager.log, Balancing(c.acquired));
        manager.log.clear();
        // One release more than there were acquires: nothing is held any longer, so nothing may be
        // given back again.
        def->ReleaseCounted();
        EXPECT_TRUE(manager.log.empty());
    }
}

TEST_F(DefsWorld, CompoundsAcquireAndReleaseTheirSubDefinitions)
{
    // The text after a colon is the sub-component's own parameters; the two entries without one
    // take the archetypes their defaults name.
    const std::vector<std::string> subs = {"BRAIN_PLAYER:*TARGET_MARK \"MARK\"", "BRAIN_FLAG", "BRAIN_DAMAGERAY"};
    for (const char* compound : {"BRAIN_COMPOUND", "BRAIN_COMPOUND_BASICENEMY"}) {
        for (const bool fail : {false, true}) {
            SCOPED_TRACE(std::string(compound) + (fail ? " with a failing archetype" : ""));
            const std::string params = ComponentTest::ComponentsBlock("SUB_COMPONENTS", subs);
            DefPtr def = Create(compound, params.c_str());
            ASSERT_NE(def, nullptr);
            manager.log.clear();
            // Only one of the three sub-definitions fails. The compound must report false, yet
            // acquire the other two and release all three.
            manager.failing = fail ? std::set<std::string>{"FLAGBASE"} : std::set<std::string>{};
            EXPECT_EQ(def->AcquireCounted(), !fail);
            // Kept aside because the log is cleared before the release, which has to mirror this
            // very order.
            std::vector<std::string> acquired = manager.log;
            // Every sub-definition is acquired, each with its own archetypes.
            std::vector<std::string> sorted = acquired;
            // Sorted because the test leaves the order among the sub-definitions open and fixes
            // only which names are taken.
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, (std::vector<std::string>{"+FLAGBASE", "+MARK", "+SKELETONHEAD_RAY"}));
            manager.log.clear();
            def->ReleaseCounted();
            EXPECT_EQ(manager.log, Balancing(acquired));
        }
    }
}

TEST_F(DefsWorld, ActionTreeAndAnimationNoticeTheirFilesChangingOnDisk)
{
    DefPtr single = Create("BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Patrol.def\"");
    DefPtr both = Create("BRAIN_ACTION_TREE",
                         "*ACTION_TREE \"ActionTrees/Test/Patrol.def\" *ALT_ACTION_TREE \"ActionTrees/Test/Flee.def\"");
    const std::string compoundParams = ComponentTest::ComponentsBlock(
        "SUB_COMPONENTS", {"BRAIN_CHASE_ENEMY", "BRAIN_ACTION_TREE:*ACTION_TREE \"ActionTrees/Test/Flee.def\""});
    DefPtr compound = Create("BRAIN_COMPOUND", compoundParams.c_str());
    DefPtr animation = Create("ANIMATION", "*ANIM_GRAPH \"ActionTrees/Test/Patrol.def\"");
    DefPtr noGraph = Create("ANIMATION", "");
    for (const IComponentDef* def : {single.get(), both.get(), compound.get(), animation.get(), noGraph.get()}) {
        ASSERT_NE(def, nullptr);
        // Nothing has been touched since loading, so no definition may report a change yet, not
        // even the one without a file.
        EXPECT_FALSE(def->HasChangedOnDisk());
    }

    // Flee.def is the second tree of one definition and sits in a sub-component of the compound,
    // so both must notice. The other two with files name only Patrol.def.
    Touch("ActionTrees/Test/Flee.def");
    EXPECT_FALSE(single->HasChangedOnDisk());
    EXPECT_TRUE(both->HasChangedOnDisk());
    EXPECT_TRUE(compound->HasChangedOnDisk());
    EXPECT_FALSE(animation->HasChangedOnDisk());

    Touch("ActionTrees/Test/Patrol.def");
    EXPECT_TRUE(single->HasChangedOnDisk());
    EXPECT_TRUE(animation->HasChangedOnDisk());
    // Without a graph there is no file to watch, so no change on disk can reach it.
    EXPECT_FALSE(noGraph->HasChangedOnDisk());

    // A file gone from the disk has changed too.
    std::filesystem::remove(DataPath("ActionTrees/Test/Patrol.def"));
    EXPECT_TRUE(single->HasChangedOnDisk());
}

TEST_F(DefsWorld, ATreeInAPackNeverChanges)
{
    const std::string text = "{ *TYPE \"SEQUENCE\" }\n";
    scratch.Write("pack-src/ActionTrees/Test/Packed.def", text);
    FilesTest::BuildArchive(DataRoot() + "DataCommon/trees.pak", scratch.Path("pack-src/"));
    // A copy on disk beside it: what loads is the pack's.
    scratch.Write("data/DataCommon/ActionTrees/Test/Packed.def", text);
    // Mounted only once the archive is built, so that the pack is there to be found.
    Mount();
    // Guards the test itself: if the loose copy were used, the last check would say nothing about
    // packs.
    ASSERT_TRUE(GetFileSystem()->IsInPack("ActionTrees/Test/Packed.def"));

    DefPtr def = Create("BRAIN_ACTION_TREE", "*ACTION_TREE \"ActionTrees/Test/Packed.def\"");
    ASSERT_NE(def, nullptr);
    // Changes only the loose copy, which the definition was not loaded from.
    Touch("ActionTrees/Test/Packed.def");
    EXPECT_FALSE(def->HasChangedOnDisk());
}
